/*
 * Reading and writing BIT STRING content octets and their DER encoding.
 */
#include "content.h"

#include <ctype.h>
#include <stdarg.h>
#include <stdint.h>
#include <stdio.h>
#include <stdlib.h>
#include <string.h>

/* LONG_FORM serves as a limit and as a flag: lengths below 128 fit in one octet, and a first
   length octet above 0x80 gives in its low bits how many length octets follow. */
enum { BIT_STRING_TAG = 0x03, LONG_FORM = 0x80, MAX_UNUSED_BITS = 7 };

#if defined(__GNUC__) || defined(__clang__)
#define PRINTF_FORMAT(fmt, args) __attribute__((format(printf, fmt, args)))
#else
#define PRINTF_FORMAT(fmt, args)
#endif

/* Declared apart from the definition because GCC does not take the attribute there. The format is
   the third parameter and its values start at the fourth. */
static enum bitnames_status refuse(char *why, size_t why_size, const char *format, ...)
    PRINTF_FORMAT(3, 4);

/* Returns BITNAMES_BAD_INPUT so that a caller can refuse in one return statement. A reason too
   long for why is cut short, and with why_size 0 why is not touched. */
static enum bitnames_status refuse(char *why, size_t why_size, const char *format, ...) {
    va_list args;
    va_start(args, format);
    if (why_size > 0) vsnprintf(why, why_size, format, args);
    va_end(args);
    return BITNAMES_BAD_INPUT;
}

static int hex_digit(char c) {
    if (c >= '0' && c <= '9') return c - '0';
    if (c >= 'a' && c <= 'f') return c - 'a' + 10;
    if (c >= 'A' && c <= 'F') return c - 'A' + 10;
    return -1;
}

static int is_separator(char c) { return c == ' ' || c == '\t' || c == ':'; }

/* The first pass checks the text and counts digits, the second converts, so memory is allocated
   only for good input. The caller frees *octets, which stays NULL unless BITNAMES_OK is returned. */
enum bitnames_status bitnames_read_hex(const char *text, unsigned char **octets, size_t *length,
                                       char *why, size_t why_size) {
    *octets = NULL;
    *length = 0;
    if (text[0] == '0' && (text[1] == 'x' || text[1] == 'X')) text += 2;
    size_t digits = 0;
    for (const char *p = text; *p != '\0'; p++) {
        if (hex_digit(*p) >= 0) {
            digits++;
        } else if (!is_separator(*p)) {
            /* A visible character is quoted as it is and others by their value. The cast matters,
               as isgraph is undefined for most negative values. */
            if (isgraph((unsigned char)*p)) {
                return refuse(why, why_size, "'%c' is not a hex digit", *p);
            }
            return refuse(why, why_size, "byte %02x is not a hex digit", (unsigned char)*p);
        } else if (digits % 2 != 0) {
            /* Separators may stand only between whole octets: "80 01" is read, "8 001" is refused
               after its first digit. */
            return refuse(why, why_size, "a separator splits an octet");
        }
    }
    if (digits == 0) return refuse(why, why_size, "no hex digits");
    if (digits % 2 != 0) return refuse(why, why_size, "an odd number of hex digits");

    unsigned char *read = malloc(digits / 2);
    if (read == NULL) return BITNAMES_NO_MEMORY;
    size_t n = 0;
    /* high holds the first digit of a pair, or -1 between pairs. For "a5" it is 10, and 10 << 4 |
       5 is 0xa5. */
    int high = -1;
    for (const char *p = text; *p != '\0'; p++) {
        const int digit = hex_digit(*p);
        if (digit < 0) continue;
        if (high < 0) {
            high = digit;
        } else {
            read[n++] = (unsigned char)(high << 4 | digit);
            high = -1;
        }
    }
    *octets = read;
    *length = n;
    return BITNAMES_OK;
}

/* *content points into der, not to a copy, so der has to outlive it. The octets 03 02 07 80 give
   the content 07 80. */
enum bitnames_status bitnames_unwrap_der(const unsigned char *der, size_t der_length,
                                         const unsigned char **content, size_t *content_length,
                                         char *why, size_t why_size) {
    if (der_length < 2) return refuse(why, why_size, "too short for a tag and a length");
    if (der[0] != BIT_STRING_TAG) {
        return refuse(why, why_size, "tag %02x is not a BIT STRING (03)%s", der[0],
                      der[0] == (BIT_STRING_TAG | 0x20) ? ": the constructed form is not DER" : "");
    }
    size_t length = der[1];
    size_t header = 2;
    /* Without this test 0x80 would pass below as a plain length of 128. */
    if (length == LONG_FORM) return refuse(why, why_size, "an indefinite length is not DER");
    if (length > LONG_FORM) {
        const size_t count = length - LONG_FORM;
        /* More octets than a size_t has would shift the leading ones out of length in the loop
           below. */
        if (count > sizeof(size_t)) return refuse(why, why_size, "a length of %zu octets", count);
        if (der_length < 2 + count) return refuse(why, why_size, "the length is cut short");
        if (der[2] == 0) return refuse(why, why_size, "a length with a leading zero octet");
        length = 0;
        /* The octets 82 01 00 make length 1, then 256. */
        for (size_t i = 0; i < count; i++) length = length << 8 | der[2 + i];
        if (length < LONG_FORM) {
            return refuse(why, why_size, "a length of %zu in the long form", length);
        }
        header += count;
    }
    /* The subtraction cannot wrap, as the checks above ensure that the whole header is there.
       Octets left over after the content are refused just like missing ones. */
    if (length != der_length - header) {
        return refuse(why, why_size, "the length says %zu octets but %zu follow", length,
                      der_length - header);
    }
    *content = der + header;
    *content_length = length;
    return BITNAMES_OK;
}

enum bitnames_status bitnames_check_content(const unsigned char *content, size_t content_length,
                                            const unsigned char **bits, size_t *bits_length,
                                            char *why, size_t why_size) {
    if (content_length == 0) return refuse(why, why_size, "empty: no unused-bits octet");
    const unsigned unused = content[0];
    if (unused > MAX_UNUSED_BITS) {
        return refuse(why, why_size, "%u unused bits (at most 7)", unused);
    }
    if (content_length == 1 && unused != 0) {
        return refuse(why, why_size, "%u unused bits but no bit octets", unused);
    }
    /* 5 unused bits give the mask 0x1f, so a last octet of a0 passes and a1 is refused. The limit
       of 7 above keeps the mask within one octet. */
    const unsigned padding = (1u << unused) - 1;
    if (content_length > 1 && (content[content_length - 1] & padding) != 0) {
        return refuse(why, why_size, "the %u unused bits are not zero", unused);
    }
    *bits = content + 1;
    *bits_length = content_length - 1;
    return BITNAMES_OK;
}

/* 0xa0 gives 5. A zero octet would give 8, but bitnames_encode_hex strips those from the end
   first. */
static unsigned trailing_zero_bits(unsigned char octet) {
    unsigned count = 0;
    while (count < 8 && (octet & (1u << count)) == 0) count++;
    return count;
}

/* Zero octets at the end are dropped and the unused bits counted from the last set bit: a0 00
   becomes "05a0", or "030205a0" with der. No bits give "00". The caller frees the result, which is
   NULL if it is too long or memory runs out. */
char *bitnames_encode_hex(const unsigned char *bits, size_t bits_length, int der) {
    while (bits_length > 0 && bits[bits_length - 1] == 0) bits_length--;
    const unsigned unused = bits_length > 0 ? trailing_zero_bits(bits[bits_length - 1]) : 0;
    const size_t content_length = bits_length + 1;

    unsigned char header[2 + sizeof(size_t)];
    size_t header_length = 0;
    if (der) {
        header[header_length++] = BIT_STRING_TAG;
        if (content_length < LONG_FORM) {
            header[header_length++] = (unsigned char)content_length;
        } else {
            size_t count = 0;
            for (size_t rest = content_length; rest > 0; rest >>= 8) count++;
            header[header_length++] = (unsigned char)(LONG_FORM | count);
            /* The length goes out with its highest octet first: 300 takes two octets and is
               written 82 01 2c. */
            for (size_t i = count; i > 0; i--) {
                header[header_length++] = (unsigned char)(content_length >> (8 * (i - 1)));
            }
        }
    }
    const size_t total = header_length + content_length;
    /* Keeps 2 * total + 1 from wrapping round to a small allocation. */
    if (total > (SIZE_MAX - 1) / 2) return NULL;
    char *hex = malloc(2 * total + 1);
    if (hex == NULL) return NULL;
    static const char digits[] = "0123456789abcdef";
    char *p = hex;
    for (size_t i = 0; i < total; i++) {
        const unsigned char octet = i < header_length    ? header[i]
                                    : i == header_length ? (unsigned char)unused
                                                         : bits[i - header_length - 1];
        *p++ = digits[octet >> 4];
        *p++ = digits[octet & 0x0f];
    }
    *p = '\0';
    return hex;
}
