/*
 * The stand-in host's bit strings: creation, inspection and release, beside
 * ASN1_BIT_STRING_get_bit and ASN1_BIT_STRING_set_bit declared in asn1.h.
 *
 * Bits are numbered as ASN.1 numbers them: bit 0 is the most significant bit
 * of the first content octet, bit 8 the most significant bit of the second.
 * A string is kept in minimal form: it never ends in a zero octet, so the
 * all-clear value has length 0. Setting a bit past the end grows the string
 * with zero octets; clearing a bit past the end succeeds without growing it.
 * Any non-zero value sets a bit. A negative bit number reads as clear and
 * cannot be set (set_bit returns 0). When growth cannot get memory, set_bit
 * returns 0 and the string is unchanged. A string that shrinks to a quarter
 * of the memory it holds gives the rest back; an all-clear string holds none.
 *
 * NULL: get_bit and length read a NULL string as empty (0), octets gives
 * NULL, set_bit refuses it (0), and free does nothing.
 *
 * A string may be read from several threads at once; writes to one string
 * must be ordered by the callers.
 */
#ifndef BITNAMES_HOST_BIT_STRING_H
#define BITNAMES_HOST_BIT_STRING_H

#include "asn1.h"

#ifdef __cplusplus
extern "C" {
#endif

/* A new empty bit string, owned by the caller; NULL when out of memory. */
ASN1_BIT_STRING *ASN1_BIT_STRING_new(void);

/*
 * A new bit string holding a copy of the length content octets at octets
 * (NULL allowed when length is 0), with trailing zero octets dropped. NULL
 * when length is negative, octets is NULL with a positive length, or memory
 * runs out.
 */
ASN1_BIT_STRING *ASN1_BIT_STRING_from_octets(const unsigned char *octets, int length);

/* Releases bs and its octets; NULL is allowed. */
void ASN1_BIT_STRING_free(ASN1_BIT_STRING *bs);

/* The number of content octets of bs. */
int ASN1_BIT_STRING_length(const ASN1_BIT_STRING *bs);

/*
 * The content octets of bs, borrowed until bs is next written or freed;
 * NULL when the length is 0.
 */
const unsigned char *ASN1_BIT_STRING_octets(const ASN1_BIT_STRING *bs);

#ifdef __cplusplus
}
#endif

#endif /* BITNAMES_HOST_BIT_STRING_H */
