/*
 * BIT STRING values as people copy them: hex text of the content octets (the
 * unused-bits octet, then the bit octets), of the whole DER encoding, or of
 * the certificate extension's value (an OCTET STRING holding that encoding),
 * read with every check X.690 asks of DER, and written back in minimal form.
 *
 * Nothing here keeps anything between calls, and a value read is a view into
 * the octets given. A value refused is a Problem of failure.h's value section
 * (its message one short phrase that never holds a byte of the input as it
 * is, only escaped); reading allocates only to say why it refused, and then
 * may throw std::bad_alloc.
 */
#ifndef BITNAMES_READER_CONTENT_H
#define BITNAMES_READER_CONTENT_H

#include <cstddef>
#include <span>
#include <string>
#include <string_view>

#include "failure/failure.h"

namespace bitnames::value {

// The bit octets of a value: bit 0 is the high bit of the first octet.
using Bits = std::span<const unsigned char>;

// What reading asks of content octets besides what every BIT STRING keeps.
struct Rules {
    // DER's rule of named bit lists (X.690 11.2.2): no trailing zero bits,
    // so no trailing zero octet and an unused-bits count equal to the
    // trailing zero bits of the last octet. Without it, values with trailing
    // zero bits are read, as real certificates carry them.
    bool strict = false;
    // The type's size rule (struct bitnames_type's min_bits,
    // bitnames/tables.h): with strict and min_bits above 0, the content holds
    // at least min_bits bits (8 for each bit octet, less the unused bits),
    // and trailing zero bits only up to the min_bits-th: a value of exactly
    // min_bits bits may end in zero bits, a longer one ends in a set bit.
    // Without strict any length is read; min_bits 0 is DER's rule alone.
    std::size_t min_bits = 0;
};

/*
 * Reads text as hex octets into octets, which has room for text.size() / 2
 * of them; the octets read are its first ones. Two hex digits an octet,
 * either case. Blanks (spaces, tabs) may stand around the value, one "0x" or
 * "0X" may lead it, and spaces, tabs and colons may stand between octets, not
 * inside one. Any other byte, NUL included, is refused. Allocates nothing.
 */
Result<std::span<const unsigned char>> read_hex(std::string_view text,
                                                std::span<unsigned char> octets);

/*
 * The content octets of a BIT STRING in der: either its whole DER encoding
 * (tag 03, a definite length in its shortest form, then exactly that many
 * octets), or an OCTET STRING (tag 04) holding exactly such an encoding. The
 * content is a view into der, and is not checked itself: that is
 * content_bits' job.
 */
Result<std::span<const unsigned char>> unwrap_der(std::span<const unsigned char> der);

/*
 * The bit octets that the content octets of a BIT STRING hold: an unused-bits
 * count of at most 7, none with no bit octets, and padding bits that are
 * zero; then what rules ask. The bits are a view into content, past its
 * first octet.
 */
Result<Bits> content_bits(std::span<const unsigned char> content, Rules rules);

// How a value's octets are read.
enum class Form {
    either,   // DER when it is valid DER, else content octets (read_value)
    der,      // a BIT STRING encoding, or an OCTET STRING holding one
    content,  // content octets
};

/*
 * Reads the octets of a value given in form into its bits, as content_bits
 * does under rules. Form::either reads a valid DER encoding (unwrap_der, with
 * valid content) as DER; other octets are content octets, except that octets
 * starting with 03 or 04 are read as content only when that reading is
 * minimal (strict, under the size rule) and every set bit is named, a bit
 * being named when it is set in named. Otherwise they are refused with the
 * reason the DER reading failed, so that a mistyped encoding is never
 * answered with the names of other bits. No minimal content that sets only
 * bits 0 to 12 is a valid encoding (its second octet would be the encoding's
 * unused-bits count, or an octet after it would be set), so no correct value
 * of such a table is refused; nor, with min_bits a multiple of 8 and no bit
 * named past bit min_bits - 1, as the KerberosFlags types have it, is the
 * content of a value that sets only named bits, which starts with 00.
 */
Result<Bits> read_value(std::span<const unsigned char> octets, Form form, Rules rules, Bits named);

// What write_hex writes.
enum class Encoding {
    content,  // the content octets
    der,      // the whole DER encoding: 03, the length, the content
};

/*
 * Appends to out, in lower-case hex, the minimal content octets of bits
 * (bits past its end read as zero) under a type of at least min_bits bits:
 * exactly min_bits bits when no bit past bit min_bits - 1 is set, else the
 * bits up to the last one set, as X.690 11.2.2 asks of named bit lists; the
 * unused-bits count is set to match. min_bits 0 is the named-bit rule alone:
 * no bits at all is the one octet 00; 32, for TicketFlags with only bit 1
 * set, writes 0040000000. Allocates only to grow out.
 */
void write_hex(std::string &out, Bits bits, std::size_t min_bits, Encoding encoding);

}  // namespace bitnames::value

#endif  // BITNAMES_READER_CONTENT_H
