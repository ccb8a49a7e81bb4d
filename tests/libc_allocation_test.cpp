// The C library allocates inside vsnprintf for some conversions, and that can
// fail. This binary replaces malloc for the whole process, the C library's
// own calls included (glibc forwards them to a program's malloc), so that any
// one allocation of a BIO_printf call can be made to fail. It cannot run
// under a sanitizer or valgrind, which replace malloc themselves.

#include <stddef.h>
#include <stdio.h>

#include <string>

#include <gtest/gtest.h>

#include "host_fixtures.h"

extern "C" {
void *__libc_malloc(size_t size);
void *__libc_calloc(size_t count, size_t size);
void *__libc_realloc(void *p, size_t size);
void __libc_free(void *p);
}

namespace {

// Plain globals on purpose: the replacement is called before any
// constructor runs, and only this test's one thread arms it.
bool armed = false;
size_t attempts = 0;
size_t failing = 0;

bool allocation_fails() { return armed && attempts++ == failing; }

}  // namespace

extern "C" {

void *malloc(size_t size) { return allocation_fails() ? nullptr : __libc_malloc(size); }
// stdlib.h names these parameters with reserved identifiers, which a
// definition here should not repeat.
// NOLINTBEGIN(readability-inconsistent-declaration-parameter-name)
void *calloc(size_t count, size_t size) {
    return allocation_fails() ? nullptr : __libc_calloc(count, size);
}
void *realloc(void *p, size_t size) {
    return allocation_fails() ? nullptr : __libc_realloc(p, size);
}
void free(void *p) { __libc_free(p); }
// NOLINTEND(readability-inconsistent-declaration-parameter-name)

}  // extern "C"

namespace {

// A large precision makes the C library format through memory of its own,
// in each of BIO_printf's two passes over a long format.
TEST(PrintfUnderAllocationFailure, WritesTheWholeTextOrNothing) {
    constexpr int kPrecision = 100000;
    std::string text(kPrecision + 3, '\0');
    const int length = snprintf(text.data(), text.size(), "%.*f", kPrecision, 1.0);
    ASSERT_EQ(length, kPrecision + 2);
    text.resize(static_cast<size_t>(length));

    Stream probe(BIO_new_mem());
    armed = true;
    attempts = 0;
    failing = SIZE_MAX;
    ASSERT_EQ(BIO_printf(probe.get(), "%.*f", kPrecision, 1.0), length);
    armed = false;
    const size_t total = attempts;
    ASSERT_GE(total, 3u) << "the C library did not allocate through this malloc";

    for (failing = 0; failing < total; ++failing) {
        SCOPED_TRACE(::testing::Message() << "failing allocation " << failing);
        Stream out(BIO_new_mem());
        ASSERT_EQ(BIO_puts(out.get(), "kept"), 4);
        attempts = 0;
        armed = true;
        const int written = BIO_printf(out.get(), "%.*f", kPrecision, 1.0);
        armed = false;
        if (written < 0) {
            EXPECT_EQ(contents(out.get()), "kept");
        } else {
            EXPECT_EQ(written, length);
            EXPECT_TRUE(contents(out.get()) == "kept" + text) << "wrote what was not formatted";
        }
    }
}

}  // namespace
