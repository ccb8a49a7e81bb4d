/* The names command declared in commands.h: a value's set bits, by name. */
#include <stdio.h>
#include <stdlib.h>
#include <string.h>

#include "bitnames_host/bit_string.h"
#include "bitnames_host/stream.h"
#include "commands.h"
#include "lines.h"
#include "value/bits.h"

/* Ranges of unnamed bits named in one message before the rest is counted. */
enum { UNNAMED_RANGES_MAX = 8 };

/* A run of names: its options, and buffers reused from value to value. */
struct names_run {
    const struct tool_options *o;
    struct report *report;
    unsigned char named[BITS_MASK_MAX]; /* the bits the type names */
    size_t named_length;
    BIO *listing;                        /* a memory stream for ASN1_BIT_STRING_name_print */
    ASN1_BIT_STRING *bits;               /* the named bits of the value being listed */
    unsigned char listed[BITS_MASK_MAX]; /* the named bits that bits holds */
    size_t *name_lengths;                /* of the printing table's long names */
    /* line holds the JSON line being built, scratch the note on bits without a name. */
    struct text line, scratch;
    unsigned char *octets;
    size_t octets_capacity;
};

static int names_start(struct names_run *r) {
    const BIT_STRING_BITNAME *printing = r->o->type->printing;
    r->named_length = (size_t)bits_named_mask(printing, r->named); /* main saw bits below 256 */
    size_t entries = 0;
    while (printing[entries].lname != NULL) entries++;
    r->name_lengths = malloc((entries > 0 ? entries : 1) * sizeof *r->name_lengths);
    if (r->name_lengths == NULL) {
        report_no_memory(r->report, NULL);
        return 0;
    }
    for (size_t i = 0; i < entries; i++) r->name_lengths[i] = strlen(printing[i].lname);
    r->listing = BIO_new_mem();
    /* The bits of each value are written into one bit string, which a bit
     * that no table names keeps at its full length: no line allocates. */
    r->bits = ASN1_BIT_STRING_new();
    if (r->listing == NULL || r->bits == NULL ||
        !ASN1_BIT_STRING_set_bit(r->bits, 8 * BITS_MASK_MAX - 1, 1)) {
        report_no_memory(r->report, NULL);
        return 0;
    }
    return 1;
}

static void names_free(struct names_run *r) {
    BIO_free(r->listing);
    ASN1_BIT_STRING_free(r->bits);
    free(r->name_lengths);
    text_free(&r->line);
    text_free(&r->scratch);
    free(r->octets);
}

/* Starts a JSON line: the value's place ("arg" or "line") and the value. */
static void json_start(struct text *t, const struct where *w, const char *value, size_t length) {
    /* Operands are counted from 1, so an arg of 0 means that the value came from standard input. */
    if (w->arg > 0) {
        text_printf(t, "{\"arg\":%d,\"value\":", w->arg);
    } else {
        text_printf(t, "{\"line\":%lu,\"value\":", w->line);
    }
    text_json_string(t, value, length);
}

/* Writes the line of the long names of the named set bits, as
 * ASN1_BIT_STRING_name_print writes it into the memory stream. */
static void write_listing(struct names_run *r, const struct where *w, const unsigned char *bits,
                          size_t length) {
    /* Only the named bits that differ from the last value's are written:
     * most values share most of their octets with the one before. */
    for (size_t i = 0; i < r->named_length; i++) {
        const unsigned wanted = (i < length ? bits[i] : 0u) & r->named[i];
        for (unsigned b = 0; wanted != r->listed[i] && b < 8; b++) {
            const unsigned mask = 0x80u >> b;
            if (((wanted ^ r->listed[i]) & mask) == 0) continue;
            if (!ASN1_BIT_STRING_set_bit(r->bits, (int)(8 * i + b), (wanted & mask) != 0)) {
                report_no_memory(r->report, w);
                return;
            }
            r->listed[i] ^= (unsigned char)mask;
        }
    }
    /* Each name written adds its length and a ", "; the last has a newline
     * instead. Added without a branch: which bits are set is the input's. */
    size_t names = 0;
    const BIT_STRING_BITNAME *e = r->o->type->printing;
    for (size_t i = 0; e[i].lname != NULL; i++) {
        const unsigned bit = (unsigned)e[i].bitnum; /* main saw none negative */
        const size_t set = ((unsigned)r->listed[bit / 8] >> (7u - bit % 8u)) & 1u;
        names += set * (r->name_lengths[i] + 2);
    }
    const size_t expected = names > 0 ? names - 1 : 1;
    ASN1_BIT_STRING_name_print(r->listing, r->bits, r->o->type->printing, 0);
    const char *data = NULL;
    size_t written = 0;
    /* The listing does not look at its writes: a line shorter than its
     * names is one that a write lost for want of memory. */
    if (!BIO_mem_contents(r->listing, &data, &written) || written != expected) {
        report_no_memory(r->report, w);
    } else {
        report_write(r->report, stdout, data, written);
    }
    BIO_reset(r->listing);
}

/* A value refused: its message, and with --json its line. */
static void refuse(struct names_run *r, const struct where *w, const char *text, size_t length,
                   const char *why) {
    /* Quoting blanks would show nothing useful, so the reason stands alone. */
    if (lines_blank(text, length)) {
        report_say(r->report, w, EXIT_BAD_INPUT, why);
    } else {
        report_bad(r->report, w, "value", text, length, why);
    }
    if (!r->o->json || r->report->stop) return;
    text_clear(&r->line);
    json_start(&r->line, w, text, length);
    text_puts(&r->line, ",\"error\":");
    text_json_string(&r->line, why, strlen(why));
    text_puts(&r->line, "}\n");
    report_write_text(r->report, stdout, &r->line, w);
}

static void names_one(void *context, const struct where *w, char *text, size_t length) {
    struct names_run *r = context;
    if (lines_blank(text, length)) {
        /* A blank line is no value; an operand is one, and wrong. */
        if (w->arg > 0) refuse(r, w, text, length, "an empty value");
        return;
    }
    if (length / 2 > r->octets_capacity) {
        unsigned char *grown = realloc(r->octets, length / 2);
        if (grown == NULL) {
            report_no_memory(r->report, w);
            return;
        }
        r->octets = grown;
        r->octets_capacity = length / 2;
    }
    char why[160];
    size_t octets_length = 0;
    const unsigned char *bits = NULL;
    size_t bits_length = 0;
    enum bitnames_status status =
        bitnames_read_hex(text, length, r->octets, &octets_length, why, sizeof why);
    if (status == BITNAMES_OK) {
        status = bitnames_read_value_sized(r->octets, octets_length, r->o->form, r->o->strict,
                                           r->o->type->min_bits, r->named, r->named_length, &bits,
                                           &bits_length, why, sizeof why);
    }
    if (status != BITNAMES_OK) {
        refuse(r, w, text, length, why);
        return;
    }
    if (r->o->json) {
        text_clear(&r->line);
        json_start(&r->line, w, text, length);
        text_puts(&r->line, ",\"bits\":[");
        bits_append_numbers(&r->line, bits, bits_length);
        text_puts(&r->line, "],\"names\":[");
        bits_append_json_names(&r->line, bits, bits_length, r->o->type->printing);
        text_puts(&r->line, "]}\n");
        report_write_text(r->report, stdout, &r->line, w);
        return;
    }
    write_listing(r, w, bits, bits_length);
    if (r->report->stop) return;
    text_clear(&r->scratch);
    if (bits_describe_unnamed(&r->scratch, bits, bits_length, r->named, r->named_length,
                              UNNAMED_RANGES_MAX) > 0) {
        if (text_failed(&r->scratch)) {
            report_no_memory(r->report, w);
        } else {
            report_say(r->report, w, EXIT_DONE, r->scratch.data);
        }
    }
}

void names_command(const struct tool_options *o, struct report *report, int argc, char **argv) {
    struct names_run r = {.o = o, .report = report};
    if (!names_start(&r)) {
        names_free(&r);
        return;
    }
    if (argc == 0) lines_each(report, names_one, &r);
    for (int i = 0; i < argc && !report->stop; i++) {
        const struct where w = {.arg = i + 1};
        names_one(&r, &w, argv[i], strlen(argv[i]));
    }
    names_free(&r);
}
