#!/bin/sh
# Installs the build tree given as $1 into a scratch prefix, lists what was
# installed, and builds and runs consumer.c against it through find_package
# (static and shared) and through pkg-config; runs the installed tool.
set -eu
build=$1
here=$(cd "$(dirname "$0")" && pwd)
scratch=$build/package-check
rm -rf "$scratch"
prefix=$scratch/prefix
cmake --install "$build" --prefix "$prefix" >/dev/null
echo "installed:"
(cd "$prefix" && find . -type f -o -type l | sort | sed 's/^\./  /')

expect_line() {
    output=$("$@")
    [ "$output" = "One" ] || { echo "FAIL: $* printed '$output'"; exit 1; }
    echo "ok: $*"
}

cmake -S "$here" -B "$scratch/cmake" -DCMAKE_PREFIX_PATH="$prefix" >/dev/null
cmake --build "$scratch/cmake" >/dev/null
expect_line "$scratch/cmake/consumer_static"
expect_line "$scratch/cmake/consumer_shared"

libdir=$(dirname "$(find "$prefix" -name bitnames.pc)")/..
export PKG_CONFIG_PATH="$libdir/pkgconfig"
# shellcheck disable=SC2046
"${CC:-cc}" -std=c11 -o "$scratch/consumer_pkgconfig" "$here/consumer.c" \
    $(pkg-config --cflags --libs bitnames bitnames-host)
LD_LIBRARY_PATH=$libdir expect_line "$scratch/consumer_pkgconfig"

names=$("$prefix/bin/bitnames" names 05a0)
[ "$names" = "Digital Signature, Key Encipherment" ] \
    || { echo "FAIL: the installed bitnames printed '$names'"; exit 1; }
echo "ok: bitnames names 05a0"
