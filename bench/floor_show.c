/*
 * The floor of the show benchmark: a plain C program that does the job of
 * `bitnames show --json` over PEM files of certificates as directly as C
 * allows, its output byte for byte what show writes, in the compact JSON
 * style (no blanks between tokens).
 *
 *   bitnames_show_floor [FILE...]      (none, or "-": standard input)
 *
 * It reads 8 MiB at a time, decodes base64 four characters a step from one
 * table, and writes into one output buffer. It checks what show checks of a
 * certificate: the PEM armour and its base64 (padding, the bits after the
 * last octet, the END line's label), every TLV header of the certificate at
 * every depth (shortest tag and length forms, definite lengths inside what
 * holds them, the primitive and constructed forms of universal tags, at most
 * 32 levels), the structure walked down to the extensions (the serial and
 * version in their shortest form, the subject's RDNs, each extension's
 * parts, its criticality 00 or ff, no field extension twice), every header
 * inside the values of keyUsage, nsCertType, cRLDistributionPoints,
 * freshestCRL and issuingDistributionPoint with their structure, and the
 * BIT STRING content of each field (the unused bits, as show without
 * --strict). The subject is shown as show shows it: its common name, or the
 * first attribute of its last RDN, BMPString and UniversalString as UTF-8,
 * other string types as they are, anything else as '#' and its hex.
 *
 * It covers certificates only, which is what a certificate bundle holds:
 * a block labelled X509 CRL, CERTIFICATE REQUEST or PKCS7, or a DER file, is
 * refused. Where show would report a fault (an error line, a message), the
 * floor stops with status 2 and a message without the fault's position: its
 * input is the benchmark's, which has none.
 */
#include <errno.h>
#include <fcntl.h>
#include <limits.h>
#include <stdint.h>
#include <stdio.h>
#include <stdlib.h>
#include <string.h>
#include <unistd.h>

enum { READ_SIZE = 8 << 20, OUT_SIZE = 8 << 20, MAX_DEPTH = 32 };

/* ---- stopping, and the output buffer ---- */

static const char *current_file = "-";
static unsigned long current_index;

static _Noreturn void stop(int status, const char *why) {
    fprintf(stderr, "bitnames_show_floor: %s: object %lu: %s\n", current_file, current_index, why);
    exit(status);
}

static void need(int condition, const char *why) {
    if (!condition) stop(2, why);
}

static char *out;
static size_t out_length, out_capacity;

static void flush(void) {
    for (size_t done = 0; done < out_length;) {
        const ssize_t n = write(1, out + done, out_length - done);
        if (n < 0 && errno == EINTR) continue;
        if (n <= 0) stop(1, "cannot write the output");
        done += (size_t)n;
    }
    out_length = 0;
}

/* Room for `more` bytes of output, written without further checks. */
static char *out_room(size_t more) {
    if (out_capacity - out_length < more) flush();
    if (out_capacity < more) {
        free(out);
        out = malloc(more);
        if (out == NULL) stop(1, "out of memory");
        out_capacity = more;
    }
    return out + out_length;
}

static char *put(char *o, const char *s, size_t length) {
    memcpy(o, s, length);
    return o + length;
}
#define PUT(o, literal) put(o, literal, sizeof(literal) - 1)

static char *put_number(char *o, size_t n) {
    char digits[24];
    size_t at = sizeof digits;
    do {
        digits[--at] = (char)('0' + n % 10);
        n /= 10;
    } while (n > 0);
    return put(o, digits + at, sizeof digits - at);
}

static const char hex_digits[] = "0123456789abcdef";

static char *put_hex(char *o, const unsigned char *s, size_t length) {
    for (size_t i = 0; i < length; i++) {
        *o++ = hex_digits[s[i] >> 4];
        *o++ = hex_digits[s[i] & 0x0f];
    }
    return o;
}

/* ---- JSON strings, as show writes them ---- */

/* The length of the well-formed UTF-8 character at s[0..n), n > 0, or 0
 * with *bad the length of its maximal ill-formed part. */
static size_t utf8_char(const unsigned char *s, size_t n, size_t *bad) {
    size_t size;
    unsigned char low = 0x80, high = 0xbf;
    if (s[0] >= 0xc2 && s[0] <= 0xdf) {
        size = 2;
    } else if (s[0] >= 0xe0 && s[0] <= 0xef) {
        size = 3;
        if (s[0] == 0xe0) low = 0xa0;
        if (s[0] == 0xed) high = 0x9f;
    } else if (s[0] >= 0xf0 && s[0] <= 0xf4) {
        size = 4;
        if (s[0] == 0xf0) low = 0x90;
        if (s[0] == 0xf4) high = 0x8f;
    } else {
        *bad = 1;
        return 0;
    }
    for (size_t i = 1; i < size; i++) {
        if (i == n || s[i] < low || s[i] > high) {
            *bad = i;
            return 0;
        }
        low = 0x80, high = 0xbf;
    }
    return size;
}

/* At most 6 bytes of output an input byte, and the two quotes. */
static char *put_json_string(char *o, const unsigned char *s, size_t n) {
    *o++ = '"';
    for (size_t i = 0; i < n;) {
        const unsigned char c = s[i];
        if (c >= 0x20 && c < 0x7f && c != '"' && c != '\\') {
            *o++ = (char)c;
            i++;
        } else if (c == '"' || c == '\\') {
            *o++ = '\\';
            *o++ = (char)c;
            i++;
        } else if (c < 0x80) {
            o = PUT(o, "\\u00");
            *o++ = hex_digits[c >> 4];
            *o++ = hex_digits[c & 0x0f];
            i++;
        } else {
            size_t bad = 0;
            const size_t size = utf8_char(s + i, n - i, &bad);
            if (size == 0) {
                o = PUT(o, "\xef\xbf\xbd");
                i += bad;
            } else {
                o = put(o, (const char *)s + i, size);
                i += size;
            }
        }
    }
    *o++ = '"';
    return o;
}

/* UTF-8 for a code point; U+FFFD for one that is not a character's. */
static unsigned char *put_utf8(unsigned char *o, unsigned long c) {
    if (c > 0x10ffff || (c >= 0xd800 && c <= 0xdfff)) c = 0xfffd;
    if (c < 0x80) {
        *o++ = (unsigned char)c;
    } else if (c < 0x800) {
        *o++ = (unsigned char)(0xc0 | c >> 6);
        *o++ = (unsigned char)(0x80 | (c & 0x3f));
    } else if (c < 0x10000) {
        *o++ = (unsigned char)(0xe0 | c >> 12);
        *o++ = (unsigned char)(0x80 | (c >> 6 & 0x3f));
        *o++ = (unsigned char)(0x80 | (c & 0x3f));
    } else {
        *o++ = (unsigned char)(0xf0 | c >> 18);
        *o++ = (unsigned char)(0x80 | (c >> 12 & 0x3f));
        *o++ = (unsigned char)(0x80 | (c >> 6 & 0x3f));
        *o++ = (unsigned char)(0x80 | (c & 0x3f));
    }
    return o;
}

/* The value of a name's attribute as a JSON string: BMPString (UTF-16) and
 * UniversalString (UTF-32) through UTF-8 in scratch, which has room for 2
 * bytes an octet of the value and 4 more, other strings as they are, anything else as
 * '#' and its hex. */
static char *put_name_value(char *o, unsigned tag, const unsigned char *v, size_t n,
                            unsigned char *scratch) {
    unsigned char *u = scratch;
    switch (tag) {
        case 0x1e:
            for (size_t i = 0; i + 1 < n; i += 2) {
                unsigned long c = (unsigned long)v[i] << 8 | v[i + 1];
                if (c >= 0xd800 && c < 0xdc00 && i + 3 < n) {
                    const unsigned long low = (unsigned long)v[i + 2] << 8 | v[i + 3];
                    if (low >= 0xdc00 && low <= 0xdfff) {
                        c = 0x10000 + ((c - 0xd800) << 10) + (low - 0xdc00);
                        i += 2;
                    }
                }
                u = put_utf8(u, c);
            }
            if (n % 2 != 0) u = put_utf8(u, 0xfffd);
            return put_json_string(o, scratch, (size_t)(u - scratch));
        case 0x1c:
            for (size_t i = 0; i + 3 < n; i += 4) {
                u = put_utf8(u, (unsigned long)v[i] << 24 | (unsigned long)v[i + 1] << 16 |
                                    (unsigned long)v[i + 2] << 8 | v[i + 3]);
            }
            if (n % 4 != 0) u = put_utf8(u, 0xfffd);
            return put_json_string(o, scratch, (size_t)(u - scratch));
        case 0x0c:
        case 0x12:
        case 0x13:
        case 0x14:
        case 0x16:
        case 0x1a: return put_json_string(o, v, n);
        default:
            o = PUT(o, "\"#");
            o = put_hex(o, v, n);
            *o++ = '"';
            return o;
    }
}

/* ---- DER ---- */

struct cursor {
    const unsigned char *at, *end;
};

/* Reads the header at c->at, checked as show checks every header, into
 * *inside (the content) and moves c past the element; returns NULL or why
 * it is not DER. *number gets the tag number. */
static const char *read_checked(struct cursor *c, struct cursor *inside, unsigned long *number) {
    const unsigned char *p = c->at, *end = c->end;
    if (p == end) return "an element is missing";
    *number = *p++ & 0x1fu;
    if (*number == 0x1f) {
        *number = 0;
        for (int count = 0;; count++) {
            if (p == end) return "the tag is cut short";
            if (count == 4) return "a tag number of more than four octets";
            if (count == 0 && *p == 0x80) return "a tag number with a leading zero";
            *number = *number << 7 | (*p & 0x7fu);
            if (!(*p++ & 0x80)) break;
        }
        if (*number < 0x1f) return "a tag number that fits in one octet";
    }
    if (p == end) return "the length is missing";
    size_t length = *p++;
    if (length == 0x80) return "an indefinite length";
    if (length > 0x80) {
        const size_t count = length - 0x80;
        if (count > sizeof(size_t)) return "a length of more octets than a size holds";
        if ((size_t)(end - p) < count) return "the length is cut short";
        if (*p == 0) return "a length with a leading zero octet";
        length = 0;
        for (size_t i = 0; i < count; i++) length = length << 8 | *p++;
        if (length < 0x80) return "a length below 128 in the long form";
    }
    if (length > (size_t)(end - p)) return "a length past the end of what holds it";
    inside->at = p;
    inside->end = p + length;
    c->at = p + length;
    return NULL;
}

/* Every header in c and inside every constructed element, to MAX_DEPTH
 * levels below depth, as show's tree check does. */
static void check_tree(struct cursor c, int depth) {
    const unsigned char *ends[MAX_DEPTH + 1];
    int open = 0;
    ends[0] = c.end;
    for (;;) {
        if (c.at == ends[open]) {
            if (open == 0) return;
            open--;
            continue;
        }
        const unsigned identifier = *c.at;
        struct cursor inside;
        unsigned long number;
        c.end = ends[open];
        const char *why = read_checked(&c, &inside, &number);
        if (why != NULL) stop(2, why);
        const int constructed = (identifier & 0x20) != 0;
        if ((identifier & 0xc0) == 0) {
            need(number != 0, "an end-of-contents marker");
            if (number == 16 || number == 17) {
                need(constructed, "a SEQUENCE or SET in the primitive form");
            } else {
                need(!constructed || number == 8 || number == 11,
                     "a string or simple type in the constructed form");
            }
        }
        if (constructed) {
            need(depth + open < MAX_DEPTH, "elements nested too deeply");
            ends[++open] = inside.end;
            c.at = inside.at;
        }
    }
}

/* One element covering all of c, every header inside checked. */
static void check_one(struct cursor c, int depth) {
    struct cursor whole = c, inside;
    unsigned long number;
    const char *why = read_checked(&whole, &inside, &number);
    if (why != NULL) stop(2, why);
    need(whole.at == whole.end, "bytes after the end of the element");
    check_tree(c, depth);
}

/* The walk reads headers that check_tree accepted, so it reads them
 * without checks. */
static void skip_header(struct cursor *c, struct cursor *inside) {
    const unsigned char *p = c->at;
    if ((*p++ & 0x1f) == 0x1f) {
        while (*p++ & 0x80) {
        }
    }
    size_t length = *p++;
    if (length > 0x80) {
        const size_t count = length - 0x80;
        length = 0;
        for (size_t i = 0; i < count; i++) length = length << 8 | *p++;
    }
    inside->at = p;
    inside->end = p + length;
    c->at = p + length;
}

static int more(const struct cursor *c) { return c->at < c->end; }

static unsigned next_identifier(const struct cursor *c) { return more(c) ? *c->at : 0x100u; }

static int take(struct cursor *c, unsigned identifier, struct cursor *inside) {
    if (next_identifier(c) != identifier) return 0;
    skip_header(c, inside);
    return 1;
}

static void check_integer(const struct cursor *i) {
    const size_t n = (size_t)(i->end - i->at);
    need(n > 0, "an INTEGER with no content");
    need(n == 1 ||
             !((i->at[0] == 0x00 && i->at[1] < 0x80) || (i->at[0] == 0xff && i->at[1] >= 0x80)),
         "an INTEGER not in its shortest form");
}

/* ---- the fields ---- */

enum field { KEY_USAGE, NS_CERT_TYPE, CRL_DISTRIBUTION_POINTS, FRESHEST_CRL, ISSUING_POINT };

struct named_bit {
    unsigned bit;
    const char *json; /* the short name, quoted */
};

static const struct named_bit key_usage[] = {
    {0, "\"digitalSignature\""}, {1, "\"contentCommitment\""},
    {2, "\"keyEncipherment\""},  {3, "\"dataEncipherment\""},
    {4, "\"keyAgreement\""},     {5, "\"keyCertSign\""},
    {6, "\"cRLSign\""},          {7, "\"encipherOnly\""},
    {8, "\"decipherOnly\""},     {0, NULL},
};
static const struct named_bit cert_type[] = {
    {0, "\"sslClient\""},     {1, "\"sslServer\""},       {2, "\"smime\""},
    {3, "\"objectSigning\""}, {4, "\"reserved\""},        {5, "\"sslCA\""},
    {6, "\"smimeCA\""},       {7, "\"objectSigningCA\""}, {0, NULL},
};
static const struct named_bit reasons[] = {
    {0, "\"unused\""},          {1, "\"keyCompromise\""},
    {2, "\"cACompromise\""},    {3, "\"affiliationChanged\""},
    {4, "\"superseded\""},      {5, "\"cessationOfOperation\""},
    {6, "\"certificateHold\""}, {7, "\"privilegeWithdrawn\""},
    {8, "\"aACompromise\""},    {0, NULL},
};

static const struct {
    const char *json; /* {"field":"NAME", */
    const struct named_bit *table;
} fields[] = {
    {"{\"field\":\"keyUsage\"", key_usage},
    {"{\"field\":\"nsCertType\"", cert_type},
    {"{\"field\":\"cRLDistributionPoints\"", reasons},
    {"{\"field\":\"freshestCRL\"", reasons},
    {"{\"field\":\"issuingDistributionPoint\"", reasons},
};

/* The certificate's line being written, and whether a field is on it. */
static char *line_out;
static int any_field;

/* One field, from the content octets of its BIT STRING. */
static void put_field(enum field name, unsigned long point, int critical, struct cursor value) {
    const size_t length = (size_t)(value.end - value.at);
    need(length > 0, "empty: no unused-bits octet");
    const unsigned unused = value.at[0];
    need(unused <= 7, "more than 7 unused bits");
    need(length > 1 || unused == 0, "unused bits but no bit octets");
    need((value.end[-1] & ((1u << unused) - 1)) == 0, "the unused bits are not zero");
    const unsigned char *bits = value.at + 1;
    const size_t octets = length - 1;
    need(octets <= (size_t)INT_MAX / 8, "more bits than a bit number can count");
    if (any_field) *line_out++ = ',';
    any_field = 1;
    line_out = put(line_out, fields[name].json, strlen(fields[name].json));
    if (point > 0) {
        line_out = PUT(line_out, ",\"point\":");
        line_out = put_number(line_out, point);
    }
    line_out = critical ? PUT(line_out, ",\"critical\":true,\"bits\":[")
                        : PUT(line_out, ",\"critical\":false,\"bits\":[");
    int first = 1;
    for (size_t i = 0; i < octets; i++) {
        for (unsigned k = 0; bits[i] != 0 && k < 8; k++) {
            if (!(bits[i] & (0x80u >> k))) continue;
            if (!first) *line_out++ = ',';
            first = 0;
            line_out = put_number(line_out, 8 * i + k);
        }
    }
    line_out = PUT(line_out, "],\"names\":[");
    first = 1;
    for (const struct named_bit *e = fields[name].table; e->json != NULL; e++) {
        if (e->bit / 8 >= octets || !(bits[e->bit / 8] & (0x80u >> (e->bit % 8)))) continue;
        if (!first) *line_out++ = ',';
        first = 0;
        line_out = put(line_out, e->json, strlen(e->json));
    }
    line_out = PUT(line_out, "]}");
}

static void read_extension(enum field name, int critical, struct cursor value) {
    check_one(value, 1);
    struct cursor c = value, inside, point, skipped;
    switch (name) {
        case KEY_USAGE:
        case NS_CERT_TYPE:
            need(take(&c, 0x03, &inside), "not a BIT STRING");
            put_field(name, 0, critical, inside);
            return;
        case CRL_DISTRIBUTION_POINTS:
        case FRESHEST_CRL:
            need(take(&c, 0x30, &inside), "not a SEQUENCE of distribution points");
            need(more(&inside), "no distribution points");
            for (unsigned long number = 1; more(&inside); number++) {
                need(take(&inside, 0x30, &point), "a distribution point that is not a SEQUENCE");
                take(&point, 0xa0, &skipped);
                if (take(&point, 0x81, &skipped)) put_field(name, number, critical, skipped);
                take(&point, 0xa2, &skipped);
                need(!more(&point), "a distribution point with elements out of place");
            }
            return;
        case ISSUING_POINT:
            need(take(&c, 0x30, &inside), "not a SEQUENCE");
            take(&inside, 0xa0, &skipped);
            take(&inside, 0x81, &skipped);
            take(&inside, 0x82, &skipped);
            if (take(&inside, 0x83, &skipped)) put_field(name, 0, critical, skipped);
            take(&inside, 0x84, &skipped);
            take(&inside, 0x85, &skipped);
            need(!more(&inside), "an element out of place");
            return;
    }
}

/* Which field an extension's OID names, or -1. */
static int field_of(const struct cursor *id) {
    static const unsigned char ns_cert_type[] = {0x60, 0x86, 0x48, 0x01, 0x86,
                                                 0xf8, 0x42, 0x01, 0x01};
    const size_t n = (size_t)(id->end - id->at);
    if (n == 3 && id->at[0] == 0x55 && id->at[1] == 0x1d) {
        switch (id->at[2]) {
            case 0x0f: return KEY_USAGE;
            case 0x1f: return CRL_DISTRIBUTION_POINTS;
            case 0x2e: return FRESHEST_CRL;
            case 0x1c: return ISSUING_POINT;
            default: return -1;
        }
    }
    if (n == sizeof ns_cert_type && memcmp(id->at, ns_cert_type, n) == 0) return NS_CERT_TYPE;
    return -1;
}

static void read_extensions(struct cursor list) {
    unsigned seen = 0;
    while (more(&list)) {
        struct cursor extension, id, critical, value;
        need(take(&list, 0x30, &extension), "an extension that is not a SEQUENCE");
        need(take(&extension, 0x06, &id), "an extension without its identifier");
        int is_critical = 0;
        if (take(&extension, 0x01, &critical)) {
            need(critical.end - critical.at == 1 && (critical.at[0] == 0 || critical.at[0] == 0xff),
                 "a BOOLEAN that is neither 00 nor ff");
            is_critical = critical.at[0] != 0;
        }
        need(take(&extension, 0x04, &value), "an extension without its value");
        need(!more(&extension), "more than an extension holds");
        const int name = field_of(&id);
        if (name < 0) continue;
        need(!(seen & 1u << (unsigned)name), "an extension that appears twice");
        seen |= 1u << (unsigned)name;
        read_extension((enum field)name, is_critical, value);
    }
}

/* The subject: its last common name, or the first attribute of its last
 * RDN; *value->at NULL when it has no RDN. */
static void read_name(struct cursor rdns, unsigned *tag, struct cursor *value) {
    struct cursor last = {NULL, NULL}, common = {NULL, NULL};
    unsigned last_tag = 0, common_tag = 0;
    while (more(&rdns)) {
        struct cursor rdn, ava, type, here;
        need(take(&rdns, 0x31, &rdn), "a name part that is not a SET");
        need(more(&rdn), "an empty name part");
        for (int first = 1; more(&rdn); first = 0) {
            need(take(&rdn, 0x30, &ava), "an attribute that is not a SEQUENCE");
            need(take(&ava, 0x06, &type) && more(&ava), "an attribute without its value");
            const unsigned here_tag = *ava.at;
            skip_header(&ava, &here);
            need(!more(&ava), "an attribute without its value");
            if (first) last = here, last_tag = here_tag;
            if (type.end - type.at == 3 && type.at[0] == 0x55 && type.at[1] == 0x04 &&
                type.at[2] == 0x03) {
                common = here, common_tag = here_tag;
            }
        }
    }
    *value = common.at != NULL ? common : last;
    *tag = common.at != NULL ? common_tag : last_tag;
}

static const char *file_json; /* the file's name as a JSON string */
static size_t file_json_length;
static unsigned char *scratch;
static size_t scratch_capacity;

static void show_certificate(const unsigned char *der, size_t length) {
    const struct cursor object = {der, der + length};
    check_one(object, 0);
    /* The most a certificate's line can take: 6 bytes an octet of the
     * subject, 2 of the serial, 88 of a field's bits, and the names and
     * keys of a field, which takes 8 octets or more. */
    line_out = out_room(192 * length + file_json_length + 256);
    if (scratch_capacity < 2 * length + 4) {
        free(scratch);
        scratch_capacity = 2 * length + 4;
        scratch = malloc(scratch_capacity);
        if (scratch == NULL) stop(1, "out of memory");
    }
    struct cursor all = object, certificate, tbs, part, serial, subject, list;
    need(take(&all, 0x30, &certificate), "not a SEQUENCE");
    need(take(&certificate, 0x30, &tbs), "none of a certificate, a request and a CRL");
    struct cursor kind = tbs, skipped;
    if (next_identifier(&kind) == 0x02) {
        for (int i = 0; i < 3 && more(&kind); i++) skip_header(&kind, &skipped);
        need(next_identifier(&kind) == 0x30, "the label says CERTIFICATE but this is not one");
    } else {
        need(next_identifier(&kind) == 0xa0, "the label says CERTIFICATE but this is not one");
    }

    if (take(&tbs, 0xa0, &part)) {
        struct cursor version;
        need(take(&part, 0x02, &version), "a version that is not an INTEGER");
        check_integer(&version);
        need(!more(&part), "more than a version");
    }
    need(take(&tbs, 0x02, &serial), "no serial number");
    check_integer(&serial);
    need(take(&tbs, 0x30, &part), "no signature algorithm");
    need(take(&tbs, 0x30, &part), "no issuer");
    need(take(&tbs, 0x30, &part), "no validity");
    need(take(&tbs, 0x30, &subject), "no subject");
    unsigned tag = 0;
    struct cursor value;
    read_name(subject, &tag, &value);
    need(take(&tbs, 0x30, &part), "no subject public key");
    take(&tbs, 0x81, &part);
    take(&tbs, 0x82, &part);

    line_out = PUT(line_out, "{\"file\":");
    line_out = put(line_out, file_json, file_json_length);
    line_out = PUT(line_out, ",\"index\":");
    line_out = put_number(line_out, current_index);
    line_out = PUT(line_out, ",\"kind\":\"certificate\",\"serial\":\"");
    line_out = put_hex(line_out, serial.at, (size_t)(serial.end - serial.at));
    *line_out++ = '"';
    if (value.at != NULL) {
        line_out = PUT(line_out, ",\"subject\":");
        line_out = put_name_value(line_out, tag, value.at, (size_t)(value.end - value.at), scratch);
    }
    line_out = PUT(line_out, ",\"fields\":[");
    any_field = 0;
    if (take(&tbs, 0xa3, &part)) {
        need(take(&part, 0x30, &list), "extensions that are not a SEQUENCE");
        need(!more(&part), "more than the extensions");
        read_extensions(list);
    }
    need(!more(&tbs), "more than a certificate holds");
    need(take(&certificate, 0x30, &part), "no signature algorithm");
    need(take(&certificate, 0x03, &part), "no signature");
    need(!more(&certificate), "more than a signed object holds");
    line_out = PUT(line_out, "]}\n");
    out_length = (size_t)(line_out - out);
}

/* ---- PEM ---- */

/* Each byte's base64 value; above 63, what else it is. */
enum { NEWLINE = 64, BLANK, PAD, DASH, OTHER = 0xff };
static unsigned char base64[256];

static void set_base64(void) {
    static const char digits[] = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789+/";
    memset(base64, OTHER, sizeof base64);
    for (unsigned i = 0; i < 64; i++) base64[(unsigned char)digits[i]] = (unsigned char)i;
    base64['\n'] = NEWLINE;
    base64[' '] = base64['\t'] = base64['\r'] = base64['\v'] = base64['\f'] = BLANK;
    base64['='] = PAD;
    base64['-'] = DASH;
}

static int is_blank(unsigned char c) { return base64[c] == BLANK; }

/* The length of the line [start, end) as show reads a boundary line: its
 * first 127 bytes without the trailing blanks, up to a NUL. */
static size_t trimmed_length(const unsigned char *start, const unsigned char *end) {
    size_t n = (size_t)(end - start) < 127 ? (size_t)(end - start) : 127;
    while (n > 0 && is_blank(start[n - 1])) n--;
    const unsigned char *nul = memchr(start, 0, n);
    return nul != NULL ? (size_t)(nul - start) : n;
}

/* The line [start, end) without its trailing blanks is text. */
static int line_is(const unsigned char *start, const unsigned char *end, const char *text) {
    const size_t n = strlen(text);
    return trimmed_length(start, end) == n && memcmp(start, text, n) == 0;
}

/* The line is mark, a label and five dashes. */
static int is_boundary(const unsigned char *start, const unsigned char *end, const char *mark) {
    const size_t n = strlen(mark), length = trimmed_length(start, end);
    return length >= n + 5 && memcmp(start, mark, n) == 0 &&
           memcmp(start + length - 5, "-----", 5) == 0;
}

/* A BEGIN line of a kind show reads but the floor does not. */
static int is_other_object(const unsigned char *start, const unsigned char *end) {
    static const char *const others[] = {
        "-----BEGIN X509 CRL-----", "-----BEGIN CERTIFICATE REQUEST-----",
        "-----BEGIN NEW CERTIFICATE REQUEST-----", "-----BEGIN PKCS7-----"};
    for (size_t i = 0; i < sizeof others / sizeof others[0]; i++) {
        if (line_is(start, end, others[i])) return 1;
    }
    return 0;
}

/* Decodes the block body at p[0..end) into der, through its END line;
 * returns where the line after it starts, or NULL when the input ends
 * first and more may come. */
static const unsigned char *decode_block(const unsigned char *p, const unsigned char *end, int eof,
                                         unsigned char *der, size_t *der_length) {
    unsigned char *d = der;
    uint32_t quantum = 0;
    int digits = 0, padding = 0, line_start = 1;
    for (;;) {
        if (digits == 0 && padding == 0) {
            const unsigned char *run = p;
            while (end - p >= 4) {
                const unsigned a = base64[p[0]], b = base64[p[1]], c = base64[p[2]],
                               e = base64[p[3]];
                if ((a | b | c | e) > 63) break;
                const uint32_t q = a << 18 | b << 12 | c << 6 | e;
                d[0] = (unsigned char)(q >> 16);
                d[1] = (unsigned char)(q >> 8);
                d[2] = (unsigned char)q;
                d += 3;
                p += 4;
            }
            if (p != run) line_start = 0;
        }
        if (p == end) {
            need(!eof, "the block has no END line");
            return NULL;
        }
        const unsigned value = base64[*p++];
        if (value < 64) {
            need(padding == 0, "base64 text after the padding");
            quantum |= (uint32_t)value << (18 - 6 * digits);
            line_start = 0;
        } else if (value == NEWLINE) {
            line_start = 1;
            continue;
        } else if (value == BLANK) {
            continue;
        } else if (value == PAD) {
            need(digits >= 2, "padding where a base64 digit belongs");
            padding++;
            line_start = 0;
        } else if (value == DASH && line_start) {
            const unsigned char *line = p - 1, *line_end = memchr(p, '\n', (size_t)(end - p));
            if (line_end == NULL && !eof) return NULL;
            if (line_end == NULL) line_end = end;
            need(line_is(line, line_end, "-----END CERTIFICATE-----"),
                 "a line of dashes that is not the END line");
            need(digits == 0, "the base64 text stops inside a quantum");
            need(d != der, "the block is empty");
            *der_length = (size_t)(d - der);
            return line_end == end ? end : line_end + 1;
        } else {
            stop(2, "a byte that is not a base64 character");
        }
        if (++digits < 4) continue;
        const unsigned char octets[3] = {(unsigned char)(quantum >> 16),
                                         (unsigned char)(quantum >> 8), (unsigned char)quantum};
        for (int i = 3 - padding; i < 3; i++) {
            need(octets[i] == 0, "the bits after the last octet are not zero");
        }
        memcpy(d, octets, 3);
        d += 3 - padding;
        quantum = 0;
        digits = 0;
    }
}

static unsigned char *in, *der;
static size_t in_capacity;

/* Moves in[keep..*length) to the front and reads more after it. */
static void refill(int fd, size_t keep, size_t *length, int *eof) {
    memmove(in, in + keep, *length - keep);
    *length -= keep;
    if (*length == in_capacity) {
        in_capacity *= 2;
        unsigned char *grown = realloc(in, in_capacity);
        if (grown == NULL) stop(1, "out of memory");
        in = grown;
        free(der);
        der = malloc(in_capacity);
        if (der == NULL) stop(1, "out of memory");
    }
    ssize_t n;
    do {
        n = read(fd, in + *length, in_capacity - *length);
    } while (n < 0 && errno == EINTR);
    if (n < 0) stop(1, "cannot read the file");
    if (n == 0) *eof = 1;
    *length += (size_t)n;
}

/* A file is DER, which the floor leaves out, when show would read it so. */
static int looks_like_der(const unsigned char *c, size_t have, int whole) {
    if (have >= 2 && c[0] == 0x30) {
        if (c[1] < 0x20 || c[1] >= 0x80) return 1;
        if (whole && have == 2 + (size_t)c[1]) return 1;
    }
    return have >= 1 && c[0] < 0x20 && !is_blank(c[0]) && c[0] != '\n';
}

static void show_file(const char *name) {
    const int fd = strcmp(name, "-") == 0 ? 0 : open(name, O_RDONLY);
    current_file = name;
    current_index = 0;
    if (fd < 0) stop(2, "cannot open the file");
    char *quoted = malloc(6 * strlen(name) + 2);
    if (quoted == NULL) stop(1, "out of memory");
    file_json = quoted;
    file_json_length =
        (size_t)(put_json_string(quoted, (const unsigned char *)name, strlen(name)) - quoted);

    size_t length = 0, at = 0;
    int eof = 0;
    refill(fd, 0, &length, &eof);
    need(length > 0, "the file is empty");
    while (length < in_capacity && !eof) refill(fd, 0, &length, &eof);
    need(!looks_like_der(in, length, eof), "a DER file, which the floor does not read");
    for (;;) {
        if (at == length) {
            if (eof) break;
            refill(fd, at, &length, &eof);
            at = 0;
            continue;
        }
        const unsigned char *line = in + at, *end = in + length;
        const unsigned char *line_end = memchr(line, '\n', (size_t)(end - line));
        if (line_end == NULL && !eof) {
            refill(fd, at, &length, &eof);
            at = 0;
            continue;
        }
        const unsigned char *next = line_end != NULL ? line_end + 1 : end;
        if (line_end == NULL) line_end = end;
        if (!is_boundary(line, line_end, "-----BEGIN ")) {
            at = (size_t)(next - in);
            continue;
        }
        need(!is_other_object(line, line_end), "an object other than a certificate");
        if (!line_is(line, line_end, "-----BEGIN CERTIFICATE-----")) {
            at = (size_t)(next - in);
            continue;
        }
        current_index++;
        size_t der_length = 0;
        const unsigned char *after = decode_block(next, end, eof, der, &der_length);
        if (after == NULL) {
            current_index--;
            refill(fd, at, &length, &eof);
            at = 0;
            continue;
        }
        show_certificate(der, der_length);
        at = (size_t)(after - in);
    }
    need(current_index > 0, "no certificate, request or CRL");
    free(quoted);
    if (fd != 0) close(fd);
}

int main(int argc, char **argv) {
    set_base64();
    in_capacity = READ_SIZE;
    in = malloc(in_capacity);
    der = malloc(in_capacity);
    out_capacity = OUT_SIZE;
    out = malloc(out_capacity);
    if (in == NULL || der == NULL || out == NULL) stop(1, "out of memory");
    if (argc < 2) show_file("-");
    for (int i = 1; i < argc; i++) show_file(argv[i]);
    flush();
    return 0;
}
