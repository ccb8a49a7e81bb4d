// The show benchmark: `bitnames show --json FILE` against another program
// doing the same job (the floor, floor_show.c, or the asn1crypto peer,
// show_peer.py), run as `OTHER [ARG...] FILE`. The two outputs are checked
// byte for byte first; then the two run in alternating rounds, writing to
// /dev/null, and each one's least CPU time over its rounds gives the ratio
// (bitnames' over the other's: above 1, bitnames is the slower).
//
//   bitnames_show_bench TOOL FILE ROUNDS OTHER [ARG...]
//
// ROUNDS 0 compares the outputs only. OTHER may be another build of
// bitnames, run as `OTHER show --json FILE`, to time a change against the
// tool before it.

#include <stdio.h>
#include <stdlib.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <string>
#include <vector>

#include "child_process.h"

namespace {

// The first line where a and b differ, from 1, with both lines.
void show_difference(const std::string &a, const std::string &b, const char *other) {
    size_t line = 1, start = 0;
    const size_t n = std::min(a.size(), b.size());
    size_t at = 0;
    while (at < n && a[at] == b[at]) {
        if (a[at] == '\n') line++, start = at + 1;
        at++;
    }
    const auto line_of = [start](const std::string &s) {
        const size_t end = s.find('\n', start);
        return s.substr(start, end == std::string::npos ? std::string::npos : end - start);
    };
    fprintf(stderr, "the outputs differ at line %zu:\n  bitnames: %s\n  %s: %s\n", line,
            line_of(a).c_str(), other, line_of(b).c_str());
}

double median(std::vector<double> values) {
    std::sort(values.begin(), values.end());
    return values[values.size() / 2];
}

}  // namespace

int main(int argc, char **argv) {
    if (argc < 5) {
        fputs("usage: bitnames_show_bench TOOL FILE ROUNDS OTHER [ARG...]\n", stderr);
        return 2;
    }
    const std::string file = argv[2];
    const int rounds = static_cast<int>(strtol(argv[3], nullptr, 10));
    const std::vector<std::string> tool{argv[1], "show", "--json", file};
    std::vector<std::string> other(argv + 4, argv + argc);
    // The other is named by its last argument that is a file: the program,
    // or the script an interpreter runs.
    std::string other_name = other[0];
    for (const std::string &arg : other) {
        struct stat status {};
        if (stat(arg.c_str(), &status) == 0 && S_ISREG(status.st_mode)) other_name = arg;
    }
    // Another build of the tool is named by its whole path, and "other" in
    // the ratio.
    std::string ratio_name = "other";
    if (other_name.substr(other_name.rfind('/') + 1) != tool[0].substr(tool[0].rfind('/') + 1)) {
        other_name = other_name.substr(other_name.rfind('/') + 1);
        ratio_name = other_name;
    }
    other.push_back(file);

    const std::string stem = "/tmp/bitnames_show_bench_" + std::to_string(getpid());
    const std::string tool_out = stem + "_bitnames", other_out = stem + "_other";
    if (bench::timed_run(tool, "/dev/null", tool_out) < 0) {
        fprintf(stderr, "bitnames show --json %s failed\n", file.c_str());
        return 1;
    }
    if (bench::timed_run(other, "/dev/null", other_out) < 0) {
        fprintf(stderr, "%s %s failed\n", other_name.c_str(), file.c_str());
        return 1;
    }
    const std::string shown = bench::slurp(tool_out), expected = bench::slurp(other_out);
    if (shown != expected) {
        show_difference(shown, expected, other_name.c_str());
        fprintf(stderr, "(%s, %s)\n", tool_out.c_str(), other_out.c_str());
        return 1;
    }
    remove(tool_out.c_str());
    remove(other_out.c_str());
    printf("%s: %zu lines of bitnames show --json and %s, byte-identical\n", file.c_str(),
           static_cast<size_t>(std::count(expected.begin(), expected.end(), '\n')),
           other_name.c_str());
    if (rounds <= 0) return 0;

    struct stat status {};
    const double megabytes =
        stat(file.c_str(), &status) == 0 ? static_cast<double>(status.st_size) * 1e-6 : 0;
    std::vector<double> tool_times, other_times, ratios;
    for (int round = 0; round < rounds; ++round) {
        // Alternate which goes first, so that neither always runs warm.
        double t = 0, o = 0;
        if (round % 2 == 0) {
            t = bench::timed_run(tool, "/dev/null", "/dev/null");
            o = bench::timed_run(other, "/dev/null", "/dev/null");
        } else {
            o = bench::timed_run(other, "/dev/null", "/dev/null");
            t = bench::timed_run(tool, "/dev/null", "/dev/null");
        }
        if (t < 0 || o < 0) {
            fputs("a timed run failed\n", stderr);
            return 1;
        }
        printf("round %d: bitnames %.3f s, %s %.3f s of CPU time\n", round + 1, t,
               other_name.c_str(), o);
        tool_times.push_back(t);
        other_times.push_back(o);
        ratios.push_back(t / o);
    }
    const double t = *std::min_element(tool_times.begin(), tool_times.end());
    const double o = *std::min_element(other_times.begin(), other_times.end());
    printf(
        "least CPU time of %d rounds: bitnames %.3f s (%.0f MB/s), %s %.3f s (%.0f MB/s); "
        "bitnames/%s %.3g (the rounds' ratios: median %.3g, %.3g to %.3g)\n",
        rounds, t, megabytes / t, other_name.c_str(), o, megabytes / o, ratio_name.c_str(), t / o,
        median(ratios), *std::min_element(ratios.begin(), ratios.end()),
        *std::max_element(ratios.begin(), ratios.end()));
    return 0;
}
