// Every allocation of the stand-in host failed in turn: first count the
// allocations a scenario makes, then run it again failing the first, then the
// second, and so on. Nothing may crash or leak (the sanitizer and valgrind
// runs watch for that), and nothing written before a failure may be lost.

#include <stdint.h>

#include <functional>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "asn1.h"
#include "failing_allocator.h"
#include "host_fixtures.h"

namespace {

// Runs scenario once per allocation it makes, failing that allocation and
// every later one. Returns how many allocations the scenario makes.
size_t fail_each_allocation(const std::function<void()> &scenario) {
    size_t total = 0;
    {
        FailingAllocations counting(SIZE_MAX);
        scenario();
        total = FailingAllocations::count();
    }
    for (size_t allowed = 0; allowed < total; ++allowed) {
        SCOPED_TRACE(::testing::Message() << "allocations allowed: " << allowed);
        FailingAllocations failing(allowed);
        scenario();
    }
    return total;
}

TEST(FaultInjection, BitStringWritesAreWholeOrNotAtAll) {
    const struct {
        int bit;
        int value;
    } writes[] = {{3, 1}, {40, 1}, {41, 1}, {40, 0}, {200, 1}, {2000, 1}, {2000, 0}, {7, 0}};
    const size_t total = fail_each_allocation([&] {
        const unsigned char start[] = {0x01, 0x02};
        BitString bs(ASN1_BIT_STRING_from_octets(start, 2));
        if (bs == nullptr) return;
        std::vector<unsigned char> expected(start, start + 2);
        for (const auto &w : writes) {
            std::vector<unsigned char> before = octets(bs.get());
            if (ASN1_BIT_STRING_set_bit(bs.get(), w.bit, w.value) == 0) {
                EXPECT_EQ(octets(bs.get()), before) << "failed write of bit " << w.bit;
                continue;
            }
            const size_t octet = static_cast<size_t>(w.bit / 8);
            const auto mask = static_cast<unsigned char>(0x80u >> (w.bit % 8));
            if (w.value != 0) {
                if (expected.size() <= octet) expected.resize(octet + 1);
                expected[octet] = static_cast<unsigned char>(expected[octet] | mask);
            } else if (octet < expected.size()) {
                expected[octet] = static_cast<unsigned char>(expected[octet] & ~mask);
            }
            while (!expected.empty() && expected.back() == 0) expected.pop_back();
            EXPECT_EQ(octets(bs.get()), expected) << "after bit " << w.bit;
        }
    });
    EXPECT_GE(total, 4u);
}

TEST(FaultInjection, StreamKeepsEveryWriteThatSucceeded) {
    const std::string long_piece(1000, 'L');
    const size_t total = fail_each_allocation([&] {
        Stream out(BIO_new_mem());
        if (out == nullptr) return;
        std::string expected;
        for (int i = 0; i < 40; ++i) {
            const std::string piece = "piece " + std::to_string(i) + ";";
            if (BIO_puts(out.get(), piece.c_str()) > 0) expected += piece;
            if (i % 10 == 0 && BIO_printf(out.get(), "%s", long_piece.c_str()) > 0) {
                expected += long_piece;
            }
            ASSERT_EQ(contents(out.get()), expected);
        }
    });
    EXPECT_GE(total, 5u);
}

// True when text is some of pieces, each whole and in order.
bool made_of_whole_pieces(const std::string &text, const std::vector<std::string> &pieces) {
    size_t at = 0;
    for (const std::string &piece : pieces) {
        if (text.compare(at, piece.size(), piece) == 0) at += piece.size();
    }
    return at == text.size();
}

TEST(FaultInjection, ListingSucceedsWhateverTheStreamCouldKeep) {
    BIT_STRING_BITNAME table[] = {
        {0, "The First Rather Long Name Of A Bit", "first"},
        {1, "The Second Rather Long Name Of A Bit", "second"},
        {2, "The Third Rather Long Name Of A Bit", "third"},
        {3, "The Fourth Rather Long Name Of A Bit", "fourth"},
        {0, nullptr, nullptr},
    };
    const std::vector<std::string> pieces = {std::string(300, ' '),
                                             table[0].lname,
                                             ", ",
                                             table[1].lname,
                                             ", ",
                                             table[2].lname,
                                             ", ",
                                             table[3].lname,
                                             "\n"};
    const size_t total = fail_each_allocation([&] {
        BitString bs = bit_string({0xf0});
        Stream out(BIO_new_mem());
        if (bs == nullptr || out == nullptr) return;
        EXPECT_EQ(ASN1_BIT_STRING_name_print(out.get(), bs.get(), table, 300), 1);
        EXPECT_TRUE(made_of_whole_pieces(contents(out.get()), pieces)) << contents(out.get());
    });
    EXPECT_GE(total, 4u);
}

}  // namespace
