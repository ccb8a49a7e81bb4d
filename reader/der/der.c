/* The DER header reader declared in der.h. */
#include "der/der.h"

enum { HIGH_TAG = 0x1f, MORE_OCTETS = 0x80, LONG_FORM = 0x80 };

/* A tag number of more than this many base-128 digits is refused: no
 * structure the tool reads has one, and it keeps the number in range. */
enum { MAX_TAG_OCTETS = 4 };

/* The phrases that say only that octets are missing (der_is_cut_short). */
static const char missing_element[] = "an element is missing";
static const char tag_cut_short[] = "the tag is cut short";
static const char missing_length[] = "the length is missing";
static const char length_cut_short[] = "the length is cut short";
static const char past_end[] = "a length past the end of what holds it";
static const char no_end_of_contents[] = "an indefinite length with no end-of-contents octets";

static const char ber_long_form[] =
    "a length below 128 in the long form (X.690 10.1: DER writes a length in the fewest octets)";
static const char ber_leading_zero[] =
    "a length with a leading zero octet (X.690 10.1: DER writes a length in the fewest octets)";
static const char ber_indefinite[] =
    "an indefinite length (X.690 10.1: DER writes every length in the definite form)";

/*
 * The header at *at, its content not yet checked against `end`. With ber
 * NULL, DER's forms only; else BER's too, *ber naming the one met, and an
 * indefinite length sets *indefinite (the content's end then unknown).
 * Inlined into each reader, where ber is a constant.
 */
static inline const char *read_header(const unsigned char **at, const unsigned char *end,
                                      struct der_tlv *tlv, const char **ber, int *indefinite) {
    const unsigned char *p = *at;
    if (p == end) return missing_element;
    tlv->start = p;
    tlv->identifier = *p++;
    tlv->number = tlv->identifier & HIGH_TAG;
    tlv->trailer = 0;
    if (tlv->number == HIGH_TAG) {
        tlv->number = 0;
        for (int count = 0;; count++) {
            if (p == end) return tag_cut_short;
            if (count == MAX_TAG_OCTETS) return "a tag number of more than four octets";
            if (count == 0 && *p == MORE_OCTETS) return "a tag number with a leading zero";
            tlv->number = tlv->number << 7 | (*p & 0x7f);
            if (!(*p++ & MORE_OCTETS)) break;
        }
        if (tlv->number < HIGH_TAG) return "a tag number that fits in one octet";
    }
    if (p == end) return missing_length;
    size_t length = *p++;
    if (length == LONG_FORM) {
        if (ber == NULL) return "an indefinite length";
        /* X.690 8.1.3.2: a primitive element has a definite length */
        if (!(tlv->identifier & DER_CONSTRUCTED))
            return "an indefinite length on a primitive element";
        *ber = ber_indefinite;
        *indefinite = 1;
        length = 0;
    } else if (length > LONG_FORM) {
        const size_t count = length - LONG_FORM;
        if (count > sizeof(size_t)) return "a length of more octets than a size holds";
        if ((size_t)(end - p) < count) return length_cut_short;
        if (*p == 0) {
            if (ber == NULL) return "a length with a leading zero octet";
            *ber = ber_leading_zero;
        }
        length = 0;
        for (size_t i = 0; i < count; i++) length = length << 8 | *p++;
        if (length < LONG_FORM) {
            if (ber == NULL) return "a length below 128 in the long form";
            if (*ber == NULL) *ber = ber_long_form;
        }
    }
    tlv->content = p;
    tlv->length = length;
    *at = p;
    return NULL;
}

const char *der_read(const unsigned char **at, const unsigned char *end, struct der_tlv *tlv) {
    const unsigned char *p = *at;
    const char *why = read_header(&p, end, tlv, NULL, NULL);
    if (why != NULL) return why;
    if (tlv->length > (size_t)(end - p)) return past_end;
    *at = p + tlv->length;
    return NULL;
}

/* The end-of-contents octets that close the indefinite length whose content
 * starts at p: after the elements nested in it, each passed over by its
 * length or, when indefinite too, by its own end-of-contents octets. */
static const char *find_end_of_contents(const unsigned char *p, const unsigned char *end,
                                        const unsigned char **end_of_contents) {
    int open = 1; /* indefinite lengths not yet closed */
    while (p != end) {
        if (*p == DER_END_OF_CONTENTS) {
            if (end - p < 2) return no_end_of_contents;
            if (p[1] != 0) return "an end-of-contents marker with content";
            if (--open == 0) {
                *end_of_contents = p;
                return NULL;
            }
            p += 2;
            continue;
        }
        struct der_tlv t;
        const char *ber = NULL;
        int indefinite = 0;
        const char *why = read_header(&p, end, &t, &ber, &indefinite);
        if (why != NULL) return why;
        if (indefinite) {
            if (++open > DER_MAX_DEPTH) return "indefinite lengths nested too deeply";
        } else if (t.length > (size_t)(end - p)) {
            return past_end;
        } else {
            p += t.length;
        }
    }
    return no_end_of_contents;
}

const char *der_read_ber(const unsigned char **at, const unsigned char *end, struct der_tlv *tlv,
                         const char **ber) {
    const unsigned char *p = *at, *end_of_contents = NULL;
    int indefinite = 0;
    *ber = NULL;
    const char *why = read_header(&p, end, tlv, ber, &indefinite);
    if (why != NULL) return why;
    if (indefinite) {
        if ((why = find_end_of_contents(p, end, &end_of_contents)) != NULL) return why;
        tlv->length = (size_t)(end_of_contents - p);
        tlv->trailer = 2;
    } else if (tlv->length > (size_t)(end - p)) {
        return past_end;
    }
    *at = p + tlv->length + tlv->trailer;
    return NULL;
}

int der_is_cut_short(const char *why) {
    return why == missing_element || why == tag_cut_short || why == missing_length ||
           why == length_cut_short || why == past_end || why == no_end_of_contents;
}

size_t der_size(const struct der_tlv *tlv) {
    return (size_t)(tlv->content - tlv->start) + tlv->length + tlv->trailer;
}
