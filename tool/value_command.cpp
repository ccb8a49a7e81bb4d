// The value command declared in commands.h: the value that names set.
#include <algorithm>
#include <array>
#include <cstring>
#include <vector>

#include "commands.h"
#include "lines.h"
#include "value/bits.h"
#include "value/content.h"
#include "value/names.h"

namespace bitnames::tool {

namespace {

// A run of value: its options, the type's names, and where each operand
// starts in the list they are joined into.
class ValueRun {
  public:
    ValueRun(const RunOptions &o, Report &report)
        : o_(o), report_(report), names_(o.type->lookup) {}

    // One list of names, at its place; a lack of memory is reported there.
    void read(const Where &at, std::string_view list);

    // The operands as one list, as names writes its output: the words of
    // several operands are one list, so that names' output, unquoted, is
    // value's input.
    void read_operands(Operands operands);

  private:
    // The bits set by a list, and the octets up to the last one set.
    struct SetBits {
        std::array<unsigned char, value::mask_octets> octets{};
        std::size_t used = 0;
    };

    void answer(const Where &at, std::string_view list);
    bool add_item(const Where &at, std::string_view item, SetBits &bits);
    Where where_of(const Where &at, std::size_t offset) const;
    void refuse_item(const Where &at, std::string_view item);

    const RunOptions &o_;
    Report &report_;
    value::NameTable names_;  // the type's
    value::NameSplit split_;
    std::string line_;                     // the value written
    std::vector<std::size_t> arg_starts_;  // of the operands in the joined list
};

// The place of the name at offset in the list: in the operands, the one it
// starts in.
Where ValueRun::where_of(const Where &at, std::size_t offset) const {
    Where name_at = at;
    if (arg_starts_.empty() || !at.arg) return name_at;
    // the last operand starting at or before offset
    const auto after = std::upper_bound(arg_starts_.begin(), arg_starts_.end(), offset);
    name_at.arg = static_cast<int>(after - arg_starts_.begin());
    return name_at;
}

// An item of the list that is no name and splits into none: said by where
// the splits stuck, its first word or a later one. (A split that sticks at
// a word after one that stands for nothing, "- nope", fails as unknown_name
// yet is said as stuck at "nope", as the tool always said it.)
void ValueRun::refuse_item(const Where &at, std::string_view item) {
    const std::size_t stuck = split_.stuck();
    report_.message(at, Status::bad_input, [&](std::string &m) {
        m += stuck == 0 ? "name " : "names ";
        append_quoted(m, item);
        if (stuck == 0) {
            m += ": not a ";
            m += o_.type->name;
            m += " bit";
        } else {
            const std::string_view word =
                item.substr(stuck, item.find_first_of(" \t", stuck) - stuck);
            m += ": no ";
            m += o_.type->name;
            m += " bit at ";
            append_quoted(m, word);
        }
        m += " (see bitnames list)";
    });
}

/* Sets in bits the bits of an item of a list; false when the item is
 * refused, or memory ran out, at its place. */
bool ValueRun::add_item(const Where &at, std::string_view item, SetBits &bits) {
    try {
        const Result<std::span<const int>> found = split_.read(names_, item);
        if (!found) {
            refuse_item(at, item);
            return false;
        }
        for (const int bit : *found) {  // below 256, as main saw
            const auto octet = static_cast<std::size_t>(bit) / 8;
            bits.octets[octet] |= static_cast<unsigned char>(0x80u >> (bit % 8));
            bits.used = std::max(bits.used, octet + 1);
        }
        return true;
    } catch (const std::bad_alloc &) {
        report_.no_memory(at);
        return false;
    }
}

void ValueRun::read(const Where &at, std::string_view list) {
    try {
        answer(at, list);
    } catch (const std::bad_alloc &) {
        report_.no_memory(at);
    }
}

void ValueRun::answer(const Where &at, std::string_view list) {
    if (list.find('\0') != std::string_view::npos) {
        report_.bad(at, "names", list, "a NUL byte among the names");
        return;
    }
    SetBits bits;
    const bool no_names = blank(list);
    for (std::size_t start = 0; !no_names && start <= list.size();) {
        const std::size_t end = std::min(list.find(',', start), list.size());
        std::size_t first = start, last = end;
        while (first < last && (list[first] == ' ' || list[first] == '\t')) first++;
        while (last > first && (list[last - 1] == ' ' || list[last - 1] == '\t')) last--;
        const Where name_at = where_of(at, first);
        if (first == last) {
            report_.bad(name_at, "names", list, "an empty name between commas");
            return;
        }
        if (!add_item(name_at, list.substr(first, last - first), bits)) return;
        start = end + 1;
    }
    line_.clear();
    value::write_hex(line_, {bits.octets.data(), bits.used}, o_.type->min_bits, o_.encoding);
    line_ += '\n';
    report_.write(stdout, line_);
}

void ValueRun::read_operands(Operands operands) {
    std::string joined;
    try {
        std::size_t size = 0;
        for (const char *operand : operands) size += std::strlen(operand) + 1;
        joined.reserve(size);
        arg_starts_.reserve(operands.size());
        for (const char *operand : operands) {
            if (!arg_starts_.empty()) joined += ' ';
            arg_starts_.push_back(joined.size());
            joined += operand;
        }
    } catch (const std::bad_alloc &) {
        report_.no_memory();
        return;
    }
    read(Where{.arg = 1}, joined);
}

}  // namespace

void run_value(const RunOptions &o, Report &report, Operands operands) {
    try {
        ValueRun run(o, report);
        if (operands.empty()) {
            Lines lines(report);
            while (const std::optional<Line> line = lines.next()) run.read(line->at, line->text);
        } else {
            run.read_operands(operands);
        }
    } catch (const std::bad_alloc &) {
        report.no_memory();
    }
}

}  // namespace bitnames::tool
