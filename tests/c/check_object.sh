#!/bin/sh
# Checks the module's object file: it defines exactly the three operations,
# needs nothing but strcmp and the four host operations (so no C++ runtime),
# and has no writable data, thread-local data or static initialiser.
set -eu
object=$1
status=0

defined=$(nm -g --defined-only "$object" | awk '{print $3}' | sort | tr '\n' ' ')
expected="ASN1_BIT_STRING_name_print ASN1_BIT_STRING_num_asc ASN1_BIT_STRING_set_asc "
echo "defines: $defined"
[ "$defined" = "$expected" ] || { echo "FAIL: expected to define: $expected"; status=1; }

needed=$(nm -u "$object" | awk '{print $2}' | sort | tr '\n' ' ')
echo "needs:   $needed"
for symbol in $needed; do
    case $symbol in
        strcmp | ASN1_BIT_STRING_get_bit | ASN1_BIT_STRING_set_bit | BIO_printf | BIO_puts) ;;
        *) echo "FAIL: needs $symbol"; status=1 ;;
    esac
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
