#!/bin/sh
# Checks the module's object file: it defines exactly the symbols of the list
# file `exports`, needs nothing but strcmp and the symbols of the list file
# `host_operations` (so no C++ runtime), and has no writable data,
# thread-local data or static initialiser.
set -eu
object=$1
exports=$2
host_operations=$3
status=0

defined=$(nm -g --defined-only "$object" | awk '{print $3}' | sort)
echo "defines: $(echo $defined)"
[ "$defined" = "$(sort "$exports")" ] || { echo "FAIL: expected to define: $(echo $(cat "$exports"))"; status=1; }

needed=$(nm -u "$object" | awk '{print $2}' | sort)
echo "needs:   $(echo $needed)"
for symbol in $needed; do
    [ "$symbol" = strcmp ] || grep -qx "$symbol" "$host_operations" \
        || { echo "FAIL: needs $symbol"; status=1; }
done

# Sections that would mean writable or per-thread state, or code run at load.
sections=$(objdump -h "$object" | awk '$1 ~ /^[0-9]+$/ && $3 != "00000000" {print $2}')
echo "sections: $(echo $sections)"
for section in $sections; do
    case $section in
        .data* | .bss* | .tdata* | .tbss* | .init_array* | .ctors* | .fini_array* | .dtors* \
            | .gcc_except_table*)
            echo "FAIL: has $section"; status=1 ;;
    esac
done
exit $status
