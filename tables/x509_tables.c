/* The X.509 tables of bitnames/tables.h. Each lookup table repeats
 * its printing table's rows through one macro, so the two cannot drift. */
#include "bitnames/tables.h"

#include <stddef.h>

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

/* The last row has no comma because each use supplies the one that follows; adding it here would
   put two in a row and break both initialisers. A row added here reaches the printing and the
   lookup table together. */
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

BIT_STRING_BITNAME bitnames_key_usage[] = {KEY_USAGE_ROWS, {-1, NULL, NULL}};

/* Bit 1 has two rows, so contentCommitment and nonRepudiation both lead to it. That is why
   printing uses bitnames_key_usage: going through this table, a value with bit 1 set would match
   twice. */
BIT_STRING_BITNAME bitnames_key_usage_lookup[] = {
    KEY_USAGE_ROWS,
    {1, "Non Repudiation", "nonRepudiation"},
    {-1, NULL, NULL},
};

/* Serves for both printing and lookup in types.c, having one name a bit. Bit 8, aACompromise, is
   the top bit of a second octet. */
BIT_STRING_BITNAME bitnames_crl_reasons[] = {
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

/* One row a bit, so a set bit prints one name; the aliases for bits 2 and 6 belong in the lookup
   table below. */
BIT_STRING_BITNAME bitnames_cert_type[] = {CERT_TYPE_ROWS, {-1, NULL, NULL}};

/* asn1crypto, for one, calls bits 2 and 6 email and email_ca. */
BIT_STRING_BITNAME bitnames_cert_type_lookup[] = {
    CERT_TYPE_ROWS,
    {2, "Email", "email"},
    {6, "Email CA", "emailCA"},
    {-1, NULL, NULL},
};
