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
#include "x509/pem.h"
#include "x509/x509_fields.h"

enum { EXIT_DONE = 0, EXIT_FAILED = 1, EXIT_BAD_INPUT = 2 };

/* Unnamed bits listed on a line before the rest is only counted. */
enum { MAX_UNNAMED_RANGES = 8 };

#if defined(__GNUC__)
#define PRINTF_FORMAT(fmt, args) __attribute__((format(printf, fmt, args)))
#else
#define PRINTF_FORMAT(fmt, args)
#endif

struct run {
    const struct show_options *o;
    struct text line;  /* the output line being built */
    struct text where; /* of the object: "FILE #N (line L)" */
    struct text scratch;
    BIO *names; /* the module prints the long names into it */
    int status;
    int stop; /* a write failed or memory ran out: nothing more is done */
};

static void worsen(struct run *r, int status) {
    if (status == EXIT_FAILED || (status == EXIT_BAD_INPUT && r->status == EXIT_DONE)) {
        r->status = status;
    }
}

static void out_of_memory(struct run *r) {
    if (r->stop) return;
    fputs("bitnames: out of memory\n", stderr);
    worsen(r, EXIT_FAILED);
    r->stop = 1;
}

/* Writes the line built, with its line feed; a failure ends the run. */
static void emit(struct run *r) {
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

static void complain(struct run *r, const char *where, const char *format, ...) PRINTF_FORMAT(3, 4);

/* "bitnames: WHERE: what is wrong" on standard error; bad input. What is
 * wrong may quote the file (a label), so bytes other than printable ASCII
 * are shown as \xHH. */
static void complain(struct run *r, const char *where, const char *format, ...) {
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
    if (fprintf(stderr, "bitnames: %s: %s\n", where, shown) < 0) {
        worsen(r, EXIT_FAILED);
        r->stop = 1;
    }
    worsen(r, EXIT_BAD_INPUT);
}

/* The JSON line {"file": F, ["index": N, ]"error": WHY}. */
static void json_error(struct run *r, const char *file, unsigned long index, const char *why) {
    struct text *t = &r->line;
    text_puts(t, "{\"file\": ");
    text_json_string(t, file, strlen(file));
    if (index > 0) text_printf(t, ", \"index\": %lu", index);
    text_puts(t, ", \"error\": ");
    text_json_string(t, why, strlen(why));
    text_puts(t, "}");
    emit(r);
}

static void object_error(struct run *r, const char *file, unsigned long index, const char *format,
                         ...) PRINTF_FORMAT(4, 5);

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
    complain(r, r->where.data, "%s", why);
    if (r->o->json) json_error(r, file, index, why);
}

/* Hex of octets, and decimal numbers: the tool's commonest output, so
 * written without a formatted print for each. */
static void append_hex(struct text *t, const unsigned char *octets, size_t length) {
    static const char digits[] = "0123456789abcdef";
    char buffer[64];
    size_t n = 0;
    for (size_t i = 0; i < length; i++) {
        buffer[n++] = digits[octets[i] >> 4];
        buffer[n++] = digits[octets[i] & 0x0f];
        if (n == sizeof buffer) {
            text_append(t, buffer, n);
            n = 0;
        }
    }
    text_append(t, buffer, n);
}

static void append_number(struct text *t, size_t number) {
    char buffer[24];
    size_t at = sizeof buffer;
    do {
        buffer[--at] = (char)('0' + number % 10);
        number /= 10;
    } while (number > 0);
    text_append(t, buffer + at, sizeof buffer - at);
}

/* Appends UTF-8 for a code point; invalid ones as U+FFFD. */
static void append_utf8(struct text *t, unsigned long c) {
    char out[4];
    if (c > 0x10ffff || (c >= 0xd800 && c <= 0xdfff)) c = 0xfffd;
    if (c < 0x80) {
        out[0] = (char)c;
        text_append(t, out, 1);
    } else if (c < 0x800) {
        out[0] = (char)(0xc0 | c >> 6);
        out[1] = (char)(0x80 | (c & 0x3f));
        text_append(t, out, 2);
    } else if (c < 0x10000) {
        out[0] = (char)(0xe0 | c >> 12);
        out[1] = (char)(0x80 | (c >> 6 & 0x3f));
        out[2] = (char)(0x80 | (c & 0x3f));
        text_append(t, out, 3);
    } else {
        out[0] = (char)(0xf0 | c >> 18);
        out[1] = (char)(0x80 | (c >> 12 & 0x3f));
        out[2] = (char)(0x80 | (c >> 6 & 0x3f));
        out[3] = (char)(0x80 | (c & 0x3f));
        text_append(t, out, 4);
    }
}

/* The value of a name's attribute as UTF-8 in r->scratch: BMPString and
 * UniversalString converted, other strings as they are, anything else as
 * '#' and its hex. */
static void name_value(struct run *r, const struct x509_attribute *a) {
    struct text *t = &r->scratch;
    text_clear(t);
    text_puts(t, "");
    const unsigned char *v = a->value;
    const size_t n = a->value_length;
    switch (a->tag) {
        case 0x1e: /* BMPString: UTF-16, big-endian */
            for (size_t i = 0; i + 1 < n; i += 2) {
                unsigned long c = (unsigned long)v[i] << 8 | v[i + 1];
                if (c >= 0xd800 && c < 0xdc00 && i + 3 < n) {
                    const unsigned long low = (unsigned long)v[i + 2] << 8 | v[i + 3];
                    if (low >= 0xdc00 && low <= 0xdfff) {
                        c = 0x10000 + ((c - 0xd800) << 10) + (low - 0xdc00);
                        i += 2;
                    }
                }
                append_utf8(t, c);
            }
            if (n % 2 != 0) append_utf8(t, 0xfffd);
            break;
        case 0x1c: /* UniversalString: UTF-32, big-endian */
            for (size_t i = 0; i + 3 < n; i += 4) {
                append_utf8(t, (unsigned long)v[i] << 24 | (unsigned long)v[i + 1] << 16 |
                                   (unsigned long)v[i + 2] << 8 | v[i + 3]);
            }
            if (n % 4 != 0) append_utf8(t, 0xfffd);
            break;
        case 0x0c:
        case 0x12:
        case 0x13:
        case 0x14:
        case 0x16:
        case 0x1a: text_append(t, (const char *)v, n); break;
        default: text_puts(t, "#"); append_hex(t, v, n);
    }
}

/* A dotted OID from its content octets, or "?" where they are bad. */
static void append_oid(struct text *t, const unsigned char *oid, size_t length) {
    unsigned long long arc = 0;
    int first = 1, overflow = 0;
    for (size_t i = 0; i < length; i++) {
        if (arc > (~0ull >> 7)) overflow = 1;
        arc = arc << 7 | (oid[i] & 0x7f);
        if (oid[i] & 0x80) continue;
        if (overflow) {
            text_puts(t, first ? "?" : ".?");
        } else if (first) {
            const unsigned long long top = arc < 80 ? arc / 40 : 2;
            text_printf(t, "%llu.%llu", top, arc - 40 * top);
        } else {
            text_printf(t, ".%llu", arc);
        }
        first = 0;
        arc = 0;
        overflow = 0;
    }
}

static BIT_STRING_BITNAME *table_of(enum x509_field_name name) {
    switch (name) {
        case X509_KEY_USAGE: return bitnames_key_usage;
        case X509_NS_CERT_TYPE: return bitnames_cert_type;
        default: return bitnames_crl_reasons;
    }
}

static int is_named(const BIT_STRING_BITNAME *table, size_t bit) {
    for (const BIT_STRING_BITNAME *e = table; e->lname != NULL; e++) {
        if (e->bitnum >= 0 && (size_t)e->bitnum == bit) return 1;
    }
    return 0;
}

static int bit_is_set(const unsigned char *bits, size_t bit) {
    return (bits[bit / 8] >> (7 - bit % 8)) & 1;
}

/* The long names of the set bits as the module prints them, into line;
 * returns 0 when memory ran out. */
static int append_long_names(struct run *r, const unsigned char *bits, size_t length,
                             BIT_STRING_BITNAME *table) {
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
    for (const BIT_STRING_BITNAME *e = table; e->lname != NULL; e++) {
        if (e->bitnum >= 0 && (size_t)e->bitnum < 8 * length &&
            bit_is_set(bits, (size_t)e->bitnum)) {
            expected += strlen(e->lname) + (names++ > 0 ? 2 : 0);
        }
    }
    const char *data = NULL;
    size_t printed = 0;
    if (!BIO_mem_contents(r->names, &data, &printed) || printed != expected) return 0;
    if (names == 0) return text_puts(&r->line, "no named bits set");
    return text_append(&r->line, data, printed - 1);
}

/* " (bits 9-15, 17 are set but have no name)" for the unnamed set bits. */
static void append_unnamed(struct text *t, const unsigned char *bits, size_t length,
                           const BIT_STRING_BITNAME *table) {
    size_t ranges = 0, count = 0, more = 0;
    struct text list = {0};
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
            more += last - bit + 1;
        }
        ranges++;
        bit = last;
    }
    if (count == 0) return;
    if (text_failed(&list)) {
        text_free(&list);
        t->failed = 1;
        return;
    }
    text_printf(t, " (%s %s", count == 1 ? "bit" : "bits", list.data);
    if (more > 0) text_printf(t, " and %zu more", more);
    text_printf(t, " %s set but %s no name)", count == 1 ? "is" : "are",
                count == 1 ? "has" : "have");
    text_free(&list);
}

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
static void show_field(struct run *r, const struct x509_field *f, size_t base_offset, int first) {
    struct text *t = &r->line;
    const char *label = x509_field_label(f->name);
    char why[PEM_WHY_SIZE];
    const unsigned char *bits = NULL;
    size_t length = 0;
    const char *error = NULL;
    if (f->error != NULL) {
        snprintf(why, sizeof why, "%s (at offset %zu)", f->error, base_offset + f->offset);
        error = why;
    } else if (bitnames_content_bits(f->content, f->length, r->o->strict, &bits, &length, why,
                                     sizeof why) != BITNAMES_OK) {
        error = why;
    } else if (length > (size_t)INT_MAX / 8) {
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
        complain(r, r->where.data, "%s: %s", where, error);
    }
    BIT_STRING_BITNAME *table = table_of(f->name);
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

/* Reports one certificate, request or CRL that x509_check accepted. */
static void show_object(struct run *r, const char *file, unsigned long index,
                        const unsigned char *der, size_t length, size_t base_offset,
                        enum x509_kind kind) {
    struct x509_object o = {0};
    const char *why = NULL;
    size_t offset = 0;
    const enum x509_result result = x509_walk(der, length, kind, &o, &why, &offset);
    if (result == X509_NO_MEMORY) {
        x509_object_free(&o);
        {
            out_of_memory(r);
            return;
        }
    }
    if (result == X509_BAD) {
        x509_object_free(&o);
        {
            object_error(r, file, index, "at offset %zu: %s", base_offset + offset, why);
            return;
        }
    }
    struct text *t = &r->line;
    if (o.name.value != NULL) name_value(r, &o.name);
    if (r->o->json) {
        text_puts(t, "{\"file\": ");
        text_json_string(t, file, strlen(file));
        text_puts(t, ", \"index\": ");
        append_number(t, index);
        text_puts(t, ", \"kind\": \"");
        text_puts(t, x509_kind_label(kind));
        text_puts(t, "\"");
        if (o.serial != NULL) {
            text_puts(t, ", \"serial\": \"");
            append_hex(t, o.serial, o.serial_length);
            text_puts(t, "\"");
        }
        if (o.name.value != NULL) {
            text_printf(t, ", \"%s\": ", name_role(kind));
            text_json_string(t, r->scratch.data, r->scratch.length);
        }
        text_puts(t, ", \"fields\": [");
        for (size_t i = 0; i < o.count && !r->stop; i++)
            show_field(r, &o.fields[i], base_offset, i == 0);
        text_puts(t, "]}");
        emit(r);
    } else {
        text_printf(t, "%s: %s", r->where.data, x509_kind_label(kind));
        if (o.serial != NULL) {
            text_puts(t, ", serial ");
            append_hex(t, o.serial, o.serial_length);
        }
        if (o.name.value != NULL) {
            text_printf(t, ", %s ", name_role(kind));
            const char *type = x509_attribute_label(o.name.type, o.name.type_length);
            if (type != NULL) {
                text_puts(t, type);
            } else {
                append_oid(t, o.name.type, o.name.type_length);
            }
            text_puts(t, "=");
            text_escaped(t, r->scratch.data, r->scratch.length);
        }
        emit(r);
        for (size_t i = 0; i < o.count && !r->stop; i++)
            show_field(r, &o.fields[i], base_offset, 1);
        if (o.count == 0) {
            text_puts(t, "  no named-bit fields");
            emit(r);
        }
    }
    if (text_failed(&r->scratch)) out_of_memory(r);
    x509_object_free(&o);
}

/* "FILE #N (line L)", the file name escaped, into r->where. */
static void set_where(struct run *r, const char *file, unsigned long index, unsigned long line) {
    text_clear(&r->where);
    text_escaped(&r->where, file, strlen(file));
    text_printf(&r->where, " #%lu", index);
    if (line > 0) text_printf(&r->where, " (line %lu)", line);
}

static int label_fits(enum pem_label label, enum x509_kind kind) {
    switch (label) {
        case PEM_CERTIFICATE: return kind == X509_CERTIFICATE;
        case PEM_CRL: return kind == X509_CRL;
        case PEM_REQUEST: return kind == X509_REQUEST;
        case PEM_PKCS7: return kind == X509_PKCS7;
        case PEM_DER: return 1;
    }
    return 0;
}

/* Reports the objects of one block (several for PKCS #7) or DER file. */
static void show_block(struct run *r, const char *file, const struct pem_reader *p,
                       unsigned long *index) {
    enum x509_kind kind = X509_CERTIFICATE;
    const char *why = NULL;
    size_t offset = 0;
    set_where(r, file, ++*index, p->line);
    if (x509_check(p->der, p->der_length, &kind, &why, &offset) != X509_OK) {
        {
            object_error(r, file, *index, "at offset %zu: %s", offset, why);
            return;
        }
    }
    if (!label_fits(p->label, kind)) {
        {
            object_error(r, file, *index, "the label says %s but this is %s",
                         pem_label_name(p->label),
                         kind == X509_PKCS7 ? "PKCS #7" : x509_kind_label(kind));
            return;
        }
    }
    if (kind != X509_PKCS7) {
        show_object(r, file, *index, p->der, p->der_length, 0, kind);
        return;
    }
    struct x509_pkcs7 pkcs7;
    if (x509_pkcs7_open(p->der, p->der_length, &pkcs7, &why, &offset) != X509_OK) {
        {
            object_error(r, file, *index, "at offset %zu: %s", offset, why);
            return;
        }
    }
    const unsigned char *object;
    size_t length;
    int first = 1;
    while (!r->stop && x509_pkcs7_next(&pkcs7, &object, &length)) {
        if (!first) set_where(r, file, ++*index, p->line);
        first = 0;
        const size_t base = (size_t)(object - p->der);
        if (x509_check(object, length, &kind, &why, &offset) != X509_OK || kind == X509_PKCS7) {
            object_error(r, file, *index, "at offset %zu: %s", base + offset,
                         why != NULL ? why : "PKCS #7 inside PKCS #7");
            continue;
        }
        show_object(r, file, *index, object, length, base, kind);
    }
    if (first) object_error(r, file, *index, "a PKCS #7 structure with no certificate or CRL");
}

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
        {
            file_error(r, file, errno == ENOENT ? EXIT_BAD_INPUT : EXIT_FAILED, strerror(errno));
            return;
        }
    }
    struct pem_reader p = {.in = in};
    unsigned long index = 0;
    int failed = 0;
    while (!r->stop && !failed) {
        const enum pem_result result = pem_next(&p);
        if (result == PEM_END) break;
        switch (result) {
            case PEM_OBJECT: show_block(r, file, &p, &index); break;
            case PEM_BAD:
                set_where(r, file, ++index, p.line);
                object_error(r, file, index, "%s", p.why);
                break;
            case PEM_READ_ERROR:
                file_error(r, file, EXIT_FAILED, strerror(errno));
                failed = 1;
                break;
            default: out_of_memory(r); break;
        }
    }
    if (!r->stop && !failed && index == 0) {
        if (p.empty) {
            file_error(r, file, EXIT_BAD_INPUT, "the file is empty");
        } else if (p.passed.length > 0) {
            char why[PEM_WHY_SIZE + 64];
            snprintf(why, sizeof why, "no certificate, request or CRL (passed over: %s)",
                     p.passed.data);
            file_error(r, file, EXIT_BAD_INPUT, why);
        } else {
            file_error(r, file, EXIT_BAD_INPUT, "no certificate, request or CRL");
        }
    }
    pem_free(&p);
    if (in != stdin) fclose(in);
}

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
