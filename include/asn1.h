/*
 * Named bits of ASN.1 BIT STRING values.
 *
 * A caller describes what the bits of one kind of bit string are called in a
 * bit-name table and then turns names into bits, writes a bit by name, or
 * prints the long names of the set bits as one line.
 *
 * Everything here borrows its pointers for the length of the call: nothing is
 * allocated, freed, kept or written behind the caller's back. No operation
 * holds state or takes a lock, so any number of threads may call them at once,
 * also on one shared table; calls that write the same bit string or the same
 * stream must be ordered by their callers.
 */
#ifndef BITNAMES_ASN1_H
#define BITNAMES_ASN1_H

#include "bio.h"

#ifdef __cplusplus
extern "C" {
#endif

/* The host library's bit-string object; its layout belongs to the host. */
typedef struct asn1_string_st ASN1_BIT_STRING;

/*
 * One entry of a bit-name table.
 *
 * A table is a caller-owned array of entries ended by a terminator whose
 * lname is NULL (its bitnum and sname are never read). Before the terminator
 * every entry has a non-NULL lname; an entry whose sname is NULL is found by
 * its long name only. Order matters: lookups take the first match and
 * listings follow table order. Neither bit numbers nor names need be unique
 * or sorted. The operations only read tables.
 */
typedef struct BIT_STRING_BITNAME_st {
    int bitnum;        /* handed unchanged to the host's bit operations */
    const char *lname; /* long name: printed and matched */
    const char *sname; /* short name: matched, never printed */
} BIT_STRING_BITNAME;

/*
 * Writes to out one line: indent spaces, the long names of the entries of
 * tbl whose bit is set in bs, in table order and separated by ", ", then a
 * line feed. Bits that no entry names are not shown; an entry is shown once
 * for each time it appears. Every entry costs one ASN1_BIT_STRING_get_bit
 * call. Results of the stream writes are not examined. Returns 1.
 * NULL: out and bs are handed to the host as they are, and what a NULL
 * stream or bit string does is the host's (the stand-in refuses the writes
 * and reads the bits as clear); a NULL tbl names no bits, so the line is
 * the indentation and the line feed.
 * A negative indent is passed to BIO_printf's "%*s" unchanged, and printf
 * pads -indent spaces for it.
 */
int ASN1_BIT_STRING_name_print(BIO *out, ASN1_BIT_STRING *bs, BIT_STRING_BITNAME *tbl, int indent);

/*
 * Returns the bitnum of the first entry of tbl whose sname or lname equals
 * name (whole string, byte for byte, case-sensitive), or -1 when no entry
 * matches or name or tbl is NULL. A negative bitnum stored in the table is
 * returned as it is.
 * name is char * and not const char * so that this declaration and set_asc's
 * match the ones callers already compile against; it is only read.
 */
int ASN1_BIT_STRING_num_asc(char *name, BIT_STRING_BITNAME *tbl);

/*
 * Resolves name in tbl as ASN1_BIT_STRING_num_asc does. Returns 0 when that
 * gives a negative bit number, touching nothing. Otherwise, with bs NULL,
 * returns 1 (the name is valid; nothing is written); with bs non-NULL, calls
 * ASN1_BIT_STRING_set_bit(bs, bitnum, value) and returns 1 if it returned
 * non-zero, 0 if it returned 0.
 */
int ASN1_BIT_STRING_set_asc(ASN1_BIT_STRING *bs, char *name, int value, BIT_STRING_BITNAME *tbl);

/*
 * Provided by the host library. Bit n of bs: non-zero when set, 0 when
 * clear; what a bit past the end or a negative n gives is the host's.
 */
int ASN1_BIT_STRING_get_bit(const ASN1_BIT_STRING *bs, int n);

/*
 * Provided by the host library. Writes bit n of bs from value; returns
 * non-zero when the bit was written and 0 when it was not.
 */
int ASN1_BIT_STRING_set_bit(ASN1_BIT_STRING *bs, int n, int value);

#ifdef __cplusplus
}
#endif

#endif /* BITNAMES_ASN1_H */
