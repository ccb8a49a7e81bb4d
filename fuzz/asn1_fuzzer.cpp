// Fuzzer of the bit-table reader, which reads ASN.1 text from outside. The
// input is the text; when it holds a NUL byte, the bytes before the first
// one are the name of the definition to read and the rest is the text. An
// input that starts with 0xa5 runs with every allocation failing.
// Whatever is read must hold:
//   - an accepted table is ordered by bit, 0 to 255, its short names
//     identifiers that start in lower case, no two alike but for case and
//     hyphens, each long name made from its short name by the rule of
//     long_name.h and reading as it does but for case, spaces and hyphens,
//     its size 0 to 256, its type the name asked for;
//   - the table reads again, the same in every entry, name and size, from
//     a definition printed back from it, with and without its name;
//   - a refusal says why in printable ASCII alone, at a line and column
//     inside the text (or at 0:0), and leaves the table empty;
//   - memory runs out only when the allocator fails, and nothing leaks (the
//     sanitizer checks).

#include <stddef.h>
#include <stdint.h>
#include <stdio.h>
#include <stdlib.h>
#include <string.h>

#include <optional>
#include <string>
#include <vector>

#include "asn1/bit_table.h"
#include "asn1/long_name.h"
#include "expect.h"
#include "failing_allocator.h"

namespace {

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
    const size_t length = strlen(identifier);
    std::vector<char> out(asn1_long_name_size(length));
    const size_t written = asn1_long_name(identifier, length, out.data());
    expect(written < out.size() && out[written] == '\0', "the long name fits");
    return {out.data(), written};
}

void check_table(const asn1_bit_table &table, const char *name) {
    expect(table.count <= 256 && table.min_bits <= 256, "at most 256 bits and size");
    expect(name == nullptr || strcmp(table.name, name) == 0, "the type asked for");
    expect(table.entries[table.count].bitnum == -1 && table.entries[table.count].lname == nullptr &&
               table.entries[table.count].sname == nullptr,
           "the terminator");
    for (size_t i = 0; i < table.count; ++i) {
        const BIT_STRING_BITNAME &e = table.entries[i];
        expect(e.bitnum >= 0 && e.bitnum <= 255, "bits 0 to 255");
        expect(i == 0 || table.entries[i - 1].bitnum < e.bitnum, "ordered by bit, each once");
        expect(is_identifier(e.sname), "short names are identifiers in lower case");
        expect(long_name_of(e.sname) == e.lname, "the long name by the rule");
        expect(folded(e.lname) == folded(e.sname), "the long name reads as the short one");
        for (size_t j = 0; j < i; ++j) {
            expect(folded(table.entries[j].sname) != folded(e.sname), "no two names alike");
        }
    }
}

// The table written back as a definition.
std::string definition_of(const asn1_bit_table &table) {
    std::string text = std::string(table.name) + " ::= BIT STRING {";
    for (size_t i = 0; i < table.count; ++i) {
        text += i == 0 ? "\n  " : ",\n  ";
        text += std::string(table.entries[i].sname) + " (" +
                std::to_string(table.entries[i].bitnum) + ")";
    }
    text += " }";
    if (table.min_bits > 0) text += " (SIZE (" + std::to_string(table.min_bits) + "..MAX))";
    return text + "\n";
}

void check_reads_again(const asn1_bit_table &table) {
    const std::string text = definition_of(table);
    const char *const names[] = {table.name, nullptr};
    for (const char *name : names) {
        asn1_bit_table again{};
        asn1_error error{};
        expect(asn1_read_bit_table(text.data(), text.size(), name, &again, &error) == BITNAMES_OK,
               "the definition printed back reads");
        expect(strcmp(again.name, table.name) == 0 && again.count == table.count &&
                   again.min_bits == table.min_bits,
               "the same type, count and size");
        for (size_t i = 0; i < table.count; ++i) {
            const BIT_STRING_BITNAME &a = table.entries[i], &b = again.entries[i];
            expect(a.bitnum == b.bitnum && strcmp(a.sname, b.sname) == 0 &&
                       strcmp(a.lname, b.lname) == 0,
                   "the same entries");
        }
        asn1_bit_table_free(&again);
    }
}

void check_refusal(const char *text, size_t length, const asn1_error &error,
                   const asn1_bit_table &table) {
    expect(table.entries == nullptr && table.name == nullptr && table.count == 0,
           "a refusal leaves the table empty");
    expect(error.message[0] != '\0', "a refusal says why");
    for (const char *c = error.message; *c != '\0'; ++c) {
        expect(*c >= ' ' && *c < 0x7f, "the message is printable ASCII");
    }
    if (error.line == 0) {
        expect(error.column == 0, "no column without a line");
        return;
    }
    // The line must be in the text, the column in the line or just past it.
    size_t line = 1, line_start = 0;
    for (size_t i = 0; i < length && line < error.line; ++i) {
        if (text[i] == '\n') {
            ++line;
            line_start = i + 1;
        }
    }
    expect(line == error.line, "the line is in the text");
    size_t line_end = line_start;
    while (line_end < length && text[line_end] != '\n') ++line_end;
    expect(error.column >= 1 && error.column <= line_end - line_start + 1,
           "the column is in the line");
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size);

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size) {
    const bool failing = size > 0 && data[0] == 0xa5;
    const char *text = reinterpret_cast<const char *>(data) + (failing ? 1 : 0);
    size_t length = size - (failing ? 1 : 0);
    std::string name;
    const bool named = memchr(text, '\0', length) != nullptr;
    if (named) {
        name = text;
        text += name.size() + 1;
        length -= name.size() + 1;
    }
    asn1_bit_table table{};
    asn1_error error{};
    enum bitnames_status status;
    {
        std::optional<FailingAllocations> allocations;
        if (failing) allocations.emplace(0);
        status = asn1_read_bit_table(text, length, named ? name.c_str() : nullptr, &table, &error);
    }
    if (status == BITNAMES_NO_MEMORY) {
        expect(failing, "memory runs out only when the allocator fails");
        expect(table.entries == nullptr, "no table without memory");
        return 0;
    }
    if (status != BITNAMES_OK) {
        expect(status == BITNAMES_BAD_INPUT, "a known status");
        check_refusal(text, length, error, table);
        return 0;
    }
    expect(!failing, "no table without memory");
    check_table(table, named ? name.c_str() : nullptr);
    check_reads_again(table);
    asn1_bit_table_free(&table);
    return 0;
}
