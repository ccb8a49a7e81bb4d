// Every installed type, names to values and back, through the tables, the
// module, the stand-in host and the value code: for each subset of a type's
// named bits (a sample of them past kEverySubsetUpTo bits), the bits are set
// by name, the value is written by the type's size rule, read back strictly
// as content and as DER, and listed; every step must give the subset again.

#include <stdint.h>
#include <string.h>

#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "asn1.h"
#include "bitnames/tables.h"
#include "bitnames_host/bit_string.h"
#include "bitnames_host/stream.h"
#include "der_builder.h"
#include "value/content.h"

namespace {

namespace value = bitnames::value;

// Types with more named bits than this are sampled: PKIFailureInfo's 27,
// and under sanitizers and valgrind, which take some forty seconds over
// KDCOptions' million subsets, its 20 too.
#ifdef BITNAMES_INSTRUMENTED
constexpr size_t kEverySubsetUpTo = 16;
#else
constexpr size_t kEverySubsetUpTo = 20;
#endif
constexpr size_t kSamples = 1 << 14;

using Octets = std::vector<unsigned char>;

// The parts joined, for a message.
template <typename... Parts>
std::string cat(const Parts &...parts) {
    std::string joined;
    ((joined += parts), ...);
    return joined;
}

size_t bit_of(const BIT_STRING_BITNAME *row) { return static_cast<size_t>(row->bitnum); }

void set_bit(Octets &octets, size_t offset, size_t bit) {
    octets[offset + bit / 8] |= static_cast<unsigned char>(0x80 >> bit % 8);
}

std::string hex_of(const Octets &octets) {
    return der_builder::hex_of(octets.data(), octets.size());
}

// The content octets of the bits set in subset (one bit of it an entry of
// rows), by the size rule written out here: the bits up to the last one
// set, or exactly min_bits when that is more.
Octets content_of(const std::vector<const BIT_STRING_BITNAME *> &rows, uint64_t subset,
                  size_t min_bits) {
    size_t count = min_bits;
    for (size_t i = 0; i < rows.size(); ++i) {
        if ((subset >> i & 1) != 0) count = std::max(count, bit_of(rows[i]) + 1);
    }
    Octets content(1 + (count + 7) / 8, 0);
    content[0] = static_cast<unsigned char>(8 * (content.size() - 1) - count);
    for (size_t i = 0; i < rows.size(); ++i) {
        if ((subset >> i & 1) != 0) {
            set_bit(content, 1, bit_of(rows[i]));
        }
    }
    return content;
}

// What name_print writes for subset: its long names in table order.
std::string listing_of(const std::vector<const BIT_STRING_BITNAME *> &rows, uint64_t subset) {
    std::string listing;
    for (size_t i = 0; i < rows.size(); ++i) {
        if ((subset >> i & 1) == 0) continue;
        if (!listing.empty()) listing += ", ";
        listing += rows[i]->lname;
    }
    return listing + "\n";
}

std::vector<uint64_t> subsets_of(size_t bits) {
    std::vector<uint64_t> subsets;
    const uint64_t all = (uint64_t{1} << bits) - 1;
    if (bits <= kEverySubsetUpTo) {
        for (uint64_t s = 0; s <= all; ++s) subsets.push_back(s);
        return subsets;
    }
    subsets = {0, all};
    for (size_t i = 0; i < bits; ++i) {
        subsets.push_back(uint64_t{1} << i);
        subsets.push_back(all ^ (uint64_t{1} << i));
    }
    uint64_t x = 0x9e3779b97f4a7c15;  // xorshift64, a fixed sample
    while (subsets.size() < kSamples) {
        x ^= x << 13;
        x ^= x >> 7;
        x ^= x << 17;
        subsets.push_back(x & all);
    }
    return subsets;
}

// The bits that rows name, as the value reader takes them.
Octets mask_of(const std::vector<const BIT_STRING_BITNAME *> &rows) {
    Octets mask(32, 0);
    for (const auto *row : rows) set_bit(mask, 0, bit_of(row));
    return mask;
}

struct Fixture {
    BIO *out = BIO_new_mem();
    ~Fixture() { BIO_free(out); }
};

// One subset, all the way round; returns what failed, or "" when nothing.
std::string round_trip(const bitnames_type &type,
                       const std::vector<const BIT_STRING_BITNAME *> &rows, const Octets &named,
                       uint64_t subset, BIO *out) {
    ASN1_BIT_STRING *bs = ASN1_BIT_STRING_new();
    if (bs == nullptr) return "no bit string";
    std::string failed;
    for (size_t i = 0; i < rows.size() && failed.empty(); ++i) {
        if ((subset >> i & 1) == 0) continue;
        // Short and long names by turns, as a user may give either.
        std::string name = i % 2 == 0 ? rows[i]->sname : rows[i]->lname;
        if (ASN1_BIT_STRING_set_asc(bs, name.data(), 1, type.lookup) != 1)
            failed = cat("set_asc ", name);
    }
    const Octets expected = content_of(rows, subset, type.min_bits);
    const Octets set_bits(ASN1_BIT_STRING_octets(bs),
                          ASN1_BIT_STRING_octets(bs) + ASN1_BIT_STRING_length(bs));
    ASN1_BIT_STRING_free(bs);
    for (const bool der : {false, true}) {
        if (!failed.empty()) break;
        std::string written;
        value::write_hex(written, set_bits, type.min_bits,
                         der ? value::Encoding::der : value::Encoding::content);
        const std::string content_hex = hex_of(expected);
        if (written.substr(der ? written.size() - content_hex.size() : 0) != content_hex) {
            failed = cat("wrote ", written, ", not ", content_hex);
            break;
        }
        Octets octets(written.size() / 2);
        const auto read = value::read_hex(written, octets);
        const auto bits =
            read ? value::read_value(*read, der ? value::Form::der : value::Form::either,
                                     {true, type.min_bits}, named)
                 : bitnames::Result<value::Bits>(read.problem());
        if (!bits) {
            failed = cat(written, " does not read back strictly: ", bits.problem().message());
            break;
        }
        if (Octets(bits->begin(), bits->end()) != Octets(expected.begin() + 1, expected.end())) {
            failed = written + " reads back as other bits";
            break;
        }
        const size_t bits_length = bits->size();
        ASN1_BIT_STRING *listed =
            ASN1_BIT_STRING_from_octets(bits->data(), static_cast<int>(bits_length));
        BIO_reset(out);
        const int printed =
            listed != nullptr ? ASN1_BIT_STRING_name_print(out, listed, type.printing, 0) : 0;
        ASN1_BIT_STRING_free(listed);
        const char *text = nullptr;
        size_t text_length = 0;
        BIO_mem_contents(out, &text, &text_length);
        if (printed != 1 || std::string(text, text_length) != listing_of(rows, subset)) {
            failed = cat(written, " lists as ", std::string(text, text_length));
        }
    }
    // A type with a minimum refuses, strictly, the shorter value that the
    // named-bit rule alone would write.
    if (failed.empty() && type.min_bits > 0) {
        const Octets minimal = content_of(rows, subset, 0);
        const size_t bits_written = 8 * (minimal.size() - 1) - minimal[0];
        if (bits_written < type.min_bits && value::content_bits(minimal, {true, type.min_bits})) {
            failed = cat(hex_of(minimal), " is accepted, short of the minimum");
        }
    }
    return failed;
}

TEST(Types, EverySubsetOfNamedBitsRoundTrips) {
    Fixture f;
    ASSERT_NE(f.out, nullptr);
    size_t types = 0;
    for (const bitnames_type *type = bitnames_types; type->name != nullptr; ++type, ++types) {
        SCOPED_TRACE(type->name);
        std::vector<const BIT_STRING_BITNAME *> rows;
        for (const BIT_STRING_BITNAME *e = type->printing; e->lname != nullptr; ++e)
            rows.push_back(e);
        ASSERT_LE(rows.size(), 64u);
        const Octets named = mask_of(rows);
        size_t failures = 0;
        const std::vector<uint64_t> subsets = subsets_of(rows.size());
        for (const uint64_t subset : subsets) {
            const std::string failed = round_trip(*type, rows, named, subset, f.out);
            if (!failed.empty() && ++failures <= 3)
                ADD_FAILURE() << "subset " << subset << ": " << failed;
        }
        EXPECT_EQ(failures, 0u) << "of " << subsets.size() << " subsets";
    }
    EXPECT_EQ(types, 11u);
}

// The values RFC 4120 has sent: at least 32 bits.
TEST(Types, KerberosFlagsHaveAtLeast32Bits) {
    const struct {
        const char *type, *names, *content;
    } cases[] = {
        {"ticket-flags", "forwardable", "0040000000"},
        {"ticket-flags", "", "0000000000"},
        {"kdc-options", "validate", "0000000001"},
        {"kdc-options", "forwardable,renewable-ok,renew", "0040000012"},
        {"ap-options", "mutual-required", "0020000000"},
        {"key-usage", "", "00"},
        {"key-usage", "digitalSignature", "0780"},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(std::string(c.type) + " " + c.names);
        const bitnames_type *type = bitnames_types;
        while (type->name != nullptr && strcmp(type->name, c.type) != 0) ++type;
        ASSERT_NE(type->name, nullptr);
        ASN1_BIT_STRING *bs = ASN1_BIT_STRING_new();
        ASSERT_NE(bs, nullptr);
        std::string names = c.names;
        for (size_t start = 0; start < names.size();) {
            size_t end = names.find(',', start);
            if (end == std::string::npos) end = names.size();
            std::string name = names.substr(start, end - start);
            EXPECT_EQ(ASN1_BIT_STRING_set_asc(bs, name.data(), 1, type->lookup), 1) << name;
            start = end + 1;
        }
        std::string hex;
        value::write_hex(
            hex, {ASN1_BIT_STRING_octets(bs), static_cast<size_t>(ASN1_BIT_STRING_length(bs))},
            type->min_bits, value::Encoding::content);
        EXPECT_EQ(hex, c.content);
        ASN1_BIT_STRING_free(bs);
    }
}

}  // namespace
