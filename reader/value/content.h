/*
 * BIT STRING values as people copy them: hex text of the content octets (the
 * unused-bits octet, then the bit octets), of the whole DER encoding, or of
 * the certificate extension's value (an OCTET STRING holding that encoding),
 * read with every check X.690 asks of DER, and written back in minimal form.
 *
 * Nothing here allocates or keeps anything between calls. On bad input a
 * function returns BITNAMES_BAD_INPUT and writes why, as one short phrase,
 * into the caller's buffer `why` of `why_size` bytes (NUL-terminated, cut to
 * fit); a phrase never holds a byte of the input as it is, only escaped.
 */
#ifndef BITNAMES_READER_CONTENT_H
#define BITNAMES_READER_CONTENT_H

#include <stddef.h>


enum bitnames_status { BITNAMES_OK = 0, BITNAMES_BAD_INPUT = 1, BITNAMES_NO_MEMORY = 2 };

/* A why buffer of this size holds every phrase whole. */
enum { BITNAMES_WHY_SIZE = 160 };

/*
 * Reads text[0..length) as hex octets into octets, which has room for
 * length / 2 of them, and sets *octets_length. Two hex digits an octet,
 * either case. Blanks (spaces, tabs) may stand around the value, one "0x" or
 * "0X" may lead it, and spaces, tabs and colons may stand between octets, not
 * inside one. Any other byte, NUL included, is refused.
 */
enum bitnames_status bitnames_read_hex(const char *text, size_t length, unsigned char *octets,
                                       size_t *octets_length, char *why, size_t why_size);

/*
 * Takes the content octets of a BIT STRING out of der[0..der_length): either
 * its whole DER encoding (tag 03, a definite length in its shortest form,
 * then exactly that many octets), or an OCTET STRING (tag 04) holding exactly
 * such an encoding. *content points into der. The content itself is not
 * checked: that is bitnames_content_bits' job.
 */
enum bitnames_status bitnames_unwrap_der(const unsigned char *der, size_t der_length,
                                         const unsigned char **content, size_t *content_length,
                                         char *why, size_t why_size);

/*
 * Decides what the content octets of a BIT STRING hold: an unused-bits count
 * of at most 7, none with no bit octets, and padding bits that are zero.
 * With strict non-zero also what DER asks of a named bit list (X.690 11.2.2):
 * no trailing zero bits, so no trailing zero octet and an unused-bits count
 * equal to the trailing zero bits of the last octet. Without it, values with
 * trailing zero bits are accepted, as real certificates carry them. Then
 * *bits points at the bit octets (into content) and *bits_length counts them;
 * bit 0 is the high bit of bits[0].
 */
enum bitnames_status bitnames_content_bits(const unsigned char *content, size_t content_length,
                                           int strict, const unsigned char **bits,
                                           size_t *bits_length, char *why, size_t why_size);

/*
 * As bitnames_content_bits, for a type whose values have at least min_bits
 * bits (struct bitnames_type's size rule, bitnames/tables.h): with strict
 * non-zero and min_bits above 0, the content holds at least min_bits bits
 * (8 for each bit octet, less the unused bits), and trailing zero bits only
 * up to the min_bits-th: a value of exactly min_bits bits may end in zero
 * bits, a longer one ends in a set bit. Without strict any length is read,
 * and min_bits 0 is bitnames_content_bits' rule.
 */
enum bitnames_status bitnames_content_bits_sized(const unsigned char *content,
                                                 size_t content_length, int strict, size_t min_bits,
                                                 const unsigned char **bits, size_t *bits_length,
                                                 char *why, size_t why_size);

/* How a value's octets are read. */
enum bitnames_form {
    BITNAMES_EITHER,  /* DER when it is valid DER, else content octets (below) */
    BITNAMES_DER,     /* a BIT STRING encoding, or an OCTET STRING holding one */
    BITNAMES_CONTENT, /* content octets */
};

/*
 * Reads the octets of a value given in the form form into its bits, as
 * bitnames_content_bits does (strict as there). BITNAMES_EITHER reads a
 * valid DER encoding (bitnames_unwrap_der, with valid content) as DER; other
 * octets are content octets, except that octets starting with 03 or 04 are
 * read as content only when that reading is minimal (strict) and every set
 * bit is named, a bit being named when it is set in named[0..named_length).
 * Otherwise they are refused with the reason the DER reading failed, so that
 * a mistyped encoding is never answered with the names of other bits. No
 * minimal content that sets only bits 0 to 12 is a valid encoding (its
 * second octet would be the encoding's unused-bits count, or an octet after
 * it would be set), so no correct value of such a table is refused.
 */
enum bitnames_status bitnames_read_value(const unsigned char *octets, size_t length,
                                         enum bitnames_form form, int strict,
                                         const unsigned char *named, size_t named_length,
                                         const unsigned char **bits, size_t *bits_length, char *why,
                                         size_t why_size);

/*
 * As bitnames_read_value, with bitnames_content_bits_sized's rule of
 * min_bits in place of bitnames_content_bits' (strict, and minimal, as
 * there). With min_bits a multiple of 8 and no bit named past bit
 * min_bits - 1, as the KerberosFlags types have it, the content of a value
 * that sets only named bits starts with 00 and is never taken for DER.
 */
enum bitnames_status bitnames_read_value_sized(const unsigned char *octets, size_t length,
                                               enum bitnames_form form, int strict, size_t min_bits,
                                               const unsigned char *named, size_t named_length,
                                               const unsigned char **bits, size_t *bits_length,
                                               char *why, size_t why_size);

/*
 * The size, NUL included, of the hex that bitnames_write_hex writes for
 * bits_length bit octets; 0 when it would not fit in a size_t.
 */
size_t bitnames_hex_size(size_t bits_length, int der);

/*
 * Writes to hex, which has room for bitnames_hex_size(bits_length, der)
 * bytes, the minimal content octets of the bits in bits[0..bits_length), as
 * X.690 11.2.2 asks of named bit lists: trailing zero bits dropped and the
 * unused-bits count set from them; no bits at all is the one octet 00. With
 * der non-zero, the whole DER encoding (03, the length, the content). Lower-
 * case hex, NUL-terminated; returns the number of digits written.
 */
size_t bitnames_write_hex(const unsigned char *bits, size_t bits_length, int der, char *hex);

/*
 * The size, NUL included, of the hex that bitnames_write_hex_sized writes;
 * 0 when it would not fit in a size_t.
 */
size_t bitnames_hex_size_sized(size_t bits_length, size_t min_bits, int der);

/*
 * As bitnames_write_hex, for a type whose values have at least min_bits
 * bits: the content octets hold exactly min_bits bits when no bit past bit
 * min_bits - 1 is set (bits past bits[bits_length - 1] read as zero), else
 * the bits up to the last one set; the unused-bits count is set to match.
 * hex has room for bitnames_hex_size_sized(bits_length, min_bits, der)
 * bytes. min_bits 0 is bitnames_write_hex; 32, for TicketFlags with only
 * bit 1 set, writes 0040000000.
 */
size_t bitnames_write_hex_sized(const unsigned char *bits, size_t bits_length, size_t min_bits,
                                int der, char *hex);


#endif /* BITNAMES_READER_CONTENT_H */
