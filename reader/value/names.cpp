/* The loose reading of names declared in names.h. */
#include "value/names.h"

#include <stdlib.h>
#include <string.h>

#include <array>

/* The bytes a name drops, looked up rather than compared: one load a byte,
 * which the loops below add without a branch. */
static constexpr auto dropped = [] {
    std::array<unsigned char, 256> table{};
    table[' '] = table['\t'] = table['_'] = table['-'] = 1;
    return table;
}();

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
    normalised->entries = static_cast<BIT_STRING_BITNAME *>(calloc(entries + 1, sizeof *normalised->entries));
    normalised->names = static_cast<char *>(malloc(bytes > 0 ? bytes : 1));
    if (normalised->entries == NULL || normalised->names == NULL) {
        name_table_free(normalised);
        return 0;
    }
    char *at = normalised->names;
    normalised->longest = 0;
    for (size_t i = 0; i < entries; i++) {
        normalised->entries[i].bitnum = tbl[i].bitnum;
        const char *from = at;
        normalised->entries[i].lname = normalised_copy(tbl[i].lname, &at);
        normalised->entries[i].sname =
            tbl[i].sname != NULL ? normalised_copy(tbl[i].sname, &at) : NULL;
        /* The names of one entry stand one after the other, each ended. */
        for (const char *name = from; name < at; name += strlen(name) + 1) {
            if (strlen(name) > normalised->longest) normalised->longest = strlen(name);
        }
    }
    normalised->entries[entries] = BIT_STRING_BITNAME{-1, NULL, NULL};
    return 1;
}

void name_table_free(struct name_table *normalised) {
    free(normalised->entries);
    free(normalised->names);
    normalised->entries = NULL;
    normalised->names = NULL;
    normalised->longest = 0;
}

int name_table_find(const struct name_table *normalised, const char *name, size_t length,
                    struct text *scratch) {
    text_clear(scratch);
    if (!names_normalise(scratch, name, length)) return -2; /* which ends it with a NUL */
    return ASN1_BIT_STRING_num_asc(scratch->data, normalised->entries);
}

/* A word of the item being split, and the step of the search that starts a
 * name at it: one slot serves both, as a search never has more steps than
 * the item has words. */
struct name_split_word {
    size_t start;       /* in the item */
    size_t end;         /* in the normalised item: where the word ends */
    size_t from, next;  /* the step: the word its name starts at, the next end to try */
    unsigned char dead; /* no split of the rest starts at this word */
};

/* Room for count words and bits. */
static int reserve_words(struct name_split *s, size_t count) {
    if (count <= s->capacity) return 1;
    size_t capacity = s->capacity < 8 ? 8 : s->capacity;
    while (capacity < count) capacity *= 2;
    struct name_split_word *words = static_cast<name_split_word *>(realloc(s->words, capacity * sizeof *words));
    if (words == NULL) return 0;
    s->words = words;
    int *bits = static_cast<int *>(realloc(s->bits, capacity * sizeof *bits));
    if (bits == NULL) return 0;
    s->bits = bits;
    s->capacity = capacity;
    return 1;
}

static int is_blank(char c) { return c == ' ' || c == '\t'; }

/* Cuts the item into its words, normalised into s->normal; returns how
 * many, or -1 when memory ran out. */
static long split_words(struct name_split *s, const char *item, size_t length) {
    text_clear(&s->normal);
    size_t count = 0;
    for (size_t at = 0; at < length;) {
        while (at < length && is_blank(item[at])) at++;
        const size_t start = at;
        while (at < length && !is_blank(item[at])) at++;
        if (at == start) break;
        if (!names_normalise(&s->normal, item + start, at - start)) return -1;
        if (count > 0 && s->normal.length == s->words[count - 1].end) continue;
        if (count == 0 && s->normal.length == 0) continue;
        if (!reserve_words(s, count + 1)) return -1;
        s->words[count].start = start;
        s->words[count].end = s->normal.length;
        s->words[count].dead = 0;
        count++;
    }
    return (long)count;
}

/* The bit of the name made of words [first, last), or -1. */
static int bit_of_words(const struct name_table *normalised, struct name_split *s, size_t first,
                        size_t last) {
    char *const normal = s->normal.data;
    const size_t from = first > 0 ? s->words[first - 1].end : 0, to = s->words[last - 1].end;
    const char kept = normal[to];
    normal[to] = '\0';
    const int bit = ASN1_BIT_STRING_num_asc(normal + from, normalised->entries);
    normal[to] = kept;
    return bit;
}

/* Past the last word that a name starting at word first can end with: no
 * name is longer than the longest. */
static size_t last_end(const struct name_table *normalised, const struct name_split *s,
                       size_t first, size_t count) {
    const size_t from = first > 0 ? s->words[first - 1].end : 0;
    size_t last = first;
    while (last < count && s->words[last].end - from <= normalised->longest) last++;
    return last;
}

int name_table_split(const struct name_table *normalised, const char *item, size_t length,
                     struct name_split *s) {
    s->count = 0;
    s->stuck = 0;
    /* Most items are one name: looked up whole before they are cut into
     * words, and not tried whole again. */
    if (!reserve_words(s, 1)) return -2;
    const int whole = name_table_find(normalised, item, length, &s->normal);
    if (whole == -2) return -2;
    if (whole >= 0) {
        s->bits[0] = whole;
        s->count = 1;
        return 1;
    }
    const long counted = split_words(s, item, length);
    if (counted < 0) return -2;
    const size_t count = (size_t)counted;
    if (count == 0) return 0;
    if (!reserve_words(s, count + 1)) return -2; /* a step past the last word ends the search */
    /* The steps of the search stand in words[0..depth]: step k tries as a
     * name the words from words[k].from up to, not including, words[k].next,
     * then one word fewer each time; a step that finds none marks its word
     * dead and gives way to the step before it, which tries its next shorter
     * name. */
    struct name_split_word *step = s->words;
    size_t depth = 0, furthest = 0;
    step[0].from = 0;
    const size_t first_end = last_end(normalised, s, 0, count);
    step[0].next = first_end < count ? first_end : count - 1;
    for (;;) {
        const size_t first = step[depth].from;
        if (first == count) break;
        int bit = -1;
        size_t end = step[depth].next;
        for (; end > first; end--) {
            if (end < count && s->words[end].dead) continue;
            bit = bit_of_words(normalised, s, first, end);
            if (bit >= 0) break;
        }
        if (bit >= 0) {
            s->bits[depth] = bit;
            step[depth].next = end - 1;
            depth++;
            step[depth].from = end;
            step[depth].next = last_end(normalised, s, end, count);
            if (end > furthest) furthest = end;
            continue;
        }
        s->words[first].dead = 1;
        if (depth == 0) {
            s->stuck = s->words[furthest].start;
            return 0;
        }
        depth--;
    }
    s->count = depth;
    return 1;
}

void name_split_free(struct name_split *s) {
    free(s->words);
    free(s->bits);
    text_free(&s->normal);
    *s = name_split{};
}
