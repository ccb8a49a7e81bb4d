/*
 * The stand-in host's bit strings: creation, inspection and release, and the
 * stand-in's ASN1_BIT_STRING_get_bit and ASN1_BIT_STRING_set_bit, declared
 * in asn1.h and described here.
 *
 * Bits are numbered as ASN.1 numbers them: bit 0 is the most significant bit
 * of the first content octet, bit 8 the most significant bit of the second.
 * A string is kept in minimal form: it never ends in a zero octet, so the
 * all-clear value has length 0. Every int bit number is safe to pass.
 *
 * Memory: a string that needs more octets grows; one that shrinks far below
 * the memory it holds gives the rest back, and an all-clear string holds
 * none, so that clearing the one high bit of a huge string does not pin its
 * buffer, while clearing the bits of n octets one at a time costs a number
 * of reallocations that grows with the logarithm of n. A write that cannot
 * get memory is refused and changes nothing.
 *
 * Each declaration below says what it does, its arguments, its result, who
 * owns what, and what threads may do, in that order.
 */
#ifndef BITNAMES_HOST_BIT_STRING_H
#define BITNAMES_HOST_BIT_STRING_H

#include "asn1.h"

#ifdef __cplusplus
extern "C" {
#endif

/*
 * Makes an empty bit string.
 *
 * Behaviour: as ASN1_BIT_STRING_from_octets(NULL, 0).
 *
 * Arguments: none.
 *
 * Result: the new string, or NULL when memory runs out.
 *
 * Ownership: the caller owns the string and releases it with
 * ASN1_BIT_STRING_free.
 *
 * Threads: any thread may make strings.
 */
ASN1_BIT_STRING *ASN1_BIT_STRING_new(void);

/*
 * Makes a bit string from content octets.
 *
 * Behaviour: copies the length octets at octets and drops trailing zero
 * octets.
 *
 * Arguments: octets may be NULL when length is 0; a negative length, or a
 * NULL octets with a positive length, is refused.
 *
 * Result: the new string, or NULL when the arguments are refused or memory
 * runs out.
 *
 * Ownership: octets is only read, and not kept; the caller owns the string
 * and releases it with ASN1_BIT_STRING_free.
 *
 * Threads: any thread may make strings.
 */
ASN1_BIT_STRING *ASN1_BIT_STRING_from_octets(const unsigned char *octets, int length);

/*
 * Releases a bit string.
 *
 * Behaviour: frees bs and its octets.
 *
 * Arguments: NULL is allowed and does nothing.
 *
 * Result: none.
 *
 * Ownership: takes bs back; it and every pointer from
 * ASN1_BIT_STRING_octets are invalid after.
 *
 * Threads: no other call may be using bs.
 */
void ASN1_BIT_STRING_free(ASN1_BIT_STRING *bs);

/*
 * The length of a bit string in content octets.
 *
 * Behaviour: reads the length, which the minimal form keeps free of
 * trailing zero octets.
 *
 * Arguments: a NULL bs reads as empty.
 *
 * Result: the number of content octets; 0 for NULL.
 *
 * Ownership: bs is borrowed for the call.
 *
 * Threads: reads; see ASN1_BIT_STRING_get_bit.
 */
int ASN1_BIT_STRING_length(const ASN1_BIT_STRING *bs);

/*
 * The content octets of a bit string.
 *
 * Behaviour: gives the string's own octets, ASN1_BIT_STRING_length of them.
 *
 * Arguments: a NULL bs reads as empty.
 *
 * Result: the octets, or NULL when the length is 0 or bs is NULL.
 *
 * Ownership: the octets stay the string's, borrowed until bs is next
 * written or freed.
 *
 * Threads: reads; see ASN1_BIT_STRING_get_bit.
 */
const unsigned char *ASN1_BIT_STRING_octets(const ASN1_BIT_STRING *bs);

/*
 * (Declared in asn1.h.) Reads one bit.
 *
 * Behaviour: reads bit n of bs.
 *
 * Arguments: bits past the end, negative bit numbers and a NULL bs read as
 * clear.
 *
 * Result: 1 for a set bit, 0 for a clear one.
 *
 * Ownership: bs is borrowed for the call.
 *
 * Threads: a string may be read from several threads at once; writes to it
 * must be ordered by the callers against its reads and each other.
 *
 * int ASN1_BIT_STRING_get_bit(const ASN1_BIT_STRING *bs, int n);
 */

/*
 * (Declared in asn1.h.) Writes one bit.
 *
 * Behaviour: sets bit n when value is non-zero and clears it when value is
 * 0, keeping the minimal form. Setting a bit past the end grows the string
 * with zero octets; clearing a bit past the end succeeds without growing it.
 * Clearing never needs memory; only growth does.
 *
 * Arguments: a negative n or a NULL bs is refused.
 *
 * Result: 1 when the bit was written; 0, with the string unchanged, for a
 * negative n, a NULL bs, or growth that cannot get memory.
 *
 * Ownership: bs is borrowed for the call; earlier results of
 * ASN1_BIT_STRING_octets are invalid after it.
 *
 * Threads: writes to one string must be ordered by the callers.
 *
 * int ASN1_BIT_STRING_set_bit(ASN1_BIT_STRING *bs, int n, int value);
 */

#ifdef __cplusplus
}
#endif

#endif /* BITNAMES_HOST_BIT_STRING_H */
