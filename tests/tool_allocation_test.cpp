// The bitnames tool with every allocation of the process made to fail in
// turn, the C library's included: the k-th alone, and every one from the
// k-th on, for every k up to the number a run makes. Each run either does
// its job as if nothing happened (the C library absorbed the failure, as
// stdio does by writing unbuffered) or says "out of memory" in the tool's
// form, exits with 1, and has written only whole lines of the right output.
// The C++ runtime's allocations are swept as the C library's are.

#include <stdlib.h>
#include <unistd.h>

#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "support/run_tool.h"

namespace {

struct Result {
    int status = -1;
    std::string out, err;
    long allocations = 0;
};

// Runs the tool (or another program built with the interposed allocator)
// failing allocation k (none when k < 0), once or from then on.
Result run(const std::vector<std::string> &args, const std::string &input, long k, bool once,
           const char *program = BITNAMES_FAILING_TOOL) {
    const std::string count = bitnames_test::scratch("allocations");
    bitnames_test::Invocation how;
    how.tool = program;
    how.args = args;
    how.input = input;
    if (k >= 0) how.environment.emplace_back("BITNAMES_FAIL_ALLOCATION", std::to_string(k));
    how.environment.emplace_back("BITNAMES_FAIL_MODE", once ? "once" : "from");
    how.environment.emplace_back("BITNAMES_ALLOCATION_COUNT", count);
    const bitnames_test::Result ran = bitnames_test::run_tool(how);
    Result r{ran.status, ran.out, ran.err,
             strtol(bitnames_test::slurp(count).c_str(), nullptr, 10)};
    remove(count.c_str());
    return r;
}

bool starts_with(const std::string &text, const std::string &prefix) {
    return text.compare(0, prefix.size(), prefix) == 0;
}

bool ends_with(const std::string &text, const std::string &suffix) {
    return text.size() >= suffix.size() &&
           text.compare(text.size() - suffix.size(), suffix.size(), suffix) == 0;
}

const char kKeyUsageFile[] = BITNAMES_SOURCE_DIR "/tests/tables/key_usage.asn1";

// A certificate with fields, then a block that cannot be read.
std::string objects() {
    return bitnames_test::slurp(BITNAMES_SHOW_EXAMPLE) +
           "-----BEGIN CERTIFICATE-----\nMII!\n-----END CERTIFICATE-----\n";
}

TEST(ToolAllocation, EveryFailureIsOneCleanMessageAndNoWrongLine) {
    const struct {
        std::vector<std::string> args;
        std::string input;
    } scenarios[] = {
        {{"names"}, "05a0\nzz\n00ffc0\n\n0780\n"},
        {{"names", "--json"}, "05a0\nzz\n00ffc0\n"},
        {{"names", "zz", "05a0", "030205a0"}, ""},
        {{"value"}, "digital_signature\nnope\nkeyCertSign, cRLSign\n"},
        {{"value", "Digital", "Signature,", "Key", "Encipherment"}, ""},
        {{"-t", "cert-type", "list"}, ""},
        {{"list", "--table", kKeyUsageFile}, ""},
        {{"value", "--table", std::string(kKeyUsageFile) + ":KeyUsage"},
         "digitalSignature\nnope\n"},
        {{"names", "--table", std::string(kKeyUsageFile) + ":Nope"}, "05a0\n"},
        {{"show"}, objects()},
        {{"show", "--json"}, objects()},
    };
    for (const auto &s : scenarios) {
        std::string shown;
        for (const std::string &arg : s.args) shown += " " + arg;
        SCOPED_TRACE("bitnames" + shown);
        const Result normal = run(s.args, s.input, -1, false);
        ASSERT_GT(normal.allocations, 0);
        ASSERT_NE(normal.status, 1) << normal.err;
        for (long k = 0; k <= normal.allocations; ++k) {
            for (const bool once : {true, false}) {
                SCOPED_TRACE("allocation " + std::to_string(k) + (once ? " alone" : " on"));
                const Result r = run(s.args, s.input, k, once);
                if (r.status != 1) {
                    EXPECT_EQ(r.status, normal.status);
                    EXPECT_EQ(r.out, normal.out);
                    EXPECT_EQ(r.err, normal.err);
                    continue;
                }
                // Whole lines of the right output, then nothing.
                EXPECT_TRUE(starts_with(normal.out, r.out)) << r.out;
                EXPECT_TRUE(r.out.empty() || r.out.back() == '\n') << r.out;
                // The messages a run would give, then one that says why it ended.
                const size_t last = r.err.rfind('\n', r.err.size() - 2);
                const std::string before =
                    last == std::string::npos ? "" : r.err.substr(0, last + 1);
                const std::string message = r.err.substr(before.size());
                EXPECT_TRUE(starts_with(normal.err, before)) << r.err;
                EXPECT_TRUE(starts_with(message, "bitnames: ")) << message;
                EXPECT_TRUE(ends_with(message, ": out of memory\n") ||
                            message == "bitnames: out of memory\n")
                    << message;
            }
        }
    }
}

// The C++ runtime's operator new takes its memory from the interposed
// malloc, from main on: a program written in C++ is swept whole, its
// std::bad_alloc caught where it reports running out, and what a static
// initialiser allocates before main never fails.
TEST(ToolAllocation, TheCxxRuntimesAllocationsAreSweptFromMainOn) {
#ifdef BITNAMES_INSTRUMENTED
    GTEST_SKIP() << "valgrind's own operator new passes the interposed malloc by";
#endif
    const char *probe = BITNAMES_INTERPOSED_NEW_PROBE;
    const Result normal = run({}, "", -1, false, probe);
    ASSERT_EQ(normal.status, 0) << normal.err;
    ASSERT_EQ(normal.out, "100 1000\n");
    for (long k = 0; k < normal.allocations; ++k) {
        for (const bool once : {true, false}) {
            SCOPED_TRACE("allocation " + std::to_string(k) + (once ? " alone" : " on"));
            const Result r = run({}, "", k, once, probe);
            if (k > 0 && r.status == 0) {  // stdout's buffer: stdio writes unbuffered
                EXPECT_EQ(r.out, normal.out);
                continue;
            }
            EXPECT_EQ(r.status, 1) << "the first allocation from main on is the string's";
            EXPECT_EQ(r.out, "");
            EXPECT_EQ(r.err, "interposed_new_probe: out of memory\n");
        }
    }
}

}  // namespace
