/* The names command declared in commands.h: a value's set bits, by name. */
#include <stdio.h>
#include <stdlib.h>
#include <string.h>

#include "commands.h"
#include "lines.h"
#include "listing.h"
#include "value/bits.h"

/* A run of names: its options, and buffers reused from value to value. */
struct names_run {
    const struct tool_options *o;
    struct report *report;
    struct listing listing; /* of the type's printing table */
    struct text line, scratch;
    unsigned char *octets;
    size_t octets_capacity;
};

static void names_free(struct names_run *r) {
    listing_free(&r->listing);
    text_free(&r->line);
    text_free(&r->scratch);
    free(r->octets);
}

/* Starts a JSON line: the value's place ("arg" or "line") and the value. */
static void json_start(struct text *t, const struct where *w, const char *value, size_t length) {
    if (w->arg > 0) {
        text_printf(t, "{\"arg\":%d,\"value\":", w->arg);
    } else {
        text_printf(t, "{\"line\":%lu,\"value\":", w->line);
    }
    text_json_string(t, value, length);
}

/* A value refused: its message, and with --json its line. */
static void refuse(struct names_run *r, const struct where *w, const char *text, size_t length,
                   const char *why) {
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
    struct names_run *r = static_cast<names_run *>(context);
    if (lines_blank(text, length)) {
        /* A blank line is no value; an operand is one, and wrong. */
        if (w->arg > 0) refuse(r, w, text, length, "an empty value");
        return;
    }
    if (length / 2 > r->octets_capacity) {
        unsigned char *grown = static_cast<unsigned char *>(realloc(r->octets, length / 2));
        if (grown == NULL) {
            report_no_memory(r->report, w);
            return;
        }
        r->octets = grown;
        r->octets_capacity = length / 2;
    }
    char why[BITNAMES_WHY_SIZE];
    size_t octets_length = 0;
    const unsigned char *bits = NULL;
    size_t bits_length = 0;
    enum bitnames_status status =
        bitnames_read_hex(text, length, r->octets, &octets_length, why, sizeof why);
    if (status == BITNAMES_OK) {
        status = bitnames_read_value_sized(
            r->octets, octets_length, r->o->form, r->o->strict, r->o->type->min_bits,
            r->listing.named, r->listing.named_length, &bits, &bits_length, why, sizeof why);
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
    const char *listed = NULL;
    size_t listed_length = 0;
    if (!listing_print(&r->listing, bits, bits_length, &listed, &listed_length)) {
        report_no_memory(r->report, w);
        return;
    }
    if (!report_write(r->report, stdout, listed, listed_length)) return;
    text_clear(&r->scratch);
    if (bits_describe_unnamed(&r->scratch, bits, bits_length, r->listing.named,
                              r->listing.named_length, BITS_UNNAMED_RANGES) > 0) {
        if (text_failed(&r->scratch)) {
            report_no_memory(r->report, w);
        } else {
            report_say(r->report, w, EXIT_DONE, r->scratch.data);
        }
    }
}

void names_command(const struct tool_options *o, struct report *report, int argc, char **argv) {
    struct names_run r = {.o = o, .report = report};
    if (!listing_start(&r.listing, o->type->printing)) {
        report_no_memory(report, NULL);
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
