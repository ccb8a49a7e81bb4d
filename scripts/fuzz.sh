#!/usr/bin/env bash
# Builds the differential fuzzer (clang, ASan+UBSan) and fuzzes for the given
# number of seconds (default 60), starting from the committed corpus. New
# inputs go to build/fuzz/new-corpus, never into the committed one. Fails on
# any finding or mismatch.
set -euo pipefail
cd "$(dirname "$0")/.."
seconds=${1:-60}
cmake --workflow --preset fuzz >/dev/null
mkdir -p build/fuzz/new-corpus
build/fuzz/fuzz/bitnames_fuzzer -max_total_time="$seconds" -print_final_stats=1 \
    -dict=fuzz/bitnames.dict -artifact_prefix=build/fuzz/ \
    build/fuzz/new-corpus fuzz/corpus 2>&1 | tee build/fuzz/fuzz.log | grep -E '^(#[0-9]+ +DONE|Done|stat::number_of_executed_units|stat::peak_rss_mb|==[0-9]+==ERROR|mismatch)' || true
status=${PIPESTATUS[0]}
echo "corpus: $(ls fuzz/corpus | wc -l) committed inputs, $(ls build/fuzz/new-corpus | wc -l) new"
exit "$status"
