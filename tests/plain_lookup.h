// The plain loop: strcmp on the short name, then on the long name, of each
// entry in turn. The module must give exactly its results; the tests compare
// the two and the benchmarks time one against the other.
#ifndef BITNAMES_TESTS_PLAIN_LOOKUP_H
#define BITNAMES_TESTS_PLAIN_LOOKUP_H

#include <string.h>

#include "asn1.h"

inline int plain_num_asc(const char *name, const BIT_STRING_BITNAME *tbl) {
    for (const BIT_STRING_BITNAME *entry = tbl; entry->lname != nullptr; ++entry) {
        if (entry->sname != nullptr && strcmp(entry->sname, name) == 0) return entry->bitnum;
        if (strcmp(entry->lname, name) == 0) return entry->bitnum;
    }
    return -1;
}

#endif  // BITNAMES_TESTS_PLAIN_LOOKUP_H
