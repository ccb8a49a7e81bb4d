// How often the lookup calls strcmp, which its results cannot show: a check
// in place that stopped rejecting names, or a lookup that compared a name
// twice, gives the same bits, only slower. This binary replaces strcmp
// for the whole process and counts the calls made while a lookup runs. It
// cannot run under a sanitizer, whose runtime replaces strcmp itself.

#include <string.h>

#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "alike_tables.h"
#include "asn1.h"
#include "bitnames/x509_tables.h"
#include "plain_lookup.h"

namespace {

// Plain globals on purpose: the C library and the test framework call strcmp
// too, at any time, and only this test's one thread counts. Volatile, since
// string.h declares strcmp pure: the compiler may assume a call changes
// nothing, and drop a lookup whose result goes nowhere.
volatile bool counting = false;
volatile int calls = 0;
volatile int result_sink;

}  // namespace

// string.h names these parameters with reserved identifiers, which a
// definition here should not repeat.
// NOLINTNEXTLINE(readability-inconsistent-declaration-parameter-name)
extern "C" int strcmp(const char *a, const char *b) noexcept {
    if (counting) calls = calls + 1;
    for (;; ++a, ++b) {
        const auto x = static_cast<unsigned char>(*a);
        const auto y = static_cast<unsigned char>(*b);
        if (x != y || x == '\0') return x - y;
    }
}

namespace {

template <typename Lookup>
int strcmp_calls(Lookup lookup) {
    calls = 0;
    counting = true;
    lookup();
    counting = false;
    return calls;
}

int module_calls(const std::string &name, BIT_STRING_BITNAME *tbl) {
    std::string copy = name;
    return strcmp_calls([&] { result_sink = ASN1_BIT_STRING_num_asc(copy.data(), tbl); });
}

int plain_loop_calls(const std::string &name, const BIT_STRING_BITNAME *tbl) {
    return strcmp_calls([&] { result_sink = plain_num_asc(name.c_str(), tbl); });
}

// Every name of the table, a longer and a shorter variant of each, and names
// found nowhere.
std::vector<std::string> names_and_near_misses(const BIT_STRING_BITNAME *tbl) {
    std::vector<std::string> names = {"", "unknownBitName", "x"};
    for (const BIT_STRING_BITNAME *entry = tbl; entry->lname != nullptr; ++entry) {
        names.emplace_back(entry->sname);
        names.emplace_back(entry->lname);
        names.push_back(std::string(entry->sname) + "s");
        names.push_back(std::string(entry->lname).substr(0, 4));
    }
    return names;
}

struct RealTable {
    const char *name;
    BIT_STRING_BITNAME *tbl;
};

const RealTable real_tables[] = {{"key usage", bitnames_key_usage},
                                 {"key usage lookup", bitnames_key_usage_lookup},
                                 {"CRL reasons", bitnames_crl_reasons},
                                 {"certificate type", bitnames_cert_type}};

bool start_alike(const char *a, const char *b) {
    return a[0] == b[0] && (a[0] == '\0' || a[1] == b[1]);
}

// The names a lookup for `name` passes in table order, up to and including
// the one it finds, that start with the same two bytes as `name`.
int names_starting_alike(const std::string &name, const BIT_STRING_BITNAME *tbl) {
    int alike = 0;
    for (const BIT_STRING_BITNAME *entry = tbl; entry->lname != nullptr; ++entry) {
        for (const char *candidate : {entry->sname, entry->lname}) {
            if (candidate == nullptr || !start_alike(candidate, name.c_str())) continue;
            ++alike;
            if (name == candidate) return alike;
        }
    }
    return alike;
}

// The check in place decides nearly every name of a real table: strcmp sees
// only names that start like the one looked up.
TEST(StrcmpCalls, RealTablesCompareOnlyNamesThatStartAlike) {
    for (const RealTable &t : real_tables) {
        for (const std::string &name : names_and_near_misses(t.tbl)) {
            SCOPED_TRACE(std::string(t.name) + ": \"" + name + "\"");
            EXPECT_LE(module_calls(name, t.tbl), names_starting_alike(name, t.tbl));
        }
    }
}

// Whatever the table, the lookup never calls strcmp more often than the
// plain loop, which compares each name it passes once.
TEST(StrcmpCalls, NeverMoreThanThePlainLoop) {
    for (const RealTable &t : real_tables) {
        for (const std::string &name : names_and_near_misses(t.tbl)) {
            SCOPED_TRACE(std::string(t.name) + ": \"" + name + "\"");
            EXPECT_LE(module_calls(name, t.tbl), plain_loop_calls(name, t.tbl));
        }
    }
    for (const std::string &prefix : alike_prefixes()) {
        SCOPED_TRACE("prefix \"" + prefix + "\"");
        AlikeTable t = alike_table(prefix);
        for (size_t start = 0; start + 1 < t.entries.size(); ++start) {
            for (const std::string &name : t.names) {
                ASSERT_LE(module_calls(name, t.entries.data() + start),
                          plain_loop_calls(name, t.entries.data() + start))
                    << "name \"" << name << "\" from entry " << start;
            }
        }
    }
}

// The counting itself: a lookup that finds the first short name calls
// strcmp once.
TEST(StrcmpCalls, CountsTheModulesCalls) {
    EXPECT_EQ(module_calls(bitnames_key_usage[0].sname, bitnames_key_usage), 1);
    EXPECT_EQ(plain_loop_calls(bitnames_key_usage[0].lname, bitnames_key_usage), 2);
}

}  // namespace
