// The appends and characters declared in text.h.
#include "text/text.h"

#include "text/quote.h"

#include <cstdarg>
#include <cstdio>
#include <stdexcept>

namespace bitnames::text {
namespace {

using detail::is_surrogate;
using detail::read_utf8;

}  // namespace

void append_decimal(std::string &out, unsigned long long number) { detail::decimal(out, number); }

// C's variadic arguments, for printf's format checks: std::format comes with
// g++ 13.
void append_format(std::string &out, const char *format, ...) {  // NOLINT(cert-dcl50-cpp)
    va_list args;
    va_start(args, format);
    const int needed = std::vsnprintf(nullptr, 0, format, args);
    va_end(args);
    if (needed < 0) throw std::length_error("append_format: not printed");
    const std::size_t length = out.size();
    out.resize(length + static_cast<std::size_t>(needed));
    va_start(args, format);
    // the string's terminator takes the NUL written after the output
    std::vsnprintf(out.data() + length, static_cast<std::size_t>(needed) + 1, format, args);
    va_end(args);
}

std::optional<Char> utf8_char(std::span<const unsigned char> s) {
    std::size_t bad = 0;
    return read_utf8(s, bad);
}

std::size_t utf8_ill_formed_size(std::span<const unsigned char> s) {
    std::size_t bad = 1;
    (void)read_utf8(s, bad);
    return bad;
}

std::optional<Char> utf16_char(std::span<const unsigned char> s) {
    if (s.size() < 2) return std::nullopt;
    const char32_t high = static_cast<char32_t>(s[0] << 8 | s[1]);
    if (!is_surrogate(high)) return Char{high, 2};
    if (high >= 0xdc00 || s.size() < 4) return std::nullopt;
    const char32_t low = static_cast<char32_t>(s[2] << 8 | s[3]);
    if (low < 0xdc00 || low > 0xdfff) return std::nullopt;
    return Char{0x10000 + ((high - 0xd800) << 10) + (low - 0xdc00), 4};
}

std::optional<Char> utf32_char(std::span<const unsigned char> s) {
    if (s.size() < 4) return std::nullopt;
    const char32_t c = static_cast<char32_t>(s[0]) << 24 | static_cast<char32_t>(s[1]) << 16 |
                       static_cast<char32_t>(s[2]) << 8 | s[3];
    if (c > 0x10ffff || is_surrogate(c)) return std::nullopt;
    return Char{c, 4};
}

void append_utf8(std::string &out, char32_t c) {
    if (c > 0x10ffff || is_surrogate(c)) c = 0xfffd;
    char octets[4];
    std::size_t size = 0;
    if (c < 0x80) {
        octets[size++] = static_cast<char>(c);
    } else if (c < 0x800) {
        octets[size++] = static_cast<char>(0xc0 | c >> 6);
        octets[size++] = static_cast<char>(0x80 | (c & 0x3f));
    } else if (c < 0x10000) {
        octets[size++] = static_cast<char>(0xe0 | c >> 12);
        octets[size++] = static_cast<char>(0x80 | (c >> 6 & 0x3f));
        octets[size++] = static_cast<char>(0x80 | (c & 0x3f));
    } else {
        octets[size++] = static_cast<char>(0xf0 | c >> 18);
        octets[size++] = static_cast<char>(0x80 | (c >> 12 & 0x3f));
        octets[size++] = static_cast<char>(0x80 | (c >> 6 & 0x3f));
        octets[size++] = static_cast<char>(0x80 | (c & 0x3f));
    }
    out.append(octets, size);
}

void append_json_string(std::string &out, std::string_view bytes) {
    detail::json_string(out, bytes);
}

void append_escaped(std::string &out, std::string_view bytes) { detail::escaped(out, bytes); }

}  // namespace bitnames::text
