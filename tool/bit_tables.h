/*
 * The bit-name tables of three X.509 BIT STRING types, with the ASN.1
 * identifiers as short names and readable long names.
 *
 * A printing table names each bit once, for listings. A lookup table may
 * carry more names for a bit, after the printing ones: since a lookup takes
 * the first entry that matches, old names are accepted while listings show
 * only the current one.
 */
#ifndef BITNAMES_TOOL_BIT_TABLES_H
#define BITNAMES_TOOL_BIT_TABLES_H

#include "asn1.h"

#ifdef __cplusplus
extern "C" {
#endif

/* KeyUsage, RFC 5280 section 4.2.1.3. Recent editions of X.509 renamed bit
 * 1 from nonRepudiation to contentCommitment; the lookup table reads both. */
extern BIT_STRING_BITNAME key_usage_bits[];
extern BIT_STRING_BITNAME key_usage_lookup[];

/* ReasonFlags, RFC 5280 section 4.2.1.13, bit 0 (unused) included. */
extern BIT_STRING_BITNAME crl_reason_bits[];

/* The Netscape certificate type extension (2.16.840.1.113730.1.1), as its
 * published definition numbers the bits, reserved bit 4 included. The lookup
 * table reads asn1crypto's email and emailCA for the S/MIME bits too. */
extern BIT_STRING_BITNAME cert_type_bits[];
extern BIT_STRING_BITNAME cert_type_lookup[];

#ifdef __cplusplus
}
#endif

#endif /* BITNAMES_TOOL_BIT_TABLES_H */
