// Named-bit tables from published ASN.1 modules: the installed tables (their
// sources in bitnames/tables.h) and RFC 3161's subset of PKIFailureInfo.
#ifndef BITNAMES_BENCH_REAL_TABLES_H
#define BITNAMES_BENCH_REAL_TABLES_H

#include <vector>

#include "asn1.h"

struct RealTable {
    const char *name;
    BIT_STRING_BITNAME *tbl;  // terminated
};

const std::vector<RealTable> &real_tables();

#endif  // BITNAMES_BENCH_REAL_TABLES_H
