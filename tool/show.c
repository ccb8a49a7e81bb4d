/* The show command declared in show.h. */
#include "show.h"

#include <errno.h>
#include <limits.h>
#include <stdarg.h>
#include <stdio.h>
#include <stdlib.h>
#include <string.h>

#include "asn1.h"
#include "bitnames/x509_tables.h"
#include "bitnames_host/bit_string.h"
#include "bitnames_host/stream.h"
#include "text/text.h"
#include "value/content.h"
#include "x509/display.h"
#include "x509/objects.h"
#include "x509/pem.h"

/* Prints the named-bit fields of the certificates, requests and CRLs found in the inputs, as text
   or, with the json option, as one JSON object per line. show_command goes through the inputs,
   show_file pulls items from one until the reader ends, and show_item sends them to show_object or
   object_error. They share one struct run: output is built in its line buffer and leaves through
   emit, which empties it for the next line, while complaints go straight to standard error. The
   struct also keeps the worst status, and its stop flag ends the loops. set_where must run before
   an item is reported. */
enum { EXIT_DONE = 0, EXIT_FAILED = 1, EXIT_BAD_INPUT = 2 };

/* Unnamed bits listed on a line before the rest is only counted. */
enum { MAX_UNNAMED_RANGES = 8 };

#if defined(__GNUC__)
#define PRINTF_FORMAT(fmt, args) __attribute__((format(printf, fmt, args)))
#else
#define PRINTF_FORMAT(fmt, args)
#endif

/* State of one show_command call, which frees the buffers and the BIO at its end. Zero
   initialisation is its proper start: empty texts, status EXIT_DONE, stop clear. */
struct run {
    const struct show_options *o;
    struct text line;  /* the output line being built */
    struct text where; /* of the object: "FILE #N (line L)" */
    /* Holds the name's value while show_object runs, and the escaped file name in file_error; the
       two uses do not overlap. */
    struct text scratch;
    BIO *names; /* the module prints the long names into it */
    int status;
    int stop; /* a write failed or memory ran out: nothing more is done */
};

/* A failure replaces any status, bad input replaces only EXIT_DONE: the sequence 2, 1, 2 ends as
   1. */
static void worsen(struct run *r, int status) {
    if (status == EXIT_FAILED || (status == EXIT_BAD_INPUT && r->status == EXIT_DONE)) {
        r->status = status;
    }
}

/* Does nothing once stop is set, so a run that has ended says no more. The message is a fixed
   string and needs none of the run's buffers. */
static void out_of_memory(struct run *r) {
    if (r->stop) return;
    fputs("bitnames: out of memory\n", stderr);
    worsen(r, EXIT_FAILED);
    r->stop = 1;
}

/* Writes the line built, with its line feed; a failure ends the run. */
static void emit(struct run *r) {
    /* After a stop the line may be half built, so nothing of it is written. */
    if (r->stop) return;
    if (!text_puts(&r->line, "\n")) {
        out_of_memory(r);
        return;
    }
    if (fwrite(r->line.data, 1, r->line.length, stdout) != r->line.length) {
        fprintf(stderr, "bitnames: cannot write the output: %s\n", strerror(errno));
        worsen(r, EXIT_FAILED);
        r->stop = 1;
    }
    text_clear(&r->line);
}

/* The attribute sits on a separate declaration because GCC does not accept it after the parameters
   of a definition. */
static void complain(struct run *r, const char *where, const char *format, ...) PRINTF_FORMAT(3, 4);

/* "bitnames: WHERE: what is wrong" on standard error; bad input. What is
 * wrong may quote the file (a label), so bytes other than printable ASCII
 * are shown as \xHH. */
static void complain(struct run *r, const char *where, const char *format, ...) {
    /* A byte of what becomes at most four characters, as a line feed becomes \x0a, so shown has
       room for the longest case and its null byte. A longer message is cut by vsnprintf. */
    char what[PEM_WHY_SIZE + 64], shown[4 * sizeof what];
    va_list args;
    va_start(args, format);
    vsnprintf(what, sizeof what, format, args);
    va_end(args);
    size_t n = 0;
    for (const unsigned char *c = (const unsigned char *)what; *c != '\0'; c++) {
        if (*c >= 0x20 && *c < 0x7f) {
            shown[n++] = (char)*c;
        } else {
            n += (size_t)snprintf(shown + n, sizeof shown - n, "\\x%02x", *c);
        }
    }
    shown[n] = '\0';
    /* where is printed as it is, so callers pass it already escaped, as set_where and file_error
       do. */
    if (fprintf(stderr, "bitnames: %s: %s\n", where, shown) < 0) {
        worsen(r, EXIT_FAILED);
        r->stop = 1;
    }
    /* Has no effect if the write above failed, since EXIT_FAILED is kept. */
    worsen(r, EXIT_BAD_INPUT);
}

/* The JSON line {"file": F, ["index": N, ]"error": WHY}. */
static void json_error(struct run *r, const char *file, unsigned long index, const char *why) {
    struct text *t = &r->line;
    text_puts(t, "{\"file\": ");
    text_json_string(t, file, strlen(file));
    /* An index of 0 stands for the file as a whole, and the member is left out. */
    if (index > 0) text_printf(t, ", \"index\": %lu", index);
    text_puts(t, ", \"error\": ");
    text_json_string(t, why, strlen(why));
    text_puts(t, "}");
    emit(r);
}

static void object_error(struct run *r, const char *file, unsigned long index, const char *format,
                         ...) PRINTF_FORMAT(4, 5);

/* Formats the reason once, so that standard error and the JSON line carry the same words. */
static void object_error(struct run *r, const char *file, unsigned long index, const char *format,
                         ...) {
    char why[PEM_WHY_SIZE + 64];
    va_list args;
    va_start(args, format);
    vsnprintf(why, sizeof why, format, args);
    va_end(args);
    if (text_failed(&r->where)) {
        out_of_memory(r);
        return;
    }
    /* Passed through "%s" because why may hold text from the file, where a percent sign must not
       act as a format. */
    complain(r, r->where.data, "%s", why);
    if (r->o->json) json_error(r, file, index, why);
}

/* Decimal numbers: the tool's commonest output with hex, so written without
 * a formatted print for each. */
static void append_number(struct text *t, size_t number) {
    /* 24 places hold any 64-bit number, which has at most 20 digits. They are filled from the end,
       as the lowest digit comes first, and the do-while gives 0 its one digit. */
    char buffer[24];
    size_t at = sizeof buffer;
    do {
        buffer[--at] = (char)('0' + number % 10);
        number /= 10;
    } while (number > 0);
    text_append(t, buffer + at, sizeof buffer - at);
}

/* A field name without a case gets the CRL reasons table, so a field with other bit names needs a
   case here. */
static BIT_STRING_BITNAME *table_of(enum x509_field_name name) {
    switch (name) {
        case X509_KEY_USAGE: return bitnames_key_usage;
        case X509_NS_CERT_TYPE: return bitnames_cert_type;
        default: return bitnames_crl_reasons;
    }
}

/* Scans the table up to the entry with a null lname; an entry with a negative bitnum matches no
   bit. */
static int is_named(const BIT_STRING_BITNAME *table, size_t bit) {
    for (const BIT_STRING_BITNAME *e = table; e->lname != NULL; e++) {
        if (e->bitnum >= 0 && (size_t)e->bitnum == bit) return 1;
    }
    return 0;
}

/* Bit 0 is the highest bit of the first octet, as in a DER BIT STRING. Bit 9 is in octet 1,
   shifted right by 7 - 1 = 6, which picks out 0x40. There is no range check: callers keep bit
   below 8 * length. */
static int bit_is_set(const unsigned char *bits, size_t bit) {
    return (bits[bit / 8] >> (7 - bit % 8)) & 1;
}

/* The long names of the set bits as the module prints them, into line;
 * returns 0 when memory ran out. */
static int append_long_names(struct run *r, const unsigned char *bits, size_t length,
                             BIT_STRING_BITNAME *table) {
    /* The length fits an int because show_field turns away contents longer than INT_MAX / 8
       octets. */
    ASN1_BIT_STRING *bs = ASN1_BIT_STRING_from_octets(bits, (int)length);
    if (bs == NULL || !BIO_reset(r->names)) {
        ASN1_BIT_STRING_free(bs);
        return 0;
    }
    ASN1_BIT_STRING_name_print(r->names, bs, table, 0);
    ASN1_BIT_STRING_free(bs);
    /* The stream's writes are whole or refused, and their results are not
     * the module's to check: a line of the expected size is a whole one. */
    size_t expected = 1, names = 0;
    /* expected starts at 1 for the line feed, and each name after the first adds 2 for its
       separator. Names of 17 and 16 characters give 1 + 17 + 2 + 16 = 36. */
    for (const BIT_STRING_BITNAME *e = table; e->lname != NULL; e++) {
        if (e->bitnum >= 0 && (size_t)e->bitnum < 8 * length &&
            bit_is_set(bits, (size_t)e->bitnum)) {
            expected += strlen(e->lname) + (names++ > 0 ? 2 : 0);
        }
    }
    const char *data = NULL;
    size_t printed = 0;
    if (!BIO_mem_contents(r->names, &data, &printed) || printed != expected) return 0;
    /* With no named bit set the print holds only the line feed, so the wording is supplied here. */
    if (names == 0) return text_puts(&r->line, "no named bits set");
    /* Leaves the line feed out: more text may follow on this line, and emit adds its own. */
    return text_append(&r->line, data, printed - 1);
}

/* " (bits 9-15, 17 are set but have no name)" for the unnamed set bits. */
static void append_unnamed(struct text *t, const unsigned char *bits, size_t length,
                           const BIT_STRING_BITNAME *table) {
    size_t ranges = 0, count = 0, more = 0;
    struct text list = {0};
    /* Joins neighbouring unnamed set bits into ranges. With 9 to 15 and 17 set, last moves from 9
       to 15 and count becomes 7; then 17 stands alone and count is 8. */
    for (size_t bit = 0; bit < 8 * length; bit++) {
        if (!bit_is_set(bits, bit) || is_named(table, bit)) continue;
        size_t last = bit;
        while (last + 1 < 8 * length && bit_is_set(bits, last + 1) && !is_named(table, last + 1)) {
            last++;
        }
        count += last - bit + 1;
        if (ranges < MAX_UNNAMED_RANGES) {
            if (ranges > 0) text_puts(&list, ", ");
            if (last == bit) {
                text_printf(&list, "%zu", bit);
            } else {
                text_printf(&list, "%zu-%zu", bit, last);
            }
        } else {
            /* From the ninth range on, only the number of bits is kept, for the closing "and N
               more". */
            more += last - bit + 1;
        }
        ranges++;
        bit = last;
    }
    if (count == 0) return;
    if (text_failed(&list)) {
        text_free(&list);
        /* Hands the list's failure on to the output line, which would otherwise lack the list
           without a sign of it. */
        t->failed = 1;
        return;
    }
    text_printf(t, " (%s %s", count == 1 ? "bit" : "bits", list.data);
    if (more > 0) text_printf(t, " and %zu more", more);
    text_printf(t, " %s set but %s no name)", count == 1 ? "is" : "are",
                count == 1 ? "has" : "have");
    text_free(&list);
}

/* Lists each set bit by number, named or not, so an unnamed bit shows in "bits" alone. "names"
   holds the short names in the order of the table, not that of the bits. */
static void append_json_bits(struct text *t, const unsigned char *bits, size_t length,
                             const BIT_STRING_BITNAME *table) {
    text_puts(t, ", \"bits\": [");
    int first = 1;
    for (size_t bit = 0; bit < 8 * length; bit++) {
        if (!bit_is_set(bits, bit)) continue;
        if (!first) text_append(t, ", ", 2);
        append_number(t, bit);
        first = 0;
    }
    text_puts(t, "], \"names\": [");
    first = 1;
    for (const BIT_STRING_BITNAME *e = table; e->lname != NULL; e++) {
        /* The range test must come before bit_is_set, which would otherwise read past the octets
           when a table entry lies beyond a short value. */
        if (e->bitnum < 0 || (size_t)e->bitnum >= 8 * length ||
            !bit_is_set(bits, (size_t)e->bitnum)) {
            continue;
        }
        if (!first) text_puts(t, ", ");
        text_json_string(t, e->sname, strlen(e->sname));
        first = 0;
    }
    text_puts(t, "]");
}

/* One field: a line of its own, or a member of the JSON "fields". */
static void show_field(struct run *r, const struct x509_field *f, int first) {
    struct text *t = &r->line;
    const char *label = x509_field_label(f->name);
    char why[PEM_WHY_SIZE];
    const unsigned char *bits = NULL;
    size_t length = 0;
    const char *error = NULL;
    /* An error found by the walk comes first, and the content is then not decoded. Otherwise
       bitnames_content_bits gives bits and length, or the reason in why. */
    if (f->error.why != NULL) {
        snprintf(why, sizeof why, "%s (at offset %zu)", f->error.why, f->error.offset);
        error = why;
    } else if (bitnames_content_bits(f->content, f->length, r->o->strict, &bits, &length, why,
                                     sizeof why) != BITNAMES_OK) {
        error = why;
    } else if (length > (size_t)INT_MAX / 8) {
        /* With a 32-bit int the limit is 268435455 octets, so the highest bit is 2147483639 and
           still fits an int. */
        error = "more bits than a bit number can count";
    }
    if (error != NULL) {
        char where[64];
        if (f->point > 0) {
            snprintf(where, sizeof where, "%s, point %lu", label, f->point);
        } else {
            snprintf(where, sizeof where, "%s", label);
        }
        if (text_failed(&r->where)) {
            out_of_memory(r);
            return;
        }
        /* Goes out at once on standard error; r->line, which in JSON is already half built, is not
           touched. */
        complain(r, r->where.data, "%s: %s", where, error);
    }
    BIT_STRING_BITNAME *table = table_of(f->name);
    /* In JSON the field is only appended to the line that show_object has begun and will emit; as
       text it emits a line of its own. first matters to the JSON commas alone. */
    if (r->o->json) {
        text_puts(t, first ? "{\"field\": \"" : ", {\"field\": \"");
        text_puts(t, label);
        text_puts(t, "\"");
        if (f->point > 0) {
            text_puts(t, ", \"point\": ");
            append_number(t, f->point);
        }
        text_puts(t, f->critical ? ", \"critical\": true" : ", \"critical\": false");
        if (error != NULL) {
            text_puts(t, ", \"error\": ");
            text_json_string(t, error, strlen(error));
        } else {
            append_json_bits(t, bits, length, table);
        }
        text_puts(t, "}");
        return;
    }
    text_printf(t, "  %s", label);
    if (f->point > 0) text_printf(t, ", point %lu", f->point);
    text_puts(t, f->critical ? " (critical): " : ": ");
    if (error != NULL) {
        text_puts(t, "cannot be read: ");
        text_puts(t, error);
    } else {
        if (!append_long_names(r, bits, length, table)) {
            out_of_memory(r);
            return;
        }
        append_unnamed(t, bits, length, table);
    }
    emit(r);
}

static const char *name_role(enum x509_kind kind) {
    return kind == X509_CRL ? "issuer" : "subject";
}

/* The value of the name's attribute shown, as UTF-8 in r->scratch. */
static void name_value(struct run *r, const struct x509_attribute *a) {
    text_clear(&r->scratch);
    text_puts(&r->scratch, "");
    display_value(&r->scratch, a);
}

/* Reports one certificate, request or CRL, walked. */
static void show_object(struct run *r, const char *file, const struct x509_item *item) {
    const struct x509_object *o = &item->object;
    struct text *t = &r->line;
    /* Done before either form, as both take the name from r->scratch; show_field leaves that
       buffer alone. */
    if (o->name.value != NULL) name_value(r, &o->name);
    if (r->o->json) {
        text_puts(t, "{\"file\": ");
        text_json_string(t, file, strlen(file));
        text_puts(t, ", \"index\": ");
        append_number(t, item->index);
        text_puts(t, ", \"kind\": \"");
        text_puts(t, x509_kind_label(o->kind));
        text_puts(t, "\"");
        if (o->serial != NULL) {
            text_puts(t, ", \"serial\": \"");
            display_hex(t, o->serial, o->serial_length);
            text_puts(t, "\"");
        }
        if (o->name.value != NULL) {
            text_printf(t, ", \"%s\": ", name_role(o->kind));
            text_json_string(t, r->scratch.data, r->scratch.length);
        }
        text_puts(t, ", \"fields\": [");
        /* shown counts the fields written, not those passed: if field 0 is skipped, field 1 still
           comes with shown at 0 and takes no leading comma. */
        for (size_t i = 0, shown = 0; i < o->count && !r->stop; i++) {
            /* a point of every reason waits for the locations, which show does not write yet */
            if (!o->fields[i].all_reasons) show_field(r, &o->fields[i], shown++ == 0);
        }
        text_puts(t, "]}");
        emit(r);
    } else {
        text_printf(t, "%s: %s", r->where.data, x509_kind_label(o->kind));
        if (o->serial != NULL) {
            text_puts(t, ", serial ");
            display_hex(t, o->serial, o->serial_length);
        }
        if (o->name.value != NULL) {
            text_printf(t, ", %s ", name_role(o->kind));
            const char *type = x509_attribute_label(o->name.type, o->name.type_length);
            if (type != NULL) {
                text_puts(t, type);
            } else {
                display_oid(t, o->name.type, o->name.type_length);
            }
            text_puts(t, "=");
            /* Escaped only in the text form; the JSON form hands the unescaped value to
               text_json_string. */
            text_escaped(t, r->scratch.data, r->scratch.length);
        }
        emit(r);
        size_t shown = 0;
        for (size_t i = 0; i < o->count && !r->stop; i++) {
            if (!o->fields[i].all_reasons) show_field(r, &o->fields[i], shown++ == 0);
        }
        /* shown is also 0 when the run stopped before the loop, but emit then writes nothing. */
        if (shown == 0) {
            text_puts(t, "  no named-bit fields");
            emit(r);
        }
    }
    if (text_failed(&r->scratch)) out_of_memory(r);
}

/* "FILE #N (line L)", the file name escaped, into r->where. */
static void set_where(struct run *r, const char *file, unsigned long index, unsigned long line) {
    text_clear(&r->where);
    text_escaped(&r->where, file, strlen(file));
    text_printf(&r->where, " #%lu", index);
    if (line > 0) text_printf(&r->where, " (line %lu)", line);
}

/* Reports one item of a file: an object, or why it cannot be read. */
static void show_item(struct run *r, const char *file, enum x509_found found,
                      const struct x509_item *item) {
    set_where(r, file, item->index, item->line);
    switch (found) {
        case X509_FOUND_OBJECT: show_object(r, file, item); break;
        case X509_FOUND_REFUSED:
            object_error(r, file, item->index, "at offset %zu: %s", item->record->failure.offset,
                         item->record->failure.why);
            break;
        case X509_FOUND_MISLABELED:
            object_error(r, file, item->index, "the label says %s but this is %s",
                         pem_label_name(item->label),
                         item->kind == X509_PKCS7 ? "PKCS #7" : x509_kind_label(item->kind));
            break;
        case X509_FOUND_EMPTY_PKCS7:
            object_error(r, file, item->index, "a PKCS #7 structure with no certificate or CRL");
            break;
        case X509_FOUND_BAD_BLOCK: object_error(r, file, item->index, "%s", item->why); break;
        default: break;
    }
}

/* For errors of the file as a whole, which have no object number. complain records bad input, and
   worsen then raises that to EXIT_FAILED when status asks for it. */
static void file_error(struct run *r, const char *file, int status, const char *why) {
    struct text *t = &r->scratch;
    text_clear(t);
    text_escaped(t, file, strlen(file));
    if (text_failed(t)) {
        out_of_memory(r);
        return;
    }
    complain(r, t->data, "%s", why);
    worsen(r, status);
    if (r->o->json) json_error(r, file, 0, why);
}

static void show_file(struct run *r, const char *file) {
    FILE *in = strcmp(file, "-") == 0 ? stdin : fopen(file, "rb");
    if (in == NULL) {
        /* A missing file counts as bad input, any other failure to open as EXIT_FAILED; neither
           sets stop, so the next file is still tried. */
        file_error(r, file, errno == ENOENT ? EXIT_BAD_INPUT : EXIT_FAILED, strerror(errno));
        return;
    }
    struct x509_objects objects;
    x509_objects_open(&objects, in);
    enum x509_found found = X509_FILE_END;
    /* found keeps the value that ended the loop, and the switch below tells from it how the file
       ended. */
    while (!r->stop && !x509_objects_ended(found = x509_objects_next(&objects))) {
        show_item(r, file, found, &objects.item);
    }
    if (!r->stop) {
        switch (found) {
            case X509_FILE_EMPTY: file_error(r, file, EXIT_BAD_INPUT, "the file is empty"); break;
            case X509_FILE_NOTHING:
                if (objects.item.passed[0] != '\0') {
                    char why[PEM_WHY_SIZE + 64];
                    snprintf(why, sizeof why, "no certificate, request or CRL (passed over: %s)",
                             objects.item.passed);
                    file_error(r, file, EXIT_BAD_INPUT, why);
                } else {
                    file_error(r, file, EXIT_BAD_INPUT, "no certificate, request or CRL");
                }
                break;
            /* errno is read here, before x509_objects_close and fclose can change it. */
            case X509_FILE_READ_ERROR: file_error(r, file, EXIT_FAILED, strerror(errno)); break;
            case X509_FILE_NO_MEMORY: out_of_memory(r); break;
            default: break;
        }
    }
    x509_objects_close(&objects);
    /* Standard input was not opened here, and "-" may be given more than once. */
    if (in != stdin) fclose(in);
}

/* With no operands it reads standard input. If the BIO cannot be made, no file is shown, yet the
   flush and the cleanup still run. */
int show_command(int argc, char **argv, const struct show_options *o) {
    struct run r = {.o = o};
    r.names = BIO_new_mem();
    if (r.names == NULL) {
        out_of_memory(&r);
    } else if (argc == 0) {
        show_file(&r, "-");
    } else {
        for (int i = 0; i < argc && !r.stop; i++) show_file(&r, argv[i]);
    }
    /* Standard output may be buffered, so a failed write can surface only at this flush. After a
       stop nothing more is reported. */
    if (fflush(stdout) != 0 && !r.stop) {
        fprintf(stderr, "bitnames: cannot write the output: %s\n", strerror(errno));
        worsen(&r, EXIT_FAILED);
    }
    BIO_free(r.names);
    text_free(&r.line);
    text_free(&r.where);
    text_free(&r.scratch);
    return r.status;
}
