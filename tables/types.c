/* bitnames_types: each table of bitnames/tables.h with its type. */
#include <stddef.h>

#include "bitnames/tables.h"

/* KerberosFlags ::= BIT STRING (SIZE (32..MAX)), RFC 4120 section 5.2.8. */
enum { KERBEROS_FLAGS_MIN_BITS = 32 };

/* Initialisers are positional: key, ASN.1 type name, source, printing table, lookup table, minimum
   bits. The last two tables are the same array unless a type accepts extra names for a bit;
   key-usage and cert-type do, and have a lookup table of their own. Swapping them there would
   compile, as both have one type, but would print aliases. The row with a NULL name ends the
   array, and a search by name must test for it before comparing; new types go above it. */
const struct bitnames_type bitnames_types[] = {
    {"key-usage", "KeyUsage", "RFC 5280 section 4.2.1.3", bitnames_key_usage,
     bitnames_key_usage_lookup, 0},
    {"crl-reasons", "ReasonFlags", "RFC 5280 section 4.2.1.13", bitnames_crl_reasons,
     bitnames_crl_reasons, 0},
    {"cert-type", "Netscape certificate type", "Netscape's extension 2.16.840.1.113730.1.1",
     bitnames_cert_type, bitnames_cert_type_lookup, 0},
    {"pki-failure-info", "PKIFailureInfo", "RFC 4210 section 5.2.3", bitnames_pki_failure_info,
     bitnames_pki_failure_info, 0},
    {"class-list", "ClassList", "RFC 5755 section 4.4.6", bitnames_class_list, bitnames_class_list,
     0},
    {"kdc-options", "KDCOptions", "RFC 4120 section 5.4.1", bitnames_kdc_options,
     bitnames_kdc_options, KERBEROS_FLAGS_MIN_BITS},
    {"ticket-flags", "TicketFlags", "RFC 4120 section 5.3", bitnames_ticket_flags,
     bitnames_ticket_flags, KERBEROS_FLAGS_MIN_BITS},
    {"ap-options", "APOptions", "RFC 4120 section 5.5.1", bitnames_ap_options, bitnames_ap_options,
     KERBEROS_FLAGS_MIN_BITS},
    {"cert-policy-flags", "CertPolicyFlags", "RFC 5914 section 2", bitnames_cert_policy_flags,
     bitnames_cert_policy_flags, 0},
    {"pkcs15-key-usage", "KeyUsageFlags", "PKCS #15 v1.1", bitnames_pkcs15_key_usage,
     bitnames_pkcs15_key_usage, 0},
    {"pkcs15-access-flags", "KeyAccessFlags", "PKCS #15 v1.1", bitnames_pkcs15_access_flags,
     bitnames_pkcs15_access_flags, 0},
    {NULL, NULL, NULL, NULL, NULL, 0},
};
