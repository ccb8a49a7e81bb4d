/*
 * The tool's commands: show over files of certificates, requests and CRLs;
 * names, value and list over BIT STRING values; and the options they are
 * run with.
 */
#ifndef BITNAMES_TOOL_COMMANDS_H
#define BITNAMES_TOOL_COMMANDS_H

#include "bitnames/tables.h"
#include "report.h"
#include "value/content.h"


/* The options of a run, as the command line gave them. */
struct tool_options {
    /* one of bitnames_types, or the one --table read (table_file.h); its
     * name is the word messages call its bits by ("not a key-usage bit") */
    const struct bitnames_type *type;
    enum bitnames_form form; /* how names reads values */
    int der;                 /* value writes the whole encoding */
    int strict;
    int json;
};

/*
 * The commands, each over its operands argv[0..argc), reporting to report.
 * A value operand's place is "arg N", N counting the operands from 1; with
 * no operands names and value read the lines of standard input.
 */
void names_command(const struct tool_options *o, struct report *report, int argc, char **argv);
void value_command(const struct tool_options *o, struct report *report, int argc, char **argv);
void list_command(const struct tool_options *o, struct report *report, int argc, char **argv);

/*
 * show reads each file of argv ("-", or none at all, being standard input)
 * as objects.h reads one, and writes for each object a heading and a line a
 * field and a line a note, or with --json one JSON line; an object or a
 * file that cannot be read is bad input at its place ("FILE:LINE: object
 * N", a DER file's without LINE; "FILE" for the file), which --json also
 * gives as a JSON line, and the rest is still read. A note about the file
 * is a message at "FILE:LINE" that leaves the status as it is (and a JSON
 * line). With o->strict the reading is strict (x509.h): an object with a
 * note is refused, and a note about the file is bad input. The tables are
 * the fields' own (X.509's key usage, certificate type and reasons),
 * whatever o->type says.
 */
void show_command(const struct tool_options *o, struct report *report, int argc, char **argv);

/* Appends the heading that list writes for type: its title, separator, its
 * source in brackets, and its size rule when it has one: "TicketFlags (RFC
 * 4120 section 5.3), at least 32 bits". */
void list_append_heading(struct text *t, const struct bitnames_type *type, const char *separator);


#endif /* BITNAMES_TOOL_COMMANDS_H */
