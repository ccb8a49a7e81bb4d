// The idle host's objects: a bit string of 64 bits in one word (bit n is
// bit n of the word), and a stream that only counts its writes.
#ifndef BITNAMES_BENCH_IDLE_HOST_H
#define BITNAMES_BENCH_IDLE_HOST_H

#include <stdint.h>

struct asn1_string_st {
    uint64_t bits;
};

struct bio_st {
    long writes;
};

#endif  // BITNAMES_BENCH_IDLE_HOST_H
