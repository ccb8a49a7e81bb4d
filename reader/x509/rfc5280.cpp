/* The rules of RFC 5280 on a certificate's named bits, declared in
 * rfc5280.h. */
#include "x509/rfc5280.h"

#include <stdio.h>

/* keyUsage's bits (RFC 5280 4.2.1.3) */
enum {
    DIGITAL_SIGNATURE = 0,
    NON_REPUDIATION = 1,
    KEY_ENCIPHERMENT = 2,
    KEY_AGREEMENT = 4,
    KEY_CERT_SIGN = 5,
    ENCIPHER_ONLY = 7,
    DECIPHER_ONLY = 8,
};

#define BIT(n) (1u << (n))

static const char key_cert_sign_without_ca[] =
    "keyCertSign set while basicConstraints' cA is not (RFC 5280 4.2.1.3, 4.2.1.9: keyCertSign "
    "MUST NOT be asserted unless cA is)";
static const char ca_without_key_cert_sign[] =
    "cA asserted and keyUsage without keyCertSign (RFC 5280 6.1.4 (n): such a key cannot "
    "certify)";
static const char no_bit_set[] =
    "no bit set (RFC 5280 4.2.1.3: when keyUsage appears, at least one of its bits MUST be set)";
static const char only_without_agreement[] =
    "encipherOnly or decipherOnly without keyAgreement (RFC 5280 4.2.1.3: their meaning is "
    "undefined without keyAgreement)";
static const char not_critical[] =
    "keyUsage not marked critical (RFC 5280 4.2.1.3: conforming CAs SHOULD mark it critical)";
static const char reasons_alone[] =
    "a distribution point with neither distributionPoint nor cRLIssuer (RFC 5280 4.2.1.13: it "
    "MUST NOT consist of only the reasons field)";

/* RFC 5280 4.2.1.12: the key usages consistent with each purpose. */
static const struct {
    unsigned purpose;
    unsigned usages; /* BIT() of keyUsage's bits */
    const char *note;
} purposes[] = {
    {X509_PURPOSE_SERVER_AUTH, BIT(DIGITAL_SIGNATURE) | BIT(KEY_ENCIPHERMENT) | BIT(KEY_AGREEMENT),
     "extendedKeyUsage serverAuth with none of its key usages (RFC 5280 4.2.1.12: "
     "digitalSignature, keyEncipherment or keyAgreement)"},
    {X509_PURPOSE_CLIENT_AUTH, BIT(DIGITAL_SIGNATURE) | BIT(KEY_AGREEMENT),
     "extendedKeyUsage clientAuth with none of its key usages (RFC 5280 4.2.1.12: "
     "digitalSignature and/or keyAgreement)"},
    {X509_PURPOSE_CODE_SIGNING, BIT(DIGITAL_SIGNATURE),
     "extendedKeyUsage codeSigning with none of its key usages (RFC 5280 4.2.1.12: "
     "digitalSignature)"},
    {X509_PURPOSE_EMAIL_PROTECTION,
     BIT(DIGITAL_SIGNATURE) | BIT(NON_REPUDIATION) | BIT(KEY_ENCIPHERMENT) | BIT(KEY_AGREEMENT),
     "extendedKeyUsage emailProtection with none of its key usages (RFC 5280 4.2.1.12: "
     "digitalSignature, nonRepudiation, and/or (keyEncipherment or keyAgreement))"},
    {X509_PURPOSE_TIME_STAMPING, BIT(DIGITAL_SIGNATURE) | BIT(NON_REPUDIATION),
     "extendedKeyUsage timeStamping with none of its key usages (RFC 5280 4.2.1.12: "
     "digitalSignature and/or nonRepudiation)"},
    {X509_PURPOSE_OCSP_SIGNING, BIT(DIGITAL_SIGNATURE) | BIT(NON_REPUDIATION),
     "extendedKeyUsage OCSPSigning with none of its key usages (RFC 5280 4.2.1.12: "
     "digitalSignature and/or nonRepudiation)"},
};

static void note(struct x509_field *f, const char *why, const char *part) {
    struct der_problem p = {why, f->offset, ""};
    if (f->point > 0) {
        snprintf(p.part, sizeof p.part, "%s %lu", part, f->point);
    } else {
        snprintf(p.part, sizeof p.part, "%s", part);
    }
    x509_note_field(f, &p);
}

/* keyUsage's bits 0 to 8 as BIT() of each, the bits past them as one more
 * bit: only whether some bit is set matters of them. */
static unsigned usages_of(const struct x509_field *f) {
    unsigned usages = 0;
    for (size_t i = 0; i < f->bits_length; i++) {
        for (unsigned bit = 0; bit < 8; bit++) {
            if (!(f->bits[i] >> (7 - bit) & 1)) continue;
            const size_t n = 8 * i + bit;
            usages |= n <= DECIPHER_ONLY ? BIT(n) : BIT(DECIPHER_ONLY + 1);
        }
    }
    return usages;
}

static void check_key_usage(struct x509_field *f, const struct x509_object *o) {
    static const char part[] = "extension keyUsage";
    if (f->bits != NULL) {
        const unsigned usages = usages_of(f);
        const int certifies = (usages & BIT(KEY_CERT_SIGN)) != 0;
        if (certifies && (o->ca == X509_CA_ABSENT || o->ca == X509_CA_FALSE)) {
            note(f, key_cert_sign_without_ca, part);
        }
        if (!certifies && o->ca == X509_CA_TRUE) note(f, ca_without_key_cert_sign, part);
        if (usages == 0) {
            note(f, no_bit_set, part);
        } else if ((usages & (BIT(ENCIPHER_ONLY) | BIT(DECIPHER_ONLY))) != 0 &&
                   (usages & BIT(KEY_AGREEMENT)) == 0) {
            note(f, only_without_agreement, part);
        }
    }
    if (!f->critical) note(f, not_critical, part);
    if (f->bits == NULL || o->extended_key_usage != 1) return;
    const unsigned usages = usages_of(f);
    for (size_t i = 0; i < sizeof purposes / sizeof purposes[0]; i++) {
        if ((o->key_purposes & purposes[i].purpose) != 0 && (usages & purposes[i].usages) == 0) {
            note(f, purposes[i].note, part);
        }
    }
}

void rfc5280_check(struct x509_object *o) {
    for (size_t i = 0; i < o->count; i++) {
        struct x509_field *f = &o->fields[i];
        if (f->error.why != NULL) continue;
        switch (f->name) {
            case X509_KEY_USAGE: check_key_usage(f, o); break;
            case X509_CRL_DISTRIBUTION_POINTS:
            case X509_FRESHEST_CRL:
                if (!f->has_distribution_point && !f->has_crl_issuer) {
                    note(f, reasons_alone, "distribution point");
                }
                break;
            default: break;
        }
    }
}
