#!/usr/bin/env bash
# check_man.sh PAGE...
# Renders each manual page as groff renders it (groff -mandoc -ww, and man -l
# as a reader without a terminal runs it) and as mandoc does, and fails on any
# warning of either and on any section (.Sh) or subsection (.Ss) missing from
# a rendering. groff and mandoc read mdoc differently: a word of a macro line
# that names a macro (".%T An Internet ..." calls .An) can make groff drop the
# rest of the page, saying so only once, where mandoc renders it whole.
set -euo pipefail
(($#)) || { echo "usage: check_man.sh PAGE..." >&2; exit 2; }
for tool in groff man mandoc col; do
    command -v "$tool" >/dev/null || { echo "check_man.sh: $tool is not installed" >&2; exit 2; }
done
export LC_ALL=C.UTF-8 MANWIDTH=80

# The headings a page's source gives, one a line: the arguments of its .Sh
# (with $1 "Sh") or .Ss lines, without quotes and zero-width escapes.
source_headings() {
    sed -n "s/^\\.$1[ 	]\{1,\}//p" "$2" | sed 's/\\&//g; s/"//g; s/[ 	]*$//'
}

# The headings of a rendered page (standard input): with $1 "Sh", the lines
# that start in the first column, less the page's header and footer; with
# "Ss", those indented by three columns, as groff and mandoc indent them.
rendered_headings() {
    if [ "$1" = Sh ]; then
        grep '^[^ ]' | sed '1d;$d'
    else
        sed -n 's/^   \([^ ].*\)$/\1/p'
    fi | sed 's/[ ]*$//'
}

render() {
    case $1 in
    groff) groff -mandoc -Tutf8 -P-cbou "$2" 2>/dev/null ;;
    man) man -l "$2" 2>/dev/null | col -bx ;;
    mandoc) mandoc -Tutf8 "$2" 2>/dev/null | col -bx ;;
    esac
}

# A list of headings on one line: "NAME", "SYNOPSIS", ...
joined() {
    [ -n "$1" ] || { echo "none"; return; }
    sed 's/.*/"&"/' <<<"$1" | paste -sd ',' | sed 's/,/, /g'
}

failed=0
fail() {
    echo "$page: $*"
    failed=1
}
for page in "$@"; do
    warnings=$(groff -mandoc -ww -z "$page" 2>&1) || true
    [ -z "$warnings" ] || fail "groff -mandoc -ww warns:"$'\n'"$warnings"
    warnings=$(man -l "$page" 2>&1 >/dev/null) || true
    [ -z "$warnings" ] || fail "man -l warns:"$'\n'"$warnings"
    warnings=$(mandoc -T lint -W warning "$page" 2>&1) || true
    [ -z "$warnings" ] || fail "mandoc -T lint warns:"$'\n'"$warnings"
    for renderer in groff man mandoc; do
        rendered=$(render $renderer "$page")
        for level in Sh Ss; do
            expected=$(source_headings $level "$page")
            got=$(rendered_headings $level <<<"$rendered")
            [ "$got" = "$expected" ] || fail "$renderer renders the .$level headings" \
                "$(joined "$got") where the page has $(joined "$expected")"
        done
    done
done
exit $failed
