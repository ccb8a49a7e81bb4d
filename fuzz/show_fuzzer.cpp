// Fuzzer of what bitnames show reads from outside: the objects of a file, in
// turn (PEM and DER, PKCS #7 members, the walk through certificates,
// requests and CRLs, timestamp responses and their tokens' members) and the
// text shown of them. The input is a file, read
// leniently and then strictly. Whatever is accepted must be exactly what
// was there:
//   - an accepted PEM block's DER, written as base64 again, is the block's
//     body with its whitespace taken out (found here in the input by its
//     BEGIN line, on a reading of its own);
//   - an object whose headers were accepted, every element re-encoded from
//     its tag, its length in the shortest form and its content, is its own
//     bytes when no length is in a BER form, and else other octets, no more
//     of them, that re-encode to themselves; its record then notes a BER
//     length (unless notes were lost);
//   - every field found, every refusal and every note lies inside its
//     object (a PKCS #7's notes, inside the PKCS #7), at the first octet of
//     an element, and the distribution points of an extension come in
//     order; a timestamp response's one field is its failInfo, the one
//     field without criticality, and a status without RFC 3161's
//     identifier is noted;
//   - the names and locations given lie inside their object and are
//     written by name_string.h without a refusal; a location not given
//     where a distributionPoint is, a cA or key purposes lost, each has its
//     note; a field of every reason has no bits, and only a certificate's
//     fields carry notes but those of their locations;
//   - read strictly, no object is given with a note, and the objects given
//     are as many as the ones read leniently without one;
//   - a name's value in UTF-16 or UTF-32 is shown as UTF-8, and an OID as
//     arcs of digits or "?".
// An input that starts with 0xa5 runs with its second byte's count of
// allocations allowed and every later one failing: then the reading reports
// that memory ran out and leaks nothing (the sanitizer checks).

#include <stddef.h>
#include <stdint.h>
#include <stdio.h>
#include <stdlib.h>
#include <string.h>

#include <algorithm>
#include <new>
#include <optional>
#include <set>
#include <string>
#include <utility>

#include "der/der.h"
#include "der_builder.h"
#include "expect.h"
#include "failing_allocator.h"
#include "text/text.h"
#include "x509/display.h"
#include "x509/name_string.h"
#include "x509/objects.h"
#include "x509/tsp.h"

namespace {

using namespace bitnames::x509;
using bitnames::der::Fault;
using bitnames::der::Record;

// Every element of `in`, written again from what read_ber made of it, its
// length in DER's form; *ber is set when a length was in one of BER's. Its
// depth is the tree check's, which has a limit.
// NOLINTNEXTLINE(misc-no-recursion)
void reencode(std::span<const unsigned char> in, std::string &out, bool *ber) {
    while (!in.empty()) {
        const auto read = bitnames::der::read_ber(in);
        expect(static_cast<bool>(read), "an accepted object reads again");
        if (!read) return;
        const bitnames::der::Tlv &t = read->tlv;
        if (read->form) *ber = true;
        std::string content;
        if (bitnames::der::is_constructed(t.identifier)) {
            reencode(t.content, content, ber);
        } else {
            content.assign(reinterpret_cast<const char *>(t.content.data()), t.content.size());
        }
        out += der_builder::identifier_octets(
            static_cast<unsigned char>(bitnames::der::octet(t.identifier) & 0xe0), t.number);
        out += der_builder::length_octets(content.size()) + content;
        in = in.subspan(t.element.size());
    }
}

// Whether a phrase is one of a BER length's.
bool is_ber_note(bitnames::Failure why) {
    using enum bitnames::Failure;
    return why == ber_long_form || why == ber_leading_zero || why == ber_indefinite;
}

// Returns whether a length was in a BER form.
bool expect_reencodes(const unsigned char *der, size_t length) {
    std::string again;
    bool ber = false;
    reencode({der, length}, again, &ber);
    if (!ber) {
        expect(again.size() == length && memcmp(again.data(), der, length) == 0,
               "an accepted DER object re-encodes to its own bytes");
        return false;
    }
    expect(
        again.size() <= length && again != std::string(reinterpret_cast<const char *>(der), length),
        "a BER object re-encodes to other octets, no more of them");
    std::string twice;
    bool still_ber = false;
    const auto *data = reinterpret_cast<const unsigned char *>(again.data());
    reencode({data, again.size()}, twice, &still_ber);
    expect(!still_ber && twice == again, "a BER object's re-encoding is DER");
    return true;
}

// Adds the offset from base of each element of at[0..end), at every depth,
// and of the first one of each level that cannot be read: the places a
// failure or a note may point at. The content of an OCTET STRING is read as
// elements too, as an extension's value is.
// NOLINTNEXTLINE(misc-no-recursion)
void add_element_starts(const unsigned char *base, std::span<const unsigned char> in,
                        std::set<size_t> &starts, size_t depth = 0) {
    while (!in.empty() && depth < 2 * bitnames::der::max_depth) {
        starts.insert(static_cast<size_t>(in.data() - base));
        const auto read = bitnames::der::read_ber(in);
        if (!read) return;
        const bitnames::der::Tlv &t = read->tlv;
        if (bitnames::der::is_constructed(t.identifier) ||
            t.identifier == bitnames::der::Tag::octet_string) {
            add_element_starts(base, t.content, starts, depth + 1);
        }
        in = in.subspan(t.element.size());
    }
}

// The non-blank characters between the line after `line` and the next line
// that starts with a dash.
std::string body_after_line(const std::string &input, unsigned long line) {
    size_t at = 0;
    for (unsigned long n = 1; n < line && at != std::string::npos; n++) {
        at = input.find('\n', at);
        if (at != std::string::npos) at++;
    }
    expect(at != std::string::npos, "the BEGIN line is in the input");
    at = input.find('\n', at);
    expect(at != std::string::npos, "a block has a body");
    std::string body;
    bool line_start = true;
    for (at++; at < input.size(); at++) {
        const char c = input[at];
        if (c == '-' && line_start) break;
        if (c == '\n') {
            line_start = true;
        } else if (c != ' ' && c != '\t' && c != '\r' && c != '\v' && c != '\f') {
            body += c;
            line_start = false;
        }
    }
    return body;
}

bool out_of_memory = false;

bool inside(const Item &item, size_t offset) {
    return offset >= item.offset && offset < item.offset + item.der.size();
}

// Whether the record holds a note of the failure given, or lost notes.
bool has_note(const Record &record, bitnames::Failure why) {
    const auto notes = record.notes();
    return std::any_of(notes.begin(), notes.end(),
                       [why](const Fault &n) { return n.why == why; }) ||
           record.notes_lost() > 0;
}

bool lies_inside(const Item &item, Octets octets) {
    return octets.data() >= item.der.data() && octets.size() <= item.der.size() &&
           static_cast<size_t>(octets.data() - item.der.data()) <= item.der.size() - octets.size();
}

bool is_utf8(const std::string &written) {
    Octets rest(reinterpret_cast<const unsigned char *>(written.data()), written.size());
    while (!rest.empty()) {
        const std::optional<bitnames::text::Char> c = bitnames::text::utf8_char(rest);
        if (!c || c->code_point < 0x20 || (c->code_point >= 0x7f && c->code_point < 0xa0)) {
            return false;
        }
        rest = rest.subspan(c->size);
    }
    return true;
}

// Whether a writer of name_string.h writes der; memory that ran out is no
// refusal. What it writes goes to a terminal as it is (show), so it is UTF-8
// without a control character.
bool written(std::optional<bitnames::Failure> (*writer)(std::string &, Octets), Octets der) {
    std::string out;
    std::optional<bitnames::Failure> why;
    bool ran_out = false;
    try {
        const TestedAllocations tested;
        why = writer(out, der);
    } catch (const std::bad_alloc &) {
        ran_out = true;
    }
    expect(why || ran_out || is_utf8(out),
           "a name is written as UTF-8 without a control character");
    return !why;
}

void check_location(const Item &item, const Field &f) {
    const bool given = f.location.has_value();
    expect(!given || f.has_distribution_point, "a location comes from a distributionPoint");
    if (!given) return;
    if (const RelativeName *relative = std::get_if<RelativeName>(&*f.location)) {
        expect(relative->element.data() != nullptr, "a location is given with its form");
        expect(lies_inside(item, relative->element), "a location lies inside its object");
        expect(written(append_relative_name, relative->element),
               "a relative name given is written");
        return;
    }
    const Octets general_names = std::get<FullName>(*f.location).general_names;
    expect(general_names.data() != nullptr, "a location is given with its form");
    expect(lies_inside(item, general_names), "a location lies inside its object");
    Octets rest = general_names;
    size_t names = 0;
    while (const std::optional<Octets> name = take_general_name(rest)) {
        expect(written(append_general_name, *name), "a general name given is written");
        names++;
    }
    expect(rest.empty() && names > 0, "a fullName given is one or more general names");
}

void check_field_notes(const Item &item, const Field &f, const std::set<size_t> &starts) {
    expect(f.notes().size() <= Field::kept_notes, "a field keeps the notes it has room for");
    for (const Fault &n : f.notes()) {
        expect(!bitnames::phrase(n.why).empty(), "a field's note says what");
        expect(starts.count(n.offset) == 1 && inside(item, n.offset),
               "a field's note points at an element of its object");
    }
    const bool location_noted = f.has_distribution_point && !f.location;
    expect(!location_noted || !f.notes().empty(), "a location not given is noted");
    if (item.object.kind != Kind::certificate) {
        expect(f.notes().size() + f.notes_lost() == (location_noted ? 1u : 0u),
               "only a certificate's fields have notes of RFC 5280's rules");
    }
}

void check_fields(const Item &item, const std::set<size_t> &starts) {
    const Object &o = item.object;
    unsigned long last_point = 0;
    if (o.kind == Kind::timestamp) {
        expect(
            o.fields.size() <= 1 && (o.fields.empty() || o.fields[0].name == FieldName::fail_info),
            "a timestamp response's one field is its failInfo");
        expect(status_name(o.status).has_value() ||
                   has_note(*item.record, bitnames::Failure::status_undefined),
               "a status RFC 3161 does not define is noted");
    }
    for (size_t i = 0; i < o.fields.size(); i++) {
        const Field &f = o.fields[i];
        const Fault *error = f.error();
        expect(field_label(f.name) != "?", "every field has its label");
        expect((f.name == FieldName::fail_info) == !f.critical.has_value() &&
                   (o.kind == Kind::timestamp) == (f.name == FieldName::fail_info),
               "failInfo, a timestamp response's, is the one field without criticality");
        expect(f.point.value_or(1) > 0, "points count from 1");
        if (f.all_reasons()) {
            expect(f.name == FieldName::issuing_distribution_point || f.point.has_value(),
                   "a field of every reason is a point's, without bits");
        } else if (const BitString *b = f.bit_string()) {
            expect(lies_inside(item, b->content), "a field lies inside its object");
            expect((b->named_bits() == nullptr) != (b->value_error() == nullptr) &&
                       (b->value_error() == nullptr || !b->value_error()->empty()),
                   "a field's bits are read, or why not is said");
        }
        if (error == nullptr) {
            check_location(item, f);
            check_field_notes(item, f, starts);
        } else {
            expect(!bitnames::phrase(error->why).empty() && f.notes().empty() &&
                       f.notes_lost() == 0 && !f.location,
                   "a field error is all of it");
        }
        expect(inside(item, f.offset) && (error == nullptr || error->offset == f.offset),
               "a field's offset lies inside its object");
        if (f.point) {
            const bool same = i > 0 && o.fields[i - 1].name == f.name && o.fields[i - 1].point;
            expect(!same || *f.point > last_point, "distribution points come in order");
            last_point = *f.point;
        }
    }
}

// The names of an object, as its kind has them, and what it read of
// basicConstraints and extendedKeyUsage: what is lost is noted.
void check_object(const Item &item) {
    const Object &o = item.object;
    const bool noted = item.record->notes().size() + item.record->notes_lost() > 0;
    for (const auto &[name, has] :
         {std::pair{o.subject, o.kind == Kind::certificate || o.kind == Kind::request},
          std::pair{o.issuer, o.kind == Kind::certificate || o.kind == Kind::crl}}) {
        if (!name) {
            expect(!has || noted, "a name the kind has is given, or noted");
        } else {
            expect(has && lies_inside(item, *name), "a name lies inside its object");
            expect(written(append_distinguished_name, *name), "a name given is written");
        }
    }
    expect(!std::holds_alternative<Unknown>(o.ca) || noted, "a cA lost is noted");
    expect(!std::holds_alternative<Unknown>(o.key_purposes) || noted,
           "key purposes lost are noted");
    // a purpose is read only as a Purposes of a read extension (the type
    // says so); a timestamp response has no extension to read it from
    expect(o.kind != Kind::timestamp || (std::holds_alternative<Absent>(o.key_purposes) &&
                                         std::holds_alternative<Absent>(o.ca)),
           "key purposes come from the extension");
}

// The notes of an item lie inside its block, at elements' first octets;
// returns whether one is a BER length's.
// (A BER length inside an extension's value is noted too, though the
// re-encoding leaves the value as it is.)
bool check_notes(const Item &item, const std::set<size_t> &starts) {
    bool ber = false;
    for (size_t i = 0; i < item.record->notes().size(); i++) {
        const Fault &n = item.record->notes()[i];
        expect(!bitnames::phrase(n.why).empty(), "a note says what");
        expect(n.offset < item.block.size() && starts.count(n.offset) == 1,
               "a note points at the first octet of an element of its block");
        ber = ber || is_ber_note(n.why);
    }
    return ber;
}

void check_item(const std::string &input, Found found, const Item &item, unsigned long &last_line) {
    if (found == Found::bad_block || found == Found::note) {
        expect(!item.why.empty(), "a bad block or a note says why");
        expect(found == Found::bad_block || item.index == 0, "a note has no index");
        return;
    }
    if (item.label != PemLabel::der && item.line != last_line) {
        expect(body_after_line(input, item.line) ==
                   der_builder::base64(std::string(
                       reinterpret_cast<const char *>(item.block.data()), item.block.size())),
               "an accepted PEM body is its DER's base64");
    }
    if (item.der.data() != item.block.data() && item.line != last_line) {
        expect_reencodes(item.block.data(), item.block.size());
    }
    last_line = item.line;
    std::set<size_t> starts;
    add_element_starts(item.block.data(), item.block, starts);
    const bool noted_ber = check_notes(item, starts);
    switch (found) {
        case Found::refused:
            expect(item.record->failure().has_value() &&
                       !bitnames::phrase(item.record->failure()->why).empty() &&
                       (inside(item, item.record->failure()->offset) ||
                        item.record->failure()->offset < item.block.size()),
                   "a refusal says why, inside the object or its PKCS #7");
            expect(starts.count(item.record->failure().value_or(Fault{}).offset) == 1,
                   "a refusal points at the first octet of an element");
            break;
        case Found::object: {
            expect(kind_label(item.object.kind) != "?" && item.kind == item.object.kind,
                   "an object has its kind");
            const bool ber = expect_reencodes(item.der.data(), item.der.size());
            expect(!ber || noted_ber || item.record->notes_lost() > 0, "a BER length is noted");
            check_fields(item, starts);
            check_object(item);
            break;
        }
        default: expect_reencodes(item.der.data(), item.der.size()); break;
    }
}

// Reads the input, checking each item; returns the number of objects
// given, and of them those without a note. The checks allocate as the
// harness, but for the names they write with the reader (written).
std::pair<size_t, size_t> read_input(const std::string &input, bool strict) {
    FILE *in = fmemopen(const_cast<char *>(input.data()), input.size(), "rb");
    if (in == nullptr) return {0, 0};
    Objects objects(in, strict);
    unsigned long last_line = 0;
    size_t given = 0, unnoted = 0;
    Found found;
    while (!ended(found = objects.next())) {
        const HarnessAllocations checking;
        check_item(input, found, objects.item(), last_line);
        if (found == Found::object) {
            given++;
            const Record *r = objects.item().record;
            if (r->notes().empty() && r->notes_lost() == 0) unnoted++;
        }
    }
    expect(found != Found::file_no_memory || out_of_memory, "no memory only when it ran out");
    expect(found != Found::file_read_error, "a string reads without error");
    fclose(in);
    if (out_of_memory) return {0, 0};
    return {given, unnoted};
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size);

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size) {
    out_of_memory = size >= 2 && data[0] == 0xa5;
    const size_t allowed = out_of_memory ? data[1] : 0;
    if (out_of_memory) {
        data += 2;
        size -= 2;
    }
    if (size == 0) return 0;
    const std::string input(reinterpret_cast<const char *>(data), size);
    std::optional<FailingAllocations> failing;
    if (out_of_memory) failing.emplace(allowed);
    const auto lenient = read_input(input, false);
    const auto strict = read_input(input, true);
    expect(strict.first == strict.second, "read strictly, no object has a note");
    expect(strict.first == lenient.second,
           "read strictly, the objects given are those read leniently without a note");
    return 0;
}
