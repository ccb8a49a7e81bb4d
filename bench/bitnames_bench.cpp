// Benchmarks of the three operations over the stand-in host, beside the plain
// lookup loop and the memcpy floor of a listing. Every case counts the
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
#include "baseline_lookup.h"
#include "bitnames_host/bit_string.h"
#include "bitnames_host/stream.h"
#include "failing_allocator.h"
#include "ratio_reporter.h"
#include "tables.h"

namespace {

using benchmark::Counter;
using benchmark::State;

// Counts the malloc, calloc and realloc calls of the timed loop.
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

// Both are called through this pointer, the module's operation directly.
using Lookup = int (*)(char *, BIT_STRING_BITNAME *);
const Lookup module_lookup = ASN1_BIT_STRING_num_asc;

// Seconds that `repeats` passes of lookup over every name take.
double time_lookups(Lookup lookup, std::vector<std::string> &names, BIT_STRING_BITNAME *tbl,
                    int repeats) {
    const auto start = std::chrono::steady_clock::now();
    for (int r = 0; r < repeats; ++r) {
        for (std::string &name : names) benchmark::DoNotOptimize(lookup(name.data(), tbl));
    }
    return std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
}

// Each iteration times the plain loop and the module over the same names,
// one right after the other, in alternating order; baseline_ratio is the
// median of their ratios (above 1: the module is faster), which a noisy
// machine moves far less than it moves either time. The time reported is the
// module's, per lookup.
void compare_lookups(State &state, BenchTable *table, std::vector<std::string> names) {
    BIT_STRING_BITNAME *tbl = table->entries.data();
    int repeats = 1;  // enough passes for a round of about 20 us
    while (time_lookups(baseline_lookup, names, tbl, repeats) < 20e-6 && repeats < (1 << 20)) {
        repeats *= 2;
    }
    std::vector<double> ratios;
    bool baseline_first = true;
    AllocationCount allocations(state);
    for (auto _ : state) {
        double baseline = 0, module = 0;
        if (baseline_first) baseline = time_lookups(baseline_lookup, names, tbl, repeats);
        module = time_lookups(module_lookup, names, tbl, repeats);
        if (!baseline_first) baseline = time_lookups(baseline_lookup, names, tbl, repeats);
        baseline_first = !baseline_first;
        ratios.push_back(baseline / module);
        state.SetIterationTime(module);
    }
    const auto middle = ratios.begin() + static_cast<std::ptrdiff_t>(ratios.size() / 2);
    std::nth_element(ratios.begin(), middle, ratios.end());
    state.counters["baseline_ratio"] = *middle;
    state.counters["time_per_lookup"] =
        Counter(static_cast<double>(names.size()) * repeats,
                Counter::kIsIterationInvariantRate | Counter::kInvert);
}

// Names spread over a large table: every short and long name of `count`
// entries at even steps, the last entry's, and a miss that starts like the
// table's names, so that no first-byte check rejects it for free.
std::vector<std::string> spread_names_and_a_miss(const BenchTable &table, size_t count) {
    const size_t size = table.entries.size() - 1;
    std::vector<std::string> names;
    for (size_t i = 0; i < count; ++i) {
        const BIT_STRING_BITNAME &entry = table.entries[i * (size - 1) / (count - 1)];
        names.emplace_back(entry.sname);
        names.emplace_back(entry.lname);
    }
    names.push_back(std::string(table.entries[0].sname, 1) + "NotInTheTable");
    return names;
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

void register_all(std::vector<NamedTable> &real, std::vector<NamedTable> &synthetic) {
    for (NamedTable &t : real) {
        benchmark::RegisterBenchmark(("num_asc/" + t.name).c_str(), compare_lookups, &t.table,
                                     every_name_and_misses(t.table))
            ->UseManualTime();
    }
    for (NamedTable &t : synthetic) {
        const size_t size = t.table.entries.size() - 1;
        std::vector<std::string> names =
            size <= 8 ? every_name_and_misses(t.table) : spread_names_and_a_miss(t.table, 16);
        benchmark::RegisterBenchmark(("num_asc/" + t.name).c_str(), compare_lookups, &t.table,
                                     std::move(names))
            ->UseManualTime();
    }
    BenchTable *key_usage = &real[0].table;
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
    std::vector<NamedTable> real;
    real.push_back({"key_usage", key_usage_table()});
    real.push_back({"crl_reasons", crl_reason_table()});
    real.push_back({"cert_type", cert_type_table()});
    std::vector<NamedTable> synthetic;
    for (size_t size : {8U, 64U, 1024U, 65536U}) {
        synthetic.push_back({"synthetic_" + std::to_string(size), synthetic_table(size)});
    }
    // Names that share their first bytes: the worst case for checks of a
    // name's first bytes.
    for (const char *prefix : {"ke", "keyU", "keyUsage", "keyUsageExtended"}) {
        for (size_t size : {8U, 256U, 1024U}) {
            synthetic.push_back(
                {"shared_prefix_" + std::to_string(strlen(prefix)) + "/" + std::to_string(size),
                 synthetic_table(size, prefix)});
        }
    }
    register_all(real, synthetic);
    benchmark::Initialize(&argc, argv);
    if (benchmark::ReportUnrecognizedArguments(argc, argv)) return 1;
    WithRatios<benchmark::ConsoleReporter> console(isatty(STDOUT_FILENO) != 0
                                                       ? benchmark::ConsoleReporter::OO_Defaults
                                                       : benchmark::ConsoleReporter::OO_Tabular);
    WithRatios<benchmark::JSONReporter> json;
    benchmark::RunSpecifiedBenchmarks(&console, &json);
    benchmark::Shutdown();
    return 0;
}
