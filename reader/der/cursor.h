/*
 * A cursor over DER elements, in the manner of Go's cryptobyte: each read
 * takes the next element of the cursor when it is what was asked for and
 * gives a cursor over its content (or its value). A walk writes one function
 * per ASN.1 production and lets every read fail: the cursors of one walk
 * share one Record, which keeps the first failure (what is wrong, the offset
 * of the faulty element's first octet, the part of the object it is in), and
 * after it every read of any of those cursors fails too, so that no failure
 * is ever carried outward by hand. The record also keeps notes: defects that
 * do not stop the walk, which a strict caller may refuse (x509.h).
 *
 * Headers are read by read (der.h), and by read_ber where read refuses them:
 * check() checks every header of an element at every depth and notes the
 * BER forms of lengths, so that a walk after it meets no bad header and notes
 * none twice.
 *
 * A Cursor points into the caller's octets and at its Record; it holds
 * nothing else, allocates nothing, and is copied freely (a copy reads on from
 * the same place without moving the original). The octets and the Record
 * outlive every cursor over them, and the name of a part (in_part) outlives
 * the record. Nothing here allocates or throws but Fault::part(), which
 * writes a std::string.
 *
 * The contract of every read:
 *   - a read of a failed walk fails, changes nothing and returns nullopt or
 *     false; a read that fails records its failure (the first stands) and
 *     returns the same, the cursor then wherever the read left it (no read
 *     of the walk reads on);
 *   - a read that succeeds moves the cursor past the element it read;
 *   - a cursor given out is over the element's content, of the same walk,
 *     in the part of the cursor it was taken from.
 */
#ifndef BITNAMES_READER_DER_CURSOR_H
#define BITNAMES_READER_DER_CURSOR_H

#include <array>
#include <cstddef>
#include <optional>
#include <span>
#include <string>
#include <string_view>

#include "der/der.h"
#include "failure/failure.h"

namespace bitnames::der {

class Cursor;

// What is wrong, and where.
struct Fault {
    Failure why = Failure::missing_element;
    std::size_t offset = 0;  // of the faulty element's first octet, counted from the record's base
    // the part of the object it is in: a name ("subject"; empty outside every
    // part) and a number after it ("distribution point 2"; 0 for none)
    std::string_view part_name;
    unsigned long part_number = 0;

    // The part as it is written: "distribution point 2", "subject", or "".
    std::string part() const;
};

// The record of one walk: its first failure and its notes.
class Record {
  public:
    // Notes kept; more are counted.
    static constexpr std::size_t kept_notes = 8;

    /*
     * Starts a walk over der, which lies inside base: clears the failure and
     * the notes (not the quiet ranges), and returns the cursor over der,
     * whose element (what lacks an element when der is empty) is der's first
     * octet. Offsets count from base's first octet.
     */
    Cursor start(std::span<const unsigned char> base, std::span<const unsigned char> der);

    // Whether the walk has failed.
    bool failed() const { return failure_.has_value(); }
    // The first failure, if any.
    const std::optional<Fault> &failure() const { return failure_; }
    // The notes kept, in the order they were made, and the number of those
    // that did not fit.
    std::span<const Fault> notes() const { return {notes_.data(), note_count_}; }
    std::size_t notes_lost() const { return notes_lost_; }

    // The offset of an octet of base.
    std::size_t offset(const unsigned char *octet) const {
        return static_cast<std::size_t>(octet - base_);
    }
    // The octet at an offset of base: where a Fault points.
    const unsigned char *at(std::size_t offset) const { return base_ + offset; }

    // Fails the walk with a fault made elsewhere (a note refused, a failure
    // of another walk), unless it has failed already.
    void fail(const Fault &fault);

    // Takes the failure out of the record, so that the walk goes on: for a
    // part whose failure is a result of its own rather than the end of the
    // walk. nullopt when there was none.
    std::optional<Fault> recover();

    // Puts the notes of another walk, as they are (offsets and parts), before
    // the record's own, and adds `lost` to the notes lost; those that do not
    // fit are counted.
    void notes_first(std::span<const Fault> notes, std::size_t lost);

    // Elements whose first octet is inside one of these ranges are not noted
    // (empty for none; start keeps them): a PKCS #7's members, walks of their
    // own. Being removed: the next issue reads each object in one pass.
    std::array<std::span<const unsigned char>, 2> quiet{};

  private:
    friend class Cursor;
    void note(const Fault &fault);

    const unsigned char *base_ = nullptr;
    std::optional<Fault> failure_;
    std::array<Fault, kept_notes> notes_{};
    std::size_t note_count_ = 0;
    std::size_t notes_lost_ = 0;
};

// What DER says of the content octets of an INTEGER: integer_empty when
// there are none (X.690 8.3.1), integer_not_shortest when they are not the
// fewest (8.3.2: the first nine bits are neither all 0 nor all 1); else
// nothing.
std::optional<Failure> integer_defect(std::span<const unsigned char> content);

class Cursor {
  public:
    // Whether the walk has failed.
    bool failed() const { return record_->failed(); }
    // Whether an element is left and the walk has not failed.
    bool more() const { return !failed() && at_ != end_; }
    // Whether the next element has the identifier octet given.
    bool peek(Tag tag) const { return more() && *at_ == octet(tag); }

    // The octets not yet read: the content of an INTEGER, an OID, a string.
    std::span<const unsigned char> rest() const {
        return {at_, static_cast<std::size_t>(end_ - at_)};
    }
    // The first octet of the element whose content this is (of the cursor
    // start gave, its first octet): what is at fault when that content
    // lacks an element, and where notes of its content point.
    const unsigned char *element() const { return element_; }
    Record &record() const { return *record_; }
    // The offset of an octet of the record's base.
    std::size_t offset(const unsigned char *octet) const { return record_->offset(octet); }

    /*
     * Reads the next element, which must have the identifier octet given,
     * and returns a cursor over its content. When it is missing or another,
     * fails with `missing`: at the element found, or at this cursor's
     * element when none is left. A header that read refuses is read again
     * by read_ber (check() noted its form); one that neither reads fails
     * with read_ber's failure, at this cursor's next element.
     */
    std::optional<Cursor> take(Tag tag, Failure missing);

    // Reads the next element if it has the identifier octet given: a cursor
    // over its content; nullopt when it is absent or the walk failed.
    std::optional<Cursor> take_optional(Tag tag);

    // Reads the next element, whatever its identifier; fails with `missing`
    // when none is left.
    std::optional<Tlv> take_element(Failure missing);

    // Passes over the next element, which must have the identifier given;
    // true when it did.
    bool skip(Tag tag, Failure missing);

    // Passes over the next element if it has the identifier given: false
    // only when the walk failed.
    bool skip_optional(Tag tag);

    // INTEGER: a cursor over its content octets; noted (integer_empty) when
    // it has none (X.690 8.3.1) or (integer_not_shortest) when it is not in
    // its shortest form (8.3.2: its first nine bits neither all 0 nor all 1).
    std::optional<Cursor> take_integer(Failure missing);

    /*
     * BOOLEAN of the identifier given (Tag::boolean, or an implicit tag): one
     * content octet, 00 being FALSE and any other TRUE (X.690 8.2.2). Fails
     * with boolean_not_one_octet at it when it is not one octet (8.2.1);
     * noted (boolean_not_ff) when TRUE is not ff (11.1).
     */
    std::optional<bool> take_boolean(Tag tag, Failure missing);

    // BOOLEAN DEFAULT FALSE, optional, of the identifier given: false when
    // it is absent; noted (default_false_encoded) when present and FALSE,
    // which DER leaves out (X.690 11.5); nullopt only when the walk failed.
    std::optional<bool> take_default_false(Tag tag);

    // Whether the octets not yet read equal oid: content octets of an OBJECT
    // IDENTIFIER, compared to the octet. Reads nothing.
    bool is_oid(std::span<const unsigned char> oid) const;

    // Succeeds when no element is left, else fails with `extra` at the next.
    bool end(Failure extra);

    // Fails the walk with why at this cursor's next element (its element
    // when none is left), or at `element`, the first octet of one; returns
    // false. A failure after the first changes nothing.
    bool fail(Failure why);
    bool fail_at(const unsigned char *element, Failure why);

    // Notes a defect at `element` that does not stop the walk, in this
    // cursor's part, unless the element lies in a quiet range of the
    // record; beyond Record::kept_notes of them, only counted. Notes are
    // made whether or not the walk has failed.
    void note(const unsigned char *element, Failure why);

    // Puts this cursor, and the cursors taken from it from then on, in a part
    // of the object: name outlives the record, number (0 for none) follows
    // it ("distribution point 2"); an empty name for none.
    void in_part(std::string_view name, unsigned long number = 0);

    /*
     * Checks that this cursor holds exactly one element, and every header of
     * it at every depth (to max_depth levels): tags, lengths in DER's form
     * or noted in one of BER's (read_ber), and universal types in the form
     * DER gives them (SEQUENCE and SET constructed, strings and simple types
     * primitive, no end-of-contents marker but those that close an indefinite
     * length). Its failures: those of take_element (with missing_element),
     * bytes_after_element, the failures of read_ber, end_of_contents_marker,
     * primitive_sequence, constructed_string and nested_too_deep, at the
     * element at fault. Reads nothing off the cursor.
     */
    bool check() const;

    // The octets from this cursor's next one up to later's next one, later
    // being a cursor of the same content read on from a copy of this one:
    // what it read, in this cursor's part. up_to(*this) is empty.
    Cursor up_to(const Cursor &later) const;

  private:
    friend class Record;
    Cursor(Record &record, const unsigned char *at, const unsigned char *end,
           const unsigned char *element)
        : at_(at), end_(end), element_(element), record_(&record) {}

    Fault fault_at(const unsigned char *element, Failure why) const;
    std::optional<Tlv> read_next(Failure missing);

    const unsigned char *at_, *end_;
    const unsigned char *element_;
    Record *record_;
    std::string_view part_;
    unsigned long part_number_ = 0;
};

}  // namespace bitnames::der

#endif  // BITNAMES_READER_DER_CURSOR_H
