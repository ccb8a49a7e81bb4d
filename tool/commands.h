/*
 * The tool's commands: show over files of certificates, requests and CRLs;
 * names, value and list over BIT STRING values; and the options they are
 * run with.
 */
#ifndef BITNAMES_TOOL_COMMANDS_H
#define BITNAMES_TOOL_COMMANDS_H

#include <span>
#include <string>
#include <string_view>

#include "bitnames/tables.h"
#include "report.h"
#include "value/content.h"

namespace bitnames::tool {

// The options of a run, as the command line gave them.
struct RunOptions {
    // one of bitnames_types, or the one --table read (table_file.h); its
    // name is the word messages call its bits by ("not a key-usage bit")
    const bitnames_type *type;
    value::Form form;          // how names reads values
    value::Encoding encoding;  // what value writes
    bool strict;
    bool json;
};

// A command's operands, as main has them.
using Operands = std::span<char *const>;

/*
 * The commands, each over its operands, reporting to report. A value
 * operand's place is "arg N", N counting the operands from 1; with no
 * operands names and value read the lines of standard input.
 */
void run_names(const RunOptions &o, Report &report, Operands operands);
void run_value(const RunOptions &o, Report &report, Operands operands);
void run_list(const RunOptions &o, Report &report, Operands operands);

/*
 * show reads each file of its operands ("-", or none at all, being standard
 * input) as objects.h reads one, and writes for each object a heading and a
 * line a field and a line a note, or with --json one JSON line; an object or
 * a file that cannot be read is bad input at its place ("FILE:LINE: object
 * N", a DER file's without LINE; "FILE" for the file), which --json also
 * gives as a JSON line, and the rest is still read. A note about the file
 * is a message at "FILE:LINE" that leaves the status as it is (and a JSON
 * line). With o.strict the reading is strict (x509.h): an object with a
 * note is refused, and a note about the file is bad input. The tables are
 * the fields' own (X.509's key usage, certificate type and reasons),
 * whatever o.type says.
 */
void run_show(const RunOptions &o, Report &report, Operands operands);

// Appends the heading that list writes for type: its title, separator, its
// source in brackets, and its size rule when it has one: "TicketFlags (RFC
// 4120 section 5.3), at least 32 bits".
void append_heading(std::string &out, const bitnames_type &type, std::string_view separator);

// Appends text, then spaces up to width bytes: a column of list and of the
// help.
inline void append_padded(std::string &out, std::string_view text, std::size_t width) {
    out += text;
    if (text.size() < width) out.append(width - text.size(), ' ');
}

}  // namespace bitnames::tool

#endif  // BITNAMES_TOOL_COMMANDS_H
