#!/usr/bin/env bash
# Static checks: formatting drift (clang-format), clang-tidy with the checks in
# .clang-tidy, and cppcheck. Fails on any finding.
set -euo pipefail
cd "$(dirname "$0")/.."
sources=$(git ls-files '*.c' '*.cpp' '*.h')

echo "== clang-format"
clang-format --dry-run --Werror $sources
echo "formatted"

echo "== clang-tidy"
cmake --preset test >/dev/null
cmake --build --preset test >/dev/null  # so the compile database is complete
run-clang-tidy -quiet -p build/test $(git ls-files '*.c' '*.cpp') >build/test/clang-tidy.log 2>&1 \
    || { grep -E 'warning:|error:' -A3 build/test/clang-tidy.log; exit 1; }
echo "clean"

# The test suites use gtest's macros, which cppcheck cannot read; clang-tidy
# covers them.
echo "== cppcheck"
cppcheck --quiet --error-exitcode=1 --enable=warning,style,performance,portability \
    --std=c++20 --inline-suppr -I include -I host/include crypto host/src tool tests/c fuzz
echo "clean"
