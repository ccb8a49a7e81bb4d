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

#ifdef __cplusplus
extern "C" {
#endif

/* Appends name[0..length) to t, normalised. Returns 0 when memory ran out. */
int names_normalise(struct text *t, const char *name, size_t length);

/* A table's entries, in its order, with normalised names. */
struct name_table {
    BIT_STRING_BITNAME *entries; /* ended as the table is */
    char *names;                 /* the normalised names, one block */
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

#ifdef __cplusplus
}
#endif

#endif /* BITNAMES_READER_NAMES_H */
