#!/usr/bin/env bash
# Replays fuzzer inputs (default: the committed corpus) under clang's
# source-based coverage and reports the regions of the module and the host
# that they reach. Fails unless the module is covered completely and the host
# to at least 95 % of its regions.
set -euo pipefail
cd "$(dirname "$0")/.."
cmake --preset coverage >/dev/null
cmake --build --preset coverage >/dev/null
dir=build/coverage
rm -f "$dir"/replay.profraw
LLVM_PROFILE_FILE="$dir/replay.profraw" "$dir/fuzz/fuzz_replay" "${@:-fuzz/corpus}"
llvm-profdata merge -sparse "$dir/replay.profraw" -o "$dir/replay.profdata"
llvm-cov report "$dir/fuzz/fuzz_replay" -instr-profile="$dir/replay.profdata" \
    crypto/asn1 host/src | tee "$dir/coverage.txt"

# Regions and missed regions of the files under a path, as a percentage.
covered() {
    awk -v path="$1" 'index($1, path) { regions += $2; missed += $3 }
        END { printf "%.2f", regions ? 100 * (regions - missed) / regions : 0 }' "$dir/coverage.txt"
}
module=$(covered crypto/asn1/)
host=$(covered host/src/)
echo "regions covered: module $module %, host $host %"
awk -v m="$module" -v h="$host" 'BEGIN { exit !(m >= 100 && h >= 95) }' \
    || { echo "coverage below 100 % of the module or 95 % of the host"; exit 1; }
