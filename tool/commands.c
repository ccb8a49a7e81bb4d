/* The commands declared in commands.h. */
#define _POSIX_C_SOURCE 200809L /* getline */

#include "commands.h"

#include <errno.h>
#include <stdio.h>
#include <stdlib.h>
#include <string.h>
#include <sys/types.h>

#include "bitnames_host/bit_string.h"
#include "bitnames_host/stream.h"

/* Ranges of unnamed bits named in one message before the rest is counted. */
enum { UNNAMED_RANGES_MAX = 8 };

static const char byte_order_mark[] = "\xef\xbb\xbf";

/* Returns 1 when r is ready, or reports the reason and returns 0. A failure frees nothing: what
   was built so far stays in r for run_free, and the early returns leave later fields unset, so r
   has to arrive zeroed. */
int run_start(struct run *r, const struct bit_type *type) {
    r->type = type;
    const int named = bits_named_mask(type->printing, r->named);
    if (named < 0) {
        report_message(&r->report, NULL, EXIT_FAILED, "the %s table names a bit past 255",
                       type->option);
        return 0;
    }
    r->named_length = (size_t)named;
    size_t entries = 0;
    while (type->printing[entries].lname != NULL) entries++;
    /* An empty table still asks for one element, since malloc(0) may return NULL, which the test
       below would take for a lack of memory. */
    r->name_lengths = malloc((entries > 0 ? entries : 1) * sizeof *r->name_lengths);
    if (r->name_lengths == NULL) {
        report_no_memory(&r->report, NULL);
        return 0;
    }
    for (size_t i = 0; i < entries; i++) r->name_lengths[i] = strlen(type->printing[i].lname);
    r->listing = BIO_new_mem();
    /* The bits of each value are written into one bit string, which a bit
     * that no table names keeps at its full length: no line allocates. */
    r->bits = ASN1_BIT_STRING_new();
    /* ASN1_BIT_STRING_set_bit trims zero octets from the end of the string, so the highest bit
       that a mask can hold is set to keep it from shrinking. */
    if (r->listing == NULL || r->bits == NULL ||
        !ASN1_BIT_STRING_set_bit(r->bits, 8 * BITS_MASK_MAX - 1, 1) ||
        !name_table_build(&r->names, type->lookup)) {
        report_no_memory(&r->report, NULL);
        return 0;
    }
    return 1;
}

/* BIO_free, ASN1_BIT_STRING_free and free accept NULL, which a run that started only partly leaves
   in those fields. arg_starts is left alone, as value_command owns it. */
void run_free(struct run *r) {
    name_table_free(&r->names);
    BIO_free(r->listing);
    ASN1_BIT_STRING_free(r->bits);
    free(r->name_lengths);
    text_free(&r->line);
    text_free(&r->scratch);
    free(r->octets);
    report_free(&r->report);
}

static int is_blank(const char *text, size_t length) {
    for (size_t i = 0; i < length; i++) {
        if (text[i] != ' ' && text[i] != '\t') return 0;
    }
    return 1;
}

/* Writes the line built in r->line, or reports that it found no memory. */
static void send_line(struct run *r, const struct where *w) {
    /* Callers append to r->line without checking each step; a failed append shows up here, and the
       incomplete line is dropped. */
    if (text_failed(&r->line)) {
        report_no_memory(&r->report, w);
        return;
    }
    report_write(&r->report, stdout, r->line.data, r->line.length);
}

/* "line": N or "arg": N, the input's place in JSON. */
static void json_where(struct text *t, const struct where *w) {
    if (w->arg > 0) {
        text_printf(t, "{\"arg\":%d,\"value\":", w->arg);
    } else {
        text_printf(t, "{\"line\":%lu,\"value\":", w->line);
    }
}

/* Writes the line of the long names of the named set bits, as
 * ASN1_BIT_STRING_name_print writes it into the memory stream. */
static void write_listing(struct run *r, const struct where *w, const unsigned char *bits,
                          size_t length) {
    /* Only the named bits that differ from the last value's are written:
     * most values share most of their octets with the one before. */
    for (size_t i = 0; i < r->named_length; i++) {
        /* An octet past the end of the value counts as zero, which clears names left set by a
           longer value before it. Bits without a name are masked out here and described by
           names_one. */
        const unsigned wanted = (i < length ? bits[i] : 0u) & r->named[i];
        for (unsigned b = 0; wanted != r->listed[i] && b < 8; b++) {
            const unsigned mask = 0x80u >> b;
            /* With 0xa0 listed and 0x80 wanted, the two differ in 0x20 alone, so only b = 2
               reaches the library, which clears that bit. */
            if (((wanted ^ r->listed[i]) & mask) == 0) continue;
            if (!ASN1_BIT_STRING_set_bit(r->bits, (int)(8 * i + b), (wanted & mask) != 0)) {
                report_no_memory(&r->report, w);
                return;
            }
            /* Flipped only once the library has taken the bit, so that listed still matches
               r->bits if a later bit fails. */
            r->listed[i] ^= (unsigned char)mask;
        }
    }
    /* Each name written adds its length and a ", "; the last has a newline
     * instead. Added without a branch: which bits are set is the input's. */
    size_t names = 0;
    const BIT_STRING_BITNAME *e = r->type->printing;
    for (size_t i = 0; e[i].lname != NULL; i++) {
        const unsigned bit = (unsigned)e[i].bitnum; /* run_start saw none negative */
        const size_t set = ((unsigned)r->listed[bit / 8] >> (7u - bit % 8u)) & 1u;
        names += set * (r->name_lengths[i] + 2);
    }
    /* Names of 17 and 16 characters add 19 and 18, and 37 - 1 = 36 is their text with one ", " and
       the newline. With no name set, the line is the newline alone, 1 byte. */
    const size_t expected = names > 0 ? names - 1 : 1;
    ASN1_BIT_STRING_name_print(r->listing, r->bits, r->type->printing, 0);
    const char *data = NULL;
    size_t written = 0;
    /* The listing does not look at its writes: a line shorter than its
     * names is one that a write lost for want of memory. */
    if (!BIO_mem_contents(r->listing, &data, &written) || written != expected) {
        report_no_memory(&r->report, w);
    } else {
        report_write(&r->report, stdout, data, written);
    }
    /* data points into the stream's own memory, so the reset has to follow the write. It runs
       after a failure too, or leftover text would be counted with the next value's. */
    BIO_reset(r->listing);
}

static void append_json_names(struct run *r, const unsigned char *bits, size_t length) {
    int first = 1;
    for (const BIT_STRING_BITNAME *e = r->type->printing; e->lname != NULL; e++) {
        const size_t octet = (size_t)e->bitnum / 8;
        /* Bit 9 is 0x40 in octet 1. The length is tested first, so a bit past the end of the value
           counts as clear and its octet is not read. */
        if (octet >= length || (bits[octet] & (0x80u >> (e->bitnum % 8))) == 0) continue;
        const char *name = e->sname != NULL ? e->sname : e->lname;
        if (!first) text_puts(&r->line, ",");
        text_json_string(&r->line, name, strlen(name));
        first = 0;
    }
}

/* Takes one value from hex to octets to bits, then writes a JSON object or a line of names.
   r->octets, r->line and r->scratch are reused from value to value. */
static void names_one(struct run *r, const struct where *w, char *text, size_t length) {
    if (is_blank(text, length)) return; /* no value */
    /* An octet takes two digits, so half the text's length is room enough whatever separators it
       has: "80:01" has 5 characters and holds 2 octets. */
    if (length / 2 > r->octets_capacity) {
        unsigned char *grown = realloc(r->octets, length / 2);
        if (grown == NULL) {
            report_no_memory(&r->report, w);
            return;
        }
        r->octets = grown;
        r->octets_capacity = length / 2;
    }
    char why[160];
    size_t octets_length = 0;
    const unsigned char *bits = NULL;
    size_t bits_length = 0;
    enum bitnames_status status =
        bitnames_read_hex(text, length, r->octets, &octets_length, why, sizeof why);
    if (status == BITNAMES_OK) {
        status = bitnames_read_value(r->octets, octets_length, r->form, r->strict, r->named,
                                     r->named_length, &bits, &bits_length, why, sizeof why);
    }
    text_clear(&r->line);
    if (status != BITNAMES_OK) {
        report_bad(&r->report, w, "value", text, length, why);
        /* In JSON a refused value also gets an object, with the reason in place of the bits,
           unless reporting it has set stop. */
        if (r->json && !r->report.stop) {
            json_where(&r->line, w);
            text_json_string(&r->line, text, length);
            text_puts(&r->line, ",\"error\":");
            text_json_string(&r->line, why, strlen(why));
            text_puts(&r->line, "}\n");
            send_line(r, w);
        }
        return;
    }
    if (r->json) {
        json_where(&r->line, w);
        text_json_string(&r->line, text, length);
        text_puts(&r->line, ",\"bits\":[");
        bits_append_numbers(&r->line, bits, bits_length);
        text_puts(&r->line, "],\"names\":[");
        append_json_names(r, bits, bits_length);
        text_puts(&r->line, "]}\n");
        send_line(r, w);
        return;
    }
    write_listing(r, w, bits, bits_length);
    if (r->report.stop) return;
    text_clear(&r->scratch);
    if (bits_describe_unnamed(&r->scratch, bits, bits_length, r->named, r->named_length,
                              UNNAMED_RANGES_MAX) > 0) {
        if (text_failed(&r->scratch)) {
            report_no_memory(&r->report, w);
        } else {
            report_message(&r->report, w, EXIT_DONE, "%s", r->scratch.data);
        }
    }
}

/* The place of the name at offset in value's joined arguments. */
static struct where where_of(const struct run *r, const struct where *w, size_t offset) {
    struct where at = *w;
    if (r->arg_count == 0 || w->arg == 0) return at;
    int low = 0, high = r->arg_count - 1; /* the last argument starting at or before offset */
    /* The starts ascend from 0, so low qualifies from the outset. Rounding middle up makes low =
       middle move forward; rounded down, low 0 and high 1 could loop for ever. "a," and "b" are
       joined as "a, b" with starts 0 and 3, so offset 3 finds the second argument. */
    while (low < high) {
        const int middle = low + (high - low + 1) / 2;
        if (r->arg_starts[middle] <= offset) {
            low = middle;
        } else {
            high = middle - 1;
        }
    }
    at.arg = r->arg_positions[low];
    return at;
}

/* The bits of the whole list are gathered before anything is written, so a bad name leaves no
   partial output. A blank list is valid and stands for no bits set. */
static void value_one(struct run *r, const struct where *w, char *list, size_t length) {
    if (memchr(list, '\0', length) != NULL) {
        report_bad(&r->report, w, "names", list, length, "a NUL byte among the names");
        return;
    }
    unsigned char bits[BITS_MASK_MAX] = {0};
    size_t used = 0;
    const int no_names = is_blank(list, length);
    /* start may equal length, so that a comma at the very end is followed by one more, empty,
       name, which is refused: "a," has length 2 and its second round starts at 2. After a last
       name start is length + 1, which ends the loop. */
    for (size_t start = 0; !no_names && start <= length;) {
        const char *comma = memchr(list + start, ',', length - start);
        const size_t end = comma != NULL ? (size_t)(comma - list) : length;
        size_t first = start, last = end;
        while (first < last && (list[first] == ' ' || list[first] == '\t')) first++;
        while (last > first && (list[last - 1] == ' ' || list[last - 1] == '\t')) last--;
        const struct where at = where_of(r, w, first);
        if (first == last) {
            report_bad(&r->report, &at, "names", list, length, "an empty name between commas");
            return;
        }
        const int bit = name_table_find(&r->names, list + first, last - first, &r->scratch);
        if (bit == -2) {
            report_no_memory(&r->report, &at);
            return;
        }
        /* The upper limit keeps bit / 8 inside bits. */
        if (bit < 0 || bit >= 8 * BITS_MASK_MAX) {
            char why[64];
            snprintf(why, sizeof why, "not a %s bit (see bitnames list)", r->type->option);
            report_bad(&r->report, &at, "name", list + first, last - first, why);
            return;
        }
        /* Bit 8 is 0x80 in octet 1 and raises used to 2. A repeated name sets the same bit again
           and changes nothing. */
        bits[bit / 8] |= (unsigned char)(0x80u >> (bit % 8));
        if ((size_t)bit / 8 + 1 > used) used = (size_t)bit / 8 + 1;
        start = end + 1;
    }
    char hex[2 * (BITS_MASK_MAX + 2 + sizeof(size_t)) + 2];
    const size_t digits = bitnames_write_hex(bits, used, r->der, hex);
    hex[digits] = '\n';
    report_write(&r->report, stdout, hex, digits + 1);
}

typedef void (*each_fn)(struct run *, const struct where *, char *, size_t);

/* Runs one on each line of standard input, without its line end (LF, or
 * CR LF) and without a byte order mark before the first. */
static void each_line(struct run *r, each_fn one) {
    char *line = NULL;
    size_t capacity = 0;
    struct where w = {"-", 0, 0};
    for (;;) {
        errno = 0;
        const ssize_t got = getline(&line, &capacity, stdin);
        if (got < 0) {
            const int error = errno;
            w.line++; /* the line that could not be read */
            if (ferror(stdin)) {
                report_read_failed(&r->report, &w, error);
            } else if (!feof(stdin)) {
                /* getline can also fail with neither stream flag set, as when its buffer cannot
                   grow; that is reported as a lack of memory. */
                report_no_memory(&r->report, &w);
            }
            break;
        }
        w.line++;
        size_t length = (size_t)got;
        /* LF is taken off before CR, so that CR LF loses both. A last line without LF still loses
           a CR at its end. */
        if (length > 0 && line[length - 1] == '\n') length--;
        if (length > 0 && line[length - 1] == '\r') length--;
        line[length] = '\0';
        char *text = line;
        if (w.line == 1 && length >= 3 && memcmp(text, byte_order_mark, 3) == 0) {
            text += 3;
            length -= 3;
        }
        one(r, &w, text, length);
        if (r->report.stop) break;
        /* Flushing after each line lets the answer appear before the next line is waited for; a
           failed flush ends the reading. */
        if (r->interactive && !report_flush(&r->report, stdout)) break;
    }
    free(line);
}

/* Each argument is a value by itself here, unlike in value_command. positions[i] is the place that
   messages give for argv[i]. */
void names_command(struct run *r, int argc, char **argv, const int *positions) {
    if (argc == 0) {
        each_line(r, names_one);
        return;
    }
    for (int i = 0; i < argc && !r->report.stop; i++) {
        const struct where w = {NULL, 0, positions[i]};
        names_one(r, &w, argv[i], strlen(argv[i]));
    }
}

void value_command(struct run *r, int argc, char **argv, const int *positions) {
    if (argc == 0) {
        each_line(r, value_one);
        return;
    }
    /* The words of several arguments are one list, so that names' output,
     * unquoted, is value's input. */
    size_t size = 1;
    /* Each argument counts one byte more for a space, and the initial 1 is for the NUL: "a," and
       "b" give 1 + 3 + 2 = 6. */
    for (int i = 0; i < argc; i++) size += strlen(argv[i]) + 1;
    char *joined = malloc(size);
    size_t *starts = malloc((size_t)argc * sizeof *starts);
    if (joined == NULL || starts == NULL) {
        report_no_memory(&r->report, NULL);
    } else {
        size_t length = 0;
        for (int i = 0; i < argc; i++) {
            /* The join adds no comma: "a" and "b" become the single name "a b", while "a," and "b"
               are two names. A name containing a space can thus be spread over two arguments. */
            if (i > 0) joined[length++] = ' ';
            starts[i] = length;
            const size_t n = strlen(argv[i]);
            memcpy(joined + length, argv[i], n);
            length += n;
        }
        joined[length] = '\0';
        r->arg_starts = starts;
        r->arg_positions = positions;
        r->arg_count = argc;
        const struct where w = {NULL, 0, positions[0]};
        value_one(r, &w, joined, length);
        /* where_of goes by arg_count, so clearing it puts arg_starts out of use before the array
           is freed below. */
        r->arg_count = 0;
    }
    free(starts);
    free(joined);
}

static int has_short_name(const BIT_STRING_BITNAME *tbl, const char *name) {
    for (const BIT_STRING_BITNAME *entry = tbl; entry->lname != NULL; entry++) {
        if (entry->sname != NULL && strcmp(entry->sname, name) == 0) return 1;
    }
    return 0;
}

void list_command(struct run *r, int argc, char **argv, const int *positions) {
    if (argc > 0) {
        const struct where w = {NULL, 0, positions[0]};
        report_bad(&r->report, &w, "argument", argv[0], strlen(argv[0]), "list takes no arguments");
        return;
    }
    struct text *t = &r->line;
    text_clear(t);
    text_printf(t, "%s\n", r->type->title);
    /* This is the table that run_start builds r->names from, so the list shows what value_one
       looks names up in. Entries whose short name the printing table lacks are marked as read only
       on input. */
    for (const BIT_STRING_BITNAME *e = r->type->lookup; e->lname != NULL; e++) {
        const int other = !has_short_name(r->type->printing, e->sname);
        text_printf(t, "%3d  %-22s %s%s\n", e->bitnum, e->sname, e->lname,
                    other ? " (read, not printed)" : "");
    }
    send_line(r, NULL);
}
