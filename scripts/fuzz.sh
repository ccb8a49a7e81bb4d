#!/usr/bin/env bash
# Builds the fuzzers (clang, ASan+UBSan) and runs each for the given number of
# seconds (default 60), starting from its committed corpus: bitnames_fuzzer
# over the module and the host (fuzz/corpus), decode_fuzzer over the tool's
# decoding (fuzz/decode_corpus), show_fuzzer over the PEM and DER reader and
# the certificate walk of bitnames show (fuzz/show_corpus), asn1_fuzzer over the reader of
# bit-name tables from ASN.1 (fuzz/asn1_corpus). Then replays the corpora under coverage
# (scripts/coverage.sh). New inputs go to build/fuzz/new-*, never into the
# committed corpora. Prints each fuzzer's executions and their rate, and the
# coverage; fails on any finding, mismatch or coverage below its floor.
set -euo pipefail
cd "$(dirname "$0")/.."
seconds=${1:-60}
cmake --workflow --preset fuzz >/dev/null

# fuzz NAME CORPUS [FLAGS...]
fuzz() {
    local name=$1 corpus=$2
    shift 2
    local log=build/fuzz/$name.log new=build/fuzz/new-$name status=0
    mkdir -p "$new"
    build/fuzz/fuzz/"$name" -max_total_time="$seconds" -print_final_stats=1 \
        -artifact_prefix=build/fuzz/ "$@" "$new" "$corpus" >"$log" 2>&1 || status=$?
    grep -E '^(#[0-9]+ +DONE|stat::peak_rss_mb)|ERROR|mismatch|Test unit written' "$log" || true
    local executions
    executions=$(awk '/^stat::number_of_executed_units/ { print $NF }' "$log")
    echo "$name: ${executions:-0} executions in $seconds s, $(( ${executions:-0} / seconds )) per second;" \
        "corpus: $(ls "$corpus" | wc -l) committed inputs, $(ls "$new" | wc -l) new"
    [ "$status" -eq 0 ] || { echo "$name FAILED (status $status); the log is $log"; exit "$status"; }
}

fuzz bitnames_fuzzer fuzz/corpus -dict=fuzz/bitnames.dict
fuzz decode_fuzzer fuzz/decode_corpus
fuzz show_fuzzer fuzz/show_corpus -max_len=8192
fuzz asn1_fuzzer fuzz/asn1_corpus -dict=fuzz/asn1.dict -max_len=4096
scripts/coverage.sh | tail -1
