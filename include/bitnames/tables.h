/*
 * Bit-name tables of BIT STRING types of X.509, the rest of PKI and
 * Kerberos, ready for ASN1_BIT_STRING_name_print, ASN1_BIT_STRING_num_asc and
 * ASN1_BIT_STRING_set_asc: the ASN.1 identifiers as short names, readable
 * long names; and bitnames_types, which describes each type: its tables,
 * where it is defined and the size rule of its values.
 *
 * A printing table names each bit once, for listings. A lookup table holds
 * the rows of the printing table, in its order, then further names for some
 * bits: since a lookup takes the first entry that matches, those names are
 * read while listings show only the printing ones. A type without a lookup
 * table of its own reads with its printing table.
 *
 * The tables are arrays of modifiable entries, as the module's API takes
 * them, so that they pass without a cast; the module only reads them, and so
 * must every caller: they are shared by the whole program. Each ends with the
 * terminator entry (null lname). Reading them needs no lock.
 */
#ifndef BITNAMES_TABLES_H
#define BITNAMES_TABLES_H

#include <stddef.h>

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

/* PKIFailureInfo, RFC 4210 section 5.2.3 (the failInfo of CMP messages),
 * bits 0 (badAlg) to 26 (duplicateCertReq). RFC 3161's failInfo of
 * time-stamp responses is the same type with eight of these bits named
 * (0, 2, 5, 14 to 17 and 25), under the same names. */
extern BIT_STRING_BITNAME bitnames_pki_failure_info[];

/* ClassList, RFC 5755 section 4.4.6 (the Clearance attribute), bits 0
 * (unmarked) to 5 (topSecret). */
extern BIT_STRING_BITNAME bitnames_class_list[];

/* The KerberosFlags of RFC 4120, which name their bits in comments under
 * `::= KerberosFlags`, under those comments' identifiers, reserved and
 * unusedN included: KDCOptions (section 5.4.1; bits 0 to 13, 15, 26 to 28,
 * 30 and 31), TicketFlags (section 5.3; bits 0 to 13) and APOptions
 * (section 5.5.1; bits 0 to 2). Their values have at least 32 bits (see
 * min_bits below). */
extern BIT_STRING_BITNAME bitnames_kdc_options[];
extern BIT_STRING_BITNAME bitnames_ticket_flags[];
extern BIT_STRING_BITNAME bitnames_ap_options[];

/* CertPolicyFlags, RFC 5914 section 2 (the certification path controls of
 * a trust anchor), bits 0 (inhibitPolicyMapping) to 2 (inhibitAnyPolicy). */
extern BIT_STRING_BITNAME bitnames_cert_policy_flags[];

/* KeyUsageFlags (bits 0, encrypt, to 9, nonRepudiation) and KeyAccessFlags
 * (bits 0, sensitive, to 4, local) of the key objects of PKCS #15 v1.1. */
extern BIT_STRING_BITNAME bitnames_pkcs15_key_usage[];
extern BIT_STRING_BITNAME bitnames_pkcs15_access_flags[];

/* One BIT STRING type with named bits. Its name is its printing table's
 * without "bitnames_", with '-' for '_' ("ticket-flags"). */
struct bitnames_type {
    const char *name;
    const char *title;            /* its ASN.1 identifier, or what it is */
    const char *source;           /* where it is defined: "RFC 4120 section 5.3" */
    BIT_STRING_BITNAME *printing; /* each bit once */
    BIT_STRING_BITNAME *lookup;   /* the printing table, or its lookup table */
    /*
     * The size rule of its values. 0: the rule of X.690 11.2.2 for named bit
     * lists, an encoding has no trailing zero bit (no bits set is the one
     * content octet 00). n > 0: the type is BIT STRING (SIZE (n..MAX)) and
     * sends at least n bits, as RFC 4120 section 5.2.8 has KerberosFlags
     * (n = 32): a value that sets no bit past bit n - 1 is encoded with
     * exactly n bits, trailing zero bits and all (TicketFlags forwardable is
     * 00 40 00 00 00; no bit set, 00 00 00 00 00); a longer one has no
     * trailing zero bit. Values of any other length break the rule.
     */
    size_t min_bits;
};

/* Every type of this header, in its order (key-usage, crl-reasons,
 * cert-type, pki-failure-info, class-list, kdc-options, ticket-flags,
 * ap-options, cert-policy-flags, pkcs15-key-usage, pkcs15-access-flags),
 * ended by an entry whose name is NULL. */
extern const struct bitnames_type bitnames_types[];

#ifdef __cplusplus
}
#endif

#endif /* BITNAMES_TABLES_H */
