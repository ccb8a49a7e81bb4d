/*
 * Reads lines of "dn HEX", "gn HEX" or "rdn HEX" and writes, for each, what
 * dn_append, general_name_append or relative_name_append makes of the DER
 * in HEX: "ok TEXT" or "error PHRASE". For peer_check.py.
 */
#define _POSIX_C_SOURCE 200809L /* getline */

#include <stdio.h>
#include <stdlib.h>
#include <string.h>

#include "x509/name_string.h"

static int hex_digit(char c) {
    if (c >= '0' && c <= '9') return c - '0';
    if (c >= 'a' && c <= 'f') return c - 'a' + 10;
    return -1;
}

int main(void) {
    char *line = NULL;
    size_t size = 0;
    ssize_t got;
    struct text out = {};
    while ((got = getline(&line, &size, stdin)) > 0) {
        if (line[got - 1] == '\n') line[--got] = '\0';
        char *space = strchr(line, ' ');
        if (space == NULL) return 2;
        /* The DER takes the place of its hex, which is read ahead of it. */
        char *hex = space + 1;
        unsigned char *der = reinterpret_cast<unsigned char *>(hex);
        const size_t length = strlen(hex) / 2;
        for (size_t i = 0; i < length; i++) {
            const int high = hex_digit(hex[2 * i]), low = hex_digit(hex[2 * i + 1]);
            if (high < 0 || low < 0) return 2;
            der[i] = static_cast<unsigned char>(high << 4 | low);
        }
        const char *(*writer)(struct text *, const unsigned char *, size_t) =
            strncmp(line, "dn ", 3) == 0   ? dn_append
            : strncmp(line, "gn ", 3) == 0 ? general_name_append
                                           : relative_name_append;
        text_clear(&out);
        const char *why = writer(&out, der, length);
        if (text_failed(&out)) return 3;
        if (why != NULL) {
            printf("error %s\n", why);
        } else {
            printf("ok %.*s\n", static_cast<int>(out.length), out.length > 0 ? out.data : "");
        }
    }
    free(line);
    text_free(&out);
    return ferror(stdout) ? 1 : 0;
}
