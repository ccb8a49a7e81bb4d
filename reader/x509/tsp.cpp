/* The timestamp response reader declared in tsp.h: one function per ASN.1
 * production (RFC 3161 2.4.2), the production above it. */
#include "x509/tsp.h"

#include <climits>

namespace bitnames::x509 {

namespace {

using enum Failure;

constexpr std::string_view status_names[] = {
    "granted", "grantedWithMods",   "rejection",
    "waiting", "revocationWarning", "revocationNotification",
};
static_assert(std::size(status_names) == static_cast<std::size_t>(Status::count),
              "a name for every status");
static_assert(status_names[static_cast<std::size_t>(Status::revocation_notification)] ==
              "revocationNotification");

using der::Cursor;
using der::Tag;

/* The value of an INTEGER's content octets (two's complement, big-endian,
 * at least one); nothing when it lies outside a long's range. */
std::optional<long> integer_value(std::span<const unsigned char> content) {
    // octets that only repeat the sign of the next carry nothing
    while (der::integer_defect(content) == integer_not_shortest) content = content.subspan(1);
    if (content.size() > sizeof(long)) return std::nullopt;
    const bool negative = content[0] >= 0x80;
    unsigned long bits = negative ? ULONG_MAX : 0;
    // cppcheck-suppress useStlAlgorithm ; a shift and an or, plainer than accumulate's
    for (const unsigned char octet : content) bits = bits << 8 | octet;
    // -(~bits) - 1 is the negative value without converting past LONG_MAX
    return negative ? -static_cast<long>(~bits) - 1 : static_cast<long>(bits);
}

/* PKIStatus ::= INTEGER {
 *      granted (0), grantedWithMods (1), rejection (2), waiting (3),
 *      revocationWarning (4), revocationNotification (5) } */
void read_status(Cursor &info, Object &o) {
    const std::optional<Cursor> status = info.take_integer(no_status);
    if (!status) return;
    if (status->rest().empty()) {
        info.fail_at(status->element(), status_of_no_value);
        return;
    }
    const std::optional<long> value = integer_value(status->rest());
    if (!value) {
        info.fail_at(status->element(), status_beyond_range);
        return;
    }
    o.status = *value;
    if (!status_name(o.status)) info.note(status->element(), status_undefined);
}

/* PKIFreeText ::= SEQUENCE SIZE (1..MAX) OF UTF8String
 * Not interpreted: only its form is noted. */
void read_status_string(Cursor &info) {
    std::optional<Cursor> texts = info.take_optional(Tag::sequence);
    if (!texts) return;
    texts->in_part("statusString");
    if (!texts->more()) info.note(texts->element(), status_string_of_no_text);
    while (texts->more()) {
        const std::optional<der::Tlv> text = texts->take_element(missing_element);
        if (!text) break;
        if (text->identifier != Tag::utf8_string) {
            texts->note(text->element.data(), status_text_not_utf8);
        }
    }
}

/* PKIFailureInfo ::= BIT STRING {
 *      badAlg (0), badRequest (2), badDataFormat (5), timeNotAvailable (14),
 *      unacceptedPolicy (15), unacceptedExtension (16),
 *      addInfoNotAvailable (17), systemFailure (25) }
 * RFC 4210 names bits 0 to 26 of the same type. Its field has no
 * criticality: it is no extension. */
void read_fail_info(Cursor &info, Object &o) {
    const std::optional<Cursor> bits = info.take_optional(Tag::bit_string);
    if (!bits) return;
    Field &f = o.fields.emplace_back();
    f.name = FieldName::fail_info;
    f.offset = info.offset(bits->element());
    f.value = read_bit_string(bits->rest(), o.strict);
}

/* PKIStatusInfo ::= SEQUENCE {
 *      status        PKIStatus,
 *      statusString  PKIFreeText     OPTIONAL,
 *      failInfo      PKIFailureInfo  OPTIONAL } */
void read_status_info(Cursor &response, Object &o) {
    std::optional<Cursor> info = response.take(Tag::sequence, no_status);
    if (!info) return;
    info->in_part("status");
    read_status(*info, o);
    read_status_string(*info);
    read_fail_info(*info, o);
    info->end(more_than_a_status_info);
}

/* TimeStampToken ::= ContentInfo
 *      -- contentType is id-signedData, content is SignedData
 * whose members open_pkcs7 finds; none when it does not open. */
void read_token(Cursor &response, Members &token) {
    const Cursor before = response;
    if (!response.take_element(missing_element)) return;
    Checked info{before.up_to(response), Kind::pkcs7};
    info.object.in_part("timeStampToken");
    if (std::optional<Members> members = open_pkcs7(info)) token = *members;
}

/* Notes a token that the status does not go with (RFC 3161 2.4.2: one with
 * a status of 0 or 1, none with any other). */
void check_token(Cursor &response, const Object &o, const unsigned char *token) {
    const bool granted = o.status == static_cast<long>(Status::granted) ||
                         o.status == static_cast<long>(Status::granted_with_mods);
    if (granted && token == nullptr) {
        response.note(response.element(), granted_without_token);
    } else if (!granted && token != nullptr) {
        Cursor at = response;
        at.in_part("timeStampToken");
        at.note(token, token_not_granted);
    }
}

}  // namespace

std::optional<std::string_view> status_name(long status) {
    if (status < 0 || status >= static_cast<long>(std::size(status_names))) return std::nullopt;
    return status_names[status];
}

bool is_status_info(der::Cursor c) {
    c.skip(der::Tag::integer, Failure::missing_element);
    c.skip_optional(der::Tag::sequence);
    c.skip_optional(der::Tag::bit_string);
    return !c.failed() && !c.more();
}

/* TimeStampResp ::= SEQUENCE {
 *      status          PKIStatusInfo,
 *      timeStampToken  TimeStampToken  OPTIONAL } */
Walked walk_timestamp(const Checked &checked, bool strict, Object &o, Members &token) {
    der::Cursor c = checked.object;
    const unsigned char *token_start = nullptr;
    o.kind = checked.kind;
    o.strict = strict;
    token = Members::none_at(c);
    if (std::optional<der::Cursor> response = c.take(der::Tag::sequence, Failure::not_a_sequence)) {
        read_status_info(*response, o);
        if (response->peek(der::Tag::sequence)) {
            token_start = response->rest().data();
            read_token(*response, token);
        }
        if (response->end(Failure::more_than_a_response)) check_token(*response, o, token_start);
    }
    if (strict) refuse_notes(c.record());
    return c.failed() ? Walked::refused : Walked::ok;
}

}  // namespace bitnames::x509
