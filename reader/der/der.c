/* The DER header reader declared in der.h. */
#include "der/der.h"

enum { HIGH_TAG = 0x1f, MORE_OCTETS = 0x80, LONG_FORM = 0x80 };

/* A tag number of more than this many base-128 digits is refused: no
 * structure the tool reads has one, and it keeps the number in range. */
enum { MAX_TAG_OCTETS = 4 };

/* Both readers' work, for the compiler to inline into each. */
static inline const char *read_header(const unsigned char **at, const unsigned char *end,
                                      struct der_tlv *tlv) {
    const unsigned char *p = *at;
    if (p == end) return "an element is missing";
    tlv->start = p;
    tlv->identifier = *p++;
    tlv->number = tlv->identifier & HIGH_TAG;
    if (tlv->number == HIGH_TAG) {
        tlv->number = 0;
        for (int count = 0;; count++) {
            if (p == end) return "the tag is cut short";
            if (count == MAX_TAG_OCTETS) return "a tag number of more than four octets";
            if (count == 0 && *p == MORE_OCTETS) return "a tag number with a leading zero";
            tlv->number = tlv->number << 7 | (*p & 0x7f);
            if (!(*p++ & MORE_OCTETS)) break;
        }
        if (tlv->number < HIGH_TAG) return "a tag number that fits in one octet";
    }
    if (p == end) return "the length is missing";
    size_t length = *p++;
    if (length == LONG_FORM) return "an indefinite length";
    if (length > LONG_FORM) {
        const size_t count = length - LONG_FORM;
        if (count > sizeof(size_t)) return "a length of more octets than a size holds";
        if ((size_t)(end - p) < count) return "the length is cut short";
        if (*p == 0) return "a length with a leading zero octet";
        length = 0;
        for (size_t i = 0; i < count; i++) length = length << 8 | *p++;
        if (length < LONG_FORM) return "a length below 128 in the long form";
    }
    tlv->content = p;
    tlv->length = length;
    *at = p;
    return NULL;
}

const char *der_read_header(const unsigned char **at, const unsigned char *end,
                            struct der_tlv *tlv) {
    return read_header(at, end, tlv);
}

const char *der_read(const unsigned char **at, const unsigned char *end, struct der_tlv *tlv) {
    const unsigned char *p = *at;
    const char *why = read_header(&p, end, tlv);
    if (why != NULL) return why;
    if (tlv->length > (size_t)(end - p)) return "a length past the end of what holds it";
    *at = p + tlv->length;
    return NULL;
}

size_t der_size(const struct der_tlv *tlv) {
    return (size_t)(tlv->content - tlv->start) + tlv->length;
}
