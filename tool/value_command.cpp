/* The value command declared in commands.h: the value that names set. */
#include <stdio.h>
#include <stdlib.h>
#include <string.h>

#include "commands.h"
#include "lines.h"
#include "value/bits.h"
#include "value/names.h"

/* A run of value: its options, and buffers reused from list to list. */
struct value_run {
    const struct tool_options *o;
    struct report *report;
    struct name_table names;
    struct name_split split;
    /* the operands, joined into one list: where each starts in it */
    const size_t *arg_starts;
    int arg_count;
};

/* The place of the name at offset in the list: in the operands, the one
 * it starts in. */
static struct where where_of(const struct value_run *r, const struct where *w, size_t offset) {
    struct where at = *w;
    if (r->arg_count == 0 || w->arg == 0) return at;
    int low = 0, high = r->arg_count - 1; /* the last operand starting at or before offset */
    while (low < high) {
        const int middle = low + (high - low + 1) / 2;
        if (r->arg_starts[middle] <= offset) {
            low = middle;
        } else {
            high = middle - 1;
        }
    }
    at.arg = low + 1;
    return at;
}

/* An item of the list that is no name and splits into none. */
static void refuse_item(struct value_run *r, const struct where *w, const char *item,
                        size_t length) {
    const size_t stuck = r->split.stuck;
    struct text *t = report_begin(r->report, w);
    text_puts(t, stuck == 0 ? "name " : "names ");
    report_quote(t, item, length);
    if (stuck == 0) {
        text_printf(t, ": not a %s bit", r->o->type->name);
    } else {
        size_t end = stuck;
        while (end < length && item[end] != ' ' && item[end] != '\t') end++;
        text_printf(t, ": no %s bit at ", r->o->type->name);
        report_quote(t, item + stuck, end - stuck);
    }
    text_puts(t, " (see bitnames list)");
    report_end(r->report, EXIT_BAD_INPUT);
}

static void value_one(void *context, const struct where *w, char *list, size_t length) {
    struct value_run *r = static_cast<value_run *>(context);
    if (memchr(list, '\0', length) != NULL) {
        report_bad(r->report, w, "names", list, length, "a NUL byte among the names");
        return;
    }
    unsigned char bits[BITS_MASK_MAX] = {};
    size_t used = 0;
    const int no_names = lines_blank(list, length);
    for (size_t start = 0; !no_names && start <= length;) {
        const char *comma = static_cast<const char *>(memchr(list + start, ',', length - start));
        const size_t end = comma != NULL ? (size_t)(comma - list) : length;
        size_t first = start, last = end;
        while (first < last && (list[first] == ' ' || list[first] == '\t')) first++;
        while (last > first && (list[last - 1] == ' ' || list[last - 1] == '\t')) last--;
        const struct where at = where_of(r, w, first);
        if (first == last) {
            report_bad(r->report, &at, "names", list, length, "an empty name between commas");
            return;
        }
        const int found = name_table_split(&r->names, list + first, last - first, &r->split);
        if (found < 0) {
            report_no_memory(r->report, &at);
            return;
        }
        if (found == 0) {
            refuse_item(r, &at, list + first, last - first);
            return;
        }
        for (size_t i = 0; i < r->split.count; i++) {
            const int bit = r->split.bits[i]; /* below 256, as main saw */
            bits[bit / 8] |= (unsigned char)(0x80u >> (bit % 8));
            if ((size_t)bit / 8 + 1 > used) used = (size_t)bit / 8 + 1;
        }
        start = end + 1;
    }
    /* Room for the most bits a type names or asks for (main saw both at
     * most 256), their header and the line end. */
    char hex[2 * (BITS_MASK_MAX + 2 + sizeof(size_t)) + 2];
    const size_t digits =
        bitnames_write_hex_sized(bits, used, r->o->type->min_bits, r->o->der, hex);
    hex[digits] = '\n';
    report_write(r->report, stdout, hex, digits + 1);
}

/* The operands as one list, as names writes its output: the words of
 * several operands are one list, so that names' output, unquoted, is
 * value's input. */
static void value_of_operands(struct value_run *r, int argc, char **argv) {
    size_t size = 1;
    for (int i = 0; i < argc; i++) size += strlen(argv[i]) + 1;
    char *joined = static_cast<char *>(malloc(size));
    size_t *starts = static_cast<size_t *>(malloc((size_t)argc * sizeof *starts));
    if (joined == NULL || starts == NULL) {
        report_no_memory(r->report, NULL);
    } else {
        size_t length = 0;
        for (int i = 0; i < argc; i++) {
            if (i > 0) joined[length++] = ' ';
            starts[i] = length;
            const size_t n = strlen(argv[i]);
            memcpy(joined + length, argv[i], n);
            length += n;
        }
        joined[length] = '\0';
        r->arg_starts = starts;
        r->arg_count = argc;
        const where first = {.arg = 1};
        value_one(r, &first, joined, length);
    }
    free(starts);
    free(joined);
}

void value_command(const struct tool_options *o, struct report *report, int argc, char **argv) {
    struct value_run r = {.o = o, .report = report};
    if (!name_table_build(&r.names, o->type->lookup)) {
        report_no_memory(report, NULL);
    } else if (argc <= 0) {
        lines_each(report, value_one, &r);
    } else {
        value_of_operands(&r, argc, argv);
    }
    name_table_free(&r.names);
    name_split_free(&r.split);
}
