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
    echo "== valgrind $*"
    valgrind --quiet --error-exitcode=99 --leak-check=full --show-leak-kinds=definite,indirect,possible \
        --errors-for-leak-kinds=definite,indirect,possible "$@"
}
run $dir/tests/module_test --gtest_brief=1
run $dir/tests/host_test --gtest_brief=1
for program in c_program_stand_in c_program_minimal_host c_program_shared; do
    run $dir/tests/c/$program
done
run $dir/fuzz/fuzz_replay fuzz/corpus
run $dir/examples/key_usage >/dev/null
echo "valgrind: no errors, no leaks"
