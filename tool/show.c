/* The show command declared in commands.h: the named-bit fields of the
 * certificates, requests and CRLs in files. */
#include <errno.h>
#include <limits.h>
#include <stdio.h>
#include <string.h>

#include "bitnames/x509_tables.h"
#include "commands.h"
#include "listing.h"
#include "value/bits.h"
#include "value/content.h"
#include "x509/display.h"
#include "x509/objects.h"

/* The tables of the fields' bits. */
enum { KEY_USAGE_BITS, CERT_TYPE_BITS, REASON_BITS, TABLE_COUNT };

static int table_of(enum x509_field_name name) {
    switch (name) {
        case X509_KEY_USAGE: return KEY_USAGE_BITS;
        case X509_NS_CERT_TYPE: return CERT_TYPE_BITS;
        default: return REASON_BITS;
    }
}

/* A run of show: its options, and buffers reused from object to object. */
struct show_run {
    const struct tool_options *o;
    struct report *report;
    struct listing listings[TABLE_COUNT];
    struct text line;      /* the output of the object being shown */
    struct text what;      /* what is wrong, for the message and the JSON line */
    struct text value;     /* the value of the name shown, as UTF-8 */
    struct text file_json; /* the file's path as a JSON string, for every JSON line */
};

/* With --json, the line {"file":F,["index":N,]"error":WHY} for what is
 * wrong at w. */
static void json_error(struct show_run *r, const struct where *w, const char *why) {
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
    text_puts(t, "}\n");
    report_write_text(r->report, stdout, t, w);
}

/* Bad input at w, r->what saying why: its message, and its JSON line. What
 * is wrong may quote the file (a label), so it is escaped. */
static void refuse(struct show_run *r, const struct where *w) {
    if (text_failed(&r->what)) {
        report_no_memory(r->report, w);
        return;
    }
    struct text *t = report_begin(r->report, w);
    text_escaped(t, r->what.data, r->what.length);
    report_end(r->report, EXIT_BAD_INPUT);
    json_error(r, w, r->what.data);
}

/* "keyUsage", "cRLDistributionPoints, point 2". */
static void append_field_name(struct text *t, const struct x509_field *f) {
    text_puts(t, x509_field_label(f->name));
    if (f->point > 0) {
        text_puts(t, ", point ");
        text_decimal(t, f->point);
    }
}

/* A field's bits, or why they cannot be read. */
struct field_bits {
    const unsigned char *bits;
    size_t length;
    const char *error; /* NULL, or why, which was reported */
    char why[BITNAMES_WHY_SIZE];
};

static void read_field_bits(struct show_run *r, const struct where *w, const struct x509_field *f,
                            struct field_bits *b) {
    b->error = NULL;
    if (f->error.why != NULL) {
        snprintf(b->why, sizeof b->why, "%s (at offset %zu)", f->error.why, f->error.offset);
        b->error = b->why;
    } else if (bitnames_content_bits(f->content, f->length, r->o->strict, &b->bits, &b->length,
                                     b->why, sizeof b->why) != BITNAMES_OK) {
        b->error = b->why;
    } else if (b->length > (size_t)INT_MAX / 8) {
        b->error = "more bits than a bit number can count"; /* the module's are ints */
    }
    if (b->error != NULL) {
        struct text *t = report_begin(r->report, w);
        append_field_name(t, f);
        text_puts(t, ": ");
        text_puts(t, b->error);
        report_end(r->report, EXIT_BAD_INPUT);
    }
}

/* {"field":NAME[,"point":P],"critical":C,"bits":[...],"names":[...]}, or
 * "error":WHY in place of the bits. */
static void append_json_field(struct show_run *r, const struct where *w,
                              const struct x509_field *f) {
    struct text *t = &r->line;
    struct field_bits b;
    read_field_bits(r, w, f, &b);
    text_puts(t, "{\"field\":\"");
    text_puts(t, x509_field_label(f->name));
    text_puts(t, "\"");
    if (f->point > 0) {
        text_puts(t, ",\"point\":");
        text_decimal(t, f->point);
    }
    text_puts(t, f->critical ? ",\"critical\":true" : ",\"critical\":false");
    if (b.error != NULL) {
        text_puts(t, ",\"error\":");
        text_json_string(t, b.error, strlen(b.error));
    } else {
        text_puts(t, ",\"bits\":[");
        bits_append_numbers(t, b.bits, b.length);
        text_puts(t, "],\"names\":[");
        bits_append_json_names(t, b.bits, b.length, r->listings[table_of(f->name)].table);
        text_puts(t, "]");
    }
    text_puts(t, "}");
}

/* "  keyUsage (critical): Digital Signature (bit 9 is set but has no
 * name)", or why the field cannot be read. */
static void append_field_line(struct show_run *r, const struct where *w,
                              const struct x509_field *f) {
    struct text *t = &r->line;
    struct field_bits b;
    read_field_bits(r, w, f, &b);
    text_puts(t, "  ");
    append_field_name(t, f);
    text_puts(t, f->critical ? " (critical): " : ": ");
    if (b.error != NULL) {
        text_puts(t, "cannot be read: ");
        text_puts(t, b.error);
        text_puts(t, "\n");
        return;
    }
    struct listing *l = &r->listings[table_of(f->name)];
    const char *names = NULL;
    size_t names_length = 0;
    if (!listing_print(l, b.bits, b.length, &names, &names_length)) {
        report_no_memory(r->report, w);
        return;
    }
    /* The listing ends with its line feed, and is nothing else when no
     * named bit is set. */
    if (names_length == 1) {
        text_puts(t, "no named bits set");
    } else {
        text_append(t, names, names_length - 1);
    }
    text_clear(&r->what);
    if (bits_describe_unnamed(&r->what, b.bits, b.length, l->named, l->named_length,
                              BITS_UNNAMED_RANGES) > 0) {
        if (text_failed(&r->what)) {
            report_no_memory(r->report, w);
            return;
        }
        text_puts(t, " (");
        text_append(t, r->what.data, r->what.length);
        text_puts(t, ")");
    }
    text_puts(t, "\n");
}

static const char *name_role(enum x509_kind kind) {
    return kind == X509_CRL ? "issuer" : "subject";
}

/* One line of JSON for the object. */
static void append_json_object(struct show_run *r, const struct where *w,
                               const struct x509_object *o) {
    struct text *t = &r->line;
    text_puts(t, "{\"file\":");
    text_append(t, r->file_json.data, r->file_json.length);
    text_puts(t, ",\"index\":");
    text_decimal(t, w->object);
    text_puts(t, ",\"kind\":\"");
    text_puts(t, x509_kind_label(o->kind));
    text_puts(t, "\"");
    if (o->serial != NULL) {
        text_puts(t, ",\"serial\":\"");
        display_hex(t, o->serial, o->serial_length);
        text_puts(t, "\"");
    }
    if (o->name.value != NULL) {
        text_puts(t, ",\"");
        text_puts(t, name_role(o->kind));
        text_puts(t, "\":");
        text_json_string(t, r->value.data, r->value.length);
    }
    text_puts(t, ",\"fields\":[");
    for (size_t i = 0; i < o->count && !r->report->stop; i++) {
        if (i > 0) text_puts(t, ",");
        append_json_field(r, w, &o->fields[i]);
    }
    text_puts(t, "]}\n");
}

/* The heading "FILE #N (line L): certificate, serial S, subject CN=NAME",
 * then a line a field. */
static void append_text_object(struct show_run *r, const struct where *w,
                               const struct x509_object *o) {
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
    if (o->serial != NULL) {
        text_puts(t, ", serial ");
        display_hex(t, o->serial, o->serial_length);
    }
    if (o->name.value != NULL) {
        text_puts(t, ", ");
        text_puts(t, name_role(o->kind));
        text_puts(t, " ");
        const char *type = x509_attribute_label(o->name.type, o->name.type_length);
        if (type != NULL) {
            text_puts(t, type);
        } else {
            display_oid(t, o->name.type, o->name.type_length);
        }
        text_puts(t, "=");
        text_escaped(t, r->value.data, r->value.length);
    }
    text_puts(t, "\n");
    for (size_t i = 0; i < o->count && !r->report->stop; i++) {
        append_field_line(r, w, &o->fields[i]);
    }
    if (o->count == 0) text_puts(t, "  no named-bit fields\n");
}

/* A certificate, request or CRL, walked, written as one piece. */
static void show_object(struct show_run *r, const struct where *w, const struct x509_object *o) {
    text_clear(&r->value);
    text_puts(&r->value, ""); /* an empty value is an empty string */
    if (o->name.value != NULL) display_value(&r->value, &o->name);
    text_clear(&r->line);
    if (r->o->json) {
        append_json_object(r, w, o);
    } else {
        append_text_object(r, w, o);
    }
    if (r->report->stop) return;
    if (text_failed(&r->value)) {
        report_no_memory(r->report, w);
    } else {
        report_write_text(r->report, stdout, &r->line, w);
    }
}

/* "at offset 313 in the subject: an empty name part". */
static void describe_failure(struct text *what, const struct der_problem *failure) {
    text_puts(what, "at offset ");
    text_decimal(what, failure->offset);
    if (failure->part[0] != '\0') {
        text_puts(what, " in the ");
        text_puts(what, failure->part);
    }
    text_puts(what, ": ");
    text_puts(what, failure->why);
}

/* Why an item that is no object cannot be shown, into what. */
static void describe_refusal(struct text *what, enum x509_found found,
                             const struct x509_item *item) {
    switch (found) {
        case X509_FOUND_REFUSED: describe_failure(what, &item->record->failure); break;
        case X509_FOUND_MISLABELED:
            text_printf(what, "the label says %s but this is %s", pem_label_name(item->label),
                        item->kind == X509_PKCS7 ? "PKCS #7" : x509_kind_label(item->kind));
            break;
        case X509_FOUND_EMPTY_PKCS7:
            text_puts(what, "a PKCS #7 structure with no certificate or CRL");
            break;
        default: text_puts(what, item->why); break; /* X509_FOUND_BAD_BLOCK */
    }
}

/* One item of a file: an object, or why it cannot be read. */
static void show_item(struct show_run *r, const char *file, enum x509_found found,
                      const struct x509_item *item) {
    const struct where w = {.file = file, .line = item->line, .object = item->index};
    if (found == X509_FOUND_NOTE) return; /* notes are not shown yet */
    if (found == X509_FOUND_OBJECT) {
        show_object(r, &w, &item->object);
    } else {
        text_clear(&r->what);
        describe_refusal(&r->what, found, item);
        refuse(r, &w);
    }
}

/* What ended a file, reported unless it is its end. */
static void show_file_end(struct show_run *r, const struct where *w, enum x509_found found,
                          const struct x509_item *item) {
    text_clear(&r->what);
    switch (found) {
        case X509_FILE_EMPTY: text_puts(&r->what, "the file is empty"); break;
        case X509_FILE_NOTHING:
            text_puts(&r->what, "no certificate, request or CRL");
            if (item->passed[0] != '\0') text_printf(&r->what, " (passed over: %s)", item->passed);
            break;
        case X509_FILE_READ_ERROR: {
            const int error = errno;
            report_file_failed(r->report, w, error);
            json_error(r, w, strerror(error));
            return;
        }
        case X509_FILE_NO_MEMORY: report_no_memory(r->report, w); return;
        default: return;
    }
    refuse(r, w);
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
        json_error(r, &w, strerror(error));
        return;
    }
    struct x509_objects objects;
    x509_objects_open(&objects, in);
    enum x509_found found = X509_FILE_END;
    while (!r->report->stop && !x509_objects_ended(found = x509_objects_next(&objects))) {
        show_item(r, file, found, &objects.item);
    }
    if (!r->report->stop) show_file_end(r, &w, found, &objects.item);
    x509_objects_close(&objects);
    if (in != stdin) fclose(in);
}

void show_command(const struct tool_options *o, struct report *report, int argc, char **argv) {
    struct show_run r = {.o = o, .report = report};
    BIT_STRING_BITNAME *const tables[TABLE_COUNT] = {
        [KEY_USAGE_BITS] = bitnames_key_usage,
        [CERT_TYPE_BITS] = bitnames_cert_type,
        [REASON_BITS] = bitnames_crl_reasons,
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
