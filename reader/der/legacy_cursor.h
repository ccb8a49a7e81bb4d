/*
 * Being retired: the port of x509/ moves its callers off it.
 *
 * The C-style cursor that reader/x509 and tool/ call until they are ported:
 * struct der_cursor over an at/end pair, struct der_record whose failure and
 * notes hold phrases (a Failure's, from failure_phrases, or the caller's
 * own, static), reads returning 1 or 0 and filling out-parameters. Each
 * behaves exactly as it did; the DER it reads, the rules of INTEGERs and
 * BOOLEANs and the tree check are der::read, read_ber and Cursor's (cursor.h),
 * whose failures become their phrases here. Included by cursor.h.
 */
#ifndef BITNAMES_READER_DER_LEGACY_CURSOR_H
#define BITNAMES_READER_DER_LEGACY_CURSOR_H

#include <stddef.h>

#include "der/cursor.h"
#include "der/legacy.h"

/* being retired: the port of x509/ moves its callers off it */
enum {
    DER_PART_SIZE = 48, /* "extension issuingDistributionPoint" and a number fit */
    DER_NOTES = 8,      /* notes kept; more are counted */
};

/* being retired: the port of x509/ moves its callers off it */
/* What is wrong, and where. */
struct der_problem {
    const char *why; /* a static phrase; NULL when there is none */
    size_t offset;   /* of the faulty element's first octet, counted from the record's base */
    /* the part of the object it is in ("subject", "distribution point 2"),
     * formatted when it was recorded; "" outside every part */
    char part[DER_PART_SIZE];
};

/* being retired: the port of x509/ moves its callers off it */
/* The record of one walk. */
struct der_record {
    const unsigned char *base; /* offsets count from here: the DER that holds the object */
    struct der_problem failure;
    struct der_problem notes[DER_NOTES];
    size_t note_count; /* notes kept in notes[] */
    size_t notes_lost; /* notes that did not fit */
    /* elements inside [quiet[i][0], quiet[i][1]) are not noted (NULL for
     * none; der_start keeps them): a PKCS #7's members, walks of their own */
    const unsigned char *quiet[2][2];
};

/* being retired: the port of x509/ moves its callers off it */
struct der_cursor {
    const unsigned char *at, *end;
    /* the first octet of the element whose content this is: what is at fault
     * when that content lacks an element */
    const unsigned char *element;
    struct der_record *record;
    const char *part; /* NULL outside every part */
    unsigned long part_number;
};

/* being retired: the port of x509/ moves its callers off it */
/*
 * Starts a walk over der[0..length), which lies inside base: clears the
 * record, whose offsets then count from base, and returns the cursor.
 */
struct der_cursor der_start(struct der_record *record, const unsigned char *base,
                            const unsigned char *der, size_t length);

/* being retired: the port of x509/ moves its callers off it */
/* Whether the walk has failed. */
static inline int der_failed(const struct der_record *record) {
    return record->failure.why != NULL;
}

/* being retired: the port of x509/ moves its callers off it */
/* The offset of an octet of the record's DER. */
size_t der_offset(const struct der_cursor *c, const unsigned char *octet);

/* being retired: the port of x509/ moves its callers off it */
/* Whether an element is left and the walk has not failed. */
static inline int der_more(const struct der_cursor *c) {
    return !der_failed(c->record) && c->at < c->end;
}

/* being retired: the port of x509/ moves its callers off it */
/* Whether the next element has the identifier octet given. */
static inline int der_peek(const struct der_cursor *c, unsigned identifier) {
    return der_more(c) && *c->at == identifier;
}

/* being retired: the port of x509/ moves its callers off it */
/*
 * Reads the next element, which must have the identifier octet given, and
 * sets *child to a cursor over its content (in c's part). When it is missing
 * or another, fails with `missing`: at the element found, or at c's element
 * when none is left. Returns 1, or 0 when the walk failed (then or before);
 * then *child is an empty cursor of the same walk.
 */
int der_take(struct der_cursor *c, unsigned identifier, struct der_cursor *child,
             const char *missing);

/* being retired: the port of x509/ moves its callers off it */
/*
 * Reads the next element if it has the identifier octet given: *present
 * says whether it did, and *child is over its content, or empty. Returns 0
 * only when the walk failed.
 */
int der_take_optional(struct der_cursor *c, unsigned identifier, struct der_cursor *child,
                      int *present);

/* being retired: the port of x509/ moves its callers off it */
/* Reads the next element, whatever its identifier, into *element. */
int der_take_element(struct der_cursor *c, struct der_tlv *element, const char *missing);

/* being retired: the port of x509/ moves its callers off it */
/* Passes over the next element, which must have the identifier given. */
int der_skip(struct der_cursor *c, unsigned identifier, const char *missing);

/* being retired: the port of x509/ moves its callers off it */
/* Passes over the next element if it has the identifier given. */
int der_skip_optional(struct der_cursor *c, unsigned identifier);

/* being retired: the port of x509/ moves its callers off it */
/* An INTEGER; noted when it has no content (X.690 8.3.1) or is not in its
 * shortest form (8.3.2: its first nine bits neither all 0 nor all 1). */
int der_take_integer(struct der_cursor *c, struct der_cursor *content, const char *missing);

/* being retired: the port of x509/ moves its callers off it */
/*
 * A BOOLEAN of the identifier given (DER_BOOLEAN, or an implicit tag): one
 * content octet, 00 being FALSE and any other TRUE (X.690 8.2.2), noted when
 * TRUE is not ff (11.1); *value 0 or 1.
 */
int der_take_boolean(struct der_cursor *c, unsigned identifier, int *value, const char *missing);

/* being retired: the port of x509/ moves its callers off it */
/* An optional BOOLEAN DEFAULT FALSE of the identifier given: *value 0 when
 * it is absent; noted when present and FALSE, which DER leaves out (X.690
 * 11.5). */
int der_take_default_false(struct der_cursor *c, unsigned identifier, int *value);

/* being retired: the port of x509/ moves its callers off it */
/* Whether the content c walks equals oid[0..length): content octets of an
 * OBJECT IDENTIFIER, compared to the octet. */
int der_is_oid(const struct der_cursor *c, const unsigned char *oid, size_t length);

/* being retired: the port of x509/ moves its callers off it */
/* Succeeds when no element is left, else fails with `extra` at the next. */
int der_end(struct der_cursor *c, const char *extra);

/* being retired: the port of x509/ moves its callers off it */
/* Fails the walk with why at c's next element (c's element when none is
 * left), or at `element`, the first octet of one; returns 0. A failure after
 * the first changes nothing. */
int der_fail(struct der_cursor *c, const char *why);
int der_fail_at(struct der_cursor *c, const unsigned char *element, const char *why);

/* being retired: the port of x509/ moves its callers off it */
/*
 * Notes a defect at `element` that does not stop the walk, in c's part;
 * beyond DER_NOTES of them, only counted.
 */
void der_note(struct der_cursor *c, const unsigned char *element, const char *why);

/* being retired: the port of x509/ moves its callers off it */
/* Puts the notes of another walk, as they are (offsets and parts), before
 * the record's own; those that do not fit are counted. */
void der_notes_first(struct der_record *record, const struct der_problem *notes, size_t count,
                     size_t lost);

/* being retired: the port of x509/ moves its callers off it */
/*
 * Puts c, and the cursors taken from it from then on, in a part of the
 * object: name is static, number (0 for none) follows it ("distribution
 * point 2").
 */
void der_in_part(struct der_cursor *c, const char *name, unsigned long number);

/* being retired: the port of x509/ moves its callers off it */
/*
 * Takes the failure out of the record into *failure, so that the walk goes
 * on: for a part whose failure is a result of its own rather than the end of
 * the walk. Returns 0 when there was none.
 */
int der_recover(struct der_record *record, struct der_problem *failure);

/* being retired: the port of x509/ moves its callers off it */
/*
 * Checks that c holds exactly one element, and every header of it at every
 * depth (to DER_MAX_DEPTH levels): tags, lengths in DER's form or noted in
 * one of BER's (der_read_ber), and universal types in the form DER gives
 * them (SEQUENCE and SET constructed, strings and simple types primitive,
 * no end-of-contents marker but those that close an indefinite length).
 * Reads nothing off c.
 */
int der_check(struct der_cursor *c);

#endif /* BITNAMES_READER_DER_LEGACY_CURSOR_H */
