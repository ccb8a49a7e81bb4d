// A model of the module and the stand-in host for the differential fuzzer:
// the result and the new state of each operation when it is done. Whether an
// operation needs memory is the host's business and is not modelled; under
// an injected allocation failure the fuzzer accepts what the model gives, or
// the operation refused with nothing changed.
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

struct BitString {
    std::vector<unsigned char> octets;  // minimal: no trailing zero octet
};

inline bool get_bit(const BitString &bs, int n) {
    if (n < 0 || static_cast<size_t>(n / 8) >= bs.octets.size()) return false;
    return (bs.octets[static_cast<size_t>(n / 8)] >> (7 - n % 8) & 1) != 0;
}

inline void trim(BitString &bs) {
    while (!bs.octets.empty() && bs.octets.back() == 0) bs.octets.pop_back();
}

// ASN1_BIT_STRING_from_octets.
inline BitString create(const std::vector<unsigned char> &octets) {
    BitString bs{octets};
    trim(bs);
    return bs;
}

// Whether ASN1_BIT_STRING_set_bit may be refused for want of memory: only
// setting a bit past the end grows the string.
inline bool grows(const BitString &bs, int n, int value) {
    return n >= 0 && value != 0 && static_cast<size_t>(n / 8) >= bs.octets.size();
}

inline int set_bit(BitString &bs, int n, int value) {
    if (n < 0) return 0;
    const size_t octet = static_cast<size_t>(n / 8);
    const auto mask = static_cast<unsigned char>(0x80u >> (n % 8));
    if (value == 0) {
        if (octet >= bs.octets.size()) return 1;
        bs.octets[octet] = static_cast<unsigned char>(bs.octets[octet] & ~mask);
        trim(bs);
        return 1;
    }
    if (octet >= bs.octets.size()) bs.octets.resize(octet + 1, 0);
    bs.octets[octet] = static_cast<unsigned char>(bs.octets[octet] | mask);
    return 1;
}

enum class Kind { kMemory, kNull, kFile, kFullFile };

struct Stream {
    Kind kind = Kind::kMemory;
    std::string contents;  // memory and file streams
    size_t cap = SIZE_MAX;
    bool failed = false;  // file streams
};

inline bool is_file(const Stream &out) {
    return out.kind == Kind::kFile || out.kind == Kind::kFullFile;
}

// A refused write changes nothing, except that a file stream fails from
// then on.
inline int refuse(Stream &out) {
    if (is_file(out)) out.failed = true;
    return -1;
}

// Whether a write may be refused for want of memory: a null stream needs
// none.
inline bool may_need_memory(const Stream &out) { return out.kind != Kind::kNull; }

// One write of n bytes, made by append. The full file fails every non-empty
// write.
template <typename Append>
int write_n(Stream &out, size_t n, Append append) {
    if (n > INT_MAX) return refuse(out);
    switch (out.kind) {
        case Kind::kNull: return static_cast<int>(n);
        case Kind::kMemory:
            if (n > out.cap - out.contents.size()) return -1;
            break;
        case Kind::kFullFile:
            if (n > 0) return refuse(out);
            [[fallthrough]];
        case Kind::kFile:
            if (out.failed) return -1;
            break;
    }
    append(out.contents);
    return static_cast<int>(n);
}

// BIO_puts, and BIO_printf of a format whose output is bytes.
inline int write(Stream &out, std::string_view bytes) {
    return write_n(out, bytes.size(), [bytes](std::string &s) { s += bytes; });
}

// BIO_printf(out, "%*s", width, ""): |width| spaces, nothing for INT_MIN.
inline int pad(Stream &out, int width) {
    const size_t n = width == INT_MIN ? 0 : static_cast<size_t>(width < 0 ? -width : width);
    return write_n(out, n, [n](std::string &s) { s.append(n, ' '); });
}

inline int reset(Stream &out) {
    if (out.kind != Kind::kMemory) return 0;
    out.contents.clear();
    return 1;
}

inline int set_cap(Stream &out, size_t cap) {
    if (out.kind != Kind::kMemory || out.contents.size() > cap) return 0;
    out.cap = cap;
    return 1;
}

inline int flush(const Stream &out) { return is_file(out) && out.failed ? -1 : 1; }

// The module.

inline int num_asc(const std::vector<BIT_STRING_BITNAME> &table, std::string_view name) {
    for (const BIT_STRING_BITNAME &entry : table) {
        if (entry.lname == nullptr) break;
        if (entry.sname != nullptr && std::string_view(entry.sname) == name) return entry.bitnum;
        if (std::string_view(entry.lname) == name) return entry.bitnum;
    }
    return -1;
}

// What ASN1_BIT_STRING_name_print writes after the indentation: each name
// and separator and the line feed, a write apiece.
inline std::vector<std::string_view> listing(const BitString &bs,
                                             const std::vector<BIT_STRING_BITNAME> &table) {
    std::vector<std::string_view> pieces;
    for (const BIT_STRING_BITNAME &entry : table) {
        if (entry.lname == nullptr) break;
        if (!get_bit(bs, entry.bitnum)) continue;
        if (!pieces.empty()) pieces.emplace_back(", ");
        pieces.emplace_back(entry.lname);
    }
    pieces.emplace_back("\n");
    return pieces;
}

}  // namespace model

#endif  // BITNAMES_FUZZ_MODEL_H
