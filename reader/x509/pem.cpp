/* The reader of PEM blocks and DER objects declared in pem.h. */
#include "x509/pem.h"

#include <stdarg.h>
#include <stdint.h>
#include <stdlib.h>
#include <string.h>

#include "der/der.h"

enum { CHUNK_SIZE = 64 * 1024, FIRST_DER_CAPACITY = 4096, MAX_PASSED_LABELS = 8 };

/* How far into its first line a DER file's start is looked at for text: a
 * DER object's octets stop being text within the first few. */
enum { LINE_LOOK = 256 };

/* The octets a DER object's header is first read from (its tag and length
 * fit), the window then doubling until the object is all there. */
enum { FIRST_DER_LOOK = 16 };

static const char begin_mark[] = "-----BEGIN ", end_mark[] = "-----END ", dashes[] = "-----";
enum { MARK_LENGTH = sizeof begin_mark - 1, DASHES = sizeof dashes - 1 };

static const char not_text[] =
    "bytes that are not text between PEM blocks (text is UTF-8 without control characters "
    "other than tab, CR and LF)";
static const char stray_end[] =
    "an END line with no BEGIN line (RFC 7468 2: an END line closes the block its BEGIN line "
    "opens)";

static const struct {
    const char *label;
    enum pem_label kind;
} labels[] = {
    {"CERTIFICATE", PEM_CERTIFICATE},
    {"X509 CRL", PEM_CRL},
    {"CERTIFICATE REQUEST", PEM_REQUEST},
    {"NEW CERTIFICATE REQUEST", PEM_REQUEST},
    {"PKCS7", PEM_PKCS7},
};

static enum pem_result say(struct pem_reader *r, enum pem_result result, const char *format,
                           va_list args) PRINTF_FORMAT(3, 0);

static enum pem_result say(struct pem_reader *r, enum pem_result result, const char *format,
                           va_list args) {
    vsnprintf(r->why, sizeof r->why, format, args);
    return result;
}

static enum pem_result bad(struct pem_reader *r, const char *format, ...) PRINTF_FORMAT(2, 3);

static enum pem_result bad(struct pem_reader *r, const char *format, ...) {
    va_list args;
    va_start(args, format);
    const enum pem_result result = say(r, PEM_BAD, format, args);
    va_end(args);
    return result;
}

static enum pem_result note(struct pem_reader *r, unsigned long line, const char *why) {
    r->line = line;
    snprintf(r->why, sizeof r->why, "%s", why);
    return PEM_NOTE;
}

/* ---- the window ---- */

/* Reads a chunk more of the file into the window after what it holds, first
 * moving that to its start, and growing the window when the chunk does not
 * fit. The reads are whole chunks: stdio passes a read of a multiple of its
 * buffer straight to the file, and splits any other into two reads and a
 * copy. Returns 0 when memory ran out. */
static int read_more(struct pem_reader *r) {
    if (r->eof) return 1;
    const size_t held = r->chunk_end - r->chunk_at;
    memmove(r->chunk, r->chunk + r->chunk_at, held);
    r->chunk_at = 0;
    r->chunk_end = held;
    if (r->chunk_capacity - held < CHUNK_SIZE) {
        const size_t capacity = r->chunk_capacity > 0 ? 2 * r->chunk_capacity : size_t{CHUNK_SIZE};
        unsigned char *grown = capacity < r->chunk_capacity ? NULL : static_cast<unsigned char *>(realloc(r->chunk, capacity));
        if (grown == NULL) {
            r->out_of_memory = 1;
            return 0;
        }
        r->chunk = grown;
        r->chunk_capacity = capacity;
    }
    const size_t read = fread(r->chunk + r->chunk_end, 1, CHUNK_SIZE, r->in);
    r->chunk_end += read;
    if (read < CHUNK_SIZE) {
        r->eof = 1;
        r->read_error = ferror(r->in) != 0;
    }
    return 1;
}

static size_t at_hand(const struct pem_reader *r) { return r->chunk_end - r->chunk_at; }

static size_t at_most(size_t n, size_t limit) { return n < limit ? n : limit; }

/* At least n octets at hand, unless the file ends first or memory runs
 * out. */
static void ensure(struct pem_reader *r, size_t n) {
    while (at_hand(r) < n && !r->eof && read_more(r)) {
    }
}

/* The next byte, or -1 at the end of the file, on a read error or when
 * memory ran out. */
static inline int next_byte(struct pem_reader *r) {
    if (r->chunk_at == r->chunk_end && (!read_more(r) || r->chunk_at == r->chunk_end)) return -1;
    const int c = r->chunk[r->chunk_at++];
    if (c == '\n') r->lines_read++;
    return c;
}

/* The byte read next, or -1 as next_byte. */
static int peek(struct pem_reader *r) {
    ensure(r, 1);
    return at_hand(r) > 0 ? r->chunk[r->chunk_at] : -1;
}

/* Passes over n octets at hand, counting their line feeds. */
static void advance(struct pem_reader *r, size_t n) {
    const unsigned char *p = r->chunk + r->chunk_at, *const end = p + n;
    while ((p = static_cast<const unsigned char *>(memchr(p, '\n', (size_t)(end - p)))) != NULL) {
        r->lines_read++;
        p++;
    }
    r->chunk_at += n;
}

static int is_blank(int c) { return c == ' ' || c == '\t' || c == '\r' || c == '\v' || c == '\f'; }

static void skip_line(struct pem_reader *r) {
    int c;
    while ((c = next_byte(r)) >= 0 && c != '\n') {
    }
}

/* ---- text ---- */

/*
 * The length of the character at p[0..n), n > 0, and in *text whether it is
 * text: UTF-8, and no control character but tab, CR and LF (C1 controls
 * included). A byte sequence that is not UTF-8 is no text, its maximal
 * ill-formed part counted as one.
 */
static size_t text_char(const unsigned char *p, size_t n, int *text) {
    if (*p < 0x80) {
        *text = (*p >= 0x20 && *p != 0x7f) || *p == '\t' || *p == '\r' || *p == '\n';
        return 1;
    }
    unsigned long code_point = 0;
    size_t ill_formed = 0;
    const size_t length = text_utf8_char(p, n, &code_point, &ill_formed);
    *text = length > 0 && code_point > 0x9f;
    return length > 0 ? length : ill_formed;
}

/* Whether the line from p on, of which n octets are at hand, is text as far
 * as it goes there. */
static int line_is_text(const unsigned char *p, size_t n) {
    for (size_t at = 0; at < n && p[at] != '\n';) {
        int text;
        at += text_char(p + at, n - at, &text);
        if (!text) return 0;
    }
    return 1;
}

/* ---- boundary lines ---- */

enum boundary { NOT_BOUNDARY, BEGIN_LINE, END_LINE };

/*
 * The boundary at the window's position, "-----BEGIN LABEL-----" or
 * "-----END LABEL-----" (a label of at most PEM_LABEL_SIZE - 1 bytes, none
 * a line end or NUL), read up to its closing dashes, its label into label;
 * or NOT_BOUNDARY, nothing read.
 */
static enum boundary read_boundary(struct pem_reader *r, char label[PEM_LABEL_SIZE]) {
    ensure(r, size_t{MARK_LENGTH} + size_t{PEM_LABEL_SIZE} + size_t{DASHES});
    const unsigned char *const p = r->chunk + r->chunk_at, *const end = p + at_hand(r);
    const size_t have = at_hand(r);
    enum boundary kind = NOT_BOUNDARY;
    size_t mark = 0;
    if (have >= MARK_LENGTH && memcmp(p, begin_mark, MARK_LENGTH) == 0) {
        kind = BEGIN_LINE;
        mark = MARK_LENGTH;
    } else if (have >= sizeof end_mark - 1 && memcmp(p, end_mark, sizeof end_mark - 1) == 0) {
        kind = END_LINE;
        mark = sizeof end_mark - 1;
    } else {
        return NOT_BOUNDARY;
    }
    const unsigned char *const l = p + mark;
    for (size_t n = 0; n < PEM_LABEL_SIZE && l + n < end; n++) {
        if ((size_t)(end - (l + n)) >= DASHES && memcmp(l + n, dashes, DASHES) == 0) {
            memcpy(label, l, n);
            label[n] = '\0';
            r->chunk_at += mark + n + DASHES; /* no line feed among them */
            return kind;
        }
        if (l[n] == '\n' || l[n] == '\r' || l[n] == '\0') break;
    }
    return NOT_BOUNDARY;
}

/* After a BEGIN line's dashes: blanks, then the line's end. Returns 1 when
 * so; else passes over the rest of the line and returns 0. */
static int begin_line_ends(struct pem_reader *r) {
    int c;
    while ((c = peek(r)) >= 0 && is_blank(c)) r->chunk_at++;
    if (c < 0) return 1;
    skip_line(r);
    return c == '\n';
}

static void keep_pending(struct pem_reader *r, const char *label, unsigned long line) {
    memcpy(r->pending_label, label, PEM_LABEL_SIZE);
    r->pending_line = line;
}

/* Passes over the rest of a block, from a line's start: to its END line
 * (of any label; what follows its dashes is text between blocks), or to a
 * BEGIN line, which starts the next block, or to the file's end. */
static void skip_block(struct pem_reader *r) {
    for (;;) {
        int c;
        while ((c = peek(r)) >= 0 && is_blank(c)) r->chunk_at++;
        if (c < 0) return;
        if (c == '-') {
            const unsigned long line = r->lines_read + 1;
            char label[PEM_LABEL_SIZE];
            switch (read_boundary(r, label)) {
                case END_LINE: return;
                case BEGIN_LINE: keep_pending(r, label, line); return;
                case NOT_BOUNDARY: break;
            }
        }
        skip_line(r);
    }
}

static void note_passed_label(struct pem_reader *r, const char *label) {
    if (r->passed_count > MAX_PASSED_LABELS) return;
    /* each label once: look for it between the separators */
    const char *at = r->passed.data;
    const size_t length = strlen(label);
    while (at != NULL && *at != '\0') {
        const char *comma = strstr(at, ", ");
        const size_t here = comma != NULL ? (size_t)(comma - at) : strlen(at);
        if (here == length && memcmp(at, label, length) == 0) return;
        at = comma != NULL ? comma + 2 : NULL;
    }
    if (r->passed_count == MAX_PASSED_LABELS) {
        text_puts(&r->passed, ", ...");
    } else {
        if (r->passed_count > 0) text_puts(&r->passed, ", ");
        text_puts(&r->passed, label);
    }
    r->passed_count++;
}

/* ---- blocks ---- */

/* Room for length more octets of DER. */
static int der_reserve(struct pem_reader *r, size_t length) {
    if (r->der_capacity - r->der_length >= length) return 1;
    size_t capacity = r->der_capacity > 0 ? r->der_capacity : size_t{FIRST_DER_CAPACITY};
    while (capacity - r->der_length < length) {
        if (capacity > SIZE_MAX / 2) return 0;
        capacity *= 2;
    }
    unsigned char *grown = static_cast<unsigned char *>(realloc(r->der, capacity));
    if (grown == NULL) return 0;
    r->der = grown;
    r->der_capacity = capacity;
    return 1;
}

static int der_append(struct pem_reader *r, const unsigned char *bytes, size_t length) {
    if (!der_reserve(r, length)) return 0;
    memcpy(r->der + r->der_length, bytes, length);
    r->der_length += length;
    return 1;
}

static int base64_value(int c) {
    if (c >= 'A' && c <= 'Z') return c - 'A';
    if (c >= 'a' && c <= 'z') return c - 'a' + 26;
    if (c >= '0' && c <= '9') return c - '0' + 52;
    if (c == '+') return 62;
    if (c == '/') return 63;
    return -1;
}

/* A block that cannot be read, found inside its body: why, and the rest of
 * the block passed over. */
static enum pem_result bad_body(struct pem_reader *r, const char *format, ...) PRINTF_FORMAT(2, 3);

static enum pem_result bad_body(struct pem_reader *r, const char *format, ...) {
    va_list args;
    va_start(args, format);
    const enum pem_result result = say(r, PEM_BAD, format, args);
    va_end(args);
    skip_block(r);
    return result;
}

/* Decodes the body of a block whose BEGIN line named r->label_text, up to
 * and including its END line's dashes; the BEGIN line went on after its
 * own dashes when begin_trailed. */
static enum pem_result read_block(struct pem_reader *r, int begin_trailed) {
    const char *const label = r->label_text;
    r->der_length = 0;
    unsigned long quantum = 0;
    int digits = 0, padding = 0, done = 0, line_start = 1;
    for (;;) {
        /* The run of base64 digits in the chunk, decoded in place; anything
         * else goes byte by byte below. */
        if (!padding && !done && r->chunk_at < r->chunk_end) {
            if (!der_reserve(r, (r->chunk_end - r->chunk_at) / 4 * 3 + 3)) return PEM_NO_MEMORY;
            const unsigned char *p = r->chunk + r->chunk_at, *const end = r->chunk + r->chunk_end;
            unsigned char *out = r->der + r->der_length;
            /* Whole quanta four characters a step; a quantum split by a
             * line end is finished by the byte loop after it. */
            if (digits == 0) {
                for (; end - p >= 4; p += 4) {
                    const unsigned a = r->base64[p[0]], b = r->base64[p[1]], c = r->base64[p[2]],
                                   d = r->base64[p[3]];
                    if ((a | b | c | d) > 63) break;
                    const unsigned long q = (unsigned long)a << 18 | b << 12 | c << 6 | d;
                    out[0] = (unsigned char)(q >> 16);
                    out[1] = (unsigned char)(q >> 8);
                    out[2] = (unsigned char)q;
                    out += 3;
                }
            }
            for (; p < end; p++) {
                const unsigned value = r->base64[*p];
                if (value > 63) break;
                quantum |= (unsigned long)value << (18 - 6 * digits);
                if (++digits == 4) {
                    out[0] = (unsigned char)(quantum >> 16);
                    out[1] = (unsigned char)(quantum >> 8);
                    out[2] = (unsigned char)quantum;
                    out += 3;
                    quantum = 0;
                    digits = 0;
                }
            }
            if (p != r->chunk + r->chunk_at) line_start = 0;
            r->der_length = (size_t)(out - r->der);
            r->chunk_at = (size_t)(p - r->chunk);
        }
        const unsigned long line = r->lines_read + 1; /* of the byte read next */
        const int c = next_byte(r);
        if (c < 0) {
            if (r->out_of_memory) return PEM_NO_MEMORY;
            if (r->read_error) return PEM_READ_ERROR;
            return bad(r, "the block has no END line");
        }
        if (c == '\n') {
            line_start = 1;
            continue;
        }
        if (is_blank(c)) continue;
        if (c == '-' && line_start) {
            char found[PEM_LABEL_SIZE];
            r->chunk_at--; /* the dash, read again as the boundary's */
            switch (read_boundary(r, found)) {
                case END_LINE: break;
                case BEGIN_LINE:
                    keep_pending(r, found, line);
                    return bad(r, "the block has no END line before the next BEGIN line");
                case NOT_BOUNDARY:
                    skip_line(r);
                    return bad_body(r, "a line of dashes that is not an END line (line %lu)", line);
            }
            if (strcmp(found, label) != 0) {
                return bad(r, "the END line's label is \"%.40s\", not \"%s\"", found, label);
            }
            if (begin_trailed) return bad(r, "the BEGIN line goes on after its dashes");
            if (digits != 0) return bad(r, "the base64 text stops inside a quantum");
            if (r->der_length == 0) return bad(r, "the block is empty");
            return PEM_OBJECT;
        }
        line_start = 0;
        if (c == '=') {
            if (digits < 2) {
                skip_line(r);
                return bad_body(r, "padding where a base64 digit belongs (line %lu)", line);
            }
            padding++;
        } else {
            const int value = base64_value(c);
            if (value < 0) {
                skip_line(r);
                if (c > 0x20 && c < 0x7f) {
                    return bad_body(r, "'%c' is not a base64 character (line %lu)", c, line);
                }
                return bad_body(r, "byte 0x%02x is not a base64 character (line %lu)", c, line);
            }
            if (padding > 0 || done) {
                skip_line(r);
                return bad_body(r, "base64 text after the padding (line %lu)", line);
            }
            quantum |= (unsigned long)value << (18 - 6 * digits);
        }
        if (++digits < 4) continue;
        const unsigned char octets[3] = {(unsigned char)(quantum >> 16),
                                         (unsigned char)(quantum >> 8), (unsigned char)quantum};
        const size_t kept = 3 - (size_t)padding;
        for (size_t i = kept; i < 3; i++) {
            if (octets[i] != 0) {
                skip_line(r);
                return bad_body(r, "the bits after the last octet are not zero (line %lu)", line);
            }
        }
        if (!der_append(r, octets, kept)) return PEM_NO_MEMORY;
        done = padding > 0;
        quantum = 0;
        digits = 0;
    }
}

static int known_label(const char *label, enum pem_label *kind) {
    for (size_t i = 0; i < sizeof labels / sizeof labels[0]; i++) {
        if (strcmp(labels[i].label, label) == 0) {
            *kind = labels[i].kind;
            return 1;
        }
    }
    return 0;
}

/* The block whose BEGIN line, at `line`, was read up to its dashes: read
 * when its label is one the tool reads (returns 1 with *result), else
 * passed over (returns 0). */
static int begin_block(struct pem_reader *r, const char *label, unsigned long line,
                       enum pem_result *result) {
    const int trailed = !begin_line_ends(r);
    r->noted_binary = 0;
    if (!known_label(label, &r->label)) {
        note_passed_label(r, label);
        skip_block(r);
        return 0;
    }
    r->line = line;
    memcpy(r->label_text, label, PEM_LABEL_SIZE);
    *result = read_block(r, trailed);
    return 1;
}

/* ---- DER objects ---- */

/* Whether a BEGIN line starts at a line's start in p[0..n). */
static int holds_begin_line(const unsigned char *p, size_t n) {
    for (const unsigned char *at = p, *end = p + n;
         (at = static_cast<const unsigned char *>(memchr(at, '\n', (size_t)(end - at)))) != NULL; at++) {
        if ((size_t)(end - at) > MARK_LENGTH && memcmp(at + 1, begin_mark, MARK_LENGTH) == 0) {
            return 1;
        }
    }
    return 0;
}

/*
 * The octets of the BER element at the window's position, reading on as far
 * as it goes; NULL, or why its octets are none (as der_read_ber says) when
 * the file ends first or they are not one. Among text, an element that
 * would reach over a BEGIN line is none, so that reading on for it stops
 * there, and no block is taken for its content.
 */
static const char *der_extent(struct pem_reader *r, size_t *size, int among_text) {
    size_t looked = 0; /* octets looked through for a BEGIN line */
    for (size_t want = FIRST_DER_LOOK;; want = want > SIZE_MAX / 2 ? SIZE_MAX : 2 * want) {
        ensure(r, want);
        const unsigned char *at = r->chunk + r->chunk_at;
        struct der_tlv element;
        const char *ber;
        const char *why = der_read_ber(&at, r->chunk + r->chunk_end, &element, &ber);
        /* the octets that lie inside the element: all those at hand while
         * it goes on past them */
        const size_t inside = why == NULL ? der_size(&element) : at_hand(r);
        if (among_text && looked < inside &&
            holds_begin_line(r->chunk + r->chunk_at + looked, inside - looked)) {
            return "a BEGIN line inside";
        }
        if (why == NULL) {
            *size = inside;
            return NULL;
        }
        if (!der_is_cut_short(why) || at_hand(r) < want) return why;
        looked = inside > MARK_LENGTH ? inside - MARK_LENGTH : 0;
    }
}

/*
 * Whether a DER object may start at the window's position: on a line that
 * is not text from there on, a SEQUENCE (or in a DER file a SET too, for
 * the caller to refuse) whose header reads. One among text must also be all
 * there (der_among_text).
 */
static int starts_der(struct pem_reader *r, int sequence) {
    ensure(r, LINE_LOOK);
    const unsigned char *p = r->chunk + r->chunk_at;
    const size_t have = at_hand(r);
    if (have == 0 || (p[0] != DER_SEQUENCE && (sequence || p[0] != DER_SET)) ||
        line_is_text(p, at_most(have, LINE_LOOK))) {
        return 0;
    }
    const unsigned char *at = p;
    struct der_tlv element;
    const char *ber;
    const char *why = der_read_ber(&at, p + at_most(have, FIRST_DER_LOOK), &element, &ber);
    return why == NULL || der_is_cut_short(why);
}

/*
 * Whether the rest of the file, from the window's position, is one BER
 * element, a SEQUENCE or SET, to its last octet: a DER object even when its
 * first line is text, as a short one's is ("0\n" opens a SEQUENCE of 10
 * octets). The element is read to its end and one octet more at most.
 */
static int rest_is_one_element(struct pem_reader *r) {
    ensure(r, 1);
    if (at_hand(r) == 0) return 0;
    const unsigned char first = r->chunk[r->chunk_at];
    size_t size = 0;
    if ((first != DER_SEQUENCE && first != DER_SET) || der_extent(r, &size, 0) != NULL) return 0;
    ensure(r, size + 1);
    return at_hand(r) == size;
}

/* Whether a DER file's next object starts at the window's position. */
static int der_file_goes_on(struct pem_reader *r) {
    return starts_der(r, 0) || rest_is_one_element(r);
}

/* Whether a DER object stands among text at the window's position, all
 * there; *size is its octets. */
static int der_among_text(struct pem_reader *r, size_t *size) {
    return starts_der(r, 1) && der_extent(r, size, 1) == NULL;
}

/* Offers the n octets at the window's position as a DER object; they are
 * passed over by the next call, unless rejected. */
static enum pem_result offer_der(struct pem_reader *r, size_t n, int among_text) {
    r->label = PEM_DER;
    r->label_text[0] = '\0';
    r->line = among_text ? r->lines_read + 1 : 0;
    r->der_among_text = among_text;
    r->der_length = 0;
    if (!der_append(r, r->chunk + r->chunk_at, n)) return PEM_NO_MEMORY;
    r->der_offered = n;
    r->rejected = 0;
    return PEM_OBJECT;
}

/* The next object of a DER file: all the octets to the file's end when
 * they are no BER element, for the caller to say why. */
static enum pem_result next_der_file_object(struct pem_reader *r) {
    size_t size = 0;
    if (der_extent(r, &size, 0) != NULL) {
        ensure(r, SIZE_MAX);
        size = at_hand(r);
    }
    if (r->out_of_memory) return PEM_NO_MEMORY;
    if (r->read_error) return PEM_READ_ERROR;
    return offer_der(r, size, 0);
}

/* Passes over the DER object offered last: the whole of it, or its first
 * octet, to read the rest as text, when it was rejected. */
static void pass_offered(struct pem_reader *r) {
    if (r->der_offered == 0) return;
    const int rejected = r->rejected;
    advance(r, rejected ? 1 : r->der_offered);
    r->der_offered = 0;
    if (rejected) return;
    r->noted_binary = 0;
    if (r->in_der_file) r->in_der_file = der_file_goes_on(r);
}

void pem_reject(struct pem_reader *r) { r->rejected = 1; }

/* ---- the file ---- */

static int start(struct pem_reader *r) {
    static const unsigned char byte_order_mark[] = {0xef, 0xbb, 0xbf};
    r->started = 1;
    r->chunk = static_cast<unsigned char *>(malloc(CHUNK_SIZE));
    if (r->chunk == NULL) return 0;
    r->chunk_capacity = CHUNK_SIZE;
    for (int c = 0; c < 256; c++) {
        const int value = base64_value(c);
        r->base64[c] = value < 0 ? 0xff : (unsigned char)value;
    }
    ensure(r, LINE_LOOK);
    r->empty = at_hand(r) == 0;
    if (at_hand(r) >= sizeof byte_order_mark &&
        memcmp(r->chunk, byte_order_mark, sizeof byte_order_mark) == 0) {
        r->chunk_at += sizeof byte_order_mark;
    }
    r->in_der_file = der_file_goes_on(r);
    return !r->out_of_memory;
}

static enum pem_result next(struct pem_reader *r) {
    if (!r->started) {
        if (!start(r)) return PEM_NO_MEMORY;
        if (r->read_error) return PEM_READ_ERROR;
    }
    pass_offered(r);
    for (;;) {
        if (r->out_of_memory || text_failed(&r->passed)) return PEM_NO_MEMORY;
        enum pem_result result = PEM_END;
        if (r->pending_line > 0) {
            const unsigned long line = r->pending_line;
            r->pending_line = 0;
            if (begin_block(r, r->pending_label, line, &result)) return result;
            continue;
        }
        if (r->in_der_file) return next_der_file_object(r);
        const int c = peek(r);
        if (c < 0) {
            if (r->out_of_memory) return PEM_NO_MEMORY;
            return r->read_error ? PEM_READ_ERROR : PEM_END;
        }
        const unsigned long line = r->lines_read + 1;
        if (c == '-') {
            char label[PEM_LABEL_SIZE];
            switch (read_boundary(r, label)) {
                case BEGIN_LINE:
                    if (begin_block(r, label, line, &result)) return result;
                    continue;
                case END_LINE: return note(r, line, stray_end);
                case NOT_BOUNDARY: break;
            }
        }
        size_t size = 0;
        if (c == DER_SEQUENCE && der_among_text(r, &size)) return offer_der(r, size, 1);
        ensure(r, 4);
        int text;
        const size_t length = text_char(r->chunk + r->chunk_at, at_hand(r), &text);
        advance(r, length);
        if (!text && !r->noted_binary) {
            r->noted_binary = 1;
            return note(r, line, not_text);
        }
    }
}

enum pem_result pem_next(struct pem_reader *r) {
    if (r->ended) return r->end;
    const enum pem_result result = next(r);
    if (result == PEM_END || result == PEM_READ_ERROR || result == PEM_NO_MEMORY) {
        r->ended = 1;
        r->end = result;
    }
    return result;
}

void pem_free(struct pem_reader *r) {
    free(r->chunk);
    free(r->der);
    text_free(&r->passed);
    r->chunk = NULL;
    r->der = NULL;
}
