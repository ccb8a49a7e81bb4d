/* The walk through certificates, requests and CRLs declared in x509_fields.h. */
#include "x509/x509_fields.h"

#include <stdint.h>
#include <stdlib.h>
#include <string.h>

#include "der/der.h"

/* Deeper nesting than any of these objects has is refused, so that the
 * check's recursion stays small whatever the input. */
enum { MAX_DEPTH = 32 };

/* The UNIVERSAL_ values are tag numbers, compared with a tag's number once its class is known to
   be universal. CLASS_MASK and CONSTRUCTED pick bits out of the identifier octet itself. */
enum {
    UNIVERSAL_EXTERNAL = 8,
    UNIVERSAL_EMBEDDED_PDV = 11,
    UNIVERSAL_SEQUENCE = 16,
    UNIVERSAL_SET = 17,
    CLASS_MASK = 0xc0,
    CONSTRUCTED = 0x20,
    FIRST_FIELD_CAPACITY = 4,
    CONSTRUCTED_CONTEXT = DER_CONTEXT | DER_CONSTRUCTED, /* [0] constructed; [n] with | n */
};

/* Content octets alone, without tag and length, since that is what same_oid compares. The first
   octet packs two arcs: 0x55 is 85 = 2 * 40 + 5, so 55 1d 0f is 2.5.29.15. */
#define OID(...) \
    { __VA_ARGS__ }
static const unsigned char oid_key_usage[] = OID(0x55, 0x1d, 0x0f);
static const unsigned char oid_crl_distribution_points[] = OID(0x55, 0x1d, 0x1f);
static const unsigned char oid_freshest_crl[] = OID(0x55, 0x1d, 0x2e);
static const unsigned char oid_issuing_distribution_point[] = OID(0x55, 0x1d, 0x1c);
/* Arcs above 127 take several octets of seven bits each, the high bit marking that more follow: 86
   48 is 6 * 128 + 72 = 840. */
static const unsigned char oid_ns_cert_type[] =
    OID(0x60, 0x86, 0x48, 0x01, 0x86, 0xf8, 0x42, 0x01, 0x01);
static const unsigned char oid_common_name[] = OID(0x55, 0x04, 0x03);
static const unsigned char oid_extension_request[] =
    OID(0x2a, 0x86, 0x48, 0x86, 0xf7, 0x0d, 0x01, 0x09, 0x0e);
static const unsigned char oid_signed_data[] =
    OID(0x2a, 0x86, 0x48, 0x86, 0xf7, 0x0d, 0x01, 0x07, 0x02);

/* The extensions whose values are read. A row's index is also its index in read_extensions'
   seen[], and an extension without a row is passed over there. A new row needs its case in
   read_extension, or it yields no field. */
static const struct {
    const unsigned char *oid;
    size_t length;
    enum x509_field_name name;
    const char *label;
} extensions[] = {
    {oid_key_usage, sizeof oid_key_usage, X509_KEY_USAGE, "keyUsage"},
    {oid_ns_cert_type, sizeof oid_ns_cert_type, X509_NS_CERT_TYPE, "nsCertType"},
    {oid_crl_distribution_points, sizeof oid_crl_distribution_points, X509_CRL_DISTRIBUTION_POINTS,
     "cRLDistributionPoints"},
    {oid_freshest_crl, sizeof oid_freshest_crl, X509_FRESHEST_CRL, "freshestCRL"},
    {oid_issuing_distribution_point, sizeof oid_issuing_distribution_point,
     X509_ISSUING_DISTRIBUTION_POINT, "issuingDistributionPoint"},
};
/* A constant expression, so that seen[] can be an ordinary array with an initializer, which a
   variable-length array could not have. */
enum { EXTENSION_COUNT = sizeof extensions / sizeof extensions[0] };

static const struct {
    unsigned char last; /* of 2.5.4.x */
    const char *label;
} attribute_labels[] = {
    {3, "CN"}, {5, "serialNumber"}, {6, "C"}, {7, "L"}, {8, "ST"}, {10, "O"}, {11, "OU"},
};

/* A name without a row in the table gives "?", never NULL, so the result can be printed as it is. */
const char *x509_field_label(enum x509_field_name name) {
    for (size_t i = 0; i < EXTENSION_COUNT; i++) {
        if (extensions[i].name == name) return extensions[i].label;
    }
    return "?";
}

const char *x509_kind_label(enum x509_kind kind) {
    switch (kind) {
        case X509_CERTIFICATE: return "certificate";
        case X509_REQUEST: return "request";
        case X509_CRL: return "crl";
        case X509_PKCS7: return "pkcs7";
    }
    return "?";
}

/* The length is tested first, so type[0] to type[2] exist when they are read. 55 04 0a gives "O";
   a type outside 2.5.4, or one without a row, gives NULL, and the caller has to show it another
   way. */
const char *x509_attribute_label(const unsigned char *type, size_t type_length) {
    if (type_length != 3 || type[0] != 0x55 || type[1] != 0x04) return NULL;
    for (size_t i = 0; i < sizeof attribute_labels / sizeof attribute_labels[0]; i++) {
        if (attribute_labels[i].last == type[2]) return attribute_labels[i].label;
    }
    return NULL;
}

/* The lengths are compared before the octets, so memcmp stays inside both and an OID that merely
   begins with the other does not match. */
static int same_oid(const struct der_tlv *t, const unsigned char *oid, size_t length) {
    return t->identifier == DER_OID && t->length == length && memcmp(t->content, oid, length) == 0;
}

/* ---- every header, at every depth ---- */

static const char *form_error(const struct der_tlv *t) {
    /* Only universal tags fix their own form. Whether a context, application or private tag is
       primitive or constructed depends on the type behind it, so that is left to the walk, which
       compares whole identifier octets. */
    if ((t->identifier & CLASS_MASK) != 0) return NULL;
    const int constructed = (t->identifier & CONSTRUCTED) != 0;
    /* Universal tag 0 closes a value of indefinite length in BER. DER has no such lengths, so the
       marker has no place anywhere. */
    if (t->number == 0) return "an end-of-contents marker";
    if (t->number == UNIVERSAL_SEQUENCE || t->number == UNIVERSAL_SET) {
        return constructed ? NULL : "a SEQUENCE or SET in the primitive form";
    }
    /* EXTERNAL and EMBEDDED PDV are sequences underneath and so are constructed. BER may also
       split a string into constructed pieces; DER requires the primitive form. */
    if (constructed && t->number != UNIVERSAL_EXTERNAL && t->number != UNIVERSAL_EMBEDDED_PDV) {
        return "a string or simple type in the constructed form";
    }
    return NULL;
}

/* Checks the elements of at[0..end), and inside every constructed one, to
 * MAX_DEPTH levels below `depth`; ends[] holds where each open one ends. */
static const char *check_elements(const unsigned char *at, const unsigned char *end,
                                  const unsigned char *base, size_t *offset, int depth) {
    /* A stack in place of recursion. Slot 0 is the range itself and each constructed element
       entered adds one slot, so MAX_DEPTH + 1 slots are enough for any depth from 0 up. */
    const unsigned char *ends[MAX_DEPTH + 1];
    int open = 0;
    ends[0] = end;
    for (;;) {
        /* The innermost open element is used up: leave it and test again, because its parent may
           end at the same octet. An empty constructed element is entered and left this way too. */
        if (at == ends[open]) {
            if (open == 0) return NULL;
            open--;
            continue;
        }
        struct der_tlv t = {0};
        const unsigned char *start = at;
        /* The limit is the end of the innermost open element, not of the whole range, so a child
           whose length runs past its parent is refused even when the octets exist. */
        const char *why = der_read(&at, ends[open], &t);
        if (why == NULL) why = form_error(&t);
        if (why == NULL && (t.identifier & CONSTRUCTED) != 0) {
            /* `depth` counts the levels the caller is already inside. From depth 0, 32 constructed
               elements may be open at once and the next is refused; from depth 1, 31. The test
               comes before the push, so ends[] cannot overflow. */
            if (depth + open == MAX_DEPTH) {
                why = "elements nested too deeply";
            } else {
                /* Going in means moving back to the start of the content, since der_read has
                   already stepped over the whole element. A primitive element is left stepped
                   over. */
                ends[++open] = t.content + t.length;
                at = t.content;
            }
        }
        if (why != NULL) {
            *offset = (size_t)(start - base);
            return why;
        }
    }
}

/* One element covering der[0..length), every header inside checked. */
static const char *check_one(const unsigned char *der, size_t length, const unsigned char *base,
                             size_t *offset, int depth) {
    /* This first read only finds where the element ends. check_elements then starts again from
       der, so the outer element's own form is checked and it counts as one level of depth. */
    const unsigned char *at = der, *end = der + length;
    struct der_tlv t = {0};
    const char *why = der_read(&at, end, &t);
    if (why != NULL) {
        *offset = (size_t)(der - base);
        return why;
    }
    /* The offset is that of the first octet too many: a 10-octet element in 12 octets at the base
       gives 10. */
    if (at != end) {
        *offset = (size_t)(at - base);
        return "bytes after the end of the element";
    }
    return check_elements(der, end, base, offset, depth);
}

/* ---- a cursor over the elements of a constructed one ---- */

struct cursor {
    /* `at` moves forward as elements are taken, while `end` bounds every read. `base` serves only
       to turn a position into an offset, and stays the same in nested cursors so that offsets
       agree. `why` is NULL until the first failure. */
    const unsigned char *at, *end, *base;
    const char *why;
    size_t offset;
};

/* The new cursor has its own `why`, so a failure in it stays unknown to the cursor around it until
   fail_as or report carries it out. */
static struct cursor inside(const struct der_tlv *t, const unsigned char *base) {
    struct cursor c = {t->content, t->content + t->length, base, NULL, 0};
    return c;
}

static int more(const struct cursor *c) { return c->at < c->end; }

/* 0x100 is larger than any octet, so at the end of the content no identifier matches, and callers
   can compare without asking more() first. */
static unsigned next_identifier(const struct cursor *c) { return more(c) ? *c->at : 0x100u; }

/* The first failure wins, which lets a caller add a general phrase after a chain of calls without
   hiding a more exact one. It returns 0 so that a caller can fail and return in one statement. */
static int fail(struct cursor *c, const char *why) {
    if (c->why == NULL) {
        c->why = why;
        c->offset = (size_t)(c->at - c->base);
    }
    return 0;
}

/* Carries an inner cursor's failure out to the cursor around it. */
static int fail_as(struct cursor *outer, const struct cursor *inner) {
    /* Unlike fail, this overwrites. Call it only when the inner cursor has failed; otherwise it
       would clear a failure that the outer one holds. */
    outer->why = inner->why;
    outer->offset = inner->offset;
    return 0;
}

/* Reads the next element, which must have the identifier given. */
static int take(struct cursor *c, unsigned identifier, struct der_tlv *t, const char *missing) {
    /* `missing` covers both another element in this place and no element at all. The comparison is
       of the whole identifier octet, so the right tag in the wrong form is missing too. */
    if (next_identifier(c) != identifier) return fail(c, missing);
    const char *why = der_read(&c->at, c->end, t);
    return why == NULL ? 1 : fail(c, why);
}

/* Reads the next element if it has the identifier given. */
static int take_optional(struct cursor *c, unsigned identifier, struct der_tlv *t) {
    /* The NULL phrase cannot be used, because the identifier has just been compared. A result of 0
       means absent or unreadable; the second leaves its reason in c->why. */
    return next_identifier(c) == identifier && take(c, identifier, t, NULL);
}

/* Also how elements in the wrong order are found: an optional element that comes too late is not
   taken in its place and is still there at the end. */
static int done(struct cursor *c, const char *extra) { return more(c) ? fail(c, extra) : 1; }

/* ---- the object ---- */

static enum x509_result report(const struct cursor *c, const char **why, size_t *offset) {
    /* On success neither *why nor *offset is written, so callers must go by the result and not by
       *why. */
    if (c->why == NULL) return X509_OK;
    *why = c->why;
    *offset = c->offset;
    return X509_BAD;
}

static int is_time(unsigned identifier) {
    return identifier == DER_UTC_TIME || identifier == DER_GENERALIZED_TIME;
}

/* Every header is checked before the kind is looked for, and the walks depend on that: several of
   their der_read calls ignore the result. The kind comes from the first elements only, so an
   object accepted here can still be refused by x509_walk. */
enum x509_result x509_check(const unsigned char *der, size_t length, enum x509_kind *kind,
                            const char **why, size_t *offset) {
    *why = check_one(der, length, der, offset, 0);
    if (*why != NULL) return X509_BAD;
    const unsigned char *at = der;
    struct der_tlv outer = {0}, first = {0};
    if (der_read(&at, der + length, &outer) != NULL) return X509_BAD; /* checked above */
    struct cursor c = inside(&outer, der);
    if (outer.identifier != DER_SEQUENCE) {
        fail(&c, "not a SEQUENCE");
        /* fail recorded the start of the content, but the faulty element is the outer one, which
           starts at the first octet. */
        c.offset = 0;
        return report(&c, why, offset);
    }
    /* Kept so that the last failure below can point at the inner SEQUENCE, which take steps over. */
    const unsigned char *first_at = c.at;
    /* A ContentInfo starts with its content type, an OID, where the signed objects start with a
       SEQUENCE. */
    if (next_identifier(&c) == DER_OID) {
        *kind = X509_PKCS7;
        return X509_OK;
    }
    if (!take(&c, DER_SEQUENCE, &first, "none of a certificate, a request and a CRL")) {
        return report(&c, why, offset);
    }
    struct cursor tbs = inside(&first, der);
    const unsigned leading = next_identifier(&tbs);
    /* Only a certificate wraps its version in an explicit [0]. Without one it is version 1 and
       starts with the serial number, which is settled below. */
    if (leading == CONSTRUCTED_CONTEXT) {
        *kind = X509_CERTIFICATE;
        return X509_OK;
    }
    /* A CRL without a version starts directly with its signature algorithm. */
    if (leading == DER_SEQUENCE) {
        *kind = X509_CRL;
        return X509_OK;
    }
    /* An INTEGER may be a request's version, a version 1 certificate's serial or a CRL's version.
       The fourth element tells them apart: [0] attributes or nothing in a request, the validity
       SEQUENCE in a certificate, the thisUpdate time in a CRL. */
    if (leading == DER_INTEGER) {
        struct der_tlv skipped = {0};
        /* The loop stops early when there are fewer than three elements. Such an object is then
           called a request, and walk_request names what it lacks. */
        for (int i = 0; i < 3 && more(&tbs); i++) der_read(&tbs.at, tbs.end, &skipped);
        const unsigned fourth = next_identifier(&tbs);
        /* a request's attributes are required, but some writers leave an
         * empty set out */
        if (fourth == CONSTRUCTED_CONTEXT || !more(&tbs)) {
            *kind = X509_REQUEST;
            return X509_OK;
        }
        if (fourth == DER_SEQUENCE) {
            *kind = X509_CERTIFICATE;
            return X509_OK;
        }
        if (is_time(fourth)) {
            *kind = X509_CRL;
            return X509_OK;
        }
    }
    c.at = first_at;
    fail(&c, "none of a certificate, a request and a CRL");
    return report(&c, why, offset);
}

/* An INTEGER's content in its shortest form (X.690 8.3.2). */
static int check_integer(struct cursor *c, const struct der_tlv *t) {
    if (t->length == 0) return fail(c, "an INTEGER with no content");
    /* The first nine bits must not all be equal. 00 7f is refused, as 7f alone is the same number;
       00 80 is kept, as 80 alone would be negative. Likewise ff 80 is refused and ff 7f kept. */
    if (t->length > 1 && ((t->content[0] == 0x00 && t->content[1] < 0x80) ||
                          (t->content[0] == 0xff && t->content[1] >= 0x80))) {
        /* take has moved past the INTEGER, so the cursor goes back for the offset to name its
           first octet. */
        c->at = t->start;
        return fail(c, "an INTEGER not in its shortest form");
    }
    return 1;
}

/* Finds the name's common name, or the first attribute of its last RDN. */
static int read_name(struct cursor *c, const struct der_tlv *name, struct x509_attribute *found) {
    /* Three cursors are nested here, for the name, one RDN and one attribute, and each failure is
       handed out a level at a time until it reaches c. *found is written only when the whole name
       was read. */
    struct cursor rdns = inside(name, c->base);
    /* A NULL value means not found; an attribute with an empty value still has a pointer. A name
       without RDNs is no failure and gives an attribute that is all zero. */
    struct x509_attribute last = {0}, common = {0};
    while (more(&rdns)) {
        struct der_tlv rdn = {0}, ava = {0}, type = {0}, value = {0};
        if (!take(&rdns, DER_SET, &rdn, "a name part that is not a SET")) break;
        struct cursor avas = inside(&rdn, c->base);
        /* The loop below does not run for an empty SET, so this failure is picked up by the test
           of avas.why after it. */
        if (!more(&avas)) fail(&avas, "an empty name part");
        for (int first = 1; more(&avas); first = 0) {
            if (!take(&avas, DER_SEQUENCE, &ava, "an attribute that is not a SEQUENCE")) break;
            struct cursor parts = inside(&ava, c->base);
            /* Any link of this chain may fail. The fail below supplies its phrase only where none
               is recorded, that is, when the value is absent or cannot be read. */
            if (!take(&parts, DER_OID, &type, "an attribute without its type") || !more(&parts) ||
                der_read(&parts.at, parts.end, &value) != NULL ||
                !done(&parts, "more than a type and a value in an attribute")) {
                fail(&parts, "an attribute without its value");
                fail_as(&avas, &parts);
                break;
            }
            const struct x509_attribute here = {type.content, type.length, value.identifier,
                                                value.content, value.length};
            /* `last` takes the first attribute of each RDN in turn, and `common` every common
               name, so the later one wins. C, O, CN, OU gives the CN although OU comes last; C, O
               gives the O. */
            if (first) last = here;
            if (same_oid(&type, oid_common_name, sizeof oid_common_name)) common = here;
        }
        if (avas.why != NULL) {
            fail_as(&rdns, &avas);
            break;
        }
    }
    if (rdns.why != NULL) {
        fail_as(c, &rdns);
        return 0;
    }
    *found = common.value != NULL ? common : last;
    return 1;
}

/* The array doubles from 4 to 8 to 16. realloc may move it, so a pointer returned earlier must not
   be used after another call. NULL means no memory; the old array then still belongs to o, for
   x509_object_free. */
static struct x509_field *add_field(struct x509_object *o, enum x509_field_name name,
                                    unsigned long point, int critical, size_t offset) {
    if (o->count == o->capacity) {
        const size_t capacity = o->capacity > 0 ? o->capacity * 2 : FIRST_FIELD_CAPACITY;
        /* Tested before the multiplication, which could otherwise wrap round and allocate too
           little. */
        if (capacity > SIZE_MAX / sizeof *o->fields) return NULL;
        struct x509_field *grown = realloc(o->fields, capacity * sizeof *o->fields);
        if (grown == NULL) return NULL;
        o->fields = grown;
        o->capacity = capacity;
    }
    /* The whole slot is overwritten below: realloc leaves new memory unset, and read_extension can
       give back slots that were already used. */
    struct x509_field *f = &o->fields[o->count++];
    const struct x509_field blank = {name, point, critical, NULL, 0, offset, NULL};
    *f = blank;
    return f;
}

/* The content of a BIT STRING element, primitive, under the tag given. */
static const char *bit_string_content(struct cursor *c, unsigned identifier, struct x509_field *f) {
    struct der_tlv t = {0};
    /* Recorded before take moves the cursor, so it is the element's first octet and not its
       content's, and is set even when the element is wrong. */
    f->offset = (size_t)(c->at - c->base);
    if (!take(c, identifier, &t, "not a BIT STRING")) return c->why;
    /* The content still begins with the octet that counts the unused bits. It points into the
       caller's octets; nothing is copied. */
    f->content = t.content;
    f->length = t.length;
    return NULL;
}

/* Reads the value of one of the extensions of the table into fields;
 * returns 0 when memory ran out. A bad value is a field with its error. */
static int read_extension(struct x509_object *o, enum x509_field_name name, int critical,
                          const struct der_tlv *value, const unsigned char *base) {
    size_t offset = (size_t)(value->content - base);
    /* x509_check could not look in here, since an OCTET STRING is primitive and its content was
       passed over. The value must be exactly one element with sound headers, and depth 1 leaves it
       31 levels. */
    const char *why = check_one(value->content, value->length, base, &offset, 1);
    struct cursor c = {value->content, value->content + value->length, base, NULL, 0};
    struct der_tlv t = {0};
    struct x509_field *f;
    /* Remembered so that the fields this extension adds can be dropped if a later part of it turns
       out bad. */
    const size_t first_field = o->count;
    if (why != NULL) {
        f = add_field(o, name, 0, critical, offset);
        if (f != NULL) f->error = why;
        return f != NULL;
    }
    switch (name) {
        case X509_KEY_USAGE:
        case X509_NS_CERT_TYPE:
            f = add_field(o, name, 0, critical, offset);
            if (f == NULL) return 0;
            /* A wrong element leaves its error in this same field. The return skips the handling
               of c.why at the end, and nothing need be checked after the BIT STRING because
               check_one allowed one element only. */
            f->error = bit_string_content(&c, DER_BIT_STRING, f);
            return 1;
        case X509_CRL_DISTRIBUTION_POINTS:
        case X509_FRESHEST_CRL: {
            if (take(&c, DER_SEQUENCE, &t, "not a SEQUENCE of distribution points")) {
                struct cursor points = inside(&t, base);
                /* RFC 5280 asks for at least one distribution point, so an empty SEQUENCE is an
                   error and not a value without fields. */
                if (!more(&points)) fail(&c, "no distribution points");
                /* Points are counted whether or not they have reasons, so when only the third has
                   them its field says 3. */
                for (unsigned long point = 1; more(&points) && c.why == NULL; point++) {
                    struct der_tlv dp = {0}, skipped = {0};
                    if (!take(&points, DER_SEQUENCE, &dp,
                              "a distribution point that is not a SEQUENCE")) {
                        break;
                    }
                    struct cursor parts = inside(&dp, base);
                    take_optional(&parts, CONSTRUCTED_CONTEXT, &skipped);
                    /* The reasons are an implicitly tagged BIT STRING, so the identifier is that
                       of [1] in the primitive form. A point without them adds no field. The offset
                       0 passed below is replaced by bit_string_content. */
                    if (next_identifier(&parts) == (DER_CONTEXT | 1)) {
                        f = add_field(o, name, point, critical, 0);
                        if (f == NULL) return 0;
                        f->error = bit_string_content(&parts, DER_CONTEXT | 1, f);
                    }
                    take_optional(&parts, CONSTRUCTED_CONTEXT | 2, &skipped);
                    done(&parts, "a distribution point with elements out of place");
                    if (parts.why != NULL) {
                        fail_as(&c, &parts);
                    }
                }
                if (points.why != NULL) {
                    fail_as(&c, &points);
                }
            }
            break;
        }
        /* The elements are all optional but must come in tag order. [0] is constructed, as it
           holds a name; the others are primitive, and of them only [3], the reasons, is kept. */
        case X509_ISSUING_DISTRIBUTION_POINT:
            if (take(&c, DER_SEQUENCE, &t, "not a SEQUENCE")) {
                struct cursor parts = inside(&t, base);
                struct der_tlv skipped = {0};
                take_optional(&parts, CONSTRUCTED_CONTEXT, &skipped);
                take_optional(&parts, DER_CONTEXT | 1, &skipped);
                take_optional(&parts, DER_CONTEXT | 2, &skipped);
                if (next_identifier(&parts) == (DER_CONTEXT | 3)) {
                    f = add_field(o, name, 0, critical, 0);
                    if (f == NULL) return 0;
                    f->error = bit_string_content(&parts, DER_CONTEXT | 3, f);
                }
                take_optional(&parts, DER_CONTEXT | 4, &skipped);
                take_optional(&parts, DER_CONTEXT | 5, &skipped);
                done(&parts, "an element out of place");
                if (parts.why != NULL) {
                    fail_as(&c, &parts);
                }
            }
            break;
    }
    /* If points 1 and 2 gave fields and point 3 is faulty, both are dropped and one field with
       point 0 carries the error. Lowering the count is enough, since the fields own no memory. */
    if (c.why != NULL) {
        /* a value that cannot be read gives no field but its error */
        o->count = first_field;
        f = add_field(o, name, 0, critical, c.offset);
        if (f == NULL) return 0;
        f->error = c.why;
    }
    return 1;
}

/* Reads Extensions (a SEQUENCE of Extension) into the object's fields. */
static enum x509_result read_extensions(struct cursor *c, const struct der_tlv *list,
                                        struct x509_object *o) {
    struct cursor each = inside(list, c->base);
    int seen[EXTENSION_COUNT] = {0};
    while (more(&each)) {
        struct der_tlv extension = {0}, id = {0}, critical = {0}, value = {0};
        if (!take(&each, DER_SEQUENCE, &extension, "an extension that is not a SEQUENCE")) break;
        struct cursor parts = inside(&extension, c->base);
        int is_critical = 0;
        if (!take(&parts, DER_OID, &id, "an extension without its identifier")) goto bad;
        /* criticality is FALSE when the BOOLEAN is left out. An explicit 00 is accepted and means
           the same; TRUE must be ff, as DER has it. */
        if (take_optional(&parts, DER_BOOLEAN, &critical)) {
            if (critical.length != 1 || (critical.content[0] != 0 && critical.content[0] != 0xff)) {
                /* Back to the BOOLEAN's first octet, for the offset. */
                parts.at = critical.start;
                fail(&parts, "a BOOLEAN that is neither 00 nor ff");
                goto bad;
            }
            is_critical = critical.content[0] != 0;
        }
        if (!take(&parts, DER_OCTET_STRING, &value, "an extension without its value") ||
            !done(&parts, "more than an extension holds")) {
            goto bad;
        }
        /* An OID that matches no row ends the loop with nothing done, so the value of such an
           extension is not looked into. */
        for (size_t i = 0; i < EXTENSION_COUNT; i++) {
            if (!same_oid(&id, extensions[i].oid, extensions[i].length)) continue;
            /* The old count is tested, so the first time passes and the second refuses the object,
               at the start of the repeated extension. */
            if (seen[i]++) {
                each.at = extension.start;
                fail(&each, "an extension that appears twice");
                return report(&each, &c->why, &c->offset);
            }
            /* A value that cannot be read is not a failure here: it has become a field with its
               error, and the next extension is read. Only a lack of memory stops the list. */
            if (!read_extension(o, extensions[i].name, is_critical, &value, c->base)) {
                return X509_NO_MEMORY;
            }
        }
        /* Keeps the normal path out of the label below, which is reached by goto alone, with the
           failure already in parts. */
        continue;
    bad:
        fail_as(&each, &parts);
        break;
    }
    if (each.why != NULL) {
        fail_as(c, &each);
        return X509_BAD;
    }
    return X509_OK;
}

/* The extensions of a certificate ([3]) or a CRL ([0]): an explicit tag
 * around one SEQUENCE of them. */
static enum x509_result read_wrapped_extensions(struct cursor *c, const struct der_tlv *wrapped,
                                                struct x509_object *o) {
    struct cursor w = inside(wrapped, c->base);
    struct der_tlv list = {0};
    if (!take(&w, DER_SEQUENCE, &list, "extensions that are not a SEQUENCE") ||
        !done(&w, "more than the extensions")) {
        fail_as(c, &w);
        return X509_BAD;
    }
    return read_extensions(c, &list, o);
}

/* The calls follow the order of the certificate's elements, each taking what the one before left,
   so they cannot be rearranged. Elements taken into t are stepped over unread, apart from the
   version, the serial number and the wrapped parts. */
static enum x509_result walk_certificate(struct cursor *c, struct x509_object *o) {
    struct der_tlv t = {0}, name = {0}, wrapped = {0};
    if (take_optional(c, CONSTRUCTED_CONTEXT, &t)) {
        struct cursor version = inside(&t, c->base);
        struct der_tlv number = {0};
        if (!take(&version, DER_INTEGER, &number, "a version that is not an INTEGER") ||
            !check_integer(&version, &number) || !done(&version, "more than a version")) {
            fail_as(c, &version);
            return X509_BAD;
        }
    }
    if (!take(c, DER_INTEGER, &t, "no serial number") || !check_integer(c, &t)) return X509_BAD;
    /* Points into the caller's octets, so o is valid only as long as they are. */
    o->serial = t.content;
    o->serial_length = t.length;
    if (!take(c, DER_SEQUENCE, &t, "no signature algorithm") ||
        !take(c, DER_SEQUENCE, &t, "no issuer") || !take(c, DER_SEQUENCE, &t, "no validity") ||
        !take(c, DER_SEQUENCE, &name, "no subject") || !read_name(c, &name, &o->name) ||
        !take(c, DER_SEQUENCE, &t, "no subject public key")) {
        return X509_BAD;
    }
    /* The unique identifiers are implicitly tagged BIT STRINGs, hence primitive. In the
       constructed form they would not be taken, and done would refuse them at the end. */
    take_optional(c, DER_CONTEXT | 1, &t);
    take_optional(c, DER_CONTEXT | 2, &t);
    if (take_optional(c, CONSTRUCTED_CONTEXT | 3, &wrapped)) {
        const enum x509_result result = read_wrapped_extensions(c, &wrapped, o);
        if (result != X509_OK) return result;
    }
    return done(c, "more than a certificate holds") ? X509_OK : X509_BAD;
}

static enum x509_result walk_crl(struct cursor *c, struct x509_object *o) {
    struct der_tlv t = {0}, name = {0}, wrapped = {0};
    if (take_optional(c, DER_INTEGER, &t) && !check_integer(c, &t)) return X509_BAD;
    if (!take(c, DER_SEQUENCE, &t, "no signature algorithm") ||
        !take(c, DER_SEQUENCE, &name, "no issuer") || !read_name(c, &name, &o->name)) {
        return X509_BAD;
    }
    /* take accepts a single identifier and a time may have either of two, so the identifier is
       tested first and the element read directly. */
    if (!is_time(next_identifier(c))) {
        fail(c, "no thisUpdate time");
        return X509_BAD;
    }
    der_read(&c->at, c->end, &t);
    if (is_time(next_identifier(c))) der_read(&c->at, c->end, &t);
    /* The list of revoked certificates is stepped over whole, so extensions of its entries never
       become fields. */
    take_optional(c, DER_SEQUENCE, &t);
    if (take_optional(c, CONSTRUCTED_CONTEXT, &wrapped)) {
        const enum x509_result result = read_wrapped_extensions(c, &wrapped, o);
        if (result != X509_OK) return result;
    }
    return done(c, "more than a CRL holds") ? X509_OK : X509_BAD;
}

static enum x509_result walk_request(struct cursor *c, struct x509_object *o) {
    struct der_tlv t = {0}, name = {0}, attributes = {0};
    if (!take(c, DER_INTEGER, &t, "no version") || !check_integer(c, &t) ||
        !take(c, DER_SEQUENCE, &name, "no subject") || !read_name(c, &name, &o->name) ||
        !take(c, DER_SEQUENCE, &t, "no subject public key")) {
        return X509_BAD;
    }
    /* Starts empty, at the end, so that the loop below does nothing for a request whose attributes
       were left out. */
    struct cursor each = {c->end, c->end, c->base, NULL, 0};
    if (take_optional(c, CONSTRUCTED_CONTEXT, &attributes)) {
        each = inside(&attributes, c->base);
    }
    if (!done(c, "more than a request holds")) return X509_BAD;
    while (more(&each)) {
        struct der_tlv attribute = {0}, type = {0}, values = {0};
        if (!take(&each, DER_SEQUENCE, &attribute, "an attribute that is not a SEQUENCE")) break;
        struct cursor parts = inside(&attribute, c->base);
        if (!take(&parts, DER_OID, &type, "an attribute without its type") ||
            !take(&parts, DER_SET, &values, "an attribute without its values") ||
            !done(&parts, "more than an attribute holds")) {
            fail_as(c, &parts);
            return X509_BAD;
        }
        /* Other attributes are legitimate in a request and are passed over once their framing has
           been checked. */
        if (!same_oid(&type, oid_extension_request, sizeof oid_extension_request)) continue;
        /* An attribute's values are a SET, but the extension request must have exactly one: the
           list of extensions. */
        struct cursor value = inside(&values, c->base);
        struct der_tlv list = {0};
        if (!take(&value, DER_SEQUENCE, &list, "extensions that are not a SEQUENCE") ||
            !done(&value, "more than one value of the extension request")) {
            fail_as(c, &value);
            return X509_BAD;
        }
        const enum x509_result result = read_extensions(c, &list, o);
        if (result != X509_OK) return result;
    }
    if (each.why != NULL) {
        fail_as(c, &each);
        return X509_BAD;
    }
    return X509_OK;
}

/* The octets and kind must be those x509_check accepted. *o must start zeroed, since add_field
   goes by its count and capacity. After a failure it may already hold fields, so it has to be
   released in every case. */
enum x509_result x509_walk(const unsigned char *der, size_t length, enum x509_kind kind,
                           struct x509_object *o, const char **why, size_t *offset) {
    o->kind = kind;
    const unsigned char *at = der;
    struct der_tlv outer = {0}, tbs = {0}, algorithm = {0}, signature = {0};
    *why = "not an object that x509_check accepted";
    *offset = 0;
    if (der_read(&at, der + length, &outer) != NULL) return X509_BAD;
    struct cursor c = inside(&outer, der);
    if (!take(&c, DER_SEQUENCE, &tbs, "no content to be signed")) return report(&c, why, offset);
    struct cursor inner = inside(&tbs, der);
    enum x509_result result = X509_BAD;
    switch (kind) {
        case X509_CERTIFICATE: result = walk_certificate(&inner, o); break;
        case X509_REQUEST: result = walk_request(&inner, o); break;
        case X509_CRL: result = walk_crl(&inner, o); break;
        /* result stays X509_BAD here, so the report below passes this failure on. */
        case X509_PKCS7: fail(&inner, "a PKCS #7 structure where an object belongs"); break;
    }
    /* Returned before report is asked: no cursor has failed in this case, and report would turn it
       into X509_OK. */
    if (result == X509_NO_MEMORY) return result;
    if (result != X509_OK) return report(&inner, why, offset);
    /* Only the presence and type of the algorithm and signature are tested. A failure of any of
       these calls is in c, where the report below finds it. */
    if (take(&c, DER_SEQUENCE, &algorithm, "no signature algorithm") &&
        take(&c, DER_BIT_STRING, &signature, "no signature")) {
        done(&c, "more than a signed object holds");
    }
    return report(&c, why, offset);
}

/* Fields go back to NULL and zero, so a second call does no harm and the object can be filled
   again. The serial and the name are not freed, as they point into the caller's octets. */
void x509_object_free(struct x509_object *o) {
    free(o->fields);
    o->fields = NULL;
    o->count = o->capacity = 0;
}

enum x509_result x509_pkcs7_open(const unsigned char *der, size_t length, struct x509_pkcs7 *p,
                                 const char **why, size_t *offset) {
    const unsigned char *at = der;
    struct der_tlv outer = {0}, type = {0}, wrapped = {0}, signed_data = {0}, t = {0};
    *why = "not an object that x509_check accepted";
    *offset = 0;
    if (der_read(&at, der + length, &outer) != NULL) return X509_BAD;
    struct cursor c = inside(&outer, der);
    /* A set that is left out keeps its NULL position, which x509_pkcs7_next takes as nothing to
       read. */
    memset(p, 0, sizeof *p);
    p->base = der;
    if (!take(&c, DER_OID, &type, "no content type")) return report(&c, why, offset);
    if (!same_oid(&type, oid_signed_data, sizeof oid_signed_data)) {
        c.at = type.start;
        fail(&c, "a PKCS #7 content other than SignedData");
        return report(&c, why, offset);
    }
    if (!take(&c, CONSTRUCTED_CONTEXT, &wrapped, "no SignedData") ||
        !done(&c, "more than a ContentInfo holds")) {
        return report(&c, why, offset);
    }
    struct cursor w = inside(&wrapped, der);
    if (!take(&w, DER_SEQUENCE, &signed_data, "no SignedData") ||
        !done(&w, "more than the SignedData")) {
        return report(&w, why, offset);
    }
    struct cursor s = inside(&signed_data, der);
    if (!take(&s, DER_INTEGER, &t, "no version") || !check_integer(&s, &t) ||
        !take(&s, DER_SET, &t, "no digest algorithms") ||
        !take(&s, DER_SEQUENCE, &t, "no content info")) {
        return report(&s, why, offset);
    }
    /* The implicit tag [0] stands in place of the SET's own, so its content is directly the
       certificates one after another. [1] holds the CRLs in the same way. */
    if (take_optional(&s, CONSTRUCTED_CONTEXT, &t)) {
        p->at[0] = t.content;
        p->end[0] = t.content + t.length;
    }
    if (take_optional(&s, CONSTRUCTED_CONTEXT | 1, &t)) {
        p->at[1] = t.content;
        p->end[1] = t.content + t.length;
    }
    /* Signer infos are required, though the SET may be empty. This can fail after both positions
       are set, so p is to be used only after X509_OK. */
    if (take(&s, DER_SET, &t, "no signer infos")) done(&s, "more than a SignedData holds");
    return report(&s, why, offset);
}

/* Gives all certificates before the first CRL, one a call. The position is kept in p, so each
   object is given once. */
int x509_pkcs7_next(struct x509_pkcs7 *p, const unsigned char **object, size_t *length) {
    for (int i = 0; i < 2; i++) {
        if (p->at[i] == NULL || p->at[i] == p->end[i]) continue;
        struct der_tlv t = {0};
        *object = p->at[i];
        /* der_read moves the stored position past the object, which is why *object is taken before
           it. 0 means the end or an element that cannot be read; *object and *length count only
           after 1. */
        if (der_read(&p->at[i], p->end[i], &t) != NULL) return 0;
        *length = der_size(&t);
        return 1;
    }
    return 0;
}
