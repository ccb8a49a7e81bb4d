/*
 * The certificates and CRLs of a PKCS #7 SignedData (RFC 2315, RFC 5652), as
 * `openssl crl2pkcs7` and certificate bundles carry them: a structure that
 * x509_check accepted as X509_PKCS7 is opened, then its members are taken
 * one at a time, certificates first. The members are not checked here: each
 * is an object of its own for x509_check.
 */
#ifndef BITNAMES_READER_PKCS7_H
#define BITNAMES_READER_PKCS7_H

#include <stddef.h>

#include "der/cursor.h"
#include "x509/x509.h"


struct pkcs7_members {
    struct der_cursor lists[2]; /* the certificates, then the CRLs */
};

/*
 * Reads the ContentInfo and its SignedData down to the two lists. Returns
 * 1, or 0 with the failure in the checked object's record, which the
 * members' cursors go on using.
 */
int pkcs7_open(const struct x509_checked *checked, struct pkcs7_members *m);

/* Sets *member to the next member's element; returns 0 when none is left. */
int pkcs7_next(struct pkcs7_members *m, struct der_tlv *member);


#endif /* BITNAMES_READER_PKCS7_H */
