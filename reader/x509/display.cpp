/* The display text declared in display.h. */
#include "x509/display.h"

const char *display_oid(struct text *t, const unsigned char *oid, size_t length) {
    enum { ARC_BITS = 64, DIGIT_BITS = 7, MORE = 0x80 };
    const char *why = NULL;
    if (length == 0) {
        why = "an OID with no arc";
    } else if (oid[length - 1] & MORE) {
        why = "an OID cut inside an arc";
    }
    unsigned long long arc = 0;
    int first = 1, overflow = 0, starts = 1;
    text_puts(t, ""); /* no octets: an empty text */
    for (size_t i = 0; i < length; i++) {
        if (starts && oid[i] == MORE && why == NULL) why = "an OID arc with a leading zero";
        if (arc >> (ARC_BITS - DIGIT_BITS) != 0) overflow = 1;
        arc = arc << DIGIT_BITS | (oid[i] & 0x7f);
        starts = !(oid[i] & MORE);
        if (!starts) continue;
        if (overflow) {
            text_puts(t, first ? "?" : ".?");
            if (why == NULL) why = "an OID arc past 64 bits";
        } else if (first) {
            /* the first arc is 0 or 1 with a second below 40, or 2 with any */
            const unsigned long long top = arc < 80 ? arc / 40 : 2;
            text_decimal(t, top);
            text_append(t, ".", 1);
            text_decimal(t, arc - 40 * top);
        } else {
            text_append(t, ".", 1);
            text_decimal(t, arc);
        }
        first = 0;
        arc = 0;
        overflow = 0;
    }
    return why;
}

int display_hex(struct text *t, const unsigned char *octets, size_t length) {
    static const char digits[] = "0123456789abcdef";
    char buffer[64];
    size_t n = 0;
    for (size_t i = 0; i < length; i++) {
        buffer[n++] = digits[octets[i] >> 4];
        buffer[n++] = digits[octets[i] & 0x0f];
        if (n == sizeof buffer) {
            text_append(t, buffer, n);
            n = 0;
        }
    }
    return text_append(t, buffer, n);
}

const char *x509_field_label(x509_field_name name) {
    switch (name) {
        case X509_KEY_USAGE: return "keyUsage";
        case X509_NS_CERT_TYPE: return "nsCertType";
        case X509_CRL_DISTRIBUTION_POINTS: return "cRLDistributionPoints";
        case X509_FRESHEST_CRL: return "freshestCRL";
        case X509_ISSUING_DISTRIBUTION_POINT: return "issuingDistributionPoint";
        case X509_FAIL_INFO: return "failInfo";
    }
    return "?";
}

const char *x509_kind_label(x509_kind kind) {
    switch (kind) {
        case X509_CERTIFICATE: return "certificate";
        case X509_REQUEST: return "request";
        case X509_CRL: return "crl";
        case X509_PKCS7: return "pkcs7";
        case X509_TIMESTAMP: return "timestamp";
    }
    return "?";
}
