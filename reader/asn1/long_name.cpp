/*
 * Long names from identifiers, word by word.
 */
#include "asn1/long_name.h"

static int is_lower(char c) { return c >= 'a' && c <= 'z'; }
static int is_upper(char c) { return c >= 'A' && c <= 'Z'; }
static int is_digit(char c) { return c >= '0' && c <= '9'; }

/* The end of the word that starts at s[at], before end (no hyphen inside). */
static size_t word_end(const char *s, size_t at, size_t end) {
    size_t i = at + 1;
    if (is_digit(s[at])) {
        while (i < end && is_digit(s[i])) i++;
    } else if (is_lower(s[at]) || (i < end && is_lower(s[i]))) {
        while (i < end && is_lower(s[i])) i++;
    } else {
        while (i < end && is_upper(s[i]) && !(i + 1 < end && is_lower(s[i + 1]))) i++;
    }
    return i;
}

static int all_upper(const char *s, size_t length) {
    for (size_t i = 0; i < length; i++) {
        if (!is_upper(s[i])) return 0;
    }
    return 1;
}

size_t asn1_long_name_size(size_t length) { return 2 * length + 1; }

size_t asn1_long_name(const char *identifier, size_t length, char *out) {
    size_t written = 0;
    for (size_t at = 0; at < length;) {
        if (identifier[at] == '-') {
            at++;
            continue;
        }
        size_t end = at;
        while (end < length && identifier[end] != '-') end++;
        size_t word = word_end(identifier, at, end);
        if (word == at + 1 && is_lower(identifier[at]) && word < end) {
            const size_t next = word_end(identifier, word, end);
            if (all_upper(identifier + word, next - word)) word = next;
        }
        if (written > 0) out[written++] = ' ';
        char first = identifier[at];
        if (is_lower(first)) first = "ABCDEFGHIJKLMNOPQRSTUVWXYZ"[first - 'a'];
        out[written++] = first;
        for (size_t i = at + 1; i < word; i++) out[written++] = identifier[i];
        at = word;
    }
    out[written] = '\0';
    return written;
}
