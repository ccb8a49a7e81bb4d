// Names as people and other programs write them, and the tables they are
// looked up in.

#include <algorithm>
#include <cstring>
#include <optional>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "bitnames/x509_tables.h"
#include "value/names.h"

namespace {

using bitnames::Failure;
using bitnames::value::NameSplit;
using bitnames::value::NameTable;

// The output starts with "x:" so that normalise is seen to append and not overwrite. The two bytes
// are cut off again, so "Digital Signature" leaves "x:digitalsignature" in the output and comes
// back as "digitalsignature"; a name of separators alone comes back empty.
std::string normalised(const std::string &name) {
    std::string out = "x:";
    bitnames::value::normalise(out, name);
    EXPECT_EQ(out.substr(0, 2), "x:") << "appended after what the output holds";
    return out.substr(2);
}

// A test's bit, -1 for none.
std::optional<int> bit_or_none(int bit) {
    // Zero is a real bit (digitalSignature in the key usage table), so the choice is on the sign
    // and not on whether the number is zero.
    return bit >= 0 ? std::optional<int>(bit) : std::nullopt;
}

// The row "@[`{" holds the bytes just outside the two alphabets: '@' is 0x40 and 'A' 0x41, 'Z' is
// 0x5a and '[' 0x5b. A range check off by one at either end would change one of them.
TEST(Names, NormalisingFoldsCaseAndDropsSeparators) {
    const struct {
        const char *rule;
        const char *name;
        const char *normal;
    } cases[] = {
        {"ASN.1 identifier", "digitalSignature", "digitalsignature"},
        {"long name", "Digital Signature", "digitalsignature"},
        {"snake case", "digital_signature", "digitalsignature"},
        {"kebab case", "digital-signature", "digitalsignature"},
        {"tabs", "digital\tsignature", "digitalsignature"},
        {"upper case", "DIGITAL SIGNATURE", "digitalsignature"},
        {"other bytes kept", "S/MIME", "s/mime"},
        {"the whole alphabet folded", "ABCDEFGHIJKLMNOPQRSTUVWXYZ", "abcdefghijklmnopqrstuvwxyz"},
        {"the bytes beside A and Z kept", "@[`{", "@[`{"},
        {"only separators", " _-", ""},
        {"bytes above ASCII kept as they are", "\xc3\x89t\xc3\xa9", "\xc3\x89t\xc3\xa9"},
    };
    for (const auto &c : cases) {
        EXPECT_EQ(normalised(c.name), c.normal) << c.rule;
    }
}

struct NamedTable {
    const char *name;
    // Ended by an entry whose lname is null; the loop over it relies on that, as no length is
    // kept.
    BIT_STRING_BITNAME *tbl;
};

const NamedTable kLookupTables[] = {
    {"key usage", bitnames_key_usage_lookup},
    {"CRL reasons", bitnames_crl_reasons},
    {"certificate type", bitnames_cert_type_lookup},
};

// Two entries whose names meet under normalising would make the loose
// reading ambiguous: the first would win where the user meant the second.
TEST(Names, NoTwoEntriesOfATableMeetWhenNormalised) {
    for (const auto &table : kLookupTables) {
        SCOPED_TRACE(table.name);
        // Each normalised name with the index of its entry. It starts empty for each table, so the
        // same name in two different tables is no clash.
        std::vector<std::pair<std::string, size_t>> seen;
        size_t index = 0;
        // The index moves with the pointer, so that a name can be told from another name of its
        // own entry.
        for (const BIT_STRING_BITNAME *e = table.tbl; e->lname != nullptr; ++e, ++index) {
            for (const char *name : {e->lname, e->sname}) {
                if (name == nullptr) continue;
                const std::string normal = normalised(name);
                for (const auto &[other, other_index] : seen) {
                    // Only a meeting of two different entries fails. Within one entry, a long name
                    // "Digital Signature" and a short name "digitalSignature" both become
                    // "digitalsignature", which is harmless because they give the same bit.
                    EXPECT_FALSE(other == normal && other_index != index)
                        << name << " meets entry " << other_index;
                }
                seen.emplace_back(normal, index);
            }
        }
    }
}

// A lookup takes the whole name: "sign" is only a piece of one and "digitalSignatures" has a
// letter too many, so both find nothing, as does the empty name.
TEST(Names, LookupFindsNamesAsOthersWriteThem) {
    const struct {
        BIT_STRING_BITNAME *tbl;
        const char *name;
        int bit;
    } cases[] = {
        {bitnames_key_usage_lookup, "digitalSignature", 0},
        {bitnames_key_usage_lookup, "digital_signature", 0},
        {bitnames_key_usage_lookup, "Digital signature", 0},
        {bitnames_key_usage_lookup, "non_repudiation", 1},
        {bitnames_key_usage_lookup, "Non Repudiation", 1},
        {bitnames_key_usage_lookup, "content-commitment", 1},
        {bitnames_key_usage_lookup, "CRL_SIGN", 6},
        {bitnames_key_usage_lookup, "key_cert_sign", 5},
        {bitnames_key_usage_lookup, "decipher only", 8},
        {bitnames_key_usage_lookup, "sign", -1},
        {bitnames_key_usage_lookup, "", -1},
        {bitnames_key_usage_lookup, "digitalSignatures", -1},
        {bitnames_crl_reasons, "ca_compromise", 2},
        {bitnames_crl_reasons, "aa_compromise", 8},
        {bitnames_crl_reasons, "cessation_of_operation", 5},
        {bitnames_cert_type_lookup, "email", 2},
        {bitnames_cert_type_lookup, "email_ca", 6},
        {bitnames_cert_type_lookup, "S/MIME CA", 6},
        {bitnames_cert_type_lookup, "smime_ca", 6},
        {bitnames_cert_type_lookup, "object_signing_ca", 7},
        {bitnames_cert_type_lookup, "ssl_client", 0},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        const NameTable normal(c.tbl);
        // The scratch begins with stale text, and the second lookup gets it as the first left it.
        // Neither may let the old contents into the name it looks up.
        std::string scratch = "left over";
        EXPECT_EQ(normal.find(c.name, scratch), bit_or_none(c.bit));
        // A name long enough to need the scratch, found the same.
        const std::string padded = c.name + std::string(100, '_');
        // The hundred underscores are separators and drop out, so the bit is the same as for the
        // bare name. The row with the empty name becomes underscores alone and must still find
        // nothing.
        EXPECT_EQ(normal.find(padded, scratch), bit_or_none(c.bit));
    }
}

// A caller's table is normalised as the names looked up in it are: every
// capital folded, A and Z included, and nothing beside them.
TEST(Names, ACallersTableIsFoldedAsTheNamesAre) {
    BIT_STRING_BITNAME caller[] = {
        {0, "Zone Zero", "ZZ"},
        {1, "ABCDEFGHIJKLMNOPQRSTUVWXYZ", "alphabet"},
        {2, "@[`{", "beside"},
        {-1, nullptr, nullptr},
    };
    // Adding 0x20 to fold a letter would turn '@' (0x40) into '`' (0x60) and '[' (0x5b) into '{'
    // (0x7b). Entry 2 would then be stored as "`{`{", so finding nothing under that name shows
    // that the table kept its bytes.
    const struct {
        const char *name;
        int bit;
    } cases[] = {
        {"zone_zero", 0}, {"zz", 0},    {"ZZ", 0}, {"abcdefghijklmnopqrstuvwxyz", 1},
        {"@[`{", 2},      {"`{`{", -1},  // '@' and '[' folded as if they were letters
    };
    const NameTable normal(caller);
    std::string scratch;
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(normal.find(c.name, scratch), bit_or_none(c.bit));
    }
}

TEST(Names, TheNormalisedTableKeepsTheOrderAndTheBits) {
    const NameTable normal(bitnames_key_usage_lookup);
    size_t i = 0;
    size_t longest = 0;
    // The counter is declared outside the loop because its last value, the index of the closing
    // entry, is needed afterwards.
    for (; bitnames_key_usage_lookup[i].lname != nullptr; ++i) {
        EXPECT_EQ(normal.entries()[i].bitnum, bitnames_key_usage_lookup[i].bitnum);
        // Building a string from a null pointer is undefined, so this loop needs a short name in
        // each key usage entry. A table with a null sname has to be checked apart, as long_only is
        // below.
        EXPECT_EQ(std::string(normal.entries()[i].sname),
                  normalised(bitnames_key_usage_lookup[i].sname));
        EXPECT_EQ(std::string(normal.entries()[i].lname),
                  normalised(bitnames_key_usage_lookup[i].lname));
        // Recomputed from the normalised names, short and long alike, since lengths taken before
        // separators are dropped would come out too large.
        longest = std::max(
            {longest, strlen(normal.entries()[i].sname), strlen(normal.entries()[i].lname)});
    }
    // The normalised table closes with a null lname as its source does, so it can be walked in the
    // same way.
    EXPECT_EQ(normal.entries()[i].lname, nullptr);
    EXPECT_EQ(normal.longest(), longest);
    // An entry with no short name keeps none.
    BIT_STRING_BITNAME long_only[] = {{4, "Alpha Beta", nullptr}, {-1, nullptr, nullptr}};
    const NameTable alpha(long_only);
    // The entry stands at index 0 but has bit 4: the number comes from the entry, not from its
    // position.
    EXPECT_EQ(alpha.entries()[0].bitnum, 4);
    EXPECT_STREQ(alpha.entries()[0].lname, "alphabeta");
    EXPECT_EQ(alpha.entries()[0].sname, nullptr);
    // "Alpha Beta" has ten bytes; without its blank, nine are left.
    EXPECT_EQ(alpha.longest(), 9u);
}

// A table whose names make the longest-first split go back: "Alpha Beta"
// then "Gamma" is no split, "Alpha" then "Beta Gamma" is.
BIT_STRING_BITNAME kBacktracking[] = {
    {0, "Alpha Beta", nullptr},
    {1, "Alpha", nullptr},
    {2, "Beta Gamma", nullptr},
    {-1, nullptr, nullptr},
};

// The same with "Gamma" a name too: two complete splits, the first wins.
BIT_STRING_BITNAME kTwoSplits[] = {
    {0, "Alpha Beta", nullptr}, {1, "Alpha", nullptr},  {2, "Beta Gamma", nullptr},
    {3, "Gamma", nullptr},      {-1, nullptr, nullptr},
};

// A short name longer than every long name.
BIT_STRING_BITNAME kLongShortName[] = {
    {0, "Ab", "alphaBetaGamma"},
    {1, "Cd", nullptr},
    {-1, nullptr, nullptr},
};

// Names are tried over whole words, the longest first, and a choice is taken back if the rest
// cannot be split. With kBacktracking, "Alpha Beta" leaves "Gamma", which is no name, so the
// result is "Alpha" (1) and "Beta Gamma" (2).
TEST(Names, AnItemSplitsIntoNamesTheLongestFirst) {
    const struct {
        const char *rule;
        BIT_STRING_BITNAME *tbl;
        const char *item;
        std::vector<int> bits;  // empty: no split
        // A byte offset into the item as written. "keyCertSign" fills bytes 0 to 10 and a blank
        // follows, so "nope" is at 12. In "Alpha Beta Beta", taking "Alpha" alone gets no further
        // than 6, while "Alpha Beta" gets to 11, and the furthest counts.
        size_t stuck;           // when none
    } cases[] = {
        {"one name", bitnames_key_usage_lookup, "Digital Signature", {0}, 0},
        {"one name of one word", bitnames_key_usage_lookup, "cRLSign", {6}, 0},
        {"two names", bitnames_key_usage_lookup, "keyCertSign cRLSign", {5, 6}, 0},
        {"a name of two words, then one",
         bitnames_key_usage_lookup,
         "Certificate Sign crl_sign",
         {5, 6},
         0},
        {"blanks of any kind and number",
         bitnames_key_usage_lookup,
         "keyCertSign \t  cRLSign",
         {5, 6},
         0},
        {"a tab alone between two names",
         bitnames_key_usage_lookup,
         "keyCertSign\tcRLSign",
         {5, 6},
         0},
        {"the order of the item",
         bitnames_key_usage_lookup,
         "decipherOnly digitalSignature",
         {8, 0},
         0},
        {"a word of separators stands for nothing",
         bitnames_key_usage_lookup,
         "keyCertSign - _ cRLSign",
         {5, 6},
         0},
        {"the longest name first", bitnames_cert_type_lookup, "S/MIME CA", {6}, 0},
        {"a name that begins another, then that other",
         bitnames_cert_type_lookup,
         "S/MIME S/MIME CA",
         {2, 6},
         0},
        {"a short name the longest", kLongShortName, "Alpha Beta Gamma Cd", {0, 1}, 0},
        {"back to a shorter name", kBacktracking, "Alpha Beta Gamma", {1, 2}, 0},
        {"the first complete split", kTwoSplits, "Alpha Beta Gamma", {0, 3}, 0},
        {"no name at all", bitnames_key_usage_lookup, "nope", {}, 0},
        {"no name starts the item", bitnames_key_usage_lookup, "Key Signing", {}, 0},
        {"stuck after a name", bitnames_key_usage_lookup, "keyCertSign nope", {}, 12},
        {"stuck before a name", bitnames_key_usage_lookup, "keyCertSign nope cRLSign", {}, 12},
        {"stuck where the furthest split ends", bitnames_cert_type_lookup, "S/MIME CA CA", {}, 10},
        {"stuck after going back", kBacktracking, "Alpha Beta Beta", {}, 11},
        {"nothing", bitnames_key_usage_lookup, "", {}, 0},
        {"only separators", bitnames_key_usage_lookup, " - ", {}, 0},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.rule);
        const NameTable normal(c.tbl);
        NameSplit split;
        const auto found = split.read(normal, c.item);
        // An empty list of bits stands for a failed read, so an item of nothing but separators is
        // expected to fail, not to give an empty split.
        EXPECT_EQ(static_cast<bool>(found), !c.bits.empty());
        if (found) {
            // Order matters in this comparison: "decipherOnly digitalSignature" must give 8 and
            // then 0, not the bits sorted.
            EXPECT_EQ(std::vector<int>(found->begin(), found->end()), c.bits);
            continue;
        }
        EXPECT_EQ(split.stuck(), c.stuck);
        // At offset 0 no name starts the item, so the item as a whole is unknown. Past 0 a name
        // was read first, and the problem points at the word after it.
        if (c.stuck == 0) {
            EXPECT_EQ(found.problem().why, Failure::unknown_name);
        } else {
            // The word at which the splits end, as the item has it.
            const std::string item = c.item;
            // When the word is the last one, find_first_of gives npos; the difference is then a
            // huge count, which substr cuts at the end of the item. With a name after it, as in
            // "keyCertSign nope cRLSign", the count is 16 - 12 = 4. Both give "nope".
            const std::string word =
                item.substr(c.stuck, item.find_first_of(" \t", c.stuck) - c.stuck);
            EXPECT_EQ(found.problem().why, Failure::no_name_at);
            EXPECT_EQ(found.problem().detail, word);
        }
    }
}

// One split serves item after item, of any number of words.
TEST(Names, OneSplitServesManyItems) {
    const NameTable normal(bitnames_key_usage_lookup);
    NameSplit split;
    std::string many;
    // Even turns add a name of two words and odd turns a name of one, so there are 1500 words but
    // 1000 names, with a blank left at the end.
    for (int i = 0; i < 1000; i++) many += i % 2 == 0 ? "Key Agreement " : "cRLSign ";
    const auto found = split.read(normal, many);
    ASSERT_TRUE(found);
    // This stops the test on a wrong size, as the two indexings below would otherwise run past the
    // end.
    ASSERT_EQ(found->size(), 1000u);
    // Index 998 is even, so it is "Key Agreement", bit 4; 999 is odd, so it is "cRLSign", bit 6.
    EXPECT_EQ((*found)[998], 4);
    EXPECT_EQ((*found)[999], 6);
    // A failed read comes between two good ones: the read after it must give bit 0 alone, with
    // nothing left of the thousand names or of keyCertSign.
    EXPECT_FALSE(split.read(normal, "keyCertSign nope"));
    const auto again = split.read(normal, "digitalSignature");
    ASSERT_TRUE(again);
    EXPECT_EQ(std::vector<int>(again->begin(), again->end()), std::vector<int>{0});
}

}  // namespace
