// Being retired: the ports of value/, x509/, asn1/ and tool/ move their
// callers off it. The C-style text of legacy.h, over text.h and quote.h.
#include "text/legacy.h"

#include <cstdarg>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <new>

#include "text/quote.h"
#include "text/text.h"

namespace txt = bitnames::text;

namespace {

// A struct text as quote.h's output: every append through text_append,
// which refuses the rest once one fails.
struct Appender {
    // Borrowed, not owned: the caller of the functions below still frees the text.
    struct text *t;
    // text_append's result is dropped here, since the quoting loops have no use for it. A failure
    // stays in t->failed, where the functions below look once they are done.
    void append(const char *bytes, size_t length) const { text_append(t, bytes, length); }
    void operator+=(char c) const { text_append(t, &c, 1); }
};

}  // namespace

// Resetting every field after the delete leaves an empty text that can be appended to, or freed
// again, without touching the old memory.
void text_free(struct text *t) {
    delete[] t->data;
    *t = text{};
}

// Also lifts an earlier failure, so the next line starts afresh. With no buffer yet there is no
// place for a NUL, and the first append allocates one.
void text_clear(struct text *t) {
    t->length = 0;
    t->failed = 0;
    if (t->data != nullptr) t->data[0] = '\0';
}

int text_reserve(struct text *t, size_t more) {
    if (t->failed) return 0;
    // Strictly less, because the NUL needs a byte too: with capacity 64 and length 60, 3 more
    // bytes fit and 4 do not.
    if (t->data != nullptr && more < t->capacity - t->length) return 1;
    // Keeps length + more below SIZE_MAX / 2, so the doubling below cannot wrap round to a small
    // capacity.
    if (more >= SIZE_MAX / 2 - t->length) {
        t->failed = 1;
        return 0;
    }
    // Starts at 64 and doubles until more bytes and the NUL fit: length 60 and more 4 go from 64
    // to 128.
    size_t capacity = t->capacity < 64 ? 64 : t->capacity;
    while (capacity - t->length <= more) capacity *= 2;
    // The old buffer stays in t until the copy is made, so a failed allocation loses nothing of
    // the text.
    char *grown = new (std::nothrow) char[capacity];
    if (grown == nullptr) {
        t->failed = 1;
        return 0;
    }
    if (t->data != nullptr) std::memcpy(grown, t->data, t->length);
    // Only length bytes were copied, without the old NUL, and a fresh buffer has none; the text
    // must read as a string even if nothing is appended next.
    grown[t->length] = '\0';
    delete[] t->data;
    t->data = grown;
    t->capacity = capacity;
    return 1;
}

// Prints twice: once into nothing to learn the length, then into the room reserved for it. The
// length grows only after the second print.
int text_printf(struct text *t, const char *format, ...) {
    va_list args;
    va_start(args, format);
    const int needed = std::vsnprintf(nullptr, 0, format, args);
    va_end(args);
    // A format that cannot be printed marks the text failed, just as lack of memory does, so later
    // appends are refused too.
    if (needed < 0) {
        t->failed = 1;
        return 0;
    }
    if (!text_reserve(t, static_cast<size_t>(needed))) return 0;
    // The first print used up args, so they are started again.
    va_start(args, format);
    std::vsnprintf(t->data + t->length, static_cast<size_t>(needed) + 1, format, args);
    va_end(args);
    t->length += static_cast<size_t>(needed);
    return 1;
}

// The result comes from t->failed, so it is 0 as well when an earlier append to the same text had
// failed. The same holds for the two quoting functions below.
int text_decimal(struct text *t, unsigned long long number) {
    const Appender out{t};
    txt::detail::decimal(out, number);
    return !t->failed;
}

int text_json_string(struct text *t, const char *bytes, size_t length) {
    const Appender out{t};
    txt::detail::json_string(out, {bytes, length});
    return !t->failed;
}

int text_escaped(struct text *t, const char *bytes, size_t length) {
    const Appender out{t};
    txt::detail::escaped(out, {bytes, length});
    return !t->failed;
}

size_t text_utf8_char(const unsigned char *s, size_t length, unsigned long *code_point,
                      size_t *bad) {
    const std::optional<txt::Char> c = txt::detail::read_utf8({s, length}, *bad);
    // *code_point is not written in this case; the caller goes by *bad.
    if (!c) return 0;
    *code_point = c->code_point;
    return c->size;
}

size_t text_utf16_char(const unsigned char *s, size_t length, unsigned long *code_point) {
    // Stored before the decoding, so that a caller can report the unit that was refused: the
    // octets d8 00 alone give 0 with 0xd800 in *code_point. Under two octets nothing is stored.
    if (length >= 2) *code_point = static_cast<unsigned long>(s[0]) << 8 | s[1];
    const std::optional<txt::Char> c = txt::utf16_char({s, length});
    // For a surrogate pair this replaces the first unit with the whole code point.
    if (c) *code_point = c->code_point;
    return c ? c->size : 0;
}

size_t text_utf32_char(const unsigned char *s, size_t length, unsigned long *code_point) {
    if (length >= 4) {
        *code_point = static_cast<unsigned long>(s[0]) << 24 |
                      static_cast<unsigned long>(s[1]) << 16 |
                      static_cast<unsigned long>(s[2]) << 8 | s[3];
    }
    const std::optional<txt::Char> c = txt::utf32_char({s, length});
    if (c) *code_point = c->code_point;
    return c ? c->size : 0;
}

size_t text_utf8_encode(unsigned long code_point, unsigned char out[4]) {
    std::string octets;  // four octets at most, in the string itself: no allocation
    // Compared before the cast: where unsigned long has 64 bits, 0x100000041 would otherwise be
    // cut to 0x41 and come out as "A". Surrogates are left to append_utf8 to replace.
    txt::append_utf8(octets,
                     code_point > 0x10ffff ? char32_t{0xfffd} : static_cast<char32_t>(code_point));
    // Copies just the octets used; the rest of out is untouched and no NUL is added.
    std::memcpy(out, octets.data(), octets.size());
    return octets.size();
}
