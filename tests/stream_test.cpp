// The stand-in host's streams: memory and file sinks, caps, widths, failures.

#include <limits.h>
#include <stdio.h>

#include <string>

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

TEST(MemoryStream, NegativeWidthsPadOnTheLeftWithoutTrouble) {
    const struct {
        int width;
        const char *text;
    } cases[] = {{-1, " |"}, {-5, "     |"}, {0, "|"}};
    for (const auto &c : cases) {
        SCOPED_TRACE(c.width);
        Stream out(BIO_new_mem());
        EXPECT_EQ(BIO_printf(out.get(), "%*s|", c.width, ""), static_cast<int>(strlen(c.text)));
        EXPECT_EQ(contents(out.get()), c.text);
    }
    // INT_MIN has no positive counterpart; whatever the C library makes of it,
    // the stream reports exactly what it holds.
    // (volatile: the compiler rightly rejects the constant.)
    volatile int lowest = INT_MIN;
    Stream out(BIO_new_mem());
    const int written = BIO_printf(out.get(), "%*s", lowest, "");
    EXPECT_EQ(written < 0 ? 0 : static_cast<size_t>(written), contents(out.get()).size());
}

TEST(MemoryStream, CapRejectsWholeWritesAndKeepsEarlierContents) {
    Stream out(BIO_new_mem());
    ASSERT_EQ(BIO_set_mem_cap(out.get(), 5), 1);
    EXPECT_EQ(BIO_puts(out.get(), "abc"), 3);
    EXPECT_EQ(BIO_puts(out.get(), "def"), -1);
    EXPECT_EQ(BIO_printf(out.get(), "%s", "def"), -1);
    EXPECT_EQ(BIO_printf(out.get(), "%*s", 1000, ""), -1);
    EXPECT_EQ(contents(out.get()), "abc");
    EXPECT_EQ(BIO_puts(out.get(), "de"), 2);  // exactly up to the cap
    EXPECT_EQ(BIO_puts(out.get(), ""), 0);
    EXPECT_EQ(BIO_puts(out.get(), "f"), -1);
    EXPECT_EQ(contents(out.get()), "abcde");

    EXPECT_EQ(BIO_set_mem_cap(out.get(), 4), 0);  // below what it holds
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
    const char *data = nullptr;
    size_t length = 0;
    EXPECT_EQ(BIO_mem_contents(out.get(), &data, &length), 0);
    EXPECT_EQ(BIO_reset(out.get()), 0);
    EXPECT_EQ(BIO_set_mem_cap(out.get(), 1), 0);
}

TEST(MemoryStream, CapOfZeroRejectsEveryNonEmptyWrite) {
    Stream out(BIO_new_mem());
    ASSERT_EQ(BIO_set_mem_cap(out.get(), 0), 1);
    EXPECT_EQ(BIO_puts(out.get(), "x"), -1);
    EXPECT_EQ(BIO_printf(out.get(), "%*s", 1, ""), -1);
    EXPECT_EQ(BIO_printf(out.get(), "%*s", 0, ""), 0);
    EXPECT_EQ(contents(out.get()), "");
}

// Formatting a width of INT_MAX takes the C library seconds; the cap makes
// the stream refuse it before anything of that size is allocated.
TEST(MemoryStream, HugeWidthIsRefusedByACappedStream) {
    Stream out(BIO_new_mem());
    ASSERT_EQ(BIO_set_mem_cap(out.get(), 1 << 20), 1);
    ASSERT_EQ(BIO_puts(out.get(), "kept"), 4);
    FailingAllocations none(0);
    EXPECT_EQ(BIO_printf(out.get(), "%*s", INT_MAX, ""), -1);
    EXPECT_EQ(FailingAllocations::count(), 0u);
    EXPECT_EQ(contents(out.get()), "kept");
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
    out.reset();
    fclose(fp);
}

}  // namespace
