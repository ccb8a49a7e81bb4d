/*
 * Names as people and other programs write them: "digital_signature",
 * "Digital signature" and "DIGITAL-SIGNATURE" all mean digitalSignature.
 * A name is normalised by folding ASCII letters to lower case and dropping
 * spaces, tabs, '_' and '-'; a lookup normalises the name and finds it with
 * ASN1_BIT_STRING_num_asc in a copy of the table whose names are normalised
 * the same way. Only reading is loose: printing keeps the table's names.
 */
#ifndef BITNAMES_READER_NAMES_H
#define BITNAMES_READER_NAMES_H

#include <stddef.h>

#include "asn1.h"
#include "text/text.h"


/* Appends name[0..length) to t, normalised. Returns 0 when memory ran out. */
int names_normalise(struct text *t, const char *name, size_t length);

/* A table's entries, in its order, with normalised names. */
struct name_table {
    BIT_STRING_BITNAME *entries; /* ended as the table is */
    char *names;                 /* the normalised names, one block */
    size_t longest;              /* the length of the longest normalised name */
};

/* Builds normalised from tbl; returns 0 when memory ran out (normalised is
 * then empty, and name_table_free may still be called). */
int name_table_build(struct name_table *normalised, const BIT_STRING_BITNAME *tbl);
void name_table_free(struct name_table *normalised);

/*
 * The bit of name[0..length) in normalised, or -1 when no entry has it;
 * -2 when memory ran out. scratch holds the normalised name afterwards.
 */
int name_table_find(const struct name_table *normalised, const char *name, size_t length,
                    struct text *scratch);

/*
 * The names an item of a list stands for: the bits found, or where no split
 * could go on. Starts zeroed; its buffers are reused from item to item and
 * released with name_split_free.
 */
struct name_split {
    int *bits; /* bits[0..count): the names' bits, in the item's order */
    size_t count;
    size_t stuck; /* no split: the offset in the item of the word at which
                   * the splits of what stands before it all end */
    /* private */
    struct name_split_word *words;
    size_t capacity;
    struct text normal; /* the item's words, normalised and joined */
};

/*
 * Reads item[0..length), one item of a comma-separated list, as the names of
 * normalised: the whole item as one name, or else its blank-separated words
 * split into names, each name one or more whole words, the longest name
 * first at each word with backtracking, the first complete split winning
 * ("Certificate Sign crl_sign" is keyCertSign and cRLSign). A word that
 * normalising leaves empty ("-") stands for nothing. Returns 1 with the
 * bits in s, 0 when no split exists (s->stuck set), -2 when memory ran out.
 * Each word is tried as the start of a name at most once, so the work grows
 * with the number of words times the length of the longest name.
 */
int name_table_split(const struct name_table *normalised, const char *item, size_t length,
                     struct name_split *s);
void name_split_free(struct name_split *s);


#endif /* BITNAMES_READER_NAMES_H */
