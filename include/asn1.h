/*
 * Named bits of ASN.1 BIT STRING values.
 *
 * A caller describes what the bits of one kind of bit string are called in a
 * bit-name table and then turns names into bits, writes a bit by name, or
 * prints the long names of the set bits as one line.
 *
 * This header is the reference for the module's contract. Each function is
 * described in the same order: what it does, its arguments, its result, who
 * owns what, and what threads may do. The module reaches bit strings and
 * streams only through the four host operations declared here and in bio.h.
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
 * or sorted, so a table may list an older name of a bit after its current
 * one. The operations only read tables.
 */
typedef struct BIT_STRING_BITNAME_st {
    int bitnum;        /* handed unchanged to the host's bit operations */
    const char *lname; /* long name: printed and matched */
    const char *sname; /* short name: matched, never printed */
} BIT_STRING_BITNAME;

/*
 * Prints the long names of the set bits as one line.
 *
 * Behaviour: writes to out indent spaces, then the long names of the entries
 * of tbl whose bit is set in bs, in table order and separated by ", ", then
 * a line feed. Bits that no entry names are not shown; an entry is shown
 * once for each time it appears. Every entry costs one
 * ASN1_BIT_STRING_get_bit call. The indentation is one
 * BIO_printf(out, "%*s", indent, "") call; every other piece (each name,
 * each separator, the line feed) is one BIO_puts call. Results of the
 * writes are not examined: every write is made, whatever the ones before it
 * returned.
 *
 * Arguments: out and bs are handed to the host as they are, NULL included;
 * what a NULL stream or bit string does is the host's. A NULL tbl names no
 * bits, so the line is the indentation and the line feed. A negative indent
 * is passed on unchanged, and printf pads -indent spaces for it.
 *
 * Result: 1, always.
 *
 * Ownership: every pointer is borrowed for the call; nothing is allocated,
 * freed or kept.
 *
 * Threads: holds no state and takes no lock. Listings on one stream must be
 * ordered by their callers: a listing is several writes, and two listings on
 * one stream may interleave.
 */
int ASN1_BIT_STRING_name_print(BIO *out, ASN1_BIT_STRING *bs, BIT_STRING_BITNAME *tbl, int indent);

/*
 * Turns a short or long name into its bit number.
 *
 * Behaviour: finds the first entry of tbl whose sname or lname equals name,
 * compared whole, byte for byte and case-sensitively.
 *
 * Arguments: name is char * and not const char * so that this declaration
 * and ASN1_BIT_STRING_set_asc's match the ones callers already compile
 * against; it is only read. NULL name or tbl: nothing is found.
 *
 * Result: the bitnum of that entry, negative bit numbers stored in the table
 * included, or -1 when no entry matches or name or tbl is NULL.
 *
 * Ownership: name and tbl are borrowed for the call.
 *
 * Threads: holds no state and takes no lock; any number of threads may look
 * names up at once, also in one shared table.
 */
int ASN1_BIT_STRING_num_asc(char *name, BIT_STRING_BITNAME *tbl);

/*
 * Writes the bit that a name denotes, or only checks that tbl has the name.
 *
 * Behaviour: resolves name in tbl as ASN1_BIT_STRING_num_asc does. When that
 * gives a negative bit number, touches nothing. Otherwise, with bs NULL,
 * writes nothing; with bs non-NULL, calls
 * ASN1_BIT_STRING_set_bit(bs, bitnum, value) once.
 *
 * Arguments: name and tbl as for ASN1_BIT_STRING_num_asc (name is only
 * read); value is handed to the host unchanged; bs may be NULL.
 *
 * Result: 0 when the name resolves to a negative bit number or to none.
 * Otherwise 1 when bs is NULL, and else 1 or 0 as ASN1_BIT_STRING_set_bit
 * returned non-zero or 0.
 *
 * Ownership: every pointer is borrowed for the call.
 *
 * Threads: holds no state and takes no lock; calls that write one bit string
 * must be ordered by their callers.
 */
int ASN1_BIT_STRING_set_asc(ASN1_BIT_STRING *bs, char *name, int value, BIT_STRING_BITNAME *tbl);

/*
 * Provided by the host library: reads one bit.
 *
 * Behaviour: reads bit n of bs.
 *
 * Arguments: what a bit past the end, a negative n or a NULL bs gives is the
 * host's.
 *
 * Result: non-zero when the bit is set, 0 when it is clear.
 *
 * Ownership: bs is borrowed for the call.
 *
 * Threads: the host's.
 */
int ASN1_BIT_STRING_get_bit(const ASN1_BIT_STRING *bs, int n);

/*
 * Provided by the host library: writes one bit.
 *
 * Behaviour: writes bit n of bs from value.
 *
 * Arguments: which bit numbers and values are accepted is the host's.
 *
 * Result: non-zero when the bit was written, 0 when it was not.
 *
 * Ownership: bs is borrowed for the call.
 *
 * Threads: the host's.
 */
int ASN1_BIT_STRING_set_bit(ASN1_BIT_STRING *bs, int n, int value);

#ifdef __cplusplus
}
#endif

#endif /* BITNAMES_ASN1_H */
