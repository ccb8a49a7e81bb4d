#!/usr/bin/env bash
# Runs every test program of the test build under valgrind memcheck; fails on
# any error or leak. (libc_allocation_test is left out: it replaces malloc
# itself, as valgrind does.)
set -euo pipefail
cd "$(dirname "$0")/.."
cmake --preset test >/dev/null
cmake --build --preset test >/dev/null
dir=build/test
run() {
    echo "== valgrind $*" >&2
    valgrind --quiet --error-exitcode=99 --leak-check=full --show-leak-kinds=definite,indirect,possible \
        --errors-for-leak-kinds=definite,indirect,possible "$@"
}
run $dir/tests/module_test --gtest_brief=1
run $dir/tests/host_test --gtest_brief=1
for program in c_program_stand_in c_program_minimal_host c_program_shared; do
    run $dir/tests/c/$program
done
run $dir/fuzz/fuzz_replay fuzz/corpus
run $dir/fuzz/decode_replay fuzz/decode_corpus
tool=$dir/tool/bitnames
run $tool names 05a0 070600 00ffc0 >/dev/null
run $tool --der value Digital Signature, nonRepudiation >/dev/null
run $tool -t cert-type list >/dev/null
printf '05a0\n\n0x03:08\nzz\n' | run $tool -t crl-reasons names >/dev/null || [ $? -eq 2 ]
echo "valgrind: no errors, no leaks"
