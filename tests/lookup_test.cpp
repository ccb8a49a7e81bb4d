// From names to bits: ASN1_BIT_STRING_num_asc and ASN1_BIT_STRING_set_asc,
// against the recording host.

#include <limits.h>
#include <string.h>

#include <memory>
#include <string>
#include <vector>

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include "alike_tables.h"
#include "asn1.h"
#include "fake_host.h"
#include "plain_lookup.h"

namespace {

using ::testing::ElementsAre;
using ::testing::IsEmpty;

// Shaped to catch the faults a lookup can have: names that collide across
// entries, share a bit, differ only in case or by a prefix, sit on bit 0 or a
// negative bit, are empty, lack a short name, or carry bytes above 127. The
// terminator carries a bit number and a short name that must never be read.
BIT_STRING_BITNAME table[] = {
    {0, "Digital Signature", "digitalSignature"},
    {3, "Data Encipherment", "dataEncipherment"},
    {5, "alpha", "first"},
    {7, "beta", "alpha"},  // short name equal to an earlier long name
    {9, "Twin", "twin"},
    {10, "Twin", "twin"},  // same names as the entry before
    {12, "Same Bit A", "sameA"},
    {12, "Same Bit B", "sameB"},
    {-4, "Negative Bit", "negative"},
    {INT_MIN, "Lowest Bit", "lowest"},
    {20, "", "emptyLong"},
    {21, "No Short Name", nullptr},
    {22, "Caf\xc3\xa9", "caf\xe9"},
    {99, nullptr, "ghost"},
};

BIT_STRING_BITNAME only_terminator[] = {{1, nullptr, "ghost"}};

int num_asc(std::string name, BIT_STRING_BITNAME *tbl = table) {
    return ASN1_BIT_STRING_num_asc(name.data(), tbl);
}

TEST(NumAsc, FindsTheFirstEntryCarryingTheNameExactly) {
    const struct {
        const char *name;
        int bitnum;
    } cases[] = {
        {"digitalSignature", 0},
        {"Digital Signature", 0},
        {"dataEncipherment", 3},
        {"Data Encipherment", 3},
        {"alpha", 5},  // the earlier entry's long name wins over a later short name
        {"beta", 7},
        {"twin", 9},
        {"Twin", 9},
        {"sameA", 12},
        {"Same Bit B", 12},
        {"negative", -4},
        {"Lowest Bit", INT_MIN},
        {"", 20},
        {"No Short Name", 21},
        {"Caf\xc3\xa9", 22},
        {"caf\xe9", 22},
        // No near match counts.
        {"digitalsignature", -1},
        {"DIGITAL SIGNATURE", -1},
        {"Digital", -1},
        {"Digital Signature ", -1},
        {" Digital Signature", -1},
        {"Digital Signatures", -1},
        {"Caf\xc3\x89", -1},
        {"caf", -1},
        {"ghost", -1},  // the terminator's short name is not an entry
        {"unknown", -1},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(num_asc(c.name), c.bitnum);
    }
}

BIT_STRING_BITNAME no_empty_names[] = {{1, "One", "one"}, {2, "Two", "two"}, {0, nullptr, nullptr}};
BIT_STRING_BITNAME empty_short_name[] = {{1, "One", "one"}, {6, "Six", ""}, {0, nullptr, nullptr}};

TEST(NumAsc, EmptyNullAndTerminatorOnlyCases) {
    char digital_signature[] = "digitalSignature", empty[] = "", ghost[] = "ghost";
    const struct {
        const char *row;
        char *name;
        BIT_STRING_BITNAME *tbl;
        int bitnum;
    } cases[] = {
        {"empty name, no empty names", empty, no_empty_names, -1},
        {"empty name, an empty short name", empty, empty_short_name, 6},
        {"empty name, only the terminator", empty, only_terminator, -1},
        {"the terminator's short name", ghost, only_terminator, -1},
        {"a real name, only the terminator", digital_signature, only_terminator, -1},
        {"NULL name", nullptr, table, -1},
        {"NULL table", digital_signature, nullptr, -1},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.row);
        EXPECT_EQ(ASN1_BIT_STRING_num_asc(c.name, c.tbl), c.bitnum);
    }
}

int set_asc(ASN1_BIT_STRING *target, std::string name, int value, BIT_STRING_BITNAME *tbl = table) {
    return ASN1_BIT_STRING_set_asc(target, name.data(), value, tbl);
}

// Names built to defeat shortcuts that look at only part of a name: shared
// first bytes and prefixes, empty names, one-byte names, bytes above 127 and
// names that are prefixes of each other.
TEST(NumAsc, AgreesWithThePlainLoopOnAdversarialNames) {
    const std::vector<std::string> words = {"",
                                            "a",
                                            "ab",
                                            "abc",
                                            "abd",
                                            "abc ",
                                            "b",
                                            "A",
                                            "AB",
                                            "aB",
                                            "\x80",
                                            "\x80\x80",
                                            "\xff",
                                            "\xff\xfe",
                                            "\xc3\xa9",
                                            "\xc3\xa9t\xc3\xa9",
                                            "\x7f",
                                            "\x01",
                                            "key",
                                            "keyA",
                                            "keyB",
                                            "keyAgreement",
                                            "keyAgreemenT",
                                            "keyCertSign",
                                            "Key Agreement",
                                            "K"};
    std::vector<BIT_STRING_BITNAME> tbl;
    for (size_t i = 0; i + 1 < words.size(); ++i) {
        // Pair every word with its neighbour, both ways round, over several bits.
        tbl.push_back({static_cast<int>(i % 7), words[i].c_str(), words[i + 1].c_str()});
        tbl.push_back({static_cast<int>(i), words[i + 1].c_str(), words[i].c_str()});
    }
    tbl.push_back({3, "x", nullptr});
    tbl.push_back({0, nullptr, nullptr});

    std::vector<std::string> names = words;
    for (const std::string &word : words) {
        names.push_back(word + "x");
        names.push_back(word + "\x80");
        if (!word.empty()) names.push_back(word.substr(1));
    }
    names.emplace_back("x");
    for (std::string &name : names) {
        SCOPED_TRACE(name);
        EXPECT_EQ(ASN1_BIT_STRING_num_asc(name.data(), tbl.data()),
                  plain_num_asc(name.c_str(), tbl.data()));
    }
    // Every suffix of the table, so that each entry in turn comes first.
    for (size_t start = 0; start + 1 < tbl.size(); ++start) {
        for (std::string &name : names) {
            ASSERT_EQ(ASN1_BIT_STRING_num_asc(name.data(), tbl.data() + start),
                      plain_num_asc(name.c_str(), tbl.data() + start))
                << "name \"" << name << "\" from entry " << start;
        }
    }
}

// The lookup must give the plain loop's result in every way it compares.
TEST(NumAsc, AgreesWithThePlainLoopOnNamesThatShareTheirStart) {
    for (const std::string &prefix : alike_prefixes()) {
        SCOPED_TRACE("prefix \"" + prefix + "\"");
        AlikeTable t = alike_table(prefix);
        for (size_t start = 0; start + 1 < t.entries.size(); ++start) {
            for (const std::string &name : t.names) {
                const std::unique_ptr<char[]> copy = exact_copy(name);
                ASSERT_EQ(ASN1_BIT_STRING_num_asc(copy.get(), t.entries.data() + start),
                          plain_num_asc(copy.get(), t.entries.data() + start))
                    << "name \"" << name << "\" from entry " << start;
            }
        }
    }
}

class SetAsc : public ::testing::Test {
  protected:
    void SetUp() override { host_calls().clear(); }

    ASN1_BIT_STRING bs;
};

TEST_F(SetAsc, WritesTheNamedBitWithTheCallersValue) {
    const struct {
        const char *name;
        int value;
        int bitnum;
    } cases[] = {
        {"dataEncipherment", 1, 3}, {"Data Encipherment", 0, 3},
        {"digitalSignature", 7, 0},  // bit 0 is a bit like any other
        {"Same Bit B", -3, 12},     {"No Short Name", INT_MIN, 21},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        host_calls().clear();
        EXPECT_EQ(set_asc(&bs, c.name, c.value), 1);
        EXPECT_THAT(host_calls(), ElementsAre(SetBit(&bs, c.bitnum, c.value)));
    }
}

TEST_F(SetAsc, AnyNonZeroAnswerOfTheHostIsSuccess) {
    const struct {
        int answer;
        int result;
    } cases[] = {{1, 1}, {2, 1}, {-1, 1}, {INT_MAX, 1}, {INT_MIN, 1}, {0, 0}};
    for (const auto &c : cases) {
        SCOPED_TRACE(c.answer);
        bs.set_bit_answer = c.answer;
        EXPECT_EQ(set_asc(&bs, "dataEncipherment", 1), c.result);
    }
}

TEST_F(SetAsc, UnknownOrNegativeBitFailsWithoutCallingTheHost) {
    for (const char *name : {"unknown", "Digital", "negative", "Lowest Bit", "ghost"}) {
        SCOPED_TRACE(name);
        EXPECT_EQ(set_asc(&bs, name, 1), 0);
        EXPECT_EQ(set_asc(nullptr, name, 1), 0);
    }
    EXPECT_EQ(set_asc(&bs, "digitalSignature", 1, only_terminator), 0);
    EXPECT_EQ(set_asc(nullptr, "digitalSignature", 1, only_terminator), 0);
    EXPECT_EQ(ASN1_BIT_STRING_set_asc(&bs, nullptr, 1, table), 0);
    EXPECT_THAT(host_calls(), IsEmpty());
}

TEST_F(SetAsc, NullBitStringOnlyChecksTheName) {
    EXPECT_EQ(set_asc(nullptr, "digitalSignature", 1), 1);
    EXPECT_EQ(set_asc(nullptr, "Twin", 0), 1);
    EXPECT_EQ(set_asc(nullptr, "twins", 1), 0);
    EXPECT_THAT(host_calls(), IsEmpty());
}

}  // namespace
