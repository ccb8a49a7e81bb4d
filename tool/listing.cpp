/* The listings declared in listing.h. */
#include "listing.h"

#include <stdlib.h>
#include <string.h>

#include "bitnames_host/bit_string.h"
#include "bitnames_host/stream.h"

int listing_start(struct listing *l, BIT_STRING_BITNAME *table) {
    l->table = table;
    l->named_length = (size_t)bits_named_mask(table, l->named); /* bits below 256, as said */
    size_t entries = 0;
    while (table[entries].lname != NULL) entries++;
    l->name_lengths = static_cast<size_t *>(malloc((entries > 0 ? entries : 1) * sizeof *l->name_lengths));
    if (l->name_lengths == NULL) return 0;
    for (size_t i = 0; i < entries; i++) l->name_lengths[i] = strlen(table[i].lname);
    l->out = BIO_new_mem();
    /* The bits of each value are written into one bit string, which a bit
     * that no table names keeps at its full length: no listing allocates. */
    l->bits = ASN1_BIT_STRING_new();
    return l->out != NULL && l->bits != NULL &&
           ASN1_BIT_STRING_set_bit(l->bits, 8 * BITS_MASK_MAX - 1, 1);
}

int listing_print(struct listing *l, const unsigned char *bits, size_t length, const char **line,
                  size_t *line_length) {
    /* Only the named bits that differ from the last value's are written:
     * most values share most of their octets with the one before. */
    for (size_t i = 0; i < l->named_length; i++) {
        const unsigned wanted = (i < length ? bits[i] : 0u) & l->named[i];
        for (unsigned b = 0; wanted != l->listed[i] && b < 8; b++) {
            const unsigned mask = 0x80u >> b;
            if (((wanted ^ l->listed[i]) & mask) == 0) continue;
            if (!ASN1_BIT_STRING_set_bit(l->bits, (int)(8 * i + b), (wanted & mask) != 0)) {
                return 0;
            }
            l->listed[i] ^= (unsigned char)mask;
        }
    }
    /* Each name written adds its length and a ", "; the last has a line
     * feed instead. Added without a branch: which bits are set is the
     * input's. */
    size_t names = 0;
    for (size_t i = 0; l->table[i].lname != NULL; i++) {
        const unsigned bit = (unsigned)l->table[i].bitnum;
        const size_t set = ((unsigned)l->listed[bit / 8] >> (7u - bit % 8u)) & 1u;
        names += set * (l->name_lengths[i] + 2);
    }
    const size_t expected = names > 0 ? names - 1 : 1;
    BIO_reset(l->out);
    ASN1_BIT_STRING_name_print(l->out, l->bits, l->table, 0);
    return BIO_mem_contents(l->out, line, line_length) && *line_length == expected;
}

void listing_free(struct listing *l) {
    BIO_free(l->out);
    ASN1_BIT_STRING_free(l->bits);
    free(l->name_lengths);
    *l = listing{};
}
