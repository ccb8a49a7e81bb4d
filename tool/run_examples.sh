#!/bin/sh
# run_examples.sh TOOL EXAMPLES: runs each example of EXAMPLES (see the
# file's head) with TOOL, shows it as a terminal would, and fails when an
# output differs from the one written there.
set -eu
tool=$1 examples=$2
status=0 args= expected= started=
check() {
    [ -n "$started" ] || return 0
    set -f
    # shellcheck disable=SC2086 # words split at blanks, as the file says
    got=$("$tool" $args) || { echo "bitnames $args: exit status $?" >&2; status=1; }
    set +f
    printf '$ bitnames %s\n%s\n' "$args" "$got"
    if [ "$got" != "$expected" ]; then
        printf 'bitnames %s: expected\n%s\n' "$args" "$expected" >&2
        status=1
    fi
}
while IFS= read -r line; do
    case $line in
    '#'*) ;;
    '$ bitnames '*)
        check
        args=${line#'$ bitnames '} expected= started=1 ;;
    *)
        if [ -z "$expected" ]; then expected=$line; else expected="$expected
$line"; fi ;;
    esac
done <"$examples"
check
exit $status
