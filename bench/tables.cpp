#include "tables.h"

#include "bitnames/x509_tables.h"

#include <ctype.h>
#include <stdint.h>

#include <iterator>

namespace {

BenchTable from_rows(std::vector<BIT_STRING_BITNAME> rows) {
    rows.push_back({-1, nullptr, nullptr});
    return {{}, std::move(rows)};
}

// splitmix64: a fixed, well-spread sequence.
uint64_t next(uint64_t &state) {
    uint64_t z = (state += 0x9e3779b97f4a7c15u);
    z = (z ^ (z >> 30)) * 0xbf58476d1ce4e5b9u;
    z = (z ^ (z >> 27)) * 0x94d049bb133111ebu;
    return z ^ (z >> 31);
}

std::string word(uint64_t &state, bool capital) {
    static const char letters[] = "abcdefghijklmnopqrstuvwxyz";
    const size_t length = 3 + next(state) % 7;
    std::string w;
    for (size_t i = 0; i < length; ++i) w += letters[next(state) % 26];
    if (capital) w[0] = static_cast<char>(toupper(w[0]));
    return w;
}

// A copy of one of the tool's tables, without its terminator, which
// from_rows adds.
BenchTable copy_of(const BIT_STRING_BITNAME *tbl) {
    std::vector<BIT_STRING_BITNAME> rows;
    for (const BIT_STRING_BITNAME *entry = tbl; entry->lname != nullptr; ++entry) {
        rows.push_back(*entry);
    }
    return from_rows(std::move(rows));
}

}  // namespace

BenchTable key_usage_table() { return copy_of(bitnames_key_usage); }

BenchTable crl_reason_table() { return copy_of(bitnames_crl_reasons); }

BenchTable cert_type_table() { return copy_of(bitnames_cert_type); }

BenchTable synthetic_table(size_t size, const std::string &prefix) {
    BenchTable table;
    std::vector<size_t> offsets;  // of each short name, then its long name
    uint64_t state = size;
    for (size_t i = 0; i < size; ++i) {
        std::string first = word(state, false);
        const std::string second = word(state, true);
        std::string sname = prefix;
        sname.append(first).append(second);
        first[0] = static_cast<char>(toupper(first[0]));
        std::string lname = prefix;
        lname.append(first).append(" ").append(second);
        for (const std::string &name : {sname, lname}) {
            offsets.push_back(table.names.size());
            table.names.append(name).push_back('\0');
        }
    }
    const char *base = table.names.data();  // fixed from here on
    for (size_t i = 0; i < size; ++i) {
        table.entries.push_back(
            {static_cast<int>(i), base + offsets[2 * i + 1], base + offsets[2 * i]});
    }
    table.entries.push_back({-1, nullptr, nullptr});
    return table;
}

std::vector<std::string> every_name_and_misses(const BenchTable &table) {
    std::vector<std::string> names;
    for (const BIT_STRING_BITNAME &entry : table.entries) {
        if (entry.lname == nullptr) break;
        names.emplace_back(entry.sname);
        names.emplace_back(entry.lname);
    }
    names.emplace_back("unknownBitName");
    std::string other_case = table.entries[0].sname;
    other_case[0] = static_cast<char>(isupper(other_case[0]) != 0 ? tolower(other_case[0])
                                                                  : toupper(other_case[0]));
    names.push_back(other_case);
    return names;
}
