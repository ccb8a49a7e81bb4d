// The module over the stand-in host: the lines and values a caller sees.

#include <string>
#include <vector>

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include "asn1.h"
#include "bitnames/x509_tables.h"
#include "host_fixtures.h"

namespace {

using ::testing::ElementsAre;

// Lists a value through a fresh memory stream and returns the text that stream holds. The return
// value is checked here, so each caller compares only the line. EXPECT lets the helper go on after
// a mismatch and still return the text.
std::string line(const std::vector<unsigned char> &value, int indent) {
    BitString bs = bit_string(value);
    Stream out(BIO_new_mem());
    EXPECT_EQ(ASN1_BIT_STRING_name_print(out.get(), bs.get(), bitnames_key_usage, indent), 1);
    return contents(out.get());
}

TEST(EndToEnd, ListsTheNamedBitsOfKeyUsageValues) {
    EXPECT_EQ(line({}, 4), "    \n");
    EXPECT_EQ(line({0x80}, 0), "Digital Signature\n");
    // Bit 0 is the top bit of the first octet, so 0xa0 (1010 0000) sets bits 0 and 2. By the same
    // count 0x06 sets bits 5 and 6, and 0x00 0x80 sets bit 8.
    EXPECT_EQ(line({0xa0}, 2), "  Digital Signature, Key Encipherment\n");
    EXPECT_EQ(line({0x06}, 0), "Certificate Sign, CRL Sign\n");
    EXPECT_EQ(line({0x00, 0x80}, 0), "Decipher Only\n");
    EXPECT_EQ(line({0x00, 0x7f, 0xff}, 0), "\n");  // only bits no entry names
}

TEST(EndToEnd, NamesWriteABitStringThatListsThemBack) {
    BitString bs(ASN1_BIT_STRING_new());
    for (std::string name : {"decipherOnly", "Key Agreement", "digitalSignature"}) {
        EXPECT_EQ(ASN1_BIT_STRING_set_asc(bs.get(), name.data(), 1, bitnames_key_usage), 1) << name;
    }
    // The three names are bits 8, 4 and 0. Bits 0 and 4 give 0x80 | 0x08 = 0x88, and bit 8 opens
    // the second octet as 0x80.
    EXPECT_THAT(octets(bs.get()), ElementsAre(0x88, 0x80));
    std::string clear = "Decipher Only";
    EXPECT_EQ(ASN1_BIT_STRING_set_asc(bs.get(), clear.data(), 0, bitnames_key_usage), 1);
    // Clearing bit 8 leaves the second octet zero, and a trailing zero octet is dropped, so one
    // octet remains.
    EXPECT_THAT(octets(bs.get()), ElementsAre(0x88));

    Stream out(BIO_new_mem());
    ASN1_BIT_STRING_name_print(out.get(), bs.get(), bitnames_key_usage, 1);
    EXPECT_EQ(contents(out.get()), " Digital Signature, Key Agreement\n");
}

TEST(EndToEnd, ANegativeBitNumberFailsAtTheHost) {
    BIT_STRING_BITNAME negative[] = {{-3, "Minus Three", "minusThree"}, {0, nullptr, nullptr}};
    std::string name = "minusThree";
    BitString bs(ASN1_BIT_STRING_new());
    // The lookup hands back the entry's own number, -3, which differs from the -1 of an unknown
    // name.
    EXPECT_EQ(ASN1_BIT_STRING_num_asc(name.data(), negative), -3);
    EXPECT_EQ(ASN1_BIT_STRING_set_asc(bs.get(), name.data(), 1, negative), 0);
    EXPECT_EQ(ASN1_BIT_STRING_length(bs.get()), 0);
}

TEST(EndToEnd, ACappedStreamKeepsWhatFitAndTheListingStillSucceeds) {
    BitString bs = bit_string({0xa0});
    const struct {
        size_t cap;
        const char *kept;
    } cases[] = {
        {0, ""},
        {2, "  "},
        {19, "  Digital Signature"},
        {20, "  Digital Signature\n"},    // nothing more but the line feed fits
        {22, "  Digital Signature, \n"},  // the name does not fit; later writes are still made
        {37, "  Digital Signature, Key Encipherment"},
        {38, "  Digital Signature, Key Encipherment\n"},
    };
    // The writes end at offsets 2, 19, 21, 37 and 38, and each is kept whole or refused. With a
    // cap of 22, the separator brings the text to 21, the 16-character name is refused, and the
    // line feed takes the last place.
    for (const auto &c : cases) {
        SCOPED_TRACE(c.cap);
        Stream out(BIO_new_mem());
        ASSERT_EQ(BIO_set_mem_cap(out.get(), c.cap), 1);
        EXPECT_EQ(ASN1_BIT_STRING_name_print(out.get(), bs.get(), bitnames_key_usage, 2), 1);
        EXPECT_EQ(contents(out.get()), c.kept);
    }
}

}  // namespace
