/*
 * The objects of one file, in turn: every certificate, request, CRL and
 * timestamp response of its PEM blocks and DER objects (pem.h says where
 * they are found), the members of a PKCS #7 included, each checked (every
 * header), its kind found and compared with its PEM label, and walked
 * (x509.h, tsp.h) -- or refused with why; the notes about the file between
 * them; then what became of the file. A caller's loop is a loop over
 * x509_objects_next:
 *
 *     struct x509_objects objects;
 *     x509_objects_open(&objects, in);
 *     objects.strict = ...;
 *     for (enum x509_found found; !x509_objects_ended(found = x509_objects_next(&objects));)
 *         ... objects.item ...
 *     ... found: X509_FILE_END, or what ended the file ...
 *     x509_objects_close(&objects);
 *
 * Nothing in the file is lost: each object is given or refused with why,
 * and what is not an object (bytes that are not text, a stray END line) is a
 * note. An object's notes (x509.h) are in item.record: notes[0..note_count),
 * and notes_lost more that did not fit. A DER object found among PEM blocks
 * or text is read with a note that says so; the members of a PKCS #7 each
 * carry the notes about the PKCS #7 around them (its wrapper), which the
 * PKCS #7 is not given for. A timestamp response is an object, numbered
 * before the certificates and CRLs of its token, which follow it as objects
 * of their own (offsets counted in the response, as a PKCS #7 member's are
 * in the PKCS #7, and with their own notes alone: the response has its
 * own); they are given when the response's walk opened its token, also when
 * the response is then refused. No PEM label is a response's: a response is
 * read from DER (a file, or among text); in a block of a label read here it
 * is mislabeled, and other labels are passed over. Under strict, an object
 * with a note is refused at its first (x509_refuse_notes); notes about the
 * file stay notes.
 *
 * Memory grows with the largest object, never with the file (pem.h).
 */
#ifndef BITNAMES_READER_OBJECTS_H
#define BITNAMES_READER_OBJECTS_H

#include <stddef.h>
#include <stdio.h>

#include "der/cursor.h"
#include "x509/pem.h"
#include "x509/pkcs7.h"
#include "x509/x509.h"


enum x509_found {
    /* an item of the file, in objects.item */
    X509_FOUND_OBJECT,      /* a certificate, request, CRL or timestamp response, walked:
                             * item.object */
    X509_FOUND_REFUSED,     /* an object or a PKCS #7 that is not DER, none of the kinds, or
                             * whose walk failed: item.record->failure */
    X509_FOUND_MISLABELED,  /* an object whose PEM label (item.label) says another kind */
    X509_FOUND_EMPTY_PKCS7, /* a PKCS #7 with no certificate and no CRL */
    X509_FOUND_BAD_BLOCK,   /* a PEM block that cannot be read: item.why */
    X509_FOUND_NOTE,        /* a note about the file at item.line, item.why; no index */
    /* what became of the file; each call after it returns the same */
    X509_FILE_END,        /* after at least one item */
    X509_FILE_EMPTY,      /* no byte at all */
    X509_FILE_NOTHING,    /* no object, refusal or bad block: blocks of other labels at
                           * most (item.passed), and notes */
    X509_FILE_READ_ERROR, /* errno says why */
    X509_FILE_NO_MEMORY,
};

static inline int x509_objects_ended(enum x509_found found) { return found >= X509_FILE_END; }

struct x509_item {
    /* in the file, from 1; a bad block counts, a PKCS #7 as its members, a
     * note not (0) */
    unsigned long index;
    /* of the BEGIN line of its block, of a DER object's first octet among
     * text, or of a note; 0 for a DER file's objects */
    unsigned long line;
    enum pem_label label;
    const char *label_text; /* the block's label as written (pem.h); "" for DER */
    enum x509_kind kind;    /* as found, once found */
    /* the object (for a bad block, nothing), the DER of its block or file
     * that holds it (a PKCS #7 member's is the PKCS #7), and the offset of
     * its first octet there, from where the offsets of its walk count too */
    const unsigned char *der, *block;
    size_t length, block_length, offset;
    struct x509_object object;       /* X509_FOUND_OBJECT */
    const struct der_record *record; /* the walk's failure and notes; NULL for a bad block */
    const char *why;                 /* X509_FOUND_BAD_BLOCK, X509_FOUND_NOTE */
    const char *passed;              /* X509_FILE_NOTHING: labels passed over, ", "-separated */
};

struct x509_objects {
    struct x509_item item; /* valid until the next call */
    int strict;            /* strict reading (x509.h), set before the first call */
    /* private */
    struct pem_reader pem;
    struct der_record block, member; /* the walks of the block's DER and of a PKCS #7 member */
    struct pkcs7_members members;
    int in_pkcs7;            /* members of a PKCS #7 are given before the next block */
    int in_token;            /* or members of a timestamp response's token, */
    struct der_record token; /* whose lists read on in this record */
    unsigned long count;     /* items numbered so far */
    enum x509_found ended;
};

/* Starts reading `in`, which stays the caller's to close. */
void x509_objects_open(struct x509_objects *objects, FILE *in);

/* The next item, or what became of the file. */
enum x509_found x509_objects_next(struct x509_objects *objects);

/* Releases what the reading holds; does not close the file. */
void x509_objects_close(struct x509_objects *objects);


#endif /* BITNAMES_READER_OBJECTS_H */
