/*
 * KeyUsage ::= BIT STRING, as X.509 names its bits: short names as the ASN.1
 * identifiers, long names for people. Each file that includes this header
 * gets a table of its own.
 */
#ifndef BITNAMES_EXAMPLES_KEY_USAGE_BITS_H
#define BITNAMES_EXAMPLES_KEY_USAGE_BITS_H

#include <stddef.h>

#include "asn1.h"

static BIT_STRING_BITNAME key_usage_bits[] = {
    {0, "Digital Signature", "digitalSignature"},
    {1, "Content Commitment", "contentCommitment"},
    {2, "Key Encipherment", "keyEncipherment"},
    {3, "Data Encipherment", "dataEncipherment"},
    {4, "Key Agreement", "keyAgreement"},
    {5, "Certificate Sign", "keyCertSign"},
    {6, "CRL Sign", "cRLSign"},
    {7, "Encipher Only", "encipherOnly"},
    {8, "Decipher Only", "decipherOnly"},
    {-1, NULL, NULL},
};

#endif /* BITNAMES_EXAMPLES_KEY_USAGE_BITS_H */
