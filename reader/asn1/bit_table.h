/*
 * A bit-name table read from the ASN.1 definition of a BIT STRING type with
 * named bits, written as RFCs write them:
 *
 *   KeyUsage ::= BIT STRING {
 *        digitalSignature        (0),
 *        nonRepudiation          (1), -- recent editions of X.509 have
 *                             -- renamed this bit to contentCommitment
 *        ...
 *        decipherOnly            (8) }
 *
 * optionally followed by a size constraint, (SIZE (n..MAX)), which gives
 * the type's size rule: its values have at least n bits, n from 0 to 256
 * (struct bitnames_type's min_bits, bitnames/tables.h). White space, line
 * breaks and comments (lexer.h) may stand between any two tokens.
 *
 * The text may hold a whole module and other assignments: everything but
 * the definitions is passed over. A definition is a type reference (an
 * identifier that starts with a capital), "::=", BIT STRING and "{", none
 * of them inside brackets; the module header (X DEFINITIONS ... ::= BEGIN),
 * IMPORTS, EXPORTS, value assignments and other types are passed over token
 * by token, and whatever stands inside brackets ({ }, ( ), [ ]) with them,
 * so that no component of a SEQUENCE or part of a value is ever taken for a
 * definition. The brackets of the whole text must balance (to a depth of
 * 64) and its strings and block comments close.
 *
 * The definition read is the one named (a type reference, compared
 * exactly), or the text's only one when no name is given; only it is read
 * in full. Its named bits are identifiers that start with a lower-case
 * letter, each with a number from 0 to 255 (the bits a table may name)
 * written without a leading zero, one name a bit and one bit a name;
 * two names that read alike once case and hyphens are ignored count as one,
 * since the tool reads names that way. No other constraint, extension
 * marker or value reference is read.
 *
 * The table's short names are the identifiers, its long names made from
 * them by the rule of long_name.h, its entries ordered by bit number.
 */
#ifndef BITNAMES_READER_ASN1_BIT_TABLE_H
#define BITNAMES_READER_ASN1_BIT_TABLE_H

#include <stddef.h>

#include "asn1.h"
#include "value/content.h" /* enum bitnames_status */


/* A table read, in one allocated block that asn1_bit_table_free frees. */
struct asn1_bit_table {
    const char *name;            /* the type's reference: "KeyUsage" */
    BIT_STRING_BITNAME *entries; /* by bit number, ended by {-1, NULL, NULL} */
    size_t count;                /* of the entries before the terminator */
    size_t min_bits;             /* n of (SIZE (n..MAX)); 0 without it */
};

/* Where the reading failed, and why. */
struct asn1_error {
    size_t line, column; /* of the fault, from 1 (lexer.h); 0 and 0 when it is
                            the whole text's: no definition, or none of the name */
    char message[256];   /* one phrase, bytes of the text only escaped */
};

/*
 * Reads the table of the definition named name (NUL-terminated), or with
 * name NULL of the text's only definition, from text[0..length).
 * BITNAMES_OK: *table holds it. BITNAMES_BAD_INPUT: *error says where and
 * why (a fault of the text: a syntax error, a bit or name given twice, a
 * number out of range, brackets that do not balance, a string or comment
 * never closed, two definitions of the name; or of the choice: no
 * definition, several and no name given, none of the name, the name given
 * to another kind of assignment). BITNAMES_NO_MEMORY: the block could not
 * be had. Either failure leaves *table empty, safe to free. Keeps nothing
 * of text.
 */
enum bitnames_status asn1_read_bit_table(const char *text, size_t length, const char *name,
                                         struct asn1_bit_table *table, struct asn1_error *error);

/* Frees what a reading gave table and empties it; an empty one is fine. */
void asn1_bit_table_free(struct asn1_bit_table *table);


#endif /* BITNAMES_READER_ASN1_BIT_TABLE_H */
