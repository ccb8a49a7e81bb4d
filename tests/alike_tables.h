// Tables whose names look alike at the start, as generated names and names
// with a common prefix do: they pass any check of a name's first bytes, so
// strcmp decides, and a check that reads too far or settles too early shows
// here. Each name lives in a block of exactly its size, so that ASan sees a
// read past a NUL.
#ifndef BITNAMES_TESTS_ALIKE_TABLES_H
#define BITNAMES_TESTS_ALIKE_TABLES_H

#include <string.h>

#include <memory>
#include <string>
#include <vector>

#include "asn1.h"

// Movable, not copyable: entries point into storage.
struct AlikeTable {
    std::vector<std::unique_ptr<char[]>> storage;
    std::vector<BIT_STRING_BITNAME> entries;  // terminated
    std::vector<std::string> names;           // to look up: every name, prefixes of it, misses
};

inline std::unique_ptr<char[]> exact_copy(const std::string &text) {
    auto copy = std::make_unique<char[]>(text.size() + 1);
    memcpy(copy.get(), text.c_str(), text.size() + 1);
    return copy;
}

// From no shared byte to sixteen.
inline const std::vector<std::string> &alike_prefixes() {
    static const std::vector<std::string> prefixes = {
        "", "k", "ke", "key", "keyU", "keyUs", "keyUsage", "keyUsageExtended"};
    return prefixes;
}

// Forty entries whose names all start with prefix, some without a short name.
inline AlikeTable alike_table(const std::string &prefix) {
    static const std::vector<std::string> suffixes = {"",  "a",  "b",  "ab",  "ba",   "abc", "abd",
                                                      "A", "x1", "x2", "x10", "\x80", "zz",  "Zz"};
    AlikeTable t;
    auto exact = [&t](const std::string &text) {
        return t.storage.emplace_back(exact_copy(text)).get();
    };
    for (size_t i = 0; i < 40; ++i) {
        const std::string sname = prefix + suffixes[i % suffixes.size()] + std::to_string(i / 3);
        const std::string lname = prefix + suffixes[(i * 5) % suffixes.size()];
        t.entries.push_back(
            {static_cast<int>(i), exact(lname), i % 9 == 4 ? nullptr : exact(sname)});
        t.names.push_back(sname);
        t.names.push_back(lname);
    }
    t.entries.push_back({0, nullptr, nullptr});
    for (size_t cut = 0; cut <= prefix.size(); ++cut) t.names.push_back(prefix.substr(0, cut));
    t.names.push_back(prefix + "missing");
    t.names.push_back(prefix + "x1" + "0");
    return t;
}

#endif  // BITNAMES_TESTS_ALIKE_TABLES_H
