#!/bin/sh
# Configures, builds and runs the add_subdirectory consumer in the scratch
# directory $1 over the source tree $2, and checks that installing it
# installs nothing of asn1-bitnames.
set -eu
scratch=$1
source=$2
rm -rf "$scratch"
cmake -S "$source/tests/subproject" -B "$scratch/build" -DBITNAMES_SOURCE_DIR="$source" >/dev/null
cmake --build "$scratch/build" >/dev/null
output=$("$scratch/build/consumer")
[ "$output" = One ] || { echo "FAIL: the consumer printed '$output'"; exit 1; }
echo "ok: consumer built through add_subdirectory and bitnames::bitnames"
output=$("$scratch/build/tables")
[ "$output" = "tables: all checks passed" ] || { echo "FAIL: the tables program printed '$output'"; exit 1; }
echo "ok: the tables through bitnames::tables"
cmake --install "$scratch/build" --prefix "$scratch/prefix" >/dev/null
installed=$(find "$scratch/prefix" -type f 2>/dev/null || true)
[ -z "$installed" ] || { echo "FAIL: installed $installed"; exit 1; }
echo "ok: nothing installed"
