/*
 * Bit-name tables of three X.509 BIT STRING types, ready for
 * ASN1_BIT_STRING_name_print, ASN1_BIT_STRING_num_asc and
 * ASN1_BIT_STRING_set_asc: the ASN.1 identifiers as short names, readable
 * long names.
 *
 * A printing table names each bit once, for listings. A lookup table holds
 * the rows of the printing table, in its order, then further names for some
 * bits: since a lookup takes the first entry that matches, those names are
 * read while listings show only the printing ones.
 *
 * The tables are arrays of modifiable entries, as the module's API takes
 * them, so that they pass without a cast; the module only reads them, and so
 * must every caller: they are shared by the whole program. Each ends with the
 * terminator entry (null lname). Reading them needs no lock.
 */
#ifndef BITNAMES_X509_TABLES_H
#define BITNAMES_X509_TABLES_H

#include "asn1.h"

#ifdef __cplusplus
extern "C" {
#endif

/* KeyUsage, RFC 5280 section 4.2.1.3, bits 0 (digitalSignature) to 8
 * (decipherOnly). Recent editions of X.509 renamed bit 1 from
 * nonRepudiation to contentCommitment: the printing table names it
 * contentCommitment, and the lookup table reads nonRepudiation ("Non
 * Repudiation") as bit 1 too. */
extern BIT_STRING_BITNAME bitnames_key_usage[];
extern BIT_STRING_BITNAME bitnames_key_usage_lookup[];

/* ReasonFlags, RFC 5280 section 4.2.1.13, bits 0 (unused) to 8
 * (aACompromise). */
extern BIT_STRING_BITNAME bitnames_crl_reasons[];

/* The Netscape certificate type extension (2.16.840.1.113730.1.1), bits 0
 * (sslClient) to 7 (objectSigningCA), reserved bit 4 included. The lookup
 * table also reads the names that some libraries give the S/MIME bits:
 * email ("Email") for bit 2 and emailCA ("Email CA") for bit 6. */
extern BIT_STRING_BITNAME bitnames_cert_type[];
extern BIT_STRING_BITNAME bitnames_cert_type_lookup[];

#ifdef __cplusplus
}
#endif

#endif /* BITNAMES_X509_TABLES_H */
