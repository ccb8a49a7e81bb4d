// The stand-in host's streams: memory and file sinks, caps, widths, failures.

#include <limits.h>
#include <stdio.h>
#include <string.h>
#include <sys/mman.h>

#include <algorithm>
#include <functional>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "failing_allocator.h"
#include "host_fixtures.h"

namespace {

TEST(MemoryStream, CollectsWhatIsWritten) {
    Stream out(BIO_new_mem());
    EXPECT_EQ(contents(out.get()), "");
    EXPECT_EQ(BIO_puts(out.get(), "abc"), 3);
    EXPECT_EQ(BIO_printf(out.get(), "%d-%s", 42, "x"), 4);
    EXPECT_EQ(BIO_puts(out.get(), ""), 0);
    EXPECT_EQ(BIO_printf(out.get(), "%*s", 3, ""), 3);
    EXPECT_EQ(contents(out.get()), "abc42-x   ");
}

TEST(MemoryStream, GrowsAcrossManyWritesAndLongFormats) {
    Stream out(BIO_new_mem());
    std::string expected;
    for (int i = 0; i < 5000; ++i) {
        ASSERT_EQ(BIO_puts(out.get(), "0123456789"), 10);
        expected += "0123456789";
    }
    // Longer than any stack buffer the formatter starts with.
    EXPECT_EQ(BIO_printf(out.get(), "%*s|", 100000, ""), 100001);
    expected += std::string(100000, ' ') + "|";
    EXPECT_EQ(contents(out.get()), expected);
}

// The indentation "%*s" with "" is written without formatting; it must give
// exactly what the C library's formatting gives, for every width.
TEST(MemoryStream, PaddingIsWhatPrintfWouldWrite) {
    volatile int lowest = INT_MIN;  // volatile: the compiler rightly rejects the constant
    const int widths[] = {0, 1, 5, 255, 256, 257, 1000, 100000, -1, -5, -256, -300, lowest};
    for (int width : widths) {
        SCOPED_TRACE(width);
        const int length = snprintf(nullptr, 0, "%*s", width, "");
        std::string expected(static_cast<size_t>(length < 0 ? 0 : length) + 1, '\0');
        snprintf(expected.data(), expected.size(), "%*s", width, "");
        expected.pop_back();
        Stream out(BIO_new_mem());
        EXPECT_EQ(BIO_printf(out.get(), "%*s", width, ""), length);
        EXPECT_EQ(contents(out.get()), expected);
    }
    Stream out(BIO_new_mem());  // other strings under the same format are formatted
    EXPECT_EQ(BIO_printf(out.get(), "%*s|%*s", 4, "ab", -3, "c"), 8);
    EXPECT_EQ(BIO_printf(out.get(), "%*s", 3, "x"), 3);
    EXPECT_EQ(contents(out.get()), "  ab|c    x");
}

// Formatting a width of INT_MAX takes the C library seconds; padding is
// written directly, so a capped stream refuses it at once, before anything
// of that size is allocated.
TEST(MemoryStream, ACapRefusesWholeEachWriteThatWouldPassIt) {
    const struct {
        const char *row;
        size_t cap;
        const char *before;
        std::function<int(BIO *)> write;
        int result;
        std::string after;
    } cases[] = {
        {"a string past the cap", 5, "abc", [](BIO *b) { return BIO_puts(b, "def"); }, -1, "abc"},
        {"a format past the cap", 5, "abc", [](BIO *b) { return BIO_printf(b, "%s", "def"); }, -1,
         "abc"},
        {"padding past the cap", 5, "abc", [](BIO *b) { return BIO_printf(b, "%*s", 1000, ""); },
         -1, "abc"},
        {"exactly up to the cap", 5, "abc", [](BIO *b) { return BIO_puts(b, "de"); }, 2, "abcde"},
        {"nothing, at the cap", 3, "abc", [](BIO *b) { return BIO_puts(b, ""); }, 0, "abc"},
        {"a byte past a cap of 0", 0, "", [](BIO *b) { return BIO_puts(b, "x"); }, -1, ""},
        {"a space past a cap of 0", 0, "", [](BIO *b) { return BIO_printf(b, "%*s", 1, ""); }, -1,
         ""},
        {"no padding, cap of 0", 0, "", [](BIO *b) { return BIO_printf(b, "%*s", 0, ""); }, 0, ""},
        {"a width of INT_MAX", 1 << 20, "kept",
         [](BIO *b) { return BIO_printf(b, "%*s", INT_MAX, ""); }, -1, "kept"},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.row);
        Stream out(BIO_new_mem());
        ASSERT_EQ(BIO_set_mem_cap(out.get(), c.cap), 1);
        ASSERT_EQ(BIO_puts(out.get(), c.before), static_cast<int>(strlen(c.before)));
        int result = 0;
        if (c.result < 0) {
            FailingAllocations none(0);  // refused before anything is allocated
            result = c.write(out.get());
        } else {
            result = c.write(out.get());
        }
        EXPECT_EQ(result, c.result);
        EXPECT_EQ(contents(out.get()), c.after);
    }
}

TEST(MemoryStream, ACapCanBeRaisedButNotSetBelowTheContents) {
    Stream out(BIO_new_mem());
    ASSERT_EQ(BIO_puts(out.get(), "abcde"), 5);
    EXPECT_EQ(BIO_set_mem_cap(out.get(), 4), 0);
    ASSERT_EQ(BIO_set_mem_cap(out.get(), 5), 1);
    EXPECT_EQ(BIO_puts(out.get(), "f"), -1);
    EXPECT_EQ(BIO_set_mem_cap(out.get(), 6), 1);
    EXPECT_EQ(BIO_puts(out.get(), "f"), 1);
    EXPECT_EQ(contents(out.get()), "abcdef");
}

TEST(MemoryStream, ResetEmptiesAndKeepsTheMemoryAndTheCap) {
    Stream out(BIO_new_mem());
    ASSERT_EQ(BIO_set_mem_cap(out.get(), 100), 1);
    ASSERT_EQ(BIO_printf(out.get(), "%*s", 100, ""), 100);
    EXPECT_EQ(BIO_reset(out.get()), 1);
    EXPECT_EQ(contents(out.get()), "");
    {
        FailingAllocations none(0);
        EXPECT_EQ(BIO_printf(out.get(), "%*s", 100, ""), 100);
        EXPECT_EQ(BIO_puts(out.get(), "x"), -1);  // still capped
    }
    EXPECT_EQ(contents(out.get()), std::string(100, ' '));
}

TEST(NullStream, AcceptsAndDiscardsEveryWriteWithoutAllocating) {
    Stream out(BIO_new_null());
    FailingAllocations none(0);
    EXPECT_EQ(BIO_puts(out.get(), "abc"), 3);
    EXPECT_EQ(BIO_printf(out.get(), "%*s%d", 300, "", 7), 301);
    EXPECT_EQ(BIO_puts(out.get(), ""), 0);
    EXPECT_EQ(BIO_printf(out.get(), "%*s", INT_MAX, ""), INT_MAX);  // at once: nothing is kept
    EXPECT_EQ(BIO_printf(out.get(), "%*s", INT_MIN + 1, ""), INT_MAX);
    const char *data = nullptr;
    size_t length = 0;
    EXPECT_EQ(BIO_mem_contents(out.get(), &data, &length), 0);
    EXPECT_EQ(BIO_reset(out.get()), 0);
    EXPECT_EQ(BIO_set_mem_cap(out.get(), 1), 0);
}

// A result is an int: a string longer than INT_MAX bytes cannot be reported
// as written. The string is mapped, not allocated, to keep the test cheap.
TEST(NullStream, RefusesAWriteLongerThanAnIntCanCount) {
    const size_t length = size_t{INT_MAX} + 1;
    void *mapped = mmap(nullptr, length + 1, PROT_READ | PROT_WRITE,
                        MAP_PRIVATE | MAP_ANONYMOUS | MAP_NORESERVE, -1, 0);
    if (mapped == MAP_FAILED) GTEST_SKIP() << "cannot map 2 GiB";
    auto *huge = static_cast<char *>(mapped);
    memset(huge, 'x', length);  // the mapping's last byte stays the NUL
    Stream out(BIO_new_null());
    EXPECT_EQ(BIO_puts(out.get(), huge), -1);
    huge[INT_MAX] = '\0';
    EXPECT_EQ(BIO_puts(out.get(), huge), INT_MAX);
    munmap(mapped, length + 1);
}

TEST(MemoryStream, GrowsGeometrically) {
    constexpr int kAppends = 100000;
    Stream out(BIO_new_mem());
    FailingAllocations counting(SIZE_MAX);
    for (int i = 0; i < kAppends; ++i) ASSERT_EQ(BIO_puts(out.get(), "x"), 1);
    // Doubling from 64 bytes reaches 100,000 in 11 steps.
    EXPECT_LE(FailingAllocations::count(), 12u);
    EXPECT_EQ(contents(out.get()), std::string(kAppends, 'x'));
}

// A write may take its bytes from the stream itself, even when it makes the
// stream move to a larger buffer.
TEST(MemoryStream, WritesItsOwnContentsBack) {
    Stream out(BIO_new_mem());
    const std::string start(63, 'a');
    ASSERT_EQ(BIO_puts(out.get(), start.c_str()), 63);
    ASSERT_EQ(BIO_printf(out.get(), "%c", 0), 1);  // 64 bytes: the buffer is full
    const char *data = nullptr;
    size_t length = 0;
    ASSERT_EQ(BIO_mem_contents(out.get(), &data, &length), 1);
    EXPECT_EQ(BIO_puts(out.get(), data + 60), 3);
    ASSERT_EQ(BIO_mem_contents(out.get(), &data, &length), 1);  // the buffer moved
    EXPECT_EQ(BIO_puts(out.get(), data), 63);
    EXPECT_EQ(contents(out.get()), start + std::string(1, '\0') + "aaa" + start);
}

TEST(MemoryStream, ResetGivesBackAHugeBuffer) {
    Stream out(BIO_new_mem());
    ASSERT_EQ(BIO_printf(out.get(), "%*s", 1 << 20, ""), 1 << 20);
    EXPECT_EQ(BIO_reset(out.get()), 1);
    FailingAllocations none(0);
    EXPECT_EQ(BIO_puts(out.get(), "x"), -1);  // the megabyte is gone: writing needs memory
    EXPECT_EQ(contents(out.get()), "");
}

// Every function refuses a NULL stream, string or format with its failure
// result; none of them reads through it.
TEST(Stream, RefusesNull) {
    Stream out(BIO_new_mem());
    const char *data = nullptr;
    size_t length = 0;
    EXPECT_EQ(BIO_new_fp(nullptr), nullptr);
    EXPECT_EQ(BIO_puts(nullptr, "x"), -1);
    EXPECT_EQ(BIO_puts(out.get(), nullptr), -1);
    EXPECT_EQ(BIO_printf(nullptr, "%*s", 2, ""), -1);
    int (*const unchecked_printf)(BIO *, const char *, ...) = BIO_printf;  // no format check
    EXPECT_EQ(unchecked_printf(out.get(), nullptr), -1);
    EXPECT_EQ(BIO_flush(nullptr), -1);
    EXPECT_EQ(BIO_set_mem_cap(nullptr, 1), 0);
    EXPECT_EQ(BIO_reset(nullptr), 0);
    EXPECT_EQ(BIO_mem_contents(nullptr, &data, &length), 0);
    EXPECT_EQ(BIO_mem_contents(out.get(), nullptr, &length), 0);
    EXPECT_EQ(BIO_mem_contents(out.get(), &data, nullptr), 0);
    BIO_free(nullptr);
    EXPECT_EQ(contents(out.get()), "");
}

TEST(MemoryStream, FailedGrowthKeepsEarlierContents) {
    Stream out(BIO_new_mem());
    ASSERT_EQ(BIO_puts(out.get(), "kept"), 4);
    FailingAllocations none(0);
    EXPECT_EQ(BIO_puts(out.get(), std::string(1000, 'x').c_str()), -1);
    EXPECT_EQ(BIO_printf(out.get(), "%*s", 1000, ""), -1);  // the format buffer
    EXPECT_EQ(BIO_puts(out.get(), "!"), 1);                 // fits in what is already allocated
    EXPECT_EQ(contents(out.get()), "kept!");
}

TEST(MemoryStream, CreationFailsCleanlyWithoutMemory) {
    FailingAllocations none(0);
    EXPECT_EQ(BIO_new_mem(), nullptr);
    EXPECT_EQ(BIO_new_fp(stdout), nullptr);
}

TEST(FileStream, WritesThroughToTheFile) {
    FILE *fp = tmpfile();
    ASSERT_NE(fp, nullptr);
    {
        Stream out(BIO_new_fp(fp));
        EXPECT_EQ(BIO_printf(out.get(), "%*s%s", 2, "", "ab"), 4);
        EXPECT_EQ(BIO_puts(out.get(), "cd\n"), 3);
        EXPECT_EQ(BIO_printf(out.get(), "%*s", 300, ""), 300);
        const char *data = nullptr;
        size_t length = 0;
        EXPECT_EQ(BIO_mem_contents(out.get(), &data, &length), 0);
        EXPECT_EQ(BIO_set_mem_cap(out.get(), 10), 0);
        EXPECT_EQ(BIO_reset(out.get()), 0);
    }
    rewind(fp);  // the stream is freed and fp still open
    char buffer[512] = {};
    const size_t read = fread(buffer, 1, sizeof buffer, fp);
    EXPECT_EQ(std::string(buffer, read), "  abcd\n" + std::string(300, ' '));
    fclose(fp);
}

TEST(FileStream, AFailedWriteIsReported) {
    FILE *fp = fopen("/dev/full", "w");
    if (fp == nullptr) GTEST_SKIP() << "no /dev/full";
    setvbuf(fp, nullptr, _IONBF, 0);
    Stream out(BIO_new_fp(fp));
    EXPECT_EQ(BIO_puts(out.get(), "x"), -1);
    EXPECT_EQ(BIO_printf(out.get(), "%s", "x"), -1);
    EXPECT_EQ(BIO_printf(out.get(), "%*s", 300, ""), -1);
    EXPECT_EQ(BIO_flush(out.get()), -1);
    out.reset();
    fclose(fp);
}

// stdio buffers, so a write that cannot reach the file may be reported only
// by a later write or the flush; from then on the stream keeps failing, so
// nothing reported as written is lost without a -1 after it.
TEST(FileStream, ABufferedFailureIsReportedAndSticks) {
    FILE *fp = fopen("/dev/full", "w");
    if (fp == nullptr) GTEST_SKIP() << "no /dev/full";
    Stream out(BIO_new_fp(fp));
    const std::string piece(1000, 'x');
    std::vector<int> results;
    results.reserve(14);
    for (int i = 0; i < 12; ++i) results.push_back(BIO_puts(out.get(), piece.c_str()));
    results.push_back(BIO_printf(out.get(), "%*s", 10, ""));
    results.push_back(BIO_flush(out.get()));
    const auto first_failure = std::find(results.begin(), results.end(), -1);
    ASSERT_NE(first_failure, results.end());
    EXPECT_TRUE(std::all_of(results.begin(), first_failure, [](int r) { return r == 1000; }));
    EXPECT_TRUE(std::all_of(first_failure, results.end(), [](int r) { return r == -1; }))
        << ::testing::PrintToString(results);
    out.reset();
    fclose(fp);
}

TEST(FileStream, FlushSucceedsWhenEveryWriteDid) {
    FILE *fp = tmpfile();
    ASSERT_NE(fp, nullptr);
    Stream out(BIO_new_fp(fp));
    EXPECT_EQ(BIO_puts(out.get(), "abc"), 3);
    EXPECT_EQ(BIO_flush(out.get()), 1);
    Stream memory(BIO_new_mem()), null(BIO_new_null());
    EXPECT_EQ(BIO_flush(memory.get()), 1);
    EXPECT_EQ(BIO_flush(null.get()), 1);
    out.reset();
    fclose(fp);
}

}  // namespace
