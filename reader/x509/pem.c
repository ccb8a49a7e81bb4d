/* The reader of PEM blocks and DER files declared in pem.h. */
#include "x509/pem.h"

#include <stdarg.h>
#include <stdint.h>
#include <stdlib.h>
#include <string.h>

#include "der/der.h"

enum { CHUNK_SIZE = 64 * 1024, FIRST_DER_CAPACITY = 4096, MAX_PASSED_LABELS = 8 };

/* A DER header whose length cannot be read ends the file's reading here:
 * enough octets for the reason to be found, without reading on. */
enum { BAD_HEADER_OCTETS = 16 };

static const char begin_mark[] = "-----BEGIN ", end_mark[] = "-----END ", dashes[] = "-----";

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

const char *pem_label_name(enum pem_label label) {
    for (size_t i = 0; i < sizeof labels / sizeof labels[0]; i++) {
        if (labels[i].kind == label) return labels[i].label;
    }
    return "DER";
}

static enum pem_result bad(struct pem_reader *r, const char *format, ...) PRINTF_FORMAT(2, 3);

static enum pem_result bad(struct pem_reader *r, const char *format, ...) {
    va_list args;
    va_start(args, format);
    vsnprintf(r->why, sizeof r->why, format, args);
    va_end(args);
    return PEM_BAD;
}

static int fill(struct pem_reader *r) {
    if (r->eof) return 0;
    r->chunk_at = 0;
    r->chunk_end = fread(r->chunk, 1, CHUNK_SIZE, r->in);
    if (r->chunk_end < CHUNK_SIZE) {
        r->eof = 1;
        r->read_error = ferror(r->in) != 0;
    }
    return r->chunk_end > 0;
}

/* The next byte, or -1 at the end of the file or on a read error. */
static inline int next_byte(struct pem_reader *r) {
    if (r->chunk_at == r->chunk_end && !fill(r)) return -1;
    const int c = r->chunk[r->chunk_at++];
    if (c == '\n') r->lines_read++;
    return c;
}

static int is_blank(int c) { return c == ' ' || c == '\t' || c == '\r' || c == '\v' || c == '\f'; }

/*
 * Reads the rest of a line, keeping its first bytes in head (NUL-terminated,
 * trailing blanks dropped) after the `have` bytes already there. Returns 0
 * when the file ended before any byte.
 */
static int read_line_head(struct pem_reader *r, char *head, size_t size, size_t have) {
    size_t length = have;
    int c, any = have > 0;
    while ((c = next_byte(r)) >= 0 && c != '\n') {
        any = 1;
        if (length + 1 < size) head[length++] = (char)c;
    }
    if (c == '\n') any = 1;
    while (length > 0 && is_blank((unsigned char)head[length - 1])) length--;
    head[length] = '\0';
    return any;
}

/* The label of a boundary line ("-----BEGIN X-----", mark being begin_mark
 * or end_mark), or NULL if the line is not one; cuts head in place. */
static const char *boundary_label(char *head, const char *mark) {
    const size_t mark_length = strlen(mark), length = strlen(head);
    if (strncmp(head, mark, mark_length) != 0) return NULL;
    if (length < mark_length + strlen(dashes)) return NULL;
    char *close = head + length - strlen(dashes);
    if (strcmp(close, dashes) != 0) return NULL;
    *close = '\0';
    return head + mark_length;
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

/* Room for length more octets of DER. */
static int der_reserve(struct pem_reader *r, size_t length) {
    if (r->der_capacity - r->der_length >= length) return 1;
    size_t capacity = r->der_capacity > 0 ? r->der_capacity : FIRST_DER_CAPACITY;
    while (capacity - r->der_length < length) {
        if (capacity > SIZE_MAX / 2) return 0;
        capacity *= 2;
    }
    unsigned char *grown = realloc(r->der, capacity);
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

static void skip_line(struct pem_reader *r) {
    int c;
    while ((c = next_byte(r)) >= 0 && c != '\n') {
    }
}

/* Decodes the body of a block whose BEGIN line named label, up to and
 * including its END line. */
static enum pem_result read_block(struct pem_reader *r, const char *label) {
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
            if (r->read_error) return PEM_READ_ERROR;
            return bad(r, "the block has no END line");
        }
        if (c == '\n') {
            line_start = 1;
            continue;
        }
        if (is_blank(c)) continue;
        if (c == '-' && line_start) {
            char head[sizeof r->pending];
            head[0] = '-';
            read_line_head(r, head, sizeof head, 1);
            char copy[sizeof head];
            memcpy(copy, head, sizeof head);
            const char *end_label = boundary_label(head, end_mark);
            if (end_label == NULL) {
                if (boundary_label(copy, begin_mark) != NULL) {
                    memcpy(r->pending, copy, sizeof copy);
                    r->pending_length = strlen(copy);
                    return bad(r, "the block has no END line before the next BEGIN line");
                }
                return bad(r, "a line of dashes that is not an END line (line %lu)", line);
            }
            if (strcmp(end_label, label) != 0) {
                return bad(r, "the END line's label is \"%.40s\", not \"%s\"", end_label, label);
            }
            if (digits != 0) return bad(r, "the base64 text stops inside a quantum");
            if (r->der_length == 0) return bad(r, "the block is empty");
            return PEM_OBJECT;
        }
        line_start = 0;
        if (c == '=') {
            if (digits < 2) {
                skip_line(r);
                return bad(r, "padding where a base64 digit belongs (line %lu)", line);
            }
            padding++;
        } else {
            const int value = base64_value(c);
            if (value < 0) {
                skip_line(r);
                if (c > 0x20 && c < 0x7f) {
                    return bad(r, "'%c' is not a base64 character (line %lu)", c, line);
                }
                return bad(r, "byte 0x%02x is not a base64 character (line %lu)", c, line);
            }
            if (padding > 0 || done) {
                skip_line(r);
                return bad(r, "base64 text after the padding (line %lu)", line);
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
                return bad(r, "the bits after the last octet are not zero (line %lu)", line);
            }
        }
        if (!der_append(r, octets, kept)) return PEM_NO_MEMORY;
        done = padding > 0;
        quantum = 0;
        digits = 0;
    }
}

static enum pem_label known_label(const char *label, int *known) {
    for (size_t i = 0; i < sizeof labels / sizeof labels[0]; i++) {
        if (strcmp(labels[i].label, label) == 0) {
            *known = 1;
            return labels[i].kind;
        }
    }
    *known = 0;
    return PEM_DER;
}

/* Reads the DER object that the file is: its octets, and one more if the
 * file goes on past the length the header gives, for the caller to see. */
static enum pem_result read_der(struct pem_reader *r) {
    r->der_done = 1;
    r->label = PEM_DER;
    r->line = 0;
    r->der_length = 0;
    const unsigned char *at = r->chunk + r->chunk_at;
    struct der_tlv header;
    size_t limit = BAD_HEADER_OCTETS;
    if (der_read_header(&at, r->chunk + r->chunk_end, &header) == NULL) {
        const size_t header_length = (size_t)(header.content - header.start);
        if (header.length < SIZE_MAX - header_length - 1) limit = header_length + header.length;
    }
    limit += 1;
    do {
        const size_t take = r->chunk_end - r->chunk_at < limit - r->der_length
                                ? r->chunk_end - r->chunk_at
                                : limit - r->der_length;
        if (!der_append(r, r->chunk + r->chunk_at, take)) return PEM_NO_MEMORY;
        r->chunk_at += take;
    } while (r->der_length < limit && fill(r));
    if (r->read_error) return PEM_READ_ERROR;
    return PEM_OBJECT;
}

/* A file is DER when it starts as a SEQUENCE whose length octet no text
 * would have or whose short length covers exactly the file, or with a byte
 * that text never starts with. */
static int looks_like_der(const unsigned char *c, size_t have, int whole) {
    if (have >= 2 && c[0] == 0x30) {
        if (c[1] < 0x20 || c[1] >= 0x80) return 1;
        if (whole && have == 2 + (size_t)c[1]) return 1;
    }
    return have >= 1 && c[0] < 0x20 && !is_blank(c[0]) && c[0] != '\n';
}

static enum pem_result next(struct pem_reader *r) {
    if (!r->started) {
        r->started = 1;
        r->chunk = malloc(CHUNK_SIZE);
        if (r->chunk == NULL) return PEM_NO_MEMORY;
        for (int c = 0; c < 256; c++) {
            const int value = base64_value(c);
            r->base64[c] = value < 0 ? 0xff : (unsigned char)value;
        }
        fill(r);
        if (r->read_error) return PEM_READ_ERROR;
        r->empty = r->chunk_end == 0;
        r->in_der = looks_like_der(r->chunk, r->chunk_end, r->eof);
    }
    if (text_failed(&r->passed)) return PEM_NO_MEMORY;
    if (r->in_der) return r->der_done ? PEM_END : read_der(r);
    int skipping = 0; /* inside a block passed over */
    for (;;) {
        char head[sizeof r->pending];
        unsigned long line = r->lines_read + 1;
        if (r->pending_length > 0) {
            line = r->lines_read;
            memcpy(head, r->pending, sizeof head);
            r->pending_length = 0;
        } else if (!read_line_head(r, head, sizeof head, 0)) {
            if (r->read_error) return PEM_READ_ERROR;
            return text_failed(&r->passed) ? PEM_NO_MEMORY : PEM_END;
        }
        if (skipping && strncmp(head, end_mark, strlen(end_mark)) == 0) {
            skipping = 0;
            continue;
        }
        const char *label = boundary_label(head, begin_mark);
        if (label == NULL) continue;
        int known;
        const enum pem_label kind = known_label(label, &known);
        if (!known) {
            note_passed_label(r, label);
            skipping = 1;
            continue;
        }
        r->label = kind;
        r->line = line;
        return read_block(r, label);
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
