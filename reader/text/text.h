/*
 * Lines of output built in std::string; the two ways the tool quotes bytes
 * that came from outside: as a JSON string, and escaped for a terminal; and
 * the characters of UTF-8, UTF-16 and UTF-32 text, read one at a time, and of
 * UTF-8 written.
 *
 * A line is a std::string, cleared (keeping its memory) for the next. Each
 * append_ function adds to the end of `out` and leaves what was there before.
 *
 * Memory: an append throws std::bad_alloc when the string cannot grow (and
 * append_format std::length_error past its largest size). out then holds what
 * it had, and of a quoting function part of its quoted bytes: a line to be
 * dropped whole. The callers catch it where a line or a name is given up
 * today for lack of memory: the tool where it writes a line (tool/report,
 * tool/show: "out of memory", status 1), and x509's name writer, whose text
 * it leaves as it was. No function here catches it.
 *
 * Speed: std::string's append is a call into the C++ library (its char
 * instantiation is compiled there), not inline; a line of many short pieces
 * pays one call each.
 */
#ifndef BITNAMES_READER_TEXT_H
#define BITNAMES_READER_TEXT_H

#include <cstddef>
#include <optional>
#include <span>
#include <string>
#include <string_view>

/* Marks a function whose arguments from args on are checked against the
 * printf format in argument fmt (counted from 1), where the compiler can. */
#if defined(__GNUC__)
#define PRINTF_FORMAT(fmt, args) __attribute__((format(printf, fmt, args)))
#else
#define PRINTF_FORMAT(fmt, args)
#endif

namespace bitnames::text {

// number in decimal: with hex, the commonest output of the tool, so written
// without a formatted print for each.
void append_decimal(std::string &out, unsigned long long number);

// The arguments as printf's format says: for messages that pad or combine
// numbers; the other appends are faster.
void append_format(std::string &out, const char *format, ...) PRINTF_FORMAT(2, 3);

/*
 * bytes as a JSON string, quotes included: '"' and '\' with a backslash,
 * control characters (below 0x20, and 0x7f) as \u00XX, every byte sequence
 * that is not UTF-8 as U+FFFD, one for each maximal ill-formed part, so that
 * the result parses whatever the input holds.
 */
void append_json_string(std::string &out, std::string_view bytes);

/*
 * bytes for a terminal: printable ASCII and UTF-8 characters other than
 * controls (C0, DEL, C1) as they are, a backslash doubled, and every other
 * byte as \xHH (lower-case hex), so that no input can move the cursor or
 * change the terminal's state.
 */
void append_escaped(std::string &out, std::string_view bytes);

// A character read: its code point, and the octets it took.
struct Char {
    char32_t code_point = 0;
    std::size_t size = 0;
};

/*
 * The UTF-8 character at the front of s, which is not empty: nullopt when
 * the octets there are not well formed (an overlong form, a surrogate, past
 * U+10FFFF, cut short by the end of s, or no lead octet).
 */
std::optional<Char> utf8_char(std::span<const unsigned char> s);

// The octets of the maximal ill-formed part at the front of s, where
// utf8_char read none: at least 1; one U+FFFD stands for them.
std::size_t utf8_ill_formed_size(std::span<const unsigned char> s);

/*
 * The character at the front of s, which is not empty, of UTF-16BE (a code
 * unit outside the surrogates, or a high surrogate and a low one) or of
 * UTF-32BE (a scalar value): nullopt when the octets there are none.
 */
std::optional<Char> utf16_char(std::span<const unsigned char> s);
std::optional<Char> utf32_char(std::span<const unsigned char> s);

// code_point in UTF-8, 1 to 4 octets; one that is no scalar value (a
// surrogate, past U+10FFFF) as U+FFFD.
void append_utf8(std::string &out, char32_t code_point);

}  // namespace bitnames::text

#endif  // BITNAMES_READER_TEXT_H
