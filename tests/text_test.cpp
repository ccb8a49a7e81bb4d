// The tool's text buffer and its two quotings of outside bytes.

#include <string>

#include <gtest/gtest.h>

#include "failing_allocator.h"
#include "text/text.h"

namespace {

struct Quoting {
    const char *rule;
    std::string input;
    std::string json;
    std::string escaped;
};

TEST(Text, QuotesOutsideBytes) {
    const Quoting quotings[] = {
        {"plain ASCII stays", "05a0", "\"05a0\"", "05a0"},
        {"quote and backslash", "a\"b\\c", "\"a\\\"b\\\\c\"", "a\"b\\\\c"},
        {"control bytes", std::string("\x1b[2J\n\0", 6), "\"\\u001b[2J\\u000a\\u0000\"",
         "\\x1b[2J\\x0a\\x00"},
        {"DEL is a control", "\x7f", "\"\\u007f\"", "\\x7f"},
        {"two, three and four byte UTF-8 stay", "\xc3\xa9\xe2\x82\xac\xf0\x9f\x94\x91",
         "\"\xc3\xa9\xe2\x82\xac\xf0\x9f\x94\x91\"", "\xc3\xa9\xe2\x82\xac\xf0\x9f\x94\x91"},
        {"a character of several bytes ends a run before an escape", "caf\xc3\xa9\"\xe2\x82\xac",
         "\"caf\xc3\xa9\\\"\xe2\x82\xac\"", "caf\xc3\xa9\"\xe2\x82\xac"},
        {"C1 controls are controls", "\xc2\x9b", "\"\xc2\x9b\"", "\\xc2\\x9b"},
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
    };
    for (const Quoting &q : quotings) {
        struct text json = {}, escaped = {};
        EXPECT_TRUE(text_json_string(&json, q.input.data(), q.input.size()));
        EXPECT_TRUE(text_escaped(&escaped, q.input.data(), q.input.size()));
        EXPECT_EQ(std::string(json.data, json.length), q.json) << q.rule;
        EXPECT_EQ(std::string(escaped.data, escaped.length), q.escaped) << q.rule;
        text_free(&json);
        text_free(&escaped);
    }
}

// Quoted bytes end where the length says, even inside a character whose rest
// follows in memory: the cut part is ill-formed, never the whole character.
TEST(Text, ACharacterCutByTheLengthIsShownCut) {
    const std::string e_acute = "\xc3\xa9", euro = "\xe2\x82\xac", key = "\xf0\x9f\x94\x91";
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
        SCOPED_TRACE(::testing::Message() << "row " << &c - cases);
        struct text json = {}, escaped = {};
        EXPECT_TRUE(text_json_string(&json, c.bytes.data(), c.length));
        EXPECT_TRUE(text_escaped(&escaped, c.bytes.data(), c.length));
        EXPECT_EQ(std::string(json.data, json.length), c.json);
        EXPECT_EQ(std::string(escaped.data, escaped.length), c.escaped);
        text_free(&json);
        text_free(&escaped);
    }
}

TEST(Text, BuildsLongLinesAndKeepsMemoryOnClear) {
    struct text t = {};
    std::string expected;
    for (int i = 0; i < 1000; i++) {
        ASSERT_TRUE(text_printf(&t, "%d, ", i));
        expected += std::to_string(i) + ", ";
    }
    EXPECT_EQ(std::string(t.data, t.length), expected);
    EXPECT_EQ(t.data[t.length], '\0');
    text_clear(&t);
    EXPECT_EQ(t.length, 0U);
    EXPECT_STREQ(t.data, "");
    EXPECT_TRUE(text_puts(&t, "again"));
    EXPECT_STREQ(t.data, "again");
    text_free(&t);
}

TEST(Text, WritesNumbersInDecimal) {
    for (const unsigned long long number : {0ULL, 7ULL, 10ULL, 599ULL, ~0ULL}) {
        struct text t = {};
        ASSERT_TRUE(text_puts(&t, "at "));
        ASSERT_TRUE(text_decimal(&t, number));
        EXPECT_EQ(std::string(t.data, t.length), "at " + std::to_string(number));
        text_free(&t);
    }
}

TEST(Text, RunningOutOfMemoryKeepsWhatItHadAndRefusesTheRest) {
    struct text t = {};
    ASSERT_TRUE(text_puts(&t, "kept"));
    const std::string big(1000, 'x');
    {
        FailingAllocations failing(0);
        EXPECT_FALSE(text_puts(&t, big.c_str()));
    }
    EXPECT_TRUE(text_failed(&t));
    EXPECT_FALSE(text_puts(&t, "!")) << "a refused append refuses the rest of the line";
    EXPECT_STREQ(t.data, "kept");
    text_clear(&t);
    EXPECT_TRUE(text_puts(&t, "next line"));
    EXPECT_STREQ(t.data, "next line");
    text_free(&t);
}

}  // namespace
