// The text library: its two quotings of outside bytes, decimal and formatted
// appends, and the characters of UTF-8, UTF-16 and UTF-32.

#include <new>
#include <string>
#include <string_view>

#include <gtest/gtest.h>

#include "failing_allocator.h"
#include "text/text.h"

namespace {

using bitnames::text::append_decimal;
using bitnames::text::append_escaped;
using bitnames::text::append_format;
using bitnames::text::append_json_string;

// One row of the quoting table: the same input goes through append_json_string and append_escaped,
// and each result is compared with its own column. The rule text is used only as the message of a
// failed comparison.
struct Quoting {
    const char *rule;
    // A std::string, not a C string, because an input may hold zero bytes. The control bytes row
    // passes its length, 6, so that the final \0 counts; built from the literal alone, the string
    // would end before it.
    std::string input;
    // The quotes around the value are part of the expected text. Each ill-formed part becomes one
    // U+FFFD (ef bf bd): the cut-short e2 82 yields one, while c0 af e0 80 af yields five, since
    // none of those bytes can join its neighbour.
    std::string json;
    // No quotes are added here, so a quote in the input stays bare and only the backslash is
    // doubled. Ill-formed bytes keep their values as \xNN, and C1 controls are escaped too, though
    // the JSON form lets them through.
    std::string escaped;
};

TEST(Text, QuotesOutsideBytes) {
    const Quoting quotings[] = {
        {"plain ASCII stays", "05a0", "\"05a0\"", "05a0"},
        {"quote and backslash", "a\"b\\c", "\"a\\\"b\\\\c\"", "a\"b\\\\c"},
        {"control bytes", std::string("\x1b[2J\n\0", 6), "\"\\u001b[2J\\u000a\\u0000\"",
         "\\x1b[2J\\x0a\\x00"},
        {"DEL is a control", "\x7f", "\"\\u007f\"", "\\x7f"},
        {"the controls end below the space", "\x1f ", "\"\\u001f \"", "\\x1f "},
        {"two, three and four byte UTF-8 stay", "\xc3\xa9\xe2\x82\xac\xf0\x9f\x94\x91",
         "\"\xc3\xa9\xe2\x82\xac\xf0\x9f\x94\x91\"", "\xc3\xa9\xe2\x82\xac\xf0\x9f\x94\x91"},
        {"a character of several bytes ends a run before an escape", "caf\xc3\xa9\"\xe2\x82\xac",
         "\"caf\xc3\xa9\\\"\xe2\x82\xac\"", "caf\xc3\xa9\"\xe2\x82\xac"},
        {"C1 controls are controls", "\xc2\x9b", "\"\xc2\x9b\"", "\\xc2\\x9b"},
        {"the C1 controls end below U+00A0", "\xc2\x9f\xc2\xa0", "\"\xc2\x9f\xc2\xa0\"",
         "\\xc2\\x9f\xc2\xa0"},
        {"a lone continuation byte", "a\x80z", "\"a\xef\xbf\xbdz\"", "a\\x80z"},
        {"a cut-short sequence is one ill-formed part", "\xe2\x82z", "\"\xef\xbf\xbdz\"",
         "\\xe2\\x82z"},
        {"a sequence cut by the end", "\xf0\x9f\x94", "\"\xef\xbf\xbd\"", "\\xf0\\x9f\\x94"},
        {"overlong forms are ill-formed, byte by byte", "\xc0\xaf\xe0\x80\xaf",
         "\"\xef\xbf\xbd\xef\xbf\xbd\xef\xbf\xbd\xef\xbf\xbd\xef\xbf\xbd\"",
         "\\xc0\\xaf\\xe0\\x80\\xaf"},
        {"surrogates are ill-formed", "\xed\xa0\x80", "\"\xef\xbf\xbd\xef\xbf\xbd\xef\xbf\xbd\"",
         "\\xed\\xa0\\x80"},
        {"nothing past U+10FFFF", "\xf4\x90\x80\x80",
         "\"\xef\xbf\xbd\xef\xbf\xbd\xef\xbf\xbd\xef\xbf\xbd\"", "\\xf4\\x90\\x80\\x80"},
        {"the largest code point stays", "\xf4\x8f\xbf\xbf", "\"\xf4\x8f\xbf\xbf\"",
         "\xf4\x8f\xbf\xbf"},
        {"bytes that never start a character", "\xff\xfe", "\"\xef\xbf\xbd\xef\xbf\xbd\"",
         "\\xff\\xfe"},
        {"f5 starts no character, even with three octets after it", "\xf5\x80\x80\x80",
         "\"\xef\xbf\xbd\xef\xbf\xbd\xef\xbf\xbd\xef\xbf\xbd\"", "\\xf5\\x80\\x80\\x80"},
    };
    for (const Quoting &q : quotings) {
        // Both strings start non-empty, so a function that overwrote its target instead of
        // appending would fail every row.
        std::string json = "before ", escaped = "before ";
        append_json_string(json, q.input);
        append_escaped(escaped, q.input);
        EXPECT_EQ(json, "before " + q.json) << q.rule;
        EXPECT_EQ(escaped, "before " + q.escaped) << q.rule;
    }
}

// Quoted bytes end where the length says, even inside a character whose rest
// follows in memory: the cut part is ill-formed, never the whole character.
TEST(Text, ACharacterCutByTheLengthIsShownCut) {
    const std::string e_acute = "\xc3\xa9", euro = "\xe2\x82\xac", key = "\xf0\x9f\x94\x91";
    // Here bytes holds whole characters and length says how many of those bytes are handed over.
    // In the last row, 3 takes both bytes of the first character and only the f0 of the second, so
    // the first stays and f0 alone is ill-formed.
    const struct {
        std::string bytes;
        size_t length;
        std::string json;
        std::string escaped;
    } cases[] = {
        {e_acute, 1, "\"\xef\xbf\xbd\"", "\\xc3"},
        {"a" + e_acute, 2, "\"a\xef\xbf\xbd\"", "a\\xc3"},
        {euro, 2, "\"\xef\xbf\xbd\"", "\\xe2\\x82"},
        {"ab" + euro, 4, "\"ab\xef\xbf\xbd\"", "ab\\xe2\\x82"},
        {key, 3, "\"\xef\xbf\xbd\"", "\\xf0\\x9f\\x94"},
        {e_acute + key, 3, "\"" + e_acute + "\xef\xbf\xbd\"", e_acute + "\\xf0"},
    };
    for (const auto &c : cases) {
        // The row number is pointer arithmetic on the array, which works only because c is a
        // reference to the element and not a copy.
        SCOPED_TRACE(::testing::Message() << "row " << &c - cases);
        // The cut is made on a view, not on the string, so the missing bytes still lie right after
        // the end: for the euro sign cut to 2, ac follows e2 82 in memory. A copied substring
        // would hide a read past the length.
        const std::string_view cut = std::string_view(c.bytes).substr(0, c.length);
        std::string json, escaped;
        append_json_string(json, cut);
        append_escaped(escaped, cut);
        EXPECT_EQ(json, c.json);
        EXPECT_EQ(escaped, c.escaped);
    }
}

TEST(Text, BuildsLongLinesAndKeepsMemoryOnClear) {
    std::string t;
    std::string expected;
    // A thousand appends bring the line to 4890 bytes (2890 digits and 2000 separator characters),
    // so it must grow several times without losing what it held.
    for (int i = 0; i < 1000; i++) {
        append_format(t, "%d, ", i);
        expected += std::to_string(i) + ", ";
    }
    EXPECT_EQ(t, expected);
    EXPECT_EQ(t.c_str()[t.size()], '\0');
    append_format(t, "%s|%-4s|%3d|%zu", "a", "b", 7, size_t{12});
    EXPECT_EQ(t.substr(expected.size()), "a|b   |  7|12");
    // Read before clear(), since the check below compares the capacity on both sides of it.
    const size_t capacity = t.capacity();
    t.clear();
    EXPECT_EQ(t.size(), 0U);
    EXPECT_EQ(t.capacity(), capacity) << "the memory is kept for the next line";
    append_format(t, "again");
    EXPECT_EQ(t, "again");
}

TEST(Text, WritesNumbersInDecimal) {
    // Zero must still give one digit, 10 and 599 have several, and ~0ULL, with all its bits set,
    // is the largest value of the type.
    for (const unsigned long long number : {0ULL, 7ULL, 10ULL, 599ULL, ~0ULL}) {
        std::string t = "at ";
        append_decimal(t, number);
        EXPECT_EQ(t, "at " + std::to_string(number));
    }
}

// Each character of UTF-8 read as it is, or refused with the length of its
// ill-formed part; of UTF-16BE and UTF-32BE, read or refused; and a code
// point written as UTF-8, one that is no scalar value as U+FFFD.
TEST(Text, ReadsAndWritesCharacters) {
    using bitnames::text::Char;
    // The span borrows the string's bytes without copying them, so the string must outlive it; the
    // table rows do. Its size comes from the string, so zero octets count.
    const auto octets = [](const std::string &s) {
        return std::span<const unsigned char>(reinterpret_cast<const unsigned char *>(s.data()),
                                              s.size());
    };
    const struct {
        std::string utf8;
        char32_t code_point;  // 0 when ill-formed
        // An ill-formed part runs as far as the bytes could still begin a character: e2 82 before
        // z gives 2, but e0 80 gives 1, because 80 cannot follow e0.
        size_t size;          // of the character, or of its ill-formed part
    } utf8[] = {
        {"a", U'a', 1},
        {"\xc3\xa9z", 0xe9, 2},
        {"\xe0\xa0\x80", 0x800, 3},
        {"\xef\xbf\xbf", 0xffff, 3},
        {"\xf4\x8f\xbf\xbf", 0x10ffff, 4},
        {"\x80", 0, 1},
        {"\xc0\xaf", 0, 1},
        {"\xe0\x80\xaf", 0, 1},
        {"\xed\xa0\x80", 0, 1},
        {"\xe2\x82z", 0, 2},
        {"\xf0\x9f\x94", 0, 3},
        {"\xf4\x90\x80\x80", 0, 1},
    };
    for (const auto &c : utf8) {
        SCOPED_TRACE(::testing::Message() << "UTF-8 row " << &c - utf8);
        const std::optional<Char> read = bitnames::text::utf8_char(octets(c.utf8));
        if (c.code_point == 0) {
            EXPECT_FALSE(read);
            EXPECT_EQ(bitnames::text::utf8_ill_formed_size(octets(c.utf8)), c.size);
            continue;
        }
        // An ASSERT, because the lines below dereference the optional, which must not be empty
        // then.
        ASSERT_TRUE(read);
        EXPECT_EQ(read->code_point, c.code_point);
        EXPECT_EQ(read->size, c.size);
    }
    // A surrogate pair worked through: d83d gives 3d shifted left by ten, f400; dd11 adds 111;
    // with 10000 added the result is 1f511. The refused rows include a lone half, halves in the
    // wrong order and too few octets.
    const struct {
        std::string octets;
        size_t size;
        char32_t code_point;  // 0 when none
        bool utf32;
    } wide[] = {
        {std::string("\x08\x00", 2), 2, 0x800, false},
        {std::string("\x00\x41\x00", 3), 2, U'A', false},
        {"\xd8\x3d\xdd\x11", 4, 0x1f511, false},
        {std::string("\xd8\x00\xdc\x00", 4), 4, 0x10000, false},
        {std::string("\x00", 1), 0, 0, false},
        {"\xd8\x3d", 0, 0, false},
        {std::string("\xd8\x3d\x00\x41", 4), 0, 0, false},
        {"\xdd\x11\xd8\x3d", 0, 0, false},
        {std::string("\xdc\x00\xdc\x00", 4), 0, 0, false},
        {"\xd8\x3d\xe0\x01", 0, 0, false},
        {std::string("\0\0\0A", 4), 4, U'A', true},
        {std::string("\x00\x10\xff\xff", 4), 4, 0x10ffff, true},
        {std::string("\x00\x11\x00\x00", 4), 0, 0, true},
        {std::string("\0\0\xd8\0", 4), 0, 0, true},
        {std::string("\0\0\0", 3), 0, 0, true},
    };
    for (const auto &c : wide) {
        SCOPED_TRACE(::testing::Message() << "wide row " << &c - wide);
        const std::optional<Char> read = c.utf32 ? bitnames::text::utf32_char(octets(c.octets))
                                                 : bitnames::text::utf16_char(octets(c.octets));
        // For these two encodings only the refusal is checked, so the size of a refused row is not
        // compared.
        if (c.code_point == 0) {
            EXPECT_FALSE(read);
            continue;
        }
        ASSERT_TRUE(read);
        EXPECT_EQ(read->code_point, c.code_point);
        EXPECT_EQ(read->size, c.size);
    }
    // The rows sit on both sides of each change in length: 7f and 80, 7ff and 800, ffff and 10000.
    // The last two, a surrogate and a value past 10ffff, must come out as U+FFFD.
    const struct {
        char32_t code_point;
        std::string utf8;
    } written[] = {
        {U'a', "a"},
        {0x7f, "\x7f"},
        {0x80, "\xc2\x80"},
        {0x7ff, "\xdf\xbf"},
        {0x800, "\xe0\xa0\x80"},
        {0xffff, "\xef\xbf\xbf"},
        {0x10000, "\xf0\x90\x80\x80"},
        {0x10ffff, "\xf4\x8f\xbf\xbf"},
        {0xd800, "\xef\xbf\xbd"},
        {0x110000, "\xef\xbf\xbd"},
    };
    for (const auto &c : written) {
        std::string out = "<";
        bitnames::text::append_utf8(out, c.code_point);
        // The cast makes the code point print as a hex number; C++20 deletes the output of a
        // char32_t to a narrow stream.
        EXPECT_EQ(out, "<" + c.utf8) << std::hex << static_cast<unsigned long>(c.code_point);
    }
}

// Nothing here catches a lack of memory: it reaches the caller, and what the
// line held before stays.
TEST(Text, RunningOutOfMemoryReachesTheCaller) {
    if (!BITNAMES_OPERATOR_NEW_REPLACED) GTEST_SKIP() << "operator new is the sanitizer's here";

    // Built before the failing scope, because it needs an allocation of its own. Its 1000
    // characters are far more than the short line has room for, so each append has to ask for
    // memory.
    const std::string big(1000, 'x');
    std::string line = "kept";
    {
        FailingAllocations failing(0);
        EXPECT_THROW(append_json_string(line, big), std::bad_alloc);
        EXPECT_THROW(append_escaped(line, big), std::bad_alloc);
        EXPECT_THROW(append_format(line, "%s", big.c_str()), std::bad_alloc);
    }
    // Compared after the scope has closed, so that the check itself may allocate. Only the first
    // four characters are compared: the test does not settle whether a failed append leaves part
    // of its own output behind them.
    EXPECT_EQ(line.substr(0, 4), "kept");
}

}  // namespace
