/*
 * The set bits of a value's bit octets (bit 0 the high bit of the first
 * octet), as the tool reports them: against a mask of the bits a table
 * names, as ranges for people, as numbers for JSON.
 */
#ifndef BITNAMES_READER_BITS_H
#define BITNAMES_READER_BITS_H

#include <array>
#include <cstddef>
#include <optional>
#include <span>
#include <string>
#include <string_view>

#include "asn1.h"

namespace bitnames::value {

// The most octets a mask holds: tables name bits 0 to 255.
inline constexpr std::size_t mask_octets = 32;

// The bits a table names, as bit octets.
struct Mask {
    std::array<unsigned char, mask_octets> octets{};
    std::size_t length = 0;  // up to the last octet that is not zero

    std::span<const unsigned char> bits() const { return {octets.data(), length}; }
};

// The mask of the bits that the entries of tbl name; none when an entry's
// bit lies outside 0 to 255.
std::optional<Mask> named_mask(const BIT_STRING_BITNAME *tbl);

// The ranges the tool names in one phrase of describe_unnamed (its
// max_ranges) before it counts the rest.
inline constexpr std::size_t unnamed_ranges = 8;

/*
 * Appends to out what people read about the set bits of bits that are not set
 * in named: "bit 9 is set but has no name" or "bits 9-15, 17 are set but have
 * no name", with at most max_ranges ranges, past which the phrase says how
 * many more bits are set. Returns how many such bits are set; with none,
 * appends nothing.
 */
std::size_t describe_unnamed(std::string &out, std::span<const unsigned char> bits,
                             std::span<const unsigned char> named, std::size_t max_ranges);

// Appends to out the numbers of the set bits, separated by commas.
void append_numbers(std::string &out, std::span<const unsigned char> bits);

// The short name of a table entry, or its long name when it has none.
inline std::string_view short_name(const BIT_STRING_BITNAME &entry) {
    return entry.sname != nullptr ? entry.sname : entry.lname;
}

// Appends to out, as JSON strings separated by commas, the short names
// (short_name) of the entries of tbl whose bits are set in bits, in the
// table's order.
void append_json_names(std::string &out, std::span<const unsigned char> bits,
                       const BIT_STRING_BITNAME *tbl);

}  // namespace bitnames::value

#endif  // BITNAMES_READER_BITS_H
