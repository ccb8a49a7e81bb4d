// The stand-in host's streams: memory and file sinks, caps, widths, failures.

#include <fcntl.h>
#include <limits.h>
#include <stdio.h>
#include <string.h>
#include <sys/mman.h>
#include <unistd.h>

#include <cmath>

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
    const char *data = nullptr;
    size_t length = 1;
    ASSERT_EQ(BIO_mem_contents(out.get(), &data, &length), 1);
    EXPECT_NE(data, nullptr) << "an empty stream's contents are still a pointer memcpy takes";
    EXPECT_EQ(length, 0U);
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

// What the C library's formatting gives for "%*s".
std::string printf_text(int width, const char *s) {
    const int length = snprintf(nullptr, 0, "%*s", width, s);
    std::string text(static_cast<size_t>(length < 0 ? 0 : length) + 1, '\0');
    snprintf(text.data(), text.size(), "%*s", width, s);
    text.pop_back();
    return text;
}

// Widths and lengths from 0 past any buffer a stream would keep on its
// stack, one by one, then powers of two and their neighbours: a length at
// an edge of any internal buffer is among them.
std::vector<int> lengths_across_buffers() {
    std::vector<int> lengths;
    for (int n = 0; n <= 4200; ++n) lengths.push_back(n);
    for (int n = 8192; n <= 1 << 17; n *= 2) lengths.insert(lengths.end(), {n - 1, n, n + 1});
    return lengths;
}

// What the FILE fp holds, read from its start.
std::string file_contents(FILE *fp) {
    rewind(fp);
    std::string text;
    char buffer[4096];
    for (size_t n; (n = fread(buffer, 1, sizeof buffer, fp)) > 0;) text.append(buffer, n);
    return text;
}

// The indentation "%*s" with "" is written without formatting; it must give
// exactly what the C library's formatting gives, for every width, to memory
// and to a file.
TEST(Stream, PaddingIsWhatPrintfWouldWrite) {
    volatile int lowest = INT_MIN;  // volatile: the compiler rightly rejects the constant
    std::vector<int> widths = lengths_across_buffers();
    for (int n : lengths_across_buffers()) widths.push_back(-n);
    widths.push_back(static_cast<int>(lowest));
    FILE *fp = tmpfile();
    ASSERT_NE(fp, nullptr);
    Stream file(BIO_new_fp(fp));
    std::string to_file;
    for (int width : widths) {
        SCOPED_TRACE(width);
        const std::string expected = printf_text(width, "");
        Stream out(BIO_new_mem());
        ASSERT_EQ(BIO_printf(out.get(), "%*s", width, ""), static_cast<int>(expected.size()));
        ASSERT_EQ(contents(out.get()), expected);
        ASSERT_EQ(BIO_printf(file.get(), "%*s", width, ""), static_cast<int>(expected.size()));
        ASSERT_EQ(BIO_puts(file.get(), "|"), 1);  // marks where each width's spaces end
        to_file += expected + "|";
    }
    ASSERT_EQ(BIO_flush(file.get()), 1);
    EXPECT_TRUE(file_contents(fp) == to_file) << "the file differs from what was written";
    file.reset();
    fclose(fp);
    Stream out(BIO_new_mem());  // other strings under the same format are formatted
    EXPECT_EQ(BIO_printf(out.get(), "%*s|%*s", 4, "ab", -3, "c"), 8);
    EXPECT_EQ(BIO_printf(out.get(), "%*s", 3, "x"), 3);
    EXPECT_EQ(contents(out.get()), "  ab|c    x");
}

// Formatted text of every length is written whole, to memory and to a file:
// no last byte is lost at the edge of the formatter's buffer.
TEST(Stream, FormattedTextOfEveryLengthIsWrittenWhole) {
    FILE *fp = tmpfile();
    ASSERT_NE(fp, nullptr);
    Stream file(BIO_new_fp(fp));
    std::string to_file;
    for (int length : lengths_across_buffers()) {
        SCOPED_TRACE(length);
        const std::string text = printf_text(length, "!");
        Stream out(BIO_new_mem());
        ASSERT_EQ(BIO_printf(out.get(), "%*s", length, "!"), static_cast<int>(text.size()));
        ASSERT_EQ(contents(out.get()), text);
        ASSERT_EQ(BIO_printf(file.get(), "%*s", length, "!"), static_cast<int>(text.size()));
        to_file += text;
    }
    ASSERT_EQ(BIO_flush(file.get()), 1);
    rewind(fp);
    std::string read(to_file.size() + 1, '\0');
    read.resize(fread(read.data(), 1, read.size(), fp));
    EXPECT_TRUE(read == to_file) << "the file differs from what was written";
    file.reset();
    fclose(fp);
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
            FailingAllocations none(0);
            result = c.write(out.get());
            EXPECT_EQ(FailingAllocations::count(), 0u) << "the cap was not checked first";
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

// Geometric growth: n bytes, written a byte at a time, cost a number of
// allocations bounded by a multiple of log2(n), where growth by a fixed step
// would cost a number proportional to n.
TEST(MemoryStream, GrowsGeometrically) {
    for (int appends : {1000, 10000, 100000, 1000000}) {
        SCOPED_TRACE(appends);
        Stream out(BIO_new_mem());
        size_t allocations = 0;
        {
            FailingAllocations counting(SIZE_MAX);
            for (int i = 0; i < appends; ++i) ASSERT_EQ(BIO_puts(out.get(), "x"), 1);
            allocations = FailingAllocations::count();
        }
        EXPECT_LE(static_cast<double>(allocations), 2 * std::log2(appends) + 2);
        EXPECT_EQ(contents(out.get()), std::string(static_cast<size_t>(appends), 'x'));
    }
}

// A write may take its bytes from the stream itself, even when it makes the
// stream move to a larger buffer: every write here reads the stream's own
// contents, and the stream grows many times over (under ASan every growth
// moves the buffer, so a read from the old one is caught).
TEST(MemoryStream, WritesItsOwnContentsBack) {
    const std::string start = "0123456789abcdefghijklmnopqrstuvwxyz";
    Stream out(BIO_new_mem());
    ASSERT_EQ(BIO_puts(out.get(), start.c_str()), static_cast<int>(start.size()));
    ASSERT_EQ(BIO_printf(out.get(), "%c", 0), 1);  // the NUL that ends each write below
    std::string expected = start + std::string(1, '\0');
    for (size_t i = 0; i < 2000; ++i) {
        const char *data = nullptr;
        size_t length = 0;
        ASSERT_EQ(BIO_mem_contents(out.get(), &data, &length), 1);
        const size_t offset = i % start.size();
        const std::string piece = start.substr(offset);
        ASSERT_EQ(BIO_puts(out.get(), data + offset), static_cast<int>(piece.size()));
        expected += piece;
    }
    EXPECT_TRUE(contents(out.get()) == expected);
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
    const std::string big(1000, 'x');
    FailingAllocations none(0);
    EXPECT_EQ(BIO_puts(out.get(), big.c_str()), -1);
    EXPECT_EQ(BIO_printf(out.get(), "%*s", 1000, ""), -1);
    EXPECT_EQ(BIO_printf(out.get(), "%*s", 1000, "x"), -1);  // formatted, not padding alone
    EXPECT_EQ(contents(out.get()), "kept");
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

// What the file at path holds.
std::string file_at(const std::string &path) {
    FILE *fp = fopen(path.c_str(), "r");
    if (fp == nullptr) return "<cannot open>";
    std::string text;
    char buffer[4096];
    for (size_t n; (n = fread(buffer, 1, sizeof buffer, fp)) > 0;) text.append(buffer, n);
    fclose(fp);
    return text;
}

// A FILE whose error indicator is already set may have lost bytes (here the
// indicator comes from a read of a write-only FILE, behind the stream's
// back): every write is refused and writes nothing, and the stream stays
// failed, so nothing after a loss is reported as written.
TEST(FileStream, AFileAlreadyInErrorIsRefused) {
    const struct {
        const char *row;
        std::function<int(BIO *)> write;
    } cases[] = {
        {"a string", [](BIO *b) { return BIO_puts(b, "x"); }},
        {"a format", [](BIO *b) { return BIO_printf(b, "%s", "x"); }},
        {"a long format", [](BIO *b) { return BIO_printf(b, "%*s", 100000, "x"); }},
        {"padding", [](BIO *b) { return BIO_printf(b, "%*s", 3, ""); }},
        {"long padding", [](BIO *b) { return BIO_printf(b, "%*s", 100000, ""); }},
        {"a flush", [](BIO *b) { return BIO_flush(b); }},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.row);
        char path[] = "/tmp/bitnames-stream-XXXXXX";
        const int fd = mkstemp(path);
        ASSERT_GE(fd, 0);
        close(fd);
        FILE *fp = fopen(path, "w");
        ASSERT_NE(fp, nullptr);
        EXPECT_EQ(fgetc(fp), EOF);
        ASSERT_NE(ferror(fp), 0);
        {
            Stream out(BIO_new_fp(fp));
            EXPECT_EQ(c.write(out.get()), -1);
            EXPECT_EQ(BIO_puts(out.get(), "y"), -1);
            EXPECT_EQ(BIO_flush(out.get()), -1);
        }
        fclose(fp);
        EXPECT_EQ(file_at(path), "");
        unlink(path);
    }
}

// BIO_flush passes what the FILE buffers on to the file: a reader at the
// other end of a pipe sees nothing before it and every byte after it.
TEST(FileStream, FlushReachesTheFile) {
    int fds[2];
    ASSERT_EQ(pipe(fds), 0);
    ASSERT_EQ(fcntl(fds[0], F_SETFL, O_NONBLOCK), 0);
    FILE *fp = fdopen(fds[1], "w");
    ASSERT_NE(fp, nullptr);
    ASSERT_EQ(setvbuf(fp, nullptr, _IOFBF, BUFSIZ), 0);
    Stream out(BIO_new_fp(fp));
    ASSERT_EQ(BIO_puts(out.get(), "Digital Signature"), 17);
    ASSERT_EQ(BIO_printf(out.get(), "%*s%s\n", 2, "", "!"), 4);
    char buffer[64];
    ASSERT_EQ(read(fds[0], buffer, sizeof buffer), -1) << "the FILE did not buffer";
    EXPECT_EQ(BIO_flush(out.get()), 1);
    const ssize_t n = read(fds[0], buffer, sizeof buffer);
    EXPECT_EQ(std::string(buffer, static_cast<size_t>(n < 0 ? 0 : n)), "Digital Signature  !\n");
    out.reset();
    fclose(fp);
    close(fds[0]);
}

// A write that a file stream refuses for want of memory leaves a piece out
// of the file: the stream fails from then on, so that BIO_flush reports it
// to a caller that, like a listing, does not look at each write's result.
TEST(FileStream, AWriteRefusedForMemoryFailsTheStream) {
    FILE *fp = tmpfile();
    ASSERT_NE(fp, nullptr);
    Stream out(BIO_new_fp(fp));
    ASSERT_EQ(BIO_puts(out.get(), "before"), 6);
    int result = 0;
    {
        FailingAllocations none(0);
        result = BIO_printf(out.get(), "%*s", 100000, "x");
    }
    if (result >= 0) GTEST_SKIP() << "the stream formatted this without memory";
    EXPECT_EQ(BIO_puts(out.get(), "after"), -1);
    EXPECT_EQ(BIO_flush(out.get()), -1);
    out.reset();
    fclose(fp);
}

}  // namespace
