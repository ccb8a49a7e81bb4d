// From bits to names: ASN1_BIT_STRING_name_print against the recording host.

#include <limits.h>

#include <initializer_list>
#include <map>
#include <string>
#include <vector>

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include "asn1.h"
#include "fake_host.h"

namespace {

using ::testing::ElementsAre;
using ::testing::IsEmpty;

// The bit numbers asked of the host, in order.
std::vector<int> bits_asked() {
    std::vector<int> bits;
    for (const HostCall &call : host_calls()) {
        if (call.op == HostCall::Op::kGetBit) bits.push_back(call.number);
    }
    return bits;
}

// The text of every write made, accepted or not: the indentation's spaces
// and the strings, in order.
std::string text_written() {
    std::string text;
    for (const HostCall &call : host_calls()) {
        if (call.op == HostCall::Op::kPuts) text += call.text;
        if (call.op == HostCall::Op::kPrintf) {
            const long long width =
                call.number < 0 ? -static_cast<long long>(call.number) : call.number;
            text += std::string(static_cast<size_t>(width), ' ');
            text += call.text.substr(call.text.find('|') + 1);
        }
    }
    return text;
}

class NamePrint : public ::testing::Test {
  protected:
    void SetUp() override { host_calls().clear(); }

    ASN1_BIT_STRING bs;
    BIO out;
};

BIT_STRING_BITNAME table[] = {
    {3, "Three", "three"},       {0, "Zero", "zero"},
    {5, "Five", "five"},         {3, "Three Again", "threeAgain"},
    {-1, nullptr, "terminator"},
};

TEST_F(NamePrint, WritesTheLongNamesOfSetBitsInTableOrder) {
    const struct {
        std::map<int, int> bits;  // bit -> get_bit's answer
        int indent;
        const char *line;
    } cases[] = {
        {{}, 4, "    \n"},
        {{}, 0, "\n"},
        {{{0, 1}}, 2, "  Zero\n"},
        {{{0, 1}}, 0, "Zero\n"},
        {{{5, 1}}, 1, " Five\n"},
        {{{0, 1}, {3, 1}}, 0, "Three, Zero, Three Again\n"},  // table order, not bit order
        {{{0, 1}, {5, 1}}, 3, "   Zero, Five\n"},
        {{{1, 1}, {2, 1}, {7, 1}, {-1, 1}}, 0, "\n"},  // bits no entry names
        {{{0, 2}, {5, -1}}, 0, "Zero, Five\n"},        // any non-zero answer is set
        {{{0, 1}, {3, 1}, {5, 1}}, 0, "Three, Zero, Five, Three Again\n"},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.line);
        bs.get_bit_answers = c.bits;
        out.text.clear();
        EXPECT_EQ(ASN1_BIT_STRING_name_print(&out, &bs, table, c.indent), 1);
        EXPECT_EQ(out.text, c.line);
    }
}

// The one test of the whole sequence of host calls: the rest check the bits
// asked and the text.
TEST_F(NamePrint, AsksForEveryEntrysBitAndWritesEachPieceAtOnce) {
    bs.get_bit_answers = {{0, 1}, {3, 1}};
    ASN1_BIT_STRING_name_print(&out, &bs, table, 2);
    EXPECT_THAT(host_calls(),
                ElementsAre(Indent(&out, 2), GetBit(&bs, 3), Puts(&out, "Three"), GetBit(&bs, 0),
                            Puts(&out, ", "), Puts(&out, "Zero"), GetBit(&bs, 5), GetBit(&bs, 3),
                            Puts(&out, ", "), Puts(&out, "Three Again"), Puts(&out, "\n")));
}

TEST_F(NamePrint, PassesTheIndentUnchanged) {
    for (int indent : {0, 1, -7, INT_MIN, INT_MAX}) {
        SCOPED_TRACE(indent);
        host_calls().clear();
        out.reject_writes = true;  // keeps the fake from padding INT_MAX spaces
        ASN1_BIT_STRING_name_print(&out, &bs, table, indent);
        EXPECT_EQ(host_calls().front(), Indent(&out, indent));
    }
}

// The module never judges a bit number: it asks the host about every entry's,
// negative and extreme ones too.
TEST_F(NamePrint, AsksTheHostAboutEveryBitNumber) {
    BIT_STRING_BITNAME extremes[] = {
        {-1, "Minus One", "m1"}, {INT_MIN, "Lowest", "lo"}, {INT_MAX, "Highest", "hi"},
        {0, "Zero", "zero"},     {-8, "Minus Eight", "m8"}, {0, nullptr, nullptr},
    };
    bs.get_bit_answers = {{-1, 1}, {INT_MIN, 1}, {INT_MAX, 1}};
    EXPECT_EQ(ASN1_BIT_STRING_name_print(&out, &bs, extremes, 0), 1);
    EXPECT_EQ(out.text, "Minus One, Lowest, Highest\n");
    EXPECT_THAT(bits_asked(), ElementsAre(-1, INT_MIN, INT_MAX, 0, -8));
}

TEST_F(NamePrint, ANullTableNamesNoBits) {
    EXPECT_EQ(ASN1_BIT_STRING_name_print(&out, &bs, nullptr, 2), 1);
    EXPECT_THAT(bits_asked(), IsEmpty());
    EXPECT_EQ(out.text, "  \n");
}

TEST_F(NamePrint, TableOfOnlyTheTerminatorWritesAnEmptyLine) {
    BIT_STRING_BITNAME empty[] = {{0, nullptr, "zero"}};
    bs.get_bit_answers = {{0, 1}};
    EXPECT_EQ(ASN1_BIT_STRING_name_print(&out, &bs, empty, 3), 1);
    EXPECT_THAT(bits_asked(), IsEmpty());
    EXPECT_EQ(out.text, "   \n");
}

TEST_F(NamePrint, RejectedWritesAreStillAllMadeAndTheResultIsOne) {
    out.reject_writes = true;
    bs.get_bit_answers = {{0, 1}, {5, 1}};
    EXPECT_EQ(ASN1_BIT_STRING_name_print(&out, &bs, table, 2), 1);
    EXPECT_THAT(bits_asked(), ElementsAre(3, 0, 5, 3));
    EXPECT_EQ(text_written(), "  Zero, Five\n");
    EXPECT_EQ(out.text, "");
}

}  // namespace
