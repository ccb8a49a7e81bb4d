#!/usr/bin/env bash
# Builds the differential fuzzer (clang, ASan+UBSan) and fuzzes for the given
# number of seconds (default 60), starting from the committed corpus; then
# replays that corpus under coverage (scripts/coverage.sh). New inputs go to
# build/fuzz/new-corpus, never into the committed one. Prints the executions,
# their rate and the coverage; fails on any finding, mismatch or coverage
# below its floor.
set -euo pipefail
cd "$(dirname "$0")/.."
seconds=${1:-60}
cmake --workflow --preset fuzz >/dev/null
mkdir -p build/fuzz/new-corpus
status=0
build/fuzz/fuzz/bitnames_fuzzer -max_total_time="$seconds" -print_final_stats=1 \
    -dict=fuzz/bitnames.dict -artifact_prefix=build/fuzz/ \
    build/fuzz/new-corpus fuzz/corpus >build/fuzz/fuzz.log 2>&1 || status=$?
grep -E '^(#[0-9]+ +DONE|stat::peak_rss_mb)|ERROR|mismatch|Test unit written' build/fuzz/fuzz.log || true
executions=$(awk -F': *' '/^stat::number_of_executed_units/ { print $2 }' build/fuzz/fuzz.log)
echo "executions: ${executions:-0} in $seconds s, $(( ${executions:-0} / seconds )) per second"
[ "$status" -eq 0 ] || { echo "fuzzing FAILED (status $status); the log is build/fuzz/fuzz.log"; exit "$status"; }
echo "corpus: $(ls fuzz/corpus | wc -l) committed inputs, $(ls build/fuzz/new-corpus | wc -l) new"
scripts/coverage.sh fuzz/corpus | tail -1
