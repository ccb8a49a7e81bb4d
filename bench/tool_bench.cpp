// The tool benchmark: `bitnames names` and `bitnames value` over a million
// lines, against the plain C floor (floor_tool.c) doing the same job, or
// against another build of the tool. The two outputs are checked byte for
// byte first; then the two programs run in alternating rounds, each reading
// the same file and writing to /dev/null. The median of each round's ratio
// is reported (tool CPU time over the other's: below 1, the tool is the
// faster), with lines per CPU second, and each one's least CPU time with
// their ratio.
//
//   bitnames_tool_bench TOOL OTHER [ROUNDS]
//   bitnames_tool_bench --inputs DIR
//
// --inputs writes the two inputs, DIR/names.in and DIR/value.in, and times
// nothing: for a run under another program (callgrind counts instructions).

#include <stdio.h>
#include <stdlib.h>
#include <unistd.h>

#include <algorithm>
#include <fstream>
#include <string>
#include <vector>

#include "child_process.h"

namespace {

using bench::slurp;
using bench::timed_run;

constexpr size_t kLines = 1000000;

const char *const kLongNames[] = {"Digital Signature", "Content Commitment", "Key Encipherment",
                                  "Data Encipherment", "Key Agreement",      "Certificate Sign",
                                  "CRL Sign",          "Encipher Only",      "Decipher Only"};

// The minimal content octets of the key-usage bits in mask, as hex.
std::string content_hex(unsigned mask) {
    unsigned char bits[2] = {0, 0};
    for (unsigned bit = 0; bit < 9; ++bit) {
        if ((mask >> bit & 1) != 0) bits[bit / 8] |= static_cast<unsigned char>(0x80 >> (bit % 8));
    }
    const size_t used = bits[1] != 0 ? 2 : bits[0] != 0 ? 1 : 0;
    unsigned unused = 0;
    while (used > 0 && (bits[used - 1] & (1u << unused)) == 0) ++unused;
    char hex[8];
    std::string out;
    snprintf(hex, sizeof hex, "%02x", unused);
    out += hex;
    for (size_t i = 0; i < used; ++i) {
        snprintf(hex, sizeof hex, "%02x", bits[i]);
        out += hex;
    }
    return out;
}

// Every key-usage value in turn, the odd ones as whole DER encodings.
std::string values_input() {
    std::string input;
    for (size_t line = 0; line < kLines; ++line) {
        const unsigned mask = static_cast<unsigned>(line * 7 % 512);
        const std::string content = content_hex(mask);
        if (line % 2 != 0) {
            char header[24];
            snprintf(header, sizeof header, "03%02zx", content.size() / 2);
            input += header;
        }
        input += content + "\n";
    }
    return input;
}

// Lists of long names, as names writes them.
std::string lists_input() {
    std::string input;
    for (size_t line = 0; line < kLines; ++line) {
        const unsigned mask = static_cast<unsigned>(line * 7 % 512);
        std::string list;
        for (unsigned bit = 0; bit < 9; ++bit) {
            if ((mask >> bit & 1) == 0) continue;
            if (!list.empty()) list += ", ";
            list += kLongNames[bit];
        }
        input += list + "\n";
    }
    return input;
}

double median(std::vector<double> values) {
    std::sort(values.begin(), values.end());
    return values[values.size() / 2];
}

// The other program's name in the report: its file's name, or its whole
// path when that is the tool's file name too (another build of the tool).
std::string name_of(const std::string &other, const std::string &tool) {
    const auto base = [](const std::string &path) { return path.substr(path.rfind('/') + 1); };
    return base(other) == base(tool) ? other : base(other);
}

// Compares and times one command; returns false when the outputs differ.
bool measure(const char *command, const std::string &tool, const std::string &floor,
             const std::string &input, int rounds) {
    const std::string stem = "/tmp/bitnames_tool_bench_" + std::to_string(getpid());
    const std::string in = stem + "_in", tool_out = stem + "_tool", floor_out = stem + "_floor";
    std::ofstream(in, std::ios::binary) << input;
    const std::vector<std::string> tool_args{tool, command}, floor_args{floor, command};
    const std::string other = name_of(floor, tool);
    const bool same = timed_run(tool_args, in, tool_out) >= 0 &&
                      timed_run(floor_args, in, floor_out) >= 0 &&
                      slurp(tool_out) == slurp(floor_out);
    if (!same) {
        fprintf(stderr, "%s: the tool's output differs from %s's (%s, %s)\n", command,
                other.c_str(), tool_out.c_str(), floor_out.c_str());
        return false;
    }
    std::vector<double> tool_times, floor_times, ratios;
    for (int round = 0; round < rounds; ++round) {
        // Alternate which goes first, so that neither always runs warm.
        double t = 0, f = 0;
        if (round % 2 == 0) {
            t = timed_run(tool_args, in, "/dev/null");
            f = timed_run(floor_args, in, "/dev/null");
        } else {
            f = timed_run(floor_args, in, "/dev/null");
            t = timed_run(tool_args, in, "/dev/null");
        }
        if (t < 0 || f < 0) {
            fprintf(stderr, "%s: a timed run failed\n", command);
            return false;
        }
        tool_times.push_back(t);
        floor_times.push_back(f);
        ratios.push_back(t / f);
    }
    const double lines = static_cast<double>(kLines);
    const double least_tool = *std::min_element(tool_times.begin(), tool_times.end());
    const double least_other = *std::min_element(floor_times.begin(), floor_times.end());
    printf(
        "tool %-5s %zu lines: bitnames %.2f M lines/s, %s %.2f M lines/s, "
        "bitnames/other time %.2f (min %.2f, max %.2f, %d rounds); "
        "least CPU time %.3f s and %.3f s, ratio %.3f\n",
        command, kLines, lines / median(tool_times) * 1e-6, other.c_str(),
        lines / median(floor_times) * 1e-6, median(ratios),
        *std::min_element(ratios.begin(), ratios.end()),
        *std::max_element(ratios.begin(), ratios.end()), rounds, least_tool, least_other,
        least_tool / least_other);
    for (const std::string &path : {in, tool_out, floor_out}) remove(path.c_str());
    return true;
}

}  // namespace

int main(int argc, char **argv) {
    if (argc == 3 && std::string(argv[1]) == "--inputs") {
        const std::string dir = argv[2];
        std::ofstream(dir + "/names.in", std::ios::binary) << values_input();
        std::ofstream(dir + "/value.in", std::ios::binary) << lists_input();
        return 0;
    }
    if (argc < 3) {
        fputs("usage: bitnames_tool_bench TOOL OTHER [ROUNDS]\n", stderr);
        fputs("       bitnames_tool_bench --inputs DIR\n", stderr);
        return 2;
    }
    const int rounds = argc > 3 ? static_cast<int>(strtol(argv[3], nullptr, 10)) : 11;
    const bool names = measure("names", argv[1], argv[2], values_input(), rounds);
    const bool value = measure("value", argv[1], argv[2], lists_input(), rounds);
    return names && value ? 0 : 1;
}
