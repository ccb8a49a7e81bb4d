/*
 * The named-bit fields of X.509 certificates, PKCS #10 certification
 * requests and CRLs, found by walking each object's structure down to its
 * extensions: keyUsage, the Netscape certificate type, the reasons of each
 * distribution point of cRLDistributionPoints and freshestCRL, and the
 * onlySomeReasons of a CRL's issuingDistributionPoint, each with its
 * criticality. Nothing is found by searching bytes, so an OID that appears
 * inside some other value or inside a name is no field.
 *
 * x509_check checks every header of the object at every depth (der_check)
 * and finds its kind; only what it accepted is walked, by x509_walk (or
 * pkcs7_open). Content rules are applied to what is interpreted (the serial
 * number, the criticality, the structure of the extensions read). What a
 * BIT STRING value holds is the caller's to check. Signatures are not
 * checked. objects.h reads the objects of a file in this order.
 *
 * Failures go to the walk's record (der/cursor.h): why, the offset of the
 * faulty element's first octet from the record's base, and the part.
 * Results point into the caller's octets, which must outlive them.
 */
#ifndef BITNAMES_READER_X509_H
#define BITNAMES_READER_X509_H

#include <stddef.h>

#include "der/cursor.h"

#ifdef __cplusplus
extern "C" {
#endif

enum x509_kind { X509_CERTIFICATE, X509_REQUEST, X509_CRL, X509_PKCS7 };

enum x509_field_name {
    X509_KEY_USAGE,
    X509_NS_CERT_TYPE,
    X509_CRL_DISTRIBUTION_POINTS,
    X509_FRESHEST_CRL,
    X509_ISSUING_DISTRIBUTION_POINT,
};

struct x509_field {
    enum x509_field_name name;
    unsigned long point; /* position of the distribution point, from 1; 0 for the others */
    int critical;
    /* the BIT STRING's content octets, the unused-bits count first */
    const unsigned char *content;
    size_t length;
    size_t offset; /* of the BIT STRING's first octet, from the record's base */
    /* error.why NULL, or why the extension's value cannot be read, where,
     * and in which part; then the field has no content */
    struct der_problem error;
};

/* An attribute of a name: its type (OID content octets) and its value. */
struct x509_attribute {
    const unsigned char *type;
    size_t type_length;
    unsigned tag; /* the value's identifier octet */
    const unsigned char *value;
    size_t value_length;
};

struct x509_object {
    enum x509_kind kind;
    const unsigned char *serial; /* INTEGER content of a certificate's serial; NULL otherwise */
    size_t serial_length;
    /* the subject's (a CRL's issuer's) common name, or the first attribute
     * of its last RDN when it has none; value NULL when the name is empty */
    struct x509_attribute name;
    struct x509_field *fields; /* malloc'd */
    size_t count, capacity;
};

enum x509_result { X509_OK, X509_BAD, X509_NO_MEMORY };

/* An object whose every header is DER and whose kind is known. */
struct x509_checked {
    struct der_cursor object; /* over the object's one element */
    enum x509_kind kind;
};

/*
 * Starts record's walk over der[0..length), inside base, which must be one
 * element covering it all; checks every header and finds the kind from the
 * structure. Returns 1, or 0 with the failure in the record.
 */
int x509_check(struct der_record *record, const unsigned char *base, const unsigned char *der,
               size_t length, struct x509_checked *checked);

/*
 * Walks a certificate, request or CRL that x509_check accepted, filling *o
 * (which starts zeroed; release it with x509_object_free). X509_BAD leaves
 * the failure in the checked object's record.
 */
enum x509_result x509_walk(const struct x509_checked *checked, struct x509_object *o);

void x509_object_free(struct x509_object *o);

#ifdef __cplusplus
}
#endif

#endif /* BITNAMES_READER_X509_H */
