/* The show command declared in commands.h: the named-bit fields of the
 * certificates, requests, CRLs and timestamp responses in files. */
#include <errno.h>
#include <limits.h>
#include <stdio.h>
#include <string.h>

#include "bitnames/x509_tables.h"
#include "commands.h"
#include "listing.h"
#include "value/bits.h"
#include "x509/display.h"
#include "x509/name_string.h"
#include "x509/objects.h"
#include "x509/tsp.h"

using namespace bitnames::x509;

/* The tables of the fields' bits. */
enum { KEY_USAGE_BITS, CERT_TYPE_BITS, REASON_BITS, FAIL_INFO_BITS, TABLE_COUNT };

static int table_of(FieldName name) {
    switch (name) {
        case FieldName::key_usage: return KEY_USAGE_BITS;
        case FieldName::ns_cert_type: return CERT_TYPE_BITS;
        case FieldName::fail_info: return FAIL_INFO_BITS;
        default: return REASON_BITS;
    }
}

/* Whether the field is marked critical; failInfo has no criticality, and
 * no "critical" in JSON. */
static int is_critical(const Field *f) { return f->critical.value_or(false); }

/* A timestamp response's status, after its kind in the heading and the
 * JSON: RFC 3161's identifier, quoted for JSON, or the number of a status
 * it does not define. */
static void append_status(struct text *t, long status, int quoted) {
    const std::optional<std::string_view> identifier = status_name(status);
    if (!identifier) {
        text_printf(t, "%ld", status);
    } else {
        text_puts(t, quoted ? "\"" : "");
        text_append(t, identifier->data(), identifier->size());
        text_puts(t, quoted ? "\"" : "");
    }
}

/* A run of show: its options, and buffers reused from object to object. */
struct show_run {
    const struct tool_options *o;
    struct report *report;
    struct listing listings[TABLE_COUNT];
    struct text line;      /* the output of the object being shown */
    struct text what;      /* what is wrong, for the message and the JSON line */
    struct text value;     /* a name or location being written, for JSON */
    struct text file_json; /* the file's path as a JSON string, for every JSON line */
};

/* A problem's part as written, "distribution point 2", into part (which
 * it fits: parts are short names); its length. */
static size_t part_of(const bitnames::der::Fault *problem, char (&part)[64]) {
    const int n = problem->part_number > 0
                      ? snprintf(part, sizeof part, "%.*s %lu", (int)problem->part_name.size(),
                                 problem->part_name.data(), problem->part_number)
                      : snprintf(part, sizeof part, "%.*s", (int)problem->part_name.size(),
                                 problem->part_name.data());
    return n < 0 ? 0 : n >= (int)sizeof part ? sizeof part - 1 : (size_t)n;
}

/* "at offset 131 in the subject: an empty RDN (...)". */
static void describe_problem(struct text *what, const bitnames::der::Fault *problem) {
    text_puts(what, "at offset ");
    text_decimal(what, problem->offset);
    if (!problem->part_name.empty()) {
        char part[64];
        text_puts(what, " in the ");
        text_append(what, part, part_of(problem, part));
    }
    text_puts(what, ": ");
    const std::string_view why = bitnames::phrase(problem->why);
    text_append(what, why.data(), why.size());
}

/* "and 1 more note", "and 3 more notes". */
static void describe_lost_notes(struct text *what, size_t lost) {
    text_puts(what, "and ");
    text_decimal(what, lost);
    text_puts(what, lost == 1 ? " more note" : " more notes");
}

/* The notes of an object (a refused one too) that are shown: none under
 * --strict, which refuses an object at its first. */
static const bitnames::der::Record *shown_notes(const struct show_run *r,
                                                const bitnames::der::Record *record) {
    return r->o->strict || record == NULL ? NULL : record;
}

/* ,"notes":[{"offset":O,"part":P,"note":WHY},...],"more_notes":N, each
 * part only when there is one, and nothing for no notes. */
static void append_json_note_list(struct text *t, std::span<const bitnames::der::Fault> notes,
                                  size_t lost) {
    if (notes.empty()) return;
    text_puts(t, ",\"notes\":[");
    for (size_t i = 0; i < notes.size(); i++) {
        const bitnames::der::Fault *note = &notes[i];
        text_puts(t, i > 0 ? ",{\"offset\":" : "{\"offset\":");
        text_decimal(t, note->offset);
        if (!note->part_name.empty()) {
            char part[64];
            text_puts(t, ",\"part\":");
            text_json_string(t, part, part_of(note, part));
        }
        text_puts(t, ",\"note\":");
        const std::string_view why = bitnames::phrase(note->why);
        text_json_string(t, why.data(), why.size());
        text_puts(t, "}");
    }
    text_puts(t, "]");
    if (lost > 0) {
        text_puts(t, ",\"more_notes\":");
        text_decimal(t, lost);
    }
}

/* The notes of an object's record, as append_json_note_list writes them. */
static void append_json_notes(struct text *t, const bitnames::der::Record *record) {
    if (record != NULL) append_json_note_list(t, record->notes(), record->notes_lost());
}

/* A line "INDENTnote: WHAT" a note, and "INDENTnote: and N more notes". */
static void append_text_note_list(struct text *t, const char *indent,
                                  std::span<const bitnames::der::Fault> notes, size_t lost) {
    for (size_t i = 0; i < notes.size(); i++) {
        text_puts(t, indent);
        text_puts(t, "note: ");
        describe_problem(t, &notes[i]);
        text_puts(t, "\n");
    }
    if (lost > 0) {
        text_puts(t, indent);
        text_puts(t, "note: ");
        describe_lost_notes(t, lost);
        text_puts(t, "\n");
    }
}

/* With --json, the line {"file":F,["index":N,]"error":WHY[,"notes":...]}
 * for what is wrong at w, with the notes shown of the object refused. */
static void json_error(struct show_run *r, const struct where *w, const char *why,
                       const bitnames::der::Record *notes) {
    if (!r->o->json || r->report->stop) return;
    struct text *t = &r->line;
    text_clear(t);
    text_puts(t, "{\"file\":");
    text_append(t, r->file_json.data, r->file_json.length);
    if (w->object > 0) {
        text_puts(t, ",\"index\":");
        text_decimal(t, w->object);
    }
    text_puts(t, ",\"error\":");
    text_json_string(t, why, strlen(why));
    append_json_notes(t, notes);
    text_puts(t, "}\n");
    report_write_text(r->report, stdout, t, w);
}

/* The message "bitnames: PLACE: note: WHAT" for each note shown of an
 * object refused at w, and for the notes lost; the status stays. */
static void say_notes(struct show_run *r, const struct where *w,
                      const bitnames::der::Record *notes) {
    if (notes == NULL) return;
    for (size_t i = 0; i < notes->notes().size() && !r->report->stop; i++) {
        struct text *t = report_begin(r->report, w);
        text_puts(t, "note: ");
        describe_problem(t, &notes->notes()[i]);
        report_end(r->report, EXIT_DONE);
    }
    if (notes->notes_lost() > 0 && !r->report->stop) {
        struct text *t = report_begin(r->report, w);
        text_puts(t, "note: ");
        describe_lost_notes(t, notes->notes_lost());
        report_end(r->report, EXIT_DONE);
    }
}

/* Bad input at w, r->what saying why: its message, and its JSON line, with
 * the notes shown of the object refused. What is wrong may quote the file
 * (a label), so it is escaped. */
static void refuse(struct show_run *r, const struct where *w, const bitnames::der::Record *notes) {
    if (text_failed(&r->what)) {
        report_no_memory(r->report, w);
        return;
    }
    struct text *t = report_begin(r->report, w);
    text_escaped(t, r->what.data, r->what.length);
    report_end(r->report, EXIT_BAD_INPUT);
    say_notes(r, w, notes);
    json_error(r, w, r->what.data, notes);
}

/* A note about the file at w: "bitnames: FILE:LINE: note: WHY", status 0,
 * and with --json the line {"file":F,"line":L,"note":WHY}. Under --strict
 * it is bad input, "bitnames: FILE:LINE: WHY" and "error" for "note". */
static void note_file(struct show_run *r, const struct where *w, std::string_view why) {
    const int strict = r->o->strict;
    struct text *t = report_begin(r->report, w);
    if (!strict) text_puts(t, "note: ");
    text_append(t, why.data(), why.size());
    report_end(r->report, strict ? EXIT_BAD_INPUT : EXIT_DONE);
    if (!r->o->json || r->report->stop) return;
    t = &r->line;
    text_clear(t);
    text_puts(t, "{\"file\":");
    text_append(t, r->file_json.data, r->file_json.length);
    text_puts(t, ",\"line\":");
    text_decimal(t, w->line);
    text_puts(t, strict ? ",\"error\":" : ",\"note\":");
    text_json_string(t, why.data(), why.size());
    text_puts(t, "}\n");
    report_write_text(r->report, stdout, t, w);
}

/* "keyUsage", "cRLDistributionPoints, point 2". */
static void append_field_name(struct text *t, const Field *f) {
    text_puts(t, x509_field_label(f->name));
    if (f->point) {
        text_puts(t, ", point ");
        text_decimal(t, *f->point);
    }
}

/* Why a field's bits cannot be shown, or NULL: its value cannot be read
 * (the walk's error, at its element, or the value's, read by the rule the
 * walk was asked for), or holds more bits than the module's ints count. */
static const char *field_error(const Field *f) {
    if (const Unreadable *u = std::get_if<Unreadable>(&f->value)) {
        return bitnames::phrase(u->error.why).data();  // NUL-terminated: a literal's
    }
    const BitString *b = std::get_if<BitString>(&f->value);
    if (b == NULL) return NULL;
    if (const std::string *why = std::get_if<std::string>(&b->bits)) return why->c_str();
    if (std::get<Octets>(b->bits).size() > (size_t)INT_MAX / 8) {
        return "more bits than a bit number can count";
    }
    return NULL;
}

/* "WHY", with " (at offset O)" for the walk's error. */
static void append_field_error(struct text *t, const Field *f, const char *error) {
    text_puts(t, error);
    if (const Unreadable *u = std::get_if<Unreadable>(&f->value)) {
        text_puts(t, " (at offset ");
        text_decimal(t, u->error.offset);
        text_puts(t, ")");
    }
}

/* The message "keyUsage: WHY" of a field whose bits cannot be shown.
 * Returns the error, or NULL. */
static const char *report_field_error(struct show_run *r, const struct where *w, const Field *f) {
    const char *error = field_error(f);
    if (error == NULL) return NULL;
    struct text *t = report_begin(r->report, w);
    append_field_name(t, f);
    text_puts(t, ": ");
    append_field_error(t, f, error);
    report_end(r->report, EXIT_BAD_INPUT);
    return error;
}

/* r->value as a JSON string on r->line; a value that memory ran out for
 * fails the line, which is then not written. */
static void append_value_json(struct show_run *r) {
    if (text_failed(&r->value)) {
        r->line.failed = 1;
    } else {
        text_json_string(&r->line, r->value.data, r->value.length);
    }
}

/* One name of a location, in JSON a string: DER names a GeneralName, or
 * with relative a nameRelativeToCRLIssuer (name_string.h). The walk wrote
 * each name of a location once already, so a name cannot fail here. */
static void append_location_name(struct show_run *r, int json, const unsigned char *der,
                                 size_t length, int relative) {
    struct text *into = &r->line;
    if (json) {
        into = &r->value;
        text_clear(into);
        text_puts(into, "");
    }
    if (relative) {
        relative_name_append(into, der, length);
    } else {
        general_name_append(into, der, length);
    }
    if (json) append_value_json(r);
}

/* Where the CRL of a distribution point is: in JSON ,"location":[NAME,...],
 * in text " NAME, NAME"; nothing for a point without its name. */
static void append_location(struct show_run *r, int json, const Field *f) {
    struct text *t = &r->line;
    if (!f->location) return;
    text_puts(t, json ? ",\"location\":[" : " ");
    if (const RelativeName *relative = std::get_if<RelativeName>(&*f->location)) {
        append_location_name(r, json, relative->element.data(), relative->element.size(), 1);
    } else {
        const Octets names = std::get<FullName>(*f->location).general_names;
        const unsigned char *at = names.data(), *end = at + names.size(), *name;
        size_t length;
        for (int first = 1; general_names_next(&at, end, &name, &length); first = 0) {
            if (!first) text_puts(t, json ? "," : ", ");
            append_location_name(r, json, name, length, 0);
        }
    }
    if (json) text_puts(t, "]");
}

/* {"field":NAME[,"point":P][,"critical":C][,"location":[...]][,"value":HEX],
 * then "all_reasons":true, or "bits":[...],"names":[...], or
 * "error":WHY,"offset":O[,"part":P] in place of the bits (the element the
 * walk's error is at, or the BIT STRING whose value cannot be read); then
 * the field's notes. */
static void append_json_field(struct show_run *r, const struct where *w, const Field *f) {
    struct text *t = &r->line;
    const char *error = report_field_error(r, w, f);
    const BitString *b = f->bit_string();
    text_puts(t, "{\"field\":\"");
    text_puts(t, x509_field_label(f->name));
    text_puts(t, "\"");
    if (f->point) {
        text_puts(t, ",\"point\":");
        text_decimal(t, *f->point);
    }
    if (f->critical) {
        text_puts(t, is_critical(f) ? ",\"critical\":true" : ",\"critical\":false");
    }
    append_location(r, 1, f);
    if (b != NULL) {
        text_puts(t, ",\"value\":\"");
        display_hex(t, b->content.data(), b->content.size());
        text_puts(t, "\"");
    }
    if (error != NULL) {
        text_puts(t, ",\"error\":");
        text_json_string(t, error, strlen(error));
        text_puts(t, ",\"offset\":");
        const Unreadable *u = std::get_if<Unreadable>(&f->value);
        text_decimal(t, u != NULL ? u->error.offset : f->offset);
        if (u != NULL && !u->error.part_name.empty()) {
            char part[64];
            text_puts(t, ",\"part\":");
            text_json_string(t, part, part_of(&u->error, part));
        }
    } else if (f->all_reasons()) {
        text_puts(t, ",\"all_reasons\":true");
    } else {
        const Octets bits = std::get<Octets>(std::get<BitString>(f->value).bits);
        text_puts(t, ",\"bits\":[");
        bits_append_numbers(t, bits.data(), bits.size());
        text_puts(t, "],\"names\":[");
        bits_append_json_names(t, bits.data(), bits.size(), r->listings[table_of(f->name)].table);
        text_puts(t, "]");
    }
    append_json_note_list(t, f->notes(), f->notes_lost());
    text_puts(t, "}");
}

/* The names of the bits set, "no named bits set", and the bits set that
 * have no name in parentheses. Returns 0 when memory ran out. */
static int append_bit_names(struct show_run *r, struct text *t, const Field *f) {
    struct listing *l = &r->listings[table_of(f->name)];
    const char *names = NULL;
    size_t names_length = 0;
    const Octets bits = std::get<Octets>(std::get<BitString>(f->value).bits);
    if (!listing_print(l, bits.data(), bits.size(), &names, &names_length)) return 0;
    /* The listing ends with its line feed, and is nothing else when no
     * named bit is set. */
    if (names_length == 1) {
        text_puts(t, "no named bits set");
    } else {
        text_append(t, names, names_length - 1);
    }
    text_clear(&r->what);
    if (bits_describe_unnamed(&r->what, bits.data(), bits.size(), l->named, l->named_length,
                              BITS_UNNAMED_RANGES) > 0) {
        if (text_failed(&r->what)) return 0;
        text_puts(t, " (");
        text_append(t, r->what.data, r->what.length);
        text_puts(t, ")");
    }
    return 1;
}

/* "  cRLDistributionPoints, point 1 URI:http://crl.example/ca.crl
 * (critical): Key Compromise (value 0560)": the field, its location, the
 * names of its bits (or "all reasons", or why it cannot be read) and the
 * hex of its value; then a line a note of the field ("    note: ..."). */
static void append_field_line(struct show_run *r, const struct where *w, const Field *f) {
    struct text *t = &r->line;
    const char *error = report_field_error(r, w, f);
    const BitString *b = f->bit_string();
    text_puts(t, "  ");
    append_field_name(t, f);
    append_location(r, 0, f);
    text_puts(t, is_critical(f) ? " (critical): " : ": ");
    if (error != NULL) {
        text_puts(t, "cannot be read: ");
        append_field_error(t, f, error);
    } else if (f->all_reasons()) {
        text_puts(t, "all reasons");
    } else if (!append_bit_names(r, t, f)) {
        report_no_memory(r->report, w);
        return;
    }
    if (b != NULL) {
        text_puts(t, " (value ");
        display_hex(t, b->content.data(), b->content.size());
        text_puts(t, ")");
    }
    text_puts(t, "\n");
    append_text_note_list(t, "    ", f->notes(), f->notes_lost());
}

/* The name of a certificate or request (the subject) or a CRL (the
 * issuer), as RFC 4514 writes it, or NULL when it cannot be written (the
 * object's note says why). */
static const std::optional<Octets> &heading_name(const Object *o) {
    return o->kind == Kind::crl ? o->issuer : o->subject;
}

/* A name as RFC 4514 writes it, and "" for an empty one, into t. */
static void append_dn(struct text *t, const unsigned char *der, size_t length) {
    const size_t before = t->length;
    dn_append(t, der, length);
    if (t->length == before) text_puts(t, "\"\"");
}

/* ,"ROLE":"NAME" for a name the object has and that can be written. */
static void append_json_dn(struct show_run *r, const char *role,
                           const std::optional<Octets> &name) {
    if (!name) return;
    text_clear(&r->value);
    text_puts(&r->value, "");
    dn_append(&r->value, name->data(), name->size());
    text_puts(&r->line, ",\"");
    text_puts(&r->line, role);
    text_puts(&r->line, "\":");
    append_value_json(r);
}

/* Whether the object is a certificate or request whose cA is known. */
static int has_ca(const Object *o) {
    return (o->kind == Kind::certificate || o->kind == Kind::request) &&
           !std::holds_alternative<Unknown>(o->ca);
}

/* One line of JSON for the object, with its notes. */
static void append_json_object(struct show_run *r, const struct where *w, const Object *o,
                               const bitnames::der::Record *notes) {
    struct text *t = &r->line;
    text_puts(t, "{\"file\":");
    text_append(t, r->file_json.data, r->file_json.length);
    if (w->line > 0) {
        text_puts(t, ",\"line\":");
        text_decimal(t, w->line);
    }
    text_puts(t, ",\"index\":");
    text_decimal(t, w->object);
    text_puts(t, ",\"kind\":\"");
    text_puts(t, x509_kind_label(o->kind));
    text_puts(t, "\"");
    if (o->kind == Kind::timestamp) {
        text_puts(t, ",\"status\":");
        append_status(t, o->status, 1);
    }
    if (o->serial) {
        text_puts(t, ",\"serial\":\"");
        display_hex(t, o->serial->data(), o->serial->size());
        text_puts(t, "\"");
    }
    if (o->kind != Kind::crl) append_json_dn(r, "subject", o->subject);
    if (o->kind != Kind::request) append_json_dn(r, "issuer", o->issuer);
    if (has_ca(o)) text_puts(t, o->asserts_ca() ? ",\"ca\":true" : ",\"ca\":false");
    text_puts(t, ",\"fields\":[");
    for (size_t i = 0; i < o->fields.size() && !r->report->stop; i++) {
        if (i > 0) text_puts(t, ",");
        append_json_field(r, w, &o->fields[i]);
    }
    text_puts(t, "]");
    append_json_notes(t, notes);
    text_puts(t, "}\n");
}

/* The heading "FILE #N (line L): certificate (CA), serial S, subject
 * CN=leaf.example,O=Example" (a CRL's issuer in place of the subject),
 * then a certificate's "  issuer: NAME", a line a field, and a line a note
 * ("  note: at offset O in the PART: WHY", and "  note: and N more
 * notes"). */
static void append_text_object(struct show_run *r, const struct where *w, const Object *o,
                               const bitnames::der::Record *notes) {
    struct text *t = &r->line;
    text_escaped(t, w->file, strlen(w->file));
    text_puts(t, " #");
    text_decimal(t, w->object);
    if (w->line > 0) {
        text_puts(t, " (line ");
        text_decimal(t, w->line);
        text_puts(t, ")");
    }
    text_puts(t, ": ");
    text_puts(t, x509_kind_label(o->kind));
    /* before the name, whose last characters may be anything */
    if (o->is_ca_certificate()) text_puts(t, " (CA)");
    if (o->serial) {
        text_puts(t, ", serial ");
        if (o->serial->empty()) text_puts(t, "(empty)"); /* read with its note */
        display_hex(t, o->serial->data(), o->serial->size());
    }
    if (o->kind == Kind::timestamp) {
        text_puts(t, ", status ");
        append_status(t, o->status, 0);
    }
    const std::optional<Octets> &name = heading_name(o);
    if (name) {
        text_puts(t, o->kind == Kind::crl ? ", issuer " : ", subject ");
        append_dn(t, name->data(), name->size());
    }
    text_puts(t, "\n");
    if (o->kind == Kind::certificate && o->issuer) {
        text_puts(t, "  issuer: ");
        append_dn(t, o->issuer->data(), o->issuer->size());
        text_puts(t, "\n");
    }
    for (size_t i = 0; i < o->fields.size() && !r->report->stop; i++) {
        append_field_line(r, w, &o->fields[i]);
    }
    if (o->fields.empty()) text_puts(t, "  no named-bit fields\n");
    if (notes != NULL) {
        append_text_note_list(t, "  ", notes->notes(), notes->notes_lost());
    }
}

/* A certificate, request, CRL or timestamp response, walked, written as
 * one piece. */
static void show_object(struct show_run *r, const struct where *w, const Object *o,
                        const bitnames::der::Record *notes) {
    text_clear(&r->line);
    if (r->o->json) {
        append_json_object(r, w, o, notes);
    } else {
        append_text_object(r, w, o, notes);
    }
    if (!r->report->stop) report_write_text(r->report, stdout, &r->line, w);
}

/* Why an item that is no object cannot be shown, into what. */
static void describe_refusal(struct text *what, Found found, const Item *item) {
    switch (found) {
        case Found::refused: describe_problem(what, &*item->record->failure()); break;
        case Found::mislabeled:
            text_printf(what, "the label says %.*s but this is %s", (int)item->label_text.size(),
                        item->label_text.data(),
                        item->kind == Kind::pkcs7 ? "PKCS #7" : x509_kind_label(*item->kind));
            break;
        case Found::empty_pkcs7:
            text_puts(what, "a PKCS #7 structure with no certificate or CRL");
            break;
        default: text_append(what, item->why.data(), item->why.size()); break; /* a bad block */
    }
}

/* One item of a file: an object, why it cannot be read, or a note about
 * the file. */
static void show_item(struct show_run *r, const char *file, Found found, const Item *item) {
    const struct where w = {.file = file, .line = item->line, .object = item->index};
    const bitnames::der::Record *notes = shown_notes(r, item->record);
    if (found == Found::note) {
        note_file(r, &w, item->why);
    } else if (found == Found::object) {
        show_object(r, &w, &item->object, notes);
    } else {
        text_clear(&r->what);
        describe_refusal(&r->what, found, item);
        refuse(r, &w, notes);
    }
}

/* What ended a file, reported unless it is its end. */
static void show_file_end(struct show_run *r, const struct where *w, Found found,
                          const Item *item) {
    text_clear(&r->what);
    switch (found) {
        case Found::file_empty: text_puts(&r->what, "the file is empty"); break;
        case Found::file_nothing:
            text_puts(&r->what, "no certificate, request, CRL or timestamp response");
            if (!item->passed.empty()) {
                text_printf(&r->what, " (passed over: %.*s)", (int)item->passed.size(),
                            item->passed.data());
            }
            break;
        case Found::file_read_error: {
            const int error =
                item->read_error.value_or(std::error_code(EIO, std::generic_category())).value();
            report_file_failed(r->report, w, error);
            json_error(r, w, strerror(error), NULL);
            return;
        }
        case Found::file_no_memory: report_no_memory(r->report, w); return;
        default: return;
    }
    refuse(r, w, NULL);
}

static void show_file(struct show_run *r, const char *file) {
    const struct where w = {.file = file};
    text_clear(&r->file_json);
    if (!text_json_string(&r->file_json, file, strlen(file))) {
        report_no_memory(r->report, &w);
        return;
    }
    FILE *in = strcmp(file, "-") == 0 ? stdin : fopen(file, "rb");
    if (in == NULL) {
        const int error = errno;
        report_file_failed(r->report, &w, error);
        json_error(r, &w, strerror(error), NULL);
        return;
    }
    {
        Objects objects(in, r->o->strict != 0);
        Found found = Found::file_end;
        while (!r->report->stop && !ended(found = objects.next())) {
            show_item(r, file, found, &objects.item());
        }
        if (!r->report->stop) show_file_end(r, &w, found, &objects.item());
    }
    if (in != stdin) fclose(in);
}

void show_command(const struct tool_options *o, struct report *report, int argc, char **argv) {
    struct show_run r = {.o = o, .report = report};
    BIT_STRING_BITNAME *const tables[TABLE_COUNT] = {
        bitnames_key_usage, bitnames_cert_type, bitnames_crl_reasons,
        bitnames_pki_failure_info, /* in the order of the enum's names */
    };
    int started = 1;
    for (int i = 0; i < TABLE_COUNT; i++) started &= listing_start(&r.listings[i], tables[i]);
    if (!started) {
        report_no_memory(report, NULL);
    } else if (argc == 0) {
        show_file(&r, "-");
    } else {
        for (int i = 0; i < argc && !report->stop; i++) show_file(&r, argv[i]);
    }
    for (int i = 0; i < TABLE_COUNT; i++) listing_free(&r.listings[i]);
    text_free(&r.line);
    text_free(&r.what);
    text_free(&r.value);
    text_free(&r.file_json);
}
