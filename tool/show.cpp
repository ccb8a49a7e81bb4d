/* The show command declared in commands.h: the named-bit fields of the
 * certificates, requests, CRLs and timestamp responses in files. */
#include <array>
#include <cerrno>
#include <climits>
#include <cstdio>
#include <cstring>
#include <memory>
#include <new>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <system_error>
#include <tuple>
#include <variant>

#include "bitnames/x509_tables.h"
#include "commands.h"
#include "listing.h"
#include "text/text.h"
#include "value/bits.h"
#include "x509/display.h"
#include "x509/name_string.h"
#include "x509/objects.h"
#include "x509/tsp.h"

namespace bitnames::tool {

namespace {

using x509::Field;
using x509::FieldName;
using x509::Found;
using x509::Item;
using x509::Kind;
using x509::Object;
using x509::Octets;

// The tables of the fields' bits, in the order of field_tables.
enum class Table { key_usage, cert_type, reasons, fail_info };

constexpr std::array<BIT_STRING_BITNAME *, 4> field_tables = {
    bitnames_key_usage, bitnames_cert_type, bitnames_crl_reasons, bitnames_pki_failure_info};

Table table_of(FieldName name) {
    switch (name) {
        case FieldName::key_usage: return Table::key_usage;
        case FieldName::ns_cert_type: return Table::cert_type;
        case FieldName::fail_info: return Table::fail_info;
        default: return Table::reasons;
    }
}

// A count from 1 of the walks' (an object's index, a line), 0 being none.
std::optional<unsigned long> counted(unsigned long n) {
    return n > 0 ? std::optional<unsigned long>(n) : std::nullopt;
}

// Whether a problem of a walk is in a part of the object.
bool has_part(const der::Fault &problem) { return !problem.part_name.empty(); }

// The notes of a record or field, and how many more did not fit.
struct Notes {
    std::span<const der::Fault> kept;
    std::size_t lost = 0;
};

Notes notes_of(const der::Record &record) { return {record.notes(), record.notes_lost()}; }
Notes notes_of(const Field &f) { return {f.notes(), f.notes_lost()}; }

// Whether the field is marked critical; failInfo has no criticality, and
// no "critical" in JSON.
bool is_critical(const Field &f) { return f.critical.value_or(false); }

// The named bits of a field whose value was read.
Octets bits_of(const Field &f) { return std::get<Octets>(std::get<x509::BitString>(f.value).bits); }

/* A timestamp response's status, after its kind in the heading and the
 * JSON: RFC 3161's identifier, quoted for JSON, or the number of a status
 * it does not define. */
void append_status(std::string &out, long status, bool quoted) {
    const std::optional<std::string_view> identifier = x509::status_name(status);
    if (!identifier) {
        out += std::to_string(status);
    } else {
        if (quoted) out += '"';
        out += *identifier;
        if (quoted) out += '"';
    }
}

/* "at offset 131 in the subject: an empty RDN (...)". */
void describe_problem(std::string &out, const der::Fault &problem) {
    out += "at offset ";
    text::append_decimal(out, problem.offset);
    if (has_part(problem)) {
        out += " in the ";
        out += problem.part();
    }
    out += ": ";
    out += phrase(problem.why);
}

/* "and 1 more note", "and 3 more notes". */
void describe_lost_notes(std::string &out, std::size_t lost) {
    out += "and ";
    text::append_decimal(out, lost);
    out += lost == 1 ? " more note" : " more notes";
}

/* ,"notes":[{"offset":O,"part":P,"note":WHY},...],"more_notes":N, each
 * part only when there is one, and nothing for no notes. */
void append_json_notes(std::string &out, const Notes &notes) {
    if (notes.kept.empty()) return;
    out += ",\"notes\":[";
    for (const der::Fault &note : notes.kept) {
        out += &note == notes.kept.data() ? "{\"offset\":" : ",{\"offset\":";
        text::append_decimal(out, note.offset);
        if (has_part(note)) {
            out += ",\"part\":";
            text::append_json_string(out, note.part());
        }
        out += ",\"note\":";
        text::append_json_string(out, phrase(note.why));
        out += '}';
    }
    out += ']';
    if (notes.lost > 0) {
        out += ",\"more_notes\":";
        text::append_decimal(out, notes.lost);
    }
}

/* A line "INDENTnote: WHAT" a note, and "INDENTnote: and N more notes". */
void append_text_notes(std::string &out, std::string_view indent, const Notes &notes) {
    for (const der::Fault &note : notes.kept) {
        out += indent;
        out += "note: ";
        describe_problem(out, note);
        out += '\n';
    }
    if (notes.lost > 0) {
        out += indent;
        out += "note: ";
        describe_lost_notes(out, notes.lost);
        out += '\n';
    }
}

/* "keyUsage", "cRLDistributionPoints, point 2". */
void append_field_name(std::string &out, const Field &f) {
    out += x509::field_label(f.name);
    if (f.point) {
        out += ", point ";
        text::append_decimal(out, *f.point);
    }
}

/* Why a field's bits cannot be shown, or nothing: its value cannot be read
 * (the walk's error, at its element, or the value's, read by the rule the
 * walk was asked for), or holds more bits than the module's ints count. */
std::optional<std::string_view> field_error(const Field &f) {
    if (const der::Fault *error = f.error()) return phrase(error->why);
    const x509::BitString *b = f.bit_string();
    if (b == nullptr) return std::nullopt;
    if (const std::string *why = b->value_error()) return *why;
    if (std::get<Octets>(b->bits).size() > std::size_t{INT_MAX} / 8) {
        return "more bits than a bit number can count";
    }
    return std::nullopt;
}

/* "WHY", with " (at offset O)" for the walk's error. */
void append_field_error(std::string &out, const Field &f, std::string_view error) {
    out += error;
    if (const der::Fault *walk_error = f.error()) {
        out += " (at offset ";
        text::append_decimal(out, walk_error->offset);
        out += ')';
    }
}

/* The name of a certificate or request (the subject) or a CRL (the
 * issuer), as RFC 4514 writes it, or nothing when it cannot be written (the
 * object's note says why). */
const std::optional<Octets> &heading_name(const Object &o) {
    return o.kind == Kind::crl ? o.issuer : o.subject;
}

/* The names of an object and of a location were written once by the walk,
 * which refused those it cannot write; so writing one cannot fail here. */
void append_name(std::string &out, std::span<const unsigned char> der) {
    std::ignore = x509::append_distinguished_name(out, der);
}

/* A name as RFC 4514 writes it, and "" for an empty one. */
void append_dn(std::string &out, std::span<const unsigned char> der) {
    const std::size_t before = out.size();
    append_name(out, der);
    if (out.size() == before) out += "\"\"";
}

/* Whether the object is a certificate or request whose cA is known. */
bool has_ca(const Object &o) {
    return (o.kind == Kind::certificate || o.kind == Kind::request) &&
           !std::holds_alternative<x509::Unknown>(o.ca);
}

/* Why an item that is no object cannot be shown. */
void describe_refusal(std::string &out, Found found, const Item &item) {
    switch (found) {
        case Found::refused: describe_problem(out, *item.record->failure()); break;
        case Found::mislabeled:
            out += "the label says ";
            out += item.label_text;
            out += " but this is ";
            out += item.kind == Kind::pkcs7 ? "PKCS #7" : x509::kind_label(*item.kind);
            break;
        case Found::empty_pkcs7: out += "a PKCS #7 structure with no certificate or CRL"; break;
        default: out += item.why; break; /* a bad block */
    }
}

/* A run of show: its options, and the lines it builds, their memory kept
 * from object to object. What runs out of memory is said at the place of
 * the object or file being shown, and ends the run. */
class ShowRun {
  public:
    ShowRun(const RunOptions &o, Report &report)
        : o_(o),
          report_(report),
          listings_{Listing(field_tables[0]), Listing(field_tables[1]), Listing(field_tables[2]),
                    Listing(field_tables[3])} {}

    // Shows the objects of the file ("-" for standard input).
    void show_file(const char *file);

  private:
    Listing &listing(Table table) { return listings_[static_cast<std::size_t>(table)]; }
    void json_error(const Where &at, std::string_view why, const Notes *notes);
    void say_notes(const Where &at, const Notes *notes);
    void refuse(const Where &at, const Notes *notes);
    void note_file(const Where &at, std::string_view why);
    std::optional<std::string_view> report_field_error(const Where &at, const Field &f);
    void append_location_name(bool json, std::span<const unsigned char> der, bool relative);
    void append_location(bool json, const Field &f);
    void append_json_dn(std::string_view role, const std::optional<Octets> &name);
    void append_json_field(const Where &at, const Field &f);
    void append_bit_names(const Field &f);
    void append_field_line(const Where &at, const Field &f);
    void append_json_object(const Where &at, const Object &o, const Notes *notes);
    void append_text_object(const Where &at, const Object &o, const Notes *notes);
    void show_object(const Where &at, const Object &o, const Notes *notes);
    void show_item(const char *file, Found found, const Item &item);
    void show_file_end(const Where &at, Found found, const Item &item);
    void read_file(const Where &at, std::FILE *in);

    const RunOptions &o_;
    Report &report_;
    std::array<Listing, field_tables.size()> listings_;
    std::string line_;       // the output of the object being shown
    std::string what_;       // what is wrong, for the message and the JSON line
    std::string value_;      // a name or location being written, for JSON
    std::string file_json_;  // the file's path as a JSON string, for every JSON line
};

/* With --json, the line {"file":F,["index":N,]"error":WHY[,"notes":...]}
 * for what is wrong at `at`, with the notes shown of the object refused. */
void ShowRun::json_error(const Where &at, std::string_view why, const Notes *notes) {
    if (!o_.json || report_.stopped()) return;
    line_.clear();
    line_ += "{\"file\":";
    line_ += file_json_;
    if (at.object) {
        line_ += ",\"index\":";
        text::append_decimal(line_, *at.object);
    }
    line_ += ",\"error\":";
    text::append_json_string(line_, why);
    if (notes != nullptr) append_json_notes(line_, *notes);
    line_ += "}\n";
    report_.write(stdout, line_);
}

/* The message "bitnames: PLACE: note: WHAT" for each note shown of an
 * object refused at `at`, and for the notes lost; the status stays. */
void ShowRun::say_notes(const Where &at, const Notes *notes) {
    if (notes == nullptr) return;
    for (const der::Fault &note : notes->kept) {
        if (report_.stopped()) return;
        report_.message(at, Status::done, [&](std::string &m) {
            m += "note: ";
            describe_problem(m, note);
        });
    }
    if (notes->lost > 0 && !report_.stopped()) {
        report_.message(at, Status::done, [&](std::string &m) {
            m += "note: ";
            describe_lost_notes(m, notes->lost);
        });
    }
}

/* Bad input at `at`, what_ saying why: its message, and its JSON line, with
 * the notes shown of the object refused. What is wrong may quote the file
 * (a label), so it is escaped. */
void ShowRun::refuse(const Where &at, const Notes *notes) {
    report_.message(at, Status::bad_input, [&](std::string &m) { text::append_escaped(m, what_); });
    say_notes(at, notes);
    json_error(at, what_, notes);
}

/* A note about the file at `at`: "bitnames: FILE:LINE: note: WHY", status
 * 0, and with --json the line {"file":F,"line":L,"note":WHY}. Under
 * --strict it is bad input, "bitnames: FILE:LINE: WHY" and "error" for
 * "note". */
void ShowRun::note_file(const Where &at, std::string_view why) {
    const bool strict = o_.strict;
    report_.message(at, strict ? Status::bad_input : Status::done, [&](std::string &m) {
        if (!strict) m += "note: ";
        m += why;
    });
    if (!o_.json || report_.stopped()) return;
    line_.clear();
    line_ += "{\"file\":";
    line_ += file_json_;
    line_ += ",\"line\":";
    text::append_decimal(line_, at.line.value_or(0));
    line_ += strict ? ",\"error\":" : ",\"note\":";
    text::append_json_string(line_, why);
    line_ += "}\n";
    report_.write(stdout, line_);
}

/* The message "keyUsage: WHY" of a field whose bits cannot be shown.
 * Returns the error, or nothing. */
std::optional<std::string_view> ShowRun::report_field_error(const Where &at, const Field &f) {
    const std::optional<std::string_view> error = field_error(f);
    if (!error) return std::nullopt;
    report_.message(at, Status::bad_input, [&](std::string &m) {
        append_field_name(m, f);
        m += ": ";
        append_field_error(m, f, *error);
    });
    return error;
}

/* One name of a location, in JSON a string: der names a GeneralName, or
 * with relative a nameRelativeToCRLIssuer (name_string.h). */
void ShowRun::append_location_name(bool json, std::span<const unsigned char> der, bool relative) {
    std::string &into = json ? value_ : line_;
    if (json) value_.clear();
    // The walk wrote each name of a location once already, so a name
    // cannot fail here.
    if (relative) {
        std::ignore = x509::append_relative_name(into, der);
    } else {
        std::ignore = x509::append_general_name(into, der);
    }
    if (json) text::append_json_string(line_, value_);
}

/* Where the CRL of a distribution point is: in JSON ,"location":[NAME,...],
 * in text " NAME, NAME"; nothing for a point without its name. */
void ShowRun::append_location(bool json, const Field &f) {
    if (!f.location) return;
    line_ += json ? ",\"location\":[" : " ";
    if (const auto *relative = std::get_if<x509::RelativeName>(&*f.location)) {
        append_location_name(json, relative->element, true);
    } else {
        Octets names = std::get<x509::FullName>(*f.location).general_names;
        for (bool first = true; const auto name = x509::take_general_name(names); first = false) {
            if (!first) line_ += json ? "," : ", ";
            append_location_name(json, *name, false);
        }
    }
    if (json) line_ += ']';
}

/* ,"ROLE":"NAME" for a name the object has and that can be written. */
void ShowRun::append_json_dn(std::string_view role, const std::optional<Octets> &name) {
    if (!name) return;
    value_.clear();
    append_name(value_, *name);
    line_ += ",\"";
    line_ += role;
    line_ += "\":";
    text::append_json_string(line_, value_);
}

/* {"field":NAME[,"point":P][,"critical":C][,"location":[...]][,"value":HEX],
 * then "all_reasons":true, or "bits":[...],"names":[...], or
 * "error":WHY,"offset":O[,"part":P] in place of the bits (the element the
 * walk's error is at, or the BIT STRING whose value cannot be read); then
 * the field's notes. */
void ShowRun::append_json_field(const Where &at, const Field &f) {
    const std::optional<std::string_view> error = report_field_error(at, f);
    line_ += "{\"field\":\"";
    line_ += x509::field_label(f.name);
    line_ += '"';
    if (f.point) {
        line_ += ",\"point\":";
        text::append_decimal(line_, *f.point);
    }
    if (f.critical) {
        line_ += is_critical(f) ? ",\"critical\":true" : ",\"critical\":false";
    }
    append_location(true, f);
    if (const x509::BitString *b = f.bit_string()) {
        line_ += ",\"value\":\"";
        x509::append_hex(line_, b->content);
        line_ += '"';
    }
    if (error) {
        line_ += ",\"error\":";
        text::append_json_string(line_, *error);
        line_ += ",\"offset\":";
        const der::Fault *walk_error = f.error();
        text::append_decimal(line_, walk_error != nullptr ? walk_error->offset : f.offset);
        if (walk_error != nullptr && has_part(*walk_error)) {
            line_ += ",\"part\":";
            text::append_json_string(line_, walk_error->part());
        }
    } else if (f.all_reasons()) {
        line_ += ",\"all_reasons\":true";
    } else {
        const std::span<const unsigned char> bits = bits_of(f);
        line_ += ",\"bits\":[";
        value::append_numbers(line_, bits);
        line_ += "],\"names\":[";
        value::append_json_names(line_, bits, listing(table_of(f.name)).table());
        line_ += ']';
    }
    append_json_notes(line_, notes_of(f));
    line_ += '}';
}

/* The names of the bits set, "no named bits set", and the bits set that
 * have no name in parentheses. */
void ShowRun::append_bit_names(const Field &f) {
    Listing &l = listing(table_of(f.name));
    const std::string_view names = l.print(bits_of(f));
    /* The listing ends with its line feed, and is nothing else when no
     * named bit is set. */
    if (names.size() == 1) {
        line_ += "no named bits set";
    } else {
        line_ += names.substr(0, names.size() - 1);
    }
    what_.clear();
    if (value::describe_unnamed(what_, bits_of(f), l.named(), value::unnamed_ranges) > 0) {
        line_ += " (";
        line_ += what_;
        line_ += ')';
    }
}

/* "  cRLDistributionPoints, point 1 URI:http://crl.example/ca.crl
 * (critical): Key Compromise (value 0560)": the field, its location, the
 * names of its bits (or "all reasons", or why it cannot be read) and the
 * hex of its value; then a line a note of the field ("    note: ..."). */
void ShowRun::append_field_line(const Where &at, const Field &f) {
    const std::optional<std::string_view> error = report_field_error(at, f);
    line_ += "  ";
    append_field_name(line_, f);
    append_location(false, f);
    line_ += is_critical(f) ? " (critical): " : ": ";
    if (error) {
        line_ += "cannot be read: ";
        append_field_error(line_, f, *error);
    } else if (f.all_reasons()) {
        line_ += "all reasons";
    } else {
        append_bit_names(f);
    }
    if (const x509::BitString *b = f.bit_string()) {
        line_ += " (value ";
        x509::append_hex(line_, b->content);
        line_ += ')';
    }
    line_ += '\n';
    append_text_notes(line_, "    ", notes_of(f));
}

/* One line of JSON for the object, with its notes. */
void ShowRun::append_json_object(const Where &at, const Object &o, const Notes *notes) {
    line_ += "{\"file\":";
    line_ += file_json_;
    if (at.line) {
        line_ += ",\"line\":";
        text::append_decimal(line_, *at.line);
    }
    line_ += ",\"index\":";
    text::append_decimal(line_, at.object.value_or(0));
    line_ += ",\"kind\":\"";
    line_ += x509::kind_label(o.kind);
    line_ += '"';
    if (o.kind == Kind::timestamp) {
        line_ += ",\"status\":";
        append_status(line_, o.status, true);
    }
    if (o.serial) {
        line_ += ",\"serial\":\"";
        x509::append_hex(line_, *o.serial);
        line_ += '"';
    }
    if (o.kind != Kind::crl) append_json_dn("subject", o.subject);
    if (o.kind != Kind::request) append_json_dn("issuer", o.issuer);
    if (has_ca(o)) line_ += o.asserts_ca() ? ",\"ca\":true" : ",\"ca\":false";
    line_ += ",\"fields\":[";
    for (std::size_t i = 0; i < o.fields.size() && !report_.stopped(); i++) {
        if (i > 0) line_ += ',';
        append_json_field(at, o.fields[i]);
    }
    line_ += ']';
    if (notes != nullptr) append_json_notes(line_, *notes);
    line_ += "}\n";
}

/* The heading "FILE #N (line L): certificate (CA), serial S, subject
 * CN=leaf.example,O=Example" (a CRL's issuer in place of the subject),
 * then a certificate's "  issuer: NAME", a line a field, and a line a note
 * ("  note: at offset O in the PART: WHY", and "  note: and N more
 * notes"). */
void ShowRun::append_text_object(const Where &at, const Object &o, const Notes *notes) {
    text::append_escaped(line_, at.file.value_or(""));
    line_ += " #";
    text::append_decimal(line_, at.object.value_or(0));
    if (at.line) {
        line_ += " (line ";
        text::append_decimal(line_, *at.line);
        line_ += ')';
    }
    line_ += ": ";
    line_ += x509::kind_label(o.kind);
    /* before the name, whose last characters may be anything */
    if (o.is_ca_certificate()) line_ += " (CA)";
    if (o.serial) {
        line_ += ", serial ";
        if (o.serial->empty()) line_ += "(empty)"; /* read with its note */
        x509::append_hex(line_, *o.serial);
    }
    if (o.kind == Kind::timestamp) {
        line_ += ", status ";
        append_status(line_, o.status, false);
    }
    if (const std::optional<Octets> &name = heading_name(o)) {
        line_ += o.kind == Kind::crl ? ", issuer " : ", subject ";
        append_dn(line_, *name);
    }
    line_ += '\n';
    if (o.kind == Kind::certificate && o.issuer) {
        line_ += "  issuer: ";
        append_dn(line_, *o.issuer);
        line_ += '\n';
    }
    for (std::size_t i = 0; i < o.fields.size() && !report_.stopped(); i++) {
        append_field_line(at, o.fields[i]);
    }
    if (o.fields.empty()) line_ += "  no named-bit fields\n";
    if (notes != nullptr) append_text_notes(line_, "  ", *notes);
}

/* A certificate, request, CRL or timestamp response, walked, written as
 * one piece. */
void ShowRun::show_object(const Where &at, const Object &o, const Notes *notes) {
    line_.clear();
    if (o_.json) {
        append_json_object(at, o, notes);
    } else {
        append_text_object(at, o, notes);
    }
    if (!report_.stopped()) report_.write(stdout, line_);
}

/* One item of a file: an object, why it cannot be read, or a note about
 * the file. */
void ShowRun::show_item(const char *file, Found found, const Item &item) {
    const Where at{.file = file, .line = counted(item.line), .object = counted(item.index)};
    /* The notes of an object (a refused one too) that are shown: none
     * under --strict, which refuses an object at its first. */
    std::optional<Notes> shown;
    if (!o_.strict && item.record != nullptr) shown = notes_of(*item.record);
    const Notes *notes = shown ? &*shown : nullptr;
    try {
        if (found == Found::note) {
            note_file(at, item.why);
        } else if (found == Found::object) {
            show_object(at, item.object, notes);
        } else {
            what_.clear();
            describe_refusal(what_, found, item);
            refuse(at, notes);
        }
    } catch (const std::bad_alloc &) {
        report_.no_memory(at);
    }
}

/* What ended a file, reported unless it is its end. */
void ShowRun::show_file_end(const Where &at, Found found, const Item &item) {
    what_.clear();
    switch (found) {
        case Found::file_empty: what_ += "the file is empty"; break;
        case Found::file_nothing:
            what_ += "no certificate, request, CRL or timestamp response";
            if (!item.passed.empty()) {
                what_ += " (passed over: ";
                what_ += item.passed;
                what_ += ')';
            }
            break;
        case Found::file_read_error: {
            const int error =
                item.read_error.value_or(std::error_code(EIO, std::generic_category())).value();
            report_.file_failed(at, error);
            json_error(at, std::strerror(error), nullptr);
            return;
        }
        case Found::file_no_memory: report_.no_memory(at); return;
        default: return;
    }
    refuse(at, nullptr);
}

void ShowRun::read_file(const Where &at, std::FILE *in) {
    x509::Objects objects(in, o_.strict);
    Found found = Found::file_end;
    while (!report_.stopped() && !ended(found = objects.next())) {
        show_item(at.file->data(), found, objects.item());
    }
    if (report_.stopped()) return;
    try {
        show_file_end(at, found, objects.item());
    } catch (const std::bad_alloc &) {
        report_.no_memory(at);
    }
}

void ShowRun::show_file(const char *file) {
    const Where at{.file = file};
    try {
        file_json_.clear();
        text::append_json_string(file_json_, file);
    } catch (const std::bad_alloc &) {
        report_.no_memory(at);
        return;
    }
    if (std::strcmp(file, "-") == 0) {
        read_file(at, stdin);
        return;
    }
    const std::unique_ptr<std::FILE, int (*)(std::FILE *)> in(std::fopen(file, "rb"), std::fclose);
    if (in == nullptr) {
        const int error = errno;
        report_.file_failed(at, error);
        try {
            json_error(at, std::strerror(error), nullptr);
        } catch (const std::bad_alloc &) {
            report_.no_memory(at);
        }
        return;
    }
    read_file(at, in.get());
}

}  // namespace

void run_show(const RunOptions &o, Report &report, Operands operands) {
    std::optional<ShowRun> run;
    try {
        run.emplace(o, report);
    } catch (const std::bad_alloc &) {
        report.no_memory();
        return;
    }
    if (operands.empty()) {
        run->show_file("-");
    } else {
        for (std::size_t i = 0; i < operands.size() && !report.stopped(); i++) {
            run->show_file(operands[i]);
        }
    }
}

}  // namespace bitnames::tool
