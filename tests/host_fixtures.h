// Small helpers for tests of the stand-in host: owning handles and readers.
#ifndef BITNAMES_TESTS_HOST_FIXTURES_H
#define BITNAMES_TESTS_HOST_FIXTURES_H

#include <memory>
#include <string>
#include <vector>

#include "bitnames_host/bit_string.h"
#include "bitnames_host/stream.h"

// Ties host bit strings and streams to unique_ptr, which frees them at scope end, and copies their
// contents into standard containers for comparison. A handle is null when creation fails, so check
// it before reading.
struct BitStringFree {
    void operator()(ASN1_BIT_STRING *bs) const { ASN1_BIT_STRING_free(bs); }
};
struct StreamFree {
    void operator()(BIO *out) const { BIO_free(out); }
};
using BitString = std::unique_ptr<ASN1_BIT_STRING, BitStringFree>;
using Stream = std::unique_ptr<BIO, StreamFree>;

inline BitString bit_string(const std::vector<unsigned char> &octets) {
    return BitString(ASN1_BIT_STRING_from_octets(octets.data(), static_cast<int>(octets.size())));
}

inline std::vector<unsigned char> octets(const ASN1_BIT_STRING *bs) {
    const unsigned char *data = ASN1_BIT_STRING_octets(bs);
    // Two pointers pick the vector's range constructor, so the result is a copy independent of bs.
    return {data, data + ASN1_BIT_STRING_length(bs)};
}

inline std::string contents(const BIO *out) {
    const char *data = nullptr;
    size_t length = 0;
    // The marker keeps a failed read from passing for an empty stream.
    if (BIO_mem_contents(out, &data, &length) != 1) return "<not a memory stream>";
    // The explicit length keeps any zero bytes in the text.
    return {data, length};
}

#endif  // BITNAMES_TESTS_HOST_FIXTURES_H
