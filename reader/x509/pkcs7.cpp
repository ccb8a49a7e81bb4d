/* The PKCS #7 reader declared in pkcs7.h: one function per ASN.1
 * production (RFC 5652), the production above it. */
#include "x509/pkcs7.h"

namespace bitnames::x509 {

namespace {

using enum Failure;

constexpr unsigned char oid_signed_data[] = {0x2a, 0x86, 0x48, 0x86, 0xf7, 0x0d, 0x01, 0x07, 0x02};

/* SignedData ::= SEQUENCE {
 *      version CMSVersion,
 *      digestAlgorithms DigestAlgorithmIdentifiers,
 *      encapContentInfo EncapsulatedContentInfo,
 *      certificates [0] IMPLICIT CertificateSet OPTIONAL,
 *      crls [1] IMPLICIT RevocationInfoChoices OPTIONAL,
 *      signerInfos SignerInfos }
 * CertificateSet ::= SET OF CertificateChoices
 * RevocationInfoChoices ::= SET OF RevocationInfoChoice */
void read_signed_data(der_cursor &content, Members &m) {
    der_cursor s, version;
    int present = 0;
    if (!der_take(&content, DER_SEQUENCE, &s, text_of(no_signed_data)) ||
        !der_end(&content, text_of(more_than_the_signed_data))) {
        return;
    }
    der_in_part(&s, "SignedData", 0);
    der_take_integer(&s, &version, text_of(no_version));
    der_skip(&s, DER_SET, text_of(no_digest_algorithms));
    der_skip(&s, DER_SEQUENCE, text_of(no_content_info));
    der_take_optional(&s, DER_CONSTRUCTED_CONTEXT(0), &m.lists[0], &present);
    der_take_optional(&s, DER_CONSTRUCTED_CONTEXT(1), &m.lists[1], &present);
    der_skip(&s, DER_SET, text_of(no_signer_infos));
    der_end(&s, text_of(more_than_a_signed_data));
}

}  // namespace

Members Members::none_at(const der_cursor &c) {
    Members m{{c, c}};
    for (der_cursor &list : m.lists) list.end = list.at;
    return m;
}

/* ContentInfo ::= SEQUENCE {
 *      contentType ContentType,
 *      content [0] EXPLICIT ANY DEFINED BY contentType }
 * ContentType ::= OBJECT IDENTIFIER */
bool open_pkcs7(const Checked &checked, Members &m) {
    der_cursor c = checked.object, info, type, content;
    m = Members::none_at(c);
    if (der_take(&c, DER_SEQUENCE, &info, text_of(not_a_sequence)) &&
        der_take(&info, DER_OID, &type, text_of(no_content_type)) &&
        !der_is_oid(&type, oid_signed_data, sizeof oid_signed_data)) {
        der_fail_at(&info, type.element, text_of(content_not_signed_data));
    }
    if (der_take(&info, DER_CONSTRUCTED_CONTEXT(0), &content, text_of(no_signed_data)) &&
        der_end(&info, text_of(more_than_a_content_info))) {
        read_signed_data(content, m);
    }
    return !der_failed(c.record);
}

std::optional<der_tlv> Members::next() {
    for (der_cursor &list : lists) {
        if (!der_more(&list)) continue;
        der_tlv member;
        if (!der_take_element(&list, &member, nullptr)) return std::nullopt;
        return member;
    }
    return std::nullopt;
}

bool Members::empty() const { return lists[0].at >= lists[0].end && lists[1].at >= lists[1].end; }

}  // namespace bitnames::x509
