/* The PKCS #7 reader declared in pkcs7.h: one function per ASN.1
 * production (RFC 5652), the production above it. */
#include "x509/pkcs7.h"

namespace bitnames::x509 {

namespace {

using enum Failure;
using der::Cursor;
using der::Tag;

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
void read_signed_data(Cursor &content, Members &m) {
    std::optional<Cursor> s = content.take(Tag::sequence, no_signed_data);
    if (!s || !content.end(more_than_the_signed_data)) return;
    s->in_part("SignedData");
    (void)s->take_integer(no_version);
    s->skip(Tag::set, no_digest_algorithms);
    s->skip(Tag::sequence, no_content_info);
    for (unsigned n = 0; n < m.lists.size(); n++) {
        if (std::optional<Cursor> list = s->take_optional(der::constructed_context(n))) {
            m.lists[n] = *list;
        } else {
            m.lists[n] = s->up_to(*s);
        }
    }
    s->skip(Tag::set, no_signer_infos);
    s->end(more_than_a_signed_data);
}

}  // namespace

Members Members::none_at(const Cursor &c) { return Members{{c.up_to(c), c.up_to(c)}}; }

/* ContentInfo ::= SEQUENCE {
 *      contentType ContentType,
 *      content [0] EXPLICIT ANY DEFINED BY contentType }
 * ContentType ::= OBJECT IDENTIFIER */
std::optional<Members> open_pkcs7(const Checked &checked) {
    Cursor c = checked.object;
    Members m = Members::none_at(c);
    if (std::optional<Cursor> info = c.take(Tag::sequence, not_a_sequence)) {
        if (const std::optional<Cursor> type = info->take(Tag::oid, no_content_type);
            type && !type->is_oid(oid_signed_data)) {
            info->fail_at(type->element(), content_not_signed_data);
        }
        std::optional<Cursor> content = info->take(der::constructed_context(0), no_signed_data);
        if (content && info->end(more_than_a_content_info)) read_signed_data(*content, m);
    }
    if (c.failed()) return std::nullopt;
    return m;
}

std::optional<der::Tlv> Members::next() {
    for (Cursor &list : lists) {
        if (list.more()) return list.take_element(Failure::missing_element);
    }
    return std::nullopt;
}

bool Members::empty() const { return lists[0].rest().empty() && lists[1].rest().empty(); }

}  // namespace bitnames::x509
