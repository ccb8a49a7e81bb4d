/* The walks through certificates, requests and CRLs declared in x509.h: one
 * function per ASN.1 production (RFC 5280, RFC 2986), the production above
 * it. */
#include "x509/x509.h"

#include <stdint.h>
#include <stdio.h>
#include <stdlib.h>
#include <string.h>

#include "value/content.h"
#include "x509/name_string.h"
#include "x509/rfc5280.h"
#include "x509/tsp.h"

enum { FIRST_FIELD_CAPACITY = 4 };

/* The failure that stands for memory running out: it ends the walk as any
 * failure does, and x509_walk tells it apart. */
static const char no_memory[] = "out of memory";

#define OID(...) \
    { __VA_ARGS__ }
static const unsigned char oid_key_usage[] = OID(0x55, 0x1d, 0x0f);
static const unsigned char oid_crl_distribution_points[] = OID(0x55, 0x1d, 0x1f);
static const unsigned char oid_freshest_crl[] = OID(0x55, 0x1d, 0x2e);
static const unsigned char oid_issuing_distribution_point[] = OID(0x55, 0x1d, 0x1c);
static const unsigned char oid_basic_constraints[] = OID(0x55, 0x1d, 0x13);
static const unsigned char oid_extended_key_usage[] = OID(0x55, 0x1d, 0x25);
/* id-kp (1.3.6.1.5.5.7.3), the arc of the key purposes */
static const unsigned char oid_id_kp[] = OID(0x2b, 0x06, 0x01, 0x05, 0x05, 0x07, 0x03);
static const unsigned char oid_ns_cert_type[] =
    OID(0x60, 0x86, 0x48, 0x01, 0x86, 0xf8, 0x42, 0x01, 0x01);
static const unsigned char oid_extension_request[] =
    OID(0x2a, 0x86, 0x48, 0x86, 0xf7, 0x0d, 0x01, 0x09, 0x0e);
/* id-ce (2.5.29), the arc of nearly every extension */
static const unsigned char oid_id_ce[] = OID(0x55, 0x1d);

static const char repeated[] =
    "an extension that appears twice (RFC 5280 4.2: an extension appears at most once)";

/* Where the fields read from one extension's value go. */
struct site {
    struct x509_object *o;
    enum x509_field_name name;
    int critical;
};

static void read_named_bits(struct der_cursor *value, const struct site *s);
static void read_distribution_points(struct der_cursor *value, const struct site *s);
static void read_issuing_distribution_point(struct der_cursor *value, const struct site *s);
static void read_basic_constraints(struct der_cursor *value, const struct site *s);
static void read_extended_key_usage(struct der_cursor *value, const struct site *s);
static void lose_ca(struct x509_object *o);
static void lose_key_purposes(struct x509_object *o);

/* The extensions the walk reads. One of named bits gives a field for each
 * value it holds, or a field with the error when it cannot be read or
 * appears twice; the others (`lost` not NULL) set what the object holds of
 * them, and one that cannot be read or appears again is noted and lost, for
 * what it says is then unknown. */
static const struct known_extension {
    const unsigned char *oid;
    size_t length;
    enum x509_field_name name;
    const char *part;
    void (*read)(struct der_cursor *value, const struct site *s);
    void (*lost)(struct x509_object *o);
} extensions[] = {
    {oid_key_usage, sizeof oid_key_usage, X509_KEY_USAGE, "extension keyUsage", read_named_bits,
     NULL},
    {oid_ns_cert_type, sizeof oid_ns_cert_type, X509_NS_CERT_TYPE, "extension nsCertType",
     read_named_bits, NULL},
    {oid_crl_distribution_points, sizeof oid_crl_distribution_points, X509_CRL_DISTRIBUTION_POINTS,
     "extension cRLDistributionPoints", read_distribution_points, NULL},
    {oid_freshest_crl, sizeof oid_freshest_crl, X509_FRESHEST_CRL, "extension freshestCRL",
     read_distribution_points, NULL},
    {oid_issuing_distribution_point, sizeof oid_issuing_distribution_point,
     X509_ISSUING_DISTRIBUTION_POINT, "extension issuingDistributionPoint",
     read_issuing_distribution_point, NULL},
    {oid_basic_constraints, sizeof oid_basic_constraints, x509_field_name{}, "extension basicConstraints",
     read_basic_constraints, lose_ca},
    {oid_extended_key_usage, sizeof oid_extended_key_usage, x509_field_name{}, "extension extendedKeyUsage",
     read_extended_key_usage, lose_key_purposes},
};
enum { EXTENSION_COUNT = sizeof extensions / sizeof extensions[0] };

/* A new field of the site's extension; NULL, failing the walk, when memory
 * ran out. */
static struct x509_field *add_field(struct der_cursor *c, const struct site *s,
                                    unsigned long point) {
    struct x509_object *o = s->o;
    if (o->count == o->capacity) {
        const size_t capacity = o->capacity > 0 ? o->capacity * 2 : size_t{FIRST_FIELD_CAPACITY};
        struct x509_field *grown = capacity > SIZE_MAX / sizeof *o->fields
                                       ? NULL
                                       : static_cast<x509_field *>(realloc(o->fields, capacity * sizeof *o->fields));
        if (grown == NULL) {
            der_fail(c, no_memory);
            return NULL;
        }
        o->fields = grown;
        o->capacity = capacity;
    }
    struct x509_field *f = &o->fields[o->count++];
    memset(f, 0, sizeof *f);
    f->name = s->name;
    f->point = point;
    f->critical = s->critical;
    return f;
}

/* A field of the BIT STRING content that `bits` walks, its bits read as
 * the record's strictness asks. */
static struct x509_field *add_bits(struct der_cursor *c, const struct site *s, unsigned long point,
                                   const struct der_cursor *bits) {
    struct x509_field *f = add_field(c, s, point);
    if (f == NULL) return NULL;
    f->content = bits->at;
    f->length = (size_t)(bits->end - bits->at);
    f->offset = der_offset(c, bits->element);
    if (bitnames_content_bits(f->content, f->length, s->o->strict, &f->bits, &f->bits_length,
                              f->value_error, sizeof f->value_error) != BITNAMES_OK) {
        f->bits = NULL;
        f->bits_length = 0;
    }
    return f;
}

/* A field of every reason, for the SEQUENCE whose content c walks. */
static struct x509_field *add_all_reasons(struct der_cursor *c, const struct site *s,
                                          unsigned long point) {
    struct x509_field *f = add_field(c, s, point);
    if (f == NULL) return NULL;
    f->all_reasons = 1;
    f->offset = der_offset(c, c->element);
    return f;
}

void x509_note_field(struct x509_field *f, const struct der_problem *note) {
    if (f->note_count == X509_FIELD_NOTES) {
        f->notes_lost++;
    } else {
        f->notes[f->note_count++] = *note;
    }
}

/* ---- the values of the extensions read ---- */

/* KeyUsage ::= BIT STRING { digitalSignature (0), ... }
 * NetscapeCertType ::= BIT STRING { sslClient (0), ... } */
static void read_named_bits(struct der_cursor *value, const struct site *s) {
    struct der_cursor bits;
    if (der_take(value, DER_BIT_STRING, &bits, "not a BIT STRING")) add_bits(value, s, 0, &bits);
}

/* DistributionPointName ::= CHOICE {
 *      fullName                [0]     GeneralNames,
 *      nameRelativeToCRLIssuer [1]     RelativeDistinguishedName }
 * GeneralNames ::= SEQUENCE SIZE (1..MAX) OF GeneralName
 * `name` walks the content of the [0] around it (explicit, as a CHOICE's
 * tag is). Each name is checked as name_string.h writes it; what cannot be
 * read is the field's note, and the walk goes on without a location. */
static void read_location(struct der_cursor *name, struct x509_field *f) {
    struct der_cursor names;
    struct der_tlv element;
    struct der_problem failure;
    const char *why = NULL;
    if (der_peek(name, DER_CONSTRUCTED_CONTEXT(0))) {
        der_take(name, DER_CONSTRUCTED_CONTEXT(0), &names, NULL);
        f->location_form = X509_FULL_NAME;
        f->location = names.at;
        f->location_length = (size_t)(names.end - names.at);
        if (!der_more(&names)) {
            der_fail(&names,
                     "a fullName of no general name (RFC 5280 4.2.1.6: GeneralNames "
                     "holds at least one)");
        }
        while (der_more(&names) && der_take_element(&names, &element, NULL)) {
            why = general_name_check(element.start, der_size(&element));
            if (why != NULL) der_fail_at(&names, element.start, why);
        }
    } else if (der_peek(name, DER_CONSTRUCTED_CONTEXT(1)) &&
               der_take_element(name, &element, NULL)) {
        f->location_form = X509_RELATIVE_NAME;
        f->location = element.start;
        f->location_length = der_size(&element);
        why = relative_name_check(element.start, der_size(&element));
        if (why != NULL) der_fail_at(name, element.start, why);
    } else {
        der_fail(name,
                 "a distributionPoint that is neither a fullName [0] nor a "
                 "nameRelativeToCRLIssuer [1]");
    }
    der_end(name, "a distributionPoint of more than one name");
    if (der_recover(name->record, &failure)) {
        f->location_form = X509_NO_LOCATION;
        f->location = NULL;
        f->location_length = 0;
        x509_note_field(f, &failure);
    }
}

/* DistributionPoint ::= SEQUENCE {
 *      distributionPoint       [0]     DistributionPointName OPTIONAL,
 *      reasons                 [1]     ReasonFlags OPTIONAL,
 *      cRLIssuer               [2]     GeneralNames OPTIONAL }
 * ReasonFlags ::= BIT STRING { unused (0), keyCompromise (1), ... }
 * The cRLIssuer is only looked for. */
static void read_distribution_point(struct der_cursor *points, unsigned long point,
                                    const struct site *s) {
    struct der_cursor dp, name, reasons, issuer;
    int has_name = 0, has_reasons = 0, has_issuer = 0;
    if (!der_take(points, DER_SEQUENCE, &dp, "a distribution point that is not a SEQUENCE")) {
        return;
    }
    der_in_part(&dp, "distribution point", point);
    der_take_optional(&dp, DER_CONSTRUCTED_CONTEXT(0), &name, &has_name);
    der_take_optional(&dp, DER_CONTEXT | 1, &reasons, &has_reasons);
    der_take_optional(&dp, DER_CONSTRUCTED_CONTEXT(2), &issuer, &has_issuer);
    if (!der_end(&dp, "a distribution point with elements out of place")) return;
    struct x509_field *f =
        has_reasons ? add_bits(&dp, s, point, &reasons) : add_all_reasons(&dp, s, point);
    if (f == NULL) return;
    f->has_distribution_point = has_name;
    f->has_crl_issuer = has_issuer;
    if (has_name) read_location(&name, f);
}

/* CRLDistributionPoints ::= SEQUENCE SIZE (1..MAX) OF DistributionPoint
 * FreshestCRL ::= CRLDistributionPoints */
static void read_distribution_points(struct der_cursor *value, const struct site *s) {
    struct der_cursor points;
    if (!der_take(value, DER_SEQUENCE, &points, "not a SEQUENCE of distribution points")) return;
    if (!der_more(&points)) der_fail(&points, "no distribution points");
    for (unsigned long point = 1; der_more(&points); point++) {
        read_distribution_point(&points, point, s);
    }
}

/* IssuingDistributionPoint ::= SEQUENCE {
 *      distributionPoint          [0] DistributionPointName OPTIONAL,
 *      onlyContainsUserCerts      [1] BOOLEAN DEFAULT FALSE,
 *      onlyContainsCACerts        [2] BOOLEAN DEFAULT FALSE,
 *      onlySomeReasons            [3] ReasonFlags OPTIONAL,
 *      indirectCRL                [4] BOOLEAN DEFAULT FALSE,
 *      onlyContainsAttributeCerts [5] BOOLEAN DEFAULT FALSE } */
static void read_issuing_distribution_point(struct der_cursor *value, const struct site *s) {
    struct der_cursor idp, name, reasons;
    int has_name = 0, has_reasons = 0, flag = 0;
    if (!der_take(value, DER_SEQUENCE, &idp, "not a SEQUENCE")) return;
    der_take_optional(&idp, DER_CONSTRUCTED_CONTEXT(0), &name, &has_name);
    der_take_default_false(&idp, DER_CONTEXT | 1, &flag);
    der_take_default_false(&idp, DER_CONTEXT | 2, &flag);
    der_take_optional(&idp, DER_CONTEXT | 3, &reasons, &has_reasons);
    der_take_default_false(&idp, DER_CONTEXT | 4, &flag);
    der_take_default_false(&idp, DER_CONTEXT | 5, &flag);
    if (!der_end(&idp, "an element out of place")) return;
    struct x509_field *f =
        has_reasons ? add_bits(&idp, s, 0, &reasons) : add_all_reasons(&idp, s, 0);
    if (f == NULL) return;
    f->has_distribution_point = has_name;
    if (has_name) read_location(&name, f);
}

/* BasicConstraints ::= SEQUENCE {
 *      cA                      BOOLEAN DEFAULT FALSE,
 *      pathLenConstraint       INTEGER (0..MAX) OPTIONAL } */
static void read_basic_constraints(struct der_cursor *value, const struct site *s) {
    struct der_cursor constraints, length;
    int ca = 0;
    if (!der_take(value, DER_SEQUENCE, &constraints, "a basicConstraints that is not a SEQUENCE")) {
        return;
    }
    der_take_default_false(&constraints, DER_BOOLEAN, &ca);
    if (der_peek(&constraints, DER_INTEGER) && der_take_integer(&constraints, &length, NULL) &&
        length.at < length.end && (*length.at & 0x80) != 0) {
        der_fail_at(&constraints, length.element,
                    "a negative pathLenConstraint (RFC 5280 4.2.1.9: INTEGER (0..MAX))");
    }
    if (der_end(&constraints, "a basicConstraints with elements out of place")) {
        s->o->ca = ca ? X509_CA_TRUE : X509_CA_FALSE;
    }
}

static void lose_ca(struct x509_object *o) { o->ca = X509_CA_UNKNOWN; }

/* The key purposes paired with key usages (RFC 5280 4.2.1.12), by the last
 * arc of their OIDs under id-kp. */
static const struct {
    unsigned char arc;
    unsigned purpose;
} key_purposes[] = {
    {1, X509_PURPOSE_SERVER_AUTH},   {2, X509_PURPOSE_CLIENT_AUTH},
    {3, X509_PURPOSE_CODE_SIGNING},  {4, X509_PURPOSE_EMAIL_PROTECTION},
    {8, X509_PURPOSE_TIME_STAMPING}, {9, X509_PURPOSE_OCSP_SIGNING},
};

/* ExtKeyUsageSyntax ::= SEQUENCE SIZE (1..MAX) OF KeyPurposeId
 * KeyPurposeId ::= OBJECT IDENTIFIER */
static void read_extended_key_usage(struct der_cursor *value, const struct site *s) {
    struct der_cursor purposes, id;
    unsigned found = 0;
    if (!der_take(value, DER_SEQUENCE, &purposes, "an extendedKeyUsage that is not a SEQUENCE")) {
        return;
    }
    if (!der_more(&purposes)) {
        der_fail(&purposes, "an extendedKeyUsage of no purpose (RFC 5280 4.2.1.12: SIZE (1..MAX))");
    }
    while (der_more(&purposes) &&
           der_take(&purposes, DER_OID, &id, "a key purpose that is not an OID")) {
        if ((size_t)(id.end - id.at) != sizeof oid_id_kp + 1 ||
            memcmp(id.at, oid_id_kp, sizeof oid_id_kp) != 0) {
            continue;
        }
        for (size_t i = 0; i < sizeof key_purposes / sizeof key_purposes[0]; i++) {
            if (id.at[sizeof oid_id_kp] == key_purposes[i].arc) found |= key_purposes[i].purpose;
        }
    }
    if (!der_failed(value->record)) {
        s->o->extended_key_usage = 1;
        s->o->key_purposes = found;
    }
}

static void lose_key_purposes(struct x509_object *o) {
    o->extended_key_usage = -1;
    o->key_purposes = 0;
}

/* The value of a known extension (extnValue's content), every header
 * checked, into fields. A value that cannot be read gives one field with its
 * error instead, and the walk goes on. */
static void read_value(struct der_cursor *value, const struct known_extension *e, int critical,
                       struct x509_object *o) {
    const size_t first_field = o->count;
    const struct site s = {o, e->name, critical};
    struct der_problem failure;
    if (der_check(value)) e->read(value, &s);
    if (value->record->failure.why == no_memory || !der_recover(value->record, &failure)) return;
    if (e->lost != NULL) {
        der_note(value, value->record->base + failure.offset, failure.why);
        e->lost(o);
        return;
    }
    o->count = first_field;
    struct x509_field *f = add_field(value, &s, 0);
    if (f == NULL) return;
    f->error = failure;
    f->offset = failure.offset;
}

/* ---- extensions ---- */

static const struct known_extension *find_known_extension(const struct der_cursor *id) {
    for (size_t i = 0; i < EXTENSION_COUNT; i++) {
        if (der_is_oid(id, extensions[i].oid, extensions[i].length)) return &extensions[i];
    }
    return NULL;
}

/* The extensions of one object met so far, to find one that appears twice:
 * those of id-ce by their last arc, the others by their OID. Only id_ce,
 * other_count and known start zeroed (seen_start). */
enum { MAX_OTHER_EXTENSIONS = 16 };
struct seen_extensions {
    unsigned char id_ce[256 / 8];
    int known[EXTENSION_COUNT];
    size_t other_count;
    struct {
        const unsigned char *oid;
        size_t length;
    } others[MAX_OTHER_EXTENSIONS];
};

static void seen_start(struct seen_extensions *seen) {
    memset(seen->id_ce, 0, sizeof seen->id_ce);
    memset(seen->known, 0, sizeof seen->known);
    seen->other_count = 0;
}

/* Whether the extension of OID id was met before in the object; counts it.
 * Past MAX_OTHER_EXTENSIONS outside id-ce, later ones are not compared. */
static int seen_before(struct seen_extensions *seen, const struct der_cursor *id) {
    const size_t length = (size_t)(id->end - id->at);
    if (length == sizeof oid_id_ce + 1 && memcmp(id->at, oid_id_ce, sizeof oid_id_ce) == 0) {
        const unsigned arc = id->at[sizeof oid_id_ce];
        const unsigned char bit = (unsigned char)(1u << (arc % 8));
        const int before = (seen->id_ce[arc / 8] & bit) != 0;
        seen->id_ce[arc / 8] |= bit;
        return before;
    }
    for (size_t i = 0; i < seen->other_count; i++) {
        if (der_is_oid(id, seen->others[i].oid, seen->others[i].length)) return 1;
    }
    if (seen->other_count < MAX_OTHER_EXTENSIONS) {
        seen->others[seen->other_count].oid = id->at;
        seen->others[seen->other_count++].length = length;
    }
    return 0;
}

/* A known extension met a second time: its field gives way to one field
 * with the error, at that second extension. */
static void refuse_repeated(struct der_cursor *extension, const struct known_extension *e,
                            int critical, struct x509_object *o) {
    const struct site s = {o, e->name, critical};
    size_t kept = 0;
    for (size_t i = 0; i < o->count; i++) {
        if (o->fields[i].name != e->name) o->fields[kept++] = o->fields[i];
    }
    o->count = kept;
    struct x509_field *f = add_field(extension, &s, 0);
    if (f == NULL) return;
    f->error.why = repeated;
    f->error.offset = f->offset = der_offset(extension, extension->element);
    snprintf(f->error.part, sizeof f->error.part, "%s", e->part);
}

/* Extension ::= SEQUENCE {
 *      extnID      OBJECT IDENTIFIER,
 *      critical    BOOLEAN DEFAULT FALSE,
 *      extnValue   OCTET STRING } */
static void read_extension(struct der_cursor *list, unsigned long position,
                           struct seen_extensions *seen, struct x509_object *o) {
    struct der_cursor extension, id, value;
    int critical = 0;
    if (!der_take(list, DER_SEQUENCE, &extension, "an extension that is not a SEQUENCE") ||
        !der_take(&extension, DER_OID, &id, "an extension without its identifier")) {
        return;
    }
    const struct known_extension *e = find_known_extension(&id);
    if (e != NULL) {
        der_in_part(&extension, e->part, 0);
    } else {
        der_in_part(&extension, "extension", position);
    }
    der_take_default_false(&extension, DER_BOOLEAN, &critical);
    if (!der_take(&extension, DER_OCTET_STRING, &value, "an extension without its value") ||
        !der_end(&extension, "more than an extension holds")) {
        return;
    }
    if (e == NULL) {
        if (seen_before(seen, &id)) der_note(&extension, extension.element, repeated);
        return;
    }
    const int times = ++seen->known[e - extensions];
    if (times == 1) {
        read_value(&value, e, critical, o);
    } else if (e->lost != NULL) {
        der_note(&extension, extension.element, repeated);
        e->lost(o);
    } else if (times == 2) {
        refuse_repeated(&extension, e, critical, o);
    }
}

/* Extensions ::= SEQUENCE SIZE (1..MAX) OF Extension */
static void read_extensions(struct der_cursor *list, struct seen_extensions *seen,
                            struct x509_object *o) {
    der_in_part(list, "extensions", 0);
    for (unsigned long position = 1; der_more(list); position++) {
        read_extension(list, position, seen, o);
    }
}

/* extensions [3] EXPLICIT Extensions OPTIONAL (a certificate's), or
 * crlExtensions [0] EXPLICIT Extensions OPTIONAL (a CRL's) */
static void read_explicit_extensions(struct der_cursor *c, unsigned identifier,
                                     struct x509_object *o) {
    struct der_cursor wrapped, list;
    struct seen_extensions seen;
    int present = 0;
    if (!der_take_optional(c, identifier, &wrapped, &present) || !present) return;
    if (der_take(&wrapped, DER_SEQUENCE, &list, "extensions that are not a SEQUENCE") &&
        der_end(&wrapped, "more than the extensions")) {
        seen_start(&seen);
        read_extensions(&list, &seen, o);
    }
}

/* ---- names ---- */

static const char empty_rdn[] =
    "an empty RDN (RFC 5280 4.1.2.4: an RDN has at least one attribute)";

/* Name ::= CHOICE { rdnSequence RDNSequence }
 * RDNSequence ::= SEQUENCE OF RelativeDistinguishedName
 * RelativeDistinguishedName ::= SET SIZE (1..MAX) OF AttributeTypeAndValue
 * Each RDN is taken whole, an empty one noted; the name is kept whole in
 * *whole, or noted when dn_append cannot write it. */
static void read_name(struct der_cursor *c, const char *part, const char *missing,
                      const unsigned char **whole, size_t *whole_length) {
    struct der_cursor rdns;
    struct der_tlv rdn;
    const unsigned char *start = c->at;
    if (!der_take(c, DER_SEQUENCE, &rdns, missing)) return;
    der_in_part(&rdns, part, 0);
    while (der_more(&rdns) && der_take_element(&rdns, &rdn, NULL)) {
        if (rdn.identifier != DER_SET) {
            der_fail_at(&rdns, rdn.start, "a name part that is not a SET");
        } else if (rdn.length == 0) {
            der_note(&rdns, rdn.start, empty_rdn);
        }
    }
    if (der_failed(c->record)) return;
    const size_t length = (size_t)(c->at - start);
    const char *why = dn_check(start, length);
    if (why != NULL) {
        der_note(&rdns, start, why);
    } else {
        *whole = start;
        *whole_length = length;
    }
}

/* ---- times ---- */

static int digits(const unsigned char *s, size_t count) {
    for (size_t i = 0; i < count; i++) {
        if (s[i] < '0' || s[i] > '9') return 0;
    }
    return 1;
}

/* UTCTime in DER: YYMMDDHHMMSSZ (X.690 11.8). GeneralizedTime in DER:
 * YYYYMMDDHHMMSS, a fraction without trailing zeros, Z (X.690 11.7). */
static int is_der_time(const unsigned char *s, size_t length, int utc) {
    if (utc) return length == 13 && digits(s, 12) && s[12] == 'Z';
    if (length < 15 || !digits(s, 14) || s[length - 1] != 'Z') return 0;
    if (length == 15) return 1;
    return length > 16 && s[14] == '.' && digits(s + 15, length - 16) && s[length - 2] != '0';
}

static int peek_time(const struct der_cursor *c) {
    return der_peek(c, DER_UTC_TIME) || der_peek(c, DER_GENERALIZED_TIME);
}

/* Notes a time not in its DER form. */
static void check_time(struct der_cursor *c, const struct der_tlv *time) {
    const int utc = time->identifier == DER_UTC_TIME;
    if (is_der_time(time->content, time->length, utc)) return;
    der_note(c, time->start,
             utc ? "a UTCTime not in its DER form (X.690 11.8: YYMMDDHHMMSSZ)"
                 : "a GeneralizedTime not in its DER form (X.690 11.7: YYYYMMDDHHMMSS, a "
                   "fraction without trailing zeros, Z)");
}

/* Time ::= CHOICE { utcTime UTCTime, generalTime GeneralizedTime } */
static void read_time(struct der_cursor *c, const char *missing) {
    struct der_tlv time;
    if (!peek_time(c)) {
        der_fail(c, missing);
    } else if (der_take_element(c, &time, missing)) {
        check_time(c, &time);
    }
}

/* Validity ::= SEQUENCE { notBefore Time, notAfter Time }
 * Not interpreted: its times are noted when not in DER's form, and nothing
 * else is asked of it. */
static void read_validity(struct der_cursor *c) {
    struct der_cursor validity;
    struct der_tlv element;
    if (!der_take(c, DER_SEQUENCE, &validity, "no validity")) return;
    der_in_part(&validity, "validity", 0);
    while (der_more(&validity) && der_take_element(&validity, &element, NULL)) {
        if (element.identifier == DER_UTC_TIME || element.identifier == DER_GENERALIZED_TIME) {
            check_time(&validity, &element);
        }
    }
}

/* ---- certificates, CRLs and requests ---- */

/* TBSCertificate  ::=  SEQUENCE  {
 *      version         [0]  EXPLICIT Version DEFAULT v1,
 *      serialNumber         CertificateSerialNumber,
 *      signature            AlgorithmIdentifier,
 *      issuer               Name,
 *      validity             Validity,
 *      subject              Name,
 *      subjectPublicKeyInfo SubjectPublicKeyInfo,
 *      issuerUniqueID  [1]  IMPLICIT UniqueIdentifier OPTIONAL,
 *      subjectUniqueID [2]  IMPLICIT UniqueIdentifier OPTIONAL,
 *      extensions      [3]  EXPLICIT Extensions OPTIONAL }
 * Version ::= INTEGER { v1(0), v2(1), v3(2) }
 * CertificateSerialNumber ::= INTEGER */
static void read_tbs_certificate(struct der_cursor *c, struct x509_object *o) {
    struct der_cursor version, number, serial;
    int present = 0;
    if (der_take_optional(c, DER_CONSTRUCTED_CONTEXT(0), &version, &present) && present &&
        der_take_integer(&version, &number, "a version that is not an INTEGER") &&
        der_end(&version, "more than a version") && number.end - number.at == 1 &&
        *number.at == 0) {
        der_note(c, version.element,
                 "a DEFAULT value encoded: version v1 (X.690 11.5: DER leaves out a value equal "
                 "to its DEFAULT)");
    }
    if (der_take_integer(c, &serial, "no serial number")) {
        o->serial = serial.at;
        o->serial_length = (size_t)(serial.end - serial.at);
    }
    der_skip(c, DER_SEQUENCE, "no signature algorithm");
    read_name(c, "issuer", "no issuer", &o->issuer, &o->issuer_length);
    read_validity(c);
    read_name(c, "subject", "no subject", &o->subject, &o->subject_length);
    der_skip(c, DER_SEQUENCE, "no subject public key");
    der_skip_optional(c, DER_CONTEXT | 1);
    der_skip_optional(c, DER_CONTEXT | 2);
    read_explicit_extensions(c, DER_CONSTRUCTED_CONTEXT(3), o);
    der_end(c, "more than a certificate holds");
}

/* TBSCertList  ::=  SEQUENCE  {
 *      version                 Version OPTIONAL, -- if present, MUST be v2
 *      signature               AlgorithmIdentifier,
 *      issuer                  Name,
 *      thisUpdate              Time,
 *      nextUpdate              Time OPTIONAL,
 *      revokedCertificates     SEQUENCE OF SEQUENCE  { ... } OPTIONAL,
 *      crlExtensions           [0]  EXPLICIT Extensions OPTIONAL } */
static void read_tbs_cert_list(struct der_cursor *c, struct x509_object *o) {
    struct der_cursor version;
    if (der_peek(c, DER_INTEGER)) der_take_integer(c, &version, NULL);
    der_skip(c, DER_SEQUENCE, "no signature algorithm");
    read_name(c, "issuer", "no issuer", &o->issuer, &o->issuer_length);
    der_in_part(c, "thisUpdate", 0);
    read_time(c, "no thisUpdate time");
    der_in_part(c, "nextUpdate", 0);
    if (peek_time(c)) read_time(c, NULL);
    der_in_part(c, NULL, 0);
    der_skip_optional(c, DER_SEQUENCE);
    read_explicit_extensions(c, DER_CONSTRUCTED_CONTEXT(0), o);
    der_end(c, "more than a CRL holds");
}

/* Attribute { ATTRIBUTE:IOSet } ::= SEQUENCE {
 *      type   ATTRIBUTE.&id({IOSet}),
 *      values SET SIZE(1..MAX) OF ATTRIBUTE.&Type({IOSet}{@type}) }
 * of which the extensionRequest of PKCS #9 has one value:
 * ExtensionRequest ::= Extensions */
static void read_attribute(struct der_cursor *attributes, struct seen_extensions *seen,
                           struct x509_object *o) {
    struct der_cursor attribute, type, values, list;
    if (!der_take(attributes, DER_SEQUENCE, &attribute, "an attribute that is not a SEQUENCE") ||
        !der_take(&attribute, DER_OID, &type, "an attribute without its type") ||
        !der_take(&attribute, DER_SET, &values, "an attribute without its values") ||
        !der_end(&attribute, "more than an attribute holds") ||
        !der_is_oid(&type, oid_extension_request, sizeof oid_extension_request)) {
        return;
    }
    if (der_take(&values, DER_SEQUENCE, &list, "extensions that are not a SEQUENCE") &&
        der_end(&values, "more than one value of the extension request")) {
        read_extensions(&list, seen, o);
    }
}

/* CertificationRequestInfo ::= SEQUENCE {
 *      version       INTEGER { v1(0) } (v1,...),
 *      subject       Name,
 *      subjectPKInfo SubjectPublicKeyInfo{{ PKInfoAlgorithms }},
 *      attributes    [0] Attributes{{ CRIAttributes }} }
 * Attributes { ATTRIBUTE:IOSet } ::= SET OF Attribute{{ IOSet }}
 * The attributes are required, but some writers leave an empty set out. */
static void read_certification_request_info(struct der_cursor *c, struct x509_object *o) {
    struct der_cursor version, attributes;
    struct seen_extensions seen;
    int present = 0;
    der_take_integer(c, &version, "no version");
    read_name(c, "subject", "no subject", &o->subject, &o->subject_length);
    der_skip(c, DER_SEQUENCE, "no subject public key");
    der_take_optional(c, DER_CONSTRUCTED_CONTEXT(0), &attributes, &present);
    if (!der_end(c, "more than a request holds")) return;
    der_in_part(&attributes, "attributes", 0);
    seen_start(&seen);
    while (der_more(&attributes)) read_attribute(&attributes, &seen, o);
}

/* Certificate  ::=  SEQUENCE  {
 *      tbsCertificate       TBSCertificate,
 *      signatureAlgorithm   AlgorithmIdentifier,
 *      signatureValue       BIT STRING  }
 * CertificationRequest ::= SEQUENCE {
 *      certificationRequestInfo CertificationRequestInfo,
 *      signatureAlgorithm AlgorithmIdentifier{{ SignatureAlgorithms }},
 *      signature          BIT STRING }
 * CertificateList  ::=  SEQUENCE  {
 *      tbsCertList          TBSCertList,
 *      signatureAlgorithm   AlgorithmIdentifier,
 *      signatureValue       BIT STRING  } */
enum x509_result x509_walk(const struct x509_checked *checked, int strict, struct x509_object *o) {
    struct der_cursor c = checked->object, signed_object, tbs;
    o->kind = checked->kind;
    o->strict = strict;
    if (der_take(&c, DER_SEQUENCE, &signed_object, "not a SEQUENCE") &&
        der_take(&signed_object, DER_SEQUENCE, &tbs, "no content to be signed")) {
        switch (o->kind) {
            case X509_CERTIFICATE: read_tbs_certificate(&tbs, o); break;
            case X509_REQUEST: read_certification_request_info(&tbs, o); break;
            case X509_CRL: read_tbs_cert_list(&tbs, o); break;
            case X509_PKCS7: der_fail(&tbs, "a PKCS #7 structure where an object belongs"); break;
            case X509_TIMESTAMP:
                der_fail(&tbs, "a timestamp response where an object belongs");
                break;
        }
    }
    der_skip(&signed_object, DER_SEQUENCE, "no signature algorithm");
    der_skip(&signed_object, DER_BIT_STRING, "no signature");
    der_end(&signed_object, "more than a signed object holds");
    if (c.record->failure.why == no_memory) return X509_NO_MEMORY;
    if (strict) x509_refuse_notes(c.record);
    if (der_failed(c.record)) return X509_BAD;
    if (o->kind == X509_CERTIFICATE) rfc5280_check(o);
    return X509_OK;
}

int x509_refuse_notes(struct der_record *record) {
    /* a walk stops at its failure: every note came before it */
    if (record->note_count > 0) record->failure = record->notes[0];
    return der_failed(record);
}

void x509_object_free(struct x509_object *o) {
    free(o->fields);
    o->fields = NULL;
    o->count = o->capacity = 0;
}

/* ---- the kind ---- */

static int is_kind(enum x509_kind *kind, enum x509_kind found) {
    *kind = found;
    return 1;
}

/* The kind, from the elements that open the structure:
 *   SEQUENCE { OBJECT IDENTIFIER, ...                   a PKCS #7 ContentInfo
 *   SEQUENCE { SEQUENCE { [0] version, ...              a certificate
 *   SEQUENCE { SEQUENCE { SEQUENCE signature, ...       a CRL of version 1
 *   SEQUENCE { SEQUENCE { INTEGER, then at most a
 *       SEQUENCE, then at most a BIT STRING }, ...      a timestamp response (tsp.h)
 *   SEQUENCE { SEQUENCE { INTEGER, any, any, then
 *       [0] attributes, or nothing                      a request
 *       SEQUENCE validity                               a certificate of version 1
 *       Time thisUpdate                                 a CRL of version 2 */
static int find_kind(struct der_cursor c, enum x509_kind *kind) {
    static const char none[] = "none of a certificate, a request and a CRL";
    const unsigned char *object = c.at;
    struct der_cursor outer, tbs;
    struct der_tlv skipped;
    if (!der_take(&c, DER_SEQUENCE, &outer, "not a SEQUENCE")) return 0;
    if (der_peek(&outer, DER_OID)) return is_kind(kind, X509_PKCS7);
    if (!der_peek(&outer, DER_SEQUENCE)) return der_fail_at(&c, object, none);
    der_take(&outer, DER_SEQUENCE, &tbs, NULL);
    if (der_peek(&tbs, DER_CONSTRUCTED_CONTEXT(0))) return is_kind(kind, X509_CERTIFICATE);
    if (der_peek(&tbs, DER_SEQUENCE)) return is_kind(kind, X509_CRL);
    if (der_peek(&tbs, DER_INTEGER)) {
        if (tsp_is_status_info(tbs)) return is_kind(kind, X509_TIMESTAMP);
        for (int i = 0; i < 3 && der_more(&tbs); i++) der_take_element(&tbs, &skipped, NULL);
        if (!der_more(&tbs) || der_peek(&tbs, DER_CONSTRUCTED_CONTEXT(0))) {
            return is_kind(kind, X509_REQUEST);
        }
        if (der_peek(&tbs, DER_SEQUENCE)) return is_kind(kind, X509_CERTIFICATE);
        if (peek_time(&tbs)) return is_kind(kind, X509_CRL);
    }
    return der_fail_at(&c, object, none);
}

int x509_check(struct der_record *record, const unsigned char *base, const unsigned char *der,
               size_t length, struct x509_checked *checked) {
    checked->object = der_start(record, base, der, length);
    return der_check(&checked->object) && find_kind(checked->object, &checked->kind);
}
