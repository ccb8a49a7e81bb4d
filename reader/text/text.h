/*
 * A growable line of output text; the two ways the tool quotes bytes that
 * came from outside: as a JSON string, and escaped for a terminal; and the
 * characters of UTF-8, UTF-16 and UTF-32 text, read one at a time, and of
 * UTF-8 written.
 *
 * A text starts zeroed (struct text t = {0}) and is released with
 * text_free. Appending never fails halfway: when memory runs out the text
 * keeps what it had and every later append is refused too, so that a caller
 * can build a whole line and test text_failed once before writing it.
 * text_clear empties a text and keeps its memory for the next line.
 */
#ifndef BITNAMES_READER_TEXT_H
#define BITNAMES_READER_TEXT_H

#include <stddef.h>
#include <string.h>


/* Marks a function whose arguments from args on are checked against the
 * printf format in argument fmt (counted from 1), where the compiler can. */
#if defined(__GNUC__)
#define PRINTF_FORMAT(fmt, args) __attribute__((format(printf, fmt, args)))
#else
#define PRINTF_FORMAT(fmt, args)
#endif

struct text {
    char *data; /* NUL-terminated once anything was appended */
    size_t length;
    size_t capacity;
    int failed; /* memory ran out: nothing appended since */
};

void text_free(struct text *t);
void text_clear(struct text *t);
static inline int text_failed(const struct text *t) { return t->failed; }

/* Room for `more` bytes and a NUL after what t holds: 1, or 0 when memory
 * ran out (then or before). */
int text_reserve(struct text *t, size_t more);

/* Each returns 1, or 0 when memory ran out (then or before). Appending is
 * inline, show's lines being many short pieces. */
static inline int text_append(struct text *t, const char *bytes, size_t length) {
    if ((t->data == NULL || t->failed || length >= t->capacity - t->length) &&
        !text_reserve(t, length)) {
        return 0;
    }
    if (length > 0) memcpy(t->data + t->length, bytes, length);
    t->length += length;
    t->data[t->length] = '\0';
    return 1;
}

/* Inline, so that the length of a constant string is the compiler's to find. */
static inline int text_puts(struct text *t, const char *s) { return text_append(t, s, strlen(s)); }
int text_printf(struct text *t, const char *format, ...) PRINTF_FORMAT(2, 3);

/* number in decimal: with hex, the commonest output of the tool, so
 * written without a formatted print for each. */
int text_decimal(struct text *t, unsigned long long number);

/*
 * bytes[0..length) as a JSON string, quotes included: '"' and '\' with a
 * backslash, control characters (below 0x20, and 0x7f) as \u00XX, every
 * byte sequence that is not UTF-8 as U+FFFD, one for each maximal ill-formed
 * part, so that the result parses whatever the input holds.
 */
int text_json_string(struct text *t, const char *bytes, size_t length);

/*
 * bytes[0..length) for a terminal: printable ASCII and UTF-8 characters
 * other than controls as they are, a backslash doubled, and every other
 * byte as \xHH, so that no input can move the cursor or change the
 * terminal's state.
 */
int text_escaped(struct text *t, const char *bytes, size_t length);

/*
 * The length of the UTF-8 character at s[0..length), length > 0, with its
 * code point in *code_point; or 0 when it is not well formed, with in *bad
 * the length of its maximal ill-formed part (at least 1).
 */
size_t text_utf8_char(const unsigned char *s, size_t length, unsigned long *code_point,
                      size_t *bad);

/*
 * The character at s[0..length), length > 0, of UTF-16BE (a code unit
 * outside the surrogates, or a high surrogate and a low one) or of UTF-32BE
 * (a scalar value): the octets it takes, with its code point in
 * *code_point; or 0 when the octets there are no character.
 */
size_t text_utf16_char(const unsigned char *s, size_t length, unsigned long *code_point);
size_t text_utf32_char(const unsigned char *s, size_t length, unsigned long *code_point);

/* Writes code_point as UTF-8 into out, one that is no scalar value (a
 * surrogate, past U+10FFFF) as U+FFFD, and returns its length, 1 to 4. */
size_t text_utf8_encode(unsigned long code_point, unsigned char out[4]);


#endif /* BITNAMES_READER_TEXT_H */
