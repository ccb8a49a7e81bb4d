// Every allocation of the stand-in host failed in turn, in both ways: the
// k-th and every later one, and the k-th alone. Nothing may crash or leak
// (the blocks held are counted after each case), and nothing written before
// a failure may be lost.

#include <stdint.h>

#include <algorithm>
#include <functional>
#include <map>
#include <string>
#include <string_view>
#include <vector>

#include <gtest/gtest.h>

#include "asn1.h"
#include "failing_allocator.h"
#include "host_fixtures.h"

namespace {

using Mode = FailingAllocations::Mode;
using Octets = std::vector<unsigned char>;

const char *name_of(Mode mode) {
    return mode == Mode::kFromThenOn ? "from then on" : "only that one";
}

// Runs scenario with every allocation it makes failed in turn, both ways,
// and checks that each run gives back every block it took. The scenario is
// handed the index of the allocation that fails and the mode. A first run
// only counts the allocations and is handed SIZE_MAX; the last run of each
// mode is handed that count: neither fails any. What the scenario builds to
// check the calls it tests, it builds under HarnessAllocations.
void fail_each_allocation(const std::function<void(size_t failed, Mode mode)> &scenario) {
    size_t total = 0;
    {
        FailingAllocations counting(SIZE_MAX);
        scenario(SIZE_MAX, Mode::kFromThenOn);
        total = FailingAllocations::count();
    }
    ASSERT_GT(total, 0u);
    for (Mode mode : {Mode::kFromThenOn, Mode::kOnlyThatOne}) {
        for (size_t failed = 0; failed <= total; ++failed) {
            SCOPED_TRACE(::testing::Message()
                         << "failing allocation " << failed << ", " << name_of(mode));
            const long blocks = outstanding_blocks();
            {
                FailingAllocations failing(failed, mode);
                scenario(failed, mode);
            }
            EXPECT_EQ(outstanding_blocks(), blocks) << "blocks leaked";
        }
    }
}

// Whether a scenario's run has come to the allocation that fails in it.
bool failure_met(size_t failed) { return FailingAllocations::count() > failed; }

Octets with_octet(size_t length, size_t at, unsigned char octet, unsigned char first = 0) {
    Octets octets(length, 0);
    octets[0] = first;
    octets[at] = octet;
    return octets;
}

TEST(FaultInjection, ABitStringWriteIsWholeOrNotAtAll) {
    const struct {
        const char *row;
        Octets before;
        int bit;
        int value;
        Octets after;
    } cases[] = {
        {"in place", {0x01, 0x02}, 3, 1, {0x11, 0x02}},
        {"grows by one octet", {0x01, 0x02}, 16, 1, {0x01, 0x02, 0x80}},
        {"grows by many octets", {0x01}, 2000, 1, with_octet(251, 250, 0x80, 0x01)},
        {"grows from empty", {}, 7, 1, {0x01}},
        {"clears in place", {0x11, 0x02}, 3, 0, {0x01, 0x02}},
        {"clears past the end", {0x01}, 40, 0, {0x01}},
        {"drops trailing zero octets", {0x01, 0x00, 0x80}, 16, 0, {0x01}},
        {"gives memory back", with_octet(9, 8, 0x80, 0x01), 64, 0, {0x01}},
        {"clears the last bit", {0x80}, 0, 0, {}},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.row);
        const bool grows = c.after.size() > c.before.size();
        fail_each_allocation([&](size_t failed, Mode) {
            BitString bs = bit_string(c.before);
            if (bs == nullptr) return;  // the failure met the string's creation
            const int result = ASN1_BIT_STRING_set_bit(bs.get(), c.bit, c.value);
            const HarnessAllocations checking;
            // Refused and unchanged, or done; only growth may be refused,
            // and only when memory was.
            if (result == 0) {
                EXPECT_TRUE(grows && failure_met(failed)) << "refused without cause";
                EXPECT_EQ(octets(bs.get()), c.before);
            } else {
                EXPECT_EQ(result, 1);
                EXPECT_EQ(octets(bs.get()), c.after);
            }
        });
    }
}

TEST(FaultInjection, StreamKeepsEveryWriteThatSucceeded) {
    const std::string long_piece(1000, 'L');
    std::vector<std::string> pieces;
    pieces.reserve(40);
    for (int i = 0; i < 40; ++i) pieces.push_back("piece " + std::to_string(i) + ";");
    fail_each_allocation([&](size_t, Mode) {
        Stream out(BIO_new_mem());
        if (out == nullptr) return;
        std::string expected;
        for (size_t i = 0; i < pieces.size(); ++i) {
            const bool put = BIO_puts(out.get(), pieces[i].c_str()) > 0;
            const bool printed = i % 10 == 0 && BIO_printf(out.get(), "%s", long_piece.c_str()) > 0;
            const HarnessAllocations checking;
            if (put) expected += pieces[i];
            if (printed) expected += long_piece;
            ASSERT_EQ(contents(out.get()), expected) << "after piece " << i;
        }
    });
}

TEST(FaultInjection, CreationFailsCleanly) {
    fail_each_allocation([](size_t, Mode) {
        const unsigned char value[] = {0x80, 0x01};
        BitString bs(ASN1_BIT_STRING_from_octets(value, 2));
        if (bs != nullptr) {
            const HarnessAllocations checking;
            EXPECT_EQ(octets(bs.get()), Octets(value, value + 2));
        }
        Stream out(BIO_new_mem());
        if (out != nullptr) {
            EXPECT_EQ(contents(out.get()), "");
        }
    });
}

// Whether kept is the pieces in order, each whole or left out, with at
// most max_missing left out.
bool whole_pieces(std::string_view kept, const std::vector<std::string> &pieces,
                  size_t max_missing) {
    std::map<size_t, size_t> reached = {{0, 0}};  // offset in kept -> fewest pieces left out
    for (const std::string &piece : pieces) {
        std::map<size_t, size_t> next;
        const auto reach = [&next](size_t at, size_t missing) {
            const auto [it, fresh] = next.emplace(at, missing);
            if (!fresh) it->second = std::min(it->second, missing);
        };
        for (const auto &[at, missing] : reached) {
            if (kept.substr(at).starts_with(piece)) reach(at + piece.size(), missing);
            if (missing < max_missing) reach(at, missing + 1);
        }
        reached = std::move(next);
    }
    return reached.contains(kept.size());
}

// A listing is several writes, and a memory stream refuses each whole or
// makes it whole: whichever allocation fails, the line holds every piece
// that was written, whole and in order, and only those that met a refused
// allocation are missing (one at most when only one allocation fails). The
// listing still returns 1.
TEST(FaultInjection, ListingKeepsExactlyThePiecesThatGotMemory) {
    BIT_STRING_BITNAME table[] = {
        {0, "The First Rather Long Name Of A Bit", "first"},
        {1, "The Second Rather Long Name Of A Bit", "second"},
        {2, "The Third Rather Long Name Of A Bit", "third"},
        {3, "The Fourth Rather Long Name Of A Bit", "fourth"},
        {0, nullptr, nullptr},
    };
    const std::vector<std::string> pieces = {std::string(60, ' '),
                                             table[0].lname,
                                             ", ",
                                             table[1].lname,
                                             ", ",
                                             table[2].lname,
                                             ", ",
                                             table[3].lname,
                                             "\n"};
    BitString bs = bit_string({0xf0});
    fail_each_allocation([&](size_t failed, Mode mode) {
        Stream out(BIO_new_mem());
        if (out == nullptr) return;  // the failure met the stream's creation
        EXPECT_EQ(ASN1_BIT_STRING_name_print(out.get(), bs.get(), table, 60), 1);
        const HarnessAllocations checking;
        const size_t max_missing = !failure_met(failed)         ? 0
                                   : mode == Mode::kOnlyThatOne ? 1
                                                                : pieces.size();
        EXPECT_TRUE(whole_pieces(contents(out.get()), pieces, max_missing))
            << "kept \"" << contents(out.get()) << "\"";
    });
}

}  // namespace
