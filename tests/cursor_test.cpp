// The DER cursor and its record: the first failure, where it points, the
// part it names, notes, and the check of every header of a tree.

#include <span>
#include <string>

#include <gtest/gtest.h>

#include "der/cursor.h"
#include "der_builder.h"

namespace {

using bitnames::Failure;
using bitnames::phrase;
using bitnames::der::Cursor;
using bitnames::der::Fault;
using bitnames::der::Record;
using bitnames::der::Tag;
using der_builder::hex;
using der_builder::seq;
using der_builder::tlv;

// The walks here fail for reasons of their own, which these enumerators
// stand for, each told from the others: any of the vocabulary serves.
constexpr Failure never = Failure::no_memory;  // where the walk is not to fail
// The constant passed to a read is what the record holds as `why` when that read fails, so a test
// can tell which read stopped the walk. Two equal values within one test would hide the wrong read
// failing.
constexpr Failure no_octet_string = Failure::missing_element;
constexpr Failure no_null = Failure::missing_length;
constexpr Failure no_integer = Failure::tag_cut_short;
constexpr Failure one_too_many = Failure::bytes_after_element;
constexpr Failure empty_set = Failure::end_of_contents_marker;
constexpr Failure second_null = Failure::past_end;
constexpr Failure later = Failure::tag_too_long;
constexpr Failure another = Failure::tag_leading_zero;
constexpr Failure first_note = Failure::ber_long_form;
constexpr Failure later_note = Failure::ber_leading_zero;
constexpr Failure past_the_room = Failure::ber_indefinite;
constexpr Failure other_walk = Failure::integer_empty;

// Gives a view, not a copy: the string must outlive each cursor that reads through it. A
// temporary, as in `is_oid(octets("ab"))`, lasts just to the end of that full expression.
std::span<const unsigned char> octets(const std::string &der) {
    return {reinterpret_cast<const unsigned char *>(der.data()), der.size()};
}

// A walk over one DER string, its record kept here.
struct Walk {
    // The record is started on the member `der`, not on the argument, which may be a temporary.
    // Both parameters of `start` get the same whole string here, so offsets count from its first
    // octet.
    explicit Walk(const std::string &bytes)
        : der(bytes), cursor(record.start(octets(der), octets(der))) {}
    // The order of these three members matters: they are initialised as declared, and `cursor` is
    // made from `record`, which is started on `der`. A copied or moved Walk would hold a cursor
    // still tied to the old one, so tests build it in place.
    std::string der;
    Record record;
    Cursor cursor;
};

// Copies what the cursor has not read yet. The length is passed along with the pointer, so zero
// octets in the content are kept rather than ending the string.
std::string bytes_of(const Cursor &c) {
    return {reinterpret_cast<const char *>(c.rest().data()), c.rest().size()};
}

TEST(DerCursor, ReadsElementsInTurnIntoChildren) {
    // The octets are 30 07, then 02 01 05 and 04 02 61 62 inside the SEQUENCE, then 05 00 beside
    // it. The child taken from the SEQUENCE and the parent cursor can then each be followed to an
    // end of its own.
    Walk w(seq(tlv(0x02, hex("05")) + tlv(0x04, "ab")) + tlv(0x05, ""));
    std::optional<Cursor> outer = w.cursor.take(Tag::sequence, never);
    ASSERT_TRUE(outer);
    EXPECT_TRUE(w.cursor.peek(Tag::null)) << "the parent has moved past the SEQUENCE";
    const std::optional<Cursor> number = outer->take_integer(never);
    ASSERT_TRUE(number);
    EXPECT_EQ(bytes_of(*number), hex("05"));
    // The next element is an OCTET STRING, so the optional BOOLEAN gives an empty result, reads
    // nothing and leaves the record without a failure. The OCTET STRING is still there for the
    // next call.
    EXPECT_FALSE(outer->take_optional(Tag::boolean)) << "what is absent is none";
    EXPECT_FALSE(w.record.failed());
    const std::optional<Cursor> octet_string = outer->take_optional(Tag::octet_string);
    ASSERT_TRUE(octet_string);
    // `is_oid` compares the content octets and never looks at the tag the cursor came from, so an
    // OCTET STRING holding "ab" will do. The shorter "a" shows that a matching prefix is not
    // enough.
    EXPECT_TRUE(octet_string->is_oid(octets("ab")));
    EXPECT_FALSE(octet_string->is_oid(octets("a")));
    EXPECT_TRUE(outer->end(never));
    EXPECT_TRUE(w.cursor.skip(Tag::null, never));
    EXPECT_TRUE(w.cursor.end(never));
    EXPECT_FALSE(w.record.failed());
}

// A BOOLEAN inside a SEQUENCE.
void boolean_in_sequence(Cursor &c) {
    // `value()` throws if the SEQUENCE is not there, which GoogleTest reports as a failed test, so
    // the helper needs no check of its own. The faulty BOOLEAN starts at 2, after the header of
    // the SEQUENCE.
    Cursor s = c.take(Tag::sequence, never).value();
    EXPECT_FALSE(s.take_boolean(Tag::boolean, never));
}

// Where each failure points: the element found where another belongs, the
// element that lacks one, the element after the last one allowed.
TEST(DerCursor, AFailurePointsAtTheFaultyElementsFirstOctet) {
    // Each row holds the octets, the walk that must fail on them, and the failure expected. For
    // "another element" the octets are 30 05 02 01 01 05 00: the INTEGER fills 2 to 4, so the NULL
    // found in place of an OCTET STRING is at 5.
    const struct {
        const char *what;
        std::string der;
        // A plain function pointer, so the lambdas in the table must capture nothing; they reach
        // the walk through the cursor passed by reference.
        void (*walk)(Cursor &);
        Failure why;
        size_t offset;
    } cases[] = {
        {"another element", seq(tlv(0x02, hex("01")) + tlv(0x05, "")),
         [](Cursor &c) {
             Cursor s = c.take(Tag::sequence, never).value();
             EXPECT_TRUE(s.skip(Tag::integer, never));
             EXPECT_FALSE(s.take(Tag::octet_string, no_octet_string));
         },
         no_octet_string, 5},
        {"none left: its container", seq(seq(tlv(0x02, hex("01")))),
         [](Cursor &c) {
             Cursor s = c.take(Tag::sequence, never).value();
             Cursor t = s.take(Tag::sequence, never).value();
             EXPECT_TRUE(t.skip(Tag::integer, never));
             // Nothing is left in `t`, so there is no next element to point at and the failure
             // falls back to the header of the inner SEQUENCE, at 2, rather than to the end of its
             // content.
             EXPECT_FALSE(t.skip(Tag::null, no_null));
         },
         no_null, 2},
        {"one too many", seq(tlv(0x05, "") + tlv(0x05, "")),
         [](Cursor &c) {
             Cursor s = c.take(Tag::sequence, never).value();
             EXPECT_TRUE(s.skip(Tag::null, never));
             EXPECT_FALSE(s.end(one_too_many));
         },
         one_too_many, 4},
        {"an empty container", seq(tlv(0x31, "")),
         [](Cursor &c) {
             Cursor s = c.take(Tag::sequence, never).value();
             Cursor set = s.take(Tag::set, never).value();
             // Finding no more elements is not a failure in itself; the walk decides that an empty
             // SET is wrong and says so with `fail`. As the SET has no element to blame, the
             // offset is that of its own header, 2.
             if (!set.more()) {
                 EXPECT_FALSE(set.fail(empty_set));
             }
         },
         empty_set, 2},
        {"a BOOLEAN of two octets", seq(tlv(0x01, hex("ffff"))), boolean_in_sequence,
         Failure::boolean_not_one_octet, 2},
        {"an empty BOOLEAN", seq(tlv(0x01, "")), boolean_in_sequence,
         Failure::boolean_not_one_octet, 2},
        {"at an element named", seq(tlv(0x05, "") + tlv(0x05, "")),
         [](Cursor &c) {
             Cursor s = c;
             // `fail_at` takes a pointer into the octets of the walk and turns it into an offset.
             // The copied cursor has read nothing, so its rest starts at 0, and 4 further on is
             // the second NULL of 30 04 05 00 05 00.
             EXPECT_FALSE(s.fail_at(s.rest().data() + 4, second_null));
         },
         second_null, 4},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.what);
        Walk w(c.der);
        c.walk(w.cursor);
        // An assertion rather than an expectation, because the lines below dereference the
        // failure, which is there only if the walk has failed.
        ASSERT_TRUE(w.record.failed());
        EXPECT_EQ(w.record.failure()->why, c.why) << phrase(w.record.failure()->why);
        EXPECT_EQ(w.record.failure()->offset, c.offset);
    }
    EXPECT_EQ(phrase(Failure::boolean_not_one_octet),
              "a BOOLEAN of other than one octet (X.690 8.2.1: a BOOLEAN is one octet)");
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
    // Chooses the method under test for a row. The implicit kind goes through `take_default_false`
    // like the plain one, but with a context tag in place of the BOOLEAN tag.
    enum Read { kInteger, kBoolean, kDefaultFalse, kImplicitDefaultFalse };
    // The INTEGER rows come in pairs about the first nine bits. In 0080 they are eight zeros and a
    // one, so the zero octet is needed to keep the value positive and no note is due; in 007f all
    // nine are zero, so it is noted. Likewise ff7f has a zero as its ninth bit and passes quietly,
    // while ff80 has nine ones.
    const struct {
        std::string content;  // hex; for kDefaultFalse, "" means absent
        const char *note;     // nullptr for none
        Read read;
        // False by default, so that the INTEGER rows, which have no BOOLEAN to compare, can leave
        // it out.
        bool value = false;  // a BOOLEAN's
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
        {"00", nullptr, kBoolean, false},
        {"ff", nullptr, kBoolean, true},
        {"01", true_not_ff, kBoolean, true},
        {"80", true_not_ff, kBoolean, true},
        {"", nullptr, kDefaultFalse, false},
        {"ff", nullptr, kDefaultFalse, true},
        {"00", default_false, kDefaultFalse, false},
        {"7f", true_not_ff, kDefaultFalse, true},
        {"00", default_false, kImplicitDefaultFalse, false},
        {"ff", nullptr, kImplicitDefaultFalse, true},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(std::to_string(c.read) + " " + c.content);
        const Tag tag = c.read == kInteger                ? Tag::integer
                        : c.read == kImplicitDefaultFalse ? bitnames::der::context(1)
                                                          : Tag::boolean;
        // Empty content means two things: for an INTEGER an element of length zero, which is
        // encoded and noted, and for `kDefaultFalse` no element at all.
        const bool absent = c.read == kDefaultFalse && c.content.empty();
        // The NULL in front puts the element at 4 (two octets of SEQUENCE header, two of NULL), so
        // a note there can't be mistaken for one at the start of the container. The NULL behind
        // shows that the read stopped exactly at the end of the element.
        Walk w(seq(tlv(0x05, "") + (absent ? "" : tlv(bitnames::der::octet(tag), hex(c.content))) +
                   tlv(0x05, "")));
        std::optional<Cursor> s = w.cursor.take(Tag::sequence, never);
        ASSERT_TRUE(s);
        // The part has to be set before the read: a note takes the part its cursor is in at the
        // time.
        s->in_part("part");
        ASSERT_TRUE(s->skip(Tag::null, never));
        std::optional<bool> value;
        switch (c.read) {
            case kInteger: {
                const std::optional<Cursor> integer = s->take_integer(never);
                ASSERT_TRUE(integer);
                // Two hex digits make one octet, so this compares octet counts. A superfluous
                // leading octet stays in the content: 007f is handed over as two octets, not cut
                // to one.
                EXPECT_EQ(integer->rest().size(), c.content.size() / 2);
                break;
            }
            case kBoolean: value = s->take_boolean(tag, never); break;
            // There is no failure to pass here, since an absent element is a valid answer: it
            // reads as FALSE.
            default: value = s->take_default_false(tag); break;
        }
        if (c.read != kInteger) {
            // Tests whether there is a value, not what it is: an optional holding FALSE passes.
            // The value itself is compared on the next line.
            ASSERT_TRUE(value);
            EXPECT_EQ(*value, c.value);
        }
        EXPECT_TRUE(s->skip(Tag::null, never)) << "the walk goes on after it";
        EXPECT_FALSE(w.record.failed());
        if (c.note == nullptr) {
            EXPECT_EQ(w.record.notes().size(), size_t{0});
            continue;
        }
        ASSERT_EQ(w.record.notes().size(), size_t{1});
        EXPECT_EQ(phrase(w.record.notes()[0].why), c.note);
        EXPECT_EQ(w.record.notes()[0].offset, size_t{4});
        EXPECT_EQ(w.record.notes()[0].part(), "part");
    }
}

// After the first failure, any read of any cursor of the walk fails and the
// first failure stays as it was.
TEST(DerCursor, TheFirstFailureStopsEveryCursorOfTheWalk) {
    Walk w(seq(seq(tlv(0x05, "")) + tlv(0x05, "")) + tlv(0x05, ""));
    std::optional<Cursor> outer = w.cursor.take(Tag::sequence, never);
    ASSERT_TRUE(outer);
    std::optional<Cursor> inner = outer->take(Tag::sequence, never);
    ASSERT_TRUE(inner);
    // Made before the failure, when `w.cursor` had already moved past the outer SEQUENCE, so it
    // stands at the last NULL. Skipping that NULL would succeed if failure were kept per cursor
    // instead of in the record the cursors share.
    Cursor copy = w.cursor;
    EXPECT_FALSE(inner->skip(Tag::integer, no_integer));
    // `outer` still has a NULL unread at 6, so without the failure `more` and `peek` would both be
    // true. Loops that run while there is more therefore end once the walk has failed.
    EXPECT_FALSE(outer->more());
    EXPECT_FALSE(outer->peek(Tag::null));
    EXPECT_FALSE(copy.skip(Tag::null, never));
    EXPECT_FALSE(outer->take_optional(Tag::null));
    EXPECT_FALSE(outer->skip_optional(Tag::null));
    // An empty optional, not FALSE: with no failure the BOOLEAN would merely be absent and the
    // result would hold a value. A caller must tell the two apart before using what it gets.
    EXPECT_FALSE(outer->take_default_false(Tag::boolean));
    EXPECT_FALSE(outer->take_element(never));
    EXPECT_FALSE(w.cursor.end(never)) << "even a cursor with nothing wrong";
    EXPECT_FALSE(w.cursor.fail(later));
    EXPECT_FALSE(outer->fail_at(outer->rest().data(), another));
    EXPECT_EQ(w.record.failure()->why, no_integer);
    // The octets start 30 06 30 02 05 00, so the NULL that `inner` met in place of an INTEGER is
    // at 4. The calls to `fail` and `fail_at` above left neither their reason nor their place.
    EXPECT_EQ(w.record.failure()->offset, size_t{4});
}

// A part is a static name and a number, written out when it is asked for, so
// that a walk's parts live on its stack.
void fail_in_point(Cursor points, unsigned long point) {
    // `points` is a copy, so taking from it doesn't move the caller's list. The part is set on the
    // element taken, and the record must still be able to write it out after this function has
    // returned and `dp` is gone.
    std::optional<Cursor> dp = points.take(Tag::sequence, never);
    ASSERT_TRUE(dp);
    dp->in_part("distribution point", point);
    // Nothing of `dp` has been read, so the failure points at its first element. The outer header
    // takes 2 octets, the first point 4 and the header of the second 2, which puts it at 8.
    dp->fail(later);
}

TEST(DerCursor, AFailureNamesThePartItIsIn) {
    const std::string der = seq(seq(tlv(0x05, "")) + seq(tlv(0x05, "")));
    {
        Walk w(der);
        Cursor list = w.cursor.take(Tag::sequence, never).value();
        list.in_part("extension cRLDistributionPoints");
        EXPECT_TRUE(list.skip(Tag::sequence, never));
        fail_in_point(list, 2);
        EXPECT_EQ(w.record.failure()->part(), "distribution point 2");
        EXPECT_EQ(w.record.failure()->offset, size_t{8});
    }
    {
        Walk w(der);
        Cursor list = w.cursor.take(Tag::sequence, never).value();
        list.in_part("extension cRLDistributionPoints");
        Cursor point = list.take(Tag::sequence, never).value();
        point.in_part("distribution point", 1);
        // The list has passed its first point and finds a SEQUENCE at 6. Naming a part on `point`
        // after it was taken must not change the part of the cursor it came from.
        EXPECT_FALSE(list.skip(Tag::integer, no_integer));
        EXPECT_EQ(w.record.failure()->part(), "extension cRLDistributionPoints")
            << "a child's part is its own";
    }
    {
        Walk w(der);
        EXPECT_FALSE(w.cursor.skip(Tag::set, no_integer));
        EXPECT_EQ(w.record.failure()->part(), "") << "outside every part";
    }
    {
        Walk w(der);
        Cursor list = w.cursor.take(Tag::sequence, never).value();
        list.in_part("extension cRLDistributionPoints");
        // An empty name takes the cursor out of its part, so the failure below is reported as one
        // outside every part would be.
        list.in_part({});
        EXPECT_FALSE(list.skip(Tag::integer, no_integer));
        EXPECT_EQ(w.record.failure()->part(), "") << "a part left";
    }
}

TEST(DerCursor, NotesKeepTheWalkGoingAndAreCountedPastTheirRoom) {
    Walk w(seq(tlv(0x05, "") + tlv(0x05, "")));
    Cursor s = w.cursor.take(Tag::sequence, never).value();
    s.in_part("attribute", 3);
    // Two notes more than the record has room for. The first has a reason of its own, so the
    // checks below can tell that the earliest notes are kept and the latest are dropped.
    for (size_t i = 0; i < Record::kept_notes + 2; i++) {
        s.note(s.rest().data(), i == 0 ? first_note : later_note);
    }
    EXPECT_TRUE(s.skip(Tag::null, never)) << "a note stops nothing";
    s.note(s.rest().data(), past_the_room);
    EXPECT_TRUE(s.skip(Tag::null, never));
    EXPECT_TRUE(s.end(never));
    EXPECT_FALSE(w.record.failed());
    ASSERT_EQ(w.record.notes().size(), Record::kept_notes);
    // Two lost in the loop and one more from the note made after the first NULL was skipped. A
    // lost note is counted but leaves no other trace.
    EXPECT_EQ(w.record.notes_lost(), size_t{3});
    EXPECT_EQ(w.record.notes()[0].why, first_note);
    EXPECT_EQ(w.record.notes()[0].offset, size_t{2});
    EXPECT_EQ(w.record.notes()[0].part(), "attribute 3");
    EXPECT_EQ(w.record.notes()[Record::kept_notes - 1].why, later_note);
    // a new walk on the record starts with none
    w.record.start(octets(w.der), octets(w.der));
    // `start` has to clear both the notes and the count of those lost, or a record used for a
    // second walk would report defects of the first.
    EXPECT_EQ(w.record.notes().size(), size_t{0});
    EXPECT_EQ(w.record.notes_lost(), size_t{0});
}

TEST(DerCursor, ARecoveredFailureLetsTheWalkGoOn) {
    Walk w(seq(tlv(0x04, hex("0500")) + tlv(0x05, "")));
    Cursor s = w.cursor.take(Tag::sequence, never).value();
    // Taking the OCTET STRING moves `s` past it at once, to the NULL at 6. That is why `s` can go
    // on later, whatever becomes of the walk inside `value`.
    Cursor value = s.take(Tag::octet_string, never).value();
    EXPECT_FALSE(w.record.recover()) << "nothing to recover";
    value.in_part("value");
    EXPECT_FALSE(value.skip(Tag::integer, no_integer));
    // Hands the failure over and clears it from the record, so the caller now holds the only
    // account of it. Its offset, 4, is the first octet of the content: 30 06 04 02 come before it.
    const std::optional<Fault> failure = w.record.recover();
    ASSERT_TRUE(failure);
    EXPECT_EQ(failure->why, no_integer);
    EXPECT_EQ(failure->offset, size_t{4});
    EXPECT_EQ(failure->part(), "value");
    EXPECT_FALSE(w.record.failed());
    EXPECT_TRUE(s.skip(Tag::null, never));
    EXPECT_TRUE(s.end(never));
}

// A fault made elsewhere fails the walk as it is, unless it has failed.
TEST(DerCursor, AFaultOfAnotherWalkFailsThisOne) {
    Walk w(seq(tlv(0x05, "")));
    // The fields are the reason, the offset, the name of the part and its number. The offset is
    // kept as given, not worked out from the octets of this walk, and the number 0 means that the
    // name is written alone.
    w.record.fail(Fault{other_walk, 7, "subject", 0});
    ASSERT_TRUE(w.record.failed());
    EXPECT_EQ(w.record.failure()->why, other_walk);
    EXPECT_EQ(w.record.failure()->offset, size_t{7});
    EXPECT_EQ(w.record.failure()->part(), "subject");
    EXPECT_FALSE(w.cursor.skip(Tag::sequence, never));
    w.record.fail(Fault{later, 1, {}, 0});
    EXPECT_EQ(w.record.failure()->why, other_walk) << "the first stands";
    EXPECT_EQ(w.record.at(w.record.failure()->offset), octets(w.der).data() + 7);
}

// Wraps from the inside out, so `levels` SEQUENCEs surround `inside`. Each header is two octets
// while the content is below 128 octets and three from 128 to 255, which decides the offsets of
// the rows on depth.
std::string nested(size_t levels, const std::string &inside) {
    std::string der = inside;
    for (size_t i = 0; i < levels; i++) der = seq(der);
    return der;
}

TEST(DerCheck, EveryHeaderAtEveryDepth) {
    constexpr size_t max_depth = bitnames::der::max_depth;
    // The depth rows turn on the SEQUENCE that is one too many. With `max_depth` SEQUENCEs around
    // a NULL all is well, as the NULL opens no further level; one more SEQUENCE fails, and it
    // starts after `max_depth` headers of two octets, at 2 * `max_depth`. In the far deeper row
    // those outer headers have three octets each, hence 3 * `max_depth`.
    const struct {
        const char *what;
        std::string der;
        const char *why;  // nullptr when accepted
        // Rows that are accepted leave this out, and so does "nothing": with no octets at all, the
        // missing element is reported at 0.
        size_t offset = 0;
    } cases[] = {
        {"one element", seq(tlv(0x02, hex("01")) + seq(tlv(0x0c, "a"))), nullptr},
        {"other classes in either form",
         seq(tlv(0xa0, tlv(0x80, "")) + tlv(0x41, "") + tlv(0xe2, "")), nullptr},
        {"EXTERNAL and EMBEDDED PDV constructed", seq(tlv(0x28, "") + tlv(0x2b, "")), nullptr},
        {"nested as deep as allowed", nested(max_depth, tlv(0x05, "")), nullptr},
        {"BER lengths",
         hex("3080") + tlv(0x04, hex("0000")) + hex("3081") + "\x02" + hex("0500") + hex("0000"),
         nullptr},
        {"nested one deeper", nested(max_depth + 1, ""), "elements nested too deeply",
         size_t{2} * max_depth},
        {"nested far deeper: headers of three octets outside", nested(3 * max_depth, ""),
         "elements nested too deeply", size_t{3} * max_depth},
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
        // `check` walks ahead of the real reading, so it must leave the cursor where it was; both
        // the start and the size of the rest are compared with this copy.
        const Cursor before = w.cursor;
        EXPECT_EQ(w.cursor.check(), c.why == nullptr);
        EXPECT_EQ(w.cursor.rest().data(), before.rest().data())
            << "the check reads nothing off the cursor";
        EXPECT_EQ(w.cursor.rest().size(), before.rest().size());
        if (c.why == nullptr) {
            EXPECT_FALSE(w.record.failed());
            continue;
        }
        ASSERT_TRUE(w.record.failed());
        EXPECT_EQ(phrase(w.record.failure()->why), c.why);
        EXPECT_EQ(w.record.failure()->offset, c.offset);
    }
}

// An empty cursor taken from an element lacks the one element: the failure
// points at that element, not at the end of its content.
TEST(DerCheck, AnEmptyContentLacksItsElementAtItsContainer) {
    Walk w(seq(tlv(0x05, "") + tlv(0x04, "")));
    Cursor s = w.cursor.take(Tag::sequence, never).value();
    ASSERT_TRUE(s.skip(Tag::null, never));
    // The octets are 30 04 05 00 04 00: the OCTET STRING starts at 4 and its empty content would
    // be at 6, the end of the input. The expected offset of 4 tells the two apart.
    const Cursor empty = s.take(Tag::octet_string, never).value();
    EXPECT_FALSE(empty.check());
    EXPECT_EQ(w.record.failure()->why, Failure::missing_element);
    EXPECT_EQ(w.record.failure()->offset, size_t{4});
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
    // The last NULL, 05 82 00 00, has a length of two octets, both zero, so it is noted for its
    // leading zero. It follows the indefinite SEQUENCE, so its note also shows that the check
    // found the right end-of-contents octets.
    const std::string whole = seq(tlv(0x05, "") + der + hex("05820000"));
    Walk w(whole);
    w.cursor.in_part("value");
    ASSERT_TRUE(w.cursor.check());
    const struct {
        const char *why;
        size_t offset;
    } expected[] = {{indefinite, 4}, {indefinite, 6}, {long_form, 16}, {leading_zero, 22}};
    // The notes come in the order of the headers, an outer element before those inside it. The
    // count is asserted first, since the loop indexes the notes by the size of the table.
    ASSERT_EQ(w.record.notes().size(), std::size(expected));
    for (size_t i = 0; i < std::size(expected); i++) {
        SCOPED_TRACE(i);
        EXPECT_EQ(phrase(w.record.notes()[i].why), expected[i].why);
        EXPECT_EQ(w.record.notes()[i].offset, expected[i].offset);
        EXPECT_EQ(w.record.notes()[i].part(), "value");
    }
    // the walk after it reads the same elements, without a second note
    std::optional<Cursor> s = w.cursor.take(Tag::sequence, never);
    ASSERT_TRUE(s);
    ASSERT_TRUE(s->skip(Tag::null, never));
    // The content of `inner` must stop before its end-of-contents octets while `s` moves past
    // them; otherwise the NULL at 22 would not be the next element of `s`.
    std::optional<Cursor> inner = s->take(Tag::sequence, never);
    ASSERT_TRUE(inner);
    ASSERT_TRUE(s->skip(Tag::null, never));
    ASSERT_TRUE(s->end(never));
    // Skips the nested SEQUENCE of indefinite length from 6 to 11, its own end-of-contents octets
    // at 10 included, so that the OCTET STRING at 12 comes next.
    ASSERT_TRUE(inner->skip(Tag::sequence, never));
    std::optional<Cursor> octet_string = inner->take(Tag::octet_string, never);
    ASSERT_TRUE(octet_string);
    EXPECT_EQ(octet_string->rest().size(), 2U) << "zeros inside a definite length are its content";
    octet_string = inner->take(Tag::octet_string, never);
    ASSERT_TRUE(octet_string);
    EXPECT_EQ(octet_string->rest().size(), 1U);
    EXPECT_TRUE(inner->end(never)) << "the end-of-contents octets are no element";
    EXPECT_EQ(w.record.notes().size(), std::size(expected));
}

// What a cursor read, from a copy of it: an element taken whole, in the
// copy's part; of itself, nothing.
TEST(DerCursor, UpToALaterCursorIsWhatItRead) {
    Walk w(seq(tlv(0x05, "") + tlv(0x02, hex("01"))));
    Cursor s = w.cursor.take(Tag::sequence, never).value();
    // The copy marks where reading began; it must be made before the read. `s` itself is in no
    // part, so the name "token" found below can only have come from the copy.
    Cursor from = s;
    from.in_part("token");
    ASSERT_TRUE(s.take_element(never));
    // The range runs from where `from` stands to where `s` now stands, 2 up to 4. It includes the
    // header, unlike a cursor from `take`, so the NULL can be read from it again as an element.
    const Cursor read = from.up_to(s);
    EXPECT_EQ(bytes_of(read), tlv(0x05, ""));
    EXPECT_FALSE(from.up_to(from).more());
    Cursor again = read;
    EXPECT_TRUE(again.skip(Tag::null, never));
    EXPECT_TRUE(again.end(never));
    Cursor failing = read;
    EXPECT_FALSE(failing.skip(Tag::integer, no_integer));
    EXPECT_EQ(w.record.failure()->part(), "token");
    EXPECT_EQ(w.record.failure()->offset, size_t{2});
}

// The members of a PKCS #7 note their own defects: its record keeps quiet
// inside them, and takes their notes in front of its own when asked.
TEST(DerCursor, QuietRangesAndNotesOfAnotherWalk) {
    Walk w(seq(hex("058100") + hex("058100") + hex("058100")));
    // The three NULLs, each 05 81 00, start at 2, 5 and 8, and this range covers just the middle
    // one. It is a view into `w.der`, which the record does not own.
    w.record.quiet[0] = octets(w.der).subspan(5, 3);
    // The constructor of Walk had started the record before the range was set, so it is started
    // again here, and the cursor is replaced by the one that `start` returns.
    w.cursor = w.record.start(octets(w.der), octets(w.der));
    ASSERT_TRUE(w.cursor.check());
    ASSERT_EQ(w.record.notes().size(), size_t{2}) << "the quiet range outlasts start";
    EXPECT_EQ(w.record.notes()[0].offset, size_t{2});
    EXPECT_EQ(w.record.notes()[1].offset, size_t{8});
    // One less than the room, so that with the two notes of the check there is exactly one too
    // many. The offsets from 100 up are unlike those of this walk and show both where a note came
    // from and its order.
    Fault others[Record::kept_notes - 1] = {};
    for (size_t i = 0; i < std::size(others); i++) {
        others[i].why = other_walk;
        others[i].offset = 100 + i;
    }
    // The second argument is how many notes the other walk had already lost; it is added to what
    // this record loses by making room.
    w.record.notes_first(others, 2);
    ASSERT_EQ(w.record.notes().size(), Record::kept_notes);
    EXPECT_EQ(w.record.notes_lost(), size_t{2 + 1}) << "the other walk's lost, and one own";
    EXPECT_EQ(w.record.notes()[0].offset, size_t{100});
    EXPECT_EQ(w.record.notes()[0].why, other_walk);
    // The others fill the places from 0 to `kept_notes` - 2, the last of them with offset 100 +
    // `kept_notes` - 2. That leaves one place for the walk's own note at 2, and the one at 8 is
    // dropped and counted.
    EXPECT_EQ(w.record.notes()[Record::kept_notes - 2].offset,
              size_t{100 + Record::kept_notes - 2});
    EXPECT_EQ(w.record.notes()[Record::kept_notes - 1].offset, size_t{2}) << "its own come after";
}

}  // namespace
