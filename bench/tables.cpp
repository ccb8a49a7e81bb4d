/*
 * Builds the tables the benchmarks search and the names they search for. Copied and generated
 * tables both end in an entry whose long name is null, and names_and_misses relies on that entry
 * being there, since it takes the last one off its count. Generated names come from one 64-bit
 * state passed by reference through each draw, so the order of the draws is part of the result.
 */
#include "tables.h"

#include <ctype.h>
#include <stdint.h>

#include <algorithm>
#include <map>

namespace {

// splitmix64: a fixed, well-spread sequence.
uint64_t next(uint64_t &state) {
    uint64_t z = (state += 0x9e3779b97f4a7c15u);
    z = (z ^ (z >> 30)) * 0xbf58476d1ce4e5b9u;
    z = (z ^ (z >> 27)) * 0x94d049bb133111ebu;
    return z ^ (z >> 31);
}

std::string word(uint64_t &state, bool capital) {
    static const char letters[] = "abcdefghijklmnopqrstuvwxyz";
    // The remainder is 0 to 6, so a word has 3 to 9 letters.
    const size_t length = 3 + next(state) % 7;
    std::string w;
    for (size_t i = 0; i < length; ++i) w += letters[next(state) % 26];
    if (capital) w[0] = static_cast<char>(toupper(w[0]));
    return w;
}

// A name's first two bytes, or fewer if it is shorter.
std::string start_of(const char *name) {
    return std::string(name, name[0] == '\0' ? 0 : name[1] == '\0' ? 1 : 2);
}

}  // namespace

BenchTable table_copy(const BIT_STRING_BITNAME *tbl) {
    BenchTable table;
    // The null long name ends the walk, not the bit number, so the terminator is added again
    // below.
    for (const BIT_STRING_BITNAME *entry = tbl; entry->lname != nullptr; ++entry) {
        table.entries.push_back(*entry);
    }
    table.entries.push_back({-1, nullptr, nullptr});
    return table;
}

BenchTable synthetic_table(size_t size, const std::string &prefix) {
    BenchTable table;
    // Offsets, not pointers, because appending to names may move its buffer.
    std::vector<size_t> offsets;  // of each short name, then its long name
    uint64_t state = size;
    for (size_t i = 0; i < size; ++i) {
        std::string first = word(state, false);
        const std::string second = word(state, true);
        std::string sname = prefix;
        sname.append(first).append(second);
        // Capitalised only once the short name is built: "abc" and "Def" give "abcDef", then "Abc
        // Def".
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

std::vector<std::string> names_and_misses(const BenchTable &table, size_t count) {
    const size_t size = table.entries.size() - 1;
    // Capping count at size keeps the steps at one or more, so no entry is picked twice.
    count = std::min(count, size);
    std::map<std::string, size_t> sharing;  // names by their first two bytes
    for (size_t i = 0; i < size; ++i) {
        const BIT_STRING_BITNAME &entry = table.entries[i];
        if (entry.sname != nullptr) ++sharing[start_of(entry.sname)];
        ++sharing[start_of(entry.lname)];
    }
    std::vector<std::string> names;
    const char *most_alike[2] = {nullptr, nullptr};  // short, long
    for (size_t k = 0; k < count; ++k) {
        // With 9 entries and a count of 3 this picks 0, 4 and 8; a count of 1 would divide by
        // zero.
        const BIT_STRING_BITNAME &entry =
            table.entries[count == 1 ? 0 : k * (size - 1) / (count - 1)];
        if (entry.sname != nullptr) names.emplace_back(entry.sname);
        names.emplace_back(entry.lname);
    }
    for (size_t i = 0; i < size; ++i) {
        const BIT_STRING_BITNAME &entry = table.entries[i];
        const char *own[2] = {entry.sname, entry.lname};
        for (int n = 0; n < 2; ++n) {
            // The strict comparison keeps the earliest name on a tie.
            if (own[n] != nullptr &&
                (most_alike[n] == nullptr ||
                 sharing[start_of(own[n])] > sharing[start_of(most_alike[n])])) {
                most_alike[n] = own[n];
            }
        }
    }
    for (const char *name : most_alike) {
        // Null when the table is empty, or for the short name when no entry has one.
        if (name != nullptr) names.push_back(std::string(name) + "s");
    }
    return names;
}
