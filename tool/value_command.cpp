// The value command declared in commands.h: the value that names set.
#include <algorithm>
#include <cstring>
#include <vector>

#include "commands.h"
#include "lines.h"
#include "value/bits.h"
#include "value/names.h"

namespace bitnames::tool {

namespace {

// being retired: the port of reader/value gives the name table its own
// destructor
struct NameTable {
    NameTable() = default;
    NameTable(const NameTable &) = delete;
    NameTable &operator=(const NameTable &) = delete;
    ~NameTable() {
        name_table_free(&names);
        name_split_free(&split);
    }
    name_table names{};
    name_split split{};
};

// A run of value: its options, the type's names, and where each operand
// starts in the list they are joined into.
class ValueRun {
  public:
    ValueRun(const RunOptions &o, Report &report) : o_(o), report_(report) {
        if (name_table_build(&table_.names, o.type->lookup) == 0) throw std::bad_alloc();
    }

    // One list of names, at its place; a lack of memory is reported there.
    void read(const Where &at, std::string_view list);

    // The operands as one list, as names writes its output: the words of
    // several operands are one list, so that names' output, unquoted, is
    // value's input.
    void read_operands(Operands operands);

  private:
    void answer(const Where &at, std::string_view list);
    Where where_of(const Where &at, std::size_t offset) const;
    void refuse_item(const Where &at, std::string_view item);

    const RunOptions &o_;
    Report &report_;
    NameTable table_;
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

// An item of the list that is no name and splits into none.
void ValueRun::refuse_item(const Where &at, std::string_view item) {
    const std::size_t stuck = table_.split.stuck;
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
    unsigned char bits[BITS_MASK_MAX] = {};
    std::size_t used = 0;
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
        const std::string_view item = list.substr(first, last - first);
        const int found = name_table_split(&table_.names, item.data(), item.size(), &table_.split);
        if (found < 0) {
            report_.no_memory(name_at);
            return;
        }
        if (found == 0) {
            refuse_item(name_at, item);
            return;
        }
        for (std::size_t i = 0; i < table_.split.count; i++) {
            const int bit = table_.split.bits[i];  // below 256, as main saw
            bits[bit / 8] |= static_cast<unsigned char>(0x80u >> (bit % 8));
            used = std::max(used, static_cast<std::size_t>(bit) / 8 + 1);
        }
        start = end + 1;
    }
    /* Room for the most bits a type names or asks for (main saw both at
     * most 256), their header and the line end. */
    char hex[2 * (BITS_MASK_MAX + 2 + sizeof(std::size_t)) + 2];
    const std::size_t digits =
        bitnames_write_hex_sized(bits, used, o_.type->min_bits, o_.der ? 1 : 0, hex);
    hex[digits] = '\n';
    report_.write(stdout, {hex, digits + 1});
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
