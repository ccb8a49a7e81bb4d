/* The rules of RFC 5280 on a certificate's named bits, declared in
 * rfc5280.h. */
#include "x509/rfc5280.h"

#include <string_view>

namespace bitnames::x509 {

namespace {

using enum Failure;

// keyUsage's bits (RFC 5280 4.2.1.3)
enum KeyUsageBit : unsigned {
    // Bits 3 and 6 have no name here because no rule below tests them; usages_of still records
    // them, so a keyUsage with only bit 3 set does not count as empty.
    digital_signature = 0,
    non_repudiation = 1,
    key_encipherment = 2,
    key_agreement = 4,
    key_cert_sign = 5,
    encipher_only = 7,
    decipher_only = 8,
};

constexpr unsigned bit(unsigned n) { return 1u << n; }

// RFC 5280 4.2.1.12: the key usages consistent with each purpose.
struct PurposeUsages {
    Purpose purpose;
    // Must not be 0: an empty mask overlaps no keyUsage, so the purpose would be noted on whatever
    // certificate lists it.
    unsigned usages;  // bit() of keyUsage's bits
    Failure note;
};
constexpr PurposeUsages purposes[] = {
    {Purpose::server_auth, bit(digital_signature) | bit(key_encipherment) | bit(key_agreement),
     server_auth_without_usage},
    {Purpose::client_auth, bit(digital_signature) | bit(key_agreement), client_auth_without_usage},
    {Purpose::code_signing, bit(digital_signature), code_signing_without_usage},
    {Purpose::email_protection,
     bit(digital_signature) | bit(non_repudiation) | bit(key_encipherment) | bit(key_agreement),
     email_protection_without_usage},
    {Purpose::time_stamping, bit(digital_signature) | bit(non_repudiation),
     time_stamping_without_usage},
    {Purpose::ocsp_signing, bit(digital_signature) | bit(non_repudiation),
     ocsp_signing_without_usage},
};

// Evaluated at compile time: row i must hold the Purpose of value i, and the final count catches a
// purpose added to the enum without a row here.
constexpr bool purposes_in_order() {
    std::size_t i = 0;
    for (const PurposeUsages &p : purposes) {
        // cppcheck-suppress useStlAlgorithm ; the index is counted as it goes
        if (static_cast<std::size_t>(p.purpose) != i++ || p.usages == 0) return false;
    }
    return i == static_cast<std::size_t>(Purpose::count);
}
static_assert(purposes_in_order(), "the usages of every purpose, in order");

// A field with no point number is reported with 0.
void note(Field &f, Failure why, std::string_view part) {
    f.note(der::Fault{why, f.offset, part, f.point.value_or(0)});
}

/* keyUsage's bits 0 to 8 as bit() of each, the bits past them as one more
 * bit: only whether some bit is set matters of them. */
unsigned usages_of(Octets bits) {
    unsigned usages = 0;
    for (std::size_t i = 0; i < bits.size(); i++) {
        for (unsigned b = 0; b < 8; b++) {
            // Named bits count from the top of each octet, while bit() counts from the low end:
            // the octet 0x06 holds bits 5 and 6 and yields the mask 0x60.
            if ((bits[i] >> (7 - b) & 1) == 0) continue;
            const std::size_t n = 8 * i + b;
            // Bit 8, the top of the second octet, gives 0x100; bit 9 and later ones all fold into
            // 0x200, which keeps the shift within an unsigned however long the string is.
            usages |= n <= decipher_only ? bit(static_cast<unsigned>(n)) : bit(decipher_only + 1);
        }
    }
    return usages;
}

void check_key_usage(Field &f, const Object &o) {
    static constexpr char part[] = "extension keyUsage";
    const BitString *b = f.bit_string();
    const Octets *bits = b != nullptr ? b->named_bits() : nullptr;
    if (bits != nullptr) {
        const unsigned usages = usages_of(*bits);
        const bool certifies = (usages & bit(key_cert_sign)) != 0;
        // o.ca can hold something other than Absent or a bool; then not_ca stays false, and
        // keyCertSign draws no note from a CA status that is not known.
        const bool not_ca = std::holds_alternative<Absent>(o.ca) ||
                            (std::holds_alternative<bool>(o.ca) && !o.asserts_ca());
        if (certifies && not_ca) note(f, key_cert_sign_without_ca, part);
        if (!certifies && o.asserts_ca()) note(f, ca_without_key_cert_sign, part);
        if (usages == 0) {
            note(f, no_key_usage_bit_set, part);
        } else if ((usages & (bit(encipher_only) | bit(decipher_only))) != 0 &&
                   (usages & bit(key_agreement)) == 0) {
            note(f, only_without_agreement, part);
        }
    }
    // Stands outside the test of bits, so it also applies when no named bits were read; a
    // criticality without a value counts as not critical.
    if (!f.critical.value_or(false)) note(f, key_usage_not_critical, part);
    const Purposes *listed = std::get_if<Purposes>(&o.key_purposes);
    if (bits == nullptr || listed == nullptr) return;
    const unsigned usages = usages_of(*bits);
    for (const PurposeUsages &p : purposes) {
        // One shared usage is enough: for server_auth the mask is 0x15, so key_agreement (0x10)
        // passes, while key_cert_sign alone (0x20) is noted.
        if (listed->test(static_cast<std::size_t>(p.purpose)) && (usages & p.usages) == 0) {
            note(f, p.note, part);
        }
    }
}

}  // namespace

// Fields are taken by reference because the notes are stored in them; a field with an error is
// passed over before its rules are reached.
void check_rfc5280(Object &o) {
    for (Field &f : o.fields) {
        if (f.error() != nullptr) continue;
        switch (f.name) {
            case FieldName::key_usage: check_key_usage(f, o); break;
            case FieldName::crl_distribution_points:
            case FieldName::freshest_crl:
                // Either of the two is enough, so a point with only a CRL issuer draws no note.
                if (!f.has_distribution_point && !f.has_crl_issuer) {
                    note(f, reasons_alone, "distribution point");
                }
                break;
            default: break;
        }
    }
}

}  // namespace bitnames::x509
