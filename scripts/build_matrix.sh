#!/usr/bin/env bash
# Configures and builds every combination of BITNAMES_BUILD_FUZZER,
# BITNAMES_SANITIZE (none, address,undefined, thread), BITNAMES_BUILD_EXAMPLES
# and BITNAMES_BUILD_TESTS, with g++ and with clang (the fuzzers with clang
# alone), warnings as errors: a combination that does not build fails here,
# not in a user's hands. Builds only; the presets run the tests.
#
#   scripts/build_matrix.sh [BUILDS_AT_ONCE [JOBS_EACH]]   (default 4 and 2)
#
# Each combination builds in build/matrix/NAME, its output in NAME.log there.
set -uo pipefail
cd "$(dirname "$0")/.."
at_once=${1:-4}
jobs_each=${2:-2}
root=build/matrix
mkdir -p "$root"
generator=()
if command -v ninja >/dev/null; then generator=(-G Ninja); fi

# build COMPILER SANITIZE FUZZER EXAMPLES TESTS: configures and builds one
# combination; leaves NAME.ok or NAME.failed in $root.
build() {
    local compiler=$1 sanitize=$2 fuzzer=$3 examples=$4 tests=$5
    local name="$compiler-sanitize=${sanitize:-none}-fuzzer=$fuzzer-examples=$examples-tests=$tests"
    name=${name//,/+}
    local cc=gcc cxx=g++ start=$SECONDS
    if [ "$compiler" = clang ]; then cc=clang cxx=clang++; fi
    rm -f "$root/$name.ok" "$root/$name.failed"
    if { cmake -S . -B "$root/$name" "${generator[@]}" -DCMAKE_C_COMPILER=$cc \
            -DCMAKE_CXX_COMPILER=$cxx -DBITNAMES_WERROR=ON -DBITNAMES_SANITIZE="$sanitize" \
            -DBITNAMES_BUILD_FUZZER=$fuzzer -DBITNAMES_BUILD_EXAMPLES=$examples \
            -DBITNAMES_BUILD_TESTS=$tests &&
            cmake --build "$root/$name" -j "$jobs_each"; } >"$root/$name.log" 2>&1; then
        touch "$root/$name.ok"
        echo "ok      $name ($((SECONDS - start)) s)"
    else
        touch "$root/$name.failed"
        echo "FAILED  $name: see $root/$name.log"
    fi
}

combinations=()
for compiler in gcc clang; do
    for sanitize in "" address,undefined thread; do
        for fuzzer in OFF ON; do
            if [ "$fuzzer" = ON ] && [ "$compiler" != clang ]; then continue; fi
            for examples in OFF ON; do
                for tests in OFF ON; do
                    combinations+=("$compiler|$sanitize|$fuzzer|$examples|$tests")
                done
            done
        done
    done
done

start=$SECONDS
running=0
for combination in "${combinations[@]}"; do
    if ((running >= at_once)); then
        wait -n
        running=$((running - 1))
    fi
    IFS='|' read -r compiler sanitize fuzzer examples tests <<<"$combination"
    build "$compiler" "$sanitize" "$fuzzer" "$examples" "$tests" &
    running=$((running + 1))
done
wait

failed=$(find "$root" -maxdepth 1 -name '*.failed' | wc -l)
echo "${#combinations[@]} combinations in $((SECONDS - start)) s, $failed failed"
[ "$failed" -eq 0 ]
