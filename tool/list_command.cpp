/* The list command declared in commands.h: the bits of a type. */
#include <stdio.h>
#include <string.h>

#include "commands.h"
#include "value/bits.h"

static int has_short_name(const BIT_STRING_BITNAME *tbl, const char *name) {
    for (const BIT_STRING_BITNAME *entry = tbl; entry->lname != NULL; entry++) {
        if (strcmp(bits_short_name(entry), name) == 0) return 1;
    }
    return 0;
}

void list_append_heading(struct text *t, const struct bitnames_type *type, const char *separator) {
    /* The source of a table read from a file is its path: the user's bytes. */
    text_printf(t, "%s%s(", type->title, separator);
    text_escaped(t, type->source, strlen(type->source));
    text_puts(t, ")");
    if (type->min_bits > 0) text_printf(t, ", at least %zu bits", type->min_bits);
}

void list_command(const struct tool_options *o, struct report *report, int argc, char **argv) {
    (void)argc; /* main refuses operands: list takes none */
    (void)argv;
    struct text t = {};
    list_append_heading(&t, o->type, " ");
    text_puts(&t, "\n");
    /* The long names line up past the longest short name. */
    int width = 22;
    for (const BIT_STRING_BITNAME *e = o->type->lookup; e->lname != NULL; e++) {
        const size_t length = strlen(bits_short_name(e));
        if (length > (size_t)width) width = (int)length;
    }
    for (const BIT_STRING_BITNAME *e = o->type->lookup; e->lname != NULL; e++) {
        const char *name = bits_short_name(e);
        text_printf(&t, "%3d  %-*s %s%s\n", e->bitnum, width, name, e->lname,
                    has_short_name(o->type->printing, name) ? "" : " (read, not printed)");
    }
    report_write_text(report, stdout, &t, NULL);
    text_free(&t);
}
