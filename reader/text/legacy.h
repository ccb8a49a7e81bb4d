/*
 * Being retired: the ports of value/, x509/, asn1/ and tool/ move their
 * callers off it.
 *
 * The C-style text of the reader and the tool until they are ported: a
 * growable line whose data and length the callers read (and cut back). A
 * text starts zeroed (struct text t = {0}) and is released with text_free.
 * Appending never fails halfway: when memory runs out the text keeps what it
 * had and every later append is refused too, so that a caller can build a
 * whole line and test text_failed once before writing it. text_clear empties
 * a text and keeps its memory for the next line. Its quoting is text.h's
 * (quote.h), its memory new[]'s, whose std::bad_alloc it catches. Included
 * by text.h.
 */
#ifndef BITNAMES_READER_TEXT_LEGACY_H
#define BITNAMES_READER_TEXT_LEGACY_H

#include <stddef.h>
#include <string.h>

#include "text/text.h"

/* being retired: the ports of value/, x509/, asn1/ and tool/ move their callers off it */
struct text {
    char *data; /* NUL-terminated once anything was appended; new[]'s */
    size_t length;
    size_t capacity;
    int failed; /* memory ran out: nothing appended since */
};

/* being retired: the ports of value/, x509/, asn1/ and tool/ move their callers off it */
void text_free(struct text *t);
/* being retired: the ports of value/, x509/, asn1/ and tool/ move their callers off it */
void text_clear(struct text *t);
/* being retired: the ports of value/, x509/, asn1/ and tool/ move their callers off it */
static inline int text_failed(const struct text *t) { return t->failed; }

/* being retired: the ports of value/, x509/, asn1/ and tool/ move their callers off it.
 * Room for `more` bytes and a NUL after what t holds: 1, or 0 when memory
 * ran out (then or before). */
int text_reserve(struct text *t, size_t more);

/* being retired: the ports of value/, x509/, asn1/ and tool/ move their callers off it.
 * Each returns 1, or 0 when memory ran out (then or before). Appending is
 * inline, show's lines being many short pieces. */
static inline int text_append(struct text *t, const char *bytes, size_t length) {
    if ((t->data == nullptr || t->failed || length >= t->capacity - t->length) &&
        !text_reserve(t, length)) {
        return 0;
    }
    if (length > 0) memcpy(t->data + t->length, bytes, length);
    t->length += length;
    t->data[t->length] = '\0';
    return 1;
}

/* being retired: the ports of value/, x509/, asn1/ and tool/ move their callers off it.
 * Inline, so that the length of a constant string is the compiler's to find. */
static inline int text_puts(struct text *t, const char *s) { return text_append(t, s, strlen(s)); }
/* being retired: the ports of value/, x509/, asn1/ and tool/ move their callers off it */
int text_printf(struct text *t, const char *format, ...) PRINTF_FORMAT(2, 3);
/* being retired: the ports of value/, x509/, asn1/ and tool/ move their callers off it */
int text_decimal(struct text *t, unsigned long long number);
/* being retired: the ports of value/, x509/, asn1/ and tool/ move their callers off it */
int text_json_string(struct text *t, const char *bytes, size_t length);
/* being retired: the ports of value/, x509/, asn1/ and tool/ move their callers off it */
int text_escaped(struct text *t, const char *bytes, size_t length);

/* being retired: the port of x509/ moves its callers off it (text::utf8_char).
 * The length of the UTF-8 character at s[0..length), length > 0, with its
 * code point in *code_point; or 0, with in *bad the length of its maximal
 * ill-formed part (at least 1). */
size_t text_utf8_char(const unsigned char *s, size_t length, unsigned long *code_point,
                      size_t *bad);
/* being retired: the port of x509/ moves its callers off it (text::utf16_char,
 * text::utf32_char). The octets of the character at s[0..length), with its
 * code point in *code_point (its first code unit, or value, also when it is
 * none); or 0. */
size_t text_utf16_char(const unsigned char *s, size_t length, unsigned long *code_point);
size_t text_utf32_char(const unsigned char *s, size_t length, unsigned long *code_point);
/* being retired: the port of x509/ moves its callers off it (text::append_utf8) */
size_t text_utf8_encode(unsigned long code_point, unsigned char out[4]);

#endif /* BITNAMES_READER_TEXT_LEGACY_H */
