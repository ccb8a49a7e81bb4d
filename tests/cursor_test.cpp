// The DER cursor and its record: the first failure, where it points, the
// part it names, notes, and the check of every header of a tree.

#include <string>

#include <gtest/gtest.h>

#include "der/cursor.h"
#include "der_builder.h"

namespace {

using der_builder::hex;
using der_builder::seq;
using der_builder::tlv;

const unsigned char *octets(const std::string &der) {
    return reinterpret_cast<const unsigned char *>(der.data());
}

// A walk over one DER string, its record kept here.
struct Walk {
    explicit Walk(const std::string &bytes) : der(bytes) {
        cursor = der_start(&record, octets(der), octets(der), der.size());
    }
    std::string der;
    der_record record{};
    der_cursor cursor{};
};

TEST(DerCursor, ReadsElementsInTurnIntoChildren) {
    Walk w(seq(tlv(0x02, hex("05")) + tlv(0x04, "ab")) + tlv(0x05, ""));
    der_cursor outer, number, octet_string;
    ASSERT_TRUE(der_take(&w.cursor, DER_SEQUENCE, &outer, "no SEQUENCE"));
    EXPECT_TRUE(der_peek(&w.cursor, DER_NULL)) << "the parent has moved past the SEQUENCE";
    ASSERT_TRUE(der_take_integer(&outer, &number, "no INTEGER"));
    EXPECT_EQ(std::string(reinterpret_cast<const char *>(number.at),
                          static_cast<size_t>(number.end - number.at)),
              hex("05"));
    int present = 1;
    ASSERT_TRUE(der_take_optional(&outer, DER_BOOLEAN, &octet_string, &present));
    EXPECT_FALSE(present);
    EXPECT_FALSE(der_more(&octet_string)) << "what is absent reads as empty";
    ASSERT_TRUE(der_take_optional(&outer, DER_OCTET_STRING, &octet_string, &present));
    EXPECT_TRUE(present);
    EXPECT_TRUE(der_is_oid(&octet_string, reinterpret_cast<const unsigned char *>("ab"), 2));
    EXPECT_TRUE(der_end(&outer, "more"));
    EXPECT_TRUE(der_skip(&w.cursor, DER_NULL, "no NULL"));
    EXPECT_TRUE(der_end(&w.cursor, "more"));
    EXPECT_FALSE(der_failed(&w.record));
}

// The walks of one INTEGER or BOOLEAN inside a SEQUENCE.
void integer_in_sequence(der_cursor *c) {
    der_cursor s, i;
    der_take(c, DER_SEQUENCE, &s, "-");
    der_take_integer(&s, &i, "-");
}

void boolean_in_sequence(der_cursor *c) {
    der_cursor s;
    int value = 0;
    der_take(c, DER_SEQUENCE, &s, "-");
    der_take_boolean(&s, &value, "-");
}

// Where each failure points: the element found where another belongs, the
// element that lacks one, the element after the last one allowed.
TEST(DerCursor, AFailurePointsAtTheFaultyElementsFirstOctet) {
    const std::string inner = seq(tlv(0x02, hex("01")));
    const struct {
        const char *what;
        std::string der;
        void (*walk)(der_cursor *);
        const char *why;
        size_t offset;
    } cases[] = {
        {"another element", seq(tlv(0x02, hex("01")) + tlv(0x05, "")),
         [](der_cursor *c) {
             der_cursor s, i;
             der_take(c, DER_SEQUENCE, &s, "-");
             der_skip(&s, DER_INTEGER, "-");
             der_take(&s, DER_OCTET_STRING, &i, "no OCTET STRING");
         },
         "no OCTET STRING", 5},
        {"none left: its container", seq(seq(tlv(0x02, hex("01")))),
         [](der_cursor *c) {
             der_cursor s, t;
             der_take(c, DER_SEQUENCE, &s, "-");
             der_take(&s, DER_SEQUENCE, &t, "-");
             der_skip(&t, DER_INTEGER, "-");
             der_skip(&t, DER_NULL, "no NULL");
         },
         "no NULL", 2},
        {"one too many", seq(tlv(0x05, "") + tlv(0x05, "")),
         [](der_cursor *c) {
             der_cursor s;
             der_take(c, DER_SEQUENCE, &s, "-");
             der_skip(&s, DER_NULL, "-");
             der_end(&s, "more than one NULL");
         },
         "more than one NULL", 4},
        {"an empty container", seq(tlv(0x31, "")),
         [](der_cursor *c) {
             der_cursor s, set;
             der_take(c, DER_SEQUENCE, &s, "-");
             der_take(&s, DER_SET, &set, "-");
             if (der_more(&set) == 0) der_fail(&set, "an empty SET");
         },
         "an empty SET", 2},
        {"an INTEGER with no content", seq(tlv(0x02, "")), integer_in_sequence,
         "an INTEGER with no content", 2},
        {"an INTEGER with a needless 00", seq(tlv(0x02, hex("007f"))), integer_in_sequence,
         "an INTEGER not in its shortest form", 2},
        {"an INTEGER with a needless ff", seq(tlv(0x05, "") + tlv(0x02, hex("ff80"))),
         [](der_cursor *c) {
             der_cursor s, i;
             der_take(c, DER_SEQUENCE, &s, "-");
             der_skip(&s, DER_NULL, "-");
             der_take_integer(&s, &i, "-");
         },
         "an INTEGER not in its shortest form", 4},
        {"a BOOLEAN of 01", seq(tlv(0x01, hex("01"))), boolean_in_sequence,
         "a BOOLEAN that is neither 00 nor ff", 2},
        {"a BOOLEAN of two octets", seq(tlv(0x01, hex("ffff"))), boolean_in_sequence,
         "a BOOLEAN that is neither 00 nor ff", 2},
        {"at an element named", seq(tlv(0x05, "") + tlv(0x05, "")),
         [](der_cursor *c) {
             der_cursor s = *c;
             der_fail_at(&s, s.at + 4, "the second NULL");
         },
         "the second NULL", 4},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.what);
        Walk w(c.der);
        c.walk(&w.cursor);
        ASSERT_TRUE(der_failed(&w.record));
        EXPECT_STREQ(w.record.failure.why, c.why);
        EXPECT_EQ(w.record.failure.offset, c.offset);
    }
}

TEST(DerCursor, IntegersAndBooleansDerAccepts) {
    for (const char *content : {"00", "7f", "0080", "ff", "ff7f", "0100"}) {
        SCOPED_TRACE(content);
        Walk w(tlv(0x02, hex(content)));
        der_cursor i;
        EXPECT_TRUE(der_take_integer(&w.cursor, &i, "-"));
    }
    for (const auto &[content, value] : {std::pair{"00", 0}, std::pair{"ff", 1}}) {
        Walk w(tlv(0x01, hex(content)));
        int read = -1;
        EXPECT_TRUE(der_take_boolean(&w.cursor, &read, "-"));
        EXPECT_EQ(read, value);
    }
}

// After the first failure, any read of any cursor of the walk fails and the
// first failure stays as it was.
TEST(DerCursor, TheFirstFailureStopsEveryCursorOfTheWalk) {
    Walk w(seq(seq(tlv(0x05, "")) + tlv(0x05, "")) + tlv(0x05, ""));
    der_cursor outer, inner, copy;
    ASSERT_TRUE(der_take(&w.cursor, DER_SEQUENCE, &outer, "-"));
    ASSERT_TRUE(der_take(&outer, DER_SEQUENCE, &inner, "-"));
    copy = w.cursor;
    EXPECT_FALSE(der_skip(&inner, DER_INTEGER, "no INTEGER"));
    EXPECT_FALSE(der_more(&outer));
    EXPECT_FALSE(der_peek(&outer, DER_NULL));
    EXPECT_FALSE(der_skip(&copy, DER_NULL, "-"));
    int present = 1;
    EXPECT_FALSE(der_take_optional(&outer, DER_NULL, &inner, &present));
    EXPECT_FALSE(present);
    EXPECT_FALSE(der_end(&w.cursor, "-")) << "even a cursor with nothing wrong";
    der_fail(&w.cursor, "a later failure");
    der_fail_at(&outer, outer.at, "another");
    EXPECT_STREQ(w.record.failure.why, "no INTEGER");
    EXPECT_EQ(w.record.failure.offset, size_t{4});
}

// A part is a static name and a number, written into the record when it is
// needed, so that a walk's parts live on its stack.
void fail_in_point(der_cursor points, unsigned long point) {
    der_cursor dp;
    der_take(&points, DER_SEQUENCE, &dp, "-");
    der_in_part(&dp, "distribution point", point);
    der_fail(&dp, "out of place");
}

TEST(DerCursor, AFailureNamesThePartItIsIn) {
    const std::string der = seq(seq(tlv(0x05, "")) + seq(tlv(0x05, "")));
    {
        Walk w(der);
        der_cursor list;
        der_take(&w.cursor, DER_SEQUENCE, &list, "-");
        der_in_part(&list, "extension cRLDistributionPoints", 0);
        der_skip(&list, DER_SEQUENCE, "-");
        fail_in_point(list, 2);
        EXPECT_STREQ(w.record.failure.part, "distribution point 2");
        EXPECT_EQ(w.record.failure.offset, size_t{8});
    }
    {
        Walk w(der);
        der_cursor list, point;
        der_take(&w.cursor, DER_SEQUENCE, &list, "-");
        der_in_part(&list, "extension cRLDistributionPoints", 0);
        der_take(&list, DER_SEQUENCE, &point, "-");
        der_in_part(&point, "distribution point", 1);
        der_skip(&list, DER_INTEGER, "no INTEGER");
        EXPECT_STREQ(w.record.failure.part, "extension cRLDistributionPoints")
            << "a child's part is its own";
    }
    {
        Walk w(der);
        der_skip(&w.cursor, DER_SET, "no SET");
        EXPECT_STREQ(w.record.failure.part, "") << "outside every part";
    }
}

TEST(DerCursor, NotesKeepTheWalkGoingAndAreCountedPastTheirRoom) {
    Walk w(seq(tlv(0x05, "") + tlv(0x05, "")));
    der_cursor s;
    ASSERT_TRUE(der_take(&w.cursor, DER_SEQUENCE, &s, "-"));
    der_in_part(&s, "attribute", 3);
    for (size_t i = 0; i < DER_NOTES + 2; i++) der_note(&s, s.at, i == 0 ? "first" : "later");
    EXPECT_TRUE(der_skip(&s, DER_NULL, "-")) << "a note stops nothing";
    der_note(&s, s.at, "past the room");
    EXPECT_TRUE(der_skip(&s, DER_NULL, "-"));
    EXPECT_TRUE(der_end(&s, "-"));
    EXPECT_FALSE(der_failed(&w.record));
    EXPECT_EQ(w.record.note_count, size_t{DER_NOTES});
    EXPECT_EQ(w.record.notes_lost, size_t{3});
    EXPECT_STREQ(w.record.notes[0].why, "first");
    EXPECT_EQ(w.record.notes[0].offset, size_t{2});
    EXPECT_STREQ(w.record.notes[0].part, "attribute 3");
    EXPECT_STREQ(w.record.notes[DER_NOTES - 1].why, "later");
    // a new walk on the record starts with none
    der_start(&w.record, octets(w.der), octets(w.der), w.der.size());
    EXPECT_EQ(w.record.note_count, size_t{0});
    EXPECT_EQ(w.record.notes_lost, size_t{0});
}

TEST(DerCursor, ARecoveredFailureLetsTheWalkGoOn) {
    Walk w(seq(tlv(0x04, hex("0500")) + tlv(0x05, "")));
    der_cursor s, value;
    der_problem failure{};
    ASSERT_TRUE(der_take(&w.cursor, DER_SEQUENCE, &s, "-"));
    ASSERT_TRUE(der_take(&s, DER_OCTET_STRING, &value, "-"));
    EXPECT_FALSE(der_recover(&w.record, &failure)) << "nothing to recover";
    der_in_part(&value, "value", 0);
    EXPECT_FALSE(der_skip(&value, DER_INTEGER, "not an INTEGER"));
    ASSERT_TRUE(der_recover(&w.record, &failure));
    EXPECT_STREQ(failure.why, "not an INTEGER");
    EXPECT_EQ(failure.offset, size_t{4});
    EXPECT_STREQ(failure.part, "value");
    EXPECT_FALSE(der_failed(&w.record));
    EXPECT_TRUE(der_skip(&s, DER_NULL, "-"));
    EXPECT_TRUE(der_end(&s, "-"));
}

std::string nested(int levels, const std::string &inside) {
    std::string der = inside;
    for (int i = 0; i < levels; i++) der = seq(der);
    return der;
}

TEST(DerCheck, EveryHeaderAtEveryDepth) {
    const struct {
        const char *what;
        std::string der;
        const char *why;  // nullptr when accepted
        size_t offset = 0;
    } cases[] = {
        {"one element", seq(tlv(0x02, hex("01")) + seq(tlv(0x0c, "a"))), nullptr},
        {"other classes in either form",
         seq(tlv(0xa0, tlv(0x80, "")) + tlv(0x41, "") + tlv(0xe2, "")), nullptr},
        {"EXTERNAL and EMBEDDED PDV constructed", seq(tlv(0x28, "") + tlv(0x2b, "")), nullptr},
        {"nested as deep as allowed", nested(DER_MAX_DEPTH, tlv(0x05, "")), nullptr},
        {"nested deeper", nested(DER_MAX_DEPTH + 1, ""), "elements nested too deeply",
         size_t{2} * DER_MAX_DEPTH},
        {"nothing", "", "an element is missing"},
        {"bytes after the element", tlv(0x05, "") + hex("00"), "bytes after the end of the element",
         2},
        {"two elements", tlv(0x05, "") + tlv(0x05, ""), "bytes after the end of the element", 2},
        {"a bad header deep inside", seq(tlv(0x05, "") + seq(hex("3080") + hex("0000"))),
         "an indefinite length", 6},
        {"a length past its parent", seq(hex("3005") + hex("0500")),
         "a length past the end of what holds it", 2},
        {"the element's own header", hex("3081") + std::string(1, '\x05') + tlv(0x05, "") + "abc",
         "a length below 128 in the long form", 0},
        {"an end-of-contents marker", seq(hex("0000")), "an end-of-contents marker", 2},
        {"a primitive SEQUENCE", seq(hex("1000")), "a SEQUENCE or SET in the primitive form", 2},
        {"a primitive SET", seq(hex("1100")), "a SEQUENCE or SET in the primitive form", 2},
        {"a constructed string", seq(tlv(0x05, "") + tlv(0x24, tlv(0x04, "a"))),
         "a string or simple type in the constructed form", 4},
        {"a constructed high-numbered universal type", seq(hex("3f2100")),
         "a string or simple type in the constructed form", 2},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.what);
        Walk w(c.der);
        const der_cursor before = w.cursor;
        EXPECT_EQ(der_check(&w.cursor), c.why == nullptr ? 1 : 0);
        EXPECT_EQ(w.cursor.at, before.at) << "the check reads nothing off the cursor";
        if (c.why == nullptr) {
            EXPECT_FALSE(der_failed(&w.record));
            continue;
        }
        EXPECT_STREQ(w.record.failure.why, c.why);
        EXPECT_EQ(w.record.failure.offset, c.offset);
    }
}

}  // namespace
