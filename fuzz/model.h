// A model of the module and the stand-in host, written from their contracts,
// for the differential fuzzer: it predicts every result, every octet, every
// byte a stream holds, and which calls allocate, so that an allocation failure
// injected anywhere is predicted too.
#ifndef BITNAMES_FUZZ_MODEL_H
#define BITNAMES_FUZZ_MODEL_H

#include <limits.h>
#include <stddef.h>
#include <stdint.h>

#include <string>
#include <string_view>
#include <vector>

#include "asn1.h"

namespace model {

// The allocations the host will attempt, counted and failed as the test
// allocator does: either the `allowed`-th and every later one, or that one
// alone.
struct Allocations {
    bool armed = false;
    bool only_one = false;
    size_t allowed = 0;
    size_t attempts = 0;

    bool succeeds() {
        if (!armed) return true;
        const size_t attempt = attempts++;
        return only_one ? attempt != allowed : attempt < allowed;
    }
};

struct BitString {
    std::vector<unsigned char> octets;  // minimal: no trailing zero octet
    size_t capacity = 0;                // octets allocated
};

inline bool get_bit(const BitString &bs, int n) {
    if (n < 0 || static_cast<size_t>(n / 8) >= bs.octets.size()) return false;
    return (bs.octets[static_cast<size_t>(n / 8)] >> (7 - n % 8) & 1) != 0;
}

// Drops trailing zero octets; an empty string frees its buffer, and one left
// with less than a quarter of its buffer shrinks it (a failed shrink keeps it).
inline void trim(BitString &bs, Allocations &allocations) {
    while (!bs.octets.empty() && bs.octets.back() == 0) bs.octets.pop_back();
    if (bs.octets.empty()) {
        bs.capacity = 0;
    } else if (bs.octets.size() < bs.capacity / 4 && allocations.succeeds()) {
        bs.capacity = bs.octets.size();
    }
}

// ASN1_BIT_STRING_from_octets: false when it returns NULL.
inline bool create(BitString &bs, const std::vector<unsigned char> &octets,
                   Allocations &allocations) {
    if (!allocations.succeeds()) return false;  // the string itself
    bs = BitString{};
    if (octets.empty()) return true;
    if (!allocations.succeeds()) return false;  // its octets
    bs.octets = octets;
    bs.capacity = octets.size();
    trim(bs, allocations);
    return true;
}

inline int set_bit(BitString &bs, int n, int value, Allocations &allocations) {
    if (n < 0) return 0;
    const size_t octet = static_cast<size_t>(n / 8);
    const auto mask = static_cast<unsigned char>(0x80u >> (n % 8));
    if (value == 0) {
        if (octet >= bs.octets.size()) return 1;
        bs.octets[octet] = static_cast<unsigned char>(bs.octets[octet] & ~mask);
        trim(bs, allocations);
        return 1;
    }
    if (octet >= bs.octets.size()) {
        if (octet + 1 > bs.capacity) {
            if (!allocations.succeeds()) return 0;
            bs.capacity = octet + 1;
        }
        bs.octets.resize(octet + 1, 0);
    }
    bs.octets[octet] = static_cast<unsigned char>(bs.octets[octet] | mask);
    return 1;
}

enum class Kind { kMemory, kNull, kFile, kFullFile };

struct Stream {
    Kind kind = Kind::kMemory;
    std::string contents;  // memory and file streams
    size_t capacity = 0;   // memory streams: bytes allocated
    size_t cap = SIZE_MAX;
    bool failed = false;  // file streams
};

inline bool has_room(const Stream &out, size_t n) {
    return out.kind != Kind::kMemory || n <= out.cap - out.contents.size();
}

// Memory streams start at 64 bytes and double.
inline bool reserve(Stream &out, size_t n, Allocations &allocations) {
    const size_t needed = out.contents.size() + n;
    if (needed <= out.capacity) return true;
    size_t capacity = out.capacity == 0 ? 64 : out.capacity;
    while (capacity < needed) capacity *= 2;
    if (!allocations.succeeds()) return false;
    out.capacity = capacity;
    return true;
}

// One write of bytes, as BIO_puts makes it. The full file fails every
// non-empty write, and stays failed.
inline int write(Stream &out, std::string_view bytes, Allocations &allocations) {
    const size_t n = bytes.size();
    if (n > INT_MAX || !has_room(out, n)) return -1;
    switch (out.kind) {
        case Kind::kNull: return static_cast<int>(n);
        case Kind::kFullFile:
            if (n > 0) out.failed = true;
            return out.failed ? -1 : 0;
        case Kind::kFile: break;
        case Kind::kMemory:
            if (n > 0 && !reserve(out, n, allocations)) return -1;
            break;
    }
    out.contents += bytes;
    return static_cast<int>(n);
}

// BIO_printf(out, "%*s", width, ""): |width| spaces, nothing for INT_MIN.
inline int pad(Stream &out, int width, Allocations &allocations) {
    const size_t n = width == INT_MIN ? 0 : static_cast<size_t>(width < 0 ? -width : width);
    if (n <= 256) return write(out, std::string(n, ' '), allocations);
    if (!has_room(out, n)) return -1;
    if (out.kind == Kind::kNull) return static_cast<int>(n);
    if (out.kind == Kind::kMemory && !reserve(out, n, allocations)) return -1;
    if (out.kind == Kind::kFullFile) {
        out.failed = true;
        return -1;
    }
    if (out.failed) return -1;
    out.contents.append(n, ' ');
    return static_cast<int>(n);
}

// BIO_printf of any other format whose output is text: output of 256 bytes
// or more is formatted into a buffer of its own first.
inline int print(Stream &out, const std::string &text, Allocations &allocations) {
    if (text.size() < 256) return write(out, text, allocations);
    if (out.kind == Kind::kNull) return static_cast<int>(text.size());
    if (!has_room(out, text.size()) || !allocations.succeeds()) return -1;
    return write(out, text, allocations);
}

inline int reset(Stream &out) {
    if (out.kind != Kind::kMemory) return 0;
    out.contents.clear();
    if (out.capacity > size_t{64} * 1024) out.capacity = 0;
    return 1;
}

inline int set_cap(Stream &out, size_t cap) {
    if (out.kind != Kind::kMemory || out.contents.size() > cap) return 0;
    out.cap = cap;
    return 1;
}

inline int flush(const Stream &out) {
    return (out.kind == Kind::kFile || out.kind == Kind::kFullFile) && out.failed ? -1 : 1;
}

// The module.

inline int num_asc(const std::vector<BIT_STRING_BITNAME> &table, std::string_view name) {
    for (const BIT_STRING_BITNAME &entry : table) {
        if (entry.lname == nullptr) break;
        if (entry.sname != nullptr && std::string_view(entry.sname) == name) return entry.bitnum;
        if (std::string_view(entry.lname) == name) return entry.bitnum;
    }
    return -1;
}

inline int set_asc(BitString *bs, const std::vector<BIT_STRING_BITNAME> &table,
                   std::string_view name, int value, Allocations &allocations) {
    const int bitnum = num_asc(table, name);
    if (bitnum < 0) return 0;
    if (bs == nullptr) return 1;
    return set_bit(*bs, bitnum, value, allocations) != 0 ? 1 : 0;
}

inline int name_print(Stream &out, const BitString &bs,
                      const std::vector<BIT_STRING_BITNAME> &table, int indent,
                      Allocations &allocations) {
    pad(out, indent, allocations);
    bool first = true;
    for (const BIT_STRING_BITNAME &entry : table) {
        if (entry.lname == nullptr) break;
        if (!get_bit(bs, entry.bitnum)) continue;
        if (!first) write(out, ", ", allocations);
        write(out, entry.lname, allocations);
        first = false;
    }
    write(out, "\n", allocations);
    return 1;
}

}  // namespace model

#endif  // BITNAMES_FUZZ_MODEL_H
