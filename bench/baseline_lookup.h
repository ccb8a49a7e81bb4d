#ifndef BITNAMES_BENCH_BASELINE_LOOKUP_H
#define BITNAMES_BENCH_BASELINE_LOOKUP_H

#include "asn1.h"

// The plain strcmp loop, with the module's signature.
int baseline_lookup(char *name, BIT_STRING_BITNAME *tbl);

#endif  // BITNAMES_BENCH_BASELINE_LOOKUP_H
