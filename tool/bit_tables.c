/* The tables declared in bit_tables.h. */
#include "bit_tables.h"

#include <stddef.h>

/* KeyUsage, RFC 5280 section 4.2.1.3. Recent editions of X.509 renamed bit
 * 1 from nonRepudiation to contentCommitment: listings print the new name,
 * and the lookup table reads both, since its first match wins; the two
 * tables share their rows. */
/* clang-format off */
#define KEY_USAGE_ROWS                                   \
    {0, "Digital Signature", "digitalSignature"},        \
    {1, "Content Commitment", "contentCommitment"},      \
    {2, "Key Encipherment", "keyEncipherment"},          \
    {3, "Data Encipherment", "dataEncipherment"},        \
    {4, "Key Agreement", "keyAgreement"},                \
    {5, "Certificate Sign", "keyCertSign"},              \
    {6, "CRL Sign", "cRLSign"},                          \
    {7, "Encipher Only", "encipherOnly"},                \
    {8, "Decipher Only", "decipherOnly"}
/* clang-format on */

BIT_STRING_BITNAME key_usage_bits[] = {KEY_USAGE_ROWS, {-1, NULL, NULL}};

BIT_STRING_BITNAME key_usage_lookup[] = {
    KEY_USAGE_ROWS,
    {1, "Non Repudiation", "nonRepudiation"},
    {-1, NULL, NULL},
};

/* ReasonFlags, RFC 5280 section 4.2.1.13, bit 0 included. */
BIT_STRING_BITNAME crl_reason_bits[] = {
    {0, "Unused", "unused"},
    {1, "Key Compromise", "keyCompromise"},
    {2, "CA Compromise", "cACompromise"},
    {3, "Affiliation Changed", "affiliationChanged"},
    {4, "Superseded", "superseded"},
    {5, "Cessation Of Operation", "cessationOfOperation"},
    {6, "Certificate Hold", "certificateHold"},
    {7, "Privilege Withdrawn", "privilegeWithdrawn"},
    {8, "AA Compromise", "aACompromise"},
    {-1, NULL, NULL},
};

/* The Netscape certificate type extension (2.16.840.1.113730.1.1), as its
 * published definition numbers the bits, reserved bit 4 included. Python's
 * asn1crypto calls the S/MIME bits email and email_ca: the lookup table reads
 * those names too. */
/* clang-format off */
#define CERT_TYPE_ROWS                                   \
    {0, "SSL Client", "sslClient"},                      \
    {1, "SSL Server", "sslServer"},                      \
    {2, "S/MIME", "smime"},                              \
    {3, "Object Signing", "objectSigning"},              \
    {4, "Reserved", "reserved"},                         \
    {5, "SSL CA", "sslCA"},                              \
    {6, "S/MIME CA", "smimeCA"},                         \
    {7, "Object Signing CA", "objectSigningCA"}
/* clang-format on */

BIT_STRING_BITNAME cert_type_bits[] = {CERT_TYPE_ROWS, {-1, NULL, NULL}};

BIT_STRING_BITNAME cert_type_lookup[] = {
    CERT_TYPE_ROWS,
    {2, "Email", "email"},
    {6, "Email CA", "emailCA"},
    {-1, NULL, NULL},
};
