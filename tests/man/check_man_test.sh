#!/bin/sh
# Runs scripts/check_man.sh on pages with one fault each and checks that it
# fails saying what is wrong, and that it passes a clean page.
set -eu
here=$(cd "$(dirname "$0")" && pwd)
check=$here/../../scripts/check_man.sh
failed=0

# page | what the check must say of it
while IFS='|' read -r page said; do
    if output=$("$check" "$here/$page" 2>&1); then
        echo "FAIL: $page passed"
        failed=1
    elif ! printf '%s\n' "$output" | grep -qF "$said"; then
        printf '%s\n' "$output"
        echo "FAIL: $page failed without \"$said\""
        failed=1
    else
        echo "ok: $page: $said"
    fi
done <<'CASES'
title_calls_macro.1|groff -mandoc -ww warns
title_calls_macro.1|man -l warns
title_calls_macro.1|groff renders the .Sh headings "NAME", "DESCRIPTION" where the page has "NAME", "DESCRIPTION", "STANDARDS", "CAVEATS"
register_undefined.1|groff -mandoc -ww warns
paragraph_before_section.1|mandoc -T lint warns
section_ignored.1|mandoc renders the .Sh headings "NAME", "DESCRIPTION" where the page has "NAME", "DESCRIPTION", "CAVEATS"
subsection_ignored.1|groff renders the .Ss headings "First" where the page has "First", "Second"
CASES

if output=$("$check" "$here/clean.1" 2>&1); then
    echo "ok: clean.1 passes"
else
    printf '%s\n' "$output"
    echo "FAIL: clean.1 did not pass"
    failed=1
fi
exit $failed
