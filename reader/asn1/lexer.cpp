/*
 * The lexical items of ASN.1, read one at a time from a cursor.
 */
#include "asn1/lexer.h"

void asn1_lexer_start(struct asn1_lexer *lexer, const char *text, size_t length) {
    lexer->at = text;
    lexer->end = length > 0 ? text + length : text;
    lexer->line_start = text;
    lexer->line = 1;
}

static int is_letter(char c) { return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z'); }
static int is_digit(char c) { return c >= '0' && c <= '9'; }
static int is_white(char c) { return c == ' ' || (c >= '\t' && c <= '\r'); }
/* What ends a "--" comment besides "--": X.680's newline characters. */
static int ends_line(char c) { return c == '\n' || c == '\v' || c == '\f' || c == '\r'; }

/* Whether the two bytes at lexer->at are first and second. */
static int at_pair(const struct asn1_lexer *lexer, char first, char second) {
    return lexer->end - lexer->at >= 2 && lexer->at[0] == first && lexer->at[1] == second;
}

static void step(struct asn1_lexer *lexer) {
    if (*lexer->at == '\n') {
        lexer->line++;
        lexer->line_start = lexer->at + 1;
    }
    lexer->at++;
}

/* Passes over a block comment that starts at lexer->at; 0 when the text
 * ends inside it. */
static int skip_block_comment(struct asn1_lexer *lexer) {
    size_t depth = 0;
    do {
        if (at_pair(lexer, '/', '*')) {
            depth++;
            lexer->at += 2;
        } else if (at_pair(lexer, '*', '/')) {
            depth--;
            lexer->at += 2;
        } else if (lexer->at < lexer->end) {
            step(lexer);
        } else {
            return 0;
        }
    } while (depth > 0);
    return 1;
}

/* Sets token's position to where lexer stands. */
static void mark(const struct asn1_lexer *lexer, struct asn1_token *token) {
    token->text = lexer->at;
    token->length = 0;
    token->line = lexer->line;
    token->column = (size_t)(lexer->at - lexer->line_start) + 1;
}

/* Passes over white space and comments; at a block comment never closed,
 * marks its opening in token and returns 0. */
static int skip_space(struct asn1_lexer *lexer, struct asn1_token *token) {
    while (lexer->at < lexer->end) {
        if (is_white(*lexer->at)) {
            step(lexer);
        } else if (at_pair(lexer, '-', '-')) {
            lexer->at += 2;
            while (lexer->at < lexer->end && !ends_line(*lexer->at) && !at_pair(lexer, '-', '-')) {
                lexer->at++;
            }
            if (at_pair(lexer, '-', '-')) lexer->at += 2;
        } else if (at_pair(lexer, '/', '*')) {
            mark(lexer, token);
            if (!skip_block_comment(lexer)) return 0;
        } else {
            break;
        }
    }
    return 1;
}

void asn1_lexer_next(struct asn1_lexer *lexer, struct asn1_token *token) {
    if (!skip_space(lexer, token)) {
        token->kind = ASN1_UNCLOSED;
        return;
    }
    mark(lexer, token);
    const char *start = lexer->at;
    if (lexer->at == lexer->end) {
        token->kind = ASN1_END;
        return;
    }
    const char c = *lexer->at;
    if (is_letter(c)) {
        lexer->at++;
        while (lexer->at < lexer->end && (is_letter(*lexer->at) || is_digit(*lexer->at) ||
                                          (*lexer->at == '-' && lexer->end - lexer->at >= 2 &&
                                           (is_letter(lexer->at[1]) || is_digit(lexer->at[1]))))) {
            lexer->at++;
        }
        token->kind = ASN1_IDENTIFIER;
    } else if (is_digit(c)) {
        while (lexer->at < lexer->end && is_digit(*lexer->at)) lexer->at++;
        token->kind = ASN1_NUMBER;
    } else if (lexer->end - lexer->at >= 3 && c == ':' && lexer->at[1] == ':' &&
               lexer->at[2] == '=') {
        lexer->at += 3;
        token->kind = ASN1_ASSIGN;
    } else if (at_pair(lexer, '.', '.')) {
        lexer->at += 2;
        token->kind = ASN1_RANGE;
        if (lexer->at < lexer->end && *lexer->at == '.') {
            lexer->at++;
            token->kind = ASN1_ELLIPSIS;
        }
    } else if (c == '"') {
        lexer->at++;
        for (;;) {
            if (lexer->at == lexer->end) {
                token->kind = ASN1_UNCLOSED;
                token->length = 0;
                return;
            }
            if (at_pair(lexer, '"', '"')) {
                lexer->at += 2;
            } else if (*lexer->at == '"') {
                lexer->at++;
                break;
            } else {
                step(lexer);
            }
        }
        token->kind = ASN1_STRING;
    } else {
        lexer->at++;
        token->kind = ASN1_BYTE;
    }
    token->length = (size_t)(lexer->at - start);
}
