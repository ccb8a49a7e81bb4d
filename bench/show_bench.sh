#!/usr/bin/env bash
# bitnames show --json against its floor (bench/floor_show.c, a plain C
# program doing the same job) over a bundle of COUNT certificates, the
# machine's CA bundle repeated; with --peer, against asn1crypto doing it too
# (bench/show_peer.py). Each comparison checks the two outputs byte for byte
# first, on the CA bundle itself and on the bundle, then times them in
# alternating rounds by their CPU time (bitnames_show_bench, show_bench.cpp).
#
#   bench/show_bench.sh [--peer] [BUILD] [COUNT] [ROUNDS]
#
# BUILD is a build tree of the bench preset, configured and built here as
# needed (default build/bench, cmake --preset bench); COUNT defaults to
# 100000, ROUNDS to 11 (3 at most for the peer, which takes far longer).
set -euo pipefail
cd "$(dirname "$0")/.."
peer=0
if [ "${1:-}" = --peer ]; then
    peer=1
    shift
fi
build=${1:-build/bench}
count=${2:-100000}
rounds=${3:-11}
source_bundle=/etc/ssl/certs/ca-certificates.crt
python=/usr/bin/python3
[ -r "$source_bundle" ] || { echo "no CA bundle at $source_bundle"; exit 1; }

if [ -f "$build/CMakeCache.txt" ]; then
    cmake -S . -B "$build" >/dev/null
else
    cmake --preset bench >/dev/null
fi
cmake --build "$build" -j4 --target bitnames_tool bitnames_show_floor bitnames_show_bench >/dev/null
bench=$build/bench/bitnames_show_bench
tool=$build/tool/bitnames
floor=$build/bench/bitnames_show_floor

bundle=$(bench/make_bundle.sh "$count")
echo "$count certificates, $(wc -c <"$bundle") bytes; load average $(cut -d' ' -f1-3 /proc/loadavg)"

"$bench" "$tool" "$source_bundle" 0 "$floor"
"$bench" "$tool" "$bundle" "$rounds" "$floor"
if [ "$peer" = 1 ]; then
    "$bench" "$tool" "$source_bundle" 0 "$python" bench/show_peer.py
    "$bench" "$tool" "$bundle" "$((rounds < 3 ? rounds : 3))" "$python" bench/show_peer.py
fi
