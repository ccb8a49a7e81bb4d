/*
 * key_usage: the key-usage bits of X.509 certificates by name.
 *
 *   key_usage                      a short demonstration
 *   key_usage HEX                  the names of the bits set in a value given
 *                                  as hex content octets, e.g. a0
 *   key_usage --names NAME[,NAME]  the value, as hex, that sets the named bits;
 *                                  short or long names, e.g.
 *                                  digitalSignature,"Key Encipherment"
 *
 * Exit status 0 on success, 2 on an unknown name, bad hex or bad usage.
 */
#include <stdio.h>
#include <string.h>

#include "asn1.h"
#include "bitnames_host/bit_string.h"
#include "bitnames_host/stream.h"
#include "key_usage_bits.h"

enum { EXIT_OK = 0, EXIT_USAGE = 2 };

static int hex_digit(char c) {
    if (c >= '0' && c <= '9') return c - '0';
    if (c >= 'a' && c <= 'f') return c - 'a' + 10;
    if (c >= 'A' && c <= 'F') return c - 'A' + 10;
    return -1;
}

/* A bit string from hex content octets, or NULL when hex is not an even,
 * non-zero count of hex digits. */
static ASN1_BIT_STRING *bit_string_from_hex(const char *hex) {
    unsigned char octets[64];
    size_t digits = strlen(hex);
    if (digits == 0 || digits % 2 != 0 || digits / 2 > sizeof octets) return NULL;
    for (size_t i = 0; i < digits / 2; i++) {
        int high = hex_digit(hex[2 * i]);
        int low = hex_digit(hex[2 * i + 1]);
        if (high < 0 || low < 0) return NULL;
        octets[i] = (unsigned char)(high << 4 | low);
    }
    return ASN1_BIT_STRING_from_octets(octets, (int)(digits / 2));
}

static void print_hex(const ASN1_BIT_STRING *bs) {
    const unsigned char *octets = ASN1_BIT_STRING_octets(bs);
    int length = ASN1_BIT_STRING_length(bs);
    if (length == 0) printf("(no bits set)");
    for (int i = 0; i < length; i++) printf("%02x", octets[i]);
}

/* Sets in bs the bit of each name of the comma-separated list names, which
 * is split in place. Returns 1, or 0 after reporting the first bad name. */
static int set_names(ASN1_BIT_STRING *bs, char *names) {
    for (char *name = names; name != NULL;) {
        char *comma = strchr(name, ',');
        if (comma != NULL) *comma = '\0';
        if (!ASN1_BIT_STRING_set_asc(bs, name, 1, key_usage_bits)) {
            fprintf(stderr, "key_usage: \"%s\" is not a key-usage bit\n", name);
            return 0;
        }
        name = comma != NULL ? comma + 1 : NULL;
    }
    return 1;
}

static int show_names(BIO *out, const char *hex) {
    ASN1_BIT_STRING *bs = bit_string_from_hex(hex);
    if (bs == NULL) {
        fprintf(stderr, "key_usage: \"%s\" is not a value in hex (1 to 64 octets, e.g. a0)\n", hex);
        return EXIT_USAGE;
    }
    ASN1_BIT_STRING_name_print(out, bs, key_usage_bits, 0);
    ASN1_BIT_STRING_free(bs);
    return EXIT_OK;
}

static int show_value(char *names) {
    ASN1_BIT_STRING *bs = ASN1_BIT_STRING_new();
    if (bs == NULL) return EXIT_USAGE;
    int ok = set_names(bs, names);
    if (ok) {
        print_hex(bs);
        printf("\n");
    }
    ASN1_BIT_STRING_free(bs);
    return ok ? EXIT_OK : EXIT_USAGE;
}

static int demonstrate(BIO *out) {
    static const char *const values[] = {"80", "a0", "06", "0080", "ff80"};
    printf("The named bits of some key-usage values:\n");
    for (size_t i = 0; i < sizeof values / sizeof values[0]; i++) {
        printf("  %-6s", values[i]);
        ASN1_BIT_STRING *bs = bit_string_from_hex(values[i]);
        if (bs == NULL) return EXIT_USAGE;
        ASN1_BIT_STRING_name_print(out, bs, key_usage_bits, 0);
        ASN1_BIT_STRING_free(bs);
    }

    char names[] = "digitalSignature,Key Encipherment,keyAgreement";
    printf("\nNames, short or long, turned into a value:\n  %s -> ", names);
    if (show_value(names) != EXIT_OK) return EXIT_USAGE;

    char typo[] = "keyEncypherment";
    printf("\nAn unknown name is rejected:\n  %s -> %s\n", typo,
           ASN1_BIT_STRING_set_asc(NULL, typo, 1, key_usage_bits) ? "accepted" : "rejected");
    return EXIT_OK;
}

int main(int argc, char **argv) {
    BIO *out = BIO_new_fp(stdout);
    if (out == NULL) return EXIT_USAGE;
    int status;
    if (argc == 1) {
        status = demonstrate(out);
    } else if (argc == 2 && argv[1][0] != '-') {
        status = show_names(out, argv[1]);
    } else if (argc == 3 && strcmp(argv[1], "--names") == 0) {
        status = show_value(argv[2]);
    } else {
        fprintf(stderr, "usage: key_usage [HEX | --names NAME[,NAME...]]\n");
        status = EXIT_USAGE;
    }
    BIO_free(out);
    return status;
}
