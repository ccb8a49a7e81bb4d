// The listings declared in listing.h.
#include "listing.h"

#include <new>

namespace bitnames::tool {

Listing::Listing(BIT_STRING_BITNAME *table)
    : table_(table),
      named_(*value::named_mask(table)),  // bits below 256, as said
      out_(BIO_new_mem()),
      bits_(ASN1_BIT_STRING_new()) {
    std::size_t entries = 0;
    while (table[entries].lname != nullptr) entries++;
    name_lengths_.reserve(entries);
    for (std::size_t i = 0; i < entries; i++) {
        name_lengths_.push_back(std::string_view(table[i].lname).size());
    }
    /* The bits of each value are written into one bit string, which its
     * last bit keeps at its full length: no listing allocates while the
     * table leaves that bit unnamed. A table that names it lists it as any
     * other bit, from a start that has it set. */
    if (out_ == nullptr || bits_ == nullptr ||
        ASN1_BIT_STRING_set_bit(bits_.get(), 8 * value::mask_octets - 1, 1) == 0) {
        throw std::bad_alloc();
    }
    const std::span<const unsigned char> named_bits = named_.bits();
    if (named_bits.size() == value::mask_octets) listed_.back() = named_bits.back() & 0x01u;
}

bool Listing::keep(std::span<const unsigned char> bits) {
    /* Only the named bits that differ from the last value's are written:
     * most values share most of their octets with the one before. */
    const std::span<const unsigned char> named_bits = named_.bits();
    for (std::size_t i = 0; i < named_bits.size(); i++) {
        const unsigned wanted = (i < bits.size() ? bits[i] : 0u) & named_bits[i];
        for (unsigned b = 0; wanted != listed_[i] && b < 8; b++) {
            const unsigned mask = 0x80u >> b;
            if (((wanted ^ listed_[i]) & mask) == 0) continue;
            if (ASN1_BIT_STRING_set_bit(bits_.get(), static_cast<int>(8 * i + b),
                                        static_cast<int>((wanted & mask) != 0)) == 0) {
                return false;
            }
            listed_[i] ^= static_cast<unsigned char>(mask);
        }
    }
    return true;
}

std::string_view Listing::print(std::span<const unsigned char> bits) {
    if (!keep(bits)) throw std::bad_alloc();
    /* Each name written adds its length and a ", "; the last has a line
     * feed instead. Added without a branch: which bits are set is the
     * input's. */
    std::size_t names = 0;
    for (std::size_t i = 0; i < name_lengths_.size(); i++) {
        const auto bit = static_cast<unsigned>(table_[i].bitnum);
        const std::size_t set = (static_cast<unsigned>(listed_[bit / 8]) >> (7u - bit % 8u)) & 1u;
        names += set * (name_lengths_[i] + 2);
    }
    const std::size_t expected = names > 0 ? names - 1 : 1;
    BIO_reset(out_.get());
    ASN1_BIT_STRING_name_print(out_.get(), bits_.get(), table_, 0);
    const char *line = nullptr;
    std::size_t length = 0;
    if (BIO_mem_contents(out_.get(), &line, &length) == 0 || length != expected) {
        throw std::bad_alloc();
    }
    return {line, length};
}

}  // namespace bitnames::tool
