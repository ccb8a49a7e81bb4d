// Bit-name tables for the benchmarks, copied or generated, and the names to
// look up in them.
#ifndef BITNAMES_BENCH_TABLES_H
#define BITNAMES_BENCH_TABLES_H

#include <stddef.h>

#include <string>
#include <vector>

#include "asn1.h"

// Movable, not copyable: entries point into names, which a move leaves where
// it is.
struct BenchTable {
    std::string names;  // synthetic tables: every name, NUL-terminated, in table order
    std::vector<BIT_STRING_BITNAME> entries;
};

// The entries of a terminated table, its names where they were.
BenchTable table_copy(const BIT_STRING_BITNAME *tbl);

// `size` entries (plus the terminator) of made-up names shaped like real
// ones, camelCase short names and capitalised long ones, with first letters
// spread as in real tables. The names lie packed in table order, as string
// literals of a compiled table do. With a prefix, every name starts with it:
// the worst case for a lookup that looks at first bytes before strcmp. The
// same arguments always give the same table.
BenchTable synthetic_table(size_t size, const std::string &prefix = "");

// The short and long names of every entry, or of `count` entries at even
// steps from the first to the last, then two misses that start like the
// table's names: the short name and the long name that share their first two
// bytes with the most names of the table, each with an "s" appended.
std::vector<std::string> names_and_misses(const BenchTable &table, size_t count = SIZE_MAX);

#endif  // BITNAMES_BENCH_TABLES_H
