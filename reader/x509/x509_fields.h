/*
 * The named-bit fields of X.509 certificates, PKCS #10 certification
 * requests and CRLs, found by walking each object's structure down to its
 * extensions: keyUsage, the Netscape certificate type, the reasons of each
 * distribution point of cRLDistributionPoints and freshestCRL, and the
 * onlySomeReasons of a CRL's issuingDistributionPoint, each with its
 * criticality. Nothing is found by searching bytes, so an OID that appears
 * inside some other value or inside a name is no field.
 *
 * Every TLV header of the object is checked by der_read, at every depth;
 * content rules are applied to what is interpreted here (the serial number,
 * the criticality, the structure of the extensions read). What a BIT STRING
 * value holds is the caller's to check. Signatures are not checked.
 *
 * Results point into the caller's octets, which must outlive them.
 */
#ifndef BITNAMES_READER_X509_FIELDS_H
#define BITNAMES_READER_X509_FIELDS_H

#include <stddef.h>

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
    size_t offset;     /* of the value, in the object */
    const char *error; /* NULL, or why the extension's value cannot be read */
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

/*
 * Checks every header of the object at der[0..length), which must be one
 * element covering it all, and finds its kind from its structure. On
 * X509_BAD, *why and *offset tell what is wrong and where.
 */
enum x509_result x509_check(const unsigned char *der, size_t length, enum x509_kind *kind,
                            const char **why, size_t *offset);

/*
 * Walks an object that x509_check accepted as a certificate, request or CRL,
 * filling *o (which starts zeroed; release it with x509_object_free).
 */
enum x509_result x509_walk(const unsigned char *der, size_t length, enum x509_kind kind,
                           struct x509_object *o, const char **why, size_t *offset);

void x509_object_free(struct x509_object *o);

/* The certificates and CRLs of a PKCS #7 SignedData that x509_check
 * accepted, one at a time. */
struct x509_pkcs7 {
    const unsigned char *at[2], *end[2]; /* certificates, then CRLs */
    const unsigned char *base;
};

enum x509_result x509_pkcs7_open(const unsigned char *der, size_t length, struct x509_pkcs7 *p,
                                 const char **why, size_t *offset);

/* Sets *object and *length to the next element; returns 0 when none is left. */
int x509_pkcs7_next(struct x509_pkcs7 *p, const unsigned char **object, size_t *length);

/* The field's name as RFC 5280 writes it ("keyUsage", "nsCertType", ...). */
const char *x509_field_label(enum x509_field_name name);

/* The kind as the tool writes it: "certificate", "request", "crl". */
const char *x509_kind_label(enum x509_kind kind);

/* A short name of a common attribute type ("CN", "O"), or NULL. */
const char *x509_attribute_label(const unsigned char *type, size_t type_length);

#ifdef __cplusplus
}
#endif

#endif /* BITNAMES_READER_X509_FIELDS_H */
