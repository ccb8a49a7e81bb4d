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

/* The value of an INTEGER's content octets (two's complement, big-endian,
 * at least one); nothing when it lies outside a long's range. */
std::optional<long> integer_value(const unsigned char *at, std::size_t length) {
    // octets that only repeat the sign of the next carry nothing
    while (length > 1 && ((at[0] == 0x00 && at[1] < 0x80) || (at[0] == 0xff && at[1] >= 0x80))) {
        at++;
        length--;
    }
    if (length > sizeof(long)) return std::nullopt;
    const bool negative = at[0] >= 0x80;
    unsigned long bits = negative ? ULONG_MAX : 0;
    for (std::size_t i = 0; i < length; i++) bits = bits << 8 | at[i];
    // -(~bits) - 1 is the negative value without converting past LONG_MAX
    return negative ? -static_cast<long>(~bits) - 1 : static_cast<long>(bits);
}

/* PKIStatus ::= INTEGER {
 *      granted (0), grantedWithMods (1), rejection (2), waiting (3),
 *      revocationWarning (4), revocationNotification (5) } */
void read_status(der_cursor &info, Object &o) {
    der_cursor status;
    if (!der_take_integer(&info, &status, text_of(no_status))) return;
    if (status.at == status.end) {
        der_fail_at(&info, status.element, text_of(status_of_no_value));
        return;
    }
    const std::optional<long> value =
        integer_value(status.at, static_cast<std::size_t>(status.end - status.at));
    if (!value) {
        der_fail_at(&info, status.element, text_of(status_beyond_range));
        return;
    }
    o.status = *value;
    if (!status_name(o.status)) der_note(&info, status.element, text_of(status_undefined));
}

/* PKIFreeText ::= SEQUENCE SIZE (1..MAX) OF UTF8String
 * Not interpreted: only its form is noted. */
void read_status_string(der_cursor &info) {
    der_cursor texts;
    der_tlv text;
    int present = 0;
    if (!der_take_optional(&info, DER_SEQUENCE, &texts, &present) || !present) return;
    der_in_part(&texts, "statusString", 0);
    if (!der_more(&texts)) der_note(&info, texts.element, text_of(status_string_of_no_text));
    while (der_more(&texts) && der_take_element(&texts, &text, nullptr)) {
        if (text.identifier != DER_UTF8_STRING) {
            der_note(&texts, text.start, text_of(status_text_not_utf8));
        }
    }
}

/* PKIFailureInfo ::= BIT STRING {
 *      badAlg (0), badRequest (2), badDataFormat (5), timeNotAvailable (14),
 *      unacceptedPolicy (15), unacceptedExtension (16),
 *      addInfoNotAvailable (17), systemFailure (25) }
 * RFC 4210 names bits 0 to 26 of the same type. Its field has no
 * criticality: it is no extension. */
void read_fail_info(der_cursor &info, Object &o) {
    der_cursor bits;
    int present = 0;
    if (!der_take_optional(&info, DER_BIT_STRING, &bits, &present) || !present) return;
    Field &f = o.fields.emplace_back();
    f.name = FieldName::fail_info;
    f.offset = der_offset(&info, bits.element);
    f.value = read_bit_string({bits.at, static_cast<std::size_t>(bits.end - bits.at)}, o.strict);
}

/* PKIStatusInfo ::= SEQUENCE {
 *      status        PKIStatus,
 *      statusString  PKIFreeText     OPTIONAL,
 *      failInfo      PKIFailureInfo  OPTIONAL } */
void read_status_info(der_cursor &response, Object &o) {
    der_cursor info;
    if (!der_take(&response, DER_SEQUENCE, &info, text_of(no_status))) return;
    der_in_part(&info, "status", 0);
    read_status(info, o);
    read_status_string(info);
    read_fail_info(info, o);
    der_end(&info, text_of(more_than_a_status_info));
}

/* TimeStampToken ::= ContentInfo
 *      -- contentType is id-signedData, content is SignedData
 * whose members open_pkcs7 finds; none when it does not open. */
void read_token(der_cursor &response, Members &token) {
    Checked info{response, Kind::pkcs7};
    der_tlv element;
    if (!der_take_element(&response, &element, nullptr)) return;
    info.object.end = response.at;
    der_in_part(&info.object, "timeStampToken", 0);
    if (!open_pkcs7(info, token)) {
        for (der_cursor &list : token.lists) list.end = list.at;
    }
}

/* Notes a token that the status does not go with (RFC 3161 2.4.2: one with
 * a status of 0 or 1, none with any other). */
void check_token(der_cursor &response, const Object &o, const unsigned char *token) {
    const bool granted = o.status == static_cast<long>(Status::granted) ||
                         o.status == static_cast<long>(Status::granted_with_mods);
    if (granted && token == nullptr) {
        der_note(&response, response.element, text_of(granted_without_token));
    } else if (!granted && token != nullptr) {
        der_cursor at = response;
        der_in_part(&at, "timeStampToken", 0);
        der_note(&at, token, text_of(token_not_granted));
    }
}

}  // namespace

std::optional<std::string_view> status_name(long status) {
    if (status < 0 || status >= static_cast<long>(std::size(status_names))) return std::nullopt;
    return status_names[status];
}

bool is_status_info(der_cursor c) {
    der_skip(&c, DER_INTEGER, nullptr);
    der_skip_optional(&c, DER_SEQUENCE);
    der_skip_optional(&c, DER_BIT_STRING);
    return !der_failed(c.record) && !der_more(&c);
}

/* TimeStampResp ::= SEQUENCE {
 *      status          PKIStatusInfo,
 *      timeStampToken  TimeStampToken  OPTIONAL } */
Walked walk_timestamp(const Checked &checked, bool strict, Object &o, Members &token) {
    der_cursor c = checked.object, response;
    const unsigned char *token_start = nullptr;
    o.kind = checked.kind;
    o.strict = strict;
    token = Members::none_at(c);
    if (der_take(&c, DER_SEQUENCE, &response, text_of(not_a_sequence))) {
        read_status_info(response, o);
        if (der_peek(&response, DER_SEQUENCE)) {
            token_start = response.at;
            read_token(response, token);
        }
        if (der_end(&response, text_of(more_than_a_response)))
            check_token(response, o, token_start);
    }
    if (strict) refuse_notes(*c.record);
    return der_failed(c.record) ? Walked::refused : Walked::ok;
}

}  // namespace bitnames::x509
