/* The text buffer and quoting declared in text.h. */
#include "text/text.h"

#include <stdarg.h>
#include <stdint.h>
#include <stdio.h>
#include <stdlib.h>
#include <string.h>

void text_free(struct text *t) {
    free(t->data);
    *t = text{};
}

void text_clear(struct text *t) {
    t->length = 0;
    t->failed = 0;
    if (t->data != NULL) t->data[0] = '\0';
}

int text_reserve(struct text *t, size_t more) {
    if (t->failed) return 0;
    if (t->data != NULL && more < t->capacity - t->length) return 1;
    if (more >= SIZE_MAX / 2 - t->length) {
        t->failed = 1;
        return 0;
    }
    size_t capacity = t->capacity < 64 ? 64 : t->capacity;
    while (capacity - t->length <= more) capacity *= 2;
    char *grown = static_cast<char *>(realloc(t->data, capacity));
    if (grown == NULL) {
        t->failed = 1;
        return 0;
    }
    t->data = grown;
    t->capacity = capacity;
    return 1;
}

int text_printf(struct text *t, const char *format, ...) {
    va_list args;
    va_start(args, format);
    const int needed = vsnprintf(NULL, 0, format, args);
    va_end(args);
    if (needed < 0) {
        t->failed = 1;
        return 0;
    }
    if (!text_reserve(t, (size_t)needed)) return 0;
    va_start(args, format);
    vsnprintf(t->data + t->length, (size_t)needed + 1, format, args);
    va_end(args);
    t->length += (size_t)needed;
    return 1;
}

int text_decimal(struct text *t, unsigned long long number) {
    char digits[20]; /* of the largest 64-bit number */
    size_t at = sizeof digits;
    do {
        digits[--at] = (char)('0' + number % 10);
        number /= 10;
    } while (number > 0);
    return text_append(t, digits + at, sizeof digits - at);
}

size_t text_utf8_char(const unsigned char *s, size_t length, unsigned long *code_point,
                      size_t *bad) {
    const unsigned char lead = s[0];
    size_t size;
    unsigned long cp;
    unsigned char low = 0x80, high = 0xbf; /* the range of the second byte */
    if (lead < 0x80) {
        *code_point = lead;
        return 1;
    }
    if (lead >= 0xc2 && lead <= 0xdf) {
        size = 2, cp = lead & 0x1f;
    } else if (lead >= 0xe0 && lead <= 0xef) {
        size = 3, cp = lead & 0x0f;
        if (lead == 0xe0) low = 0xa0;  /* no overlong forms */
        if (lead == 0xed) high = 0x9f; /* no surrogates */
    } else if (lead >= 0xf0 && lead <= 0xf4) {
        size = 4, cp = lead & 0x07;
        if (lead == 0xf0) low = 0x90;
        if (lead == 0xf4) high = 0x8f; /* nothing past U+10FFFF */
    } else {
        *bad = 1;
        return 0;
    }
    for (size_t i = 1; i < size; i++) {
        if (i == length || s[i] < low || s[i] > high) {
            *bad = i;
            return 0;
        }
        cp = cp << 6 | (s[i] & 0x3f);
        low = 0x80, high = 0xbf;
    }
    *code_point = cp;
    return size;
}

static int is_surrogate(unsigned long c) { return c >= 0xd800 && c <= 0xdfff; }

size_t text_utf16_char(const unsigned char *s, size_t length, unsigned long *code_point) {
    if (length < 2) return 0;
    const unsigned long high = (unsigned long)s[0] << 8 | s[1];
    *code_point = high;
    if (!is_surrogate(high)) return 2;
    if (high >= 0xdc00 || length < 4) return 0;
    const unsigned long low = (unsigned long)s[2] << 8 | s[3];
    if (low < 0xdc00 || low > 0xdfff) return 0;
    *code_point = 0x10000 + ((high - 0xd800) << 10) + (low - 0xdc00);
    return 4;
}

size_t text_utf32_char(const unsigned char *s, size_t length, unsigned long *code_point) {
    if (length < 4) return 0;
    const unsigned long c =
        (unsigned long)s[0] << 24 | (unsigned long)s[1] << 16 | (unsigned long)s[2] << 8 | s[3];
    *code_point = c;
    return c > 0x10ffff || is_surrogate(c) ? 0 : 4;
}

size_t text_utf8_encode(unsigned long c, unsigned char out[4]) {
    if (c > 0x10ffff || is_surrogate(c)) c = 0xfffd;
    if (c < 0x80) {
        out[0] = (unsigned char)c;
        return 1;
    }
    if (c < 0x800) {
        out[0] = (unsigned char)(0xc0 | c >> 6);
        out[1] = (unsigned char)(0x80 | (c & 0x3f));
        return 2;
    }
    if (c < 0x10000) {
        out[0] = (unsigned char)(0xe0 | c >> 12);
        out[1] = (unsigned char)(0x80 | (c >> 6 & 0x3f));
        out[2] = (unsigned char)(0x80 | (c & 0x3f));
        return 3;
    }
    out[0] = (unsigned char)(0xf0 | c >> 18);
    out[1] = (unsigned char)(0x80 | (c >> 12 & 0x3f));
    out[2] = (unsigned char)(0x80 | (c >> 6 & 0x3f));
    out[3] = (unsigned char)(0x80 | (c & 0x3f));
    return 4;
}

int text_json_string(struct text *t, const char *bytes, size_t length) {
    static const char hex[] = "0123456789abcdef";
    const unsigned char *s = (const unsigned char *)bytes;
    if (!text_append(t, "\"", 1)) return 0;
    /* Bytes that stand as they are (printable ASCII, well-formed UTF-8) go
     * out one append a run, not one a byte: file names and subjects are
     * much of show's output. A run ends at a byte to escape. */
    size_t run = 0;
    for (size_t i = 0; i < length;) {
        const unsigned char c = s[i];
        if (c >= 0x20 && c < 0x7f && c != '"' && c != '\\') {
            i++;
            continue;
        }
        unsigned long cp;
        size_t bad = 1;
        const size_t size = c < 0x80 ? 1 : text_utf8_char(s + i, length - i, &cp, &bad);
        if (size > 1) {
            i += size;
            continue;
        }
        text_append(t, bytes + run, i - run);
        if (size == 0) {
            text_append(t, "\xef\xbf\xbd", 3);
            i += bad;
        } else if (c == '"' || c == '\\') {
            const char escape[2] = {'\\', (char)c};
            text_append(t, escape, 2);
            i++;
        } else { /* a control: below 0x20, or 0x7f */
            const char escape[6] = {'\\', 'u', '0', '0', hex[c >> 4], hex[c & 0x0f]};
            text_append(t, escape, 6);
            i++;
        }
        run = i;
    }
    text_append(t, bytes + run, length - run);
    return text_append(t, "\"", 1);
}

int text_escaped(struct text *t, const char *bytes, size_t length) {
    const unsigned char *s = (const unsigned char *)bytes;
    for (size_t i = 0; i < length;) {
        unsigned long cp;
        size_t bad;
        size_t size = text_utf8_char(s + i, length - i, &cp, &bad);
        const int control = size == 0 || cp < 0x20 || (cp >= 0x7f && cp < 0xa0);
        if (size == 0) size = bad;
        if (!control && cp == '\\') {
            text_append(t, "\\\\", 2);
        } else if (!control) {
            text_append(t, bytes + i, size);
        } else {
            for (size_t k = 0; k < size; k++) text_printf(t, "\\x%02x", s[i + k]);
        }
        i += size;
    }
    return !t->failed;
}
