/* The show command declared in commands.h: the named-bit fields of the
 * certificates, requests, CRLs and timestamp responses in files. */
#include <errno.h>
#include <limits.h>
#include <stdio.h>
#include <string.h>

#include <array>
#include <new>
#include <optional>
#include <string>
#include <string_view>

#include "bitnames/x509_tables.h"
#include "commands.h"
#include "listing.h"
#include "text/text.h"
#include "text_bridge.h"
#include "value/bits.h"
#include "x509/display.h"
#include "x509/name_string.h"
#include "x509/objects.h"
#include "x509/tsp.h"

namespace bitnames::tool {

namespace {

/* The tables of the fields' bits. */
enum { KEY_USAGE_BITS, CERT_TYPE_BITS, REASON_BITS, FAIL_INFO_BITS, TABLE_COUNT };

std::size_t table_of(enum x509_field_name name) {
    switch (name) {
        case X509_KEY_USAGE: return KEY_USAGE_BITS;
        case X509_NS_CERT_TYPE: return CERT_TYPE_BITS;
        case X509_FAIL_INFO: return FAIL_INFO_BITS;
        default: return REASON_BITS;
    }
}

/* Whether the field is marked critical; failInfo has no criticality, and
 * no "critical" in JSON. */
int is_critical(const struct x509_field *f) {
    return f->critical != X509_NO_CRITICALITY && f->critical != 0;
}

/* A timestamp response's status, after its kind in the heading and the
 * JSON: RFC 3161's identifier, quoted for JSON, or the number of a status
 * it does not define. */
void append_status(struct text *t, long status, int quoted) {
    const char *identifier = tsp_status_name(status);
    if (identifier == NULL) {
        text_printf(t, "%ld", status);
    } else {
        text_puts(t, quoted ? "\"" : "");
        text_puts(t, identifier);
        text_puts(t, quoted ? "\"" : "");
    }
}

/* A count from 1 of the walks' (an object's index, a line), 0 being none. */
std::optional<unsigned long> counted(unsigned long n) {
    return n > 0 ? std::optional<unsigned long>(n) : std::nullopt;
}

/* A run of show: its options, and buffers reused from object to object. */
struct show_run {
    show_run(const RunOptions &options, Report &run_report)
        : o(&options),
          report(&run_report),
          listings{Listing(bitnames_key_usage), Listing(bitnames_cert_type),
                   Listing(bitnames_crl_reasons),
                   Listing(bitnames_pki_failure_info)} /* in the order of the enum's names */ {}
    show_run(const show_run &) = delete;
    show_run &operator=(const show_run &) = delete;
    ~show_run() {
        text_free(&line);
        text_free(&what);
        text_free(&value);
        text_free(&file_json);
    }

    const RunOptions *o;
    Report *report;
    std::array<Listing, TABLE_COUNT> listings;
    struct text line = {};      /* the output of the object being shown */
    struct text what = {};      /* what is wrong, for the message and the JSON line */
    struct text value = {};     /* a name or location being written, for JSON */
    struct text file_json = {}; /* the file's path as a JSON string, for every JSON line */
};

/* Writes t, or says that memory ran out for it at w. */
void write_text(show_run *r, const struct text *t, const Where &w) {
    if (text_failed(t)) {
        r->report->no_memory(w);
    } else {
        r->report->write(stdout, {t->data, t->length});
    }
}

/* "at offset 131 in the subject: an empty RDN (...)". */
void describe_problem(struct text *what, const struct der_problem *problem) {
    text_puts(what, "at offset ");
    text_decimal(what, problem->offset);
    if (problem->part[0] != '\0') {
        text_puts(what, " in the ");
        text_puts(what, problem->part);
    }
    text_puts(what, ": ");
    text_puts(what, problem->why);
}

/* "and 1 more note", "and 3 more notes". */
void describe_lost_notes(struct text *what, size_t lost) {
    text_puts(what, "and ");
    text_decimal(what, lost);
    text_puts(what, lost == 1 ? " more note" : " more notes");
}

/* The notes of an object (a refused one too) that are shown: none under
 * --strict, which refuses an object at its first. */
const struct der_record *shown_notes(const struct show_run *r, const struct der_record *record) {
    return r->o->strict || record == NULL ? NULL : record;
}

/* ,"notes":[{"offset":O,"part":P,"note":WHY},...],"more_notes":N, each
 * part only when there is one, and nothing for no notes. */
void append_json_note_list(struct text *t, const struct der_problem *notes, size_t count,
                           size_t lost) {
    if (count == 0) return;
    text_puts(t, ",\"notes\":[");
    for (size_t i = 0; i < count; i++) {
        const struct der_problem *note = &notes[i];
        text_puts(t, i > 0 ? ",{\"offset\":" : "{\"offset\":");
        text_decimal(t, note->offset);
        if (note->part[0] != '\0') {
            text_puts(t, ",\"part\":");
            text_json_string(t, note->part, strlen(note->part));
        }
        text_puts(t, ",\"note\":");
        text_json_string(t, note->why, strlen(note->why));
        text_puts(t, "}");
    }
    text_puts(t, "]");
    if (lost > 0) {
        text_puts(t, ",\"more_notes\":");
        text_decimal(t, lost);
    }
}

/* The notes of an object's record, as append_json_note_list writes them. */
void append_json_notes(struct text *t, const struct der_record *record) {
    if (record != NULL)
        append_json_note_list(t, record->notes, record->note_count, record->notes_lost);
}

/* A line "INDENTnote: WHAT" a note, and "INDENTnote: and N more notes". */
void append_text_note_list(struct text *t, const char *indent, const struct der_problem *notes,
                           size_t count, size_t lost) {
    for (size_t i = 0; i < count; i++) {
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
void json_error(struct show_run *r, const Where *w, const char *why,
                const struct der_record *notes) {
    if (!r->o->json || r->report->stopped()) return;
    struct text *t = &r->line;
    text_clear(t);
    text_puts(t, "{\"file\":");
    text_append(t, r->file_json.data, r->file_json.length);
    if (w->object) {
        text_puts(t, ",\"index\":");
        text_decimal(t, *w->object);
    }
    text_puts(t, ",\"error\":");
    text_json_string(t, why, strlen(why));
    append_json_notes(t, notes);
    text_puts(t, "}\n");
    write_text(r, t, *w);
}

/* The message "bitnames: PLACE: note: WHAT" for each note shown of an
 * object refused at w, and for the notes lost; the status stays. */
void say_notes(struct show_run *r, const Where *w, const struct der_record *notes) {
    if (notes == NULL) return;
    for (size_t i = 0; i < notes->note_count && !r->report->stopped(); i++) {
        r->report->message(*w, Status::done, [&](std::string &m) {
            m += "note: ";
            append_through_text(m, [&](struct text *t) { describe_problem(t, &notes->notes[i]); });
        });
    }
    if (notes->notes_lost > 0 && !r->report->stopped()) {
        r->report->message(*w, Status::done, [&](std::string &m) {
            m += "note: ";
            append_through_text(m,
                                [&](struct text *t) { describe_lost_notes(t, notes->notes_lost); });
        });
    }
}

/* Bad input at w, r->what saying why: its message, and its JSON line, with
 * the notes shown of the object refused. What is wrong may quote the file
 * (a label), so it is escaped. */
void refuse(struct show_run *r, const Where *w, const struct der_record *notes) {
    if (text_failed(&r->what)) {
        r->report->no_memory(*w);
        return;
    }
    r->report->message(*w, Status::bad_input, [&](std::string &m) {
        text::append_escaped(m, {r->what.data, r->what.length});
    });
    say_notes(r, w, notes);
    json_error(r, w, r->what.data, notes);
}

/* A note about the file at w: "bitnames: FILE:LINE: note: WHY", status 0,
 * and with --json the line {"file":F,"line":L,"note":WHY}. Under --strict
 * it is bad input, "bitnames: FILE:LINE: WHY" and "error" for "note". */
void note_file(struct show_run *r, const Where *w, const char *why) {
    const bool strict = r->o->strict;
    r->report->message(*w, strict ? Status::bad_input : Status::done, [&](std::string &m) {
        if (!strict) m += "note: ";
        m += why;
    });
    if (!r->o->json || r->report->stopped()) return;
    struct text *t = &r->line;
    text_clear(t);
    text_puts(t, "{\"file\":");
    text_append(t, r->file_json.data, r->file_json.length);
    text_puts(t, ",\"line\":");
    text_decimal(t, w->line.value_or(0));
    text_puts(t, strict ? ",\"error\":" : ",\"note\":");
    text_json_string(t, why, strlen(why));
    text_puts(t, "}\n");
    write_text(r, t, *w);
}

/* "keyUsage", "cRLDistributionPoints, point 2". */
void append_field_name(struct text *t, const struct x509_field *f) {
    text_puts(t, x509_field_label(f->name));
    if (f->point > 0) {
        text_puts(t, ", point ");
        text_decimal(t, f->point);
    }
}

/* Why a field's bits cannot be shown, or NULL: its value cannot be read
 * (the walk's error, at its element, or the value's, read by the rule the
 * walk was asked for), or holds more bits than the module's ints count. */
const char *field_error(const struct x509_field *f) {
    if (f->error.why != NULL) return f->error.why;
    if (f->value_error[0] != '\0') return f->value_error;
    if (f->bits_length > (size_t)INT_MAX / 8) return "more bits than a bit number can count";
    return NULL;
}

/* "WHY", with " (at offset O)" for the walk's error. */
void append_field_error(struct text *t, const struct x509_field *f, const char *error) {
    text_puts(t, error);
    if (f->error.why != NULL) {
        text_puts(t, " (at offset ");
        text_decimal(t, f->error.offset);
        text_puts(t, ")");
    }
}

/* The message "keyUsage: WHY" of a field whose bits cannot be shown.
 * Returns the error, or NULL. */
const char *report_field_error(struct show_run *r, const Where *w, const struct x509_field *f) {
    const char *error = field_error(f);
    if (error == NULL) return NULL;
    r->report->message(*w, Status::bad_input, [&](std::string &m) {
        append_through_text(m, [&](struct text *t) {
            append_field_name(t, f);
            text_puts(t, ": ");
            append_field_error(t, f, error);
        });
    });
    return error;
}

/* r->value as a JSON string on r->line; a value that memory ran out for
 * fails the line, which is then not written. */
void append_value_json(struct show_run *r) {
    if (text_failed(&r->value)) {
        r->line.failed = 1;
    } else {
        text_json_string(&r->line, r->value.data, r->value.length);
    }
}

/* One name of a location, in JSON a string: DER names a GeneralName, or
 * with relative a nameRelativeToCRLIssuer (name_string.h). The walk wrote
 * each name of a location once already, so a name cannot fail here. */
void append_location_name(struct show_run *r, int json, const unsigned char *der, size_t length,
                          int relative) {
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
void append_location(struct show_run *r, int json, const struct x509_field *f) {
    struct text *t = &r->line;
    if (f->location_form == X509_NO_LOCATION) return;
    text_puts(t, json ? ",\"location\":[" : " ");
    if (f->location_form == X509_RELATIVE_NAME) {
        append_location_name(r, json, f->location, f->location_length, 1);
    } else {
        const unsigned char *at = f->location, *end = at + f->location_length, *name;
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
void append_json_field(struct show_run *r, const Where *w, const struct x509_field *f) {
    struct text *t = &r->line;
    const char *error = report_field_error(r, w, f);
    text_puts(t, "{\"field\":\"");
    text_puts(t, x509_field_label(f->name));
    text_puts(t, "\"");
    if (f->point > 0) {
        text_puts(t, ",\"point\":");
        text_decimal(t, f->point);
    }
    if (f->critical != X509_NO_CRITICALITY) {
        text_puts(t, is_critical(f) ? ",\"critical\":true" : ",\"critical\":false");
    }
    append_location(r, 1, f);
    if (f->content != NULL) {
        text_puts(t, ",\"value\":\"");
        display_hex(t, f->content, f->length);
        text_puts(t, "\"");
    }
    if (error != NULL) {
        text_puts(t, ",\"error\":");
        text_json_string(t, error, strlen(error));
        text_puts(t, ",\"offset\":");
        text_decimal(t, f->error.why != NULL ? f->error.offset : f->offset);
        if (f->error.part[0] != '\0') {
            text_puts(t, ",\"part\":");
            text_json_string(t, f->error.part, strlen(f->error.part));
        }
    } else if (f->all_reasons) {
        text_puts(t, ",\"all_reasons\":true");
    } else {
        text_puts(t, ",\"bits\":[");
        bits_append_numbers(t, f->bits, f->bits_length);
        text_puts(t, "],\"names\":[");
        bits_append_json_names(t, f->bits, f->bits_length, r->listings[table_of(f->name)].table());
        text_puts(t, "]");
    }
    append_json_note_list(t, f->notes, f->note_count, f->notes_lost);
    text_puts(t, "}");
}

/* The names of the bits set, "no named bits set", and the bits set that
 * have no name in parentheses. Returns 0 when memory ran out. */
int append_bit_names(struct show_run *r, struct text *t, const struct x509_field *f) {
    Listing &l = r->listings[table_of(f->name)];
    std::string_view names;
    try {
        names = l.print({f->bits, f->bits_length});
    } catch (const std::bad_alloc &) {
        return 0;
    }
    /* The listing ends with its line feed, and is nothing else when no
     * named bit is set. */
    if (names.size() == 1) {
        text_puts(t, "no named bits set");
    } else {
        text_append(t, names.data(), names.size() - 1);
    }
    text_clear(&r->what);
    if (bits_describe_unnamed(&r->what, f->bits, f->bits_length, l.named().data(), l.named().size(),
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
void append_field_line(struct show_run *r, const Where *w, const struct x509_field *f) {
    struct text *t = &r->line;
    const char *error = report_field_error(r, w, f);
    text_puts(t, "  ");
    append_field_name(t, f);
    append_location(r, 0, f);
    text_puts(t, is_critical(f) ? " (critical): " : ": ");
    if (error != NULL) {
        text_puts(t, "cannot be read: ");
        append_field_error(t, f, error);
    } else if (f->all_reasons) {
        text_puts(t, "all reasons");
    } else if (!append_bit_names(r, t, f)) {
        r->report->no_memory(*w);
        return;
    }
    if (f->content != NULL) {
        text_puts(t, " (value ");
        display_hex(t, f->content, f->length);
        text_puts(t, ")");
    }
    text_puts(t, "\n");
    append_text_note_list(t, "    ", f->notes, f->note_count, f->notes_lost);
}

/* The name of a certificate or request (the subject) or a CRL (the
 * issuer), as RFC 4514 writes it, or NULL when it cannot be written (the
 * object's note says why). */
const unsigned char *heading_name(const struct x509_object *o, size_t *length) {
    *length = o->kind == X509_CRL ? o->issuer_length : o->subject_length;
    return o->kind == X509_CRL ? o->issuer : o->subject;
}

/* A name as RFC 4514 writes it, and "" for an empty one, into t. */
void append_dn(struct text *t, const unsigned char *der, size_t length) {
    const size_t before = t->length;
    dn_append(t, der, length);
    if (t->length == before) text_puts(t, "\"\"");
}

/* ,"ROLE":"NAME" for a name the object has and that can be written. */
void append_json_dn(struct show_run *r, const char *role, const unsigned char *der, size_t length) {
    if (der == NULL) return;
    text_clear(&r->value);
    text_puts(&r->value, "");
    dn_append(&r->value, der, length);
    text_puts(&r->line, ",\"");
    text_puts(&r->line, role);
    text_puts(&r->line, "\":");
    append_value_json(r);
}

/* Whether the object is a certificate or request whose cA is known. */
int has_ca(const struct x509_object *o) {
    return (o->kind == X509_CERTIFICATE || o->kind == X509_REQUEST) && o->ca != X509_CA_UNKNOWN;
}

/* One line of JSON for the object, with its notes. */
void append_json_object(struct show_run *r, const Where *w, const struct x509_object *o,
                        const struct der_record *notes) {
    struct text *t = &r->line;
    text_puts(t, "{\"file\":");
    text_append(t, r->file_json.data, r->file_json.length);
    if (w->line) {
        text_puts(t, ",\"line\":");
        text_decimal(t, *w->line);
    }
    text_puts(t, ",\"index\":");
    text_decimal(t, w->object.value_or(0));
    text_puts(t, ",\"kind\":\"");
    text_puts(t, x509_kind_label(o->kind));
    text_puts(t, "\"");
    if (o->kind == X509_TIMESTAMP) {
        text_puts(t, ",\"status\":");
        append_status(t, o->status, 1);
    }
    if (o->serial != NULL) {
        text_puts(t, ",\"serial\":\"");
        display_hex(t, o->serial, o->serial_length);
        text_puts(t, "\"");
    }
    if (o->kind != X509_CRL) append_json_dn(r, "subject", o->subject, o->subject_length);
    if (o->kind != X509_REQUEST) append_json_dn(r, "issuer", o->issuer, o->issuer_length);
    if (has_ca(o)) text_puts(t, o->ca == X509_CA_TRUE ? ",\"ca\":true" : ",\"ca\":false");
    text_puts(t, ",\"fields\":[");
    for (size_t i = 0; i < o->count && !r->report->stopped(); i++) {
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
void append_text_object(struct show_run *r, const Where *w, const struct x509_object *o,
                        const struct der_record *notes) {
    struct text *t = &r->line;
    text_escaped(t, w->file->data(), w->file->size());
    text_puts(t, " #");
    text_decimal(t, w->object.value_or(0));
    if (w->line) {
        text_puts(t, " (line ");
        text_decimal(t, *w->line);
        text_puts(t, ")");
    }
    text_puts(t, ": ");
    text_puts(t, x509_kind_label(o->kind));
    /* before the name, whose last characters may be anything */
    if (o->kind == X509_CERTIFICATE && o->ca == X509_CA_TRUE) text_puts(t, " (CA)");
    if (o->serial != NULL) {
        text_puts(t, ", serial ");
        if (o->serial_length == 0) text_puts(t, "(empty)"); /* read with its note */
        display_hex(t, o->serial, o->serial_length);
    }
    if (o->kind == X509_TIMESTAMP) {
        text_puts(t, ", status ");
        append_status(t, o->status, 0);
    }
    size_t length;
    const unsigned char *name = heading_name(o, &length);
    if (name != NULL) {
        text_puts(t, o->kind == X509_CRL ? ", issuer " : ", subject ");
        append_dn(t, name, length);
    }
    text_puts(t, "\n");
    if (o->kind == X509_CERTIFICATE && o->issuer != NULL) {
        text_puts(t, "  issuer: ");
        append_dn(t, o->issuer, o->issuer_length);
        text_puts(t, "\n");
    }
    for (size_t i = 0; i < o->count && !r->report->stopped(); i++) {
        append_field_line(r, w, &o->fields[i]);
    }
    if (o->count == 0) text_puts(t, "  no named-bit fields\n");
    if (notes != NULL) {
        append_text_note_list(t, "  ", notes->notes, notes->note_count, notes->notes_lost);
    }
}

/* A certificate, request, CRL or timestamp response, walked, written as
 * one piece. */
void show_object(struct show_run *r, const Where *w, const struct x509_object *o,
                 const struct der_record *notes) {
    text_clear(&r->line);
    if (r->o->json) {
        append_json_object(r, w, o, notes);
    } else {
        append_text_object(r, w, o, notes);
    }
    if (!r->report->stopped()) write_text(r, &r->line, *w);
}

/* Why an item that is no object cannot be shown, into what. */
void describe_refusal(struct text *what, enum x509_found found, const struct x509_item *item) {
    switch (found) {
        case X509_FOUND_REFUSED: describe_problem(what, &item->record->failure); break;
        case X509_FOUND_MISLABELED:
            text_printf(what, "the label says %s but this is %s", item->label_text,
                        item->kind == X509_PKCS7 ? "PKCS #7" : x509_kind_label(item->kind));
            break;
        case X509_FOUND_EMPTY_PKCS7:
            text_puts(what, "a PKCS #7 structure with no certificate or CRL");
            break;
        default: text_puts(what, item->why); break; /* X509_FOUND_BAD_BLOCK */
    }
}

/* One item of a file: an object, why it cannot be read, or a note about
 * the file. */
void show_item(struct show_run *r, const char *file, enum x509_found found,
               const struct x509_item *item) {
    const Where w{.file = file, .line = counted(item->line), .object = counted(item->index)};
    const struct der_record *notes = shown_notes(r, item->record);
    if (found == X509_FOUND_NOTE) {
        note_file(r, &w, item->why);
    } else if (found == X509_FOUND_OBJECT) {
        show_object(r, &w, &item->object, notes);
    } else {
        text_clear(&r->what);
        describe_refusal(&r->what, found, item);
        refuse(r, &w, notes);
    }
}

/* What ended a file, reported unless it is its end. */
void show_file_end(struct show_run *r, const Where *w, enum x509_found found,
                   const struct x509_item *item) {
    text_clear(&r->what);
    switch (found) {
        case X509_FILE_EMPTY: text_puts(&r->what, "the file is empty"); break;
        case X509_FILE_NOTHING:
            text_puts(&r->what, "no certificate, request, CRL or timestamp response");
            if (item->passed[0] != '\0') text_printf(&r->what, " (passed over: %s)", item->passed);
            break;
        case X509_FILE_READ_ERROR: {
            const int error = errno;
            r->report->file_failed(*w, error);
            json_error(r, w, strerror(error), NULL);
            return;
        }
        case X509_FILE_NO_MEMORY: r->report->no_memory(*w); return;
        default: return;
    }
    refuse(r, w, NULL);
}

void show_file(struct show_run *r, const char *file) {
    const Where w{.file = file};
    text_clear(&r->file_json);
    if (!text_json_string(&r->file_json, file, strlen(file))) {
        r->report->no_memory(w);
        return;
    }
    FILE *in = strcmp(file, "-") == 0 ? stdin : fopen(file, "rb");
    if (in == NULL) {
        const int error = errno;
        r->report->file_failed(w, error);
        json_error(r, &w, strerror(error), NULL);
        return;
    }
    struct x509_objects objects;
    x509_objects_open(&objects, in);
    objects.strict = r->o->strict;
    enum x509_found found = X509_FILE_END;
    while (!r->report->stopped() && !x509_objects_ended(found = x509_objects_next(&objects))) {
        show_item(r, file, found, &objects.item);
    }
    if (!r->report->stopped()) show_file_end(r, &w, found, &objects.item);
    x509_objects_close(&objects);
    if (in != stdin) fclose(in);
}

}  // namespace

void run_show(const RunOptions &o, Report &report, Operands operands) {
    std::optional<show_run> r;
    try {
        r.emplace(o, report);
    } catch (const std::bad_alloc &) {
        report.no_memory();
        return;
    }
    if (operands.empty()) {
        show_file(&*r, "-");
    } else {
        for (size_t i = 0; i < operands.size() && !report.stopped(); i++)
            show_file(&*r, operands[i]);
    }
}

}  // namespace bitnames::tool
