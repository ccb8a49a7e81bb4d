/* The DER and BER header readers declared in der.h; their work is in
 * header.h. */
#include "der/der.h"

#include "der/header.h"

const char der_missing_element[] = "an element is missing";
const char der_tag_cut_short[] = "the tag is cut short";
const char der_missing_length[] = "the length is missing";
const char der_length_cut_short[] = "the length is cut short";
const char der_past_end[] = "a length past the end of what holds it";
const char der_no_end_of_contents[] = "an indefinite length with no end-of-contents octets";

const char der_ber_long_form[] =
    "a length below 128 in the long form (X.690 10.1: DER writes a length in the fewest octets)";
const char der_ber_leading_zero[] =
    "a length with a leading zero octet (X.690 10.1: DER writes a length in the fewest octets)";
const char der_ber_indefinite[] =
    "an indefinite length (X.690 10.1: DER writes every length in the definite form)";

const char *der_read(const unsigned char **at, const unsigned char *end, struct der_tlv *tlv) {
    return read_element(at, end, tlv);
}

/* The end-of-contents octets that close the indefinite length whose content
 * starts at p: after the elements nested in it, each passed over by its
 * length or, when indefinite too, by its own end-of-contents octets. */
static const char *find_end_of_contents(const unsigned char *p, const unsigned char *end,
                                        const unsigned char **end_of_contents) {
    int open = 1; /* indefinite lengths not yet closed */
    while (p != end) {
        if (*p == DER_END_OF_CONTENTS) {
            if (end - p < 2) return der_no_end_of_contents;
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
            return der_past_end;
        } else {
            p += t.length;
        }
    }
    return der_no_end_of_contents;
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
        return der_past_end;
    }
    *at = p + tlv->length + tlv->trailer;
    return NULL;
}

int der_is_cut_short(const char *why) {
    return why == der_missing_element || why == der_tag_cut_short || why == der_missing_length ||
           why == der_length_cut_short || why == der_past_end || why == der_no_end_of_contents;
}

size_t der_size(const struct der_tlv *tlv) {
    return (size_t)(tlv->content - tlv->start) + tlv->length + tlv->trailer;
}
