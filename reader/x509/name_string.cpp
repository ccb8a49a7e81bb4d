/* Distinguished and general names as text, declared in name_string.h. */
#include "x509/name_string.h"

#include <stdint.h>
#include <string.h>

#include "der/der.h"
#include "x509/display.h"

#include <string>

/* The dotted OID into t: NULL, or the phrase of why DER would not have it. */
static const char *display_oid(struct text *t, const unsigned char *oid, size_t length) {
    std::string dotted;
    const auto why = bitnames::x509::append_dotted_oid(dotted, {oid, length});
    text_append(t, dotted.data(), dotted.size());
    return why ? bitnames::phrase(*why).data() : NULL;
}

/* The context tags read here: a GeneralName's, the [0] around an otherName's
 * value, and the [1] of a nameRelativeToCRLIssuer. */
enum {
    OTHER_NAME = DER_CONSTRUCTED_CONTEXT(0),
    RFC822_NAME = DER_CONTEXT | 1,
    DNS_NAME = DER_CONTEXT | 2,
    X400_ADDRESS = DER_CONSTRUCTED_CONTEXT(3),
    DIRECTORY_NAME = DER_CONSTRUCTED_CONTEXT(4),
    EDI_PARTY_NAME = DER_CONSTRUCTED_CONTEXT(5),
    URI_NAME = DER_CONTEXT | 6,
    IP_ADDRESS = DER_CONTEXT | 7,
    REGISTERED_ID = DER_CONTEXT | 8,
    OTHER_NAME_VALUE = DER_CONSTRUCTED_CONTEXT(0),
    RELATIVE_NAME = DER_CONSTRUCTED_CONTEXT(1),
};

/* RFC 4514 section 3, by the content octets of their OIDs. */
static const struct {
    const char *name;
    unsigned char oid[10];
    size_t length;
} short_names[] = {
    {"CN", {0x55, 0x04, 0x03}, 3},
    {"L", {0x55, 0x04, 0x07}, 3},
    {"ST", {0x55, 0x04, 0x08}, 3},
    {"O", {0x55, 0x04, 0x0a}, 3},
    {"OU", {0x55, 0x04, 0x0b}, 3},
    {"C", {0x55, 0x04, 0x06}, 3},
    {"STREET", {0x55, 0x04, 0x09}, 3},
    {"DC", {0x09, 0x92, 0x26, 0x89, 0x93, 0xf2, 0x2c, 0x64, 0x01, 0x19}, 10},
    {"UID", {0x09, 0x92, 0x26, 0x89, 0x93, 0xf2, 0x2c, 0x64, 0x01, 0x01}, 10},
};

static const char *short_name_of(const unsigned char *oid, size_t length) {
    for (size_t i = 0; i < sizeof short_names / sizeof short_names[0]; i++) {
        if (short_names[i].length == length && memcmp(short_names[i].oid, oid, length) == 0)
            return short_names[i].name;
    }
    return NULL;
}

/* Every header is read as BER allows it: a name comes from an object whose
 * headers were checked, and whose BER forms were noted there (x509.h). */
static const char *read_element(const unsigned char **at, const unsigned char *end,
                                struct der_tlv *tlv) {
    const char *ber;
    /* DER first, as fast as it reads */
    return der_read(at, end, tlv) == NULL ? NULL : der_read_ber(at, end, tlv, &ber);
}

/*
 * The one element that der[0..length) must be (der may be NULL when length
 * is 0), into *tlv: NULL, or why it is not one. With other not NULL, the
 * element must have the identifier given, which other says it has not.
 */
static const char *read_whole(const unsigned char *der, size_t length, unsigned identifier,
                              const char *other, const char *after, struct der_tlv *tlv) {
    const unsigned char *at = der, *end = length == 0 ? der : der + length;
    const char *why = read_element(&at, end, tlv);
    if (why != NULL) return why;
    if (other != NULL && tlv->identifier != identifier) return other;
    return at != end ? after : NULL;
}

/* Puts *t back to the length it had, dropping whatever was appended since. */
static void truncate_to(struct text *t, size_t length) {
    if (t->data == NULL) return;
    t->length = length;
    t->data[length] = '\0';
}

/* The end of every public function: nothing of a name that failed stays. */
static const char *finish(struct text *t, size_t start, const char *why) {
    if (why != NULL || text_failed(t)) truncate_to(t, start);
    return why;
}

/* How the octets of a string type stand for characters. */
enum encoding { NOT_A_STRING, UTF8, LATIN1, UTF16BE, UTF32BE };

static enum encoding encoding_of(unsigned identifier) {
    switch (identifier) {
        case DER_UTF8_STRING:
        case DER_PRINTABLE_STRING:
        case DER_IA5_STRING:
        case DER_NUMERIC_STRING:
        case DER_VISIBLE_STRING: return UTF8;
        case DER_T61_STRING: return LATIN1;
        case DER_BMP_STRING: return UTF16BE;
        case DER_UNIVERSAL_STRING: return UTF32BE;
        default: return NOT_A_STRING;
    }
}

/*
 * The size of the character at s[0..length), length > 0, with its code
 * point in *c; or 0 when the octets there are no character, with the size
 * of the part that is not in *bad.
 */
static size_t next_char(enum encoding e, const unsigned char *s, size_t length, unsigned long *c,
                        size_t *bad) {
    *bad = length;
    switch (e) {
        case UTF8: return text_utf8_char(s, length, c, bad);
        case LATIN1: *c = s[0]; return 1;
        case UTF16BE: return text_utf16_char(s, length, c);
        case UTF32BE: return text_utf32_char(s, length, c);
        case NOT_A_STRING: break;
    }
    return 0;
}

static int is_well_formed(enum encoding e, const unsigned char *s, size_t length) {
    for (size_t i = 0; i < length;) {
        unsigned long c;
        size_t bad;
        const size_t size = next_char(e, s + i, length - i, &c, &bad);
        if (size == 0) return 0;
        i += size;
    }
    return 1;
}

/* Octets as RFC 4514's hex pairs, \xx each. */
static void append_hex_pairs(struct text *t, const unsigned char *bytes, size_t length) {
    for (size_t i = 0; i < length; i++) {
        text_append(t, "\\", 1);
        display_hex(t, bytes + i, 1);
    }
}

static int is_control(unsigned long c) { return c < 0x20 || (c >= 0x7f && c < 0xa0); }

/* Whether RFC 4514 2.4 puts a backslash before the character. */
static int needs_backslash(unsigned long c, int first, int last) {
    return c == '"' || c == '+' || c == ',' || c == ';' || c == '<' || c == '>' || c == '\\' ||
           (c == ' ' && (first || last)) || (c == '#' && first);
}

/* One character of a value, escaped as RFC 4514 2.4 asks and so that no
 * control character reaches a terminal. */
static void append_value_char(struct text *t, unsigned long c, int first, int last) {
    unsigned char utf8[4];
    const size_t size = text_utf8_encode(c, utf8);
    if (is_control(c)) {
        append_hex_pairs(t, utf8, size);
        return;
    }
    if (needs_backslash(c, first, last)) text_append(t, "\\", 1);
    text_append(t, (const char *)utf8, size);
}

/* A value read as UTF-8: the octets of the characters that need no escape
 * are appended a run at a time, as they are, the others one by one. */
static void append_utf8_value(struct text *t, const unsigned char *s, size_t length) {
    size_t run = 0; /* where the octets not yet appended start */
    for (size_t i = 0; i < length;) {
        unsigned long c = s[i];
        size_t size = 1, bad = 1;
        if (c >= 0x80) size = text_utf8_char(s + i, length - i, &c, &bad);
        if (size != 0 && !is_control(c) && !needs_backslash(c, i == 0, i + size == length)) {
            i += size;
            continue;
        }
        text_append(t, (const char *)s + run, i - run);
        if (size == 0) {
            append_hex_pairs(t, s + i, bad);
            size = bad;
        } else {
            append_value_char(t, c, i == 0, i + size == length);
        }
        i += size;
        run = i;
    }
    text_append(t, (const char *)s + run, length - run);
}

/* The value of a named type as a string; 0 when it is none, and then
 * nothing was appended. */
static int append_string_value(struct text *t, const struct der_tlv *value) {
    const enum encoding e = encoding_of(value->identifier);
    const unsigned char *s = value->content;
    const size_t length = value->length;
    if (e == NOT_A_STRING) return 0;
    if ((e == UTF16BE || e == UTF32BE) && !is_well_formed(e, s, length)) return 0;
    if (e == UTF8) {
        append_utf8_value(t, s, length);
        return 1;
    }
    for (size_t i = 0; i < length;) {
        unsigned long c;
        size_t bad;
        const size_t size = next_char(e, s + i, length - i, &c, &bad);
        if (size == 0) {
            append_hex_pairs(t, s + i, bad);
            i += bad;
            continue;
        }
        append_value_char(t, c, i == 0, i + size == length);
        i += size;
    }
    return 1;
}

/* One AttributeTypeAndValue, at *at, as TYPE=VALUE. */
static const char *append_attribute(struct text *t, const unsigned char **at,
                                    const unsigned char *end) {
    struct der_tlv attribute, type, value;
    const char *why = read_element(at, end, &attribute);
    if (why != NULL) return why;
    if (attribute.identifier != DER_SEQUENCE) return "an attribute that is not a SEQUENCE";
    const unsigned char *p = attribute.content, *stop = p + attribute.length;
    if (p == stop) return "an attribute without its type";
    if ((why = read_element(&p, stop, &type)) != NULL) return why;
    if (type.identifier != DER_OID) return "an attribute type that is not an OID";
    if (p == stop) return "an attribute without its value";
    if ((why = read_element(&p, stop, &value)) != NULL) return why;
    if (p != stop) return "an attribute with more than a type and a value";
    const char *name = short_name_of(type.content, type.length);
    if (name == NULL && (why = display_oid(t, type.content, type.length)) != NULL) {
        return why;
    }
    if (text_failed(t)) return NULL; /* a check: a value is written whatever it holds */
    if (name != NULL) text_puts(t, name);
    text_append(t, "=", 1);
    if (name != NULL && append_string_value(t, &value)) return NULL;
    text_append(t, "#", 1);
    display_hex(t, value.start, der_size(&value));
    return NULL;
}

/* The attributes of an RDN, avas[0..length), joined by '+'. */
static const char *append_rdn(struct text *t, const unsigned char *avas, size_t length) {
    const unsigned char *at = avas, *end = avas + length;
    while (at != end) {
        if (at != avas) text_append(t, "+", 1);
        const char *why = append_attribute(t, &at, end);
        if (why != NULL) return why;
    }
    return NULL;
}

static void reverse(char *s, size_t length) {
    for (size_t i = 0, j = length; i + 1 < j; i++, j--) {
        const char c = s[i];
        s[i] = s[j - 1];
        s[j - 1] = c;
    }
}

/*
 * The RDNs were written first to last with a NUL after each but the last,
 * a byte no written value holds. Reversing the whole and then each piece
 * puts them last first without a second pass over the DER or a list of
 * where each RDN starts.
 */
static void put_last_first(struct text *t, size_t start) {
    if (text_failed(t) || t->data == NULL) return;
    char *piece = t->data + start, *end = t->data + t->length;
    reverse(piece, (size_t)(end - piece));
    for (char *p = piece;; p++) {
        if (p != end && *p != '\0') continue;
        reverse(piece, (size_t)(p - piece));
        if (p == end) break;
        *p = ',';
        piece = p + 1;
    }
}

/* The RDNs of a name that are written last first from where each starts;
 * a name of more is written first to last and turned around. */
enum { RDNS_KEPT = 16 };

static const char *append_name(struct text *t, const unsigned char *der, size_t length) {
    struct der_tlv name, rdn;
    const char *why = read_whole(der, length, DER_SEQUENCE, "a name that is not a SEQUENCE",
                                 "bytes after the name", &name);
    if (why != NULL) return why;
    const unsigned char *rdns[RDNS_KEPT], *p = name.content, *stop = p + name.length;
    size_t count = 0;
    /* a check writes nothing, and reads the RDNs in order below */
    while (!text_failed(t) && p != stop && count < RDNS_KEPT) {
        rdns[count++] = p;
        if ((why = read_element(&p, stop, &rdn)) != NULL) return why;
    }
    if (!text_failed(t) && p == stop) {
        while (count-- > 0) {
            const unsigned char *at = rdns[count];
            read_element(&at, stop, &rdn); /* read above */
            if (rdn.identifier != DER_SET) return "an RDN that is not a SET";
            if ((why = append_rdn(t, rdn.content, rdn.length)) != NULL) return why;
            if (count > 0) text_append(t, ",", 1);
        }
        return NULL;
    }
    const size_t start = t->length;
    p = name.content;
    while (p != stop) {
        if (p != name.content) text_append(t, "", 1);
        if ((why = read_element(&p, stop, &rdn)) != NULL) return why;
        if (rdn.identifier != DER_SET) return "an RDN that is not a SET";
        if ((why = append_rdn(t, rdn.content, rdn.length)) != NULL) return why;
    }
    put_last_first(t, start);
    return NULL;
}

const char *dn_append(struct text *t, const unsigned char *der, size_t length) {
    const size_t start = t->length;
    return finish(t, start, append_name(t, der, length));
}

/* Octets of an IA5String, safe for a terminal. */
static void append_ia5(struct text *t, const unsigned char *s, size_t length) {
    if (text_failed(t)) return;
    for (size_t i = 0; i < length; i++) {
        if (s[i] == '\\') {
            text_append(t, "\\\\", 2);
        } else if (s[i] >= 0x20 && s[i] < 0x7f) {
            text_append(t, (const char *)s + i, 1);
        } else {
            text_printf(t, "\\x%02x", s[i]);
        }
    }
}

static void append_ipv6(struct text *t, const unsigned char *a) {
    static const unsigned char mapped[12] = {0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0xff, 0xff};
    if (memcmp(a, mapped, sizeof mapped) == 0) {
        text_printf(t, "::ffff:%u.%u.%u.%u", a[12], a[13], a[14], a[15]);
        return;
    }
    unsigned group[8];
    for (size_t i = 0; i < 8; i++) group[i] = (unsigned)a[2 * i] << 8 | a[2 * i + 1];
    int best = -1, best_length = 1; /* a single zero group stays 0 */
    for (int i = 0; i < 8;) {
        int j = i;
        while (j < 8 && group[j] == 0) j++;
        if (j - i > best_length) best = i, best_length = j - i;
        i = j > i ? j : i + 1;
    }
    for (int i = 0; i < 8; i++) {
        if (i == best) {
            text_puts(t, "::");
            i += best_length - 1;
            continue;
        }
        const int after_gap = best >= 0 && i == best + best_length;
        text_printf(t, "%s%x", i == 0 || after_gap ? "" : ":", group[i]);
    }
}

static void append_ip(struct text *t, const unsigned char *a, size_t length) {
    if (text_failed(t)) return;
    if (length == 4) {
        text_printf(t, "%u.%u.%u.%u", a[0], a[1], a[2], a[3]);
    } else if (length == 16) {
        append_ipv6(t, a);
    } else {
        text_append(t, "#", 1);
        display_hex(t, a, length);
    }
}

/* otherName's content: its type-id, then its [0] value and nothing more. */
static const char *append_other_name(struct text *t, const struct der_tlv *name) {
    const unsigned char *p = name->content, *stop = p + name->length;
    struct der_tlv type, value;
    if (p == stop) return "an otherName without its type";
    const char *why = read_element(&p, stop, &type);
    if (why != NULL) return why;
    if (type.identifier != DER_OID) return "an otherName type that is not an OID";
    if (p == stop) return "an otherName without its value";
    if ((why = read_element(&p, stop, &value)) != NULL) return why;
    if (value.identifier != OTHER_NAME_VALUE) return "an otherName value that is not [0]";
    if (p != stop) return "an otherName with more than a type and a value";
    text_puts(t, "othername:");
    return display_oid(t, type.content, type.length);
}

static const char *append_general_name(struct text *t, const unsigned char *der, size_t length) {
    struct der_tlv name;
    const char *why = read_whole(der, length, 0, NULL, "bytes after the general name", &name);
    if (why != NULL) return why;
    switch (name.identifier) {
        case OTHER_NAME: return append_other_name(t, &name);
        case RFC822_NAME: text_puts(t, "email:"); break;
        case DNS_NAME: text_puts(t, "DNS:"); break;
        case URI_NAME: text_puts(t, "URI:"); break;
        case X400_ADDRESS:
        case EDI_PARTY_NAME:
            text_puts(t, name.identifier == X400_ADDRESS ? "X400:#" : "EDI:#");
            display_hex(t, der, length);
            return NULL;
        case DIRECTORY_NAME: {
            text_puts(t, "DirName:");
            const size_t before = t->length;
            why = append_name(t, name.content, name.length);
            if (why == NULL && t->length == before) text_puts(t, "\"\"");
            return why;
        }
        case IP_ADDRESS:
            text_puts(t, "IP:");
            append_ip(t, name.content, name.length);
            return NULL;
        case REGISTERED_ID: text_puts(t, "RID:"); return display_oid(t, name.content, name.length);
        default: return "a general name of no known form";
    }
    append_ia5(t, name.content, name.length);
    return NULL;
}

const char *general_name_append(struct text *t, const unsigned char *der, size_t length) {
    const size_t start = t->length;
    return finish(t, start, append_general_name(t, der, length));
}

static const char *append_relative_name(struct text *t, const unsigned char *der, size_t length) {
    struct der_tlv name;
    const char *why = read_whole(der, length, RELATIVE_NAME, "a relative name that is not [1]",
                                 "bytes after the relative name", &name);
    if (why != NULL) return why;
    text_puts(t, "RDN:");
    const size_t before = t->length;
    why = append_rdn(t, name.content, name.length);
    if (why == NULL && t->length == before) text_puts(t, "\"\"");
    return why;
}

const char *relative_name_append(struct text *t, const unsigned char *der, size_t length) {
    const size_t start = t->length;
    return finish(t, start, append_relative_name(t, der, length));
}

/* ---- checks ---- */

/* A check writes into a text that takes nothing: failed from the start, so
 * every append is refused and nothing is allocated, and the writers pass
 * over the work of output (the early returns on text_failed above). */
static const struct text dry_text = {NULL, 0, 0, 1};

const char *dn_check(const unsigned char *der, size_t length) {
    struct text dry = dry_text;
    return append_name(&dry, der, length);
}

const char *general_name_check(const unsigned char *der, size_t length) {
    struct text dry = dry_text;
    return append_general_name(&dry, der, length);
}

const char *relative_name_check(const unsigned char *der, size_t length) {
    struct text dry = dry_text;
    return append_relative_name(&dry, der, length);
}

int general_names_next(const unsigned char **at, const unsigned char *end,
                       const unsigned char **name, size_t *length) {
    const unsigned char *start = *at;
    struct der_tlv t;
    if (start == end || read_element(at, end, &t) != NULL) return 0;
    *name = start;
    *length = (size_t)(*at - start);
    return 1;
}
