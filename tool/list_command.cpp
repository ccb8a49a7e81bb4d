// The list command declared in commands.h: the bits of a type.
#include <algorithm>
#include <cstring>

#include "commands.h"
#include "text/text.h"
#include "value/bits.h"

namespace bitnames::tool {

namespace {

bool has_short_name(const BIT_STRING_BITNAME *table, std::string_view name) {
    for (const BIT_STRING_BITNAME *entry = table; entry->lname != nullptr; entry++) {
        if (value::short_name(*entry) == name) return true;
    }
    return false;
}

}  // namespace

void append_heading(std::string &out, const bitnames_type &type, std::string_view separator) {
    out += type.title;
    out += separator;
    // The source of a table read from a file is its path: the user's bytes.
    out += '(';
    text::append_escaped(out, type.source);
    out += ')';
    if (type.min_bits > 0) {
        out += ", at least ";
        text::append_decimal(out, type.min_bits);
        out += " bits";
    }
}

void run_list(const RunOptions &o, Report &report, Operands /* main refuses any */) {
    try {
        std::string out;
        append_heading(out, *o.type, " ");
        out += '\n';
        // The long names line up past the longest short name.
        std::size_t width = 22;
        for (const BIT_STRING_BITNAME *e = o.type->lookup; e->lname != nullptr; e++) {
            width = std::max(width, value::short_name(*e).size());
        }
        for (const BIT_STRING_BITNAME *e = o.type->lookup; e->lname != nullptr; e++) {
            const std::string_view name = value::short_name(*e);
            const std::string number = std::to_string(e->bitnum);  // 0 to 255, as main saw
            out.append(3 - number.size(), ' ');
            out += number;
            out += "  ";
            append_padded(out, name, width);
            out += ' ';
            out += e->lname;
            if (!has_short_name(o.type->printing, name)) out += " (read, not printed)";
            out += '\n';
        }
        report.write(stdout, out);
    } catch (const std::bad_alloc &) {
        report.no_memory();
    }
}

}  // namespace bitnames::tool
