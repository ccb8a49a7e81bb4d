// The stand-in host's bit string: content octets in ASN.1 bit order, kept in
// minimal form (no trailing zero octet).

#include "bitnames_host/bit_string.h"

#include <stdlib.h>
#include <string.h>

struct asn1_string_st {
    unsigned char *data;  // NULL exactly when length is 0
    int length;
    int capacity;  // octets allocated at data
};

namespace {

constexpr int kBitsPerOctet = 8;
// A string holding less than 1/kShrinkFactor of its buffer gives the rest
// back: far enough below that growing again soon does not thrash.
constexpr int kShrinkFactor = 4;

unsigned char bit_mask(int n) { return static_cast<unsigned char>(0x80u >> (n % kBitsPerOctet)); }

// Restores the minimal form after a bit was cleared, and gives memory back
// once the string has shrunk far below what it holds: clearing the one high
// bit of a huge string must not pin its buffer. A failed shrink keeps the
// larger buffer, which is still correct.
void drop_trailing_zero_octets(ASN1_BIT_STRING *bs) {
    while (bs->length > 0 && bs->data[bs->length - 1] == 0) --bs->length;
    if (bs->length == 0) {
        free(bs->data);
        bs->data = nullptr;
        bs->capacity = 0;
    } else if (bs->length < bs->capacity / kShrinkFactor) {
        void *shrunk = realloc(bs->data, static_cast<size_t>(bs->length));
        if (shrunk == nullptr) return;
        bs->data = static_cast<unsigned char *>(shrunk);
        bs->capacity = bs->length;
    }
}

// Grows bs to length octets, zero-filling the new ones. On failure bs is
// unchanged.
bool grow(ASN1_BIT_STRING *bs, int length) {
    if (length > bs->capacity) {
        void *grown = realloc(bs->data, static_cast<size_t>(length));
        if (grown == nullptr) return false;
        bs->data = static_cast<unsigned char *>(grown);
        bs->capacity = length;
    }
    memset(bs->data + bs->length, 0, static_cast<size_t>(length - bs->length));
    bs->length = length;
    return true;
}

}  // namespace

extern "C" {

ASN1_BIT_STRING *ASN1_BIT_STRING_new(void) { return ASN1_BIT_STRING_from_octets(nullptr, 0); }

ASN1_BIT_STRING *ASN1_BIT_STRING_from_octets(const unsigned char *octets, int length) {
    if (length < 0 || (octets == nullptr && length > 0)) return nullptr;
    auto *bs = static_cast<ASN1_BIT_STRING *>(malloc(sizeof(ASN1_BIT_STRING)));
    if (bs == nullptr) return nullptr;
    *bs = ASN1_BIT_STRING{nullptr, 0, 0};
    if (length > 0) {
        if (!grow(bs, length)) {
            free(bs);
            return nullptr;
        }
        memcpy(bs->data, octets, static_cast<size_t>(length));
        drop_trailing_zero_octets(bs);
    }
    return bs;
}

void ASN1_BIT_STRING_free(ASN1_BIT_STRING *bs) {
    if (bs == nullptr) return;
    free(bs->data);
    free(bs);
}

int ASN1_BIT_STRING_length(const ASN1_BIT_STRING *bs) { return bs == nullptr ? 0 : bs->length; }

const unsigned char *ASN1_BIT_STRING_octets(const ASN1_BIT_STRING *bs) {
    return bs == nullptr ? nullptr : bs->data;
}

int ASN1_BIT_STRING_get_bit(const ASN1_BIT_STRING *bs, int n) {
    if (bs == nullptr || n < 0) return 0;
    const int octet = n / kBitsPerOctet;
    if (octet >= bs->length) return 0;
    return (bs->data[octet] & bit_mask(n)) != 0 ? 1 : 0;
}

int ASN1_BIT_STRING_set_bit(ASN1_BIT_STRING *bs, int n, int value) {
    if (bs == nullptr || n < 0) return 0;
    const int octet = n / kBitsPerOctet;  // at most INT_MAX / 8: no overflow
    if (value == 0) {
        if (octet >= bs->length) return 1;
        bs->data[octet] = static_cast<unsigned char>(bs->data[octet] & ~bit_mask(n));
        drop_trailing_zero_octets(bs);
        return 1;
    }
    if (octet >= bs->length && !grow(bs, octet + 1)) return 0;
    bs->data[octet] = static_cast<unsigned char>(bs->data[octet] | bit_mask(n));
    return 1;
}

}  // extern "C"
