/* The reports of set bits declared in bits.h. */
#include "value/bits.h"

#include <string.h>

enum { BITS_MAX = 8 * BITS_MASK_MAX };

int bits_named_mask(const BIT_STRING_BITNAME *tbl, unsigned char mask[BITS_MASK_MAX]) {
    int length = 0;
    for (int i = 0; i < BITS_MASK_MAX; i++) mask[i] = 0;
    for (const BIT_STRING_BITNAME *entry = tbl; entry->lname != NULL; entry++) {
        if (entry->bitnum < 0 || entry->bitnum >= BITS_MAX) return -1;
        mask[entry->bitnum / 8] |= (unsigned char)(0x80u >> (entry->bitnum % 8));
        if (entry->bitnum / 8 + 1 > length) length = entry->bitnum / 8 + 1;
    }
    return length;
}

static unsigned count_bits(unsigned octet) {
    unsigned count = 0;
    for (; octet != 0; octet &= octet - 1) count++;
    return count;
}

/* The unnamed set bits of octet i. */
static unsigned unnamed(const unsigned char *bits, size_t i, const unsigned char *named,
                        size_t named_length) {
    return bits[i] & (i < named_length ? ~(unsigned)named[i] : 0xffu) & 0xffu;
}

static void append_range(struct text *t, size_t ranges, size_t first, size_t last) {
    if (ranges > 0) text_puts(t, ", ");
    if (first == last) {
        text_printf(t, "%zu", first);
    } else {
        text_printf(t, "%zu-%zu", first, last);
    }
}

size_t bits_describe_unnamed(struct text *t, const unsigned char *bits, size_t length,
                             const unsigned char *named, size_t named_length, size_t max_ranges) {
    size_t total = 0;
    for (size_t i = 0; i < length; i++) total += count_bits(unnamed(bits, i, named, named_length));
    if (total == 0) return 0;
    text_puts(t, total == 1 ? "bit " : "bits ");
    size_t ranges = 0, shown = 0, first = 0, last = 0;
    int open = 0;
    for (size_t i = 0; i < length && ranges < max_ranges; i++) {
        const unsigned octet = unnamed(bits, i, named, named_length);
        if (octet == 0) continue;
        for (unsigned b = 0; b < 8; b++) {
            if ((octet & (0x80u >> b)) == 0) continue;
            const size_t bit = 8 * i + b;
            if (open && bit == last + 1) {
                last = bit;
            } else {
                if (open) append_range(t, ranges++, first, last);
                if (ranges == max_ranges) {
                    open = 0;
                    break;
                }
                first = last = bit;
                open = 1;
            }
            shown++;
        }
    }
    if (open) append_range(t, ranges++, first, last);
    if (shown < total) text_printf(t, " and %zu more", total - shown);
    text_puts(t, total == 1 ? " is set but has no name" : " are set but have no name");
    return total;
}

void bits_append_numbers(struct text *t, const unsigned char *bits, size_t length) {
    int first = 1;
    for (size_t i = 0; i < length; i++) {
        if (bits[i] == 0) continue;
        for (unsigned b = 0; b < 8; b++) {
            if ((bits[i] & (0x80u >> b)) == 0) continue;
            if (!first) text_puts(t, ",");
            text_decimal(t, 8 * i + b);
            first = 0;
        }
    }
}

void bits_append_json_names(struct text *t, const unsigned char *bits, size_t length,
                            const BIT_STRING_BITNAME *tbl) {
    int first = 1;
    for (const BIT_STRING_BITNAME *e = tbl; e->lname != NULL; e++) {
        const size_t octet = (size_t)e->bitnum / 8;
        if (e->bitnum < 0 || octet >= length || (bits[octet] & (0x80u >> (e->bitnum % 8))) == 0) {
            continue;
        }
        const char *name = bits_short_name(e);
        if (!first) text_puts(t, ",");
        text_json_string(t, name, strlen(name));
        first = 0;
    }
}
