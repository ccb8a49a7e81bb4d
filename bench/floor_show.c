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
 * --strict). It writes what show writes of them: the subject and issuer as
 * RFC 4514 strings, basicConstraints' cA, each field's value in hex, every
 * distribution point (all_reasons for one without reasons) with its
 * location, and RFC 5280's notes on keyUsage (with cA and extendedKeyUsage)
 * and on the points, each field's written once the certificate is read.
 * Of locations it writes the forms of the benchmark's certificates (URI,
 * DNS, email, IP, DirName, a relative name) and stops at the others; it
 * stops too where show would note a defect of the object (an empty RDN, a
 * criticality or cA other than ff, basicConstraints or extendedKeyUsage
 * twice).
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

/* ---- names, as RFC 4514 writes them ---- */

/* The short names of RFC 4514 section 3, by their OIDs' content octets. */
static const struct {
    const char *name;
    unsigned char length;
    unsigned char oid[10];
} short_names[] = {
    {"CN", 3, {0x55, 0x04, 0x03}},
    {"L", 3, {0x55, 0x04, 0x07}},
    {"ST", 3, {0x55, 0x04, 0x08}},
    {"O", 3, {0x55, 0x04, 0x0a}},
    {"OU", 3, {0x55, 0x04, 0x0b}},
    {"C", 3, {0x55, 0x04, 0x06}},
    {"STREET", 3, {0x55, 0x04, 0x09}},
    {"DC", 10, {0x09, 0x92, 0x26, 0x89, 0x93, 0xf2, 0x2c, 0x64, 0x01, 0x19}},
    {"UID", 10, {0x09, 0x92, 0x26, 0x89, 0x93, 0xf2, 0x2c, 0x64, 0x01, 0x01}},
};

static const char *short_name(const struct cursor *type) {
    const size_t n = (size_t)(type->end - type->at);
    for (size_t i = 0; i < sizeof short_names / sizeof short_names[0]; i++) {
        if (short_names[i].length == n && memcmp(short_names[i].oid, type->at, n) == 0) {
            return short_names[i].name;
        }
    }
    return NULL;
}

/* An OID as dotted arcs; show refuses one that is not DER, which the
 * certificates of the benchmark never hold. */
static char *put_oid(char *o, const struct cursor *oid) {
    unsigned long long arc = 0;
    int first = 1;
    for (const unsigned char *p = oid->at; p < oid->end; p++) {
        arc = arc << 7 | (*p & 0x7fu);
        if (*p & 0x80) continue;
        char digits[48];
        if (first) {
            const unsigned long long top = arc < 80 ? arc / 40 : 2;
            snprintf(digits, sizeof digits, "%llu.%llu", top, arc - 40 * top);
        } else {
            snprintf(digits, sizeof digits, ".%llu", arc);
        }
        o = put(o, digits, strlen(digits));
        first = 0;
        arc = 0;
    }
    need(!first && (oid->end[-1] & 0x80) == 0, "an OID that is not DER");
    return o;
}

/* The character at s[0..n), n > 0, as show reads each string type: its
 * size, and its code point in *c; 0 when it is none, *bad then the octets
 * that are not. */
static size_t next_char(unsigned tag, const unsigned char *s, size_t n, unsigned long *c,
                        size_t *bad) {
    *bad = n;
    switch (tag) {
        case 0x14: *c = s[0]; return 1; /* TeletexString, as Latin-1 */
        case 0x1e:
            if (n < 2) return 0;
            *c = (unsigned long)s[0] << 8 | s[1];
            if (*c < 0xd800 || *c > 0xdfff) return 2;
            if (*c >= 0xdc00 || n < 4 || s[2] < 0xdc || s[2] > 0xdf) return 0;
            *c = 0x10000 + ((*c - 0xd800) << 10) + (((unsigned long)s[2] << 8 | s[3]) - 0xdc00);
            return 4;
        case 0x1c:
            if (n < 4) return 0;
            *c = (unsigned long)s[0] << 24 | (unsigned long)s[1] << 16 | (unsigned long)s[2] << 8 |
                 s[3];
            return *c > 0x10ffff || (*c >= 0xd800 && *c <= 0xdfff) ? 0 : 4;
        default: /* the strings taken as UTF-8 */
            if (s[0] < 0x80) {
                *c = s[0];
                return 1;
            } else {
                const size_t size = utf8_char(s, n, bad);
                if (size == 0) return 0;
                *c = s[0] & (0x7fu >> size);
                for (size_t i = 1; i < size; i++) *c = *c << 6 | (s[i] & 0x3fu);
                return size;
            }
    }
}

static int is_string(unsigned tag) {
    return tag == 0x0c || tag == 0x12 || tag == 0x13 || tag == 0x14 || tag == 0x16 || tag == 0x1a ||
           tag == 0x1c || tag == 0x1e;
}

static char *put_escaped_octets(char *o, const unsigned char *s, size_t n) {
    for (size_t i = 0; i < n; i++) {
        *o++ = '\\';
        *o++ = hex_digits[s[i] >> 4];
        *o++ = hex_digits[s[i] & 0x0f];
    }
    return o;
}

/* A string value, escaped as RFC 4514 2.4 asks, control characters and
 * octets that are no character as \xx; or NULL, nothing written, for a
 * BMPString or UniversalString that is not well formed. */
static char *put_string_value(char *o, unsigned tag, const unsigned char *s, size_t n) {
    unsigned long c;
    size_t bad;
    if (tag == 0x1e || tag == 0x1c) {
        for (size_t i = 0, size; i < n; i += size) {
            if ((size = next_char(tag, s + i, n - i, &c, &bad)) == 0) return NULL;
        }
    }
    for (size_t i = 0, size; i < n; i += size) {
        size = next_char(tag, s + i, n - i, &c, &bad);
        if (size == 0) {
            o = put_escaped_octets(o, s + i, bad);
            size = bad;
            continue;
        }
        unsigned char utf8[4];
        const size_t length = (size_t)(put_utf8(utf8, c) - utf8);
        if (c < 0x20 || (c >= 0x7f && c < 0xa0)) {
            o = put_escaped_octets(o, utf8, length);
            continue;
        }
        if (c == '"' || c == '+' || c == ',' || c == ';' || c == '<' || c == '>' || c == '\\' ||
            (c == ' ' && (i == 0 || i + size == n)) || (c == '#' && i == 0)) {
            *o++ = '\\';
        }
        o = put(o, (const char *)utf8, length);
    }
    return o;
}

/* The attributes of one RDN, joined by '+'. */
static char *put_rdn(char *o, struct cursor rdn) {
    for (int first = 1; more(&rdn); first = 0) {
        struct cursor ava, type, value;
        need(take(&rdn, 0x30, &ava), "an attribute that is not a SEQUENCE");
        need(take(&ava, 0x06, &type) && more(&ava), "an attribute without its value");
        const unsigned char *element = ava.at;
        const unsigned tag = *ava.at;
        skip_header(&ava, &value);
        need(!more(&ava), "an attribute with more than a type and a value");
        if (!first) *o++ = '+';
        const char *name = short_name(&type);
        o = name != NULL ? put(o, name, strlen(name)) : put_oid(o, &type);
        *o++ = '=';
        char *written = NULL;
        if (name != NULL && is_string(tag)) {
            written = put_string_value(o, tag, value.at, (size_t)(value.end - value.at));
        }
        if (written == NULL) {
            *o++ = '#';
            written = put_hex(o, element, (size_t)(value.end - element));
        }
        o = written;
    }
    return o;
}

enum { MAX_RDNS = 64 };

/* The Name's content rdns as RFC 4514 writes it, the last RDN first, an
 * empty name as "". */
static char *put_name(char *o, struct cursor rdns) {
    struct cursor rdn[MAX_RDNS];
    size_t count = 0;
    while (more(&rdns)) {
        need(count < MAX_RDNS, "a name of more RDNs than the floor keeps");
        need(take(&rdns, 0x31, &rdn[count]), "a name part that is not a SET");
        need(more(&rdn[count]), "an empty name part");
        count++;
    }
    if (count == 0) return PUT(o, "\"\"");
    for (size_t i = count; i-- > 0;) {
        o = put_rdn(o, rdn[i]);
        if (i > 0) *o++ = ',';
    }
    return o;
}

/* ---- locations ---- */

static char *put_ia5(char *o, const struct cursor *s) {
    for (const unsigned char *p = s->at; p < s->end; p++) {
        if (*p == '\\') {
            o = PUT(o, "\\\\");
        } else if (*p >= 0x20 && *p < 0x7f) {
            *o++ = (char)*p;
        } else {
            o = PUT(o, "\\x");
            *o++ = hex_digits[*p >> 4];
            *o++ = hex_digits[*p & 0x0f];
        }
    }
    return o;
}

static char *put_ipv6(char *o, const unsigned char *a) {
    static const unsigned char mapped[12] = {0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0xff, 0xff};
    char text[48];
    if (memcmp(a, mapped, sizeof mapped) == 0) {
        snprintf(text, sizeof text, "::ffff:%u.%u.%u.%u", a[12], a[13], a[14], a[15]);
        return put(o, text, strlen(text));
    }
    unsigned group[8];
    for (size_t i = 0; i < 8; i++) group[i] = (unsigned)a[2 * i] << 8 | a[2 * i + 1];
    int best = -1, best_length = 1;
    for (int i = 0; i < 8;) {
        int j = i;
        while (j < 8 && group[j] == 0) j++;
        if (j - i > best_length) best = i, best_length = j - i;
        i = j > i ? j : i + 1;
    }
    for (int i = 0; i < 8; i++) {
        if (i == best) {
            o = PUT(o, "::");
            i += best_length - 1;
            continue;
        }
        snprintf(text, sizeof text, "%s%x",
                 i == 0 || (best >= 0 && i == best + best_length) ? "" : ":", group[i]);
        o = put(o, text, strlen(text));
    }
    return o;
}

/* One general name as show writes it: URI, DNS, email, IP and DirName, the
 * forms of the benchmark's certificates; the floor stops at the others. */
static char *put_general_name(char *o, struct cursor *names) {
    const unsigned identifier = next_identifier(names);
    struct cursor name;
    skip_header(names, &name);
    switch (identifier) {
        case 0x86: return put_ia5(PUT(o, "URI:"), &name);
        case 0x82: return put_ia5(PUT(o, "DNS:"), &name);
        case 0x81: return put_ia5(PUT(o, "email:"), &name);
        case 0x87: {
            const size_t n = (size_t)(name.end - name.at);
            o = PUT(o, "IP:");
            if (n == 16) return put_ipv6(o, name.at);
            if (n != 4) return put_hex(PUT(o, "#"), name.at, n);
            char text[16];
            snprintf(text, sizeof text, "%u.%u.%u.%u", name.at[0], name.at[1], name.at[2],
                     name.at[3]);
            return put(o, text, strlen(text));
        }
        case 0xa4: {
            struct cursor rdns;
            need(take(&name, 0x30, &rdns) && !more(&name), "a directoryName that is not a Name");
            return put_name(PUT(o, "DirName:"), rdns);
        }
        default: stop(2, "a general name of a form the floor does not write");
    }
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

/* A field read, written once the whole certificate is: RFC 5280's notes on
 * keyUsage need basicConstraints and extendedKeyUsage, which may follow it. */
struct seen_field {
    unsigned long point;
    size_t offset;          /* of the BIT STRING, or of the point of every reason */
    struct cursor bits;     /* the BIT STRING's content; at NULL for every reason */
    struct cursor location; /* fullName's content, or the [1] element; at NULL for none */
    enum field name;
    int critical, relative, has_name, has_issuer;
};

enum { MAX_FIELDS = 64, MAX_FIELD_NOTES = 4 };

/* The certificate being read: its fields, basicConstraints' cA (0 absent,
 * 1 FALSE, 2 TRUE) and extendedKeyUsage's purposes (bit n: id-kp n). */
static const unsigned char *object_start;
static struct seen_field seen[MAX_FIELDS];
static size_t seen_count;
static int ca;
static int has_purposes;
static unsigned purposes;

static struct seen_field *add_field(enum field name, unsigned long point, int critical,
                                    const unsigned char *element, struct cursor bits) {
    need(seen_count < MAX_FIELDS, "more fields than the floor keeps");
    struct seen_field *f = &seen[seen_count++];
    const struct seen_field read = {
        point, (size_t)(element - object_start), bits, {NULL, NULL}, name, critical, 0, 0, 0};
    *f = read;
    return f;
}

/* The BIT STRING content of a field, read as show reads it. */
static void check_bits(struct cursor value) {
    const size_t length = (size_t)(value.end - value.at);
    need(length > 0, "empty: no unused-bits octet");
    const unsigned unused = value.at[0];
    need(unused <= 7, "more than 7 unused bits");
    need(length > 1 || unused == 0, "unused bits but no bit octets");
    need((value.end[-1] & ((1u << unused) - 1)) == 0, "the unused bits are not zero");
    need(length - 1 <= (size_t)INT_MAX / 8, "more bits than a bit number can count");
}

/* DistributionPointName: [0] fullName, or [1] nameRelativeToCRLIssuer. */
static void read_location(struct seen_field *f, struct cursor name) {
    struct cursor inside;
    f->has_name = 1;
    if (next_identifier(&name) == 0xa0) {
        take(&name, 0xa0, &inside);
        need(more(&inside), "a fullName of no general name");
        f->location = inside;
    } else {
        need(next_identifier(&name) == 0xa1, "a distributionPoint of no known form");
        f->location.at = name.at;
        skip_header(&name, &inside);
        f->location.end = name.at;
        f->relative = 1;
    }
    need(!more(&name), "a distributionPoint of more than one name");
}

static void read_point(enum field name, unsigned long number, int critical, struct cursor *points) {
    const unsigned char *element = points->at;
    struct cursor point, dp, bits = {NULL, NULL}, issuer;
    need(take(points, 0x30, &point), "a distribution point that is not a SEQUENCE");
    const int has_name = take(&point, 0xa0, &dp);
    const unsigned char *reasons_element = point.at;
    const int has_reasons = take(&point, 0x81, &bits);
    const int has_issuer = take(&point, 0xa2, &issuer);
    need(!more(&point), "a distribution point with elements out of place");
    if (has_reasons) check_bits(bits);
    struct seen_field *f =
        add_field(name, number, critical, has_reasons ? reasons_element : element, bits);
    f->has_issuer = has_issuer;
    if (has_name) read_location(f, dp);
}

static const unsigned char id_kp[] = {0x2b, 0x06, 0x01, 0x05, 0x05, 0x07, 0x03};

static void read_extension(int name, int critical, struct cursor value) {
    check_one(value, 1);
    struct cursor c = value, inside, skipped;
    const unsigned char *element = c.at;
    switch (name) {
        case KEY_USAGE:
        case NS_CERT_TYPE:
            need(take(&c, 0x03, &inside), "not a BIT STRING");
            check_bits(inside);
            add_field((enum field)name, 0, critical, element, inside);
            return;
        case CRL_DISTRIBUTION_POINTS:
        case FRESHEST_CRL:
            need(take(&c, 0x30, &inside), "not a SEQUENCE of distribution points");
            need(more(&inside), "no distribution points");
            for (unsigned long number = 1; more(&inside); number++) {
                read_point((enum field)name, number, critical, &inside);
            }
            return;
        case ISSUING_POINT: stop(2, "an issuingDistributionPoint in a certificate");
        case 'b': /* basicConstraints */
            need(take(&c, 0x30, &inside), "a basicConstraints that is not a SEQUENCE");
            ca = 1;
            if (take(&inside, 0x01, &skipped)) {
                need(skipped.end - skipped.at == 1 && skipped.at[0] == 0xff,
                     "a cA other than ff, which show notes");
                ca = 2;
            }
            if (take(&inside, 0x02, &skipped)) {
                check_integer(&skipped);
                need(!(skipped.at[0] & 0x80), "a negative pathLenConstraint");
            }
            need(!more(&inside), "a basicConstraints with elements out of place");
            return;
        case 'e': /* extendedKeyUsage */
            need(take(&c, 0x30, &inside) && more(&inside), "an extendedKeyUsage of no purpose");
            has_purposes = 1;
            while (more(&inside)) {
                need(take(&inside, 0x06, &skipped), "a key purpose that is not an OID");
                if (skipped.end - skipped.at == sizeof id_kp + 1 &&
                    memcmp(skipped.at, id_kp, sizeof id_kp) == 0 && skipped.at[sizeof id_kp] < 32) {
                    purposes |= 1u << skipped.at[sizeof id_kp];
                }
            }
            return;
    }
}

/* Which field or context extension an extension's OID names, or -1. */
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
            case 0x13: return 'b';
            case 0x25: return 'e';
            default: return -1;
        }
    }
    if (n == sizeof ns_cert_type && memcmp(id->at, ns_cert_type, n) == 0) return NS_CERT_TYPE;
    return -1;
}

/* A bit of `at most 32` for each extension read, to find the repeated. */
static unsigned seen_bit(int name) { return 1u << (name < 8 ? name : name == 'b' ? 8 : 9); }

static void read_extensions(struct cursor list) {
    unsigned read = 0;
    while (more(&list)) {
        struct cursor extension, id, critical, value;
        need(take(&list, 0x30, &extension), "an extension that is not a SEQUENCE");
        need(take(&extension, 0x06, &id), "an extension without its identifier");
        int is_critical = 0;
        if (take(&extension, 0x01, &critical)) {
            need(critical.end - critical.at == 1 && critical.at[0] == 0xff,
                 "a BOOLEAN other than ff, which show notes");
            is_critical = 1;
        }
        need(take(&extension, 0x04, &value), "an extension without its value");
        need(!more(&extension), "more than an extension holds");
        const int name = field_of(&id);
        if (name < 0) continue;
        need(!(read & seen_bit(name)), "an extension that appears twice");
        read |= seen_bit(name);
        read_extension(name, is_critical, value);
    }
}

/* ---- writing a field ---- */

static char *line_out;

/* RFC 5280's notes, in the order show gives them. */
static const char key_cert_sign_without_ca[] =
    "keyCertSign set while basicConstraints' cA is not (RFC 5280 4.2.1.3, 4.2.1.9: keyCertSign "
    "MUST NOT be asserted unless cA is)";
static const char ca_without_key_cert_sign[] =
    "cA asserted and keyUsage without keyCertSign (RFC 5280 6.1.4 (n): such a key cannot "
    "certify)";
static const char no_bit_set[] =
    "no bit set (RFC 5280 4.2.1.3: when keyUsage appears, at least one of its bits MUST be set)";
static const char only_without_agreement[] =
    "encipherOnly or decipherOnly without keyAgreement (RFC 5280 4.2.1.3: their meaning is "
    "undefined without keyAgreement)";
static const char not_critical[] =
    "keyUsage not marked critical (RFC 5280 4.2.1.3: conforming CAs SHOULD mark it critical)";
static const char reasons_alone[] =
    "a distribution point with neither distributionPoint nor cRLIssuer (RFC 5280 4.2.1.13: it "
    "MUST NOT consist of only the reasons field)";
static const struct {
    unsigned arc;    /* of id-kp */
    unsigned usages; /* bit n: keyUsage's bit n */
    const char *note;
} purpose_rules[] = {
    {1, 0x015,
     "extendedKeyUsage serverAuth with none of its key usages (RFC 5280 4.2.1.12: "
     "digitalSignature, keyEncipherment or keyAgreement)"},
    {2, 0x011,
     "extendedKeyUsage clientAuth with none of its key usages (RFC 5280 4.2.1.12: "
     "digitalSignature and/or keyAgreement)"},
    {3, 0x001,
     "extendedKeyUsage codeSigning with none of its key usages (RFC 5280 4.2.1.12: "
     "digitalSignature)"},
    {4, 0x017,
     "extendedKeyUsage emailProtection with none of its key usages (RFC 5280 4.2.1.12: "
     "digitalSignature, nonRepudiation, and/or (keyEncipherment or keyAgreement))"},
    {8, 0x003,
     "extendedKeyUsage timeStamping with none of its key usages (RFC 5280 4.2.1.12: "
     "digitalSignature and/or nonRepudiation)"},
    {9, 0x003,
     "extendedKeyUsage OCSPSigning with none of its key usages (RFC 5280 4.2.1.12: "
     "digitalSignature and/or nonRepudiation)"},
};

/* The notes of a field into notes[], how many there are returned. */
static size_t notes_of(const struct seen_field *f, const char **notes) {
    size_t count = 0;
    if (f->name == CRL_DISTRIBUTION_POINTS || f->name == FRESHEST_CRL) {
        if (!f->has_name && !f->has_issuer) notes[count++] = reasons_alone;
        return count;
    }
    if (f->name != KEY_USAGE) return 0;
    unsigned usages = 0; /* bits 0 to 8, and bit 9 for any later one */
    for (const unsigned char *p = f->bits.at + 1; p < f->bits.end; p++) {
        for (unsigned k = 0; k < 8; k++) {
            const size_t n = 8 * (size_t)(p - f->bits.at - 1) + k;
            if (*p & (0x80u >> k)) usages |= 1u << (n <= 8 ? n : 9);
        }
    }
    const int certifies = (usages & 1u << 5) != 0;
    if (certifies && ca != 2) notes[count++] = key_cert_sign_without_ca;
    if (!certifies && ca == 2) notes[count++] = ca_without_key_cert_sign;
    if (usages == 0) {
        notes[count++] = no_bit_set;
    } else if ((usages & (1u << 7 | 1u << 8)) != 0 && (usages & 1u << 4) == 0) {
        notes[count++] = only_without_agreement;
    }
    if (!f->critical) notes[count++] = not_critical;
    if (!has_purposes) return count;
    for (size_t i = 0; i < sizeof purpose_rules / sizeof purpose_rules[0]; i++) {
        if ((purposes & 1u << purpose_rules[i].arc) && (usages & purpose_rules[i].usages) == 0) {
            notes[count++] = purpose_rules[i].note;
        }
    }
    return count;
}

static void put_notes(const struct seen_field *f) {
    const char *notes[16];
    const size_t count = notes_of(f, notes);
    if (count == 0) return;
    line_out = PUT(line_out, ",\"notes\":[");
    for (size_t i = 0; i < count && i < MAX_FIELD_NOTES; i++) {
        if (i > 0) *line_out++ = ',';
        line_out = PUT(line_out, "{\"offset\":");
        line_out = put_number(line_out, f->offset);
        if (f->name == KEY_USAGE) {
            line_out = PUT(line_out, ",\"part\":\"extension keyUsage\",\"note\":\"");
        } else {
            line_out = PUT(line_out, ",\"part\":\"distribution point ");
            line_out = put_number(line_out, f->point);
            line_out = PUT(line_out, "\",\"note\":\"");
        }
        line_out = put(line_out, notes[i], strlen(notes[i]));
        line_out = PUT(line_out, "\"}");
    }
    *line_out++ = ']';
    if (count > MAX_FIELD_NOTES) {
        line_out = PUT(line_out, ",\"more_notes\":");
        line_out = put_number(line_out, count - MAX_FIELD_NOTES);
    }
}

/* A name written into scratch, then put as a JSON string. */
static unsigned char *scratch;
static size_t scratch_capacity;

static void put_json_of_scratch(char *written) {
    line_out = put_json_string(line_out, scratch, (size_t)((unsigned char *)written - scratch));
}

static void put_location(const struct seen_field *f) {
    if (f->location.at == NULL) return;
    line_out = PUT(line_out, ",\"location\":[");
    if (f->relative) {
        struct cursor c = f->location, rdn;
        skip_header(&c, &rdn);
        char *o = PUT((char *)scratch, "RDN:");
        put_json_of_scratch(more(&rdn) ? put_rdn(o, rdn) : PUT(o, "\"\""));
    } else {
        struct cursor names = f->location;
        for (int first = 1; more(&names); first = 0) {
            if (!first) *line_out++ = ',';
            put_json_of_scratch(put_general_name((char *)scratch, &names));
        }
    }
    *line_out++ = ']';
}

static void put_field(const struct seen_field *f, int first_field) {
    if (!first_field) *line_out++ = ',';
    line_out = put(line_out, fields[f->name].json, strlen(fields[f->name].json));
    if (f->point > 0) {
        line_out = PUT(line_out, ",\"point\":");
        line_out = put_number(line_out, f->point);
    }
    line_out =
        f->critical ? PUT(line_out, ",\"critical\":true") : PUT(line_out, ",\"critical\":false");
    put_location(f);
    if (f->bits.at == NULL) {
        line_out = PUT(line_out, ",\"all_reasons\":true");
    } else {
        const unsigned char *bits = f->bits.at + 1;
        const size_t octets = (size_t)(f->bits.end - bits);
        line_out = PUT(line_out, ",\"value\":\"");
        line_out = put_hex(line_out, f->bits.at, octets + 1);
        line_out = PUT(line_out, "\",\"bits\":[");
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
        for (const struct named_bit *e = fields[f->name].table; e->json != NULL; e++) {
            if (e->bit / 8 >= octets || !(bits[e->bit / 8] & (0x80u >> (e->bit % 8)))) continue;
            if (!first) *line_out++ = ',';
            first = 0;
            line_out = put(line_out, e->json, strlen(e->json));
        }
        *line_out++ = ']';
    }
    put_notes(f);
    *line_out++ = '}';
}

/* ---- a certificate ---- */

static const char *file_json; /* the file's name as a JSON string */
static size_t file_json_length;
static unsigned long current_line;

static void put_json_name(const char *key, size_t key_length, struct cursor rdns) {
    line_out = put(line_out, key, key_length);
    put_json_of_scratch(put_name((char *)scratch, rdns));
}

static void show_certificate(const unsigned char *der, size_t length) {
    const struct cursor object = {der, der + length};
    check_one(object, 0);
    /* The most a certificate's line can take: 12 bytes an octet of a name
     * or location (6 as RFC 4514 escapes it, twice that quoted for JSON),
     * 2 of the serial, the keys and notes of a field, which takes 8 octets
     * or more. */
    line_out = out_room(192 * length + file_json_length + 256);
    if (scratch_capacity < 8 * length + 64) {
        free(scratch);
        scratch_capacity = 8 * length + 64;
        scratch = malloc(scratch_capacity);
        if (scratch == NULL) stop(1, "out of memory");
    }
    object_start = der;
    seen_count = 0;
    ca = 0;
    has_purposes = 0;
    purposes = 0;
    struct cursor all = object, certificate, tbs, part, serial, issuer, subject, list;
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
    need(take(&tbs, 0x30, &issuer), "no issuer");
    need(take(&tbs, 0x30, &part), "no validity");
    need(take(&tbs, 0x30, &subject), "no subject");
    need(take(&tbs, 0x30, &part), "no subject public key");
    take(&tbs, 0x81, &part);
    take(&tbs, 0x82, &part);
    if (take(&tbs, 0xa3, &part)) {
        need(take(&part, 0x30, &list), "extensions that are not a SEQUENCE");
        need(!more(&part), "more than the extensions");
        read_extensions(list);
    }
    need(!more(&tbs), "more than a certificate holds");
    need(take(&certificate, 0x30, &part), "no signature algorithm");
    need(take(&certificate, 0x03, &part), "no signature");
    need(!more(&certificate), "more than a signed object holds");

    line_out = PUT(line_out, "{\"file\":");
    line_out = put(line_out, file_json, file_json_length);
    line_out = PUT(line_out, ",\"line\":");
    line_out = put_number(line_out, current_line);
    line_out = PUT(line_out, ",\"index\":");
    line_out = put_number(line_out, current_index);
    line_out = PUT(line_out, ",\"kind\":\"certificate\",\"serial\":\"");
    line_out = put_hex(line_out, serial.at, (size_t)(serial.end - serial.at));
    *line_out++ = '"';
    put_json_name(",\"subject\":", 11, subject);
    put_json_name(",\"issuer\":", 10, issuer);
    line_out = ca == 2 ? PUT(line_out, ",\"ca\":true,\"fields\":[")
                       : PUT(line_out, ",\"ca\":false,\"fields\":[");
    for (size_t i = 0; i < seen_count; i++) put_field(&seen[i], i == 0);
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
 * returns where the line after it starts, *lines the lines it took, or NULL
 * when the input ends first and more may come. */
static const unsigned char *decode_block(const unsigned char *p, const unsigned char *end, int eof,
                                         unsigned char *der, size_t *der_length,
                                         unsigned long *lines) {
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
            ++*lines;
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
            ++*lines;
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
    unsigned long line_number = 1; /* of the line at `at` */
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
            line_number++;
            continue;
        }
        need(!is_other_object(line, line_end), "an object other than a certificate");
        if (!line_is(line, line_end, "-----BEGIN CERTIFICATE-----")) {
            at = (size_t)(next - in);
            line_number++;
            continue;
        }
        current_index++;
        size_t der_length = 0;
        unsigned long lines = 1;
        const unsigned char *after = decode_block(next, end, eof, der, &der_length, &lines);
        if (after == NULL) {
            current_index--;
            refill(fd, at, &length, &eof);
            at = 0;
            continue;
        }
        current_line = line_number;
        line_number += lines;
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
