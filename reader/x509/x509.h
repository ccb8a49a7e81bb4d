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
 * pkcs7_open, or tsp_walk for an RFC 3161 timestamp response: tsp.h).
 * Signatures are not checked. objects.h reads the objects of a file in this
 * order.
 *
 * The walk is lenient where the tool does not interpret: a defect that
 * leaves the structure walkable is a note of the record (der/cursor.h), and
 * the object is read with it. The notes, each naming its rule:
 *   - the BER forms of a length (der_read_ber), anywhere in the object;
 *   - an empty RDN in a subject or issuer;
 *   - an INTEGER empty or not in its shortest form (versions, the serial);
 *   - a BOOLEAN TRUE other than ff (extensions' criticality, the flags of
 *     an issuingDistributionPoint);
 *   - a DEFAULT value encoded: an explicit FALSE there, version v1;
 *   - an extension that the tool does not read appearing twice;
 *   - a UTCTime or GeneralizedTime of a validity or a CRL's updates not in
 *     its DER form.
 * What breaks the framing (a length past what holds it, an element missing)
 * refuses the object, or the field alone inside a field's value; so does a
 * repeated keyUsage, nsCertType or distribution-points extension, whose
 * field gets the error. A note made inside a field's value is the object's,
 * as every note is.
 *
 * Strict reading (--strict) is defined here, once: an object with a note is
 * refused at its first note (x509_refuse_notes: its phrase, offset and part
 * become the failure), and the named bits of its fields are read by DER's
 * rule for them (X.690 11.2.2, bitnames_content_bits strict), a value
 * without it being a field error.
 *
 * Failures and notes go to the walk's record: why, the offset of the faulty
 * element's first octet from the record's base, and the part. Results point
 * into the caller's octets, which must outlive them.
 */
#ifndef BITNAMES_READER_X509_H
#define BITNAMES_READER_X509_H

#include <stddef.h>

#include "der/cursor.h"

#ifdef __cplusplus
extern "C" {
#endif

enum x509_kind { X509_CERTIFICATE, X509_REQUEST, X509_CRL, X509_PKCS7, X509_TIMESTAMP };

enum x509_field_name {
    X509_KEY_USAGE,
    X509_NS_CERT_TYPE,
    X509_CRL_DISTRIBUTION_POINTS,
    X509_FRESHEST_CRL,
    X509_ISSUING_DISTRIBUTION_POINT,
    X509_FAIL_INFO, /* a timestamp response's PKIFailureInfo (tsp.h) */
};

/* The criticality of a field outside every extension (failInfo). */
enum { X509_NO_CRITICALITY = -1 };

enum { X509_VALUE_ERROR_SIZE = 96 };

struct x509_field {
    enum x509_field_name name;
    unsigned long point; /* position of the distribution point, from 1; 0 for the others */
    int critical;        /* 1 or 0; X509_NO_CRITICALITY for failInfo, which has none */
    /* the BIT STRING's content octets, the unused-bits count first */
    const unsigned char *content;
    size_t length;
    size_t offset; /* of the BIT STRING's first octet, from the record's base */
    /* error.why NULL, or why the extension's value cannot be read, where,
     * and in which part; then the field has no content */
    struct der_problem error;
    /* the named bits of the content, bit 0 the high bit of bits[0], as
     * bitnames_content_bits reads them (value/content.h; strictly, X.690
     * 11.2.2, under a strict record): bits[0..bits_length), value_error
     * ""; or value_error says why not. Both empty when error.why is set. */
    const unsigned char *bits;
    size_t bits_length;
    char value_error[X509_VALUE_ERROR_SIZE];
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
    long status; /* a timestamp response's PKIStatus (tsp.h); 0 for the other kinds */
    int strict;  /* as x509_walk was asked */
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
 * (which starts zeroed; release it with x509_object_free), strictly when
 * strict is non-zero. X509_BAD leaves the failure in the checked object's
 * record.
 */
enum x509_result x509_walk(const struct x509_checked *checked, int strict, struct x509_object *o);

/* Strict reading's refusal: when the record holds a note, its first note
 * becomes the failure (a walk stops at a failure, so every note came before
 * it). Returns whether the record failed. */
int x509_refuse_notes(struct der_record *record);

void x509_object_free(struct x509_object *o);

#ifdef __cplusplus
}
#endif

#endif /* BITNAMES_READER_X509_H */
