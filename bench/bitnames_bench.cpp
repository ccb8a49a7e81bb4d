// Benchmarks of the three operations over the stand-in host, the lookup
// beside the plain loop and a listing beside the memcpy floor. Every case counts the
// allocations its operations make (allocs_per_op, which must be 0).

#include <stdint.h>
#include <string.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <string>
#include <vector>

#include <benchmark/benchmark.h>

#include "asn1.h"
#include "bitnames_host/bit_string.h"
#include "bitnames_host/stream.h"
#include "failing_allocator.h"
#include "plain_lookup.h"
#include "ratio_reporter.h"
#include "real_tables.h"
#include "tables.h"

namespace {

using benchmark::Counter;
using benchmark::State;

// Counts the allocations of the timed loop: malloc, calloc and realloc calls,
// and operator new's.
class AllocationCount {
  public:
    explicit AllocationCount(State &state) : state_(state) {}
    ~AllocationCount() {
        state_.counters["allocs_per_op"] =
            Counter(static_cast<double>(FailingAllocations::count()), Counter::kAvgIterations);
    }
    AllocationCount(const AllocationCount &) = delete;
    AllocationCount &operator=(const AllocationCount &) = delete;

  private:
    State &state_;
    FailingAllocations counting_{SIZE_MAX};
};

using Lookup = int (*)(char *, BIT_STRING_BITNAME *);

int plain_lookup(char *name, BIT_STRING_BITNAME *tbl) { return plain_num_asc(name, tbl); }

// Seconds that `repeats` passes of lookup over every name take. The compiler
// is not told which lookup it calls, so that the plain loop, whose code it
// sees, is called as the module is and not inlined into the timing loop.
double time_lookups(Lookup lookup, std::vector<std::string> &names, BIT_STRING_BITNAME *tbl,
                    int repeats) {
    benchmark::DoNotOptimize(lookup);
    const auto start = std::chrono::steady_clock::now();
    for (int r = 0; r < repeats; ++r) {
        for (std::string &name : names) benchmark::DoNotOptimize(lookup(name.data(), tbl));
    }
    return std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
}

// Each iteration times the plain loop and the module over the same names,
// one right after the other, in alternating order; plain_ratio is the median
// of their ratios (above 1: the module is faster), which a noisy machine
// moves far less than it moves either time. The time reported is the
// module's, per lookup.
void compare_lookups(State &state, BenchTable *table, std::vector<std::string> names) {
    BIT_STRING_BITNAME *tbl = table->entries.data();
    for (std::string &name : names) {
        if (ASN1_BIT_STRING_num_asc(name.data(), tbl) != plain_lookup(name.data(), tbl)) {
            state.SkipWithError(("the module and the plain loop differ on " + name).c_str());
            return;
        }
    }
    int repeats = 1;  // enough passes for a round of about 20 us
    while (time_lookups(plain_lookup, names, tbl, repeats) < 20e-6 && repeats < (1 << 20)) {
        repeats *= 2;
    }
    std::vector<double> ratios;
    ratios.reserve(static_cast<size_t>(state.max_iterations));  // no growth while counted
    bool plain_first = true;
    {
        AllocationCount allocations(state);
        for (auto _ : state) {
            double plain = 0, module = 0;
            if (plain_first) plain = time_lookups(plain_lookup, names, tbl, repeats);
            module = time_lookups(ASN1_BIT_STRING_num_asc, names, tbl, repeats);
            if (!plain_first) plain = time_lookups(plain_lookup, names, tbl, repeats);
            plain_first = !plain_first;
            ratios.push_back(plain / module);
            state.SetIterationTime(module);
        }
    }
    const auto middle = ratios.begin() + static_cast<std::ptrdiff_t>(ratios.size() / 2);
    std::nth_element(ratios.begin(), middle, ratios.end());
    state.counters["plain_ratio"] = *middle;
    state.counters["time_per_lookup"] =
        Counter(static_cast<double>(names.size()) * repeats,
                Counter::kIsIterationInvariantRate | Counter::kInvert);
}

void set_asc(State &state, BenchTable *table, bool with_bit_string) {
    std::string name = "keyAgreement";
    ASN1_BIT_STRING *bs = with_bit_string ? ASN1_BIT_STRING_new() : nullptr;
    ASN1_BIT_STRING_set_asc(bs, name.data(), 1, table->entries.data());  // grown before timing
    {
        AllocationCount allocations(state);
        for (auto _ : state) {
            benchmark::DoNotOptimize(
                ASN1_BIT_STRING_set_asc(bs, name.data(), 1, table->entries.data()));
        }
    }
    ASN1_BIT_STRING_free(bs);
}

enum class Sink { kMemory, kNull, kMemcpyFloor };

void name_print(State &state, BenchTable *table, std::vector<unsigned char> value, Sink sink) {
    constexpr int kIndent = 4;
    ASN1_BIT_STRING *bs = ASN1_BIT_STRING_from_octets(value.data(), static_cast<int>(value.size()));
    BIO *memory = BIO_new_mem();
    ASN1_BIT_STRING_name_print(memory, bs, table->entries.data(), kIndent);
    const char *line = nullptr;
    size_t length = 0;
    BIO_mem_contents(memory, &line, &length);
    const std::string finished(line, length);
    BIO *out = sink == Sink::kNull ? BIO_new_null() : memory;
    char copy[512];
    {
        AllocationCount allocations(state);
        for (auto _ : state) {
            if (sink == Sink::kMemcpyFloor) {
                memcpy(copy, finished.data(), finished.size());
                benchmark::DoNotOptimize(copy);
                benchmark::ClobberMemory();
                continue;
            }
            if (sink == Sink::kMemory) BIO_reset(out);
            benchmark::DoNotOptimize(
                ASN1_BIT_STRING_name_print(out, bs, table->entries.data(), kIndent));
        }
    }
    state.SetBytesProcessed(state.iterations() * static_cast<int64_t>(finished.size()));
    if (out != memory) BIO_free(out);
    BIO_free(memory);
    ASN1_BIT_STRING_free(bs);
}

struct NamedTable {
    std::string name;
    BenchTable table;
};

void register_all(std::vector<NamedTable> &tables, BenchTable *key_usage) {
    for (NamedTable &t : tables) {
        // Large tables: the names of 16 entries spread over the table.
        const size_t count = t.table.entries.size() - 1 <= 64 ? SIZE_MAX : 16;
        benchmark::RegisterBenchmark(("num_asc/" + t.name).c_str(), compare_lookups, &t.table,
                                     names_and_misses(t.table, count))
            ->UseManualTime();
    }
    benchmark::RegisterBenchmark("set_asc/key_usage/null_bit_string", set_asc, key_usage, false);
    benchmark::RegisterBenchmark("set_asc/key_usage/bit_string", set_asc, key_usage, true);

    const struct {
        const char *name;
        std::vector<unsigned char> value;
    } values[] = {{"no_bit", {}}, {"one_bit", {0x08}}, {"all_bits", {0xff, 0x80}}};
    for (const auto &v : values) {
        const std::string prefix = std::string("name_print/key_usage/") + v.name;
        benchmark::RegisterBenchmark((prefix + "/memcpy_floor").c_str(), name_print, key_usage,
                                     v.value, Sink::kMemcpyFloor);
        benchmark::RegisterBenchmark((prefix + "/memory_stream").c_str(), name_print, key_usage,
                                     v.value, Sink::kMemory);
        benchmark::RegisterBenchmark((prefix + "/null_stream").c_str(), name_print, key_usage,
                                     v.value, Sink::kNull);
    }
}

}  // namespace

int main(int argc, char **argv) {
    std::vector<NamedTable> tables;
    for (const RealTable &t : real_tables()) tables.push_back({t.name, table_copy(t.tbl)});
    for (size_t size : {8U, 64U, 1024U, 65536U}) {
        tables.push_back({"synthetic/" + std::to_string(size), synthetic_table(size)});
    }
    // Names that share their first bytes, misses included: the worst case for
    // a check of a name's first bytes.
    for (const char *prefix : {"ke", "keyU", "keyUsage", "keyUsageExtended"}) {
        for (size_t size : {8U, 256U, 1024U}) {
            tables.push_back(
                {"alike_" + std::to_string(strlen(prefix)) + "/" + std::to_string(size),
                 synthetic_table(size, prefix)});
        }
    }
    BenchTable key_usage = table_copy(real_tables()[0].tbl);
    register_all(tables, &key_usage);
    // The JSON reporter needs a file; without --benchmark_out, the console alone.
    bool to_file = false;
    for (int i = 1; i < argc; ++i)
        to_file = to_file || strncmp(argv[i], "--benchmark_out=", 16) == 0;
    benchmark::Initialize(&argc, argv);
    if (benchmark::ReportUnrecognizedArguments(argc, argv)) return 1;
    WithRatios<benchmark::ConsoleReporter> console(isatty(STDOUT_FILENO) != 0
                                                       ? benchmark::ConsoleReporter::OO_Defaults
                                                       : benchmark::ConsoleReporter::OO_Tabular);
    WithRatios<benchmark::JSONReporter> json;
    benchmark::RunSpecifiedBenchmarks(&console, to_file ? &json : nullptr);
    benchmark::Shutdown();
    return 0;
}
