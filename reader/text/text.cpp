// The appends and characters declared in text.h.
#include "text/text.h"

#include <cstdarg>
#include <cstdio>
#include <stdexcept>

namespace bitnames::text {
namespace {

// Indexed by half an octet, 0 to 15: 0x1f gives "1" from c >> 4 and "f" from c & 0x0f.
constexpr char hex_digits[] = "0123456789abcdef";

// Covers both halves, high (0xd800 to 0xdbff) and low (0xdc00 to 0xdfff).
constexpr bool is_surrogate(char32_t c) { return c >= 0xd800 && c <= 0xdfff; }

// utf8_char's work, with the size of the ill-formed part in *bad when it
// reads none; inlined into the quoting loops.
inline std::optional<Char> read_utf8(std::span<const unsigned char> s, std::size_t &bad) {
    // Reads s[0] unchecked, so s must hold at least one octet; the quoting loops call this only
    // with i below the size.
    const unsigned char lead = s[0];
    std::size_t size = 0;
    char32_t cp = 0;
    unsigned char low = 0x80, high = 0xbf;  // the range of the second octet
    if (lead < 0x80) return Char{lead, 1};
    // 0xc0 and 0xc1 are left out: they could only start overlong forms of characters below 0x80.
    if (lead >= 0xc2 && lead <= 0xdf) {
        size = 2, cp = lead & 0x1fU;
    } else if (lead >= 0xe0 && lead <= 0xef) {
        size = 3, cp = lead & 0x0fU;
        // With 0xa0 as the lowest second octet the code point is at least 0x800, the first that
        // needs three octets. In the same way 0x90 after 0xf0 gives at least 0x10000.
        if (lead == 0xe0) low = 0xa0;   // no overlong forms
        // 0xed 0xa0 would begin U+D800.
        if (lead == 0xed) high = 0x9f;  // no surrogates
    } else if (lead >= 0xf0 && lead <= 0xf4) {
        size = 4, cp = lead & 0x07U;
        if (lead == 0xf0) low = 0x90;
        if (lead == 0xf4) high = 0x8f;  // nothing past U+10FFFF
    } else {
        // A continuation octet with no lead, 0xc0, 0xc1, or 0xf5 and up: it is ill formed by
        // itself.
        bad = 1;
        return std::nullopt;
    }
    for (std::size_t i = 1; i < size; i++) {
        // The end of s is tested first, so s[i] is not read past it.
        if (i == s.size() || s[i] < low || s[i] > high) {
            // The i octets before this one were a good beginning and form the ill-formed part; the
            // octet that broke it is read again as a new start. In e2 82 41 bad is 2, and "A"
            // survives.
            bad = i;
            return std::nullopt;
        }
        // Each further octet brings six bits: c3 a9 gives 0x03, then 0x03 << 6 | 0x29 = 0xe9.
        cp = cp << 6 | (s[i] & 0x3fU);
        // Only the second octet can have a narrowed range.
        low = 0x80, high = 0xbf;
    }
    return Char{cp, size};
}

// Plain char may be signed, which would make octets from 0x80 up negative and break the
// comparisons and table lookups.
std::span<const unsigned char> octets(std::string_view bytes) {
    return {reinterpret_cast<const unsigned char *>(bytes.data()), bytes.size()};
}

}  // namespace

void append_decimal(std::string &out, unsigned long long number) {
    char digits[20];  // of the largest 64-bit number
    std::size_t at = sizeof digits;
    // Fills digits from the back, lowest digit first. The test comes last so that 0 still gives
    // one digit.
    do {
        digits[--at] = static_cast<char>('0' + number % 10);
        number /= 10;
    } while (number > 0);
    out.append(digits + at, sizeof digits - at);
}

// C's variadic arguments, for printf's format checks: std::format comes with
// g++ 13.
void append_format(std::string &out, const char *format, ...) {  // NOLINT(cert-dcl50-cpp)
    va_list args;
    va_start(args, format);
    const int needed = std::vsnprintf(nullptr, 0, format, args);
    va_end(args);
    // Thrown before out is touched.
    if (needed < 0) throw std::length_error("append_format: not printed");
    const std::size_t length = out.size();
    // Makes the room first; if this throws, out is as it was.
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
    // Stays 1 when the front of s turns out to be well formed, so a caller that steps by the
    // result always moves on.
    std::size_t bad = 1;
    (void)read_utf8(s, bad);
    return bad;
}

std::optional<Char> utf16_char(std::span<const unsigned char> s) {
    if (s.size() < 2) return std::nullopt;
    const char32_t high = static_cast<char32_t>(s[0] << 8 | s[1]);
    if (!is_surrogate(high)) return Char{high, 2};
    // A low surrogate cannot come first, and a high one needs two more octets after it.
    if (high >= 0xdc00 || s.size() < 4) return std::nullopt;
    const char32_t low = static_cast<char32_t>(s[2] << 8 | s[3]);
    if (low < 0xdc00 || low > 0xdfff) return std::nullopt;
    // Each half carries ten bits: d83d de00 gives 0x10000 + 0xf400 + 0x200 = 0x1f600.
    return Char{0x10000 + ((high - 0xd800) << 10) + (low - 0xdc00), 4};
}

std::optional<Char> utf32_char(std::span<const unsigned char> s) {
    if (s.size() < 4) return std::nullopt;
    // Each octet is widened before its shift; as a plain int, one from 0x80 up shifted by 24 would
    // reach the sign bit.
    const char32_t c = static_cast<char32_t>(s[0]) << 24 | static_cast<char32_t>(s[1]) << 16 |
                       static_cast<char32_t>(s[2]) << 8 | s[3];
    if (c > 0x10ffff || is_surrogate(c)) return std::nullopt;
    return Char{c, 4};
}

void append_utf8(std::string &out, char32_t c) {
    // Replaced before the size is chosen, so the branches below see only scalar values and at most
    // four octets are written.
    if (c > 0x10ffff || is_surrogate(c)) c = 0xfffd;
    char octets[4];
    std::size_t size = 0;
    if (c < 0x80) {
        octets[size++] = static_cast<char>(c);
    } else if (c < 0x800) {
        octets[size++] = static_cast<char>(0xc0 | c >> 6);
        octets[size++] = static_cast<char>(0x80 | (c & 0x3f));
    } else if (c < 0x10000) {
        // U+20AC, for example, becomes e2 82 ac: the top 4 bits, then 6, then 6.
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
    const std::span<const unsigned char> s = octets(bytes);
    out += '"';
    // Octets that stand as they are (printable ASCII, well-formed UTF-8) go
    // out one append a run, not one an octet: file names and subjects are
    // much of show's output. A run ends at an octet to escape.
    std::size_t run = 0;
    // Between rounds, the octets from run to i are those passed as they stand but not yet
    // appended. Each path below moves i on by at least one.
    for (std::size_t i = 0; i < s.size();) {
        const unsigned char c = s[i];
        if (c >= 0x20 && c < 0x7f && c != '"' && c != '\\') {
            i++;
            continue;
        }
        std::size_t bad = 1;
        std::optional<Char> read;
        // Only octets from 0x80 up are decoded; a quote, backslash or control leaves read empty
        // and falls through to the escapes.
        if (c >= 0x80) read = read_utf8(s.subspan(i), bad);
        if (read) {
            i += read->size;
            continue;
        }
        // What waits must go out before the escape, to keep the order; it may be nothing.
        out.append(bytes.data() + run, i - run);
        // From 0x80 up, only ill-formed input gets this far: its bad octets together become one
        // U+FFFD.
        if (c >= 0x80) {
            out.append("\xef\xbf\xbd", 3);
            i += bad;
        } else if (c == '"' || c == '\\') {
            const char escape[2] = {'\\', static_cast<char>(c)};
            out.append(escape, 2);
            i++;
        } else {  // a control: below 0x20, or 0x7f
            const char escape[6] = {'\\', 'u', '0', '0', hex_digits[c >> 4], hex_digits[c & 0x0f]};
            out.append(escape, 6);
            i++;
        }
        run = i;
    }
    // The last run, which is the whole input when nothing needed an escape.
    out.append(bytes.data() + run, bytes.size() - run);
    out += '"';
}

// Works a character at a time, so that a control written in two octets is caught: U+0085, c2 85,
// comes out as \xc2\x85.
void append_escaped(std::string &out, std::string_view bytes) {
    const std::span<const unsigned char> s = octets(bytes);
    for (std::size_t i = 0; i < s.size();) {
        std::size_t bad = 1;
        const std::optional<Char> read = read_utf8(s.subspan(i), bad);
        // An ill-formed part counts as a control. So wherever control is false below, read holds a
        // character.
        const bool control = !read || read->code_point < 0x20 ||
                             (read->code_point >= 0x7f && read->code_point < 0xa0);
        const std::size_t size = read ? read->size : bad;
        if (!control && read->code_point == '\\') {
            out.append("\\\\", 2);
        } else if (!control) {
            out.append(bytes.data() + i, size);
        } else {
            // Every octet of the character or ill-formed part is escaped, so the original bytes
            // can be read back from the output.
            for (std::size_t k = 0; k < size; k++) {
                const char escape[4] = {'\\', 'x', hex_digits[s[i + k] >> 4],
                                        hex_digits[s[i + k] & 0x0f]};
                out.append(escape, 4);
            }
        }
        i += size;
    }
}

}  // namespace bitnames::text
