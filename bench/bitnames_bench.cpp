// Benchmarks of the three operations over the stand-in host, beside the plain
// lookup loop and the memcpy floor of a listing. Every case counts the
// allocations its operations make (allocs_per_op, which must be 0).

#include <stdint.h>
#include <string.h>
#include <unistd.h>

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

// One iteration looks up every short and long name of the table and two
// misses; the time is per lookup.
void lookup_every_name(State &state, BenchTable *table, Lookup lookup) {
    std::vector<std::string> names = every_name_and_misses(*table);
    AllocationCount allocations(state);
    for (auto _ : state) {
        for (std::string &name : names)
            benchmark::DoNotOptimize(lookup(name.data(), table->entries.data()));
    }
    state.SetItemsProcessed(state.iterations() * static_cast<int64_t>(names.size()));
    state.counters["time_per_lookup"] = Counter(
        static_cast<double>(names.size()), Counter::kIsIterationInvariantRate | Counter::kInvert);
}

// One lookup of a name that sits at `position` of the table (or a miss,
// which scans it all); the time is also given per entry scanned.
void lookup_in_synthetic(State &state, BenchTable *table, Lookup lookup, const char *position) {
    const size_t size = table->entries.size() - 1;
    size_t scanned = size;
    // The miss starts like the first short name, so no table rejects it for free.
    std::string name = std::string(table->entries[0].sname, 2) + "NotInTheTable";
    if (strcmp(position, "miss") != 0) {
        const size_t at = strcmp(position, "start") == 0    ? 0
                          : strcmp(position, "middle") == 0 ? size / 2
                                                            : size - 1;
        name = table->entries[at].lname;  // the long name: both names of the entry are compared
        scanned = at + 1;
    }
    AllocationCount allocations(state);
    for (auto _ : state) benchmark::DoNotOptimize(lookup(name.data(), table->entries.data()));
    state.counters["time_per_entry"] = Counter(
        static_cast<double>(scanned), Counter::kIsIterationInvariantRate | Counter::kInvert);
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
        const std::string prefix = "num_asc/" + t.name;
        benchmark::RegisterBenchmark((prefix + "/baseline").c_str(), lookup_every_name, &t.table,
                                     baseline_lookup);
        benchmark::RegisterBenchmark((prefix + "/module").c_str(), lookup_every_name, &t.table,
                                     module_lookup);
    }
    for (NamedTable &t : synthetic) {
        for (const char *position : {"start", "middle", "end", "miss"}) {
            const std::string prefix = "num_asc/" + t.name + "/" + position;
            benchmark::RegisterBenchmark((prefix + "/baseline").c_str(), lookup_in_synthetic,
                                         &t.table, baseline_lookup, position);
            benchmark::RegisterBenchmark((prefix + "/module").c_str(), lookup_in_synthetic,
                                         &t.table, module_lookup, position);
        }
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
    synthetic.push_back({"shared_prefix_1024", synthetic_table(1024, "key")});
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
