// What is shown of an object as text: dotted OIDs, hex, and the labels.
// Each row says the rule it checks.

#include <optional>
#include <span>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "der_builder.h"
#include "x509/display.h"

namespace {

using namespace std::string_literals;

using der_builder::hex;

using bitnames::Failure;

// Checks the functions that turn octets and enumerators into text. Rows written as hex digits
// become octets in a std::string, which this helper presents as the span the display functions
// take. The OID and hex functions append to a string the caller owns, so their tests start from
// text that must survive. The span is a view, so the string passed in has to outlive its use.
std::span<const unsigned char> octets_of(const std::string &s) {
    return {reinterpret_cast<const unsigned char *>(s.data()), s.size()};
}

// Every OID is shown as far as its octets go; one that DER would not have
// is also said to be none, for the callers that refuse it.
TEST(Display, DottedOids) {
    // The first number packs two arcs, 40 times the first plus the second, with 80 and up all
    // under first arc 2. So 4f is 79, 40 + 39, shown as 1.39, and 50 is 80, shown as 2.0. In 88 37
    // 01 the first two octets give 8 * 128 + 55 = 1079, less 80 is 999, hence 2.999.1.
    const struct {
        const char *rule;
        const char *octets;
        const char *dotted;
        // A failure does not empty the text. An arc past 64 bits is shown as a question mark and
        // the arcs after it still follow, while an unfinished last arc is left out. If several
        // faults meet, the cut is the one reported.
        std::optional<Failure> not_der;  // none for an OID as DER has it
        const char *phrase;
    } cases[] = {
        {"a common name", "550403", "2.5.4.3", std::nullopt, ""},
        {"the first arc 0", "09", "0.9", std::nullopt, ""},
        {"the first arc 1", "2a864886f70d", "1.2.840.113549", std::nullopt, ""},
        {"the first arc 2 with a second past 39", "883701", "2.999.1", std::nullopt, ""},
        {"the first two arcs in one octet at 79", "4f", "1.39", std::nullopt, ""},
        {"the first arc 2 from 80", "50", "2.0", std::nullopt, ""},
        {"the largest arc of 64 bits", "2a81ffffffffffffffff7f", "1.2.18446744073709551615",
         std::nullopt, ""},
        {"an arc past 64 bits", "2a828080808080808080800001", "1.2.?.1",
         Failure::oid_arc_past_64_bits, "an OID arc past 64 bits"},
        {"a first arc past 64 bits", "82808080808080808080800001", "?.1",
         Failure::oid_arc_past_64_bits, "an OID arc past 64 bits"},
        {"an arc with a leading zero", "2a808001", "1.2.1", Failure::oid_arc_leading_zero,
         "an OID arc with a leading zero"},
        {"a first arc with a leading zero", "802a", "1.2", Failure::oid_arc_leading_zero,
         "an OID arc with a leading zero"},
        {"an arc the octets leave unfinished", "550483", "2.5.4", Failure::oid_cut_in_arc,
         "an OID cut inside an arc"},
        {"cut short, whatever else is wrong", "5580808080808080808080808083", "2.5",
         Failure::oid_cut_in_arc, "an OID cut inside an arc"},
        {"no octets", "", "", Failure::oid_without_arc, "an OID with no arc"},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.rule);
        // Named so that the octets live through both calls below, which see them through a view.
        const std::string oid = hex(c.octets);
        std::string out = "before ";
        const std::optional<Failure> why = bitnames::x509::append_dotted_oid(out, octets_of(oid));
        EXPECT_EQ(out, "before "s + c.dotted) << "appended to what was there";
        EXPECT_EQ(why, c.not_der);
        EXPECT_EQ(why ? bitnames::phrase(*why) : "", c.phrase);
        // The check without output must give the same verdict as the writer, so a caller may use
        // either to refuse an OID.
        EXPECT_EQ(bitnames::x509::check_dotted_oid(octets_of(oid)), c.not_der)
            << "a check says what writing says";
    }
}

TEST(Display, HexAnyLength) {
    std::string octets;
    // The values start 00, 07, 0e, which need their leading zero digit, and pass 127, where a
    // signed char is negative. From i = 37 the product, 259, no longer fits in an octet and wraps
    // to 3.
    for (int i = 0; i < 40; i++) octets += static_cast<char>(i * 7);
    const std::string expected =
        der_builder::hex_of(reinterpret_cast<const unsigned char *>(octets.data()), octets.size());
    std::string out;
    bitnames::x509::append_hex(out, octets_of(octets));
    EXPECT_EQ(out, expected) << "past the size of one run of digits";
    out = "kept";
    // An empty span adds nothing and leaves the earlier text alone.
    bitnames::x509::append_hex(out, {});
    EXPECT_EQ(out, "kept");
}

// Labels are compared with their exact capitals. Joining the words of an enumerator would not give
// them all: crl_distribution_points is shown as cRLDistributionPoints, and freshest_crl as
// freshestCRL.
TEST(Display, Labels) {
    using bitnames::x509::field_label, bitnames::x509::kind_label, bitnames::x509::FieldName,
        bitnames::x509::Kind;
    EXPECT_EQ(field_label(FieldName::key_usage), "keyUsage");
    EXPECT_EQ(field_label(FieldName::ns_cert_type), "nsCertType");
    EXPECT_EQ(field_label(FieldName::crl_distribution_points), "cRLDistributionPoints");
    EXPECT_EQ(field_label(FieldName::freshest_crl), "freshestCRL");
    EXPECT_EQ(field_label(FieldName::issuing_distribution_point), "issuingDistributionPoint");
    EXPECT_EQ(field_label(FieldName::fail_info), "failInfo");
    EXPECT_EQ(kind_label(Kind::certificate), "certificate");
    EXPECT_EQ(kind_label(Kind::request), "request");
    EXPECT_EQ(kind_label(Kind::crl), "crl");
    EXPECT_EQ(kind_label(Kind::pkcs7), "pkcs7");
    EXPECT_EQ(kind_label(Kind::timestamp), "timestamp");
}

}  // namespace
