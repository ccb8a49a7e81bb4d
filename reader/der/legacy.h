/*
 * Being retired: the ports of value/ and x509/ move their callers off it.
 *
 * The C-style header reader that reader/value, reader/x509 and tool/ call
 * until they are ported: the identifier octets as DER_* constants, struct
 * der_tlv, and der_read and der_read_ber returning a phrase (the Failure's,
 * from failure_phrases) or NULL. Thin wrappers over read and read_ber of
 * der.h, which behave exactly as these did. Included by der.h.
 */
#ifndef BITNAMES_READER_DER_LEGACY_H
#define BITNAMES_READER_DER_LEGACY_H

#include <stddef.h>

#include "der/der.h"

/* being retired: the port of value/ and x509/ moves its callers off it (der::Tag) */
enum {
    DER_END_OF_CONTENTS = 0x00,
    DER_BOOLEAN = 0x01,
    DER_INTEGER = 0x02,
    DER_BIT_STRING = 0x03,
    DER_OCTET_STRING = 0x04,
    DER_NULL = 0x05,
    DER_OID = 0x06,
    DER_UTF8_STRING = 0x0c,
    DER_NUMERIC_STRING = 0x12,
    DER_PRINTABLE_STRING = 0x13,
    DER_T61_STRING = 0x14,
    DER_IA5_STRING = 0x16,
    DER_UTC_TIME = 0x17,
    DER_GENERALIZED_TIME = 0x18,
    DER_VISIBLE_STRING = 0x1a,
    DER_UNIVERSAL_STRING = 0x1c,
    DER_BMP_STRING = 0x1e,
    DER_EXTERNAL = 0x28,
    DER_EMBEDDED_PDV = 0x2b,
    DER_SEQUENCE = 0x30,
    DER_SET = 0x31,

    DER_CONSTRUCTED = 0x20,
    DER_CLASS = 0xc0,
    DER_UNIVERSAL = 0x00,
    DER_CONTEXT = 0x80,
};

/* being retired: the port of value/ and x509/ moves its callers off it (der::max_depth) */
enum { DER_MAX_DEPTH = static_cast<int>(bitnames::der::max_depth) };

/* being retired: the port of value/ and x509/ moves its callers off it
 * (der::constructed_context) */
#define DER_CONSTRUCTED_CONTEXT(n) (DER_CONTEXT | DER_CONSTRUCTED | (n))

/* being retired: the port of value/ and x509/ moves its callers off it (der::Tlv) */
struct der_tlv {
    unsigned identifier;          /* the first octet: class, form, and a low tag number */
    unsigned long number;         /* the tag number, also when it takes more octets */
    const unsigned char *start;   /* the first octet of the header */
    const unsigned char *content; /* length octets of content follow */
    size_t length;
    /* octets after the content: the end-of-contents octets (2) of an
     * indefinite length, which only der_read_ber reads; else 0 */
    size_t trailer;
};

/* being retired: the port of value/ and x509/ moves its callers off it (der::long_form) */
enum { DER_HIGH_TAG = 0x1f, DER_MORE_DIGITS = 0x80, DER_LONG_FORM = 0x80, DER_MAX_TAG_OCTETS = 4 };

/* being retired: the port of value/ and x509/ moves its callers off it.
 * The phrase of a failure, NUL-terminated, static. */
const char *der_phrase(bitnames::Failure why);

/* being retired: the port of value/ and x509/ moves its callers off it.
 * A der::Tlv as a struct der_tlv. */
inline struct der_tlv der_tlv_of(const bitnames::der::Tlv &tlv) {
    return {bitnames::der::octet(tlv.identifier),
            tlv.number,
            tlv.element.data(),
            tlv.content.data(),
            tlv.content.size(),
            tlv.trailer_size()};
}

/*
 * being retired: the port of value/ and x509/ moves its callers off it (der::read).
 * Reads the element at *at, which must end by `end`, into *tlv and moves *at
 * past it. Returns NULL, or why the header is not DER (a static phrase such
 * as "an indefinite length"), leaving *at where it was.
 */
const char *der_read(const unsigned char **at, const unsigned char *end, struct der_tlv *tlv);

/* being retired: the port of value/ and x509/ moves its callers off it (der::read_ber).
 * As der_read, and BER's forms of a length: *ber is the phrase of the form
 * met, or NULL when the header is DER. */
const char *der_read_ber(const unsigned char **at, const unsigned char *end, struct der_tlv *tlv,
                         const char **ber);

/* being retired: the port of x509/ moves its callers off it (der::is_cut_short).
 * Whether a phrase of der_read or der_read_ber says only that the element
 * goes on past `end`. */
int der_is_cut_short(const char *why);

/* being retired: the port of value/ and x509/ moves its callers off it (Tlv::element.size()).
 * The number of octets of the element: header, content and trailer. */
size_t der_size(const struct der_tlv *tlv);

#endif /* BITNAMES_READER_DER_LEGACY_H */
