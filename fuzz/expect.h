// What a fuzzer does when a property of what it reads does not hold: it says
// which and aborts, so that libFuzzer keeps the input and the replay fails.
#ifndef BITNAMES_FUZZ_EXPECT_H
#define BITNAMES_FUZZ_EXPECT_H

#include <stdio.h>
#include <stdlib.h>

[[noreturn]] inline void mismatch(const char *what) {
    fprintf(stderr, "mismatch: %s\n", what);
    abort();
}

inline void expect(bool holds, const char *what) {
    if (!holds) mismatch(what);
}

#endif  // BITNAMES_FUZZ_EXPECT_H
