/*
 * The header reader of der.h itself, inline, for der.c, which exports it,
 * and cursor.c, whose walks read every element through it. C only: its
 * callers from C++ call der_read or der_read_ber.
 */
#ifndef BITNAMES_READER_DER_HEADER_H
#define BITNAMES_READER_DER_HEADER_H

#include "der/der.h"

/* The phrases that say only that octets are missing (der_is_cut_short),
 * one object each wherever the reader is inlined; and those of BER's forms. */
extern const char der_missing_element[], der_tag_cut_short[], der_missing_length[],
    der_length_cut_short[], der_past_end[], der_no_end_of_contents[];
extern const char der_ber_long_form[], der_ber_leading_zero[], der_ber_indefinite[];

/*
 * The header at *at, its content not yet checked against `end`. With ber
 * NULL, DER's forms only; else BER's too, *ber naming the one met, and an
 * indefinite length sets *indefinite (the content's end then unknown).
 * Inlined into each reader, where ber is a constant.
 */
static inline const char *read_header(const unsigned char **at, const unsigned char *end,
                                      struct der_tlv *tlv, const char **ber, int *indefinite) {
    const unsigned char *p = *at;
    if (p == end) return der_missing_element;
    tlv->start = p;
    tlv->identifier = *p++;
    tlv->number = tlv->identifier & DER_HIGH_TAG;
    tlv->trailer = 0;
    if (tlv->number == DER_HIGH_TAG) {
        tlv->number = 0;
        for (int count = 0;; count++) {
            if (p == end) return der_tag_cut_short;
            if (count == DER_MAX_TAG_OCTETS) return "a tag number of more than four octets";
            if (count == 0 && *p == DER_MORE_DIGITS) return "a tag number with a leading zero";
            tlv->number = tlv->number << 7 | (*p & 0x7f);
            if (!(*p++ & DER_MORE_DIGITS)) break;
        }
        if (tlv->number < DER_HIGH_TAG) return "a tag number that fits in one octet";
    }
    if (p == end) return der_missing_length;
    size_t length = *p++;
    if (length == DER_LONG_FORM) {
        if (ber == NULL) return "an indefinite length";
        /* X.690 8.1.3.2: a primitive element has a definite length */
        if (!(tlv->identifier & DER_CONSTRUCTED)) {
            return "an indefinite length on a primitive element";
        }
        *ber = der_ber_indefinite;
        *indefinite = 1;
        length = 0;
    } else if (length > DER_LONG_FORM) {
        const size_t count = length - DER_LONG_FORM;
        if (count > sizeof(size_t)) return "a length of more octets than a size holds";
        if ((size_t)(end - p) < count) return der_length_cut_short;
        if (*p == 0) {
            if (ber == NULL) return "a length with a leading zero octet";
            *ber = der_ber_leading_zero;
        }
        length = 0;
        for (size_t i = 0; i < count; i++) length = length << 8 | *p++;
        if (length < DER_LONG_FORM) {
            if (ber == NULL) return "a length below 128 in the long form";
            if (*ber == NULL) *ber = der_ber_long_form;
        }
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
    const char *why = read_header(&p, end, tlv, NULL, NULL);
    if (why != NULL) return why;
    if (tlv->length > (size_t)(end - p)) return der_past_end;
    *at = p + tlv->length;
    return NULL;
}

#endif /* BITNAMES_READER_DER_HEADER_H */
