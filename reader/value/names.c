/* The loose reading of names declared in names.h. */
#include "value/names.h"

#include <stdlib.h>
#include <string.h>

/* The bytes a name drops, looked up rather than compared: one load a byte,
 * which the loops below add without a branch. */
static const unsigned char dropped[256] = {[' '] = 1, ['\t'] = 1, ['_'] = 1, ['-'] = 1};

static int is_dropped(char c) { return dropped[(unsigned char)c]; }

int names_normalise(struct text *t, const char *name, size_t length) {
    const size_t start = t->length;
    if (!text_append(t, name, length)) return 0;
    /* Then folded and squeezed over the copy, reading the name itself: the
     * result is never longer. */
    char *const begin = t->data + start;
    char *out = begin;
    for (const char *in = name, *end = name + length; in < end; in++) {
        const unsigned char c = (unsigned char)*in;
        /* Written every time and kept when not dropped, folded by setting
         * the bit that tells ASCII's lower case from its upper case: no
         * branch to mispredict on names that mix cases and separators. */
        const unsigned upper = (unsigned)(c - 'A') <= 'Z' - 'A';
        *out = (char)(c | upper << 5);
        out += 1 - dropped[c];
    }
    *out = '\0';
    t->length = start + (size_t)(out - begin);
    return 1;
}

/* Normalises s into *at, moving *at past its NUL; returns the copy. */
static char *normalised_copy(const char *s, char **at) {
    char *copy = *at;
    for (; *s != '\0'; s++) {
        char c = *s;
        if (is_dropped(c)) continue;
        if (c >= 'A' && c <= 'Z') c = (char)(c - 'A' + 'a');
        *(*at)++ = c;
    }
    *(*at)++ = '\0';
    return copy;
}

int name_table_build(struct name_table *normalised, const BIT_STRING_BITNAME *tbl) {
    size_t entries = 0, bytes = 0;
    for (const BIT_STRING_BITNAME *entry = tbl; entry->lname != NULL; entry++) {
        entries++;
        bytes += strlen(entry->lname) + 1;
        if (entry->sname != NULL) bytes += strlen(entry->sname) + 1;
    }
    normalised->entries = calloc(entries + 1, sizeof *normalised->entries);
    normalised->names = malloc(bytes > 0 ? bytes : 1);
    if (normalised->entries == NULL || normalised->names == NULL) {
        name_table_free(normalised);
        return 0;
    }
    char *at = normalised->names;
    for (size_t i = 0; i < entries; i++) {
        normalised->entries[i].bitnum = tbl[i].bitnum;
        normalised->entries[i].lname = normalised_copy(tbl[i].lname, &at);
        normalised->entries[i].sname =
            tbl[i].sname != NULL ? normalised_copy(tbl[i].sname, &at) : NULL;
    }
    normalised->entries[entries] = (BIT_STRING_BITNAME){-1, NULL, NULL};
    return 1;
}

void name_table_free(struct name_table *normalised) {
    free(normalised->entries);
    free(normalised->names);
    normalised->entries = NULL;
    normalised->names = NULL;
}

int name_table_find(const struct name_table *normalised, const char *name, size_t length,
                    struct text *scratch) {
    text_clear(scratch);
    if (!names_normalise(scratch, name, length)) return -2; /* which ends it with a NUL */
    return ASN1_BIT_STRING_num_asc(scratch->data, normalised->entries);
}
