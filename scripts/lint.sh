#!/usr/bin/env bash
# Static checks: formatting drift (clang-format), clang-tidy with the checks in
# .clang-tidy, cppcheck, and the manual pages rendered by groff, man and mandoc
# (scripts/check_man.sh). Fails on any finding.
set -euo pipefail
cd "$(dirname "$0")/.."
sources=$(git ls-files '*.c' '*.cpp' '*.h')

echo "== clang-format"
clang-format --dry-run --Werror $sources
echo "formatted"

echo "== clang-tidy"
cmake --preset lint >/dev/null
run-clang-tidy -quiet -p build/lint $(git ls-files '*.c' '*.cpp') >build/lint/clang-tidy.log 2>&1 \
    || { grep -E 'warning:|error:' -A3 build/lint/clang-tidy.log; exit 1; }
echo "clean"

# The test suites use gtest's macros, which cppcheck cannot read; clang-tidy
# covers them.
echo "== cppcheck"
cppcheck --quiet --error-exitcode=1 --enable=warning,style,performance,portability \
    --std=c++20 --inline-suppr -I include -I host/include -I reader crypto host/src tables reader tool tests/c fuzz
echo "clean"

echo "== manual pages: groff -ww, man -l, mandoc -T lint, every section rendered"
scripts/check_man.sh $(git ls-files 'man/*.[0-9]')
echo "clean"
