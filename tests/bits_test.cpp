// What the tool says about the set bits of a value.

#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "bitnames/x509_tables.h"
#include "value/bits.h"

namespace {

using Bytes = std::vector<unsigned char>;
namespace value = bitnames::value;

// Bit n lies in octet n / 8 with the value 0x80 >> (n % 8), so bits 0 to 8 of key usage fill one
// octet and the top bit of the next. bits() covers just the octets in use, while octets is the
// whole array, whose octet 2 lies past that length and must still be zero.
TEST(Bits, TheMaskOfATableIsItsNamedBits) {
    auto mask = value::named_mask(bitnames_key_usage);
    ASSERT_TRUE(mask);
    EXPECT_EQ(Bytes(mask->bits().begin(), mask->bits().end()), (Bytes{0xff, 0x80}));
    EXPECT_EQ(mask->octets[2], 0x00);
    mask = value::named_mask(bitnames_cert_type);
    ASSERT_TRUE(mask);
    EXPECT_EQ(Bytes(mask->bits().begin(), mask->bits().end()), Bytes{0xff});
    // Bit 256 would need octet 32, one more than the mask can hold, and this one entry makes the
    // whole table refused. Bit 255, tried below, is the last that fits: octet 31, value 0x01.
    BIT_STRING_BITNAME far[] = {{256, "Far", "far"}, {-1, nullptr, nullptr}};
    EXPECT_FALSE(value::named_mask(far));
    // The first row has the -1 of a closing row but also has names, so it is an entry with a bad
    // number and the table is refused.
    BIT_STRING_BITNAME below[] = {{-1, "Below", "below"}, {-1, nullptr, nullptr}};
    EXPECT_FALSE(value::named_mask(below));
    BIT_STRING_BITNAME last[] = {{255, "Last", "last"}, {-1, nullptr, nullptr}};
    mask = value::named_mask(last);
    ASSERT_TRUE(mask);
    EXPECT_EQ(mask->length, 32u);
    EXPECT_EQ(mask->octets[31], 0x01);
    // Bit 3 is 0x80 >> 3 = 0x10 in octet 0, and bit 17 is 0x80 >> 1 = 0x40 in octet 2. Octet 1
    // names nothing and stays in the mask as zero.
    BIT_STRING_BITNAME sparse[] = {{3, "Three", "three"}, {17, "x", "x"}, {-1, nullptr, nullptr}};
    mask = value::named_mask(sparse);
    ASSERT_TRUE(mask);
    EXPECT_EQ(Bytes(mask->bits().begin(), mask->bits().end()), (Bytes{0x10, 0x00, 0x40}));
}

TEST(Bits, UnnamedBitsAsRanges) {
    // Some rows have more octets than this mask. A bit past the mask's end counts as unnamed, as
    // bits 16 and 17 do in "a range over octets".
    const Bytes named = {0xff, 0x80};  // key usage
    const struct {
        const char *rule;
        Bytes bits;
        // A lone bit and a run each use up one range. "cut short" sets bits 9, 11, 13, 15, 17, 19,
        // 21 and 23: with a limit of 2 the first two are written and the other six become a
        // number.
        size_t max_ranges;
        const char *text;  // "" when every set bit is named
        // Counts bits, not ranges, and includes those the text leaves out: "cut short after a
        // range" has 2 + 8 + 1 = 11, though just bits 9-10 are written out.
        size_t count;
    } cases[] = {
        {"all named", {0xa0}, 8, "", 0},
        {"none set", {}, 8, "", 0},
        {"one bit", {0x00, 0x40}, 8, "bit 9 is set but has no name", 1},
        {"a range", {0x00, 0x7f}, 8, "bits 9-15 are set but have no name", 7},
        {"a range over octets", {0x00, 0x7f, 0xc0}, 8, "bits 9-17 are set but have no name", 9},
        {"a range and a bit", {0x00, 0x7f, 0x40}, 8, "bits 9-15, 17 are set but have no name", 8},
        {"two single bits", {0x00, 0x00, 0x00, 0x81}, 8, "bits 24, 31 are set but have no name", 2},
        {"cut short", {0x00, 0x55, 0x55}, 2, "bits 9, 11 and 6 more are set but have no name", 8},
        {"cut short after a range",
         {0x00, 0x60, 0xff, 0x01},
         1,
         "bits 9-10 and 9 more are set but have no name",
         11},
        {"past the mask", {0xff, 0xff}, 8, "bits 9-15 are set but have no name", 7},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.rule);
        // The text already there must survive, since the function appends; when every set bit is
        // named, nothing may follow it.
        std::string out = "x:";
        EXPECT_EQ(value::describe_unnamed(out, c.bits, named, c.max_ranges), c.count);
        EXPECT_EQ(out, std::string("x:") + c.text);
    }
}

TEST(Bits, NumbersOfTheSetBits) {
    const struct {
        Bytes bits;
        const char *numbers;
    } cases[] = {
        {{}, ""},        {{0x00}, ""},          {{0x80}, "0"},
        {{0xa0}, "0,2"}, {{0x01, 0x80}, "7,8"}, {{0x00, 0x00, 0x01}, "23"},
    };
    for (const auto &c : cases) {
        std::string out = "x:";
        value::append_numbers(out, c.bits);
        EXPECT_EQ(out, std::string("x:") + c.numbers);
    }
}

// JSON's names are the short names in the table's order, the long name
// standing in for an entry that has no short one.
TEST(Bits, JsonNamesOfTheSetBits) {
    // The rows are out of bit order on purpose of the check: octets 90 40 set bits 0, 3 and 9, yet
    // "nine" must come first. Octets 6f bf set every bit of the two octets except those three, so
    // no name may appear.
    BIT_STRING_BITNAME tbl[] = {
        {9, "Nine", "nine"},
        {0, "Zero", nullptr},
        {3, "Three", "three"},
        {-1, nullptr, nullptr},
    };
    const struct {
        Bytes bits;
        const char *names;
    } cases[] = {
        {{0x90, 0x40}, "\"nine\",\"Zero\",\"three\""},
        {{0x10}, "\"three\""},  // bit 9 past the octets given
        {{0x6f, 0xbf}, ""},     // set bits, none of them named
        {{}, ""},
    };
    for (const auto &c : cases) {
        std::string out = "x:";
        value::append_json_names(out, c.bits, tbl);
        EXPECT_EQ(out, std::string("x:") + c.names);
    }
}

// A table's entry is known by its short name, or by its long name when it
// has none.
TEST(Bits, ShortNameOrElseTheLongName) {
    // No closing row is needed here, as short_name is given one entry and not the table.
    const BIT_STRING_BITNAME tbl[] = {{9, "Nine", "nine"}, {0, "Zero", nullptr}};
    EXPECT_EQ(value::short_name(tbl[0]), "nine");
    EXPECT_EQ(value::short_name(tbl[1]), "Zero");
}

}  // namespace
