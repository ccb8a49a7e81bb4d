/* The PKCS #7 reader declared in pkcs7.h: one function per ASN.1
 * production (RFC 5652), the production above it. */
#include "x509/pkcs7.h"

static const unsigned char oid_signed_data[] = {0x2a, 0x86, 0x48, 0x86, 0xf7,
                                                0x0d, 0x01, 0x07, 0x02};

/* SignedData ::= SEQUENCE {
 *      version CMSVersion,
 *      digestAlgorithms DigestAlgorithmIdentifiers,
 *      encapContentInfo EncapsulatedContentInfo,
 *      certificates [0] IMPLICIT CertificateSet OPTIONAL,
 *      crls [1] IMPLICIT RevocationInfoChoices OPTIONAL,
 *      signerInfos SignerInfos }
 * CertificateSet ::= SET OF CertificateChoices
 * RevocationInfoChoices ::= SET OF RevocationInfoChoice */
static void read_signed_data(struct der_cursor *content, struct pkcs7_members *m) {
    struct der_cursor s, version;
    int present = 0;
    if (!der_take(content, DER_SEQUENCE, &s, "no SignedData") ||
        !der_end(content, "more than the SignedData")) {
        return;
    }
    der_in_part(&s, "SignedData", 0);
    der_take_integer(&s, &version, "no version");
    der_skip(&s, DER_SET, "no digest algorithms");
    der_skip(&s, DER_SEQUENCE, "no content info");
    der_take_optional(&s, DER_CONSTRUCTED_CONTEXT(0), &m->lists[0], &present);
    der_take_optional(&s, DER_CONSTRUCTED_CONTEXT(1), &m->lists[1], &present);
    der_skip(&s, DER_SET, "no signer infos");
    der_end(&s, "more than a SignedData holds");
}

/* ContentInfo ::= SEQUENCE {
 *      contentType ContentType,
 *      content [0] EXPLICIT ANY DEFINED BY contentType }
 * ContentType ::= OBJECT IDENTIFIER */
int pkcs7_open(const struct x509_checked *checked, struct pkcs7_members *m) {
    struct der_cursor c = checked->object, info, type, content;
    m->lists[0] = m->lists[1] = c;
    m->lists[0].end = m->lists[1].end = c.at;
    if (der_take(&c, DER_SEQUENCE, &info, "not a SEQUENCE") &&
        der_take(&info, DER_OID, &type, "no content type") &&
        !der_is_oid(&type, oid_signed_data, sizeof oid_signed_data)) {
        der_fail_at(&info, type.element, "a PKCS #7 content other than SignedData");
    }
    if (der_take(&info, DER_CONSTRUCTED_CONTEXT(0), &content, "no SignedData") &&
        der_end(&info, "more than a ContentInfo holds")) {
        read_signed_data(&content, m);
    }
    return !der_failed(c.record);
}

int pkcs7_next(struct pkcs7_members *m, struct der_tlv *member) {
    for (int i = 0; i < 2; i++) {
        if (der_more(&m->lists[i])) return der_take_element(&m->lists[i], member, NULL);
    }
    return 0;
}
