// Many threads on one shared table, each with its own bit string and stream.
// Run under ThreadSanitizer to show the operations share no mutable state.

#include <stdio.h>

#include <atomic>
#include <string>
#include <thread>
#include <vector>

#include <gtest/gtest.h>

#include "asn1.h"
#include "host_fixtures.h"

namespace {

BIT_STRING_BITNAME shared_table[] = {
    {0, "Digital Signature", "digitalSignature"},
    {2, "Key Encipherment", "keyEncipherment"},
    {5, "Certificate Sign", "keyCertSign"},
    {6, "CRL Sign", "cRLSign"},
    {-1, nullptr, nullptr},
};

TEST(Threads, ShareOneTableSafely) {
    constexpr int kThreads = 8;
    constexpr int kRounds = 2000;
    std::atomic<int> failures{0};
    std::vector<std::thread> threads;
    threads.reserve(kThreads);
    for (int t = 0; t < kThreads; ++t) {
        threads.emplace_back([&failures] {
            BitString bs(ASN1_BIT_STRING_new());
            Stream out(BIO_new_mem());
            std::string short_name = "keyCertSign", long_name = "CRL Sign", unknown = "cRLsign";
            std::string expected;
            for (int round = 0; round < kRounds; ++round) {
                const bool ok =
                    ASN1_BIT_STRING_num_asc(short_name.data(), shared_table) == 5 &&
                    ASN1_BIT_STRING_num_asc(unknown.data(), shared_table) == -1 &&
                    ASN1_BIT_STRING_set_asc(bs.get(), short_name.data(), 1, shared_table) == 1 &&
                    ASN1_BIT_STRING_set_asc(bs.get(), long_name.data(), round & 1, shared_table) ==
                        1 &&
                    ASN1_BIT_STRING_set_asc(nullptr, unknown.data(), 1, shared_table) == 0 &&
                    ASN1_BIT_STRING_name_print(out.get(), bs.get(), shared_table, 1) == 1;
                if (!ok) failures.fetch_add(1);
                expected +=
                    (round & 1) != 0 ? " Certificate Sign, CRL Sign\n" : " Certificate Sign\n";
            }
            if (contents(out.get()) != expected) failures.fetch_add(1);
        });
    }
    for (auto &thread : threads) thread.join();
    EXPECT_EQ(failures.load(), 0);
}

// Streams over one FILE from several threads: each listing is several
// writes, and holding the FILE's lock around it keeps its line whole.
TEST(Threads, LinesStayWholeUnderTheFilesLock) {
    constexpr int kThreads = 4;
    constexpr int kRounds = 500;
    FILE *fp = tmpfile();
    ASSERT_NE(fp, nullptr);
    std::vector<std::thread> threads;
    threads.reserve(kThreads);
    for (int t = 0; t < kThreads; ++t) {
        threads.emplace_back([fp] {
            BitString bs = bit_string({0xa6});
            Stream out(BIO_new_fp(fp));
            for (int round = 0; round < kRounds; ++round) {
                flockfile(fp);
                ASN1_BIT_STRING_name_print(out.get(), bs.get(), shared_table, 2);
                funlockfile(fp);
            }
        });
    }
    for (auto &thread : threads) thread.join();
    rewind(fp);
    const std::string expected =
        "  Digital Signature, Key Encipherment, Certificate Sign, CRL Sign\n";
    char line[256];
    int lines = 0;
    while (fgets(line, sizeof line, fp) != nullptr) {
        ASSERT_EQ(line, expected) << "line " << lines;
        ++lines;
    }
    EXPECT_EQ(lines, kThreads * kRounds);
    fclose(fp);
}

// Each write reaches the FILE whole, also padding longer than the stream
// writes at once: while one stream pads, another stream's writes to the same
// FILE, from another thread, never land inside the padding.
TEST(Threads, PaddingReachesTheFileWhole) {
    constexpr int kWidth = 10000;
    constexpr int kRounds = 300;
    FILE *fp = tmpfile();
    ASSERT_NE(fp, nullptr);
    std::atomic<bool> padded{false};
    std::thread padding([fp, &padded] {
        Stream out(BIO_new_fp(fp));
        for (int round = 0; round < kRounds; ++round) BIO_printf(out.get(), "%*s", kWidth, "");
        padded = true;
    });
    std::thread marks([fp, &padded] {
        Stream out(BIO_new_fp(fp));
        while (!padded) BIO_puts(out.get(), "|");
    });
    padding.join();
    marks.join();
    rewind(fp);
    long spaces = 0;  // in the run of spaces read so far
    long runs = 0;
    for (int c; (c = getc(fp)) != EOF;) {
        if (c == ' ') {
            ++spaces;
            continue;
        }
        ASSERT_EQ(spaces % kWidth, 0) << "a mark inside padding, after run " << runs;
        runs += spaces > 0 ? 1 : 0;
        spaces = 0;
    }
    EXPECT_EQ(spaces % kWidth, 0);
    fclose(fp);
}

}  // namespace
