// The stand-in host's output streams: a growable memory buffer with an
// optional cap, a pass-through to a C FILE, and a sink that discards.

#include "bitnames_host/stream.h"

#include <limits.h>
#include <stdarg.h>
#include <stdint.h>
#include <stdlib.h>
#include <string.h>

namespace {

enum class Sink { kMemory, kFile, kNull };

}  // namespace

struct bio_st {
    Sink sink;
    FILE *fp;         // file streams only
    char *data;       // memory streams only
    size_t length;    // bytes held
    size_t capacity;  // bytes allocated at data
    size_t cap;       // most bytes the stream may hold
};

namespace {

// Formats that fit here need no allocation: a named-bit listing's
// indentation does unless it is deeper than 255 columns.
constexpr size_t kStackFormatBuffer = 256;
constexpr size_t kFirstCapacity = 64;

BIO *new_stream(Sink sink, FILE *fp) {
    auto *out = static_cast<BIO *>(malloc(sizeof(BIO)));
    if (out == nullptr) return nullptr;
    *out = BIO{sink, fp, nullptr, 0, 0, SIZE_MAX};
    return out;
}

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

int write_all(BIO *out, const char *bytes, size_t n) {
    if (n > INT_MAX || !has_room(out, n)) return -1;
    if (n == 0 || out->sink == Sink::kNull) return static_cast<int>(n);
    if (out->sink == Sink::kFile) {
        return fwrite(bytes, 1, n, out->fp) == n ? static_cast<int>(n) : -1;
    }
    if (!reserve(out, n)) return -1;
    memcpy(out->data + out->length, bytes, n);
    out->length += n;
    return static_cast<int>(n);
}

}  // namespace

extern "C" {

BIO *BIO_new_mem(void) { return new_stream(Sink::kMemory, nullptr); }

BIO *BIO_new_fp(FILE *fp) { return new_stream(Sink::kFile, fp); }

BIO *BIO_new_null(void) { return new_stream(Sink::kNull, nullptr); }

void BIO_free(BIO *out) {
    if (out == nullptr) return;
    free(out->data);
    free(out);
}

int BIO_set_mem_cap(BIO *out, size_t cap) {
    if (out->sink != Sink::kMemory || out->length > cap) return 0;
    out->cap = cap;
    return 1;
}

int BIO_reset(BIO *out) {
    if (out->sink != Sink::kMemory) return 0;
    out->length = 0;
    return 1;
}

int BIO_mem_contents(const BIO *out, const char **data, size_t *length) {
    if (out->sink != Sink::kMemory) return 0;
    *data = out->length == 0 ? "" : out->data;
    *length = out->length;
    return 1;
}

int BIO_puts(BIO *out, const char *s) { return write_all(out, s, strlen(s)); }

int BIO_printf(BIO *out, const char *format, ...) {
    va_list args;
    va_start(args, format);
    va_list again;
    va_copy(again, args);
    char small[kStackFormatBuffer];
    const int n = vsnprintf(small, sizeof small, format, args);
    va_end(args);

    int written = -1;
    if (n >= 0 && (static_cast<size_t>(n) < sizeof small || out->sink == Sink::kNull)) {
        written = write_all(out, small, static_cast<size_t>(n));  // a null sink reads nothing
    } else if (n >= 0 && has_room(out, static_cast<size_t>(n))) {
        // Long output is formatted a second time into a buffer of its size;
        // the room check first spares a huge allocation that the stream
        // would refuse anyway.
        const size_t size = static_cast<size_t>(n) + 1;
        auto *large = static_cast<char *>(malloc(size));
        if (large != nullptr) {
            vsnprintf(large, size, format, again);
            written = write_all(out, large, static_cast<size_t>(n));
            free(large);
        }
    }
    va_end(again);
    return written;
}

}  // extern "C"
