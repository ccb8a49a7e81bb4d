/*
 * The long names of a value's named set bits as the module lists them
 * (ASN1_BIT_STRING_name_print into a memory stream: "Digital Signature, Key
 * Encipherment\n"), for names and show. The module does not look at its
 * writes, so a listing is checked by its length: one shorter than the names
 * of the bits set is one that a write lost for want of memory.
 *
 * A listing starts zeroed and is released with listing_free, also after a
 * failed listing_start.
 */
#ifndef BITNAMES_TOOL_LISTING_H
#define BITNAMES_TOOL_LISTING_H

#include <stddef.h>

#include "asn1.h"
#include "value/bits.h"


struct listing {
    BIT_STRING_BITNAME *table;          /* each bit once, every one in 0 to 255 */
    unsigned char named[BITS_MASK_MAX]; /* the bits table names (bits_named_mask) */
    size_t named_length;
    /* private */
    size_t *name_lengths;                /* of the table's long names */
    BIO *out;                            /* the memory stream listed into */
    ASN1_BIT_STRING *bits;               /* the named bits of the value last listed */
    unsigned char listed[BITS_MASK_MAX]; /* the bits that bits holds */
};

/* Starts a listing of table's names. Returns 1, or 0 when memory ran out. */
int listing_start(struct listing *l, BIT_STRING_BITNAME *table);

/*
 * Lists the named set bits of bits[0..length): *line is the module's line,
 * its line feed included (a line feed alone when no named bit is set), of
 * *line_length bytes, valid until the next call. Returns 1, or 0 when
 * memory ran out.
 */
int listing_print(struct listing *l, const unsigned char *bits, size_t length, const char **line,
                  size_t *line_length);

void listing_free(struct listing *l);


#endif /* BITNAMES_TOOL_LISTING_H */
