// The bitnames tool, run as a user runs it: arguments, standard input,
// standard output and error, exit status.

#include <fcntl.h>
#include <stdio.h>
#include <stdlib.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <fstream>
#include <initializer_list>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "bitnames/x509_tables.h"
#include "bitnames_version.h"

namespace {

struct Result {
    int status = -1;
    std::string out;
    std::string err;
};

std::string slurp(const std::string &path) {
    std::string text;
    FILE *fp = fopen(path.c_str(), "rb");
    if (fp == nullptr) return text;
    char buffer[4096];
    for (size_t n; (n = fread(buffer, 1, sizeof buffer, fp)) > 0;) text.append(buffer, n);
    fclose(fp);
    return text;
}

// Runs the tool with args and input on standard input; stdout may be sent
// elsewhere (/dev/full) instead of being collected.
// A non-zero address_space limits the tool's memory.
Result run(const std::vector<std::string> &args, const std::string &input = "",
           const std::string &stdout_to = "", rlim_t address_space = 0) {
    // ctest runs each test in a process of its own, side by side.
    const std::string stem = ::testing::TempDir() + "bitnames_" + std::to_string(getpid());
    const std::string in = stem + "_in", out = stem + "_out", err = stem + "_err";
    std::ofstream(in, std::ios::binary) << input;
    std::vector<std::string> argv_text{BITNAMES_TOOL};
    argv_text.insert(argv_text.end(), args.begin(), args.end());
    std::vector<char *> argv;
    argv.reserve(argv_text.size() + 1);
    for (std::string &arg : argv_text) argv.push_back(arg.data());
    argv.push_back(nullptr);

    const pid_t child = fork();
    if (child == 0) {
        const struct {
            const std::string &path;
            int flags;
            int fd;
        } redirects[] = {
            {in, O_RDONLY, STDIN_FILENO},
            {stdout_to.empty() ? out : stdout_to, O_WRONLY | O_CREAT | O_TRUNC, STDOUT_FILENO},
            {err, O_WRONLY | O_CREAT | O_TRUNC, STDERR_FILENO},
        };
        for (const auto &r : redirects) {
            const int fd = open(r.path.c_str(), r.flags, 0600);
            if (fd < 0 || dup2(fd, r.fd) < 0) _exit(127);
            close(fd);
        }
        const struct rlimit limit = {address_space, address_space};
        if (address_space != 0 && setrlimit(RLIMIT_AS, &limit) != 0) _exit(127);
        execv(argv[0], argv.data());
        _exit(127);
    }
    int raw = 0;
    Result r;
    if (child > 0 && waitpid(child, &raw, 0) == child && WIFEXITED(raw)) {
        r.status = WEXITSTATUS(raw);
    }
    r.out = stdout_to.empty() ? slurp(out) : "";
    r.err = slurp(err);
    for (const std::string &path : {in, out, err}) remove(path.c_str());
    return r;
}

TEST(Tool, ReadsValuesAsPeopleCopyThem) {
    const std::string long_value = "00" + std::string(400, '0') + "80";    // bit 1600
    const std::string long_der = "038190" + std::string(286, '0') + "80";  // 144 content octets
    const struct {
        std::vector<std::string> args;
        std::string out;
        std::string err;  // a fragment of standard error; "" for none at all
    } cases[] = {
        {{"names", "05a0"}, "Digital Signature, Key Encipherment\n", ""},
        {{"names", "05 a0"}, "Digital Signature, Key Encipherment\n", ""},
        {{"names", "05:a0"}, "Digital Signature, Key Encipherment\n", ""},
        {{"names", "0x05A0"}, "Digital Signature, Key Encipherment\n", ""},
        {{"names", "00"}, "\n", ""},
        {{"names", "0780"}, "Digital Signature\n", ""},
        {{"names", "070600"}, "Certificate Sign, CRL Sign\n", ""},  // not minimal: accepted
        {{"names", "0007"}, "Certificate Sign, CRL Sign, Encipher Only\n", ""},
        {{"names", "070080"}, "Decipher Only\n", ""},
        {{"names", "05a0", "0780"}, "Digital Signature, Key Encipherment\nDigital Signature\n", ""},
        {{"--der", "names", "030205a0"}, "Digital Signature, Key Encipherment\n", ""},
        {{"--der", "names", "03 02 01 86"}, "Digital Signature, Certificate Sign, CRL Sign\n", ""},
        {{"--der", "names", long_der}, "\n", "bit 1136 is set but has no name"},
        {{"names", "00ffc0"},
         "Digital Signature, Content Commitment, Key Encipherment, Data Encipherment, Key "
         "Agreement, Certificate Sign, CRL Sign, Encipher Only, Decipher Only\n",
         "bit 9 is set but has no name"},
        {{"names", long_value}, "\n", "bit 1600 is set but has no name"},
        {{"-t", "crl-reasons", "names", "0780"}, "Unused\n", ""},
        {{"-t", "crl-reasons", "names", "0360"}, "Key Compromise, CA Compromise\n", ""},
        {{"-t", "crl-reasons", "names", "070080"}, "AA Compromise\n", ""},
        {{"-t", "cert-type", "names", "01fe"},
         "SSL Client, SSL Server, S/MIME, Object Signing, Reserved, SSL CA, S/MIME CA\n",
         ""},
        {{"value", "digitalSignature,keyEncipherment"}, "05a0\n", ""},
        {{"value", "Digital", "Signature,", "Key", "Encipherment"}, "05a0\n", ""},
        {{"value", " keyCertSign ,  cRLSign "}, "0106\n", ""},
        {{"value", "nonRepudiation"}, "0640\n", ""},
        {{"value", "contentCommitment"}, "0640\n", ""},
        {{"value", "decipherOnly"}, "070080\n", ""},
        {{"value", ""}, "00\n", ""},
        {{"--der", "value", "keyEncipherment"}, "03020520\n", ""},
        {{"--der", "value", ""}, "030100\n", ""},
        {{"-t", "cert-type", "value", "sslCA,S/MIME"}, "0224\n", ""},
    };
    for (const auto &c : cases) {
        std::string row;
        for (const std::string &arg : c.args) row += " " + arg.substr(0, 40);
        SCOPED_TRACE("bitnames" + row);
        const Result r = run(c.args);
        EXPECT_EQ(r.status, 0) << r.err;
        EXPECT_EQ(r.out, c.out);
        if (c.err.empty()) {
            EXPECT_EQ(r.err, "");
        } else {
            EXPECT_NE(r.err.find(c.err), std::string::npos) << r.err;
        }
    }
}

TEST(Tool, RefusesBadInputWithItsReason) {
    const std::string huge_name(5000, 'x');
    const struct {
        std::vector<std::string> args;
        std::string why;
    } cases[] = {
        {{"names", "5a0"}, "an odd number of hex digits"},
        {{"names", "05g0"}, "'g' is not a hex digit"},
        {{"names", ""}, "no hex digits"},
        {{"names", "0 5a0"}, "a separator splits an octet"},
        {{"names", "08ff"}, "8 unused bits (at most 7)"},
        {{"names", "05"}, "5 unused bits but no bit octets"},
        {{"names", "0781"}, "the 7 unused bits are not zero"},
        {{"--der", "names", "040205a0"}, "tag 04 is not a BIT STRING"},
        {{"--der", "names", "230205a0"}, "the constructed form is not DER"},
        {{"--der", "names", "030305a0"}, "the length says 3 octets but 2 follow"},
        {{"--der", "names", "030105a0"}, "the length says 1 octets but 2 follow"},
        {{"--der", "names", "03810205a0"}, "a length of 2 in the long form"},
        {{"--der", "names", "0382000205a0"}, "a length with a leading zero octet"},
        {{"--der", "names", "038905a0"}, "a length of 9 octets"},
        {{"--der", "names", "0380"}, "an indefinite length is not DER"},
        {{"--der", "names", "0300"}, "empty: no unused-bits octet"},
        {{"--der", "names", "03"}, "too short for a tag and a length"},
        {{"value", "keyCertSign,nope"}, "name \"nope\": not a key-usage bit"},
        {{"value", "keycertsign"}, "name \"keycertsign\": not a key-usage bit"},
        {{"value", huge_name}, "name \"" + std::string(60, 'x') + "...\": not a key-usage bit"},
        {{"value", "digitalSignature,,keyCertSign"}, "an empty name between commas"},
        {{"value", "digitalSignature,"}, "an empty name between commas"},
        {{"-t", "crl-reasons", "value", "keyCertSign"}, "not a crl-reasons bit"},
        {{"frob"}, "command \"frob\": not one of names, value, list"},
        {{"-t", "nope", "list"}, "type \"nope\": not one of"},
        {{"-t"}, "-t needs a TYPE"},
        {{"--nope", "names"}, "option \"--nope\": unknown"},
        {{"list", "extra"}, "list takes no arguments"},
        {{}, "usage: bitnames"},
    };
    for (const auto &c : cases) {
        std::string row;
        for (const std::string &arg : c.args) row += " " + arg.substr(0, 40);
        SCOPED_TRACE("bitnames" + row);
        const Result r = run(c.args);
        EXPECT_EQ(r.status, 2);
        EXPECT_EQ(r.out, "");
        EXPECT_NE(r.err.find(c.why), std::string::npos) << r.err;
        EXPECT_LT(r.err.size(), 400u) << "a message of sane length";
    }
}

// Every combination of the bits of each type: the names line of a value is
// the input of value, which gives a value whose names line is the same.
TEST(Tool, NamesAndValuesRoundTripForEveryCombinationOfBits) {
    const struct {
        const char *type;
        const BIT_STRING_BITNAME *tbl;
    } types[] = {
        {"key-usage", bitnames_key_usage},
        {"crl-reasons", bitnames_crl_reasons},
        {"cert-type", bitnames_cert_type},
    };
    for (const auto &t : types) {
        SCOPED_TRACE(t.type);
        size_t bits = 0;
        while (t.tbl[bits].lname != nullptr) ++bits;
        std::string lines;
        for (unsigned mask = 0; mask < 1u << bits; ++mask) {
            std::string line;
            for (size_t i = 0; i < bits; ++i) {
                if ((mask >> i & 1) == 0) continue;
                if (!line.empty()) line += ", ";
                line += t.tbl[i].lname;
            }
            lines += line + "\n";
        }
        const Result values = run({"-t", t.type, "value"}, lines);
        ASSERT_EQ(values.status, 0) << values.err;
        const Result names = run({"-t", t.type, "names"}, values.out);
        ASSERT_EQ(names.status, 0) << names.err;
        EXPECT_EQ(names.out, lines);
        EXPECT_EQ(names.err, "");
    }
}

TEST(Tool, AFailedWriteExitsWithOne) {
    for (const auto &args :
         {std::vector<std::string>{"names", "05a0"},
          std::vector<std::string>{"value", "keyCertSign"}, std::vector<std::string>{"list"},
          std::vector<std::string>{"--help"}, std::vector<std::string>{"--version"}}) {
        SCOPED_TRACE(args[0]);
        const Result r = run(args, "", "/dev/full");
        EXPECT_EQ(r.status, 1);
        EXPECT_NE(r.err.find("cannot write the output"), std::string::npos) << r.err;
    }
}

TEST(Tool, RunningOutOfMemoryExitsWithOne) {
#ifdef BITNAMES_SANITIZED
    GTEST_SKIP() << "a sanitizer's runtime needs more address space than the limit leaves";
#endif
    const std::string huge_value = "00" + std::string(size_t{64} << 20, 'f');  // 64 MiB
    for (const auto &args :
         {std::vector<std::string>{"names"}, std::vector<std::string>{"value"}}) {
        SCOPED_TRACE(args[0]);
        const Result r = run(args, huge_value + "\n", "", rlim_t{32} << 20);
        EXPECT_EQ(r.status, 1);
        EXPECT_EQ(r.err, "bitnames: out of memory\n");
    }
}

TEST(Tool, HelpSaysWhatEachCommandTakes) {
    const Result r = run({"--help"});
    EXPECT_EQ(r.status, 0);
    for (const char *word : {"names", "value", "list", "--der", "-t TYPE", "crl-reasons",
                             "cert-type", "bitnames names 05a0", "Exit status"}) {
        EXPECT_NE(r.out.find(word), std::string::npos) << word;
    }
}

TEST(Tool, VersionIsTheProjectVersion) {
    const Result r = run({"--version"});
    EXPECT_EQ(r.status, 0);
    EXPECT_EQ(r.out, "bitnames " BITNAMES_VERSION "\n");
}

}  // namespace
