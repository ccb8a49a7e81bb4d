// The reports of set bits declared in bits.h.
#include "value/bits.h"

#include <algorithm>
#include <charconv>

#include "text/text.h"

namespace bitnames::value {
namespace {

// 8 * 32 = 256, the first bit number that no longer fits a mask.
constexpr int max_bits = 8 * static_cast<int>(mask_octets);

// 24 characters hold any 64-bit number (20 digits at most), so to_chars has room enough. It writes
// no NUL, hence the length taken from its end pointer.
void put_decimal(std::string &out, std::size_t number) {
    char digits[24];
    const char *const end = std::to_chars(digits, digits + sizeof digits, number).ptr;
    out.append(digits, static_cast<std::size_t>(end - digits));
}

// Inline, where std::popcount without the processor's instruction is a call.
unsigned count_bits(unsigned octet) {
    unsigned count = 0;
    // octet & (octet - 1) clears the lowest set bit, so there is one round for each: 0x58, 0x50,
    // 0x40, 0 counts 3.
    for (; octet != 0; octet &= octet - 1) count++;
    return count;
}

// The unnamed set bits of octet i.
unsigned unnamed(std::span<const unsigned char> bits, std::size_t i,
                 std::span<const unsigned char> named) {
    // Past the end of named no bit has a name, so the whole octet counts. With bits 0xc0 and named
    // 0x80 the result is 0x40.
    return bits[i] & (i < named.size() ? ~static_cast<unsigned>(named[i]) : 0xffu) & 0xffu;
}

// ranges is how many were written before this one, and so decides the comma; a single bit is
// written without a dash.
void put_range(std::string &out, std::size_t ranges, std::size_t first, std::size_t last) {
    if (ranges > 0) out.append(", ");
    put_decimal(out, first);
    if (first != last) {
        out.append("-");
        put_decimal(out, last);
    }
}

}  // namespace

std::optional<Mask> named_mask(const BIT_STRING_BITNAME *tbl) {
    Mask mask;
    // The table ends at the entry whose lname is null, so tbl itself must not be null.
    for (const BIT_STRING_BITNAME *entry = tbl; entry->lname != nullptr; entry++) {
        if (entry->bitnum < 0 || entry->bitnum >= max_bits) return std::nullopt;
        const auto bit = static_cast<std::size_t>(entry->bitnum);
        // Bit 9 is 0x40 in octet 1: 9 / 8 = 1, and 0x80 >> 1.
        mask.octets[bit / 8] |= static_cast<unsigned char>(0x80u >> (bit % 8));
        // A maximum, since the entries need not come in the order of their bits.
        mask.length = std::max(mask.length, bit / 8 + 1);
    }
    return mask;
}

// Goes over the bits twice: first for the total, which settles the wording and the early return,
// then for the ranges.
std::size_t describe_unnamed(std::string &out, std::span<const unsigned char> bits,
                             std::span<const unsigned char> named, std::size_t max_ranges) {
    std::size_t total = 0;
    for (std::size_t i = 0; i < bits.size(); i++) {
        total += count_bits(unnamed(bits, i, named));
    }
    if (total == 0) return 0;
    out.append(total == 1 ? "bit " : "bits ");
    std::size_t ranges = 0, shown = 0, first = 0, last = 0;
    bool open = false;
    for (std::size_t i = 0; i < bits.size() && ranges < max_ranges; i++) {
        const unsigned octet = unnamed(bits, i, named);
        if (octet == 0) continue;
        for (unsigned b = 0; b < 8; b++) {
            if ((octet & (0x80u >> b)) == 0) continue;
            const std::size_t bit = 8 * i + b;
            // Compares bit numbers, not places in an octet, so a range runs on across octets: bits
            // 7 and 8 join as 7-8.
            if (open && bit == last + 1) {
                last = bit;
            } else {
                // A gap ends the open range, which is written only now that its last bit is known.
                if (open) put_range(out, ranges++, first, last);
                if (ranges == max_ranges) {
                    // The limit is reached: the current bit is not counted as shown, and nothing
                    // is left open for the write after the loop.
                    open = false;
                    break;
                }
                first = last = bit;
                open = true;
            }
            shown++;
        }
    }
    // The last range has no gap after it to close it.
    if (open) put_range(out, ranges++, first, last);
    // With max_ranges 1 and bits 9, 11 and 12 the phrase is "bits 9 and 2 more are set but have no
    // name".
    if (shown < total) {
        out.append(" and ");
        put_decimal(out, total - shown);
        out.append(" more");
    }
    out.append(total == 1 ? " is set but has no name" : " are set but have no name");
    return total;
}

// Numbers come in rising order, as each octet is read from its high bit down: 0xa0 in octet 1
// gives 8,10.
void append_numbers(std::string &out, std::span<const unsigned char> bits) {
    bool first = true;
    for (std::size_t i = 0; i < bits.size(); i++) {
        if (bits[i] == 0) continue;
        for (unsigned b = 0; b < 8; b++) {
            if ((bits[i] & (0x80u >> b)) == 0) continue;
            if (!first) out.append(",");
            put_decimal(out, 8 * i + b);
            first = false;
        }
    }
}

void append_json_names(std::string &out, std::span<const unsigned char> bits,
                       const BIT_STRING_BITNAME *tbl) {
    bool first = true;
    for (const BIT_STRING_BITNAME *e = tbl; e->lname != nullptr; e++) {
        // Tested before the cast, which would turn a negative number into a huge one.
        if (e->bitnum < 0) continue;
        const auto bit = static_cast<std::size_t>(e->bitnum);
        // A bit past the end of bits counts as not set; the size test must come first, as it
        // guards the access.
        if (bit / 8 >= bits.size() || (bits[bit / 8] & (0x80u >> (bit % 8))) == 0) continue;
        // The comma depends on what was written, not on the place in the table, since entries may
        // be skipped. With no match out is unchanged.
        if (!first) out.append(",");
        text::append_json_string(out, short_name(*e));
        first = false;
    }
}

}  // namespace bitnames::value
