#!/bin/sh
# Checks a shared library: it exports exactly the symbols of the list file
# `exports` and needs no library but libc (one of data alone needs none).
# Given the list file `unbound`, the symbols it leaves to the program
# (undefined, not libc's, not the toolchain's weak hooks) are exactly those:
# the module binds no host.
set -eu
library=$1
exports=$2
unbound=${3:-}
status=0

actual=$(nm -D --defined-only "$library" | awk '{print $3}' | sort)
if [ "$actual" != "$(sort "$exports")" ]; then
    echo "FAIL: $library exports differ from $exports:"
    printf '%s\n' "$actual" | diff - "$exports" || true
    status=1
fi
echo "exports: $(echo $actual)"

needed=$(readelf -d "$library" | sed -n 's/.*(NEEDED).*\[\(.*\)\]/\1/p')
echo "needs libraries: $(echo $needed)"
for dependency in $needed; do
    [ "$dependency" = libc.so.6 ] || { echo "FAIL: needs $dependency, more than libc.so.6"; status=1; }
done

if [ -n "$unbound" ]; then
    left=$(nm -D -u "$library" | awk '$1 == "U" && $2 !~ /@GLIBC_/ {print $2}' | sort)
    echo "left to the program: $(echo $left)"
    [ "$left" = "$(sort "$unbound")" ] || { echo "FAIL: expected $(echo $(cat "$unbound"))"; status=1; }
fi
exit $status
