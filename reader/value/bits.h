/*
 * The set bits of a value's bit octets (bit 0 the high bit of the first
 * octet), as the tool reports them: against a mask of the bits a table
 * names, as ranges for people, as numbers for JSON.
 */
#ifndef BITNAMES_READER_BITS_H
#define BITNAMES_READER_BITS_H

#include <stddef.h>

#include "asn1.h"
#include "text/text.h"


/* The most octets a mask holds: tables name bits 0 to 255. */
enum { BITS_MASK_MAX = 32 };

/*
 * Sets in mask[0..BITS_MASK_MAX) the bits that the entries of tbl name and
 * returns the number of octets up to the last one set (0 for no entries);
 * or -1 when an entry's bit lies outside 0 to 255.
 */
int bits_named_mask(const BIT_STRING_BITNAME *tbl, unsigned char mask[BITS_MASK_MAX]);

/* The ranges the tool names in one phrase of bits_describe_unnamed (its
 * max_ranges) before it counts the rest. */
enum { BITS_UNNAMED_RANGES = 8 };

/*
 * Appends to t what people read about the set bits of bits[0..length) that
 * are not set in named[0..named_length): "bit 9 is set but has no name" or
 * "bits 9-15, 17 are set but have no name", with at most max_ranges ranges,
 * past which the phrase says how many more bits are set. Returns how many
 * such bits are set; with none, appends nothing. A failed append shows in
 * text_failed(t).
 */
size_t bits_describe_unnamed(struct text *t, const unsigned char *bits, size_t length,
                             const unsigned char *named, size_t named_length, size_t max_ranges);

/* Appends to t the numbers of the set bits, separated by commas. */
void bits_append_numbers(struct text *t, const unsigned char *bits, size_t length);

/* The short name of a table entry, or its long name when it has none. */
static inline const char *bits_short_name(const BIT_STRING_BITNAME *entry) {
    return entry->sname != NULL ? entry->sname : entry->lname;
}

/* Appends to t, as JSON strings separated by commas, the short names
 * (bits_short_name) of the entries of tbl whose bits are set in
 * bits[0..length), in the table's order. */
void bits_append_json_names(struct text *t, const unsigned char *bits, size_t length,
                            const BIT_STRING_BITNAME *tbl);


#endif /* BITNAMES_READER_BITS_H */
