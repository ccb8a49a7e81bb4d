// The cursor, its record and the tree check declared in cursor.h.
#include "der/cursor.h"

#include <algorithm>
#include <cstdint>

namespace bitnames::der {

// Reads DER elements through cursors that report to one shared Record. The typed reads go through
// take, which matches the identifier octet, lets read_next decode the header and move the cursor,
// and hands out a child cursor over the content. Failures end in Record::fail, which keeps the
// first; more() is false from then on, and that is what stops later reads. read_next accepts BER
// lengths without a note, so check() has to run before a walk for those forms to be recorded.
std::string Fault::part() const {
    std::string written(part_name);
    if (!part_name.empty() && part_number > 0)
        written.append(" ").append(std::to_string(part_number));
    return written;
}

// ---- the record ----

Cursor Record::start(std::span<const unsigned char> base, std::span<const unsigned char> der) {
    // the notes past note_count_ are never read: a walk clears no more; the
    // quiet ranges are the caller's, kept
    base_ = base.data();
    failure_.reset();
    note_count_ = notes_lost_ = 0;
    return Cursor(*this, der.data(), der.data() + der.size(), der.data());
}

void Record::fail(const Fault &fault) {
    if (!failed()) failure_ = fault;
}

void Record::note(const Fault &fault) {
    const unsigned char *element = at(fault.offset);
    const auto holds = [element](std::span<const unsigned char> range) {
        return !range.empty() && element >= range.data() && element < range.data() + range.size();
    };
    // The ranges are half open, and an empty one is ruled out before its pointers are compared.
    if (std::ranges::any_of(quiet, holds)) return;
    if (note_count_ == kept_notes) {
        notes_lost_++;
        return;
    }
    notes_[note_count_++] = fault;
}

std::optional<Fault> Record::recover() {
    std::optional<Fault> taken;
    // Moving from failure_ would leave the optional engaged and failed() true; swapping with an
    // empty one clears it, so reads work again. Notes stay.
    taken.swap(failure_);
    return taken;
}

void Record::notes_first(std::span<const Fault> notes, std::size_t lost) {
    // A copy is needed because the loop below overwrites notes_ from the front. With 3 notes given
    // and 7 of its own, the record ends with those 3 and its first 5, and notes_lost_ grows by 2.
    const std::array<Fault, kept_notes> own = notes_;
    const std::size_t own_count = note_count_;
    note_count_ = 0;
    notes_lost_ += lost;
    for (std::size_t i = 0; i < notes.size() + own_count; i++) {
        if (note_count_ == kept_notes) {
            notes_lost_++;
        } else {
            notes_[note_count_++] = i < notes.size() ? notes[i] : own[i - notes.size()];
        }
    }
}

// ---- failures, notes and parts ----

Fault Cursor::fault_at(const unsigned char *element, Failure why) const {
    return Fault{why, offset(element), part_, part_number_};
}

bool Cursor::fail_at(const unsigned char *element, Failure why) {
    record_->fail(fault_at(element, why));
    return false;
}

bool Cursor::fail(Failure why) { return fail_at(at_ != end_ ? at_ : element_, why); }

void Cursor::note(const unsigned char *element, Failure why) {
    record_->note(fault_at(element, why));
}

void Cursor::in_part(std::string_view name, unsigned long number) {
    part_ = name;
    part_number_ = number;
}

Cursor Cursor::up_to(const Cursor &later) const {
    Cursor between = *this;
    between.end_ = later.at_;
    return between;
}

// ---- reads ----

std::optional<Failure> integer_defect(std::span<const unsigned char> content) {
    if (content.empty()) return Failure::integer_empty;
    // The size test guards content[1] and lets a lone 00 stand for zero. 00 7f is refused because
    // 7f alone is the same number; 00 80 is 128 and needs its leading octet, as 80 alone is
    // negative.
    if (content.size() > 1 &&
        ((content[0] == 0x00 && content[1] < 0x80) || (content[0] == 0xff && content[1] >= 0x80))) {
        return Failure::integer_not_shortest;
    }
    return std::nullopt;
}

// take_element's work, inlined into it and take.
inline std::optional<Tlv> Cursor::read_next(Failure missing) {
    // Also taken when the walk has already failed; the failure reported here is then dropped by
    // Record::fail.
    if (!more()) {
        fail(missing);
        return std::nullopt;
    }
    // DER first, as fast as it reads; BER's forms were noted by check(),
    // which read every header before
    const std::span<const unsigned char> in = rest();
    Tlv tlv;
    if (const Outcome<Tlv> der = read(in)) {
        tlv = *der;
    } else if (const Outcome<BerTlv> ber = read_ber(in)) {
        tlv = ber->tlv;
    } else {
        fail(ber.failure());
        return std::nullopt;
    }
    at_ += tlv.element.size();
    return tlv;
}

std::optional<Tlv> Cursor::take_element(Failure missing) { return read_next(missing); }

std::optional<Cursor> Cursor::take(Tag tag, Failure missing) {
    if (!peek(tag)) {
        fail(missing);
        return std::nullopt;
    }
    const std::optional<Tlv> tlv = read_next(missing);
    if (!tlv) return std::nullopt;
    // Copying this cursor passes on the record and the part. The new end keeps reads of the child
    // inside the element, and element_ becomes the place blamed when its content runs out.
    Cursor child = *this;
    child.at_ = tlv->content.data();
    child.end_ = child.at_ + tlv->content.size();
    child.element_ = tlv->element.data();
    return child;
}

std::optional<Cursor> Cursor::take_optional(Tag tag) {
    // Absence is not a failure, so a caller that gets nullopt must ask failed() to tell an absent
    // element from a broken one.
    if (!peek(tag)) return std::nullopt;
    return take(tag, Failure::missing_element);
}

bool Cursor::skip(Tag tag, Failure missing) { return take(tag, missing).has_value(); }

bool Cursor::skip_optional(Tag tag) {
    // peek is false both for an absent element and for a failed walk; failed() separates the two.
    return !peek(tag) ? !failed() : skip(tag, Failure::missing_element);
}

std::optional<Cursor> Cursor::take_integer(Failure missing) {
    std::optional<Cursor> content = take(Tag::integer, missing);
    if (!content) return std::nullopt;
    // A defect is only noted, so the cursor returned may be over no octets at all; callers must
    // allow for an empty rest().
    if (const std::optional<Failure> defect = integer_defect(content->rest())) {
        note(content->element(), *defect);
    }
    return content;
}

std::optional<bool> Cursor::take_boolean(Tag tag, Failure missing) {
    const std::optional<Cursor> content = take(tag, missing);
    if (!content) return std::nullopt;
    const std::span<const unsigned char> v = content->rest();
    if (v.size() != 1) {
        fail_at(content->element(), Failure::boolean_not_one_octet);
        return std::nullopt;
    }
    if (v[0] != 0x00 && v[0] != 0xff) note(content->element(), Failure::boolean_not_ff);
    return v[0] != 0;
}

std::optional<bool> Cursor::take_default_false(Tag tag) {
    // Kept because take_boolean moves at_ past the element before the note is made.
    const unsigned char *first = at_;
    if (!peek(tag)) {
        if (failed()) return std::nullopt;
        return false;
    }
    const std::optional<bool> value = take_boolean(tag, Failure::missing_element);
    // An empty optional does not equal false, so a failed read adds no note here.
    if (value == false) note(first, Failure::default_false_encoded);
    return value;
}

bool Cursor::is_oid(std::span<const unsigned char> oid) const {
    return std::ranges::equal(rest(), oid);
}

bool Cursor::end(Failure extra) {
    // Tested first, so that a cursor with nothing left does not report success in a failed walk.
    if (failed()) return false;
    return at_ == end_ || fail(extra);
}

// ---- every header, at every depth ----

namespace {

// What DER says of the form of universal types (X.690 10.2, 8.9, 8.11).
std::optional<Failure> form_error(const Tlv &t) {
    if (!is_universal(t.identifier)) return std::nullopt;
    // Compares the number, not the whole octet, so the constructed form is caught here too, before
    // the switch.
    if (t.number == octet(Tag::end_of_contents)) return Failure::end_of_contents_marker;
    switch (octet(t.identifier)) {
        case octet(Tag::sequence) & ~constructed_bit:
        case octet(Tag::set) & ~constructed_bit: return Failure::primitive_sequence;
        case octet(Tag::sequence):
        case octet(Tag::set):
        case octet(Tag::external):
        case octet(Tag::embedded_pdv): return std::nullopt;
        default:
            if (is_constructed(t.identifier)) return Failure::constructed_string;
            return std::nullopt;
    }
}

}  // namespace

// Walks the elements inside the one element the cursor holds without
// recursion: for each open constructed one, ends[] holds where its content
// ends, and a bit of `indefinite` whether its end-of-contents octets follow.
bool Cursor::check() const {
    // The copy finds where the element ends and that nothing follows it, while this cursor stays
    // put.
    Cursor one = *this;
    if (!one.take_element(Failure::missing_element)) return false;
    if (!one.end(Failure::bytes_after_element)) return false;
    Cursor c = *this;  // notes and fails; reads nothing off
    // Level 0 is the end of the whole element and levels 1 to max_depth are open constructed ones.
    // Entries above open are unset or stale and are not read.
    std::array<const unsigned char *, max_depth + 1> ends;
    // One bit per level, so max_depth must stay below 64 for the shifts to be defined.
    std::uint64_t indefinite = 0;  // bit n: level n is of an indefinite length
    const unsigned char *at = at_;
    std::size_t open = 0;
    ends[0] = one.at_;
    for (;;) {
        // Several levels can end at the same octet, so each pass closes one and tests again. An
        // empty constructed element closes at once.
        if (at == ends[open]) {
            if (open == 0) return true;
            // For 30 80 02 01 05 00 00, ends[0] is 7 and ends[1] is 5. After the INTEGER, at is 5;
            // passing the two closing octets brings it to 7, which ends level 0. The bit is
            // cleared because a later sibling reuses the level.
            if ((indefinite >> open & 1) != 0) {
                indefinite &= ~(std::uint64_t{1} << open);
                at += 2;
            }
            open--;
            continue;
        }
        const unsigned char *start = at;
        // Bounded by the innermost open element, so a length that runs past its parent is refused
        // even when the octets exist.
        const std::span<const unsigned char> in{at, static_cast<std::size_t>(ends[open] - at)};
        Tlv t;
        std::optional<Failure> why;
        if (const Outcome<Tlv> der = read(in)) {
            t = *der;
        } else if (const Outcome<BerTlv> ber = read_ber(in)) {
            t = ber->tlv;
            if (ber->form) c.note(start, *ber->form);
        } else {
            why = ber.failure();
        }
        if (!why) why = form_error(t);
        if (!why && is_constructed(t.identifier)) {
            if (open == max_depth) {
                why = Failure::nested_too_deep;
            } else {
                // The end of the content, not of the element: the closing octets of an indefinite
                // length are passed over when the level closes.
                ends[++open] = t.content.data() + t.content.size();
                if (t.trailer_size() != 0) indefinite |= std::uint64_t{1} << open;
                at = t.content.data();
            }
        } else if (!why) {
            at = t.element.data() + t.element.size();
        }
        if (why) return c.fail_at(start, *why);
    }
}

}  // namespace bitnames::der
