/*
 * The named-bit fields of X.509 certificates, PKCS #10 certification
 * requests and CRLs, found by walking each object's structure down to its
 * extensions: keyUsage, the Netscape certificate type, the reasons of each
 * distribution point of cRLDistributionPoints and freshestCRL, and the
 * onlySomeReasons of a CRL's issuingDistributionPoint, each with its
 * criticality. Nothing is found by searching bytes, so an OID that appears
 * inside some other value or inside a name is no field.
 *
 * And what the bits are read with: the subject and issuer, whole, for
 * name_string.h; basicConstraints' cA; the purposes of extendedKeyUsage;
 * the location of each distribution point. A certificate's fields carry
 * the notes of RFC 5280's rules on these bits (rfc5280.h), which are the
 * field's and never the object's.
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
 *   - a DEFAULT value encoded: an explicit FALSE there (basicConstraints'
 *     cA included), version v1;
 *   - an extension that the tool does not read appearing twice, and so
 *     basicConstraints or extendedKeyUsage, each repetition;
 *   - a basicConstraints or extendedKeyUsage that cannot be read, and a
 *     subject or issuer that name_string.h cannot write: the phrase that
 *     says why (a failure's, which names no rule), at the faulty element of
 *     the value or at the name;
 *   - a UTCTime or GeneralizedTime of a validity or a CRL's updates not in
 *     its DER form.
 * What breaks the framing (a length past what holds it, an element missing)
 * refuses the object, or the field alone inside a field's value; so does a
 * repeated keyUsage, nsCertType or distribution-points extension, whose
 * field gets the error. A note made inside a field's value is the object's,
 * as every one of these is. A location that cannot be read is a note of its
 * field (x509_field), as are RFC 5280's rules (rfc5280.h): strict reading
 * refuses neither.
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

enum { X509_VALUE_ERROR_SIZE = 96, X509_FIELD_NOTES = 4 };

/* The DistributionPointName of a distribution point or of an
 * issuingDistributionPoint: where the CRL is. */
enum x509_location {
    X509_NO_LOCATION,   /* none, or one that cannot be read: then a note says why */
    X509_FULL_NAME,     /* fullName [0] GeneralNames */
    X509_RELATIVE_NAME, /* nameRelativeToCRLIssuer [1] RelativeDistinguishedName */
};

struct x509_field {
    enum x509_field_name name;
    unsigned long point; /* position of the distribution point, from 1; 0 for the others */
    int critical;        /* 1 or 0; X509_NO_CRITICALITY for failInfo, which has none */
    /* the BIT STRING's content octets, the unused-bits count first, for
     * show's "value" (the hex that `names` reads back); NULL with
     * all_reasons */
    const unsigned char *content;
    size_t length;
    /* of the BIT STRING's first octet, from the record's base; with
     * all_reasons, of the distribution point's or issuingDistributionPoint's
     * SEQUENCE */
    size_t offset;
    /* a distribution point without reasons, or an issuingDistributionPoint
     * without onlySomeReasons: it covers every reason (RFC 5280 4.2.1.13,
     * 5.2.5), and has no content and no bits */
    int all_reasons;
    /* of a distribution point or issuingDistributionPoint:
     *   X509_FULL_NAME: location[0..location_length) is fullName's content,
     *     its GeneralName elements one after another: general_names_next
     *     takes each, for general_name_append (name_string.h);
     *   X509_RELATIVE_NAME: location[0..location_length) is the [1] element
     *     whole, for relative_name_append.
     * Every name of a location given is written by those functions; one
     * that cannot be is no location, and the field's note. */
    enum x509_location location_form;
    const unsigned char *location;
    size_t location_length;
    /* whether the distribution point holds a distributionPoint (read or
     * not) and a cRLIssuer (not read: it is only looked for) */
    int has_distribution_point, has_crl_issuer;
    /* the field's notes, never its object's, in the form of the record's
     * (der/cursor.h: why, offset from the record's base, part): a location
     * that cannot be read, then RFC 5280's rules (rfc5280.h);
     * notes[0..note_count), and notes_lost more that did not fit */
    struct der_problem notes[X509_FIELD_NOTES];
    size_t note_count, notes_lost;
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

/* basicConstraints' cA (RFC 5280 4.2.1.9) */
enum x509_ca {
    X509_CA_ABSENT, /* no basicConstraints: not a CA */
    X509_CA_FALSE,  /* cA FALSE, or left out as its DEFAULT */
    X509_CA_TRUE,
    X509_CA_UNKNOWN, /* a basicConstraints repeated or unreadable: noted */
};

/* The key purposes of extendedKeyUsage that RFC 5280 4.2.1.12 pairs with
 * key usages, as bits of x509_object.key_purposes. */
enum {
    X509_PURPOSE_SERVER_AUTH = 1 << 0,
    X509_PURPOSE_CLIENT_AUTH = 1 << 1,
    X509_PURPOSE_CODE_SIGNING = 1 << 2,
    X509_PURPOSE_EMAIL_PROTECTION = 1 << 3,
    X509_PURPOSE_TIME_STAMPING = 1 << 4,
    X509_PURPOSE_OCSP_SIGNING = 1 << 5,
};

struct x509_object {
    enum x509_kind kind;
    const unsigned char *serial; /* INTEGER content of a certificate's serial; NULL otherwise */
    size_t serial_length;
    /* the subject (certificates, requests) and the issuer (certificates,
     * CRLs): the Name element whole, for dn_append (name_string.h); NULL
     * for a kind without it, and for a name dn_append cannot write (noted) */
    const unsigned char *subject, *issuer;
    size_t subject_length, issuer_length;
    enum x509_ca ca;
    /* extendedKeyUsage: 0 absent, 1 read (key_purposes holds the
     * X509_PURPOSE_ bits of the purposes listed; others are passed over),
     * -1 repeated or unreadable (noted) */
    int extended_key_usage;
    unsigned key_purposes;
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

/* Adds a note to the field's own, or counts it when they are full. */
void x509_note_field(struct x509_field *f, const struct der_problem *note);

void x509_object_free(struct x509_object *o);


#endif /* BITNAMES_READER_X509_H */
