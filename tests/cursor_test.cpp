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

// The pointer leads into the string's own storage and stays good only while the string lives and
// is not changed.
const unsigned char *octets(const std::string &der) {
    return reinterpret_cast<const unsigned char *>(der.data());
}

// A walk over one DER string, its record kept here.
struct Walk {
    // The string is copied before the cursor is started, because the cases pass temporaries and
    // the cursor points into the octets. The cursor is tied to this object's own string and
    // record, so a copied Walk would still work on the first one's; the tests use each in place.
    explicit Walk(const std::string &bytes) : der(bytes) {
        // Both pointers are the start of the string, so the offsets expected in these tests count
        // from its first octet, the outermost tag.
        cursor = der_start(&record, octets(der), octets(der), der.size());
    }
    std::string der;
    der_record record{};
    der_cursor cursor{};
};

// Taking an element does two things: the child cursor is set to the content alone, and the parent
// moves past the whole element. The parent can therefore go on before the child is read, and what
// is done with the child does not move it.
TEST(DerCursor, ReadsElementsInTurnIntoChildren) {
    Walk w(seq(tlv(0x02, hex("05")) + tlv(0x04, "ab")) + tlv(0x05, ""));
    der_cursor outer, number, octet_string;
    ASSERT_TRUE(der_take(&w.cursor, DER_SEQUENCE, &outer, "no SEQUENCE"));
    EXPECT_TRUE(der_peek(&w.cursor, DER_NULL)) << "the parent has moved past the SEQUENCE";
    ASSERT_TRUE(der_take_integer(&outer, &number, "no INTEGER"));
    // The child runs from at to end without the header: of 02 01 05 only the 05 is left.
    EXPECT_EQ(std::string(reinterpret_cast<const char *>(number.at),
                          static_cast<size_t>(number.end - number.at)),
              hex("05"));
    // Set to 1 beforehand, so that the call has to clear it. A missing optional element is a
    // success, and the cursor stays where it was: the OCTET STRING is still there for the next
    // call.
    int present = 1;
    ASSERT_TRUE(der_take_optional(&outer, DER_BOOLEAN, &octet_string, &present));
    EXPECT_FALSE(present);
    EXPECT_FALSE(der_more(&octet_string)) << "what is absent reads as empty";
    ASSERT_TRUE(der_take_optional(&outer, DER_OCTET_STRING, &octet_string, &present));
    EXPECT_TRUE(present);
    // The comparison is of content octets only. The cursor does not tell which tag it came from,
    // so the check passes here on the content of an OCTET STRING; the caller has to have taken the
    // right type.
    EXPECT_TRUE(der_is_oid(&octet_string, reinterpret_cast<const unsigned char *>("ab"), 2));
    EXPECT_TRUE(der_end(&outer, "more"));
    EXPECT_TRUE(der_skip(&w.cursor, DER_NULL, "no NULL"));
    EXPECT_TRUE(der_end(&w.cursor, "more"));
    EXPECT_FALSE(der_failed(&w.record));
}

// A BOOLEAN inside a SEQUENCE.
void boolean_in_sequence(der_cursor *c) {
    der_cursor s;
    int value = 0;
    der_take(c, DER_SEQUENCE, &s, "-");
    der_take_boolean(&s, DER_BOOLEAN, &value, "-");
}

// Where each failure points: the element found where another belongs, the
// element that lacks one, the element after the last one allowed.
TEST(DerCursor, AFailurePointsAtTheFaultyElementsFirstOctet) {
    const std::string inner = seq(tlv(0x02, hex("01")));
    // Offsets can be counted from the headers. The first row is 30 05 02 01 01 05 00, and the NULL
    // that stands where an OCTET STRING belongs is at 5. When nothing is left, there is no element
    // to point at, so the offset is that of the container: in 30 05 30 03 02 01 01 the inner
    // SEQUENCE at 2, not the end of the data.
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
        {"a BOOLEAN of two octets", seq(tlv(0x01, hex("ffff"))), boolean_in_sequence,
         "a BOOLEAN of other than one octet (X.690 8.2.1: a BOOLEAN is one octet)", 2},
        {"an empty BOOLEAN", seq(tlv(0x01, "")), boolean_in_sequence,
         "a BOOLEAN of other than one octet (X.690 8.2.1: a BOOLEAN is one octet)", 2},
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
        // The walks return nothing, so what they found is read from the record alone.
        c.walk(&w.cursor);
        ASSERT_TRUE(der_failed(&w.record));
        EXPECT_STREQ(w.record.failure.why, c.why);
        EXPECT_EQ(w.record.failure.offset, c.offset);
    }
}

// The INTEGERs and BOOLEANs that BER allows and DER does not are read, and
// noted at their first octet; DER's own are read without a word.
TEST(DerCursor, IntegersAndBooleansOutsideDerAreReadAndNoted) {
    const char *const not_shortest =
        "an INTEGER not in its shortest form (X.690 8.3.2: its first nine bits are neither all "
        "zero nor all one)";
    const char *const empty =
        "an INTEGER with no content (X.690 8.3.1: an INTEGER has at least one octet)";
    const char *const true_not_ff =
        "a BOOLEAN other than 00 and ff, read as TRUE (X.690 8.2.2; DER writes TRUE as ff, 11.1)";
    const char *const default_false =
        "a DEFAULT value encoded: FALSE (X.690 11.5: DER leaves out a value equal to its DEFAULT)";
    enum Read { kInteger, kBoolean, kDefaultFalse, kImplicitDefaultFalse };
    // An INTEGER of more than one octet is judged by its first nine bits. 0080 starts with eight
    // zeros and a one, so the 00 is needed to keep it positive; 007f starts with nine zeros and is
    // noted. Likewise ff7f is fine and ff80 is not. A BOOLEAN with DEFAULT FALSE is noted when it
    // is written as 00, and left alone when it is absent or ff.
    const struct {
        std::string content;  // hex; for kDefaultFalse, "" means absent
        const char *note;     // nullptr for none
        Read read;
        int value = 0;  // a BOOLEAN's
    } cases[] = {
        {"00", nullptr, kInteger},
        {"7f", nullptr, kInteger},
        {"0080", nullptr, kInteger},
        {"ff", nullptr, kInteger},
        {"ff7f", nullptr, kInteger},
        {"0100", nullptr, kInteger},
        {"", empty, kInteger},
        {"007f", not_shortest, kInteger},
        {"0000", not_shortest, kInteger},
        {"ff80", not_shortest, kInteger},
        {"ffff", not_shortest, kInteger},
        {"00", nullptr, kBoolean, 0},
        {"ff", nullptr, kBoolean, 1},
        {"01", true_not_ff, kBoolean, 1},
        {"80", true_not_ff, kBoolean, 1},
        {"", nullptr, kDefaultFalse, 0},
        {"ff", nullptr, kDefaultFalse, 1},
        {"00", default_false, kDefaultFalse, 0},
        {"7f", true_not_ff, kDefaultFalse, 1},
        {"00", default_false, kImplicitDefaultFalse, 0},
        {"ff", nullptr, kImplicitDefaultFalse, 1},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(std::to_string(c.read) + " " + c.content);
        // The implicit row carries a context tag in place of the BOOLEAN's own, so the reader has
        // to go by the identifier it is given.
        const unsigned identifier = c.read == kInteger                ? DER_INTEGER
                                    : c.read == kImplicitDefaultFalse ? DER_CONTEXT | 1
                                                                      : DER_BOOLEAN;
        // Empty content has two meanings in the table: an INTEGER with no content octets is still
        // encoded, as 02 00, while for a DEFAULT it stands for no element at all.
        const bool absent = c.read == kDefaultFalse && c.content.empty();
        // The NULL before it puts the element under test at offset 4, after two headers of two
        // octets each. The NULL after it shows whether exactly one element was used up, or none
        // when it is absent.
        Walk w(seq(tlv(0x05, "") +
                   (absent ? "" : tlv(static_cast<unsigned char>(identifier), hex(c.content))) +
                   tlv(0x05, "")));
        der_cursor s, integer;
        // Neither 0 nor 1, so a reader that leaves the value unset is found out, above all for the
        // absent DEFAULT, which must still give 0.
        int value = -1;
        ASSERT_TRUE(der_take(&w.cursor, DER_SEQUENCE, &s, "-"));
        der_in_part(&s, "part", 0);
        ASSERT_TRUE(der_skip(&s, DER_NULL, "-"));
        switch (c.read) {
            case kInteger:
                ASSERT_TRUE(der_take_integer(&s, &integer, "-"));
                // The content comes back as it was written: a superfluous leading octet is noted,
                // not removed.
                EXPECT_EQ(static_cast<size_t>(integer.end - integer.at), c.content.size() / 2);
                break;
            case kBoolean: ASSERT_TRUE(der_take_boolean(&s, identifier, &value, "-")); break;
            default: ASSERT_TRUE(der_take_default_false(&s, identifier, &value)); break;
        }
        if (c.read != kInteger) {
            EXPECT_EQ(value, c.value);
        }
        EXPECT_TRUE(der_skip(&s, DER_NULL, "-")) << "the walk goes on after it";
        EXPECT_FALSE(der_failed(&w.record));
        if (c.note == nullptr) {
            EXPECT_EQ(w.record.note_count, size_t{0});
            continue;
        }
        // The count is asserted first, so that notes[0] is looked at only when it was written by
        // this walk.
        ASSERT_EQ(w.record.note_count, size_t{1});
        EXPECT_STREQ(w.record.notes[0].why, c.note);
        EXPECT_EQ(w.record.notes[0].offset, size_t{4});
        EXPECT_STREQ(w.record.notes[0].part, "part");
    }
}

// After the first failure, any read of any cursor of the walk fails and the
// first failure stays as it was.
TEST(DerCursor, TheFirstFailureStopsEveryCursorOfTheWalk) {
    // The octets are 30 06 30 02 05 00 05 00 05 00, so the innermost NULL, where the failure will
    // be, is at 4. Each cursor used below still has an element it could read, which makes the
    // later refusals the work of the recorded failure alone.
    Walk w(seq(seq(tlv(0x05, "")) + tlv(0x05, "")) + tlv(0x05, ""));
    der_cursor outer, inner, copy;
    ASSERT_TRUE(der_take(&w.cursor, DER_SEQUENCE, &outer, "-"));
    ASSERT_TRUE(der_take(&outer, DER_SEQUENCE, &inner, "-"));
    // A copied cursor still reports to the same record, so it is stopped by a failure that another
    // cursor of the walk met.
    copy = w.cursor;
    EXPECT_FALSE(der_skip(&inner, DER_INTEGER, "no INTEGER"));
    EXPECT_FALSE(der_more(&outer));
    EXPECT_FALSE(der_peek(&outer, DER_NULL));
    EXPECT_FALSE(der_skip(&copy, DER_NULL, "-"));
    // Starts as 1 to show that the flag is cleared even when the call fails, so a caller that
    // looks only at the flag does not go on to an element that was never read.
    int present = 1;
    EXPECT_FALSE(der_take_optional(&outer, DER_NULL, &inner, &present));
    EXPECT_FALSE(present);
    EXPECT_FALSE(der_end(&w.cursor, "-")) << "even a cursor with nothing wrong";
    // Later failures are dropped. Otherwise a walk that ignores results would end with its last
    // complaint, far from the cause.
    der_fail(&w.cursor, "a later failure");
    der_fail_at(&outer, outer.at, "another");
    EXPECT_STREQ(w.record.failure.why, "no INTEGER");
    EXPECT_EQ(w.record.failure.offset, size_t{4});
}

// A part is a static name and a number, written into the record when it is
// needed, so that a walk's parts live on its stack.
void fail_in_point(der_cursor points, unsigned long point) {
    // The list is passed by value, so the caller's cursor does not move. dp is gone when the test
    // reads the record, which works because the part's text has been written into the record by
    // then, and not kept as a pointer to the cursor.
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
        // After the skip the list stands at the second SEQUENCE, at 6, and its content starts at
        // 8, where the failure is placed. The number is the caller's; nothing counts the points by
        // itself.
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
        // The failure is met on the list after its child was given another part, so the name
        // reported must be that of the cursor that failed, not the one set last.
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
    // Two more notes than there is room for: the first DER_NOTES are kept and two are only
    // counted. The one added after the skip makes three lost.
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
    // The last place still holds a note from the loop, so notes past the room do not overwrite
    // earlier ones.
    EXPECT_STREQ(w.record.notes[DER_NOTES - 1].why, "later");
    // a new walk on the record starts with none
    der_start(&w.record, octets(w.der), octets(w.der), w.der.size());
    EXPECT_EQ(w.record.note_count, size_t{0});
    EXPECT_EQ(w.record.notes_lost, size_t{0});
}

TEST(DerCursor, ARecoveredFailureLetsTheWalkGoOn) {
    // The OCTET STRING's content, 05 00, is itself DER, with its NULL at offset 4. This is the
    // usual case for recovery: an inner value that cannot be read while the elements around it
    // can.
    Walk w(seq(tlv(0x04, hex("0500")) + tlv(0x05, "")));
    der_cursor s, value;
    der_problem failure{};
    ASSERT_TRUE(der_take(&w.cursor, DER_SEQUENCE, &s, "-"));
    ASSERT_TRUE(der_take(&s, DER_OCTET_STRING, &value, "-"));
    EXPECT_FALSE(der_recover(&w.record, &failure)) << "nothing to recover";
    der_in_part(&value, "value", 0);
    EXPECT_FALSE(der_skip(&value, DER_INTEGER, "not an INTEGER"));
    // The failure moves to the caller's own struct and the record is cleared, so the caller has to
    // report it or turn it into a note, or it is lost.
    ASSERT_TRUE(der_recover(&w.record, &failure));
    EXPECT_STREQ(failure.why, "not an INTEGER");
    EXPECT_EQ(failure.offset, size_t{4});
    EXPECT_STREQ(failure.part, "value");
    EXPECT_FALSE(der_failed(&w.record));
    // The outer cursor passed the OCTET STRING when that was taken, so it goes on at the NULL
    // although its child stopped midway.
    EXPECT_TRUE(der_skip(&s, DER_NULL, "-"));
    EXPECT_TRUE(der_end(&s, "-"));
}

// Builds from the inside out, so the last header added is the outermost. A header takes two octets
// while what it holds is below 128 octets and three from there to 255, which the depth rows use
// for their offsets.
std::string nested(int levels, const std::string &inside) {
    std::string der = inside;
    for (int i = 0; i < levels; i++) der = seq(der);
    return der;
}

TEST(DerCheck, EveryHeaderAtEveryDepth) {
    // The place of a fault depends on what holds it. Inside a definite length the bad header
    // itself is named, as in 30 06 05 00 30 02 1f 80, at 6. Inside an indefinite one the end has
    // to be searched for first, so a fault met on the way is put at the element whose end is
    // sought: in 30 06 30 80 1f 80 00 00 at 2, not 4. The depth limit is reached by containers: a
    // NULL inside DER_MAX_DEPTH SEQUENCEs is accepted, one more SEQUENCE is not.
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
        {"BER lengths",
         hex("3080") + tlv(0x04, hex("0000")) + hex("3081") + "\x02" + hex("0500") + hex("0000"),
         nullptr},
        {"nested one deeper", nested(DER_MAX_DEPTH + 1, ""), "elements nested too deeply",
         size_t{2} * DER_MAX_DEPTH},
        {"nested far deeper: headers of three octets outside", nested(3 * DER_MAX_DEPTH, ""),
         "elements nested too deeply", size_t{3} * DER_MAX_DEPTH},
        {"an indefinite length on a primitive element", seq(hex("0480") + hex("0000")),
         "an indefinite length on a primitive element", 2},
        {"an indefinite length never closed", seq(hex("3080") + tlv(0x05, "")),
         "an indefinite length with no end-of-contents octets", 2},
        {"an end-of-contents marker with content", seq(hex("3080") + hex("000100")),
         "an end-of-contents marker with content", 2},
        {"a marker that closes nothing, after one that closes",
         hex("3080") + hex("0000") + hex("0000"), "bytes after the end of the element", 4},
        {"a bad header inside an indefinite length", seq(hex("3080") + hex("1f80") + hex("0000")),
         "a tag number with a leading zero", 2},
        {"nothing", "", "an element is missing"},
        {"bytes after the element", tlv(0x05, "") + hex("00"), "bytes after the end of the element",
         2},
        {"two elements", tlv(0x05, "") + tlv(0x05, ""), "bytes after the end of the element", 2},
        {"a bad header deep inside", seq(tlv(0x05, "") + seq(hex("1f80"))),
         "a tag number with a leading zero", 6},
        {"a length past its parent", seq(hex("3005") + hex("0500")),
         "a length past the end of what holds it", 2},
        {"the element's own header", hex("1f1e00"), "a tag number that fits in one octet", 0},
        {"an end-of-contents marker", seq(hex("0000")), "an end-of-contents marker", 2},
        {"an end-of-contents marker inside a definite length",
         seq(tlv(0x05, "") + seq(hex("0000") + tlv(0x05, ""))), "an end-of-contents marker", 6},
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
        // Kept to show that checking leaves the cursor at the start, so the same cursor can be
        // checked first and then walked.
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

// Every BER form of a length is noted once, at its element, in the part of
// the cursor checked; the elements inside an indefinite length are walked
// to its end-of-contents octets, and what follows it too.
TEST(DerCheck, NotesEachBerLengthAtItsElement) {
    const char *const long_form =
        "a length below 128 in the long form (X.690 10.1: DER writes a length in the fewest "
        "octets)";
    const char *const leading_zero =
        "a length with a leading zero octet (X.690 10.1: DER writes a length in the fewest octets)";
    const char *const indefinite =
        "an indefinite length (X.690 10.1: DER writes every length in the definite form)";
    // at 4 a SEQUENCE of indefinite length holding, at 6, another around a NULL, an OCTET
    // STRING of two zero octets and, at 16, one of length 81 01; at 22 a NULL of 82 00 00
    const std::string der = hex("3080") + hex("3080") + tlv(0x05, "") + hex("0000") +
                            tlv(0x04, hex("0000")) + hex("048101aa") + hex("0000");
    // Counted from the outermost tag: the first NULL is at 2, the outer indefinite SEQUENCE at 4
    // and the inner at 6, its NULL at 8 and its closing zeros at 10, the OCTET STRINGs at 12 and
    // 16, the outer closing zeros at 20, and the last NULL at 22.
    const std::string whole = seq(tlv(0x05, "") + der + hex("05820000"));
    Walk w(whole);
    der_in_part(&w.cursor, "value", 0);
    ASSERT_TRUE(der_check(&w.cursor));
    const struct {
        const char *why;
        size_t offset;
    } expected[] = {{indefinite, 4}, {indefinite, 6}, {long_form, 16}, {leading_zero, 22}};
    // An ASSERT, so that the loop does not read notes that were never made. The order matters as
    // well: notes come in the order of the octets, a container before what it holds.
    ASSERT_EQ(w.record.note_count, std::size(expected));
    for (size_t i = 0; i < std::size(expected); i++) {
        SCOPED_TRACE(i);
        EXPECT_STREQ(w.record.notes[i].why, expected[i].why);
        EXPECT_EQ(w.record.notes[i].offset, expected[i].offset);
        EXPECT_STREQ(w.record.notes[i].part, "value");
    }
    // the walk after it reads the same elements, without a second note
    der_cursor s, inner, octets;
    ASSERT_TRUE(der_take(&w.cursor, DER_SEQUENCE, &s, "-"));
    ASSERT_TRUE(der_skip(&s, DER_NULL, "-"));
    ASSERT_TRUE(der_take(&s, DER_SEQUENCE, &inner, "-"));
    ASSERT_TRUE(der_skip(&s, DER_NULL, "-"));
    ASSERT_TRUE(der_end(&s, "-"));
    // Skipping an element of indefinite length passes its end-of-contents octets too; otherwise
    // the next take would find 00 00 in place of the OCTET STRING.
    ASSERT_TRUE(der_skip(&inner, DER_SEQUENCE, "-"));
    ASSERT_TRUE(der_take(&inner, DER_OCTET_STRING, &octets, "-"));
    EXPECT_EQ(octets.end - octets.at, 2) << "zeros inside a definite length are its content";
    ASSERT_TRUE(der_take(&inner, DER_OCTET_STRING, &octets, "-"));
    EXPECT_EQ(octets.end - octets.at, 1);
    EXPECT_TRUE(der_end(&inner, "-")) << "the end-of-contents octets are no element";
    EXPECT_EQ(w.record.note_count, std::size(expected));
}

// The members of a PKCS #7 note their own defects: its record keeps quiet
// inside them, and takes their notes in front of its own when asked.
TEST(DerCursor, QuietRangesAndNotesOfAnotherWalk) {
    // Three NULLs, each with its zero length in the long form, 05 81 00, lie at 2, 5 and 8, so
    // each would be noted if nothing were quiet.
    Walk w(seq(hex("058100") + hex("058100") + hex("058100")));
    w.record.quiet[0][0] = octets(w.der) + 5;
    // The end is exclusive: the range covers 5 to 7, and the NULL that starts at 8 is noted again.
    // Both ends are pointers into the walk's own octets, not offsets.
    w.record.quiet[0][1] = octets(w.der) + 8;
    w.cursor = der_start(&w.record, octets(w.der), octets(w.der), w.der.size());
    ASSERT_TRUE(der_check(&w.cursor));
    ASSERT_EQ(w.record.note_count, size_t{2}) << "the quiet range outlasts der_start";
    EXPECT_EQ(w.record.notes[0].offset, size_t{2});
    EXPECT_EQ(w.record.notes[1].offset, size_t{8});
    // One place fewer than the record has, so that of the record's two notes one still fits and
    // the other is pushed out.
    der_problem others[DER_NOTES - 1] = {};
    for (size_t i = 0; i < std::size(others); i++) {
        others[i].why = "other";
        others[i].offset = 100 + i;
    }
    // The last argument is how many notes the other walk had already lost, which is added to this
    // record's own count.
    der_notes_first(&w.record, others, std::size(others), 2);
    ASSERT_EQ(w.record.note_count, size_t{DER_NOTES});
    EXPECT_EQ(w.record.notes_lost, size_t{2 + 1}) << "the other walk's lost, and one own";
    EXPECT_EQ(w.record.notes[0].offset, size_t{100});
    EXPECT_EQ(w.record.notes[DER_NOTES - 2].offset, size_t{100 + DER_NOTES - 2});
    // Of its own two notes the earlier one, at 2, keeps a place and the one at 8 is lost: the
    // order among them is unchanged and the room is cut off at the end.
    EXPECT_EQ(w.record.notes[DER_NOTES - 1].offset, size_t{2}) << "its own come after";
}

}  // namespace
