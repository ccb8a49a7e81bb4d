/*
 * The header reader of der.h itself, inline, for der.c, which exports it,
 * and cursor.c, whose walks read every element through it. C only: its
 * callers from C++ call der_read.
 */
#ifndef BITNAMES_READER_DER_HEADER_H
#define BITNAMES_READER_DER_HEADER_H

#include "der/der.h"

/* der_read_header. */
static inline const char *read_header(const unsigned char **at, const unsigned char *end,
                                      struct der_tlv *tlv) {
    const unsigned char *p = *at;
    if (p == end) return "an element is missing";
    tlv->start = p;
    tlv->identifier = *p++;
    tlv->number = tlv->identifier & DER_HIGH_TAG;
    if (tlv->number == DER_HIGH_TAG) {
        tlv->number = 0;
        for (int count = 0;; count++) {
            if (p == end) return "the tag is cut short";
            if (count == DER_MAX_TAG_OCTETS) return "a tag number of more than four octets";
            if (count == 0 && *p == DER_MORE_DIGITS) return "a tag number with a leading zero";
            tlv->number = tlv->number << 7 | (*p & 0x7f);
            if (!(*p++ & DER_MORE_DIGITS)) break;
        }
        if (tlv->number < DER_HIGH_TAG) return "a tag number that fits in one octet";
    }
    if (p == end) return "the length is missing";
    size_t length = *p++;
    if (length == DER_LONG_FORM) return "an indefinite length";
    if (length > DER_LONG_FORM) {
        const size_t count = length - DER_LONG_FORM;
        if (count > sizeof(size_t)) return "a length of more octets than a size holds";
        if ((size_t)(end - p) < count) return "the length is cut short";
        if (*p == 0) return "a length with a leading zero octet";
        length = 0;
        for (size_t i = 0; i < count; i++) length = length << 8 | *p++;
        if (length < DER_LONG_FORM) return "a length below 128 in the long form";
    }
    tlv->content = p;
    tlv->length = length;
    *at = p;
    return NULL;
}

/* der_read. */
static inline const char *read_element(const unsigned char **at, const unsigned char *end,
                                       struct der_tlv *tlv) {
    const unsigned char *p = *at;
    const char *why = read_header(&p, end, tlv);
    if (why != NULL) return why;
    if (tlv->length > (size_t)(end - p)) return "a length past the end of what holds it";
    *at = p + tlv->length;
    return NULL;
}

#endif /* BITNAMES_READER_DER_HEADER_H */
