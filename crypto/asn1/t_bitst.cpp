// Named bits of ASN.1 BIT STRING values: from names to bits and back.
//
// This file is C at its boundary and must stay free of the C++ runtime: no
// exceptions, no RTTI, no allocation, no statics, nothing but strcmp and the
// four host operations declared in asn1.h and bio.h. Its object file links
// into a C program with the C compiler.

#include "asn1.h"

#include <string.h>

namespace {

// Equal names have equal first two bytes. Real tables' names nearly all
// differ there, so comparing those two bytes in place settles nearly every
// mismatch without a call, and strcmp settles the rest. A table whose names
// share their first bytes pays the two compares on top of strcmp. What else
// was tried, and what it cost, is in bench/README.md ("Why the lookup is as
// it is").
struct NameStart {
    char first;
    char second;  // NUL when the name is ""
};

// A candidate's second byte is read only when its first matched a first byte
// that is not the name's NUL, so no read passes the end of either string.
bool same_name(const char *candidate, const char *name, NameStart start) {
    return candidate[0] == start.first && (start.first == '\0' || candidate[1] == start.second) &&
           strcmp(candidate, name) == 0;
}

// An entry with no short name is still found by its long name.
bool entry_matches(const BIT_STRING_BITNAME &entry, const char *name, NameStart start) {
    return (entry.sname != nullptr && same_name(entry.sname, name, start)) ||
           same_name(entry.lname, name, start);
}

}  // namespace

extern "C" {

int ASN1_BIT_STRING_name_print(BIO *out, ASN1_BIT_STRING *bs, BIT_STRING_BITNAME *tbl, int indent) {
    BIO_printf(out, "%*s", indent, "");
    bool first = true;
    // A NULL table names no bits, as it finds no name in ASN1_BIT_STRING_num_asc.
    for (const BIT_STRING_BITNAME *entry = tbl; entry != nullptr && entry->lname != nullptr;
         ++entry) {
        if (ASN1_BIT_STRING_get_bit(bs, entry->bitnum) == 0) continue;
        if (!first) BIO_puts(out, ", ");
        BIO_puts(out, entry->lname);
        first = false;
    }
    BIO_puts(out, "\n");
    return 1;
}

int ASN1_BIT_STRING_num_asc(char *name, BIT_STRING_BITNAME *tbl) {
    if (name == nullptr || tbl == nullptr) return -1;
    const NameStart start = {name[0], name[0] != '\0' ? name[1] : '\0'};
    for (const BIT_STRING_BITNAME *entry = tbl; entry->lname != nullptr; ++entry) {
        if (entry_matches(*entry, name, start)) return entry->bitnum;
    }
    return -1;
}

int ASN1_BIT_STRING_set_asc(ASN1_BIT_STRING *bs, char *name, int value, BIT_STRING_BITNAME *tbl) {
    const int bitnum = ASN1_BIT_STRING_num_asc(name, tbl);
    if (bitnum < 0) return 0;
    if (bs == nullptr) return 1;
    return ASN1_BIT_STRING_set_bit(bs, bitnum, value) != 0 ? 1 : 0;
}

}  // extern "C"
