// The stand-in host's bit string: numbering, growth, minimal form, failures.

#include <limits.h>
#include <malloc.h>

#include <cmath>
#include <vector>

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include "failing_allocator.h"
#include "host_fixtures.h"

namespace {

using ::testing::ElementsAre;
using ::testing::IsEmpty;
using Octets = std::vector<unsigned char>;

TEST(BitString, NumbersBitsFromTheMostSignificantBitOfTheFirstOctet) {
    const struct {
        Octets octets;
        int bit;
        int expected;
    } cases[] = {
        {{0x80}, 0, 1},       {{0x80}, 1, 0},        {{0x01}, 7, 1},
        {{0x01}, 0, 0},       {{0x40}, 1, 1},        {{0x00, 0x80}, 8, 1},
        {{0x00, 0x80}, 0, 0}, {{0x00, 0x01}, 15, 1}, {{0xff}, 8, 0},  // past the end reads as clear
        {{0xff}, -1, 0},      {{0xff}, INT_MIN, 0},  {{0xff}, INT_MAX, 0},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(::testing::Message() << "row " << &c - cases << ": bit " << c.bit);
        EXPECT_EQ(ASN1_BIT_STRING_get_bit(bit_string(c.octets).get(), c.bit), c.expected);
    }
}

TEST(BitString, WritesKeepTheMinimalForm) {
    const struct {
        Octets before;
        int bit;
        int value;
        Octets after;
    } cases[] = {
        {{}, 0, 1, {0x80}},
        {{}, 9, 1, {0x00, 0x40}},  // grows with zero octets
        {{0x80}, 7, 1, {0x81}},
        {{0x80}, 0, 1, {0x80}},  // setting a set bit
        {{0x80}, 23, 1, {0x80, 0x00, 0x01}},
        {{0x80}, 2, 2, {0xa0}},  // any non-zero value sets
        {{0x80}, 2, -1, {0xa0}},
        {{0x80}, 2, INT_MIN, {0xa0}},
        {{0x81}, 7, 0, {0x80}},
        {{0x80}, 1, 0, {0x80}},               // clearing a clear bit
        {{0x80}, 20, 0, {0x80}},              // clearing past the end does not grow
        {{0x80, 0x40}, 9, 0, {0x80}},         // trailing zero octet dropped
        {{0x80, 0x00, 0x01}, 23, 0, {0x80}},  // all trailing zero octets dropped
        {{0x80}, 0, 0, {}},                   // all clear: empty
        {{}, 5, 0, {}},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(::testing::Message()
                     << "row " << &c - cases << ": bit " << c.bit << " value " << c.value);
        BitString bs = bit_string(c.before);
        EXPECT_EQ(ASN1_BIT_STRING_set_bit(bs.get(), c.bit, c.value), 1);
        EXPECT_EQ(octets(bs.get()), c.after);
    }
}

TEST(BitString, NegativeBitNumbersCannotBeWritten) {
    for (int bit : {-1, -8, INT_MIN}) {
        for (int value : {0, 1}) {
            SCOPED_TRACE(::testing::Message() << "bit " << bit << " value " << value);
            BitString bs = bit_string({0xc0});
            EXPECT_EQ(ASN1_BIT_STRING_set_bit(bs.get(), bit, value), 0);
            EXPECT_THAT(octets(bs.get()), ElementsAre(0xc0));
        }
    }
}

TEST(BitString, HighestBitNumberDoesNotOverflow) {
    BitString bs(ASN1_BIT_STRING_new());
    ASSERT_EQ(ASN1_BIT_STRING_set_bit(bs.get(), INT_MAX, 1), 1);
    EXPECT_EQ(ASN1_BIT_STRING_length(bs.get()), INT_MAX / 8 + 1);
    EXPECT_EQ(ASN1_BIT_STRING_get_bit(bs.get(), INT_MAX), 1);
    EXPECT_EQ(ASN1_BIT_STRING_octets(bs.get())[INT_MAX / 8], 0x01);
    EXPECT_EQ(ASN1_BIT_STRING_set_bit(bs.get(), INT_MAX, 0), 1);
    EXPECT_EQ(ASN1_BIT_STRING_length(bs.get()), 0);
}

// A string that shrinks gives its memory back: all clear, it holds no
// buffer; shrunk from a thousand octets to one, it holds only about what it
// needs.
TEST(BitString, ShrinkingGivesMemoryBack) {
    const long blocks = outstanding_blocks();
    BitString bs(ASN1_BIT_STRING_new());
    ASSERT_EQ(ASN1_BIT_STRING_set_bit(bs.get(), 8000, 1), 1);
    ASSERT_EQ(ASN1_BIT_STRING_set_bit(bs.get(), 8000, 0), 1);
    EXPECT_EQ(ASN1_BIT_STRING_octets(bs.get()), nullptr);
    EXPECT_EQ(outstanding_blocks(), blocks + 1) << "only the string itself";

    ASSERT_EQ(ASN1_BIT_STRING_set_bit(bs.get(), 0, 1), 1);
    ASSERT_EQ(ASN1_BIT_STRING_set_bit(bs.get(), 8000, 1), 1);
    ASSERT_EQ(ASN1_BIT_STRING_set_bit(bs.get(), 8000, 0), 1);
    EXPECT_THAT(octets(bs.get()), ElementsAre(0x80));
    auto *buffer = const_cast<unsigned char *>(ASN1_BIT_STRING_octets(bs.get()));
    EXPECT_LT(malloc_usable_size(buffer), 100u);
}

// Memory goes back in few steps: clearing every bit of n octets one at a
// time, from the last bit down, costs a number of reallocations bounded by
// a multiple of log(n), where giving memory back at every bit cleared would
// cost one for each.
TEST(BitString, ShrinksInFewSteps) {
    for (int length : {10, 1000, 100000}) {
        SCOPED_TRACE(length);
        BitString bs = bit_string(Octets(static_cast<size_t>(length), 0xff));
        ASSERT_EQ(ASN1_BIT_STRING_length(bs.get()), length);
        size_t allocations = 0;
        {
            FailingAllocations counting(SIZE_MAX);
            for (int bit = 8 * length - 1; bit >= 0; --bit) {
                ASSERT_EQ(ASN1_BIT_STRING_set_bit(bs.get(), bit, 0), 1);
                ASSERT_EQ(ASN1_BIT_STRING_length(bs.get()), (bit + 7) / 8);
            }
            allocations = FailingAllocations::count();
        }
        EXPECT_LE(static_cast<double>(allocations), 2 * std::log2(length) + 2);
        EXPECT_EQ(ASN1_BIT_STRING_octets(bs.get()), nullptr);
    }
}

// NULL reads as the empty string and cannot be written.
TEST(BitString, NullIsEmptyAndCannotBeWritten) {
    EXPECT_EQ(ASN1_BIT_STRING_get_bit(nullptr, 0), 0);
    EXPECT_EQ(ASN1_BIT_STRING_get_bit(nullptr, -1), 0);
    EXPECT_EQ(ASN1_BIT_STRING_set_bit(nullptr, 0, 1), 0);
    EXPECT_EQ(ASN1_BIT_STRING_set_bit(nullptr, 0, 0), 0);
    EXPECT_EQ(ASN1_BIT_STRING_length(nullptr), 0);
    EXPECT_EQ(ASN1_BIT_STRING_octets(nullptr), nullptr);
    EXPECT_EQ(ASN1_BIT_STRING_from_octets(nullptr, 1), nullptr);
    ASN1_BIT_STRING_free(nullptr);
}

TEST(BitString, CreationCopiesAndTrims) {
    unsigned char source[] = {0x12, 0x00, 0x34, 0x00, 0x00};
    BitString bs(ASN1_BIT_STRING_from_octets(source, 5));
    source[0] = 0xff;  // the string holds a copy
    EXPECT_THAT(octets(bs.get()), ElementsAre(0x12, 0x00, 0x34));
    EXPECT_THAT(octets(bit_string({0x00, 0x00}).get()), IsEmpty());

    BitString empty(ASN1_BIT_STRING_new());
    EXPECT_EQ(ASN1_BIT_STRING_length(empty.get()), 0);
    EXPECT_EQ(ASN1_BIT_STRING_octets(empty.get()), nullptr);
    EXPECT_NE(BitString(ASN1_BIT_STRING_from_octets(nullptr, 0)), nullptr);
    EXPECT_EQ(ASN1_BIT_STRING_from_octets(source, -1), nullptr);
}

TEST(BitString, FailedGrowthLeavesTheStringUnchanged) {
    BitString bs = bit_string({0x80, 0x01});
    const unsigned char *before = ASN1_BIT_STRING_octets(bs.get());
    {
        FailingAllocations none(0);
        EXPECT_EQ(ASN1_BIT_STRING_set_bit(bs.get(), 100, 1), 0);
        EXPECT_EQ(ASN1_BIT_STRING_set_bit(bs.get(), 1, 1), 1);    // no growth needed
        EXPECT_EQ(ASN1_BIT_STRING_set_bit(bs.get(), 100, 0), 1);  // clearing never grows
    }
    EXPECT_EQ(ASN1_BIT_STRING_octets(bs.get()), before);
    EXPECT_THAT(octets(bs.get()), ElementsAre(0xc0, 0x01));
}

TEST(BitString, CreationFailsCleanlyWithoutMemory) {
    const unsigned char source[] = {0x80};
    for (size_t allowed : {0u, 1u}) {
        SCOPED_TRACE(allowed);
        FailingAllocations limited(allowed);
        EXPECT_EQ(ASN1_BIT_STRING_from_octets(source, 1), nullptr);
    }
    FailingAllocations none(0);
    EXPECT_EQ(ASN1_BIT_STRING_new(), nullptr);
}

}  // namespace
