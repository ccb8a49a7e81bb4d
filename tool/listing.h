/*
 * The long names of a value's named set bits as the module lists them
 * (ASN1_BIT_STRING_name_print into a memory stream: "Digital Signature, Key
 * Encipherment\n"), for names and show. The module does not look at its
 * writes, so a listing is checked by its length: one shorter than the names
 * of the bits set is one that a write lost for want of memory.
 */
#ifndef BITNAMES_TOOL_LISTING_H
#define BITNAMES_TOOL_LISTING_H

#include <array>
#include <cstddef>
#include <memory>
#include <span>
#include <string_view>
#include <vector>

#include "asn1.h"
#include "bitnames_host/bit_string.h"
#include "bitnames_host/stream.h"
#include "value/bits.h"

namespace bitnames::tool {

class Listing {
  public:
    // A listing of table's names, each bit once and every one in 0 to 255.
    // Throws std::bad_alloc when memory runs out.
    explicit Listing(BIT_STRING_BITNAME *table);

    // The table listed.
    BIT_STRING_BITNAME *table() const { return table_; }

    // The bits the table names, as a mask (value::named_mask), up to its
    // last octet that is set.
    std::span<const unsigned char> named() const { return named_.bits(); }

    /*
     * Lists the named set bits of bits: the module's line, its line feed
     * included (a line feed alone when no named bit is set), valid until the
     * next call. Throws std::bad_alloc when memory runs out.
     */
    std::string_view print(std::span<const unsigned char> bits);

  private:
    // Sets in bits_ the named bits of bits, clearing the others; false when
    // memory ran out.
    bool keep(std::span<const unsigned char> bits);

    struct FreeStream {
        void operator()(BIO *out) const { BIO_free(out); }
    };
    struct FreeBits {
        void operator()(ASN1_BIT_STRING *bits) const { ASN1_BIT_STRING_free(bits); }
    };

    BIT_STRING_BITNAME *table_;
    value::Mask named_;
    std::vector<std::size_t> name_lengths_;            // of the table's long names
    std::unique_ptr<BIO, FreeStream> out_;             // the memory stream listed into
    std::unique_ptr<ASN1_BIT_STRING, FreeBits> bits_;  // the named bits of the value last listed
    std::array<unsigned char, value::mask_octets> listed_{};  // the bits that bits_ holds
};

}  // namespace bitnames::tool

#endif  // BITNAMES_TOOL_LISTING_H
