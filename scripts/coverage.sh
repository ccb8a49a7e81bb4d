#!/usr/bin/env bash
# Replays the committed fuzz corpora under clang's source-based coverage and
# reports the regions each reaches of the code it tests: fuzz/corpus of the
# module and the host, fuzz/decode_corpus of the tool's decoding,
# fuzz/show_corpus of what show reads (reader/x509 and reader/der: PEM, DER,
# the cursor and the walks, the objects of a file, the text shown of them),
# fuzz/asn1_corpus of the reader of bit-name tables from ASN.1.
# Fails unless the module is covered completely, the host, the decoding and
# the ASN.1 reader to at least 95 % of their regions and what show reads to
# 90 % (what is
# left are guards no input reaches: a size that cannot overflow, a C library
# that formats one way then another, allocation failures past the ones the
# corpus makes).
set -euo pipefail
cd "$(dirname "$0")/.."
cmake --preset coverage >/dev/null
cmake --build --preset coverage >/dev/null
dir=build/coverage

# replay BINARY CORPUS SOURCES...: the report of the files under SOURCES.
replay() {
    local binary=$1 corpus=$2
    shift 2
    rm -f "$dir/replay.profraw"
    LLVM_PROFILE_FILE="$dir/replay.profraw" "$binary" "$corpus"
    llvm-profdata merge -sparse "$dir/replay.profraw" -o "$dir/replay.profdata"
    llvm-cov report "$binary" -instr-profile="$dir/replay.profdata" "$@"
}

replay "$dir/fuzz/fuzz_replay" fuzz/corpus crypto/asn1 host/src | tee "$dir/coverage.txt"
replay "$dir/fuzz/decode_replay" fuzz/decode_corpus reader/value/content.cpp | tee -a "$dir/coverage.txt"
replay "$dir/fuzz/show_replay" fuzz/show_corpus reader/x509 reader/der | tee -a "$dir/coverage.txt"
replay "$dir/fuzz/asn1_replay" fuzz/asn1_corpus reader/asn1 | tee -a "$dir/coverage.txt"

# Regions and missed regions of the files under a path, as a percentage.
covered() {
    awk -v path="$1" 'index($1, path) { regions += $2; missed += $3 }
        END { printf "%.2f", regions ? 100 * (regions - missed) / regions : 0 }' "$dir/coverage.txt"
}
module=$(covered crypto/asn1/)
host=$(covered host/src/)
decoding=$(covered reader/value/content.cpp)
show=$(awk '$1 ~ /(^|\/)(x509|der)\/[^\/]+$/ { regions += $2; missed += $3 }
    END { printf "%.2f", regions ? 100 * (regions - missed) / regions : 0 }' "$dir/coverage.txt")
asn1=$(awk 'index($1, "lexer.c") || index($1, "bit_table.c") || index($1, "long_name.c") {
        regions += $2; missed += $3 }
    END { printf "%.2f", regions ? 100 * (regions - missed) / regions : 0 }' "$dir/coverage.txt")
echo "regions covered: module $module %, host $host %, decoding $decoding %, show's reading $show %," \
    "ASN.1 tables $asn1 %"
awk -v m="$module" -v h="$host" -v d="$decoding" -v s="$show" -v a="$asn1" \
    'BEGIN { exit !(m >= 100 && h >= 95 && d >= 95 && s >= 90 && a >= 95) }' \
    || { echo "coverage below 100 % of the module, 95 % of the host, the decoding or the ASN.1" \
        "tables, or 90 % of show's reading"; exit 1; }
