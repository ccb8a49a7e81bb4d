#!/usr/bin/env bash
# Two builds of the tool, before and after a change, against each other and
# each against the floors, in one run: show --json over a bundle of COUNT
# certificates (show_bench.cpp), names and value over their million lines
# (tool_bench.cpp), each pair in ROUNDS alternating rounds pinned to one core;
# then callgrind's instruction counts of each command under both builds,
# which the machine's load does not move.
#
#   bench/compare_bench.sh BEFORE [AFTER] [COUNT] [ROUNDS]
#
# BEFORE and AFTER are build trees of a bench preset. AFTER defaults to
# build/bench; a missing build/PRESET is configured by its preset (bench,
# bench-clang, ...), and it is built here. BEFORE is built in its own source
# tree, for example `git archive OLD | tar -x -C DIR`, then
# `cmake --preset bench` there. COUNT defaults to 100000, ROUNDS to 11;
# ROUNDS 0 compares show's outputs and counts instructions only. The core is
# CORE (default 7); CALLGRIND_COUNT (default 10000) is the size of the bundle
# counted under callgrind, CALLGRIND=0 leaves the counts out. The drivers and
# the floors are AFTER's, so that both builds are timed by the same programs.
set -euo pipefail
cd "$(dirname "$0")/.."
before=$(cd "${1:?usage: bench/compare_bench.sh BEFORE [AFTER] [COUNT] [ROUNDS]}" && pwd)
after=${2:-build/bench}
count=${3:-100000}
rounds=${4:-11}
core=${CORE:-7}
callgrind_count=${CALLGRIND_COUNT:-10000}
targets=(bitnames_tool bitnames_show_floor bitnames_show_bench bitnames_floor bitnames_tool_bench)

if [ -f "$after/CMakeCache.txt" ]; then
    cmake -S . -B "$after" >/dev/null
else
    # build/PRESET, as the presets name their trees
    cmake --preset "$(basename "$after")" >/dev/null
fi
cmake --build "$after" -j4 --target "${targets[@]}" >/dev/null
cmake --build "$before" -j4 --target bitnames_tool >/dev/null
after=$(cd "$after" && pwd)
work=build/compare-bench/$(basename "$after")
new=$after/tool/bitnames
old=$before/tool/bitnames
show_bench=$after/bench/bitnames_show_bench
tool_bench=$after/bench/bitnames_tool_bench
show_floor=$after/bench/bitnames_show_floor
tool_floor=$after/bench/bitnames_floor

bundle=$(bench/make_bundle.sh "$count")
load() { echo "load average $(cut -d' ' -f1-3 /proc/loadavg)"; }
pinned() { taskset -c "$core" "$@"; }

echo "before: $old"
echo "after:  $new"
echo "$count certificates, $(wc -c <"$bundle") bytes; $rounds rounds on core $core"
echo
echo "== show --json: after against before, after against the floor, before against the floor"
for pair in "$new $old show --json" "$new $show_floor" "$old $show_floor"; do
    # shellcheck disable=SC2086 # the pair is the driver's words
    set -- $pair
    load
    pinned "$show_bench" "$1" "$bundle" "$rounds" "${@:2}"
done
echo
echo "== names and value: after against before, after against the floor, before against the floor"
[ "$rounds" -gt 0 ] || echo "(not timed: ROUNDS 0)"
[ "$rounds" -gt 0 ] && for pair in "$new $old" "$new $tool_floor" "$old $tool_floor"; do
    # shellcheck disable=SC2086
    set -- $pair
    load
    pinned "$tool_bench" "$1" "$2" "$rounds"
done

[ "${CALLGRIND:-1}" = 0 ] && exit 0
echo
echo "== callgrind: instructions (Ir) of each command, before and after"
mkdir -p "$work"
small=$(bench/make_bundle.sh "$callgrind_count")
"$tool_bench" --inputs "$work"
# Counts one run: the total Ir that callgrind writes in its summary line.
instructions() {
    local out=$1
    shift
    valgrind --tool=callgrind --callgrind-out-file="$out" "$@" >/dev/null 2>"$out.log"
    sed -n 's/^summary: //p' "$out"
}
compare() {
    local name=$1 label=$2 input=$3
    shift 3
    # The two builds at once: instructions do not depend on the load.
    instructions "$work/callgrind.$name.before" "$old" "$@" <"$input" >"$work/ir.before" &
    instructions "$work/callgrind.$name.after" "$new" "$@" <"$input" >"$work/ir.after"
    wait
    local b a
    b=$(cat "$work/ir.before")
    a=$(cat "$work/ir.after")
    awk -v n="$label" -v b="$b" -v a="$a" \
        'BEGIN { printf "%-26s before %14.0f  after %14.0f  after/before %.4f\n", n, b, a, a / b }'
}
compare show "show --json, $callgrind_count" /dev/null show --json "$small"
compare names names "$work/names.in" names
compare value value "$work/value.in" value
echo "(callgrind_annotate $work/callgrind.{show,names,value}.{before,after}: where they go)"
