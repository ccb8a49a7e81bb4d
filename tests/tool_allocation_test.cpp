// The bitnames tool with every allocation of the process made to fail in
// turn, the C library's included: the k-th alone, and every one from the
// k-th on, for every k up to the number a run makes. Each run either does
// its job as if nothing happened (the C library absorbed the failure, as
// stdio does by writing unbuffered) or says "out of memory" in the tool's
// form, exits with 1, and has written only whole lines of the right output.

#include <fcntl.h>
#include <stdlib.h>
#include <sys/wait.h>
#include <unistd.h>

#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include <gtest/gtest.h>

namespace {

struct Result {
    int status = -1;
    std::string out, err;
    long allocations = 0;
};

std::string slurp(const std::string &path) {
    std::ifstream in(path, std::ios::binary);
    std::ostringstream text;
    text << in.rdbuf();
    return text.str();
}

// Runs the tool failing allocation k (none when k < 0), once or from then on.
Result run(const std::vector<std::string> &args, const std::string &input, long k, bool once) {
    const std::string stem = ::testing::TempDir() + "bitnames_alloc_" + std::to_string(getpid());
    const std::string in = stem + "_in", out = stem + "_out", err = stem + "_err",
                      count = stem + "_count";
    std::ofstream(in, std::ios::binary) << input;
    std::vector<std::string> argv_text{BITNAMES_FAILING_TOOL};
    argv_text.insert(argv_text.end(), args.begin(), args.end());
    std::vector<char *> argv;
    argv.reserve(argv_text.size() + 1);
    for (std::string &arg : argv_text) argv.push_back(arg.data());
    argv.push_back(nullptr);
    const pid_t child = fork();
    if (child == 0) {
        const struct {
            const std::string &path;
            int flags, fd;
        } redirects[] = {{in, O_RDONLY, 0},
                         {out, O_WRONLY | O_CREAT | O_TRUNC, 1},
                         {err, O_WRONLY | O_CREAT | O_TRUNC, 2}};
        for (const auto &r : redirects) {
            const int fd = open(r.path.c_str(), r.flags, 0600);
            if (fd < 0 || dup2(fd, r.fd) < 0) _exit(127);
            close(fd);
        }
        if (k >= 0) setenv("BITNAMES_FAIL_ALLOCATION", std::to_string(k).c_str(), 1);
        setenv("BITNAMES_FAIL_MODE", once ? "once" : "from", 1);
        setenv("BITNAMES_ALLOCATION_COUNT", count.c_str(), 1);
        execv(argv[0], argv.data());
        _exit(127);
    }
    Result r;
    int raw = 0;
    if (waitpid(child, &raw, 0) == child && WIFEXITED(raw)) r.status = WEXITSTATUS(raw);
    r.out = slurp(out);
    r.err = slurp(err);
    r.allocations = strtol(slurp(count).c_str(), nullptr, 10);
    for (const std::string &path : {in, out, err, count}) remove(path.c_str());
    return r;
}

bool starts_with(const std::string &text, const std::string &prefix) {
    return text.compare(0, prefix.size(), prefix) == 0;
}

bool ends_with(const std::string &text, const std::string &suffix) {
    return text.size() >= suffix.size() &&
           text.compare(text.size() - suffix.size(), suffix.size(), suffix) == 0;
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

}  // namespace
