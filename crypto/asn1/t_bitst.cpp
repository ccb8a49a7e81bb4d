// Named bits of ASN.1 BIT STRING values: from names to bits and back.
//
// This file is C at its boundary and must stay free of the C++ runtime: no
// exceptions, no RTTI, no allocation, no statics, nothing but strcmp and the
// four host operations declared in asn1.h and bio.h. Its object file links
// into a C program with the C compiler.

#include "asn1.h"

#include <string.h>

namespace {

// The lookup compares a few bytes of each candidate in place and calls
// strcmp only for those that start like the name, which settles nearly every
// mismatch without a call. How many bytes pays depends on the table, so the
// lookup moves through three stages, each taken while it helps:
//   1. two bytes: enough for real tables, whose names mostly differ there;
//   2. four bytes: names that share their first two bytes (a short common
//      prefix) still differ soon after;
//   3. strcmp alone: names that share four bytes and more gain nothing from
//      any check in place, which would only add to strcmp's cost.
// A stage ends when this many candidates passed its check and still differed.
constexpr int kAlikeBeforeNextStage = 2;

// The first four bytes of the name looked up, up to its NUL, held in
// registers for the whole lookup; those after the NUL are never compared.
struct NameStart {
    char b0, b1, b2, b3;
};

// The first two bytes; the next two are read only if a lookup reaches the
// second stage.
NameStart first_two(const char *name) {
    NameStart s = {name[0], '\0', '\0', '\0'};
    if (s.b0 != '\0') s.b1 = name[1];
    return s;
}

NameStart first_four(NameStart s, const char *name) {
    if (s.b1 != '\0') s.b2 = name[2];
    if (s.b2 != '\0') s.b3 = name[3];
    return s;
}

// True when candidate starts with the first kBytes bytes of the name, or
// with all of it if it is shorter. A byte of candidate is read only when the
// byte before it matched a byte of the name that is not its NUL, so no read
// passes the candidate's end.
template <int kBytes>
bool starts_like(const char *candidate, NameStart s);

// In the first stage nearly every candidate differs in its first byte. Saying
// so keeps clang from laying the loop out for the rare match, which costs a
// real table 5 to 10 % of its speed; g++ lays it out so unasked.
template <>
bool starts_like<2>(const char *candidate, NameStart s) {
    if (candidate[0] != s.b0) [[likely]]
        return false;
    return s.b0 == '\0' || candidate[1] == s.b1;
}

// The second stage meets names that share their first bytes: no hint.
template <>
bool starts_like<4>(const char *candidate, NameStart s) {
    return candidate[0] == s.b0 &&
           (s.b0 == '\0' ||
            (candidate[1] == s.b1 &&
             (s.b1 == '\0' || (candidate[2] == s.b2 && (s.b2 == '\0' || candidate[3] == s.b3)))));
}

// True when candidate equals name; one that passes the check in place and
// still differs is counted in *alike.
template <int kBytes>
bool same_name(const char *candidate, const char *name, NameStart s, int *alike) {
    if (!starts_like<kBytes>(candidate, s)) return false;
    if (strcmp(candidate, name) == 0) return true;
    ++*alike;
    return false;
}

// Looks from *entry on for the name, with the check of kBytes bytes. Returns
// true when the lookup is settled: *bitnum is then the match's bit number, or
// -1 at the terminator. Returns false when kAlikeBeforeNextStage candidates
// passed the check and differed; *entry is then the first entry not looked
// at, so that no entry's names are compared twice.
template <int kBytes>
bool scan(const BIT_STRING_BITNAME **entry, const char *name, NameStart start, int *bitnum) {
    int alike = 0;
    for (const BIT_STRING_BITNAME *e = *entry; e->lname != nullptr; ++e) {
        // An entry with no short name is still found by its long name.
        if ((e->sname != nullptr && same_name<kBytes>(e->sname, name, start, &alike)) ||
            same_name<kBytes>(e->lname, name, start, &alike)) {
            *bitnum = e->bitnum;
            return true;
        }
        if (alike >= kAlikeBeforeNextStage) {
            *entry = e + 1;
            return false;
        }
    }
    *bitnum = -1;
    return true;
}

bool plain_match(const BIT_STRING_BITNAME &entry, const char *name) {
    return (entry.sname != nullptr && strcmp(entry.sname, name) == 0) ||
           strcmp(entry.lname, name) == 0;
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
    const NameStart start = first_two(name);
    const BIT_STRING_BITNAME *entry = tbl;
    int bitnum = -1;
    if (scan<2>(&entry, name, start, &bitnum) ||
        scan<4>(&entry, name, first_four(start, name), &bitnum)) {
        return bitnum;
    }
    for (; entry->lname != nullptr; ++entry) {
        if (plain_match(*entry, name)) return entry->bitnum;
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
