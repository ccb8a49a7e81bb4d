/*
 * The installed types' values through the tables, the module, the stand-in
 * and the value code, for values_peer.py. Reads commands from standard
 * input, one a line, and answers each with one line:
 *   read TYPE HEX    the content octets HEX read strictly by TYPE's size
 *                    rule: "LIST|CONTENT|DER", LIST being what
 *                    ASN1_BIT_STRING_name_print writes of the bits (without
 *                    its line break), CONTENT and DER the bits written again
 *                    by the size rule; or "refused: why"
 *   write TYPE NAMES the bits of NAMES (short or long, separated by commas,
 *                    none when NAMES is "-") set with ASN1_BIT_STRING_set_asc
 *                    and written: "CONTENT|DER"; or "refused: NAME"
 * TYPE is a name of bitnames_types.
 */
#define _POSIX_C_SOURCE 200809L /* getline, strtok_r */

#include <stdio.h>
#include <stdlib.h>
#include <string.h>

#include "asn1.h"
#include "bitnames/tables.h"
#include "bitnames_host/bit_string.h"
#include "bitnames_host/stream.h"
#include "value/content.h"

static const struct bitnames_type *type_named(const char *name) {
    for (const struct bitnames_type *t = bitnames_types; t->name != NULL; t++) {
        if (strcmp(t->name, name) == 0) return t;
    }
    return NULL;
}

/* Writes bits[0..length) by type's rule, as content then as DER. */
static int print_written(const struct bitnames_type *type, const unsigned char *bits,
                         size_t length) {
    for (int der = 0; der <= 1; der++) {
        char *hex = static_cast<char *>(malloc(bitnames_hex_size_sized(length, type->min_bits, der)));
        if (hex == NULL) return 0;
        bitnames_write_hex_sized(bits, length, type->min_bits, der, hex);
        printf("%s%s", der ? "|" : "", hex);
        free(hex);
    }
    printf("\n");
    return 1;
}

static int read_command(const struct bitnames_type *type, const char *hex, BIO *out) {
    unsigned char octets[256];
    size_t length = 0;
    const unsigned char *bits = NULL;
    size_t bits_length = 0;
    char why[128];
    if (strlen(hex) / 2 > sizeof octets ||
        bitnames_read_hex(hex, strlen(hex), octets, &length, why, sizeof why) != BITNAMES_OK ||
        bitnames_content_bits_sized(octets, length, 1, type->min_bits, &bits, &bits_length, why,
                                    sizeof why) != BITNAMES_OK) {
        printf("refused: %s\n", why);
        return 1;
    }
    ASN1_BIT_STRING *bs = ASN1_BIT_STRING_from_octets(bits, static_cast<int>(bits_length));
    const char *text = NULL;
    size_t text_length = 0;
    int ok = bs != NULL && BIO_reset(out) == 1 &&
             ASN1_BIT_STRING_name_print(out, bs, type->printing, 0) == 1 &&
             BIO_mem_contents(out, &text, &text_length) == 1 && text_length > 0;
    if (ok) {
        printf("%.*s|", static_cast<int>(text_length - 1), text);
        ok = print_written(type, bits, bits_length);
    }
    ASN1_BIT_STRING_free(bs);
    return ok;
}

static int write_command(const struct bitnames_type *type, char *names) {
    ASN1_BIT_STRING *bs = ASN1_BIT_STRING_new();
    if (bs == NULL) return 0;
    int ok = 1;
    char *rest = NULL;
    for (char *name = strcmp(names, "-") == 0 ? NULL : strtok_r(names, ",", &rest); name != NULL;
         name = strtok_r(NULL, ",", &rest)) {
        if (ASN1_BIT_STRING_set_asc(bs, name, 1, type->lookup) != 1) {
            printf("refused: %s\n", name);
            ASN1_BIT_STRING_free(bs);
            return 1;
        }
    }
    ok = print_written(type, ASN1_BIT_STRING_octets(bs), static_cast<size_t>(ASN1_BIT_STRING_length(bs)));
    ASN1_BIT_STRING_free(bs);
    return ok;
}

int main(void) {
    BIO *out = BIO_new_mem();
    char *line = NULL;
    size_t capacity = 0;
    int ok = out != NULL;
    while (ok && getline(&line, &capacity, stdin) > 0) {
        line[strcspn(line, "\n")] = '\0';
        char *rest = NULL;
        const char *command = strtok_r(line, " ", &rest);
        const char *name = strtok_r(NULL, " ", &rest);
        char *operand = strtok_r(NULL, "", &rest);
        const struct bitnames_type *type = name != NULL ? type_named(name) : NULL;
        if (command == NULL || type == NULL || operand == NULL) {
            fprintf(stderr, "values_program: a bad command\n");
            ok = 0;
        } else if (strcmp(command, "read") == 0) {
            ok = read_command(type, operand, out);
        } else if (strcmp(command, "write") == 0) {
            ok = write_command(type, operand);
        } else {
            fprintf(stderr, "values_program: no command %s\n", command);
            ok = 0;
        }
    }
    free(line);
    BIO_free(out);
    return ok && fflush(stdout) == 0 && !ferror(stdout) ? 0 : 1;
}
