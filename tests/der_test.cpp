// The DER header reader: each row says the rule it checks.

#include <span>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "der/der.h"

namespace {

using bitnames::phrase;
using bitnames::der::Tag;
using Bytes = std::vector<unsigned char>;

// Runs tables of encoded elements through bitnames::der::read and read_ber and compares the views
// and failures they return. A row with an error text stops at the failure's phrase. The other rows
// go on to check where the header, content and trailer fall inside the row's own bytes. The strict
// reader is tested alone first, then walking over siblings; the BER reader's rows also check that
// the strict one refuses what BER allows. The last table sorts failures into those that more
// octets could cure and those that they could not.
struct HeaderCase {
    const char *rule;
    Bytes der;          // one element, possibly followed by more bytes
    const char *error;  // nullptr when the header is DER
    unsigned identifier = 0;
    unsigned long number = 0;
    size_t header = 0;  // octets before the content
    size_t length = 0;
};

// Appends length filler octets, so a row spells out just its header: {0x04, 0x7f} with 127 gives
// 129 bytes. Passing one octet fewer than the header claims makes the row for a length past the
// end.
Bytes with_content(Bytes header, size_t length) {
    header.resize(header.size() + length, 0xaa);
    return header;
}

TEST(DerRead, HeadersAsX690Asks) {
    // Where the low five bits of the first octet are all set, the tag number follows in base 128:
    // in 9f 81 00 00 the octets 81 00 give 1 * 128 + 0 = 128, and the last 00 is the length, so
    // the header is 4 octets. Otherwise those five bits are the number, as a3 gives 3. A long-form
    // length is read high octet first: 82 01 00 is 256.
    const HeaderCase cases[] = {
        {"short form", {0x03, 0x02, 0x05, 0xa0}, nullptr, 0x03, 3, 2, 2},
        {"empty content", {0x05, 0x00}, nullptr, 0x05, 5, 2, 0},
        {"constructed context tag", {0xa3, 0x00}, nullptr, 0xa3, 3, 2, 0},
        {"the element may be followed by others", {0x05, 0x00, 0x05, 0x00}, nullptr, 0x05, 5, 2, 0},
        {"short form up to 127", with_content({0x04, 0x7f}, 127), nullptr, 0x04, 4, 2, 127},
        {"long form from 128", with_content({0x04, 0x81, 0x80}, 128), nullptr, 0x04, 4, 3, 128},
        {"one length octet up to 255", with_content({0x04, 0x81, 0xff}, 255), nullptr, 0x04, 4, 3,
         255},
        {"two length octets from 256", with_content({0x04, 0x82, 0x01, 0x00}, 256), nullptr, 0x04,
         4, 4, 256},
        {"high tag number", {0x9f, 0x81, 0x00, 0x00}, nullptr, 0x9f, 128, 4, 0},
        {"high tag number 31", {0x1f, 0x1f, 0x00}, nullptr, 0x1f, 31, 3, 0},

        {"nothing at all", {}, "an element is missing"},
        {"no length", {0x03}, "the length is missing"},
        {"indefinite length", {0x30, 0x80, 0x00, 0x00}, "an indefinite length"},
        {"127 in the long form", with_content({0x04, 0x81, 0x7f}, 127),
         "a length below 128 in the long form"},
        {"0 in the long form", {0x04, 0x81, 0x00}, "a length with a leading zero octet"},
        {"a leading zero length octet", with_content({0x04, 0x82, 0x00, 0x80}, 128),
         "a length with a leading zero octet"},
        {"long length cut short", {0x04, 0x82, 0x01}, "the length is cut short"},
        {"long length cut short at its first octet", {0x04, 0x81}, "the length is cut short"},
        {"more length octets than a size_t",
         {0x04, 0x89, 1, 0, 0, 0, 0, 0, 0, 0, 0},
         "a length of more octets than a size holds"},
        {"content one short", {0x03, 0x03, 0x05, 0xa0}, "a length past the end of what holds it"},
        {"long length past the end", with_content({0x04, 0x82, 0x01, 0x00}, 255),
         "a length past the end of what holds it"},
        {"huge length",
         {0x04, 0x88, 0xff, 0xff, 0xff, 0xff, 0xff, 0xff, 0xff, 0xff},
         "a length past the end of what holds it"},
        {"high tag cut short", {0x1f, 0x81}, "the tag is cut short"},
        {"high tag with nothing after it", {0x1f}, "the tag is cut short"},
        {"high tag number with a leading zero",
         {0x1f, 0x80, 0x20, 0x00},
         "a tag number with a leading zero"},
        {"high tag number that fits the low form",
         {0x1f, 0x1e, 0x00},
         "a tag number that fits in one octet"},
        {"high tag number past four octets",
         {0x1f, 0x81, 0x81, 0x81, 0x81, 0x01, 0x00},
         "a tag number of more than four octets"},
    };
    // Taken by reference, because the pointer checks below compare the result with the bytes of
    // this very row.
    for (const HeaderCase &c : cases) {
        const auto read = bitnames::der::read(c.der);
        if (c.error != nullptr) {
            // An ASSERT returns from the whole test, so the rows after a wrongly accepted one are
            // not run; without it the next line would ask a successful result for its failure.
            ASSERT_FALSE(read) << c.rule;
            EXPECT_EQ(phrase(read.failure()), c.error) << c.rule;
            continue;
        }
        // The streamed phrase is evaluated when the assertion fails and not before, so failure()
        // is not called on a successful read.
        ASSERT_TRUE(read) << c.rule << ": " << phrase(read.failure());
        EXPECT_EQ(bitnames::der::octet(read->identifier), c.identifier) << c.rule;
        EXPECT_EQ(read->number, c.number) << c.rule;
        EXPECT_EQ(read->element.data(), c.der.data()) << c.rule;
        // Holds for empty content too: for 05 00 the content is an empty view that starts 2 octets
        // in, at the end of the element, and not a null one.
        EXPECT_EQ(read->content.data(), c.der.data() + c.header) << c.rule;
        EXPECT_EQ(read->content.size(), c.length) << c.rule;
        EXPECT_EQ(read->header_size(), c.header) << c.rule;
        // A trailer is the pair of octets closing an indefinite length, which read refuses, so
        // nothing may follow the content here.
        EXPECT_EQ(read->trailer_size(), 0U) << c.rule;
        // For 05 00 05 00 this is 2 and not 4: the sibling after the element stays outside it.
        EXPECT_EQ(read->element.size(), c.header + c.length)
            << c.rule << ": what the caller moves past";
    }
}

// The octets hold an integer, 02 01 05, and a sequence, 30 03 01 01 ff, whose content is one
// boolean. Moving on by 3 and then by 5 octets uses up all 8.
TEST(DerRead, ReadsSiblingsInTurnAndStopsAtTheEnd) {
    const Bytes der = {0x02, 0x01, 0x05, 0x30, 0x03, 0x01, 0x01, 0xff};
    std::span<const unsigned char> rest = der;
    auto read = bitnames::der::read(rest);
    ASSERT_TRUE(read);
    EXPECT_EQ(read->identifier, Tag::integer);
    rest = rest.subspan(read->element.size());
    read = bitnames::der::read(rest);
    ASSERT_TRUE(read);
    EXPECT_EQ(read->identifier, Tag::sequence);
    rest = rest.subspan(read->element.size());
    // Kept before read is assigned again below. The view points into der, so it outlives the
    // result it came from.
    const std::span<const unsigned char> inner = read->content;
    read = bitnames::der::read(inner);
    ASSERT_TRUE(read);
    EXPECT_EQ(read->identifier, Tag::boolean);
    // The boolean's 3 octets fill the sequence's content, so the sequence has no second child.
    EXPECT_EQ(read->element.size(), inner.size());
    EXPECT_TRUE(rest.empty());
    // The end of the input is reported as a failure and not as an empty element, so a loop over
    // siblings has to test whether rest is empty before it reads.
    read = bitnames::der::read(rest);
    ASSERT_FALSE(read);
    EXPECT_EQ(phrase(read.failure()), "an element is missing");
}

// BER's forms of a length are read, and named; DER's forms read as read
// reads them, with no name. An indefinite length ends at the end-of-contents
// octets that close it, past the elements inside, which may be indefinite
// too.
TEST(DerReadBer, LengthsInBerFormsAndWhereAnIndefiniteOneEnds) {
    const char *const long_form =
        "a length below 128 in the long form (X.690 10.1: DER writes a length in the fewest "
        "octets)";
    // This name wins when both apply: 04 83 00 00 01 has leading zeros and a length of 1, below
    // 128, yet a read gives one name.
    const char *const leading_zero =
        "a length with a leading zero octet (X.690 10.1: DER writes a length in the fewest octets)";
    const char *const indefinite =
        "an indefinite length (X.690 10.1: DER writes every length in the definite form)";
    Bytes deep;
    // First just the openings, max_depth of them. The closing octets are added after too_deep has
    // been copied from them.
    for (size_t i = 0; i < bitnames::der::max_depth; i++) deep.insert(deep.end(), {0x30, 0x80});
    Bytes too_deep = deep;
    // One opening more than allowed and no closing octets at all, so the depth has to be refused
    // before the lack of an end is noticed.
    too_deep.insert(too_deep.begin(), {0x30, 0x80});
    for (size_t i = 0; i < bitnames::der::max_depth; i++) deep.insert(deep.end(), {0x00, 0x00});
    const struct {
        const char *rule;
        Bytes der;
        const char *error;  // nullptr when read
        const char *ber = nullptr;
        // For an indefinite length the trailer is 2 and the content stops before it. In 30 80 31
        // 80 00 00 05 00 00 00 the first 00 00 closes the inner 31 80, so the outer content is the
        // 6 octets from 31 to 05 00. The deep row has 4 octets a level, and its content is all but
        // the outermost 4.
        size_t header = 0, length = 0, trailer = 0;
    } cases[] = {
        {"DER", {0x04, 0x81, 0x80}, "a length past the end of what holds it"},
        {"DER's short form", {0x04, 0x01, 0xaa, 0x05}, nullptr, nullptr, 2, 1},
        {"a long form below 128", {0x04, 0x81, 0x01, 0xaa}, nullptr, long_form, 3, 1},
        {"a long form of zero", {0x05, 0x81, 0x00}, nullptr, leading_zero, 3, 0},
        {"a leading zero", with_content({0x04, 0x82, 0x00, 0x80}, 128), nullptr, leading_zero, 4,
         128},
        {"a leading zero below 128: one name",
         {0x04, 0x83, 0x00, 0x00, 0x01, 0xaa},
         nullptr,
         leading_zero,
         5,
         1},
        {"an indefinite length",
         {0x30, 0x80, 0x05, 0x00, 0x00, 0x00, 0x05},
         nullptr,
         indefinite,
         2,
         2,
         2},
        {"an empty one", {0x30, 0x80, 0x00, 0x00}, nullptr, indefinite, 2, 0, 2},
        {"zeros inside a definite element are its content",
         {0x30, 0x80, 0x04, 0x02, 0x00, 0x00, 0x00, 0x00},
         nullptr,
         indefinite,
         2,
         4,
         2},
        {"one inside another",
         {0x30, 0x80, 0x31, 0x80, 0x00, 0x00, 0x05, 0x00, 0x00, 0x00},
         nullptr,
         indefinite,
         2,
         6,
         2},
        {"an inner BER length named by its own read",
         {0x30, 0x80, 0x05, 0x81, 0x00, 0x00, 0x00},
         nullptr,
         indefinite,
         2,
         3,
         2},
        {"as deep as allowed", deep, nullptr, indefinite, 2, deep.size() - 4, 2},
        {"deeper", too_deep, "indefinite lengths nested too deeply"},
        {"on a primitive element",
         {0x04, 0x80, 0x00, 0x00},
         "an indefinite length on a primitive element"},
        {"never closed",
         {0x30, 0x80, 0x05, 0x00},
         "an indefinite length with no end-of-contents octets"},
        {"closed by half a marker",
         {0x30, 0x80, 0x00},
         "an indefinite length with no end-of-contents octets"},
        {"a marker with content",
         {0x30, 0x80, 0x00, 0x01, 0x00},
         "an end-of-contents marker with content"},
        {"an element inside that goes past the end",
         {0x30, 0x80, 0x04, 0x05, 0x00},
         "a length past the end of what holds it"},
        {"a bad header inside",
         {0x30, 0x80, 0x1f, 0x80, 0x01, 0x00, 0x00, 0x00},
         "a tag number with a leading zero"},
        {"what DER refuses besides", {0x1f, 0x1e, 0x00}, "a tag number that fits in one octet"},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.rule);
        const auto read = bitnames::der::read_ber(c.der);
        if (c.error != nullptr) {
            ASSERT_FALSE(read);
            EXPECT_EQ(phrase(read.failure()), c.error);
            continue;
        }
        ASSERT_TRUE(read) << phrase(read.failure());
        // The form is set just when the outermost length is not as DER writes it. A BER length
        // further in is left for the read of that inner element to name.
        if (c.ber == nullptr) {
            EXPECT_FALSE(read->form) << phrase(*read->form);
        } else {
            ASSERT_TRUE(read->form);
            EXPECT_EQ(phrase(*read->form), c.ber);
        }
        const bitnames::der::Tlv &tlv = read->tlv;
        EXPECT_EQ(tlv.element.data(), c.der.data());
        EXPECT_EQ(tlv.content.data(), c.der.data() + c.header);
        EXPECT_EQ(tlv.content.size(), c.length);
        EXPECT_EQ(tlv.trailer_size(), c.trailer);
        // The closing octets belong to the element: 30 80 05 00 00 00 05 gives 2 + 2 + 2 = 6,
        // leaving the last 05 for the next read.
        EXPECT_EQ(tlv.element.size(), c.header + c.length + c.trailer)
            << "what the caller moves past";
        if (c.ber != nullptr) {
            // Ties the two readers together: whatever read_ber gives a name to, read must fail on.
            EXPECT_FALSE(bitnames::der::read(c.der)) << "read refuses what BER allows";
        }
    }
}

// A reader of a file in chunks reads on when an element only lacks octets.
TEST(DerReadBer, SaysWhenOnlyOctetsAreMissing) {
    // True rows could still become valid if octets were added, even where the gap is in an inner
    // element, as in 30 80 04 05. False rows stay wrong whatever follows: 04 80 is indefinite on a
    // primitive element.
    const struct {
        Bytes der;
        bool cut_short;
    } cases[] = {
        {{}, true},
        {{0x1f}, true},
        {{0x04}, true},
        {{0x04, 0x82, 0x01}, true},
        {{0x04, 0x02, 0x00}, true},
        {{0x30, 0x80, 0x05, 0x00}, true},
        {{0x30, 0x80, 0x04, 0x05}, true},
        {{0x04, 0x80}, false},
        {{0x1f, 0x1e, 0x00}, false},
        {{0x30, 0x80, 0x00, 0x01, 0x00}, false},
    };
    for (const auto &c : cases) {
        const auto read = bitnames::der::read_ber(c.der);
        // Each row must fail, complete or not, since is_cut_short judges a failure and a
        // successful read has none.
        ASSERT_FALSE(read);
        EXPECT_EQ(bitnames::der::is_cut_short(read.failure()), c.cut_short)
            << phrase(read.failure());
    }
}

}  // namespace
