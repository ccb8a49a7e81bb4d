/* The display text declared in display.h. */
#include "x509/display.h"

#include "der/der.h"

/* Turns certificate data into printable text appended to a struct text: string values, OIDs and
   hex, plus fixed labels for fields, kinds and attribute types. display_value picks a decoder by
   the attribute's DER tag; the two wide encodings are taken apart into code points, which
   display_utf8 encodes. The loops ignore the result of single appends, and the decoders and
   display_oid ask text_failed once at the end. The label functions touch no text and return string
   literals, or NULL for an unknown attribute type. */
enum { REPLACEMENT = 0xfffd, LAST_CODE_POINT = 0x10ffff };

/* Surrogates and values past the last code point are replaced first, so the decoders can pass on
   what they read unchecked. The ranges then choose one to four octets: 0xe9 gives 0xc0 | 3 and
   0x80 | 0x29, that is c3 a9. */
int display_utf8(struct text *t, unsigned long c) {
    char out[4];
    if (c > LAST_CODE_POINT || (c >= 0xd800 && c <= 0xdfff)) c = REPLACEMENT;
    if (c < 0x80) {
        out[0] = (char)c;
        return text_append(t, out, 1);
    }
    if (c < 0x800) {
        out[0] = (char)(0xc0 | c >> 6);
        out[1] = (char)(0x80 | (c & 0x3f));
        return text_append(t, out, 2);
    }
    if (c < 0x10000) {
        out[0] = (char)(0xe0 | c >> 12);
        out[1] = (char)(0x80 | (c >> 6 & 0x3f));
        out[2] = (char)(0x80 | (c & 0x3f));
        return text_append(t, out, 3);
    }
    out[0] = (char)(0xf0 | c >> 18);
    out[1] = (char)(0x80 | (c >> 12 & 0x3f));
    out[2] = (char)(0x80 | (c >> 6 & 0x3f));
    out[3] = (char)(0x80 | (c & 0x3f));
    return text_append(t, out, 4);
}

/* UTF-16, big-endian: a high surrogate followed by a low one is one code
 * point; any other surrogate is no character. */
static int append_bmp(struct text *t, const unsigned char *v, size_t n) {
    for (size_t i = 0; i + 1 < n; i += 2) {
        unsigned long c = (unsigned long)v[i] << 8 | v[i + 1];
        /* The bound on i + 3 keeps the read of the second unit inside the value; a high surrogate
           at the very end stays alone and is shown as U+FFFD. */
        if (c >= 0xd800 && c < 0xdc00 && i + 3 < n) {
            const unsigned long low = (unsigned long)v[i + 2] << 8 | v[i + 3];
            if (low >= 0xdc00 && low <= 0xdfff) {
                /* Each surrogate carries ten bits: d83d de00 gives 0x10000 + (0x3d << 10) + 0x200
                   = 0x1f600. */
                c = 0x10000 + ((c - 0xd800) << 10) + (low - 0xdc00);
                i += 2;
            }
        }
        display_utf8(t, c);
    }
    /* An odd octet left at the end is half a unit, shown as one replacement character. */
    if (n % 2 != 0) display_utf8(t, REPLACEMENT);
    return !text_failed(t);
}

/* UTF-32, big-endian. */
static int append_universal(struct text *t, const unsigned char *v, size_t n) {
    for (size_t i = 0; i + 3 < n; i += 4) {
        /* Widened before the shift, since an octet of 0x80 or more shifted by 24 would overflow an
           int. */
        display_utf8(t, (unsigned long)v[i] << 24 | (unsigned long)v[i + 1] << 16 |
                            (unsigned long)v[i + 2] << 8 | v[i + 3]);
    }
    if (n % 4 != 0) display_utf8(t, REPLACEMENT);
    return !text_failed(t);
}

int display_value(struct text *t, const struct x509_attribute *a) {
    switch (a->tag) {
        case DER_BMP_STRING: return append_bmp(t, a->value, a->value_length);
        case DER_UNIVERSAL_STRING: return append_universal(t, a->value, a->value_length);
        case DER_UTF8_STRING:
        case DER_NUMERIC_STRING:
        case DER_PRINTABLE_STRING:
        case DER_T61_STRING:
        case DER_IA5_STRING:
        case DER_VISIBLE_STRING: return text_append(t, (const char *)a->value, a->value_length);
        /* Other tags are shown as '#' and the hex of the content octets alone, without tag or
           length. */
        default: return text_puts(t, "#") && display_hex(t, a->value, a->value_length);
    }
}

int display_oid(struct text *t, const unsigned char *oid, size_t length) {
    enum { ARC_BITS = 64, DIGIT_BITS = 7, MORE = 0x80 };
    unsigned long long arc = 0;
    int first = 1, overflow = 0;
    text_puts(t, ""); /* no octets: an empty text */
    for (size_t i = 0; i < length; i++) {
        /* Tested before the shift: if the top seven bits are in use, shifting would lose them. The
           flag holds until the arc ends, so the whole arc becomes "?". */
        if (arc >> (ARC_BITS - DIGIT_BITS) != 0) overflow = 1;
        arc = arc << DIGIT_BITS | (oid[i] & 0x7f);
        if (oid[i] & MORE) continue;
        if (overflow) {
            text_puts(t, first ? "?" : ".?");
        } else if (first) {
            /* the first arc is 0 or 1 with a second below 40, or 2 with any */
            const unsigned long long top = arc < 80 ? arc / 40 : 2;
            /* 0x55 is 85, so top is 2 and the rest 5, giving "2.5"; 0x2a is 42 and gives "1.2". */
            text_printf(t, "%llu.%llu", top, arc - 40 * top);
        } else {
            text_printf(t, ".%llu", arc);
        }
        first = 0;
        arc = 0;
        overflow = 0;
    }
    return !text_failed(t);
}

int display_hex(struct text *t, const unsigned char *octets, size_t length) {
    static const char digits[] = "0123456789abcdef";
    char buffer[64];
    size_t n = 0;
    for (size_t i = 0; i < length; i++) {
        buffer[n++] = digits[octets[i] >> 4];
        buffer[n++] = digits[octets[i] & 0x0f];
        /* Digits go in by twos and the size is even, so n meets it exactly, after 32 octets. */
        if (n == sizeof buffer) {
            text_append(t, buffer, n);
            n = 0;
        }
    }
    return text_append(t, buffer, n);
}

const char *x509_field_label(enum x509_field_name name) {
    switch (name) {
        case X509_KEY_USAGE: return "keyUsage";
        case X509_NS_CERT_TYPE: return "nsCertType";
        case X509_CRL_DISTRIBUTION_POINTS: return "cRLDistributionPoints";
        case X509_FRESHEST_CRL: return "freshestCRL";
        case X509_ISSUING_DISTRIBUTION_POINT: return "issuingDistributionPoint";
        case X509_FAIL_INFO: return "failInfo";
    }
    /* Reached only by a value outside the enumeration. */
    return "?";
}

const char *x509_kind_label(enum x509_kind kind) {
    switch (kind) {
        case X509_CERTIFICATE: return "certificate";
        case X509_REQUEST: return "request";
        case X509_CRL: return "crl";
        case X509_PKCS7: return "pkcs7";
        case X509_TIMESTAMP: return "timestamp";
    }
    return "?";
}

const char *x509_attribute_label(const unsigned char *type, size_t type_length) {
    static const struct {
        unsigned char last; /* of 2.5.4.x */
        const char *label;
    } labels[] = {
        {3, "CN"}, {5, "serialNumber"}, {6, "C"}, {7, "L"}, {8, "ST"}, {10, "O"}, {11, "OU"},
    };
    /* The length is tested first, so no octet is read past a shorter type. 0x55 0x04 encodes
       2.5.4, which leaves one octet to look up. */
    if (type_length != 3 || type[0] != 0x55 || type[1] != 0x04) return NULL;
    for (size_t i = 0; i < sizeof labels / sizeof labels[0]; i++) {
        if (labels[i].last == type[2]) return labels[i].label;
    }
    return NULL;
}
