// Bit-name tables for the benchmarks: three from X.509 and generated ones of
// any size, each with the names to look up in it.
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

// KeyUsage, ReasonFlags (CRL reasons) and the certificate-type bits, as the
// bitnames tool has them.
BenchTable key_usage_table();
BenchTable crl_reason_table();
BenchTable cert_type_table();

// `size` entries (plus the terminator) of made-up names shaped like real
// ones, camelCase short names and capitalised long ones, with first letters
// spread as in real tables. The names lie packed in table order, as string
// literals of a compiled table do. With a prefix, every name starts with it:
// the worst case for a lookup that looks at first bytes before strcmp. The
// same arguments always give the same table.
BenchTable synthetic_table(size_t size, const std::string &prefix = "");

// Every short and long name of the table, then an unknown name and a name
// that differs from a real one only in letter case.
std::vector<std::string> every_name_and_misses(const BenchTable &table);

#endif  // BITNAMES_BENCH_TABLES_H
