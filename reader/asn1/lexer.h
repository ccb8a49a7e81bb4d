/*
 * The lexical items of ASN.1 (X.680 clause 12), as far as the bit-table
 * reader tells them apart: identifiers and references, numbers, "::=", ".."
 * and "...", quoted strings, and single bytes for the rest. White space and
 * comments are passed over: from "--" to the end of the line or to the next
 * "--", and block comments (slash and star, to star and slash), nested.
 * Positions count lines and columns from 1, a column in bytes (a tab is
 * one); a line ends at a line feed.
 */
#ifndef BITNAMES_READER_ASN1_LEXER_H
#define BITNAMES_READER_ASN1_LEXER_H

#include <stddef.h>


enum asn1_token_kind {
    ASN1_END,        /* the end of the text */
    ASN1_IDENTIFIER, /* a letter, then letters, digits and single hyphens, not last */
    ASN1_NUMBER,     /* one or more digits */
    ASN1_ASSIGN,     /* ::= */
    ASN1_RANGE,      /* .. */
    ASN1_ELLIPSIS,   /* ... */
    ASN1_STRING,     /* "...", with "" for a quote inside */
    ASN1_BYTE,       /* any other byte: { } ( ) , and the rest */
    ASN1_UNCLOSED,   /* a string or a comment that the text never closes */
};

struct asn1_token {
    enum asn1_token_kind kind;
    const char *text; /* its bytes; for ASN1_UNCLOSED, where the string or comment opens */
    size_t length;
    size_t line, column;
};

/* Where a reading stands; a copy of it reads on from the same place. */
struct asn1_lexer {
    const char *at, *end;
    const char *line_start;
    size_t line;
};

/* Starts a reading of text[0..length). */
void asn1_lexer_start(struct asn1_lexer *lexer, const char *text, size_t length);

/* Reads the next token; at the end of the text, and after ASN1_UNCLOSED,
 * every further call gives ASN1_END. */
void asn1_lexer_next(struct asn1_lexer *lexer, struct asn1_token *token);


#endif /* BITNAMES_READER_ASN1_LEXER_H */
