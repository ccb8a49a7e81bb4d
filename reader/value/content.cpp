// Reading and writing BIT STRING content octets and their DER encoding.
#include "value/content.h"

#include <algorithm>
#include <array>
#include <charconv>
#include <cstdint>
#include <cstring>
#include <optional>

#include "der/der.h"

namespace bitnames::value {
namespace {

constexpr unsigned max_unused_bits = 7;

std::string decimal(std::size_t number) {
    char digits[24];
    char *const end = std::to_chars(digits, digits + sizeof digits, number).ptr;
    return {digits, end};
}

// A count as English reads it: "1 octet", "2 octets".
std::string count_of(std::size_t count, std::string_view noun) {
    std::string counted = decimal(count);
    counted.append(" ").append(noun);
    if (count != 1) counted += 's';
    return counted;
}

Problem problem(Failure why, std::string detail = {}) { return {why, std::move(detail)}; }

// A phrase of two details ("6 unused bits where DER has 7").
Problem problem(Failure why, std::string detail, std::string second) {
    return {why, std::move(detail), {std::move(second)}};
}

int hex_digit(char c) {
    if (c >= '0' && c <= '9') return c - '0';
    if (c >= 'a' && c <= 'f') return c - 'a' + 10;
    if (c >= 'A' && c <= 'F') return c - 'A' + 10;
    return -1;
}

// Each octet's two hex digits, written as one.
constexpr auto hex_pairs = [] {
    constexpr char digits[] = "0123456789abcdef";
    std::array<std::array<char, 2>, 256> table{};
    for (unsigned octet = 0; octet < 256; octet++)
        table[octet] = {digits[octet >> 4], digits[octet & 0x0f]};
    return table;
}();

bool is_blank(char c) { return c == ' ' || c == '\t'; }
bool is_separator(char c) { return is_blank(c) || c == ':'; }

// A byte that is no hex digit, as a message may show it: printable ASCII as
// it is, any other byte (the backslash too) as \xHH.
std::string shown_byte(unsigned char c) {
    if (c > ' ' && c < 0x7f && c != '\\') return std::string(1, static_cast<char>(c));
    return {'\\', 'x', hex_pairs[c][0], hex_pairs[c][1]};
}

// What is wrong with a value, if anything: the checks below return it, and
// nothing when the value keeps their rules, so that reading a value that
// does builds and copies no Result on its way.
using Wrong = std::optional<Problem>;

constexpr unsigned char bit_string = der::octet(der::Tag::bit_string),
                        octet_string = der::octet(der::Tag::octet_string);

// A tag that stands where a BIT STRING should, on its own or inside the
// extension's OCTET STRING.
Problem wrong_tag(unsigned identifier, bool held) {
    if (identifier == (bit_string | der::constructed_bit)) {
        return problem(held ? Failure::held_constructed_bit_string
                            : Failure::constructed_bit_string);
    }
    const auto &digits = hex_pairs[identifier & 0xff];
    return problem(held ? Failure::held_not_bit_string : Failure::not_bit_string,
                   {digits[0], digits[1]});
}

// The content octets of a BIT STRING encoding, or of one inside an OCTET
// STRING (unwrap_der).
Wrong unwrap(std::span<const unsigned char> der, std::span<const unsigned char> &content) {
    // The tag first: what follows a wrong one is no length.
    if (!der.empty() && der[0] != bit_string && der[0] != octet_string) {
        return wrong_tag(der[0], false);
    }
    const der::Outcome<der::Tlv> outer = der::read(der);
    if (!outer) return problem(outer.failure());
    if (outer->element.size() != der.size()) {
        const std::size_t length = outer->content.size();
        const std::size_t follow = der.size() - outer->header_size();
        return problem(Failure::length_disagrees, count_of(length, "octet") + " but " +
                                                      decimal(follow) +
                                                      (follow == 1 ? " follows" : " follow"));
    }
    // The content as a part of der, not a copy of the Tlv's span: a copy of
    // the element just read stalls on the stores that wrote it.
    if (der::octet(outer->identifier) != octet_string) {
        content = der.subspan(outer->header_size());
        return {};
    }
    const std::span<const unsigned char> held = outer->content;
    const der::Outcome<der::Tlv> inner = der::read(held);
    if (!inner) return problem(Failure::in_octet_string, std::string(phrase(inner.failure())));
    if (inner->element.size() != held.size()) {
        return problem(Failure::after_bit_string,
                       count_of(held.size() - inner->element.size(), "octet"));
    }
    if (der::octet(inner->identifier) != bit_string) {
        return wrong_tag(der::octet(inner->identifier), true);
    }
    content = held.subspan(inner->header_size());
    return {};
}

// The octets that hold min_bits bits.
std::size_t octets_of(std::size_t min_bits) { return min_bits / 8 + (min_bits % 8 != 0 ? 1 : 0); }

unsigned trailing_zero_bits(unsigned char octet) {
    unsigned count = 0;
    while (count < 8 && (octet & (1u << count)) == 0) count++;
    return count;
}

// The rules every BIT STRING content keeps, and DER's rule of named bit
// lists when strict: X.690 8.6.2 and 11.2.2.
Wrong check_content(std::span<const unsigned char> content, bool strict) {
    if (content.empty()) return problem(Failure::no_unused_bits_octet);
    const unsigned unused = content[0];
    if (unused > max_unused_bits) return problem(Failure::too_many_unused_bits, decimal(unused));
    if (content.size() == 1 && unused != 0) {
        if (unused == 1) return problem(Failure::unused_bit_without_octets);
        return problem(Failure::unused_bits_without_octets, decimal(unused));
    }
    const unsigned char last = content.back();
    if (content.size() > 1 && (last & ((1u << unused) - 1)) != 0) {
        if (unused == 1) return problem(Failure::padding_bit_not_zero);
        return problem(Failure::padding_not_zero, decimal(unused));
    }
    if (strict && content.size() > 1 && last == 0) return problem(Failure::trailing_zero_octet);
    if (strict && content.size() > 1 && trailing_zero_bits(last) != unused) {
        return problem(Failure::unused_bits_not_der, count_of(unused, "unused bit"),
                       decimal(trailing_zero_bits(last)));
    }
    return {};
}

// The size rule of Rules::min_bits, over content that keeps the rules of
// every BIT STRING.
Wrong check_size(std::span<const unsigned char> content, std::size_t min_bits) {
    const std::size_t bits = content.size() - 1;
    const unsigned unused = content[0];
    const std::size_t min_octets = octets_of(min_bits);
    const std::size_t count = 8 * bits - unused;
    if (bits <= min_octets && count < min_bits) {
        return problem(Failure::short_of_min_bits, count_of(count, "bit"), decimal(min_bits));
    }
    const bool exactly_min_bits = bits == min_octets && count == min_bits;
    const bool last_bit_set = (content.back() >> unused & 1) != 0;
    if (!exactly_min_bits && !last_bit_set) {
        return problem(Failure::zero_bits_past_min_bits, decimal(min_bits));
    }
    return {};
}

// content_bits' checks.
Wrong check(std::span<const unsigned char> content, Rules rules) {
    if (!rules.strict || rules.min_bits == 0) return check_content(content, rules.strict);
    if (Wrong wrong = check_content(content, false)) return wrong;
    return check_size(content, rules.min_bits);
}

// Whether every set bit of bits is set in named.
bool all_named(Bits bits, Bits named) {
    for (std::size_t i = 0; i < bits.size(); i++) {
        const unsigned char mask = i < named.size() ? named[i] : 0;
        if ((bits[i] & ~mask) != 0) return false;
    }
    return true;
}

// The size, NUL included, of the hex that write_digits writes.
std::size_t hex_size(std::size_t bits_length, std::size_t min_bits) {
    const std::size_t octets = std::max(bits_length, octets_of(min_bits));
    return 2 * (octets + 1 + 2 + sizeof(std::size_t)) + 1;
}

// write_hex's digits into hex, which has room for hex_size of them and a
// NUL; returns the number of digits.
std::size_t write_digits(Bits bits, std::size_t min_bits, Encoding encoding, char *hex) {
    std::size_t bits_length = bits.size();
    while (bits_length > 0 && bits[bits_length - 1] == 0) bits_length--;
    unsigned unused = bits_length > 0 ? trailing_zero_bits(bits[bits_length - 1]) : 0;
    const std::size_t min_octets = octets_of(min_bits);
    const std::size_t octets = std::max(bits_length, min_octets);
    if (octets == min_octets && (bits_length < min_octets || 8 * octets - unused <= min_bits)) {
        unused = static_cast<unsigned>(8 * min_octets - min_bits);  // exactly min_bits bits
    }
    const std::size_t content_length = octets + 1;

    unsigned char header[2 + sizeof(std::size_t)];
    std::size_t header_length = 0;
    if (encoding == Encoding::der) {
        header[header_length++] = bit_string;
        if (content_length < der::long_form) {
            header[header_length++] = static_cast<unsigned char>(content_length);
        } else {
            unsigned count = 0;
            for (std::size_t rest = content_length; rest > 0; rest >>= 8) count++;
            header[header_length++] = static_cast<unsigned char>(der::long_form | count);
            for (unsigned i = count; i > 0; i--) {
                header[header_length++] =
                    static_cast<unsigned char>(content_length >> (8 * (i - 1)));
            }
        }
    }
    const std::size_t total = header_length + content_length;
    char *p = hex;
    for (std::size_t i = 0; i < total; i++) {
        const std::size_t bit_octet = i - header_length - 1;
        const unsigned char octet = i < header_length         ? header[i]
                                    : i == header_length      ? static_cast<unsigned char>(unused)
                                    : bit_octet < bits_length ? bits[bit_octet]
                                                              : 0;
        std::memcpy(p, hex_pairs[octet].data(), 2);
        p += 2;
    }
    *p = '\0';
    return static_cast<std::size_t>(p - hex);
}

// Octets that look like an encoding and are none, refused as DER: read as
// content only when no mistyped encoding could be read that way.
bool read_as_content(std::span<const unsigned char> octets, Rules rules, Bits named) {
    return !check(octets, {true, rules.min_bits}) && all_named(octets.subspan(1), named);
}

}  // namespace

Result<std::span<const unsigned char>> read_hex(std::string_view text,
                                                std::span<unsigned char> octets) {
    std::size_t at = 0;
    while (at < text.size() && is_blank(text[at])) at++;
    if (at + 1 < text.size() && text[at] == '0' && (text[at + 1] == 'x' || text[at + 1] == 'X')) {
        at += 2;
    }
    std::size_t n = 0;
    int high = -1;
    for (; at < text.size(); at++) {
        const int digit = hex_digit(text[at]);
        if (digit >= 0) {
            if (high < 0) {
                high = digit;
            } else {
                octets[n++] = static_cast<unsigned char>(high << 4 | digit);
                high = -1;
            }
        } else if (!is_separator(text[at])) {
            return problem(Failure::not_hex_digit,
                           shown_byte(static_cast<unsigned char>(text[at])));
        } else if (high >= 0) {
            return Failure::separator_in_octet;
        }
    }
    if (high >= 0) return Failure::odd_hex_digits;
    if (n == 0) return Failure::no_hex_digits;
    return std::span<const unsigned char>(octets.first(n));
}

Result<std::span<const unsigned char>> unwrap_der(std::span<const unsigned char> der) {
    std::span<const unsigned char> content;
    if (Wrong wrong = unwrap(der, content)) return std::move(*wrong);
    return content;
}

Result<Bits> content_bits(std::span<const unsigned char> content, Rules rules) {
    if (Wrong wrong = check(content, rules)) return std::move(*wrong);
    return content.subspan(1);
}

Result<Bits> read_value(std::span<const unsigned char> octets, Form form, Rules rules, Bits named) {
    const bool looks_like_der =
        !octets.empty() && (octets[0] == bit_string || octets[0] == octet_string);
    if (form == Form::content || (form == Form::either && !looks_like_der)) {
        return content_bits(octets, rules);
    }
    std::span<const unsigned char> content;
    Wrong wrong = unwrap(octets, content);
    // Valid DER it is, when its content keeps the rules of every BIT STRING:
    // rules may ask more of it.
    if (!wrong) wrong = check_content(content, false);
    if (!wrong && rules.strict) return content_bits(content, rules);
    if (!wrong) return content.subspan(1);
    if (form == Form::der) return std::move(*wrong);
    if (read_as_content(octets, rules, named)) return octets.subspan(1);
    return problem(Failure::not_der, wrong->message());
}

void write_hex(std::string &out, Bits bits, std::size_t min_bits, Encoding encoding) {
    const std::size_t start = out.size();
    out.resize(start + hex_size(bits.size(), min_bits));
    out.resize(start + write_digits(bits, min_bits, encoding, out.data() + start));
}

}  // namespace bitnames::value
