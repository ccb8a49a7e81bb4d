/*
 * BIT STRING values as people copy them: hex text of the content octets (the
 * unused-bits octet, then the bit octets) or of the whole DER encoding, read
 * with every check X.690 asks of DER, and written back in minimal form.
 *
 * Nothing here is kept between calls. Results that hold octets are malloc'd
 * and the caller's to free. On bad input a function returns
 * BITNAMES_BAD_INPUT and writes why, as one short phrase, into the caller's
 * buffer `why` of `why_size` bytes (NUL-terminated, cut to fit).
 */
#ifndef BITNAMES_TOOL_CONTENT_H
#define BITNAMES_TOOL_CONTENT_H

#include <stddef.h>

#ifdef __cplusplus
extern "C" {
#endif

enum bitnames_status { BITNAMES_OK = 0, BITNAMES_BAD_INPUT = 1, BITNAMES_NO_MEMORY = 2 };

/*
 * Reads text as hex octets into *octets (malloc'd, NULL when there are none)
 * and *length. Two hex digits an octet, either case; one "0x" or "0X" may
 * lead, and spaces, tabs and colons may stand between octets, not inside one.
 */
enum bitnames_status bitnames_read_hex(const char *text, unsigned char **octets, size_t *length,
                                       char *why, size_t why_size);

/*
 * Takes the content octets of a DER BIT STRING out of its whole encoding
 * (tag 03, a definite length in its shortest form, then exactly that many
 * octets): *content points into der, *content_length counts them.
 */
enum bitnames_status bitnames_unwrap_der(const unsigned char *der, size_t der_length,
                                         const unsigned char **content, size_t *content_length,
                                         char *why, size_t why_size);

/*
 * Checks BIT STRING content octets: an unused-bits count of at most 7, none
 * with no bit octets, and padding bits that are zero. Then *bits points at
 * the bit octets (into content) and *bits_length counts them. Trailing zero
 * octets, which DER would not have, are accepted.
 */
enum bitnames_status bitnames_check_content(const unsigned char *content, size_t content_length,
                                            const unsigned char **bits, size_t *bits_length,
                                            char *why, size_t why_size);

/*
 * The minimal content octets of the bits in bits[0..bits_length) (bit 0 the
 * high bit of bits[0]), as X.690 11.2.2 asks of named bit lists: trailing
 * zero bits dropped and the unused-bits count set from them; no bits at all
 * is the one octet 00. With der non-zero, the whole DER encoding (03, the
 * length, the content). Returns a malloc'd NUL-terminated string of lower-case
 * hex, or NULL when memory runs out.
 */
char *bitnames_encode_hex(const unsigned char *bits, size_t bits_length, int der);

#ifdef __cplusplus
}
#endif

#endif /* BITNAMES_TOOL_CONTENT_H */
