// Being retired: the ports of value/ and x509/ move their callers off it.
// The C-style reader and cursor of legacy.h and legacy_cursor.h, over der.h
// and cursor.h.
#include "der/legacy.h"

#include <algorithm>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <iterator>
#include <string_view>

#include "der/cursor.h"
#include "der/legacy_cursor.h"

using bitnames::Failure;
namespace der = bitnames::der;

namespace {

// `end` must not lie before `at`: the difference is cast to an unsigned size, so a negative one
// would become a huge span.
std::span<const unsigned char> octets(const unsigned char *at, const unsigned char *end) {
    return {at, static_cast<std::size_t>(end - at)};
}

}  // namespace

const char *der_phrase(Failure why) {
    // every phrase of the table is a string literal: NUL-terminated, static
    return bitnames::phrase(why).data();
}

// For 30 03 02 01 05 the element is 5 octets, so *at moves by 5, past the content as well as the
// header. On a failure neither *at nor *tlv is written.
const char *der_read(const unsigned char **at, const unsigned char *end, struct der_tlv *tlv) {
    const der::Outcome<der::Tlv> read = der::read(octets(*at, end));
    if (!read) return der_phrase(read.failure());
    *tlv = der_tlv_of(*read);
    *at += read->element.size();
    return nullptr;
}

// *ber is cleared first, so it is NULL on a failure too. For 30 81 03 02 01 05 the length 3 is in
// the long form: *ber gets that phrase, the return is still NULL, and *at moves by 6.
const char *der_read_ber(const unsigned char **at, const unsigned char *end, struct der_tlv *tlv,
                         const char **ber) {
    *ber = nullptr;
    const der::Outcome<der::BerTlv> read = der::read_ber(octets(*at, end));
    if (!read) return der_phrase(read.failure());
    if (read->form) *ber = der_phrase(*read->form);
    *tlv = der_tlv_of(read->tlv);
    *at += read->tlv.element.size();
    return nullptr;
}

// A phrase no longer carries its Failure, so the table is searched backwards for it; a phrase that
// is not in the table gives 0.
int der_is_cut_short(const char *why) {
    const auto *const p =
        std::ranges::find_if(bitnames::failure_phrases,
                             [why](const bitnames::FailurePhrase &f) { return f.phrase == why; });
    return p != std::end(bitnames::failure_phrases) && der::is_cut_short(p->failure) ? 1 : 0;
}

// For 30 80 02 01 05 00 00 this is 2 of header, 3 of content and 2 of trailer: 7.
size_t der_size(const struct der_tlv *tlv) {
    return static_cast<size_t>(tlv->content - tlv->start) + tlv->length + tlv->trailer;
}

// ---- the cursor ----

struct der_cursor der_start(struct der_record *record, const unsigned char *base,
                            const unsigned char *der, size_t length) {
    // the notes past note_count are never read: a walk clears no more; the
    // quiet ranges are the caller's, kept
    record->base = base;
    record->failure.why = nullptr;
    record->note_count = record->notes_lost = 0;
    // The element starts out as the first octet, so a failure on empty input still has a place to
    // point at.
    return {der, der + length, der, record, nullptr, 0};
}

size_t der_offset(const struct der_cursor *c, const unsigned char *octet) {
    return static_cast<size_t>(octet - c->record->base);
}

static void record_problem(const struct der_cursor *c, struct der_problem *p,
                           const unsigned char *element, const char *why) {
    p->why = why;
    p->offset = der_offset(c, element);
    // Note slots are reused without being cleared, so an old part must be emptied here for a
    // cursor that has none.
    p->part[0] = '\0';
    if (c->part != nullptr && c->part_number > 0) {
        std::snprintf(p->part, sizeof p->part, "%s %lu", c->part, c->part_number);
    } else if (c->part != nullptr) {
        std::snprintf(p->part, sizeof p->part, "%s", c->part);
    }
}

// Only the first failure is kept; later ones leave it as it is. The result is always 0, so that a
// caller can return it directly as its own failure.
int der_fail_at(struct der_cursor *c, const unsigned char *element, const char *why) {
    if (!der_failed(c->record)) record_problem(c, &c->record->failure, element, why);
    return 0;
}

int der_fail(struct der_cursor *c, const char *why) {
    // At the end of the content there is no octet left to blame, so the offset is that of the
    // element the cursor is in.
    return der_fail_at(c, c->at < c->end ? c->at : c->element, why);
}

void der_note(struct der_cursor *c, const unsigned char *element, const char *why) {
    struct der_record *r = c->record;
    for (int i = 0; i < 2; i++) {
        // Quiet ranges are half-open: an element starting at the second pointer is noted. This
        // comes before the count, so a silenced note is not counted as lost either.
        if (r->quiet[i][0] != nullptr && element >= r->quiet[i][0] && element < r->quiet[i][1]) {
            return;
        }
    }
    if (r->note_count == DER_NOTES) {
        r->notes_lost++;
        return;
    }
    record_problem(c, &r->notes[r->note_count++], element, why);
}

// Puts the given notes ahead of the record's own. With 2 given and 1 own, i = 2 takes own[0];
// those that no longer fit are counted as lost, the record's own going first as they come last.
void der_notes_first(struct der_record *record, const struct der_problem *notes, size_t count,
                     size_t lost) {
    // A copy is needed because the loop below writes over the slots these came from.
    struct der_problem own[DER_NOTES];
    const size_t own_count = record->note_count;
    std::memcpy(own, record->notes, own_count * sizeof *own);
    record->note_count = 0;
    record->notes_lost += lost;
    for (size_t i = 0; i < count + own_count; i++) {
        if (record->note_count == DER_NOTES) {
            record->notes_lost++;
        } else {
            record->notes[record->note_count++] = i < count ? notes[i] : own[i - count];
        }
    }
}

// The name is kept as a pointer, so it must outlive the cursor. Cursors taken from this one
// afterwards copy the part; those taken before keep theirs.
void der_in_part(struct der_cursor *c, const char *name, unsigned long number) {
    c->part = name;
    c->part_number = number;
}

// Moves the failure out, so that the record counts as not failed and a walk can go on with it; its
// notes stay.
int der_recover(struct der_record *record, struct der_problem *failure) {
    if (!der_failed(record)) return 0;
    *failure = record->failure;
    record->failure = der_problem{};
    return 1;
}

// der_take_element's work, inlined into it and der_take.
static inline int take_element(struct der_cursor *c, struct der_tlv *element, const char *missing) {
    if (!der_more(c)) return der_fail(c, missing);
    // DER first, as fast as it reads; BER's forms were noted by der_check,
    // which read every header before
    const der::Outcome<der::Tlv> read = der::read(octets(c->at, c->end));
    if (read) {
        *element = der_tlv_of(*read);
        c->at += read->element.size();
        return 1;
    }
    const char *ber;
    // The DER attempt did not move c->at, so this reads the same header again. The form met is
    // dropped here, and a failure is reported with the phrase of the BER reading.
    const char *why = der_read_ber(&c->at, c->end, element, &ber);
    return why == nullptr ? 1 : der_fail(c, why);
}

int der_take_element(struct der_cursor *c, struct der_tlv *element, const char *missing) {
    return take_element(c, element, missing);
}

int der_take(struct der_cursor *c, unsigned identifier, struct der_cursor *child,
             const char *missing) {
    struct der_tlv t;
    *child = *c;
    // The child is empty until the element is read, so after a failure it holds nothing to walk.
    child->end = child->at;
    if (!der_peek(c, identifier)) return der_fail(c, missing);
    if (!take_element(c, &t, missing)) return 0;
    child->at = t.content;
    // The child ends before any end-of-contents octets, while c has already moved past them.
    child->end = t.content + t.length;
    child->element = t.start;
    return 1;
}

int der_take_optional(struct der_cursor *c, unsigned identifier, struct der_cursor *child,
                      int *present) {
    *present = der_peek(c, identifier);
    // The peek has just matched, so there is no phrase to give for a missing element.
    if (*present) return der_take(c, identifier, child, nullptr);
    *child = *c;
    child->end = child->at;
    return !der_failed(c->record);
}

int der_skip(struct der_cursor *c, unsigned identifier, const char *missing) {
    struct der_cursor ignored;
    return der_take(c, identifier, &ignored, missing);
}

int der_skip_optional(struct der_cursor *c, unsigned identifier) {
    return !der_peek(c, identifier) || der_skip(c, identifier, nullptr);
}

int der_take_integer(struct der_cursor *c, struct der_cursor *content, const char *missing) {
    if (!der_take(c, DER_INTEGER, content, missing)) return 0;
    if (const std::optional<Failure> defect =
            der::integer_defect(octets(content->at, content->end))) {
        // A defect in the integer's content is only a note: the element is taken and the walk goes
        // on.
        der_note(c, content->element, der_phrase(*defect));
    }
    return !der_failed(c->record);
}

int der_take_boolean(struct der_cursor *c, unsigned identifier, int *value, const char *missing) {
    struct der_cursor content;
    if (!der_take(c, identifier, &content, missing)) return 0;
    // Checked before the content is read, as it may be empty; *value is then left unset.
    if (content.end - content.at != 1) {
        return der_fail_at(c, content.element, der_phrase(Failure::boolean_not_one_octet));
    }
    *value = *content.at != 0;
    // An octet such as 0x01 counts as true and is noted; only 00 and ff pass without a note.
    if (*content.at != 0x00 && *content.at != 0xff) {
        der_note(c, content.element, der_phrase(Failure::boolean_not_ff));
    }
    return !der_failed(c->record);
}

int der_take_default_false(struct der_cursor *c, unsigned identifier, int *value) {
    // Saved before the take moves c past the element, since the note must point at its header.
    const unsigned char *element = c->at;
    *value = 0;
    if (!der_peek(c, identifier)) return !der_failed(c->record);
    if (!der_take_boolean(c, identifier, value, nullptr)) return 0;
    if (*value == 0) der_note(c, element, der_phrase(Failure::default_false_encoded));
    return !der_failed(c->record);
}

int der_is_oid(const struct der_cursor *c, const unsigned char *oid, size_t length) {
    // The lengths are compared first, so memcmp never reads past the cursor's end.
    return static_cast<size_t>(c->end - c->at) == length && std::memcmp(c->at, oid, length) == 0;
}

int der_end(struct der_cursor *c, const char *extra) {
    if (der_failed(c->record)) return 0;
    // Octets left over make der_fail point at the first of them.
    return c->at == c->end ? 1 : der_fail(c, extra);
}

// Cursor::check on a record of its own, whose failure and notes then go into
// c's record as they would have come.
int der_check(struct der_cursor *c) {
    if (der_failed(c->record)) return 0;
    // the element at fault when there is none is c's, which record.start
    // would not know
    if (c->at == c->end) return der_fail(c, der_phrase(Failure::missing_element));
    der::Record record;
    for (int i = 0; i < 2; i++) {
        if (c->record->quiet[i][0] != nullptr) {
            record.quiet[static_cast<size_t>(i)] =
                octets(c->record->quiet[i][0], c->record->quiet[i][1]);
        }
    }
    const unsigned char *base = c->record->base;
    // The outer span starts at the record's base, so the offsets that come back can be added to
    // base below.
    der::Cursor checked = record.start(octets(base, c->end), octets(c->at, c->end));
    const bool good = checked.check();
    // Notes are passed on even when the check failed, and through der_note, so c's current part
    // and the limit on notes apply to them.
    for (const der::Fault &note : record.notes()) {
        der_note(c, base + note.offset, der_phrase(note.why));
    }
    c->record->notes_lost += record.notes_lost();
    if (good) return 1;
    return der_fail_at(c, base + record.failure()->offset, der_phrase(record.failure()->why));
}
