// Fuzzer of the bit-table reader, which reads ASN.1 text from outside. The
// input is the text; when it holds a NUL byte, the bytes before the first
// one are the name of the definition to read and the rest is the text. An
// input that starts with 0xa5 runs with every allocation failing.
// Whatever is read must hold:
//   - an accepted table is ordered by bit, 0 to 255, its short names
//     identifiers that start in lower case, no two alike but for case and
//     hyphens, each long name made from its short name by the rule of
//     long_name.h, at most twice as long and reading as it does but for
//     case, spaces and hyphens, its size 0 to 256, its type the name asked
//     for;
//   - the table reads again, the same in every entry, name and size, from
//     a definition printed back from it, with and without its name;
//   - a refusal says why in printable ASCII alone, at a line and column
//     inside the text (or at no place), and gives no table;
//   - memory runs out only when the allocator fails, and nothing leaks (the
//     sanitizer checks).

#include <cstddef>
#include <cstdint>
#include <cstring>
#include <optional>
#include <string>
#include <string_view>

#include "asn1/bit_table.h"
#include "asn1/long_name.h"
#include "expect.h"
#include "failing_allocator.h"

namespace {

using bitnames::Failure;
using bitnames::asn1::Fault;
using bitnames::asn1::read_bit_table;
using bitnames::asn1::Table;

bool is_lower(char c) { return c >= 'a' && c <= 'z'; }
bool is_alnum(char c) { return is_lower(c) || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9'); }

// Letters folded to lower case, spaces and hyphens dropped.
std::string folded(const char *name) {
    std::string out;
    for (; *name != '\0'; ++name) {
        const char c = *name;
        if (c == ' ' || c == '-') continue;
        out += c >= 'A' && c <= 'Z' ? static_cast<char>(c - 'A' + 'a') : c;
    }
    return out;
}

bool is_identifier(const char *s) {
    const size_t length = strlen(s);
    if (length == 0 || !is_lower(s[0]) || s[length - 1] == '-') return false;
    for (size_t i = 0; i < length; ++i) {
        if (!is_alnum(s[i]) && !(s[i] == '-' && s[i + 1] != '-')) return false;
    }
    return true;
}

std::string long_name_of(const char *identifier) {
    std::string long_name = bitnames::asn1::long_name(identifier);
    // Each letter and digit, and a space at most before each.
    expect(long_name.size() < 2 * strlen(identifier) + 1, "the long name at most twice as long");
    return long_name;
}

void check_table(const Table &table, const char *name) {
    const auto entries = table.entries();
    expect(entries.size() <= 256 && table.min_bits() <= 256, "at most 256 bits and size");
    expect(name == nullptr || strcmp(table.name(), name) == 0, "the type asked for");
    const BIT_STRING_BITNAME *c = table.c_entries();
    expect(c == entries.data() && c[entries.size()].bitnum == -1 &&
               c[entries.size()].lname == nullptr && c[entries.size()].sname == nullptr,
           "the terminator");
    for (size_t i = 0; i < entries.size(); ++i) {
        const BIT_STRING_BITNAME &e = entries[i];
        expect(e.bitnum >= 0 && e.bitnum <= 255, "bits 0 to 255");
        expect(i == 0 || entries[i - 1].bitnum < e.bitnum, "ordered by bit, each once");
        expect(is_identifier(e.sname), "short names are identifiers in lower case");
        expect(long_name_of(e.sname) == e.lname, "the long name by the rule");
        expect(folded(e.lname) == folded(e.sname), "the long name reads as the short one");
        for (size_t j = 0; j < i; ++j) {
            expect(folded(entries[j].sname) != folded(e.sname), "no two names alike");
        }
    }
}

// The table written back as a definition.
std::string definition_of(const Table &table) {
    std::string text = std::string(table.name()) + " ::= BIT STRING {";
    const auto entries = table.entries();
    for (size_t i = 0; i < entries.size(); ++i) {
        text += i == 0 ? "\n  " : ",\n  ";
        text += std::string(entries[i].sname) + " (" + std::to_string(entries[i].bitnum) + ")";
    }
    text += " }";
    if (table.min_bits() > 0) text += " (SIZE (" + std::to_string(table.min_bits()) + "..MAX))";
    return text + "\n";
}

void check_reads_again(const Table &table) {
    const std::string text = definition_of(table);
    const std::optional<std::string_view> names[] = {table.name(), std::nullopt};
    for (const auto &name : names) {
        const auto again = read_bit_table(text, name);
        expect(static_cast<bool>(again), "the definition printed back reads");
        expect(strcmp(again->name(), table.name()) == 0 &&
                   again->entries().size() == table.entries().size() &&
                   again->min_bits() == table.min_bits(),
               "the same type, count and size");
        for (size_t i = 0; i < table.entries().size(); ++i) {
            const BIT_STRING_BITNAME &a = table.entries()[i], &b = again->entries()[i];
            expect(a.bitnum == b.bitnum && strcmp(a.sname, b.sname) == 0 &&
                       strcmp(a.lname, b.lname) == 0,
                   "the same entries");
        }
    }
}

void check_refusal(std::string_view text, const Fault &fault) {
    const std::string message = fault.problem.message();
    expect(!message.empty(), "a refusal says why");
    for (const char c : message) expect(c >= ' ' && c < 0x7f, "the message is printable ASCII");
    if (!fault.at) return;
    // The line must be in the text, the column in the line or just past it.
    size_t line = 1, line_start = 0;
    for (size_t i = 0; i < text.size() && line < fault.at->line; ++i) {
        if (text[i] == '\n') {
            ++line;
            line_start = i + 1;
        }
    }
    expect(fault.at->line >= 1 && line == fault.at->line, "the line is in the text");
    size_t line_end = line_start;
    while (line_end < text.size() && text[line_end] != '\n') ++line_end;
    expect(fault.at->column >= 1 && fault.at->column <= line_end - line_start + 1,
           "the column is in the line");
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size);

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size) {
    const bool failing = size > 0 && data[0] == 0xa5;
    // where operator new is the sanitizer's, the reading's allocations cannot fail
    if (failing && !BITNAMES_OPERATOR_NEW_REPLACED) return 0;
    const char *text = reinterpret_cast<const char *>(data) + (failing ? 1 : 0);
    size_t length = size - (failing ? 1 : 0);
    std::string name;
    const bool named = memchr(text, '\0', length) != nullptr;
    if (named) {
        name = text;
        text += name.size() + 1;
        length -= name.size() + 1;
    }
    std::optional<decltype(read_bit_table(std::string_view()))> read;
    {
        std::optional<FailingAllocations> allocations;
        if (failing) allocations.emplace(0);
        read.emplace(read_bit_table(std::string_view(text, length),
                                    named ? std::optional<std::string_view>(name) : std::nullopt));
    }
    if (!*read) {
        const Fault &fault = read->problem();
        if (fault.problem.why == Failure::no_memory) {
            expect(failing, "memory runs out only when the allocator fails");
            expect(!fault.at, "no place for memory");
            return 0;
        }
        check_refusal(std::string_view(text, length), fault);
        return 0;
    }
    expect(!failing, "no table without memory");
    check_table(**read, named ? name.c_str() : nullptr);
    check_reads_again(**read);
    return 0;
}
