// Names as people and other programs write them, and the tables they are
// looked up in.

#include <string.h>

#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "bit_tables.h"
#include "names.h"

namespace {

std::string normalised(const std::string &name) {
    text t{};
    EXPECT_TRUE(names_normalise(&t, name.data(), name.size()));
    std::string out = t.data != nullptr ? std::string(t.data, t.length) : "";
    text_free(&t);
    return out;
}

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
        {"only separators", " _-", ""},
        {"bytes above ASCII kept as they are", "\xc3\x89t\xc3\xa9", "\xc3\x89t\xc3\xa9"},
    };
    for (const auto &c : cases) {
        EXPECT_EQ(normalised(c.name), c.normal) << c.rule;
    }
}

struct NamedTable {
    const char *name;
    BIT_STRING_BITNAME *tbl;
};

const NamedTable kLookupTables[] = {
    {"key usage", key_usage_lookup},
    {"CRL reasons", crl_reason_bits},
    {"certificate type", cert_type_lookup},
};

// Two entries whose names meet under normalising would make the loose
// reading ambiguous: the first would win where the user meant the second.
TEST(Names, NoTwoEntriesOfATableMeetWhenNormalised) {
    for (const auto &table : kLookupTables) {
        SCOPED_TRACE(table.name);
        std::vector<std::pair<std::string, size_t>> seen;
        size_t index = 0;
        for (const BIT_STRING_BITNAME *e = table.tbl; e->lname != nullptr; ++e, ++index) {
            for (const char *name : {e->lname, e->sname}) {
                if (name == nullptr) continue;
                const std::string normal = normalised(name);
                for (const auto &[other, other_index] : seen) {
                    EXPECT_FALSE(other == normal && other_index != index)
                        << name << " meets entry " << other_index;
                }
                seen.emplace_back(normal, index);
            }
        }
    }
}

TEST(Names, LookupFindsNamesAsOthersWriteThem) {
    const struct {
        BIT_STRING_BITNAME *tbl;
        const char *name;
        int bit;
    } cases[] = {
        {key_usage_lookup, "digitalSignature", 0},
        {key_usage_lookup, "digital_signature", 0},
        {key_usage_lookup, "Digital signature", 0},
        {key_usage_lookup, "non_repudiation", 1},
        {key_usage_lookup, "Non Repudiation", 1},
        {key_usage_lookup, "content-commitment", 1},
        {key_usage_lookup, "CRL_SIGN", 6},
        {key_usage_lookup, "key_cert_sign", 5},
        {key_usage_lookup, "decipher only", 8},
        {key_usage_lookup, "sign", -1},
        {key_usage_lookup, "", -1},
        {key_usage_lookup, "digitalSignatures", -1},
        {crl_reason_bits, "ca_compromise", 2},
        {crl_reason_bits, "aa_compromise", 8},
        {crl_reason_bits, "cessation_of_operation", 5},
        {cert_type_lookup, "email", 2},
        {cert_type_lookup, "email_ca", 6},
        {cert_type_lookup, "S/MIME CA", 6},
        {cert_type_lookup, "smime_ca", 6},
        {cert_type_lookup, "object_signing_ca", 7},
        {cert_type_lookup, "ssl_client", 0},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        name_table normal{};
        ASSERT_TRUE(name_table_build(&normal, c.tbl));
        text scratch{};
        EXPECT_EQ(name_table_find(&normal, c.name, strlen(c.name), &scratch), c.bit);
        text_free(&scratch);
        name_table_free(&normal);
    }
}

TEST(Names, TheNormalisedTableKeepsTheOrderAndTheBits) {
    name_table normal{};
    ASSERT_TRUE(name_table_build(&normal, key_usage_lookup));
    size_t i = 0;
    for (; key_usage_lookup[i].lname != nullptr; ++i) {
        EXPECT_EQ(normal.entries[i].bitnum, key_usage_lookup[i].bitnum);
        EXPECT_EQ(std::string(normal.entries[i].sname), normalised(key_usage_lookup[i].sname));
        EXPECT_EQ(std::string(normal.entries[i].lname), normalised(key_usage_lookup[i].lname));
    }
    EXPECT_EQ(normal.entries[i].lname, nullptr);
    name_table_free(&normal);
}

}  // namespace
