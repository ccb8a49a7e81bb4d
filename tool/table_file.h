/*
 * The type that --table FILE[:NAME] gives names, value and list: the
 * bit-name table of a BIT STRING type's ASN.1 definition, read from a file
 * (asn1/bit_table.h says what is read, and what refused).
 */
#ifndef BITNAMES_TOOL_TABLE_FILE_H
#define BITNAMES_TOOL_TABLE_FILE_H

#include "asn1/bit_table.h"
#include "bitnames/tables.h"
#include "report.h"

/* Starts zeroed; freed by table_file_free once read or not. */
struct table_file {
    struct asn1_bit_table table;
    /* over table: name and title the type's reference ("KeyUsage"), source
     * the file as given, both tables its entries, min_bits its size rule */
    struct bitnames_type type;
    char *path; /* the file's part of the argument, when it was split */
};

/*
 * Reads the type that argument names: the path of a file that holds one
 * definition, or FILE:NAME for the definition of NAME in FILE. The argument
 * is split at its last ':' only when it is not itself the path of a file,
 * so that a file whose name holds a colon is read whole. Returns 1 with
 * t->type ready; 0 when reported:
 *   - "bitnames: FILE: the system's reason" (report_file_failed): status 2
 *     when it does not exist, 1 when it cannot be read;
 *   - "bitnames: FILE:LINE:COLUMN: why" for a fault of the definition, or
 *     "bitnames: FILE: why" when the fault is the whole file's (no
 *     definition, several and no NAME, none of NAME), status 2;
 *   - "bitnames: ARGUMENT: no type name after the last ':'", status 2;
 *   - out of memory, status 1.
 */
int table_file_read(bitnames::tool::Report *r, const char *argument, struct table_file *t);

/* Frees what table_file_read kept in t; a zeroed t is fine. */
void table_file_free(struct table_file *t);

#endif /* BITNAMES_TOOL_TABLE_FILE_H */
