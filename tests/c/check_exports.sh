#!/bin/sh
# Checks that a shared library exports exactly the symbols in a list file.
set -eu
library=$1
list=$2
actual=$(nm -D --defined-only "$library" | awk '{print $3}' | sort)
expected=$(sort "$list")
if [ "$actual" != "$expected" ]; then
    echo "FAIL: $library exports differ from $list:"
    printf '%s\n' "$actual" | diff - "$list" || true
    exit 1
fi
echo "$library exports exactly: $(echo $actual)"
