// What is shown of an object as text: attribute values as UTF-8, dotted
// OIDs, code points, and the labels. Each row says the rule it checks.

#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "der/der.h"
#include "der_builder.h"
#include "text/text.h"
#include "x509/display.h"

namespace {

using der_builder::hex;

// What an appender made of a fresh text.
template <typename Append>
std::string shown(Append append) {
    text t{};
    EXPECT_EQ(append(&t), 1);
    std::string out = t.data != nullptr ? std::string(t.data, t.length) : std::string();
    text_free(&t);
    return out;
}

TEST(Display, AttributeValuesAsUtf8) {
    const struct {
        const char *rule;
        unsigned tag;
        std::string value;  // octets
        std::string shown;
    } cases[] = {
        {"a BMPString", DER_BMP_STRING, hex("00e900410042"),
         "\xc3\xa9"
         "AB"},
        {"a BMPString's surrogate pair is one character", DER_BMP_STRING, hex("d83dde00"),
         "\xf0\x9f\x98\x80"},
        {"a high surrogate alone", DER_BMP_STRING, hex("d83d0041"),
         "\xef\xbf\xbd"
         "A"},
        {"a high surrogate last", DER_BMP_STRING, hex("0041d83d"), "A\xef\xbf\xbd"},
        {"a low surrogate alone", DER_BMP_STRING, hex("dc000041"),
         "\xef\xbf\xbd"
         "A"},
        {"a BMPString of an odd length", DER_BMP_STRING, hex("004100"), "A\xef\xbf\xbd"},
        {"a high surrogate and an odd octet", DER_BMP_STRING, hex("d83d41"),
         "\xef\xbf\xbd\xef\xbf\xbd"},
        {"an empty BMPString", DER_BMP_STRING, "", ""},
        {"a UniversalString", DER_UNIVERSAL_STRING, hex("000000410001f600"), "A\xf0\x9f\x98\x80"},
        {"a UniversalString past U+10FFFF", DER_UNIVERSAL_STRING, hex("00110000"), "\xef\xbf\xbd"},
        {"a UniversalString surrogate", DER_UNIVERSAL_STRING, hex("0000d800"), "\xef\xbf\xbd"},
        {"a UniversalString of a cut length", DER_UNIVERSAL_STRING, hex("0000004100"),
         "A\xef\xbf\xbd"},
        {"a UTF8String as it is", DER_UTF8_STRING, "caf\xc3\xa9", "caf\xc3\xa9"},
        {"a UTF8String cut inside a character, left to the quoting", DER_UTF8_STRING, "caf\xc3",
         "caf\xc3"},
        {"a PrintableString", DER_PRINTABLE_STRING, "Test", "Test"},
        {"a NumericString", DER_NUMERIC_STRING, "0123", "0123"},
        {"a TeletexString", DER_T61_STRING, "T61", "T61"},
        {"an IA5String", DER_IA5_STRING, "a@b", "a@b"},
        {"a VisibleString", DER_VISIBLE_STRING, "Visible", "Visible"},
        {"any other type as hex", DER_BIT_STRING, hex("0780"), "#0780"},
        {"an empty other type", DER_NULL, "", "#"},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.rule);
        // on the heap, of its exact size: a read past its end is one the
        // sanitizer sees
        const std::vector<unsigned char> value(c.value.begin(), c.value.end());
        const x509_attribute a = {nullptr, 0, c.tag, value.data(), value.size()};
        EXPECT_EQ(shown([&](text *t) { return display_value(t, &a); }), c.shown);
    }
}

TEST(Display, CodePointsAsUtf8) {
    const struct {
        unsigned long code_point;
        const char *utf8;
    } cases[] = {
        {0x41, "A"},
        {0x7f, "\x7f"},
        {0x80, "\xc2\x80"},
        {0x7ff, "\xdf\xbf"},
        {0x800, "\xe0\xa0\x80"},
        {0xd7ff, "\xed\x9f\xbf"},
        {0xd800, "\xef\xbf\xbd"},  // a surrogate is no character
        {0xdfff, "\xef\xbf\xbd"},
        {0xe000, "\xee\x80\x80"},
        {0xffff, "\xef\xbf\xbf"},
        {0x10000, "\xf0\x90\x80\x80"},
        {0x10ffff, "\xf4\x8f\xbf\xbf"},
        {0x110000, "\xef\xbf\xbd"},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.code_point);
        EXPECT_EQ(shown([&](text *t) { return display_utf8(t, c.code_point); }), c.utf8);
    }
}

// Every OID is shown as far as its octets go; one that DER would not have
// is also said to be none, for the callers that refuse it.
TEST(Display, DottedOids) {
    const struct {
        const char *rule;
        const char *octets;
        const char *dotted;
        const char *not_der;  // nullptr for an OID as DER has it
    } cases[] = {
        {"a common name", "550403", "2.5.4.3", nullptr},
        {"the first arc 0", "09", "0.9", nullptr},
        {"the first arc 1", "2a864886f70d", "1.2.840.113549", nullptr},
        {"the first arc 2 with a second past 39", "883701", "2.999.1", nullptr},
        {"the first two arcs in one octet at 79", "4f", "1.39", nullptr},
        {"the first arc 2 from 80", "50", "2.0", nullptr},
        {"the largest arc of 64 bits", "2a81ffffffffffffffff7f", "1.2.18446744073709551615",
         nullptr},
        {"an arc past 64 bits", "2a828080808080808080800001", "1.2.?.1", "an OID arc past 64 bits"},
        {"a first arc past 64 bits", "82808080808080808080800001", "?.1",
         "an OID arc past 64 bits"},
        {"an arc with a leading zero", "2a808001", "1.2.1", "an OID arc with a leading zero"},
        {"a first arc with a leading zero", "802a", "1.2", "an OID arc with a leading zero"},
        {"an arc the octets leave unfinished", "550483", "2.5.4", "an OID cut inside an arc"},
        {"cut short, whatever else is wrong", "5580808080808080808080808083", "2.5",
         "an OID cut inside an arc"},
        {"no octets", "", "", "an OID with no arc"},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.rule);
        const std::string oid = hex(c.octets);
        text t{};
        const char *why =
            display_oid(&t, reinterpret_cast<const unsigned char *>(oid.data()), oid.size());
        EXPECT_FALSE(text_failed(&t));
        EXPECT_EQ(std::string(t.data, t.length), c.dotted);
        EXPECT_STREQ(why, c.not_der);
        text_free(&t);
    }
}

TEST(Display, HexAnyLength) {
    std::string octets;
    for (int i = 0; i < 40; i++) octets += static_cast<char>(i * 7);
    std::string expected;
    for (const char c : octets) {
        static const char digits[] = "0123456789abcdef";
        expected += digits[static_cast<unsigned char>(c) >> 4];
        expected += digits[static_cast<unsigned char>(c) & 0x0f];
    }
    EXPECT_EQ(shown([&](text *t) {
                  return display_hex(t, reinterpret_cast<const unsigned char *>(octets.data()),
                                     octets.size());
              }),
              expected)
        << "past the size of one run of digits";
    EXPECT_EQ(shown([&](text *t) { return display_hex(t, nullptr, 0); }), "");
}

TEST(Display, Labels) {
    EXPECT_STREQ(x509_field_label(X509_KEY_USAGE), "keyUsage");
    EXPECT_STREQ(x509_field_label(X509_NS_CERT_TYPE), "nsCertType");
    EXPECT_STREQ(x509_field_label(X509_CRL_DISTRIBUTION_POINTS), "cRLDistributionPoints");
    EXPECT_STREQ(x509_field_label(X509_FRESHEST_CRL), "freshestCRL");
    EXPECT_STREQ(x509_field_label(X509_ISSUING_DISTRIBUTION_POINT), "issuingDistributionPoint");
    EXPECT_STREQ(x509_kind_label(X509_CERTIFICATE), "certificate");
    EXPECT_STREQ(x509_kind_label(X509_REQUEST), "request");
    EXPECT_STREQ(x509_kind_label(X509_CRL), "crl");
    EXPECT_STREQ(x509_kind_label(X509_PKCS7), "pkcs7");
    const struct {
        const char *type;
        const char *label;  // nullptr: none
    } attributes[] = {
        {"550403", "CN"},  {"550405", "serialNumber"}, {"550406", "C"},
        {"550407", "L"},   {"550408", "ST"},           {"55040a", "O"},
        {"55040b", "OU"},  {"550404", nullptr},        {"551d0f", nullptr},
        {"5504", nullptr}, {"55040300", nullptr},
    };
    for (const auto &a : attributes) {
        SCOPED_TRACE(a.type);
        const std::string type = hex(a.type);
        const char *label =
            x509_attribute_label(reinterpret_cast<const unsigned char *>(type.data()), type.size());
        if (a.label == nullptr) {
            EXPECT_EQ(label, nullptr);
        } else {
            EXPECT_STREQ(label, a.label);
        }
    }
}

}  // namespace
