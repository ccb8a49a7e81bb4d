/*
 * The header reader of der.h, inline: every read of a walk goes through it.
 * Included by der.h; include der.h.
 */
#ifndef BITNAMES_READER_DER_HEADER_H
#define BITNAMES_READER_DER_HEADER_H

#include <cstddef>
#include <optional>
#include <span>

#include "der/der.h"
#include "failure/failure.h"

namespace bitnames::der::detail {

// A header whose content is not yet checked against the octets that hold it.
struct Header {
    Tag identifier{};
    unsigned long number = 0;
    std::size_t length = 0;  // of the content; 0 when indefinite
};

// What read_header met of BER's forms, when it reads them.
struct BerForm {
    std::optional<Failure> form;
    bool indefinite = false;
};

/*
 * Reads the header at p, before end, into h and moves p past it; or returns
 * why it cannot, p then anywhere. By DER's rules when ber is null, else by
 * BER's, *ber saying what it met. Inlined into each reader, where ber is a
 * constant. Written over pointers, filling h in place: returned by value in
 * an Outcome, the header went through memory in g++'s code, and show took
 * 2.2 times as long.
 */
inline std::optional<Failure> read_header(const unsigned char *&p, const unsigned char *end,
                                          Header &h, BerForm *ber) {
    if (p == end) return Failure::missing_element;
    h.identifier = static_cast<Tag>(*p++);
    h.number = octet(h.identifier) & high_tag;
    if (h.number == high_tag) {
        h.number = 0;
        for (int count = 0;; count++) {
            if (p == end) return Failure::tag_cut_short;
            if (count == max_tag_octets) return Failure::tag_too_long;
            if (count == 0 && *p == more_digits) return Failure::tag_leading_zero;
            h.number = h.number << 7 | (*p & 0x7f);
            if ((*p++ & more_digits) == 0) break;
        }
        if (h.number < high_tag) return Failure::tag_fits_one_octet;
    }
    if (p == end) return Failure::missing_length;
    std::size_t length = *p++;
    if (length == long_form) {
        if (ber == nullptr) return Failure::indefinite_length;
        // X.690 8.1.3.2: a primitive element has a definite length
        if (!is_constructed(h.identifier)) return Failure::indefinite_primitive;
        ber->form = Failure::ber_indefinite;
        ber->indefinite = true;
        length = 0;
    } else if (length > long_form) {
        const std::size_t count = length - long_form;
        if (count > sizeof(std::size_t)) return Failure::length_too_long;
        if (static_cast<std::size_t>(end - p) < count) return Failure::length_cut_short;
        if (*p == 0) {
            if (ber == nullptr) return Failure::length_leading_zero;
            ber->form = Failure::ber_leading_zero;
        }
        length = 0;
        for (std::size_t i = 0; i < count; i++) length = length << 8 | *p++;
        if (length < long_form) {
            if (ber == nullptr) return Failure::length_long_form;
            if (!ber->form) ber->form = Failure::ber_long_form;
        }
    }
    h.length = length;
    return std::nullopt;
}

}  // namespace bitnames::der::detail

namespace bitnames::der {

// Forced inline: clang 14 leaves it out of line in the tree check, which
// calls it for every header (716,589 calls over 10,000 certificates of show
// --json: 475.6 M instructions in all out of line, 441.5 M inline; g++
// inlines it already, and saves 1.3 % more).
[[gnu::always_inline]] inline Outcome<Tlv> read(std::span<const unsigned char> in) {
    const unsigned char *p = in.data(), *const end = p + in.size();
    detail::Header h;
    if (const std::optional<Failure> why = detail::read_header(p, end, h, nullptr)) return *why;
    if (h.length > static_cast<std::size_t>(end - p)) return Failure::past_end;
    const std::size_t header = static_cast<std::size_t>(p - in.data());
    return Tlv{h.identifier, h.number, {in.data(), header + h.length}, {p, h.length}};
}

}  // namespace bitnames::der

#endif  // BITNAMES_READER_DER_HEADER_H
