/*
 * A reader of DER tags and lengths (X.690 8.1 with the rules of 10.1),
 * through which the reading code takes every TLV header from outside
 * bytes: the cursor of cursor.h and its tree check, the BIT STRING values of
 * value/content.c, the names of x509/name_string.c and the DER objects of
 * x509/pem.c, in a file of them or among text.
 *
 * der_read checks the header alone: tag and length in their shortest forms,
 * a definite length, and content that lies inside what holds it. What the
 * content means is the caller's to check. der_read_ber reads the same
 * headers and the forms BER allows a length besides, and says which it met,
 * for a reader that notes them and reads on.
 */
#ifndef BITNAMES_READER_DER_H
#define BITNAMES_READER_DER_H

#include <stddef.h>


/* Identifier octets (class, form, number) of the elements the tool reads. */
enum {
    DER_END_OF_CONTENTS = 0x00,
    DER_BOOLEAN = 0x01,
    DER_INTEGER = 0x02,
    DER_BIT_STRING = 0x03,
    DER_OCTET_STRING = 0x04,
    DER_NULL = 0x05,
    DER_OID = 0x06,
    DER_UTF8_STRING = 0x0c,
    DER_NUMERIC_STRING = 0x12,
    DER_PRINTABLE_STRING = 0x13,
    DER_T61_STRING = 0x14,
    DER_IA5_STRING = 0x16,
    DER_UTC_TIME = 0x17,
    DER_GENERALIZED_TIME = 0x18,
    DER_VISIBLE_STRING = 0x1a,
    DER_UNIVERSAL_STRING = 0x1c,
    DER_BMP_STRING = 0x1e,
    DER_EXTERNAL = 0x28,
    DER_EMBEDDED_PDV = 0x2b,
    DER_SEQUENCE = 0x30,
    DER_SET = 0x31,

    DER_CONSTRUCTED = 0x20,
    DER_CLASS = 0xc0, /* the class bits: */
    DER_UNIVERSAL = 0x00,
    DER_CONTEXT = 0x80, /* [n] is DER_CONTEXT | n, with DER_CONSTRUCTED if so */
};

/* Levels of constructed elements that the tree check (cursor.h) walks, and
 * of indefinite lengths that der_read_ber looks through for an end. */
enum { DER_MAX_DEPTH = 32 };

/* [n] in the constructed form: explicit tags, and SEQUENCE or SET types
 * under an implicit one. */
#define DER_CONSTRUCTED_CONTEXT(n) (DER_CONTEXT | DER_CONSTRUCTED | (n))

struct der_tlv {
    unsigned identifier;          /* the first octet: class, form, and a low tag number */
    unsigned long number;         /* the tag number, also when it takes more octets */
    const unsigned char *start;   /* the first octet of the header */
    const unsigned char *content; /* length octets of content follow */
    size_t length;
    /* octets after the content: the end-of-contents octets (2) of an
     * indefinite length, which only der_read_ber reads; else 0 */
    size_t trailer;
};

/* The octets of a header: an identifier of tag number 0x1f has the number
 * after it in base-128 digits, each but the last with 0x80 set; a first
 * length octet above 0x80 counts the length octets after it. A tag number
 * of more than DER_MAX_TAG_OCTETS digits is refused: no structure the tool
 * reads has one, and it keeps the number in range. */
enum { DER_HIGH_TAG = 0x1f, DER_MORE_DIGITS = 0x80, DER_LONG_FORM = 0x80, DER_MAX_TAG_OCTETS = 4 };

/*
 * Reads the element at *at, which must end by `end`, into *tlv and moves *at
 * past it. Returns NULL, or why the header is not DER (a static phrase such
 * as "an indefinite length"), leaving *at where it was.
 */
const char *der_read(const unsigned char **at, const unsigned char *end, struct der_tlv *tlv);

/*
 * As der_read, and also a length in the forms BER has besides DER's (X.690
 * 8.1.3; DER's rule is 10.1): the long form for a length below 128, leading
 * zero octets, and the indefinite form of a constructed element, whose
 * content ends at its end-of-contents octets 00 00, found past the elements
 * nested in it (through DER_MAX_DEPTH levels of indefinite lengths at most;
 * those elements' own headers are read as here, and left to the caller to
 * note). *ber is the phrase of the BER form met, naming X.690's rule, or
 * NULL when the header is DER; both forms of one length are one phrase.
 */
const char *der_read_ber(const unsigned char **at, const unsigned char *end, struct der_tlv *tlv,
                         const char **ber);

/*
 * Whether a phrase of der_read or der_read_ber says only that the element
 * goes on past `end`: with more octets after them, the same octets might
 * read.
 */
int der_is_cut_short(const char *why);

/* The number of octets of the element: header, content and trailer. */
size_t der_size(const struct der_tlv *tlv);


#endif /* BITNAMES_READER_DER_H */
