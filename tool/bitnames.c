/*
 * bitnames: the named bits of X.509 BIT STRING values, in and out.
 *
 *   bitnames show [--json] [--strict] [FILE...]   the named-bit fields of files
 *   bitnames [-t TYPE] [--der] names [VALUE...]   names of the set bits
 *   bitnames [-t TYPE] [--der] value [NAMES...]   the value that sets them
 *   bitnames [-t TYPE] list                       the bits of TYPE
 *
 * Exit status: 0 done, 1 a write failed or memory ran out, 2 bad input or
 * usage; every failure says why on standard error.
 */
#include <errno.h>
#include <limits.h>
#include <stdio.h>
#include <stdlib.h>
#include <string.h>

#include "asn1.h"
#include "bitnames/x509_tables.h"
#include "bitnames_host/bit_string.h"
#include "bitnames_host/stream.h"
#include "bitnames_version.h"
#include "content.h"
#include "show.h"

enum { EXIT_DONE = 0, EXIT_FAILED = 1, EXIT_BAD_INPUT = 2 };

/* Longest piece of a rejected input quoted back in a message. */
enum { QUOTED_MAX = 60 };

struct bit_type {
    const char *option; /* as -t takes it */
    const char *title;
    BIT_STRING_BITNAME *printing; /* each bit once: listings */
    BIT_STRING_BITNAME *lookup;   /* the printing names, then older ones */
};

static const struct bit_type types[] = {
    {"key-usage", "KeyUsage (RFC 5280)", bitnames_key_usage, bitnames_key_usage_lookup},
    {"crl-reasons", "ReasonFlags (RFC 5280)", bitnames_crl_reasons, bitnames_crl_reasons},
    {"cert-type", "Netscape certificate type", bitnames_cert_type, bitnames_cert_type},
};

struct options {
    const struct bit_type *type;
    int der;
};

static const char synopsis[] =
    "usage: bitnames show [--json] [--strict] [FILE...]\n"
    "       bitnames [-t TYPE] [--der] names [VALUE...]\n"
    "       bitnames [-t TYPE] [--der] value [NAME[,NAME...]...]\n"
    "       bitnames [-t TYPE] list\n";

static const char help[] =
    "\n"
    "The named bits of X.509 BIT STRING values.\n"
    "\n"
    "  show    for each certificate, request and CRL in each FILE (PEM, any number of\n"
    "          blocks, or DER; standard input when none is given, or for -), a heading\n"
    "          and the names of the set bits of its keyUsage, nsCertType, distribution\n"
    "          point reasons and issuingDistributionPoint, with their criticality.\n"
    "          --json writes JSON Lines; --strict refuses values DER would not have.\n"
    "          Signatures are not checked. See bitnames(1).\n"
    "  names   for each VALUE, one line with the long names of its set bits.\n"
    "          VALUE is hex of the BIT STRING's content octets: first the number of\n"
    "          unused bits, then the bit octets (05a0, 0780, 00). With --der, hex of\n"
    "          the whole encoding (030205a0). Spaces, colons and a leading 0x are\n"
    "          allowed. With no VALUE, values are read from standard input, one a line.\n"
    "          Set bits that the type does not name are reported on standard error.\n"
    "  value   the minimal DER content octets, in hex, that set exactly the named\n"
    "          bits (with --der, the whole encoding). Names are short or long,\n"
    "          separated by commas; words of several arguments are joined, so the\n"
    "          output of names is valid input. No names at all gives 00. With no\n"
    "          argument, lists are read from standard input, one a line.\n"
    "  list    the bits of the type: number, short name, long name.\n"
    "\n"
    "  -t TYPE  key-usage (default), crl-reasons or cert-type\n"
    "  --der    values are whole DER encodings, tag and length included\n"
    "  --help   this text\n"
    "  --version  the version of bitnames\n"
    "\n"
    "Examples:\n"
    "  bitnames show /etc/ssl/certs/ca-certificates.crt\n"
    "  bitnames names 05a0                  Digital Signature, Key Encipherment\n"
    "  bitnames value digitalSignature,keyEncipherment          05a0\n"
    "  bitnames --der value Key Encipherment                    03020520\n"
    "  bitnames -t crl-reasons names 0360   Key Compromise, CA Compromise\n"
    "\n"
    "Exit status: 0 done, 1 a write failed or memory ran out, 2 bad input or usage.\n";

/* Writes a message to standard error, quoting at most QUOTED_MAX bytes of
 * what was rejected. */
static void complain_about(const char *what, const char *input, const char *why) {
    const size_t length = strlen(input);
    fprintf(stderr, "bitnames: %s \"%.*s%s\": %s\n", what, QUOTED_MAX, input,
            length > QUOTED_MAX ? "..." : "", why);
}

static int out_of_memory(void) {
    fprintf(stderr, "bitnames: out of memory\n");
    return EXIT_FAILED;
}

/* Reads one line of any length from in into *line (malloc'd, without its
 * line feed). Returns 1, 0 at the end of input, or -1 out of memory. */
static int read_line(FILE *in, char **line) {
    size_t size = 128, length = 0;
    char *text = malloc(size);
    if (text == NULL) return -1;
    int c;
    while ((c = getc(in)) != EOF && c != '\n') {
        if (length + 1 == size) {
            char *grown = size < ((size_t)-1) / 2 ? realloc(text, size * 2) : NULL;
            if (grown == NULL) {
                free(text);
                return -1;
            }
            text = grown;
            size *= 2;
        }
        text[length++] = (char)c;
    }
    if (c == EOF && length == 0) {
        free(text);
        return 0;
    }
    if (length > 0 && text[length - 1] == '\r') length--;
    text[length] = '\0';
    *line = text;
    return 1;
}

/* Decodes the hex text of a value into a bit string; reports bad input. */
static int decode_value(const struct options *o, const char *text, ASN1_BIT_STRING **bs) {
    char why[160];
    unsigned char *octets = NULL;
    size_t length = 0;
    enum bitnames_status status = bitnames_read_hex(text, &octets, &length, why, sizeof why);
    const unsigned char *content = octets, *bits = NULL;
    size_t content_length = length, bits_length = 0;
    if (status == BITNAMES_OK && o->der) {
        status = bitnames_unwrap_der(octets, length, &content, &content_length, why, sizeof why);
    }
    if (status == BITNAMES_OK) {
        status =
            bitnames_check_content(content, content_length, &bits, &bits_length, why, sizeof why);
    }
    if (status == BITNAMES_OK && bits_length > (size_t)INT_MAX / 8) {
        snprintf(why, sizeof why, "more bits than a bit number can count");
        status = BITNAMES_BAD_INPUT;
    }
    if (status == BITNAMES_OK) {
        *bs = ASN1_BIT_STRING_from_octets(bits, (int)bits_length);
        if (*bs == NULL) status = BITNAMES_NO_MEMORY;
    }
    free(octets);
    if (status == BITNAMES_NO_MEMORY) return out_of_memory();
    if (status != BITNAMES_OK) {
        complain_about("value", text, why);
        return EXIT_BAD_INPUT;
    }
    return EXIT_DONE;
}

static int is_named(const BIT_STRING_BITNAME *tbl, int bit) {
    for (const BIT_STRING_BITNAME *entry = tbl; entry->lname != NULL; entry++) {
        if (entry->bitnum == bit) return 1;
    }
    return 0;
}

static int is_blank(const char *text) {
    while (*text == ' ' || *text == '\t') text++;
    return *text == '\0';
}

static int show_names(const struct options *o, BIO *out, const char *text) {
    ASN1_BIT_STRING *bs = NULL;
    const int status = decode_value(o, text, &bs);
    if (status != EXIT_DONE) return status;
    ASN1_BIT_STRING_name_print(out, bs, o->type->printing, 0);
    const int bits = 8 * ASN1_BIT_STRING_length(bs);
    for (int bit = 0; bit < bits; bit++) {
        if (ASN1_BIT_STRING_get_bit(bs, bit) && !is_named(o->type->printing, bit)) {
            fprintf(stderr, "bitnames: bit %d is set but has no name\n", bit);
        }
    }
    ASN1_BIT_STRING_free(bs);
    return EXIT_DONE;
}

/* Sets in bs the bit of every name in the comma-separated list, which is
 * cut up in place; spaces around a name are not part of it. */
static int set_names(const struct options *o, ASN1_BIT_STRING *bs, char *list, const char *whole) {
    char *start = list;
    while (*start == ' ' || *start == '\t') start++;
    if (*start == '\0') return EXIT_DONE; /* no names: no bits */
    for (char *name = list; name != NULL;) {
        char *comma = strchr(name, ',');
        if (comma != NULL) *comma = '\0';
        while (*name == ' ' || *name == '\t') name++;
        char *end = name + strlen(name);
        while (end > name && (end[-1] == ' ' || end[-1] == '\t')) *--end = '\0';
        if (*name == '\0') {
            complain_about("names", whole, "an empty name between commas");
            return EXIT_BAD_INPUT;
        }
        /* One lookup, so that an unknown name and a write that found no
         * memory get their own messages. */
        const int bit = ASN1_BIT_STRING_num_asc(name, o->type->lookup);
        if (bit < 0) {
            char why[64];
            snprintf(why, sizeof why, "not a %s bit (see bitnames list)", o->type->option);
            complain_about("name", name, why);
            return EXIT_BAD_INPUT;
        }
        if (!ASN1_BIT_STRING_set_bit(bs, bit, 1)) return out_of_memory();
        name = comma != NULL ? comma + 1 : NULL;
    }
    return EXIT_DONE;
}

static int show_value(const struct options *o, BIO *out, const char *list) {
    const size_t size = strlen(list) + 1;
    char *copy = malloc(size);
    ASN1_BIT_STRING *bs = ASN1_BIT_STRING_new();
    int status = copy == NULL || bs == NULL ? out_of_memory() : EXIT_DONE;
    if (status == EXIT_DONE) {
        memcpy(copy, list, size);
        status = set_names(o, bs, copy, list);
    }
    if (status == EXIT_DONE) {
        char *hex = bitnames_encode_hex(ASN1_BIT_STRING_octets(bs),
                                        (size_t)ASN1_BIT_STRING_length(bs), o->der);
        if (hex == NULL) {
            status = out_of_memory();
        } else {
            BIO_puts(out, hex);
            BIO_puts(out, "\n");
            free(hex);
        }
    }
    ASN1_BIT_STRING_free(bs);
    free(copy);
    return status;
}

static int has_short_name(const BIT_STRING_BITNAME *tbl, const char *name) {
    for (const BIT_STRING_BITNAME *entry = tbl; entry->lname != NULL; entry++) {
        if (strcmp(entry->sname, name) == 0) return 1;
    }
    return 0;
}

static int show_list(const struct options *o, BIO *out) {
    BIO_printf(out, "%s\n", o->type->title);
    for (const BIT_STRING_BITNAME *entry = o->type->lookup; entry->lname != NULL; entry++) {
        const int older = !has_short_name(o->type->printing, entry->sname);
        BIO_printf(out, "%3d  %-22s %s%s\n", entry->bitnum, entry->sname, entry->lname,
                   older ? " (an older name, read but not printed)" : "");
    }
    return EXIT_DONE;
}

/* Joins argv[0..argc) with spaces into one malloc'd string. */
static char *join(int argc, char **argv) {
    size_t size = 1;
    for (int i = 0; i < argc; i++) size += strlen(argv[i]) + 1;
    char *joined = malloc(size);
    if (joined == NULL) return NULL;
    char *end = joined;
    for (int i = 0; i < argc; i++) {
        if (i > 0) *end++ = ' ';
        const size_t length = strlen(argv[i]);
        memcpy(end, argv[i], length);
        end += length;
    }
    *end = '\0';
    return joined;
}

typedef int (*command_fn)(const struct options *, BIO *, const char *);

/* Runs command on each line of standard input; the worst status wins. A
 * blank line is no value, and is passed over when values are read; it is an
 * empty list of names. */
static int each_line(const struct options *o, BIO *out, command_fn command) {
    int worst = EXIT_DONE;
    char *line = NULL;
    int got;
    while ((got = read_line(stdin, &line)) > 0) {
        if (command == show_names && is_blank(line)) {
            free(line);
            continue;
        }
        const int status = command(o, out, line);
        if (status > worst) worst = status;
        free(line);
        if (status == EXIT_FAILED) return status;
    }
    return got < 0 ? out_of_memory() : worst;
}

static int run(const struct options *o, BIO *out, const char *command, int argc, char **argv) {
    if (strcmp(command, "list") == 0) {
        if (argc > 0) {
            fprintf(stderr, "bitnames: list takes no arguments\n");
            return EXIT_BAD_INPUT;
        }
        return show_list(o, out);
    }
    if (strcmp(command, "names") == 0) {
        if (argc == 0) return each_line(o, out, show_names);
        int worst = EXIT_DONE;
        for (int i = 0; i < argc && worst != EXIT_FAILED; i++) {
            const int status = show_names(o, out, argv[i]);
            if (status > worst) worst = status;
        }
        return worst;
    }
    if (strcmp(command, "value") == 0) {
        if (argc == 0) return each_line(o, out, show_value);
        char *list = join(argc, argv);
        if (list == NULL) return out_of_memory();
        const int status = show_value(o, out, list);
        free(list);
        return status;
    }
    complain_about("command", command, "not one of names, value, list");
    return EXIT_BAD_INPUT;
}

static const struct bit_type *type_named(const char *option) {
    for (size_t i = 0; i < sizeof types / sizeof types[0]; i++) {
        if (strcmp(types[i].option, option) == 0) return &types[i];
    }
    return NULL;
}

/* show takes its options after the command; "--" ends them. */
static int show_hook(int argc, char **argv) {
    struct show_options so = {0, 0};
    int i = 0;
    for (; i < argc && argv[i][0] == '-' && argv[i][1] != '\0'; i++) {
        if (strcmp(argv[i], "--json") == 0) {
            so.json = 1;
        } else if (strcmp(argv[i], "--strict") == 0) {
            so.strict = 1;
        } else if (strcmp(argv[i], "--") == 0) {
            i++;
            break;
        } else {
            complain_about("option", argv[i], "unknown; see bitnames --help");
            return EXIT_BAD_INPUT;
        }
    }
    return show_command(argc - i, argv + i, &so);
}

int main(int argc, char **argv) {
    struct options o = {&types[0], 0};
    int i = 1;
    for (; i < argc && argv[i][0] == '-'; i++) {
        const int wants_help = strcmp(argv[i], "--help") == 0 || strcmp(argv[i], "-h") == 0;
        if (wants_help || strcmp(argv[i], "--version") == 0) {
            if (wants_help) {
                fputs(synopsis, stdout);
                fputs(help, stdout);
            } else {
                puts("bitnames " BITNAMES_VERSION);
            }
            if (fflush(stdout) == 0 && !ferror(stdout)) return EXIT_DONE;
            fprintf(stderr, "bitnames: cannot write the output: %s\n", strerror(errno));
            return EXIT_FAILED;
        }
        if (strcmp(argv[i], "--der") == 0) {
            o.der = 1;
        } else if (strcmp(argv[i], "-t") == 0) {
            if (i + 1 == argc) {
                fprintf(stderr, "bitnames: -t needs a TYPE: key-usage, crl-reasons, cert-type\n");
                return EXIT_BAD_INPUT;
            }
            o.type = type_named(argv[++i]);
            if (o.type == NULL) {
                complain_about("type", argv[i], "not one of key-usage, crl-reasons, cert-type");
                return EXIT_BAD_INPUT;
            }
        } else {
            complain_about("option", argv[i], "unknown; see bitnames --help");
            return EXIT_BAD_INPUT;
        }
    }
    if (i < argc && strcmp(argv[i], "show") == 0) return show_hook(argc - i - 1, argv + i + 1);
    if (i == argc) {
        fputs(synopsis, stderr);
        fputs("The commands and their examples: bitnames --help\n", stderr);
        return EXIT_BAD_INPUT;
    }

    BIO *out = BIO_new_fp(stdout);
    if (out == NULL) return out_of_memory();
    int status = run(&o, out, argv[i], argc - i - 1, argv + i + 1);
    if (BIO_flush(out) < 0 || fclose(stdout) != 0) {
        fprintf(stderr, "bitnames: cannot write the output: %s\n", strerror(errno));
        status = EXIT_FAILED;
    }
    BIO_free(out);
    return status;
}
