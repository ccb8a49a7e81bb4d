#!/bin/sh
# Installs the build tree $1 into scratch prefixes and builds programs against
# what was installed, as a user would:
#  - consumer.c through find_package (static and shared) and pkg-config;
#  - the README's C program, which names key-usage bits with the installed
#    tables, with the README's command and through find_package, and the
#    tables program of tests/c, which checks every table and type;
#  - find_package with every component, and its failure on an unknown one or
#    one that is not installed;
#  - the module alone (no stand-in installed) under a program with its own
#    host, against the shared module, through pkg-config and find_package: it
#    must bind no stand-in;
#  - the installed tool, and the manual pages: under every name of the
#    module and the tables, the further names as symbolic links, none under a
#    name of the stand-in's functions, the whole tree rendered without a
#    warning (scripts/check_man.sh).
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

# Each of the module's functions and each table finds its manual page; a
# further name of a page is a link to it, as distributions install them.
man3=$prefix/share/man/man3
for name in ASN1_BIT_STRING_num_asc ASN1_BIT_STRING_set_asc \
    $(grep -v '^bitnames_key_usage$' "$source/cmake/bitnames_tables.exports"); do
    [ -L "$man3/$name.3" ] && [ -f "$man3/$name.3" ] \
        || { echo "FAIL: $name(3) is not a link to a manual page"; exit 1; }
done
for page in ASN1_BIT_STRING_name_print bitnames-host bitnames_key_usage; do
    [ -f "$man3/$page.3" ] && [ ! -L "$man3/$page.3" ] || { echo "FAIL: no manual page $page(3)"; exit 1; }
done
# The stand-in's functions bear a host library's names, and that library keeps
# its own pages of them: no page or link is named after one. man3 holds the
# module's and the tables' names and bitnames-host, and nothing else.
for name in $(cat "$source/cmake/bitnames_host.exports"); do
    [ ! -e "$man3/$name.3" ] && [ ! -L "$man3/$name.3" ] \
        || { echo "FAIL: man3/$name.3 is named after a function of the host"; exit 1; }
done
pages=$(find "$man3" ! -type d -exec basename {} .3 \; | sort)
expected=$( (cat "$source/cmake/bitnames.exports" "$source/cmake/bitnames_tables.exports"
    echo bitnames-host) | sort)
[ "$pages" = "$expected" ] || { echo "FAIL: man3 holds" $pages; exit 1; }
echo "ok: manual pages under every name, further names as links, none named after a host function"
if { command -v groff && command -v man && command -v mandoc && command -v col; } >/dev/null; then
    # shellcheck disable=SC2046
    "$source/scripts/check_man.sh" $(find "$prefix/share/man" -type f | sort)
    echo "ok: installed manual pages render without a warning, every section"
else
    echo "skipped: groff, man or mandoc is not installed, so the installed pages are not checked"
fi

expect_output() {
    expected=$1
    shift
    output=$("$@")
    [ "$output" = "$expected" ] || { echo "FAIL: $* printed '$output'"; exit 1; }
    echo "ok: $*"
}

# The README's program and build command, taken from the README itself.
readme=$source/README.md
sed -n '/^```c$/,/^```$/p' "$readme" | sed '1d;$d' >"$scratch/keyusage.c"
command=$(sed -n '/^```sh$/,/^```$/p' "$readme" | sed '1d;$d')

cmake -S "$here" -B "$scratch/cmake" -DCMAKE_PREFIX_PATH="$prefix" -DVERSION="$version" \
    -DCOMPONENTS="module;host;tables;tool" -DKEYUSAGE="$scratch/keyusage.c" >/dev/null
cmake --build "$scratch/cmake" >/dev/null
expect_output One "$scratch/cmake/consumer"
expect_output One "$scratch/cmake/consumer_shared"
expect_output "    Digital Signature, Certificate Sign" "$scratch/cmake/keyusage"
expect_output "    Digital Signature, Certificate Sign" "$scratch/cmake/keyusage_shared"
expect_output "tables: all checks passed" "$scratch/cmake/tables"
expect_output "tables: all checks passed" "$scratch/cmake/tables_shared"
[ "$(cat "$scratch/cmake/tool.txt")" = "$prefix/bin/bitnames" ] \
    || { echo "FAIL: bitnames::tool is $(cat "$scratch/cmake/tool.txt")"; exit 1; }
echo "ok: bitnames::tool is the installed tool"

# find_package(... COMPONENTS) fails, saying why, for a component the package
# does not have and for one that was not installed.
expect_refused() {
    prefix_path=$1 components=$2 message=$3
    rm -rf "$scratch/refused"
    if cmake -S "$here" -B "$scratch/refused" -DCMAKE_PREFIX_PATH="$prefix_path" \
        -DVERSION="$version" -DCOMPONENTS="$components" -DMODULE_ONLY=ON >"$scratch/refused.log" 2>&1; then
        echo "FAIL: find_package accepted COMPONENTS $components"; exit 1
    fi
    grep -q "$message" "$scratch/refused.log" \
        || { cat "$scratch/refused.log"; echo "FAIL: no \"$message\" for COMPONENTS $components"; exit 1; }
    echo "ok: find_package refuses COMPONENTS $components: $message"
}
expect_refused "$prefix" "module;frob" 'asn1_bitnames has no component "frob"'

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

# The README's program with the README's command: pkg-config.
(cd "$scratch" && CC=${CC:-cc} sh -ec "$command")
expect_output "    Digital Signature, Certificate Sign" "$scratch/keyusage"

# The module alone, and a program that brings its own host.
alone=$scratch/module-only
cmake --install "$build" --prefix "$alone" --component module >/dev/null
[ -z "$(find "$alone" -name '*bitnames_host*' -o -name '*tables*')" ] \
    || { echo "FAIL: the module component holds the stand-in or the tables"; exit 1; }
# Its manual pages are those of the functions it exports, and no other
# component's.
pages=$(find "$alone/share/man/man3" ! -type d -exec basename {} .3 \; | sort)
[ "$pages" = "$(sort "$source/cmake/bitnames.exports")" ] \
    || { echo "FAIL: the module component's manual pages are: $pages"; exit 1; }
PKG_CONFIG_PATH=$(pc_dir "$alone")
# shellcheck disable=SC2046
"${CC:-cc}" -std=c11 -o "$scratch/own_host" -I"$source/tests/c" "$source/tests/c/program.c" \
    "$source/tests/c/minimal_host.c" $(pkg-config --cflags --libs bitnames) \
    -Wl,-rpath,"$(pkg-config --variable=libdir bitnames)" 2>"$scratch/own_host.log"
[ ! -s "$scratch/own_host.log" ] || { cat "$scratch/own_host.log"; echo "FAIL: the link warned"; exit 1; }
# -lbitnames finds the shared module (the component holds its link), and
# the program needs it by the soname of the major version.
soname=libbitnames.so.${version%%.*}
readelf -d "$scratch/own_host" | grep -q "(NEEDED).*\[$soname\]" \
    || { readelf -d "$scratch/own_host"; echo "FAIL: own_host does not need $soname"; exit 1; }
expect_output "C program: all checks passed" "$scratch/own_host"
cmake -S "$here" -B "$scratch/cmake-module-only" -DCMAKE_PREFIX_PATH="$alone" -DVERSION="$version" \
    -DCOMPONENTS=module -DMODULE_ONLY=ON >/dev/null
cmake --build "$scratch/cmake-module-only" >/dev/null
expect_output "C program: all checks passed" "$scratch/cmake-module-only/own_host"
for component in host tables tool; do
    expect_refused "$alone" "module;$component" "component \"$component\""
done

expect_output "Digital Signature, Key Encipherment" "$prefix/bin/bitnames" names 05a0
