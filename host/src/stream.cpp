// The stand-in host's output streams: a growable memory buffer with an
// optional cap, a pass-through to a C FILE, and a sink that discards.

#include "bitnames_host/stream.h"

#include <limits.h>
#include <stdarg.h>
#include <stdint.h>
#include <stdlib.h>
#include <string.h>

#include <algorithm>
#include <functional>
#include <iterator>

namespace {

enum class Sink { kMemory, kFile, kNull };

}  // namespace

struct bio_st {
    Sink sink;
    FILE *fp;         // file streams only
    bool failed;      // file streams only: a write or a flush failed; sticky
    char *data;       // memory streams only
    size_t length;    // bytes held
    size_t capacity;  // bytes allocated at data
    size_t cap;       // most bytes the stream may hold
};

namespace {

// Formats that fit here need no allocation.
constexpr size_t kStackFormatBuffer = 256;
constexpr size_t kFirstCapacity = 64;
// BIO_reset keeps a buffer up to this size for the next writes; a larger one
// is given back, so one huge write does not pin its memory for good.
constexpr size_t kKeptOnReset = size_t{64} * 1024;

BIO *new_stream(Sink sink, FILE *fp) {
    auto *out = static_cast<BIO *>(malloc(sizeof(BIO)));
    if (out == nullptr) return nullptr;
    *out = BIO{sink, fp, false, nullptr, 0, 0, SIZE_MAX};
    return out;
}

bool is_memory(const BIO *out) { return out != nullptr && out->sink == Sink::kMemory; }

bool has_room(const BIO *out, size_t n) {
    return out->sink != Sink::kMemory || n <= out->cap - out->length;
}

// Makes room for n more bytes, growing geometrically so that appends cost
// amortised constant time. On failure the stream is unchanged.
bool reserve(BIO *out, size_t n) {
    const size_t needed = out->length + n;
    if (needed <= out->capacity) return true;
    size_t capacity = out->capacity == 0 ? kFirstCapacity : out->capacity;
    while (capacity < needed) {
        capacity = capacity > SIZE_MAX / 2 ? needed : capacity * 2;
    }
    void *grown = realloc(out->data, capacity);
    if (grown == nullptr) return false;
    out->data = static_cast<char *>(grown);
    out->capacity = capacity;
    return true;
}

// True when bytes points into what the memory stream out holds, as it does
// when a caller writes back what BIO_mem_contents gave it. std::less orders
// pointers into unrelated objects too, where < would not.
bool points_into(const BIO *out, const char *bytes) {
    const std::less<const char *> before;
    return out->length > 0 && !before(bytes, out->data) && before(bytes, out->data + out->length);
}

// A file stream reports a failure of this write, or of an earlier one that
// surfaced only now as the FILE flushed its buffer, and keeps failing after.
int file_result(BIO *out, bool written, size_t n) {
    if (!written || ferror(out->fp) != 0) out->failed = true;
    return out->failed ? -1 : static_cast<int>(n);
}

// A FILE already in error (a failure met by the caller's own stdio calls, or
// by another stream over it) may have lost bytes already: writing more would
// report success after a loss.
bool file_refuses(BIO *out) {
    if (ferror(out->fp) != 0) out->failed = true;
    return out->failed;
}

// Any write a file stream refuses fails the stream, for want of memory too:
// a listing ignores its writes' results, and only the sticky failure lets
// BIO_flush tell its caller that a piece is missing from the file.
int settle(BIO *out, int written) {
    if (written < 0 && out->sink == Sink::kFile) out->failed = true;
    return written;
}

int write_all(BIO *out, const char *bytes, size_t n) {
    if (n > INT_MAX || !has_room(out, n)) return -1;
    switch (out->sink) {
        case Sink::kNull: return static_cast<int>(n);
        case Sink::kFile:
            if (file_refuses(out)) return -1;
            return file_result(out, n == 0 || fwrite(bytes, 1, n, out->fp) == n, n);
        case Sink::kMemory: break;
    }
    if (n == 0) return 0;
    const bool own_bytes = points_into(out, bytes);
    const size_t offset = own_bytes ? static_cast<size_t>(bytes - out->data) : 0;
    if (!reserve(out, n)) return -1;
    if (own_bytes) bytes = out->data + offset;  // the buffer may have moved
    memcpy(out->data + out->length, bytes, n);  // source lies wholly before the end
    out->length += n;
    return static_cast<int>(n);
}

// What printf writes for "%*s" with an empty string: |width| spaces, on the
// left for a negative width. INT_MIN has no magnitude as an int, and the C
// library writes nothing for it.
size_t padding_of(int width) {
    if (width == INT_MIN) return 0;
    return static_cast<size_t>(width < 0 ? -width : width);
}

struct Spaces {
    char bytes[kStackFormatBuffer];
};

constexpr Spaces make_spaces() {
    Spaces spaces{};
    std::fill(std::begin(spaces.bytes), std::end(spaces.bytes), ' ');
    return spaces;
}

constexpr Spaces kSpaces = make_spaces();

// Writes n spaces as one write, without formatting: the result and the bytes
// are those of BIO_printf(out, "%*s", n, ""), at a cost that does not depend
// on n where the stream refuses or discards the write.
int write_padding(BIO *out, size_t n) {
    if (n <= sizeof kSpaces.bytes) return write_all(out, kSpaces.bytes, n);
    if (!has_room(out, n)) return -1;  // n is at most INT_MAX
    switch (out->sink) {
        case Sink::kNull: return static_cast<int>(n);
        case Sink::kMemory:
            if (!reserve(out, n)) return -1;
            memset(out->data + out->length, ' ', n);
            out->length += n;
            return static_cast<int>(n);
        case Sink::kFile: break;
    }
    if (file_refuses(out)) return -1;
    // The pieces go out under the FILE's lock, so that other threads' writes
    // to it cannot come between them.
    flockfile(out->fp);
    bool written = true;
    for (size_t left = n; written && left > 0;) {
        const size_t piece = left < sizeof kSpaces.bytes ? left : sizeof kSpaces.bytes;
        written = fwrite(kSpaces.bytes, 1, piece, out->fp) == piece;
        left -= piece;
    }
    funlockfile(out->fp);
    return file_result(out, written, n);
}

// BIO_printf(out, "%*s", width, "") is how a listing indents; it is written
// directly. Any other format or string returns false and is formatted.
bool is_padding_only(const char *format, va_list args, int *width) {
    if (strcmp(format, "%*s") != 0) return false;
    va_list probe;
    va_copy(probe, args);
    *width = va_arg(probe, int);
    const char *s = va_arg(probe, const char *);
    va_end(probe);
    return s != nullptr && s[0] == '\0';
}

int write_formatted(BIO *out, const char *format, va_list args) BITNAMES_PRINTF_FORMAT(2, 0);

int write_formatted(BIO *out, const char *format, va_list args) {
    va_list again;
    va_copy(again, args);
    char small[kStackFormatBuffer];
    const int n = vsnprintf(small, sizeof small, format, args);

    int written = -1;
    if (n >= 0 && (static_cast<size_t>(n) < sizeof small || out->sink == Sink::kNull)) {
        written = write_all(out, small, static_cast<size_t>(n));  // a null sink reads nothing
    } else if (n >= 0 && has_room(out, static_cast<size_t>(n))) {
        // Long output is formatted a second time into a buffer of its size;
        // the room check first spares a huge allocation that the stream
        // would refuse anyway. The C library may fail the second time (it
        // allocates for some conversions), and then the buffer is not the
        // text: it is never written.
        const size_t size = static_cast<size_t>(n) + 1;
        auto *large = static_cast<char *>(malloc(size));
        if (large != nullptr) {
            if (vsnprintf(large, size, format, again) == n) {
                written = write_all(out, large, static_cast<size_t>(n));
            }
            free(large);
        }
    }
    va_end(again);
    return written;
}

}  // namespace

extern "C" {

BIO *BIO_new_mem(void) { return new_stream(Sink::kMemory, nullptr); }

BIO *BIO_new_fp(FILE *fp) { return fp == nullptr ? nullptr : new_stream(Sink::kFile, fp); }

BIO *BIO_new_null(void) { return new_stream(Sink::kNull, nullptr); }

void BIO_free(BIO *out) {
    if (out == nullptr) return;
    free(out->data);
    free(out);
}

int BIO_set_mem_cap(BIO *out, size_t cap) {
    if (!is_memory(out) || out->length > cap) return 0;
    out->cap = cap;
    return 1;
}

int BIO_reset(BIO *out) {
    if (!is_memory(out)) return 0;
    out->length = 0;
    if (out->capacity > kKeptOnReset) {
        free(out->data);
        out->data = nullptr;
        out->capacity = 0;
    }
    return 1;
}

int BIO_mem_contents(const BIO *out, const char **data, size_t *length) {
    if (!is_memory(out) || data == nullptr || length == nullptr) return 0;
    *data = out->length == 0 ? "" : out->data;
    *length = out->length;
    return 1;
}

int BIO_flush(BIO *out) {
    if (out == nullptr) return -1;
    if (out->sink != Sink::kFile) return 1;
    if (fflush(out->fp) != 0) out->failed = true;
    return file_result(out, true, 1) < 0 ? -1 : 1;
}

int BIO_puts(BIO *out, const char *s) {
    if (out == nullptr || s == nullptr) return -1;
    return settle(out, write_all(out, s, strlen(s)));
}

int BIO_printf(BIO *out, const char *format, ...) {
    if (out == nullptr || format == nullptr) return -1;
    va_list args;
    va_start(args, format);
    int width = 0;
    const int written = is_padding_only(format, args, &width)
                            ? write_padding(out, padding_of(width))
                            : write_formatted(out, format, args);
    va_end(args);
    return settle(out, written);
}

}  // extern "C"
