// The module's own cost: the listing and the write by name over a host whose
// operations do next to nothing (idle_host.cpp). Beside the same cases over
// the stand-in host in bitnames_bench, it splits a listing's time into the
// module's share and the host's.

#include <string>

#include <benchmark/benchmark.h>

#include "asn1.h"
#include "bitnames/x509_tables.h"
#include "idle_host.h"
#include "tables.h"

namespace {

using benchmark::State;

void name_print(State &state, BenchTable *table, uint64_t bits) {
    ASN1_BIT_STRING bs{bits};
    BIO out{0};
    for (auto _ : state) {
        benchmark::DoNotOptimize(ASN1_BIT_STRING_name_print(&out, &bs, table->entries.data(), 4));
    }
    benchmark::DoNotOptimize(out.writes);
}

void set_asc(State &state, BenchTable *table, bool with_bit_string) {
    std::string name = "keyAgreement";
    ASN1_BIT_STRING bs{0};
    for (auto _ : state) {
        benchmark::DoNotOptimize(ASN1_BIT_STRING_set_asc(with_bit_string ? &bs : nullptr,
                                                         name.data(), 1, table->entries.data()));
    }
}

}  // namespace

int main(int argc, char **argv) {
    BenchTable key_usage = table_copy(bitnames_key_usage);
    // The bit numbers of the key-usage table are 0 to 8: one bit, or all nine.
    const struct {
        const char *name;
        uint64_t bits;
    } values[] = {{"no_bit", 0}, {"one_bit", uint64_t{1} << 4}, {"all_bits", 0x1ff}};
    for (const auto &v : values) {
        benchmark::RegisterBenchmark(
            (std::string("name_print/key_usage/") + v.name + "/idle_host").c_str(), name_print,
            &key_usage, v.bits);
    }
    benchmark::RegisterBenchmark("set_asc/key_usage/null_bit_string/idle_host", set_asc, &key_usage,
                                 false);
    benchmark::RegisterBenchmark("set_asc/key_usage/bit_string/idle_host", set_asc, &key_usage,
                                 true);
    benchmark::Initialize(&argc, argv);
    if (benchmark::ReportUnrecognizedArguments(argc, argv)) return 1;
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
