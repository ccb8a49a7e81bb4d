/*
 * What the tool shows of an object, as text: dotted OIDs, hex, and the
 * labels of kinds and fields (names are name_string.h's). The writers append
 * to a std::string, which throws std::bad_alloc when memory runs out.
 */
#ifndef BITNAMES_READER_DISPLAY_H
#define BITNAMES_READER_DISPLAY_H

#include <charconv>
#include <cstddef>
#include <cstdint>
#include <iterator>
#include <optional>
#include <span>
#include <string>
#include <string_view>

#include "failure/failure.h"
#include "text/text.h"
#include "x509/x509.h"

namespace bitnames::x509 {

/*
 * An OID from its content octets, dotted ("2.5.4.3"; the first octets give
 * two arcs, of which the first is 0, 1 or 2). An arc that does not fit in 64
 * bits is "?"; octets that end inside an arc add nothing for it. Returns
 * nothing for an OID as DER has it (an arc at least, each in its shortest
 * form, within 64 bits, the last one ended), else why not (oid_without_arc,
 * oid_cut_in_arc, oid_arc_leading_zero, oid_arc_past_64_bits), for a caller
 * that refuses such OIDs; the OID is written either way.
 */
[[nodiscard]] std::optional<Failure> append_dotted_oid(std::string &out,
                                                       std::span<const unsigned char> oid);

// What append_dotted_oid returns for oid, writing nothing.
std::optional<Failure> check_dotted_oid(std::span<const unsigned char> oid);

// The octets as lower-case hex, two digits each.
void append_hex(std::string &out, std::span<const unsigned char> octets);

// The writers above, and name_string's, with what they write handed to
// put(std::string_view) a piece at a time, for an output of any kind.
template <class Put>
std::optional<Failure> write_dotted_oid(std::span<const unsigned char> oid, Put put);
template <class Put>
void write_hex(std::span<const unsigned char> octets, Put put);

// The field's name as its RFC writes it ("keyUsage", "nsCertType", ...,
// RFC 3161's "failInfo").
std::string_view field_label(FieldName name);

// The kind as the tool writes it: "certificate", "request", "crl", "pkcs7",
// "timestamp".
std::string_view kind_label(Kind kind);

template <class Put>
std::optional<Failure> write_dotted_oid(std::span<const unsigned char> oid, Put put) {
    constexpr int arc_bits = 64, digit_bits = 7;
    constexpr unsigned char more = 0x80;
    const auto put_arc = [&put](std::uint64_t arc) {
        char digits[20];
        const auto written = std::to_chars(std::begin(digits), std::end(digits), arc);
        put(std::string_view(digits, static_cast<std::size_t>(written.ptr - digits)));
    };
    std::optional<Failure> why;
    if (oid.empty()) {
        why = Failure::oid_without_arc;
    } else if ((oid.back() & more) != 0) {
        why = Failure::oid_cut_in_arc;
    }
    std::uint64_t arc = 0;
    bool first = true, overflow = false, starts = true;
    for (const unsigned char octet : oid) {
        if (starts && octet == more && !why) why = Failure::oid_arc_leading_zero;
        if (arc >> (arc_bits - digit_bits) != 0) overflow = true;
        arc = arc << digit_bits | (octet & 0x7fu);
        starts = (octet & more) == 0;
        if (!starts) continue;
        if (overflow) {
            put(first ? "?" : ".?");
            if (!why) why = Failure::oid_arc_past_64_bits;
        } else if (first) {
            // the first arc is 0 or 1 with a second below 40, or 2 with any
            const std::uint64_t top = arc < 80 ? arc / 40 : 2;
            put_arc(top);
            put(".");
            put_arc(arc - 40 * top);
        } else {
            put(".");
            put_arc(arc);
        }
        first = false;
        arc = 0;
        overflow = false;
    }
    return why;
}

// A run of digits at a time, so that a long value is not handed over two
// digits at a call.
template <class Put>
void write_hex(std::span<const unsigned char> octets, Put put) {
    static constexpr char digits[] = "0123456789abcdef";
    char run[64];
    std::size_t n = 0;
    for (const unsigned char octet : octets) {
        run[n++] = digits[octet >> 4];
        run[n++] = digits[octet & 0x0f];
        if (n == sizeof run) {
            put(std::string_view(run, n));
            n = 0;
        }
    }
    put(std::string_view(run, n));
}

}  // namespace bitnames::x509

#endif  // BITNAMES_READER_DISPLAY_H
