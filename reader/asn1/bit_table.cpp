/*
 * Bit-name tables from ASN.1: a scan of the whole text for the definitions
 * and the balance of its brackets, then the reading of the one chosen, one
 * function a production.
 */
#include "asn1/bit_table.h"

#include <stdarg.h>
#include <stdio.h>
#include <stdlib.h>
#include <string.h>

#include "asn1/lexer.h"
#include "asn1/long_name.h"
#include "text/text.h" /* PRINTF_FORMAT */

enum {
    MAX_DEPTH = 64,     /* of brackets */
    MAX_BIT = 255,      /* the last bit a table may name */
    MAX_MIN_BITS = 256, /* the largest n of SIZE (n..MAX) */
    QUOTED_MAX = 40     /* bytes of a token quoted in a message */
};

static enum bitnames_status fail(struct asn1_error *error, size_t line, size_t column,
                                 const char *format, ...) PRINTF_FORMAT(4, 5);

static enum bitnames_status fail(struct asn1_error *error, size_t line, size_t column,
                                 const char *format, ...) {
    error->line = line;
    error->column = column;
    va_list args;
    va_start(args, format);
    vsnprintf(error->message, sizeof error->message, format, args);
    va_end(args);
    return BITNAMES_BAD_INPUT;
}

/* Text quoted for a message: printable ASCII as it is, other bytes as \xNN,
 * cut after QUOTED_MAX bytes. */
struct quoted {
    char text[2 + 4 * QUOTED_MAX + 4];
};

static struct quoted quote(const char *bytes, size_t length) {
    struct quoted q;
    size_t n = 0;
    q.text[n++] = '\'';
    for (size_t i = 0; i < length && i < QUOTED_MAX; i++) {
        const unsigned char c = (unsigned char)bytes[i];
        if (c >= ' ' && c < 0x7f && c != '\\' && c != '\'') {
            q.text[n++] = (char)c;
        } else {
            n += (size_t)snprintf(q.text + n, sizeof q.text - n, "\\x%02x", c);
        }
    }
    if (length > QUOTED_MAX) {
        memcpy(q.text + n, "...", 3);
        n += 3;
    }
    q.text[n++] = '\'';
    q.text[n] = '\0';
    return q;
}

/* What a token is, for a message. The end of the text is never one: the
 * scan has checked that every bracket of a definition closes. */
static struct quoted describe(const struct asn1_token *token) {
    if (token->kind == ASN1_STRING) {
        struct quoted q = {"a string"};
        return q;
    }
    return quote(token->text, token->length);
}

static enum bitnames_status expected(struct asn1_error *error, const struct asn1_token *token,
                                     const char *what) {
    return fail(error, token->line, token->column, "expected %s, found %s", what,
                describe(token).text);
}

static int is_byte(const struct asn1_token *token, char c) {
    return token->kind == ASN1_BYTE && token->text[0] == c;
}

static int is_word(const struct asn1_token *token, const char *word) {
    return token->kind == ASN1_IDENTIFIER && token->length == strlen(word) &&
           memcmp(token->text, word, token->length) == 0;
}

static int starts_upper(const struct asn1_token *token) {
    return token->kind == ASN1_IDENTIFIER && token->text[0] >= 'A' && token->text[0] <= 'Z';
}

/* ---- The scan ---- */

/* A definition met: its reference, and a lexer standing before its "{". */
struct definition {
    struct asn1_token reference;
    struct asn1_lexer body;
};

struct scan_state {
    const char *name; /* wanted, or NULL */
    size_t found;     /* definitions of the name, or of any name */
    struct definition first;
    int other;                   /* the name is assigned, not as a definition */
    struct asn1_token assigned;  /* there */
    int bare;                    /* a BIT STRING type without named bits was met */
    struct asn1_token bare_name; /* its reference */
};

static int is_name(const struct asn1_token *reference, const char *name) {
    return name != NULL && reference->length == strlen(name) &&
           memcmp(reference->text, name, reference->length) == 0;
}

static enum bitnames_status found_definition(struct scan_state *s, const struct asn1_token *reference,
                                             const struct asn1_lexer *body,
                                             struct asn1_error *error) {
    if (s->name != NULL && !is_name(reference, s->name)) return BITNAMES_OK;
    if (++s->found == 1) {
        s->first.reference = *reference;
        s->first.body = *body;
        return BITNAMES_OK;
    }
    const struct asn1_token *first = &s->first.reference;
    if (s->name != NULL) {
        return fail(error, reference->line, reference->column,
                    "a second definition of %s (the first at %zu:%zu)",
                    quote(reference->text, reference->length).text, first->line, first->column);
    }
    return fail(error, reference->line, reference->column,
                "a second BIT STRING type with named bits, %s, after %s (at %zu:%zu): "
                "name the one to read",
                quote(reference->text, reference->length).text,
                quote(first->text, first->length).text, first->line, first->column);
}

static void found_other(struct scan_state *s, const struct asn1_token *reference, int bit_string) {
    if (is_name(reference, s->name) && !s->other) {
        s->other = 1;
        s->assigned = *reference;
    }
    if (bit_string && !s->bare) {
        s->bare = 1;
        s->bare_name = *reference;
    }
}

/* The brackets, each opener at the index of its closer. */
static const char OPENERS[] = "{([", CLOSERS[] = "})]";

/* The index of the token in brackets (OPENERS or CLOSERS), or -1. */
static int bracket_of(const char *brackets, const struct asn1_token *token) {
    for (int i = 0; brackets[i] != '\0'; i++) {
        if (is_byte(token, brackets[i])) return i;
    }
    return -1;
}

/* Where the scan stands in "Reference ::= BIT STRING {", at depth 0. */
enum progress { NOTHING, ASSIGNED, BIT, BIT_STRING };

/*
 * Passes over the whole text: notes its definitions (of the name, when one
 * is given) in s, and checks that its brackets balance and its strings and
 * comments close.
 */
static enum bitnames_status scan(const char *text, size_t length, struct scan_state *s,
                                 struct asn1_error *error) {
    struct asn1_lexer lexer;
    asn1_lexer_start(&lexer, text, length);
    struct {
        int bracket; /* of OPENERS */
        size_t line, column;
    } open[MAX_DEPTH];
    size_t depth = 0;
    enum progress progress = NOTHING;
    struct asn1_token previous = {ASN1_END, text, 0, 1, 1}, token, reference = previous;
    for (;;) {
        const struct asn1_lexer before = lexer;
        asn1_lexer_next(&lexer, &token);
        if (token.kind == ASN1_UNCLOSED) {
            return fail(error, token.line, token.column, "%s that is never closed",
                        token.text[0] == '"' ? "a string" : "a comment");
        }
        if (depth == 0) {
            enum progress reached = NOTHING;
            if (token.kind == ASN1_ASSIGN && starts_upper(&previous)) {
                reference = previous;
                reached = ASSIGNED;
            } else if (progress == ASSIGNED && is_word(&token, "BIT")) {
                reached = BIT;
            } else if (progress == BIT && is_word(&token, "STRING")) {
                reached = BIT_STRING;
            } else if (progress == BIT_STRING && is_byte(&token, '{')) {
                const enum bitnames_status status = found_definition(s, &reference, &before, error);
                if (status != BITNAMES_OK) return status;
            } else if (progress != NOTHING) {
                found_other(s, &reference, progress == BIT_STRING);
            }
            progress = reached;
        }
        if (token.kind == ASN1_END) break;
        const int opener = bracket_of(OPENERS, &token), closer = bracket_of(CLOSERS, &token);
        if (opener >= 0) {
            if (depth == MAX_DEPTH) {
                return fail(error, token.line, token.column, "brackets nested deeper than %d",
                            MAX_DEPTH);
            }
            open[depth].bracket = opener;
            open[depth].line = token.line;
            open[depth].column = token.column;
            depth++;
        } else if (closer >= 0) {
            if (depth == 0) {
                return fail(error, token.line, token.column, "a '%c' that closes nothing",
                            token.text[0]);
            }
            depth--;
            if (open[depth].bracket != closer) {
                return fail(error, token.line, token.column,
                            "a '%c' where the bracket opened at %zu:%zu needs '%c'", token.text[0],
                            open[depth].line, open[depth].column, CLOSERS[open[depth].bracket]);
            }
        }
        previous = token;
    }
    if (depth > 0) {
        return fail(error, open[depth - 1].line, open[depth - 1].column,
                    "a '%c' that is never closed", OPENERS[open[depth - 1].bracket]);
    }
    return BITNAMES_OK;
}

/* ---- The definition ---- */

struct named_bit {
    struct asn1_token name;
    int bit;
};

struct reading {
    struct asn1_lexer lexer;
    struct asn1_token token; /* the last one read */
    struct asn1_error *error;
};

static void next(struct reading *r) { asn1_lexer_next(&r->lexer, &r->token); }

/* The value of the number token, or -1 when it is past max. */
static long number_value(const struct asn1_token *token, long max) {
    long value = 0;
    for (size_t i = 0; i < token->length; i++) {
        value = 10 * value + (token->text[i] - '0');
        if (value > max) return -1;
    }
    return value;
}

/* number: one or more digits, no leading zero (X.680 12.8), at most max. */
static enum bitnames_status read_number(struct reading *r, long max, const char *what,
                                        long *value) {
    next(r);
    const struct asn1_token *t = &r->token;
    if (t->kind != ASN1_NUMBER) return expected(r->error, t, what);
    if (t->length > 1 && t->text[0] == '0') {
        return fail(r->error, t->line, t->column, "a number with a leading zero, %s",
                    describe(t).text);
    }
    *value = number_value(t, max);
    if (*value < 0) {
        return fail(r->error, t->line, t->column, "%s is past %ld, the largest %s",
                    describe(t).text, max, what);
    }
    return BITNAMES_OK;
}

static enum bitnames_status read_byte(struct reading *r, char c, const char *what) {
    next(r);
    return is_byte(&r->token, c) ? BITNAMES_OK : expected(r->error, &r->token, what);
}

static enum bitnames_status read_word(struct reading *r, const char *word, const char *what) {
    next(r);
    return is_word(&r->token, word) ? BITNAMES_OK : expected(r->error, &r->token, what);
}

static int lower(char c) { return c >= 'A' && c <= 'Z' ? c - 'A' + 'a' : c; }

/* Whether two identifiers read alike once case and hyphens are ignored. */
static int read_alike(const struct asn1_token *a, const struct asn1_token *b) {
    size_t i = 0, j = 0;
    for (;;) {
        while (i < a->length && a->text[i] == '-') i++;
        while (j < b->length && b->text[j] == '-') j++;
        if (i == a->length || j == b->length) return i == a->length && j == b->length;
        if (lower(a->text[i++]) != lower(b->text[j++])) return 0;
    }
}

/* A bit read, against those read before it, bits[0..count). */
static enum bitnames_status check_unique(const struct named_bit *last, const struct named_bit *bits,
                                         size_t count, struct asn1_error *error) {
    const struct asn1_token *name = &last->name;
    for (const struct named_bit *b = bits; b != bits + count; b++) {
        const struct asn1_token *other = &b->name;
        if (name->length == other->length && memcmp(name->text, other->text, name->length) == 0) {
            return fail(error, name->line, name->column, "%s is used twice (first at %zu:%zu)",
                        describe(name).text, other->line, other->column);
        }
        if (read_alike(name, other)) {
            return fail(error, name->line, name->column,
                        "%s reads as %s (at %zu:%zu) once case and hyphens are ignored",
                        describe(name).text, describe(other).text, other->line, other->column);
        }
        if (b->bit == last->bit) {
            return fail(error, name->line, name->column,
                        "bit %d is named twice: %s (at %zu:%zu) and %s", last->bit,
                        describe(other).text, other->line, other->column, describe(name).text);
        }
    }
    return BITNAMES_OK;
}

/* NamedBit ::= identifier "(" number ")" */
static enum bitnames_status read_named_bit(struct reading *r, struct named_bit *bit) {
    next(r);
    bit->name = r->token;
    bit->bit = 0;
    if (bit->name.kind != ASN1_IDENTIFIER || starts_upper(&bit->name)) {
        return expected(r->error, &bit->name,
                        "a bit's name (an identifier that starts in lower case)");
    }
    enum bitnames_status status = read_byte(r, '(', "'(' and the bit's number");
    long number = 0;
    if (status == BITNAMES_OK) status = read_number(r, MAX_BIT, "bit number", &number);
    if (status == BITNAMES_OK) status = read_byte(r, ')', "')' after the bit's number");
    bit->bit = (int)number;
    return status;
}

/* "{" NamedBitList "}", NamedBitList ::= NamedBit | NamedBitList "," NamedBit */
static enum bitnames_status read_named_bits(struct reading *r, struct named_bit *bits,
                                            size_t *count) {
    next(r); /* the "{" the scan found */
    *count = 0;
    for (;;) {
        /* Bits kept are unique and numbered 0 to MAX_BIT, so that one past
         * MAX_BIT + 1 of them is refused before it is kept. */
        struct named_bit bit;
        enum bitnames_status status = read_named_bit(r, &bit);
        if (status == BITNAMES_OK) status = check_unique(&bit, bits, *count, r->error);
        if (status != BITNAMES_OK) return status;
        bits[(*count)++] = bit;
        next(r);
        if (is_byte(&r->token, '}')) return BITNAMES_OK;
        if (!is_byte(&r->token, ',')) return expected(r->error, &r->token, "',' or '}'");
    }
}

/* "(" SIZE "(" number ".." MAX ")" ")", the one constraint read; its "("
 * is read. */
static enum bitnames_status read_size(struct reading *r, size_t *min_bits) {
    enum bitnames_status status = read_word(r, "SIZE", "SIZE, the one constraint read");
    long n = 0;
    if (status == BITNAMES_OK) status = read_byte(r, '(', "'(' after SIZE");
    if (status == BITNAMES_OK) status = read_number(r, MAX_MIN_BITS, "minimum size", &n);
    if (status == BITNAMES_OK) {
        next(r);
        if (r->token.kind != ASN1_RANGE) status = expected(r->error, &r->token, "'..' and MAX");
    }
    if (status == BITNAMES_OK) status = read_word(r, "MAX", "MAX: a size of n..MAX bits");
    if (status == BITNAMES_OK) status = read_byte(r, ')', "')' after MAX");
    if (status == BITNAMES_OK) status = read_byte(r, ')', "')' to end the constraint");
    *min_bits = (size_t)n;
    return status;
}

/* BitStringType ::= BIT STRING "{" NamedBitList "}" [ "(" SIZE ... ")" ],
 * from its "{". */
static enum bitnames_status read_definition(struct reading *r, struct named_bit *bits,
                                            size_t *count, size_t *min_bits) {
    *min_bits = 0;
    enum bitnames_status status = read_named_bits(r, bits, count);
    if (status != BITNAMES_OK) return status;
    next(r);
    if (!is_byte(&r->token, '(')) return BITNAMES_OK;
    status = read_size(r, min_bits);
    if (status != BITNAMES_OK) return status;
    next(r);
    if (is_byte(&r->token, '(')) {
        return fail(r->error, r->token.line, r->token.column,
                    "a second constraint: only SIZE (n..MAX) is read");
    }
    return BITNAMES_OK;
}

/* ---- The table ---- */

static int by_bit(const void *a, const void *b) {
    const int x = ((const struct named_bit *)a)->bit, y = ((const struct named_bit *)b)->bit;
    return (x > y) - (x < y);
}

static char *copy(char *to, const char *from, size_t length) {
    memcpy(to, from, length);
    to[length] = '\0';
    return to + length + 1;
}

static enum bitnames_status build(const struct asn1_token *reference, struct named_bit *bits,
                                  size_t count, size_t min_bits, struct asn1_bit_table *table) {
    qsort(bits, count, sizeof bits[0], by_bit);
    size_t size = (count + 1) * sizeof(BIT_STRING_BITNAME) + reference->length + 1;
    for (size_t i = 0; i < count; i++) {
        size += bits[i].name.length + 1 + asn1_long_name_size(bits[i].name.length);
    }
    BIT_STRING_BITNAME *entries = static_cast<BIT_STRING_BITNAME *>(malloc(size));
    if (entries == NULL) return BITNAMES_NO_MEMORY;
    char *strings = (char *)(entries + count + 1);
    table->name = strings;
    strings = copy(strings, reference->text, reference->length);
    for (size_t i = 0; i < count; i++) {
        const struct asn1_token *name = &bits[i].name;
        entries[i].bitnum = bits[i].bit;
        entries[i].sname = strings;
        strings = copy(strings, name->text, name->length);
        entries[i].lname = strings;
        strings += asn1_long_name(name->text, name->length, strings) + 1;
    }
    entries[count].bitnum = -1;
    entries[count].lname = entries[count].sname = NULL;
    table->entries = entries;
    table->count = count;
    table->min_bits = min_bits;
    return BITNAMES_OK;
}

/* The fault of a choice that found nothing to read. */
static enum bitnames_status none_found(const struct scan_state *s, struct asn1_error *error) {
    if (s->name != NULL && s->other) {
        return fail(error, s->assigned.line, s->assigned.column,
                    "%s is not a BIT STRING type with named bits", describe(&s->assigned).text);
    }
    if (s->name != NULL) {
        return fail(error, 0, 0, "no BIT STRING type named %s",
                    quote(s->name, strlen(s->name)).text);
    }
    if (s->bare) {
        return fail(error, s->bare_name.line, s->bare_name.column,
                    "no BIT STRING type with named bits: %s names none",
                    describe(&s->bare_name).text);
    }
    return fail(error, 0, 0, "no BIT STRING type with named bits");
}

enum bitnames_status asn1_read_bit_table(const char *text, size_t length, const char *name,
                                         struct asn1_bit_table *table, struct asn1_error *error) {
    memset(table, 0, sizeof *table);
    error->line = error->column = 0;
    error->message[0] = '\0';
    struct scan_state s;
    memset(&s, 0, sizeof s);
    s.name = name;
    enum bitnames_status status = scan(text, length, &s, error);
    if (status != BITNAMES_OK) return status;
    if (s.found == 0) return none_found(&s, error);

    struct reading r = {s.first.body, {ASN1_END, text, 0, 1, 1}, error};
    struct named_bit bits[MAX_BIT + 1];
    size_t count = 0, min_bits = 0;
    status = read_definition(&r, bits, &count, &min_bits);
    if (status != BITNAMES_OK) return status;
    return build(&s.first.reference, bits, count, min_bits, table);
}

void asn1_bit_table_free(struct asn1_bit_table *table) {
    free(table->entries);
    memset(table, 0, sizeof *table);
}
