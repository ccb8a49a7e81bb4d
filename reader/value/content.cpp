/*
 * Reading and writing BIT STRING content octets and their DER encoding.
 */
#include "value/content.h"

#include <stdarg.h>
#include <stdint.h>
#include <stdio.h>
#include <string.h>

#include "der/der.h"
#include "text/text.h"

enum { MAX_UNUSED_BITS = 7 };

/* Counts read as English: "1 octet", "2 octets". */
static const char *plural(size_t count) { return count == 1 ? "" : "s"; }

static enum bitnames_status refuse(char *why, size_t why_size, const char *format, ...)
    PRINTF_FORMAT(3, 4);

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

static int is_blank(char c) { return c == ' ' || c == '\t'; }
static int is_separator(char c) { return is_blank(c) || c == ':'; }

enum bitnames_status bitnames_read_hex(const char *text, size_t length, unsigned char *octets,
                                       size_t *octets_length, char *why, size_t why_size) {
    const char *p = text, *end = text + length;
    *octets_length = 0;
    while (p < end && is_blank(*p)) p++;
    if (p + 1 < end && p[0] == '0' && (p[1] == 'x' || p[1] == 'X')) p += 2;
    size_t n = 0;
    int high = -1;
    for (; p < end; p++) {
        const int digit = hex_digit(*p);
        if (digit >= 0) {
            if (high < 0) {
                high = digit;
            } else {
                octets[n++] = (unsigned char)(high << 4 | digit);
                high = -1;
            }
        } else if (!is_separator(*p)) {
            const unsigned char c = (unsigned char)*p;
            if (c > ' ' && c < 0x7f && c != '\\') {
                return refuse(why, why_size, "'%c' is not a hex digit", c);
            }
            return refuse(why, why_size, "'\\x%02x' is not a hex digit", c);
        } else if (high >= 0) {
            return refuse(why, why_size, "a separator splits an octet");
        }
    }
    if (high >= 0) return refuse(why, why_size, "an odd number of hex digits");
    if (n == 0) return refuse(why, why_size, "no hex digits");
    *octets_length = n;
    return BITNAMES_OK;
}

/* The name of a tag that stands where a BIT STRING should. */
static enum bitnames_status wrong_tag(unsigned identifier, const char *where, char *why,
                                      size_t why_size) {
    if (identifier == (DER_BIT_STRING | DER_CONSTRUCTED)) {
        return refuse(why, why_size, "%sa constructed BIT STRING, which DER does not allow", where);
    }
    return refuse(why, why_size, "%stag %02x, not a BIT STRING (03)", where, identifier);
}

enum bitnames_status bitnames_unwrap_der(const unsigned char *der, size_t der_length,
                                         const unsigned char **content, size_t *content_length,
                                         char *why, size_t why_size) {
    /* The tag first: what follows a wrong one is no length. */
    if (der_length > 0 && der[0] != DER_BIT_STRING && der[0] != DER_OCTET_STRING) {
        return wrong_tag(der[0], "", why, why_size);
    }
    /* No arithmetic on a NULL der, as an empty value may have. */
    const unsigned char *at = der, *end = der_length > 0 ? der + der_length : der;
    struct der_tlv tlv;
    const char *error = der_read(&at, end, &tlv);
    if (error != NULL) return refuse(why, why_size, "%s", error);
    if (at != end) {
        const size_t follow = (size_t)(end - tlv.content);
        return refuse(why, why_size, "the length says %zu octet%s but %zu follow%s", tlv.length,
                      plural(tlv.length), follow, follow == 1 ? "s" : "");
    }
    if (tlv.identifier == DER_OCTET_STRING) {
        const unsigned char *inner = tlv.content, *inner_end = tlv.content + tlv.length;
        error = der_read(&inner, inner_end, &tlv);
        if (error != NULL) return refuse(why, why_size, "in the OCTET STRING: %s", error);
        if (inner != inner_end) {
            const size_t after = (size_t)(inner_end - inner);
            return refuse(why, why_size, "in the OCTET STRING: %zu octet%s after the BIT STRING",
                          after, plural(after));
        }
        if (tlv.identifier != DER_BIT_STRING) {
            return wrong_tag(tlv.identifier, "the OCTET STRING holds ", why, why_size);
        }
    }
    *content = tlv.content;
    *content_length = tlv.length;
    return BITNAMES_OK;
}

/* The octets that hold min_bits bits. */
static size_t octets_of(size_t min_bits) { return min_bits / 8 + (min_bits % 8 != 0); }

static unsigned trailing_zero_bits(unsigned char octet) {
    unsigned count = 0;
    while (count < 8 && (octet & (1u << count)) == 0) count++;
    return count;
}

enum bitnames_status bitnames_content_bits(const unsigned char *content, size_t content_length,
                                           int strict, const unsigned char **bits,
                                           size_t *bits_length, char *why, size_t why_size) {
    if (content_length == 0) return refuse(why, why_size, "empty: no unused-bits octet");
    const unsigned unused = content[0];
    if (unused > MAX_UNUSED_BITS) {
        return refuse(why, why_size, "%u unused bits (at most 7)", unused);
    }
    if (content_length == 1 && unused != 0) {
        return refuse(why, why_size, "%u unused bit%s but no bit octets", unused, plural(unused));
    }
    const unsigned char last = content[content_length - 1];
    if (content_length > 1 && (last & ((1u << unused) - 1)) != 0) {
        return refuse(why, why_size, "the %u unused bit%s %s not zero", unused, plural(unused),
                      unused == 1 ? "is" : "are");
    }
    if (strict && content_length > 1 && last == 0) {
        return refuse(why, why_size, "a trailing zero octet, which DER leaves out");
    }
    if (strict && content_length > 1 && trailing_zero_bits(last) != unused) {
        return refuse(why, why_size, "%u unused bit%s where DER has %u", unused, plural(unused),
                      trailing_zero_bits(last));
    }
    *bits = content + 1;
    *bits_length = content_length - 1;
    return BITNAMES_OK;
}

enum bitnames_status bitnames_content_bits_sized(const unsigned char *content,
                                                 size_t content_length, int strict, size_t min_bits,
                                                 const unsigned char **bits, size_t *bits_length,
                                                 char *why, size_t why_size) {
    if (min_bits == 0) {
        return bitnames_content_bits(content, content_length, strict, bits, bits_length, why,
                                     why_size);
    }
    const enum bitnames_status status =
        bitnames_content_bits(content, content_length, 0, bits, bits_length, why, why_size);
    if (status != BITNAMES_OK || !strict) return status;
    const unsigned unused = content[0];
    const size_t min_octets = octets_of(min_bits);
    if (*bits_length <= min_octets && 8 * *bits_length - unused < min_bits) {
        const size_t count = 8 * *bits_length - unused;
        return refuse(why, why_size, "%zu bit%s where the type has at least %zu", count,
                      count == 1 ? "" : "s", min_bits);
    }
    const int exactly_min_bits = *bits_length == min_octets && 8 * min_octets - unused == min_bits;
    const int last_bit_set = (content[content_length - 1] >> unused & 1) != 0;
    if (!exactly_min_bits && !last_bit_set) {
        return refuse(why, why_size,
                      "trailing zero bits past the type's first %zu, which DER leaves out",
                      min_bits);
    }
    return BITNAMES_OK;
}

/* Whether every set bit of bits[0..length) is set in named. */
static int all_named(const unsigned char *bits, size_t length, const unsigned char *named,
                     size_t named_length) {
    for (size_t i = 0; i < length; i++) {
        const unsigned char mask = i < named_length ? named[i] : 0;
        if ((bits[i] & ~mask) != 0) return 0;
    }
    return 1;
}

enum bitnames_status bitnames_read_value(const unsigned char *octets, size_t length,
                                         enum bitnames_form form, int strict,
                                         const unsigned char *named, size_t named_length,
                                         const unsigned char **bits, size_t *bits_length, char *why,
                                         size_t why_size) {
    return bitnames_read_value_sized(octets, length, form, strict, 0, named, named_length, bits,
                                     bits_length, why, why_size);
}

enum bitnames_status bitnames_read_value_sized(const unsigned char *octets, size_t length,
                                               enum bitnames_form form, int strict, size_t min_bits,
                                               const unsigned char *named, size_t named_length,
                                               const unsigned char **bits, size_t *bits_length,
                                               char *why, size_t why_size) {
    if (form == BITNAMES_CONTENT) {
        return bitnames_content_bits_sized(octets, length, strict, min_bits, bits, bits_length, why,
                                           why_size);
    }
    const int looks_like_der =
        length > 0 && (octets[0] == DER_BIT_STRING || octets[0] == DER_OCTET_STRING);
    if (form == BITNAMES_EITHER && !looks_like_der) {
        return bitnames_content_bits_sized(octets, length, strict, min_bits, bits, bits_length, why,
                                           why_size);
    }
    const unsigned char *content = NULL;
    size_t content_length = 0;
    enum bitnames_status status =
        bitnames_unwrap_der(octets, length, &content, &content_length, why, why_size);
    if (status == BITNAMES_OK) {
        status =
            bitnames_content_bits(content, content_length, 0, bits, bits_length, why, why_size);
        /* Valid DER it is: --strict asks more of its content. */
        if (status == BITNAMES_OK && strict) {
            return bitnames_content_bits_sized(content, content_length, 1, min_bits, bits,
                                               bits_length, why, why_size);
        }
        if (status == BITNAMES_OK) return status;
    }
    if (form == BITNAMES_DER) return status;
    /* It looks like an encoding: read it as content only when no mistyped
     * encoding could be read that way. */
    const unsigned char *as_content = NULL;
    size_t as_content_length = 0;
    char ignored[1];
    if (bitnames_content_bits_sized(octets, length, 1, min_bits, &as_content, &as_content_length,
                                    ignored, sizeof ignored) == BITNAMES_OK &&
        all_named(as_content, as_content_length, named, named_length)) {
        *bits = as_content;
        *bits_length = as_content_length;
        return BITNAMES_OK;
    }
    char reason[128];
    snprintf(reason, sizeof reason, "%s", why);
    return refuse(why, why_size, "not DER: %s (for content octets, use --content)", reason);
}

size_t bitnames_hex_size(size_t bits_length, int der) {
    if (bits_length > (SIZE_MAX - 64) / 2) return 0;
    return 2 * (bits_length + 1 + (der ? 2 + sizeof(size_t) : 0)) + 1;
}

size_t bitnames_hex_size_sized(size_t bits_length, size_t min_bits, int der) {
    const size_t min_octets = octets_of(min_bits);
    return bitnames_hex_size(bits_length > min_octets ? bits_length : min_octets, der);
}

size_t bitnames_write_hex(const unsigned char *bits, size_t bits_length, int der, char *hex) {
    return bitnames_write_hex_sized(bits, bits_length, 0, der, hex);
}

size_t bitnames_write_hex_sized(const unsigned char *bits, size_t bits_length, size_t min_bits,
                                int der, char *hex) {
    while (bits_length > 0 && bits[bits_length - 1] == 0) bits_length--;
    unsigned unused = bits_length > 0 ? trailing_zero_bits(bits[bits_length - 1]) : 0;
    const size_t min_octets = octets_of(min_bits);
    const size_t octets = bits_length > min_octets ? bits_length : min_octets;
    if (octets == min_octets && (bits_length < min_octets || 8 * octets - unused <= min_bits)) {
        unused = (unsigned)(8 * min_octets - min_bits); /* exactly min_bits bits */
    }
    const size_t content_length = octets + 1;

    unsigned char header[2 + sizeof(size_t)];
    size_t header_length = 0;
    if (der) {
        header[header_length++] = DER_BIT_STRING;
        if (content_length < DER_LONG_FORM) {
            header[header_length++] = (unsigned char)content_length;
        } else {
            size_t count = 0;
            for (size_t rest = content_length; rest > 0; rest >>= 8) count++;
            header[header_length++] = (unsigned char)(DER_LONG_FORM | count);
            for (size_t i = count; i > 0; i--) {
                header[header_length++] = (unsigned char)(content_length >> (8 * (i - 1)));
            }
        }
    }
    const size_t total = header_length + content_length;
    static const char digits[] = "0123456789abcdef";
    char *p = hex;
    for (size_t i = 0; i < total; i++) {
        const size_t bit_octet = i - header_length - 1;
        const unsigned char octet = i < header_length         ? header[i]
                                    : i == header_length      ? (unsigned char)unused
                                    : bit_octet < bits_length ? bits[bit_octet]
                                                              : 0;
        *p++ = digits[octet >> 4];
        *p++ = digits[octet & 0x0f];
    }
    *p = '\0';
    return (size_t)(p - hex);
}
