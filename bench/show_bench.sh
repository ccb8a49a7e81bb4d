#!/usr/bin/env bash
# bitnames show --json against asn1crypto doing the same job (bench/show_peer.py)
# over a bundle of COUNT certificates, the machine's CA bundle repeated. The
# two outputs must be byte-identical before either is timed; then each runs
# ROUNDS times, alternating, and the best times give the ratio.
#
#   bench/show_bench.sh [BITNAMES] [COUNT] [ROUNDS]
#
# BITNAMES defaults to the example preset's build (cmake --workflow --preset
# example), COUNT to 100000, ROUNDS to 3.
set -euo pipefail
cd "$(dirname "$0")/.."
tool=${1:-build/example/tool/bitnames}
count=${2:-100000}
rounds=${3:-3}
source_bundle=/etc/ssl/certs/ca-certificates.crt
python=/usr/bin/python3
dir=build/show-bench
mkdir -p "$dir"
[ -r "$source_bundle" ] || { echo "no CA bundle at $source_bundle"; exit 1; }

"$python" - "$source_bundle" "$count" >"$dir/bundle.pem" <<'PY'
import sys
from asn1crypto import pem
blocks = [pem.armor(label, der) for label, _, der in
          pem.unarmor(open(sys.argv[1], "rb").read(), multiple=True) if label == "CERTIFICATE"]
count = int(sys.argv[2])
sys.stdout.buffer.write(b"".join(blocks[i % len(blocks)] for i in range(count)))
PY
bundle=$dir/bundle.pem

"$tool" show --json "$bundle" >"$dir/bitnames.json"
"$python" bench/show_peer.py "$bundle" >"$dir/asn1crypto.json"
cmp "$dir/bitnames.json" "$dir/asn1crypto.json" || { echo "the outputs differ"; exit 1; }
echo "$count certificates ($(wc -c <"$bundle") bytes), $(wc -l <"$dir/bitnames.json") JSON lines, byte-identical"

seconds() {
    local start end
    start=$(date +%s.%N)
    "$@" >/dev/null
    end=$(date +%s.%N)
    echo "$end - $start" | bc -l
}
best_tool="" best_peer=""
for ((round = 1; round <= rounds; round++)); do
    t=$(seconds "$tool" show --json "$bundle")
    p=$(seconds "$python" bench/show_peer.py "$bundle")
    printf 'round %d: bitnames %.3f s, asn1crypto %.3f s\n' "$round" "$t" "$p"
    if [ -z "$best_tool" ] || (($(echo "$t < $best_tool" | bc -l))); then best_tool=$t; fi
    if [ -z "$best_peer" ] || (($(echo "$p < $best_peer" | bc -l))); then best_peer=$p; fi
done
printf 'best: bitnames %.3f s (%.0f certificates/s), asn1crypto %.3f s: %.1fx\n' \
    "$best_tool" "$(echo "$count / $best_tool" | bc -l)" "$best_peer" \
    "$(echo "$best_peer / $best_tool" | bc -l)"
