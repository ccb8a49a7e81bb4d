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
#define _POSIX_C_SOURCE 200809L /* strtok_r */

#include <stdio.h>
#include <string.h>

#include <iostream>
#include <string>
#include <vector>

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

namespace value = bitnames::value;

/* Writes bits by type's rule, as content then as DER. */
static bool print_written(const struct bitnames_type *type, value::Bits bits) {
    std::string written;
    value::write_hex(written, bits, type->min_bits, value::Encoding::content);
    written += '|';
    value::write_hex(written, bits, type->min_bits, value::Encoding::der);
    printf("%s\n", written.c_str());
    return true;
}

static bool read_command(const struct bitnames_type *type, const char *hex, BIO *out) {
    std::vector<unsigned char> octets(strlen(hex) / 2);
    const auto read = value::read_hex(hex, octets);
    const auto bits = read ? value::content_bits(*read, {true, type->min_bits})
                           : bitnames::Result<value::Bits>(read.problem());
    if (!bits) {
        printf("refused: %s\n", bits.problem().message().c_str());
        return true;
    }
    const size_t bits_length = bits->size();
    ASN1_BIT_STRING *bs = ASN1_BIT_STRING_from_octets(bits->data(), static_cast<int>(bits_length));
    const char *text = NULL;
    size_t text_length = 0;
    bool ok = bs != NULL && BIO_reset(out) == 1 &&
              ASN1_BIT_STRING_name_print(out, bs, type->printing, 0) == 1 &&
              BIO_mem_contents(out, &text, &text_length) == 1 && text_length > 0;
    if (ok) {
        printf("%.*s|", static_cast<int>(text_length - 1), text);
        ok = print_written(type, *bits);
    }
    ASN1_BIT_STRING_free(bs);
    return ok;
}

static bool write_command(const struct bitnames_type *type, char *names) {
    ASN1_BIT_STRING *bs = ASN1_BIT_STRING_new();
    if (bs == NULL) return false;
    bool ok = true;
    char *rest = NULL;
    for (char *name = strcmp(names, "-") == 0 ? NULL : strtok_r(names, ",", &rest); name != NULL;
         name = strtok_r(NULL, ",", &rest)) {
        if (ASN1_BIT_STRING_set_asc(bs, name, 1, type->lookup) != 1) {
            printf("refused: %s\n", name);
            ASN1_BIT_STRING_free(bs);
            return true;
        }
    }
    ok = print_written(
        type, {ASN1_BIT_STRING_octets(bs), static_cast<size_t>(ASN1_BIT_STRING_length(bs))});
    ASN1_BIT_STRING_free(bs);
    return ok;
}

int main(void) {
    BIO *out = BIO_new_mem();
    std::string read_line;
    bool ok = out != NULL;
    while (ok && std::getline(std::cin, read_line)) {
        std::vector<char> line(read_line.begin(), read_line.end());
        line.push_back('\0');
        char *rest = NULL;
        const char *command = strtok_r(line.data(), " ", &rest);
        const char *name = strtok_r(NULL, " ", &rest);
        char *operand = strtok_r(NULL, "", &rest);
        const struct bitnames_type *type = name != NULL ? type_named(name) : NULL;
        if (command == NULL || type == NULL || operand == NULL) {
            fprintf(stderr, "values_program: a bad command\n");
            ok = false;
        } else if (strcmp(command, "read") == 0) {
            ok = read_command(type, operand, out);
        } else if (strcmp(command, "write") == 0) {
            ok = write_command(type, operand);
        } else {
            fprintf(stderr, "values_program: no command %s\n", command);
            ok = false;
        }
    }
    BIO_free(out);
    return ok && fflush(stdout) == 0 && ferror(stdout) == 0 ? 0 : 1;
}
