// What is shown of an object as text: dotted OIDs, hex, and the labels.
// Each row says the rule it checks.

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
    // Starts zeroed, which is the empty state that the appenders build on.
    text t{};
    EXPECT_EQ(append(&t), 1);
    // An appender that adds nothing may leave data null, hence the test before the copy. The copy
    // has to be made before text_free gives the buffer back.
    std::string out = t.data != nullptr ? std::string(t.data, t.length) : std::string();
    text_free(&t);
    return out;
}

// Every OID is shown as far as its octets go; one that DER would not have
// is also said to be none, for the callers that refuse it.
TEST(Display, DottedOids) {
    // The first two arcs share one number, 40 times the first plus the second. 0x4f is 79 = 40 +
    // 39, so 1.39; 0x50 is 80, so 2.0; 0x88 0x37 is 8 * 128 + 55 = 1079 = 80 + 999, so 2.999. An
    // arc too large becomes a question mark and the arcs after it are still shown, while an
    // unfinished last arc is left out.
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
        // Some rows hold a zero octet, so the length travels with the pointer and nothing relies
        // on a terminator.
        const std::string oid = hex(c.octets);
        text t{};
        const char *why =
            display_oid(&t, reinterpret_cast<const unsigned char *>(oid.data()), oid.size());
        // A malformed OID is reported through the returned reason only; the text itself must not
        // be marked as failed.
        EXPECT_FALSE(text_failed(&t));
        EXPECT_EQ(std::string(t.data, t.length), c.dotted);
        EXPECT_STREQ(why, c.not_der);
        text_free(&t);
    }
}

TEST(Display, HexAnyLength) {
    std::string octets;
    // The values climb by 7 and wrap past 255, so they include octets of 0x80 and above, which a
    // signed char would spoil if it were widened without a cast to unsigned.
    for (int i = 0; i < 40; i++) octets += static_cast<char>(i * 7);
    const std::string expected =
        der_builder::hex_of(reinterpret_cast<const unsigned char *>(octets.data()), octets.size());
    EXPECT_EQ(shown([&](text *t) {
                  return display_hex(t, reinterpret_cast<const unsigned char *>(octets.data()),
                                     octets.size());
              }),
              expected)
        << "past the size of one run of digits";
    // A null pointer with length 0 is accepted: nothing is added, and shown still requires the
    // return value 1.
    EXPECT_EQ(shown([&](text *t) { return display_hex(t, nullptr, 0); }), "");
}

// Labels are compared with case, so cRLDistributionPoints keeps its small first letter while
// freshestCRL ends in capitals.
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
}

}  // namespace
