#!/bin/sh
# Installs the build tree $1 into scratch prefixes and builds programs against
# what was installed, as a user would:
#  - consumer.c through find_package (static and shared) and pkg-config;
#  - the README's C program, with the README's command;
#  - the module alone (no stand-in installed) under a program with its own
#    host, against the shared module, through pkg-config and find_package: it
#    must bind no stand-in;
#  - the installed tool, and the manual pages under every name.
set -eu
build=$1
source=$2
version=$3
here=$(cd "$(dirname "$0")" && pwd)
scratch=$build/package-check
rm -rf "$scratch"
mkdir -p "$scratch"
prefix=$scratch/prefix
cmake --install "$build" --prefix "$prefix" >/dev/null
echo "installed:"
(cd "$prefix" && find . -type f -o -type l | sort | sed 's/^\./  /')

# Each function's name finds its manual page.
for name in ASN1_BIT_STRING_num_asc ASN1_BIT_STRING_set_asc BIO_printf ASN1_BIT_STRING_get_bit; do
    [ -f "$prefix/share/man/man3/$name.3" ] || { echo "FAIL: no manual page $name(3)"; exit 1; }
done
echo "ok: manual pages under every name"

expect_output() {
    expected=$1
    shift
    output=$("$@")
    [ "$output" = "$expected" ] || { echo "FAIL: $* printed '$output'"; exit 1; }
    echo "ok: $*"
}

cmake -S "$here" -B "$scratch/cmake" -DCMAKE_PREFIX_PATH="$prefix" -DVERSION="$version" >/dev/null
cmake --build "$scratch/cmake" >/dev/null
expect_output One "$scratch/cmake/consumer_static"
expect_output One "$scratch/cmake/consumer_shared"

pc_dir() { dirname "$(find "$1" -name bitnames.pc)"; }
PKG_CONFIG_PATH=$(pc_dir "$prefix")
export PKG_CONFIG_PATH
# The .pc files find the prefix from where they lie.
[ "$(cd "$(pkg-config --variable=prefix bitnames)" && pwd -P)" = "$(cd "$prefix" && pwd -P)" ] \
    || { echo "FAIL: bitnames.pc names the prefix $(pkg-config --variable=prefix bitnames)"; exit 1; }
# shellcheck disable=SC2046
"${CC:-cc}" -std=c11 -o "$scratch/consumer_pkgconfig" "$here/consumer.c" \
    $(pkg-config --cflags --libs bitnames bitnames-host) \
    -Wl,-rpath,"$(pkg-config --variable=libdir bitnames)"
expect_output One "$scratch/consumer_pkgconfig"

# The README's program and build command, taken from the README itself.
readme=$source/README.md
sed -n '/^```c$/,/^```$/p' "$readme" | sed '1d;$d' >"$scratch/keyusage.c"
command=$(sed -n '/^```sh$/,/^```$/p' "$readme" | sed '1d;$d')
(cd "$scratch" && CC=${CC:-cc} sh -ec "$command")
expect_output "    Digital Signature, Certificate Sign" "$scratch/keyusage"

# The module alone, and a program that brings its own host.
alone=$scratch/module-only
cmake --install "$build" --prefix "$alone" --component module >/dev/null
[ -z "$(find "$alone" -name '*bitnames_host*')" ] || { echo "FAIL: the module component holds the stand-in"; exit 1; }
PKG_CONFIG_PATH=$(pc_dir "$alone")
# shellcheck disable=SC2046
"${CC:-cc}" -std=c11 -o "$scratch/own_host" -I"$source/tests/c" "$source/tests/c/program.c" \
    "$source/tests/c/minimal_host.c" $(pkg-config --cflags --libs bitnames) \
    -Wl,-rpath,"$(pkg-config --variable=libdir bitnames)" 2>"$scratch/own_host.log"
[ ! -s "$scratch/own_host.log" ] || { cat "$scratch/own_host.log"; echo "FAIL: the link warned"; exit 1; }
expect_output "C program: all checks passed" "$scratch/own_host"
cmake -S "$here" -B "$scratch/cmake-module-only" -DCMAKE_PREFIX_PATH="$alone" -DVERSION="$version" \
    -DMODULE_ONLY=ON >/dev/null
cmake --build "$scratch/cmake-module-only" >/dev/null
expect_output "C program: all checks passed" "$scratch/cmake-module-only/own_host"

expect_output "Digital Signature, Key Encipherment" "$prefix/bin/bitnames" names 05a0
