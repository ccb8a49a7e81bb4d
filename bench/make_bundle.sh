#!/usr/bin/env bash
# Makes, once, a bundle of COUNT certificates for the show benchmarks: the
# machine's CA bundle repeated, each certificate re-armoured by asn1crypto;
# prints its path (build/show-bench/bundle-COUNT.pem).
#
#   bench/make_bundle.sh COUNT
set -euo pipefail
cd "$(dirname "$0")/.."
count=$1
source_bundle=/etc/ssl/certs/ca-certificates.crt
python=/usr/bin/python3
dir=build/show-bench
[ -r "$source_bundle" ] || { echo "no CA bundle at $source_bundle" >&2; exit 1; }
mkdir -p "$dir"
bundle=$dir/bundle-$count.pem
if [ ! -s "$bundle" ]; then
    "$python" - "$source_bundle" "$count" >"$bundle.part" <<'PY'
import sys
sys.modules["_hashlib"] = None
from asn1crypto import pem
blocks = [pem.armor(label, der) for label, _, der in
          pem.unarmor(open(sys.argv[1], "rb").read(), multiple=True) if label == "CERTIFICATE"]
count = int(sys.argv[2])
sys.stdout.buffer.write(b"".join(blocks[i % len(blocks)] for i in range(count)))
PY
    mv "$bundle.part" "$bundle"
fi
echo "$PWD/$bundle"
