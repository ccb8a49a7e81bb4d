/* The list command declared in commands.h: the bits of a type. */
#include <stdio.h>
#include <string.h>

#include "commands.h"
#include "value/bits.h"

/* Compares short names exactly, case included, up to the entry whose lname is NULL, so tbl must
   end with one. */
static int has_short_name(const BIT_STRING_BITNAME *tbl, const char *name) {
    for (const BIT_STRING_BITNAME *entry = tbl; entry->lname != NULL; entry++) {
        if (strcmp(bits_short_name(entry), name) == 0) return 1;
    }
    return 0;
}

void list_command(const struct tool_options *o, struct report *report, int argc, char **argv) {
    (void)argc; /* main refuses operands: list takes none */
    (void)argv;
    /* The whole listing gathers in t and goes out in one write, after which t is freed. */
    struct text t = {0};
    text_printf(&t, "%s\n", o->type->title);
    for (const BIT_STRING_BITNAME *e = o->type->lookup; e->lname != NULL; e++) {
        const char *name = bits_short_name(e);
        /* Widths are minimums: bit 5 prints as "  5", and a name over 22 bytes is not cut but
           pushes its long name right. */
        text_printf(&t, "%3d  %-22s %s%s\n", e->bitnum, name, e->lname,
                    has_short_name(o->type->printing, name) ? "" : " (read, not printed)");
    }
    report_write_text(report, stdout, &t, NULL);
    text_free(&t);
}
