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

#include <optional>
#include <set>
#include <string>
#include <tuple>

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

// Every element of at[0..end), written again from what der_read_ber made of
// it, its length in DER's form; *ber is set when a length was in one of
// BER's. Its depth is der_check's, which has a limit.
// NOLINTNEXTLINE(misc-no-recursion)
void reencode(const unsigned char *at, const unsigned char *end, std::string &out, bool *ber) {
    while (at < end) {
        der_tlv t;
        const char *form = nullptr;
        expect(der_read_ber(&at, end, &t, &form) == nullptr, "an accepted object reads again");
        if (form != nullptr) *ber = true;
        std::string content;
        if ((t.identifier & DER_CONSTRUCTED) != 0) {
            reencode(t.content, t.content + t.length, content, ber);
        } else {
            content.assign(reinterpret_cast<const char *>(t.content), t.length);
        }
        out += der_builder::identifier_octets(static_cast<unsigned char>(t.identifier & 0xe0),
                                              t.number);
        out += der_builder::length_octets(content.size()) + content;
    }
}

// Whether a phrase is one of a BER length's.
bool is_ber_note(const char *why) {
    return strncmp(why, "a length below 128 in the long form", 35) == 0 ||
           strncmp(why, "a length with a leading zero octet", 34) == 0 ||
           strncmp(why, "an indefinite length (", 22) == 0;
}

// Returns whether a length was in a BER form.
bool expect_reencodes(const unsigned char *der, size_t length) {
    std::string again;
    bool ber = false;
    reencode(der, der + length, again, &ber);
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
    reencode(data, data + again.size(), twice, &still_ber);
    expect(!still_ber && twice == again, "a BER object's re-encoding is DER");
    return true;
}

// Adds the offset from base of each element of at[0..end), at every depth,
// and of the first one of each level that cannot be read: the places a
// failure or a note may point at. The content of an OCTET STRING is read as
// elements too, as an extension's value is.
// NOLINTNEXTLINE(misc-no-recursion)
void add_element_starts(const unsigned char *base, const unsigned char *at,
                        const unsigned char *end, std::set<size_t> &starts, int depth = 0) {
    while (at < end && depth < 2 * DER_MAX_DEPTH) {
        starts.insert(static_cast<size_t>(at - base));
        der_tlv t;
        const char *ber = nullptr;
        if (der_read_ber(&at, end, &t, &ber) != nullptr) return;
        if ((t.identifier & DER_CONSTRUCTED) != 0 || t.identifier == DER_OCTET_STRING) {
            add_element_starts(base, t.content, t.content + t.length, starts, depth + 1);
        }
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

bool inside(const x509_item &item, size_t offset) {
    return offset >= item.offset && offset < item.offset + item.length;
}

// Whether the record holds a note that starts so.
bool has_note_starting(const der_record &record, const char *start) {
    for (size_t i = 0; i < record.note_count; i++) {
        if (strncmp(record.notes[i].why, start, strlen(start)) == 0) return true;
    }
    return record.notes_lost > 0;
}

bool lies_inside(const x509_item &item, const unsigned char *octets, size_t length) {
    return octets >= item.der && length <= item.length &&
           static_cast<size_t>(octets - item.der) <= item.length - length;
}

bool is_utf8(const text &t) {
    for (size_t at = 0; at < t.length;) {
        unsigned long code_point = 0;
        size_t bad = 0;
        const size_t n = text_utf8_char(reinterpret_cast<const unsigned char *>(t.data) + at,
                                        t.length - at, &code_point, &bad);
        if (n == 0 || code_point < 0x20 || (code_point >= 0x7f && code_point < 0xa0)) return false;
        at += n;
    }
    return true;
}

// Whether a writer of name_string.h writes der[0..length); memory that ran
// out is no refusal. What it writes goes to a terminal as it is (show), so
// it is UTF-8 without a control character.
bool written(const char *(*writer)(text *, const unsigned char *, size_t), const unsigned char *der,
             size_t length) {
    text t{};
    const char *why = nullptr;
    {
        const TestedAllocations tested;
        why = writer(&t, der, length);
    }
    expect(why != nullptr || text_failed(&t) != 0 || is_utf8(t),
           "a name is written as UTF-8 without a control character");
    text_free(&t);
    return why == nullptr;
}

void check_location(const x509_item &item, const x509_field &f) {
    const bool given = f.location_form != X509_NO_LOCATION;
    expect(given == (f.location != nullptr), "a location is given with its form");
    expect(!given || f.has_distribution_point != 0, "a location comes from a distributionPoint");
    if (!given) return;
    expect(lies_inside(item, f.location, f.location_length), "a location lies inside its object");
    if (f.location_form == X509_RELATIVE_NAME) {
        expect(written(relative_name_append, f.location, f.location_length),
               "a relative name given is written");
        return;
    }
    const unsigned char *at = f.location, *end = at + f.location_length, *name = nullptr;
    size_t length = 0, names = 0;
    while (general_names_next(&at, end, &name, &length) != 0) {
        expect(written(general_name_append, name, length), "a general name given is written");
        names++;
    }
    expect(at == end && names > 0, "a fullName given is one or more general names");
}

void check_field_notes(const x509_item &item, const x509_field &f, const std::set<size_t> &starts) {
    expect(f.note_count <= X509_FIELD_NOTES, "a field keeps the notes it has room for");
    for (size_t i = 0; i < f.note_count; i++) {
        const der_problem &n = f.notes[i];
        expect(n.why != nullptr && n.why[0] != '\0', "a field's note says what");
        expect(starts.count(n.offset) == 1 && inside(item, n.offset),
               "a field's note points at an element of its object");
    }
    const bool location_noted =
        f.has_distribution_point != 0 && f.location_form == X509_NO_LOCATION;
    expect(!location_noted || f.note_count > 0, "a location not given is noted");
    if (item.object.kind != X509_CERTIFICATE) {
        expect(f.note_count + f.notes_lost == (location_noted ? 1u : 0u),
               "only a certificate's fields have notes of RFC 5280's rules");
    }
}

void check_fields(const x509_item &item, const std::set<size_t> &starts) {
    const x509_object &o = item.object;
    unsigned long last_point = 0;
    if (o.kind == X509_TIMESTAMP) {
        expect(o.count <= 1 && (o.count == 0 || o.fields[0].name == X509_FAIL_INFO),
               "a timestamp response's one field is its failInfo");
        expect(tsp_status_name(o.status) != nullptr ||
                   has_note_starting(*item.record, "a status that RFC 3161 does not define"),
               "a status RFC 3161 does not define is noted");
    }
    for (size_t i = 0; i < o.count; i++) {
        const x509_field &f = o.fields[i];
        expect(strcmp(x509_field_label(f.name), "?") != 0, "every field has its label");
        expect((f.name == X509_FAIL_INFO) == (f.critical == X509_NO_CRITICALITY) &&
                   (o.kind == X509_TIMESTAMP) == (f.name == X509_FAIL_INFO),
               "failInfo, a timestamp response's, is the one field without criticality");
        if (f.all_reasons != 0) {
            expect(f.error.why == nullptr && f.content == nullptr && f.bits == nullptr &&
                       (f.name == X509_ISSUING_DISTRIBUTION_POINT || f.point > 0),
                   "a field of every reason is a point's, without bits");
        } else if (f.error.why == nullptr) {
            expect(f.content >= item.der && f.content + f.length <= item.der + item.length,
                   "a field lies inside its object");
        }
        if (f.error.why == nullptr) {
            check_location(item, f);
            check_field_notes(item, f, starts);
        } else {
            expect(f.note_count == 0 && f.location == nullptr, "a field error is all of it");
        }
        expect(inside(item, f.offset) && (f.error.why == nullptr || f.error.offset == f.offset),
               "a field's offset lies inside its object");
        if (f.point > 0) {
            const bool same = i > 0 && o.fields[i - 1].name == f.name && o.fields[i - 1].point > 0;
            expect(!same || f.point > last_point, "distribution points come in order");
            last_point = f.point;
        }
    }
}

// The names of an object, as its kind has them, and what it read of
// basicConstraints and extendedKeyUsage: what is lost is noted.
void check_object(const x509_item &item) {
    const x509_object &o = item.object;
    const bool noted = item.record->note_count + item.record->notes_lost > 0;
    for (const auto &[name, length, has] :
         {std::tuple{o.subject, o.subject_length,
                     o.kind == X509_CERTIFICATE || o.kind == X509_REQUEST},
          std::tuple{o.issuer, o.issuer_length,
                     o.kind == X509_CERTIFICATE || o.kind == X509_CRL}}) {
        if (name == nullptr) {
            expect(!has || noted, "a name the kind has is given, or noted");
        } else {
            expect(has && lies_inside(item, name, length), "a name lies inside its object");
            expect(written(dn_append, name, length), "a name given is written");
        }
    }
    expect(o.ca != X509_CA_UNKNOWN || noted, "a cA lost is noted");
    expect(o.extended_key_usage != -1 || noted, "key purposes lost are noted");
    expect(o.extended_key_usage == 1 || o.key_purposes == 0,
           "key purposes come from the extension");
}

// The notes of an item lie inside its block, at elements' first octets;
// returns whether one is a BER length's.
// (A BER length inside an extension's value is noted too, though the
// re-encoding leaves the value as it is.)
bool check_notes(const x509_item &item, const std::set<size_t> &starts) {
    bool ber = false;
    for (size_t i = 0; i < item.record->note_count; i++) {
        const der_problem &n = item.record->notes[i];
        expect(n.why != nullptr && n.why[0] != '\0', "a note says what");
        expect(n.offset < item.block_length && starts.count(n.offset) == 1,
               "a note points at the first octet of an element of its block");
        ber = ber || is_ber_note(n.why);
    }
    return ber;
}

void check_item(const std::string &input, x509_found found, const x509_item &item,
                unsigned long &last_line) {
    if (found == X509_FOUND_BAD_BLOCK || found == X509_FOUND_NOTE) {
        expect(item.why != nullptr && item.why[0] != '\0', "a bad block or a note says why");
        expect(found == X509_FOUND_BAD_BLOCK || item.index == 0, "a note has no index");
        return;
    }
    if (item.label != PEM_DER && item.line != last_line) {
        expect(body_after_line(input, item.line) ==
                   der_builder::base64(
                       std::string(reinterpret_cast<const char *>(item.block), item.block_length)),
               "an accepted PEM body is its DER's base64");
    }
    if (item.der != item.block && item.line != last_line) {
        expect_reencodes(item.block, item.block_length);
    }
    last_line = item.line;
    std::set<size_t> starts;
    add_element_starts(item.block, item.block, item.block + item.block_length, starts);
    const bool noted_ber = check_notes(item, starts);
    switch (found) {
        case X509_FOUND_REFUSED:
            expect(item.record->failure.why != nullptr &&
                       (inside(item, item.record->failure.offset) ||
                        item.record->failure.offset < item.block_length),
                   "a refusal says why, inside the object or its PKCS #7");
            expect(starts.count(item.record->failure.offset) == 1,
                   "a refusal points at the first octet of an element");
            break;
        case X509_FOUND_OBJECT: {
            expect(strcmp(x509_kind_label(item.object.kind), "?") != 0 &&
                       item.object.kind == item.kind,
                   "an object has its kind");
            const bool ber = expect_reencodes(item.der, item.length);
            expect(!ber || noted_ber || item.record->notes_lost > 0, "a BER length is noted");
            check_fields(item, starts);
            check_object(item);
            break;
        }
        default: expect_reencodes(item.der, item.length); break;
    }
}

// Reads the input, checking each item; returns the number of objects
// given, and of them those without a note. The checks allocate as the
// harness, but for the names they write with the reader (written).
std::pair<size_t, size_t> read_input(const std::string &input, bool strict) {
    FILE *in = fmemopen(const_cast<char *>(input.data()), input.size(), "rb");
    if (in == nullptr) return {0, 0};
    x509_objects objects;
    x509_objects_open(&objects, in);
    objects.strict = strict ? 1 : 0;
    unsigned long last_line = 0;
    size_t given = 0, unnoted = 0;
    x509_found found;
    while (x509_objects_ended(found = x509_objects_next(&objects)) == 0) {
        const HarnessAllocations checking;
        check_item(input, found, objects.item, last_line);
        if (found == X509_FOUND_OBJECT) {
            given++;
            const der_record *r = objects.item.record;
            if (r->note_count == 0 && r->notes_lost == 0) unnoted++;
        }
    }
    expect(found != X509_FILE_NO_MEMORY || out_of_memory, "no memory only when it ran out");
    expect(found != X509_FILE_READ_ERROR, "a string reads without error");
    x509_objects_close(&objects);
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
