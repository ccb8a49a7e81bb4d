/*
 * bitnames: the named bits of X.509 BIT STRING values, in and out.
 *
 * The commands and options stand in the tables below, the types in
 * bitnames_types (bitnames/tables.h); the help text and the messages are
 * printed from them. The examples come from examples.txt. How statuses and
 * messages work is in report.h.
 */
#include <getopt.h>
#include <stdio.h>
#include <string.h>

#include "bitnames/tables.h"
#include "bitnames_version.h"
#include "commands.h"
#include "examples.h"
#include "report.h"
#include "table_file.h"
#include "value/bits.h"

/* The options, as bits of what a command takes. */
enum {
    TAKES_TYPE = 1 << 0,
    TAKES_DER = 1 << 1,
    TAKES_CONTENT = 1 << 2,
    TAKES_STRICT = 1 << 3,
    TAKES_JSON = 1 << 4,
    TAKES_TABLE = 1 << 5,
    TAKES_COUNT = 6,
};

typedef void command_fn(const struct tool_options *o, struct report *report, int argc, char **argv);

struct command {
    const char *name;
    command_fn *run;
    const char *operands; /* for the synopsis; "" for none */
    const char *summary;
    unsigned takes; /* TAKES_ bits */
};

static const struct command commands[] = {
    {"show", show_command, "[FILE...]",
     "the named-bit fields of the certificates, requests and CRLs in FILEs,\n"
     "          PKCS #7 included, PEM or DER (standard input without FILE), and\n"
     "          the status and failInfo of RFC 3161 timestamp responses (.tsr)",
     TAKES_STRICT | TAKES_JSON},
    {"names", names_command, "[VALUE...]",
     "for each VALUE, one line with the long names of its set bits",
     TAKES_TYPE | TAKES_TABLE | TAKES_DER | TAKES_CONTENT | TAKES_STRICT | TAKES_JSON},
    {"value", value_command, "[NAME[,NAME...]...]",
     "the minimal value (with --der, encoding) that sets the named bits",
     TAKES_TYPE | TAKES_TABLE | TAKES_DER | TAKES_CONTENT},
    {"list", list_command, "", "the bits of the type: number, short name, long name",
     TAKES_TYPE | TAKES_TABLE},
};

enum { OPTION_DER = 256, OPTION_CONTENT, OPTION_STRICT, OPTION_JSON, OPTION_TABLE, OPTION_VERSION };

struct option_help {
    struct option option;
    const char *shown; /* as the help shows it */
    const char *help;
};

static const struct option_help option_table[] = {
    {{"type", required_argument, NULL, 't'},
     "-t, --type TYPE",
     "the kind of value (below); key-usage when not given"},
    {{"table", required_argument, NULL, OPTION_TABLE},
     "--table FILE",
     "the type defined in FILE (or FILE:NAME, below); not with -t"},
    {{"der", no_argument, NULL, OPTION_DER},
     "--der",
     "values are DER: a BIT STRING, or an extension's OCTET STRING"},
    {{"content", no_argument, NULL, OPTION_CONTENT},
     "--content",
     "values are content octets: unused-bits count, then bit octets"},
    {{"strict", no_argument, NULL, OPTION_STRICT},
     "--strict",
     "names, show: refuse values that break the size rule below;\n"
     "                   show: also refuse every note (see NOTES in bitnames(1))"},
    {{"json", no_argument, NULL, OPTION_JSON},
     "--json",
     "show and names write one JSON object a line (see bitnames(1))"},
    {{"help", no_argument, NULL, 'h'}, "-h, --help", "this text"},
    {{"version", no_argument, NULL, OPTION_VERSION}, "--version", "the version of bitnames"},
};

enum { OPTION_COUNT = sizeof option_table / sizeof option_table[0] };
enum { COMMAND_COUNT = sizeof commands / sizeof commands[0] };

static const char rules[] =
    "A VALUE is hex: of the BIT STRING's content octets (05a0: 5 unused bits, then\n"
    "a0), of its whole DER encoding (030205a0), or of the certificate extension's\n"
    "value (0404030205a0). Blanks around it, a leading 0x, and spaces, tabs or colons\n"
    "between octets are allowed. A valid DER encoding is read as DER; other values\n"
    "are content octets, except that a value starting with 03 or 04 that is not\n"
    "valid DER is read as content only when that reading is minimal and names every\n"
    "set bit, and is refused otherwise. --der and --content choose one reading.\n"
    "Names are short or long, in any case, with spaces, '_' and '-' ignored\n"
    "(digital_signature), separated by commas or blanks: an item between commas is\n"
    "one name, or else its words split into names, the longest name first\n"
    "(keyCertSign cRLSign). The words of several arguments are one list, so the\n"
    "output of names is valid input. With no VALUE or NAME, each line of standard\n"
    "input is one.\n"
    "The size rule: values have no trailing zero bits (X.690 11.2.2), except that a\n"
    "type of at least n bits (above) has all n when no later bit is set, so that\n"
    "value -t ticket-flags forwardable writes 0040000000. names reads values of any\n"
    "length, and with --strict refuses those that break the rule.\n"
    "--table FILE reads the type from FILE, which defines one BIT STRING type with\n"
    "named bits in ASN.1 as RFCs write it, KeyUsage ::= BIT STRING {\n"
    "digitalSignature (0), ... }, then (SIZE (n..MAX)) for at least n bits; the rest\n"
    "of FILE is passed over. FILE:NAME reads the one named NAME among several. Long\n"
    "names are made from the bits' names: cRLSign is CRL Sign (see bitnames(1)).\n";

static const char exit_status[] =
    "Exit status: 0 done; 2 bad input, a usage error or a missing file; 1 a file\n"
    "that cannot be read (the rest of it is passed over), a failed write or lack of\n"
    "memory (these end the run). The worst wins: 1 before 2 before 0. Messages read\n"
    "\"bitnames: PLACE: what is wrong\", PLACE being the word of the command line,\n"
    "\"arg N\" for the N-th VALUE or NAME operand, FILE:LINE (\"-\" for standard\n"
    "input), FILE:LINE:COLUMN for a fault in a --table FILE, or FILE.\n";

static void append_synopsis(struct text *t) {
    for (int i = 0; i < COMMAND_COUNT; i++) {
        text_printf(t, "%s bitnames [OPTION...] %s%s%s\n", i == 0 ? "usage:" : "      ",
                    commands[i].name, commands[i].operands[0] != '\0' ? " " : "",
                    commands[i].operands);
    }
}

/* A row of the types in the help, wrapped before the source when long. */
static void append_type_row(struct text *t, const struct bitnames_type *type) {
    enum { NAME_WIDTH = 19, WIDTH = 80 };
    struct text heading = {};
    list_append_heading(&heading, type, " ");
    const int wrap = !text_failed(&heading) && 2 + NAME_WIDTH + 1 + heading.length > WIDTH;
    text_free(&heading);
    text_printf(t, "  %-*s ", NAME_WIDTH, type->name);
    list_append_heading(t, type, wrap ? "\n                      " : " ");
    text_puts(t, "\n");
}

static void append_examples(struct text *t) {
    for (const char *line = examples_text; *line != '\0';) {
        const char *end = strchr(line, '\n');
        const int length = (int)(end != NULL ? end - line : (long)strlen(line));
        if (line[0] != '#')
            text_printf(t, "%s%.*s\n", line[0] == '$' ? "  " : "    ", length, line);
        line += length + (end != NULL);
    }
}

static void append_help(struct text *t) {
    append_synopsis(t);
    text_puts(t,
              "\nThe named bits of BIT STRING values: of X.509, the rest of PKI and Kerberos,\n"
              "or of any type defined in ASN.1.\n\nCommands:\n");
    for (int i = 0; i < COMMAND_COUNT; i++) {
        text_printf(t, "  %-7s %s\n", commands[i].name, commands[i].summary);
    }
    text_puts(t, "\nOptions, anywhere on the line (-- ends them):\n");
    for (int i = 0; i < OPTION_COUNT; i++) {
        text_printf(t, "  %-16s %s\n", option_table[i].shown, option_table[i].help);
    }
    text_puts(t, "\nTypes, and where each is defined:\n");
    for (const struct bitnames_type *type = bitnames_types; type->name != NULL; type++) {
        append_type_row(t, type);
    }
    text_printf(t, "\n%s\nExamples:\n", rules);
    append_examples(t);
    text_printf(t, "\n%s", exit_status);
}

/* Appends the i-th of count choices: "a", ", b", " or c". */
static void append_choice(struct text *t, int i, int count, const char *choice) {
    text_printf(t, "%s%s", i == 0 ? "" : i + 1 < count ? ", " : " or ", choice);
}

static void append_types(struct text *t) {
    int count = 0;
    while (bitnames_types[count].name != NULL) count++;
    text_puts(t, " (");
    for (int i = 0; i < count; i++) append_choice(t, i, count, bitnames_types[i].name);
    text_puts(t, ")");
}

static const struct bitnames_type *type_named(const char *name) {
    for (const struct bitnames_type *type = bitnames_types; type->name != NULL; type++) {
        if (strcmp(type->name, name) == 0) return type;
    }
    return NULL;
}

static const struct command *command_named(const char *name) {
    for (int i = 0; i < COMMAND_COUNT; i++) {
        if (strcmp(commands[i].name, name) == 0) return &commands[i];
    }
    return NULL;
}

/* The usage errors found while reading the options. */
enum usage_error { USAGE_OK, USAGE_NOT_AN_OPTION, USAGE_NO_TYPE, USAGE_NOT_A_TYPE, USAGE_NO_FILE };

struct parsed {
    const struct bitnames_type *type;
    const char *table;              /* --table's argument */
    unsigned given;                 /* TAKES_ bits of the options given */
    const char *words[TAKES_COUNT]; /* the word of each one's first use */
    int help, version;              /* asked for before any usage error */
    enum usage_error error;         /* the first */
    const char *error_word;         /* the word it is in */
    char short_option[3];           /* "-x", for an unknown one in a cluster */
};

/* The word that gave the option getopt_long just returned: the one before
 * its argument when that stands apart (-t TYPE), else the last read. */
static const char *option_word(char **argv) {
    return optarg != NULL && optarg == argv[optind - 1] ? argv[optind - 2] : argv[optind - 1];
}

static void note_error(struct parsed *p, enum usage_error error, const char *word) {
    if (p->error != USAGE_OK) return;
    p->error = error;
    p->error_word = word;
}

/* Reads every option; after a usage error the rest are only passed over,
 * so that the command is known for the message. */
static void parse_options(int argc, char **argv, struct parsed *p) {
    struct option long_options[OPTION_COUNT + 1];
    for (int i = 0; i < OPTION_COUNT; i++) long_options[i] = option_table[i].option;
    long_options[OPTION_COUNT] = option{NULL, 0, NULL, 0};
    p->type = &bitnames_types[0];
    opterr = 0;
    for (int c; (c = getopt_long(argc, argv, ":t:h", long_options, NULL)) != -1;) {
        const int usable = p->error == USAGE_OK && !p->help && !p->version;
        unsigned bit = 0;
        switch (c) {
            case 't':
                if (usable && (p->type = type_named(optarg)) == NULL) {
                    note_error(p, USAGE_NOT_A_TYPE, optarg);
                }
                bit = TAKES_TYPE;
                break;
            case OPTION_DER: bit = TAKES_DER; break;
            case OPTION_CONTENT: bit = TAKES_CONTENT; break;
            case OPTION_STRICT: bit = TAKES_STRICT; break;
            case OPTION_JSON: bit = TAKES_JSON; break;
            case OPTION_TABLE:
                p->table = optarg;
                bit = TAKES_TABLE;
                break;
            case 'h': p->help |= usable; break;
            case OPTION_VERSION: p->version |= usable; break;
            case ':':
                note_error(p, optopt == OPTION_TABLE ? USAGE_NO_FILE : USAGE_NO_TYPE,
                           argv[optind - 1]);
                break;
            default:
                /* A long option is a word of its own; a short one may
                 * stand in a cluster of them (-hx). */
                if (optopt <= 0 || optopt > 0x7f) {
                    note_error(p, USAGE_NOT_AN_OPTION, argv[optind - 1]);
                } else if (p->error == USAGE_OK) {
                    p->short_option[0] = '-';
                    p->short_option[1] = (char)optopt;
                    note_error(p, USAGE_NOT_AN_OPTION, p->short_option);
                }
                break;
        }
        if (bit != 0 && (p->given & bit) == 0) {
            p->given |= bit;
            p->words[__builtin_ctz(bit)] = option_word(argv);
        }
    }
}

/* The usage error of a command line, if it has one, reported; command is
 * NULL when the line names none that exists. Returns 1 when there is one. */
static int usage_refused(struct report *r, const struct parsed *p, const struct command *command,
                         int operands, char **argv) {
    const unsigned refused = command != NULL ? p->given & ~command->takes : 0;
    struct where w = {};
    struct text *t = NULL;
    if (p->error != USAGE_OK) {
        w.word = p->error_word;
        t = report_begin(r, &w);
        if (p->error == USAGE_NOT_A_TYPE) {
            text_puts(t, "not a type");
            append_types(t);
        } else if (p->error == USAGE_NO_TYPE) {
            text_puts(t, "needs a TYPE");
            append_types(t);
        } else if (p->error == USAGE_NO_FILE) {
            text_puts(t, "needs a FILE, or FILE:NAME");
        } else if (command != NULL) {
            text_printf(t, "not an option of %s", command->name);
        } else {
            text_puts(t, "not an option (see bitnames --help)");
        }
    } else if (command == NULL) {
        w.word = argv[0];
        t = report_begin(r, &w);
        text_puts(t, "not a command (");
        for (int i = 0; i < COMMAND_COUNT; i++) {
            append_choice(t, i, COMMAND_COUNT, commands[i].name);
        }
        text_puts(t, ")");
    } else if (refused != 0) {
        w.word = p->words[__builtin_ctz(refused)];
        text_printf(report_begin(r, &w), "not an option of %s", command->name);
    } else if ((p->given & TAKES_DER) && (p->given & TAKES_CONTENT)) {
        w.word = p->words[__builtin_ctz(TAKES_CONTENT)];
        text_puts(report_begin(r, &w), "not with --der: they choose opposite readings");
    } else if ((p->given & TAKES_TYPE) && (p->given & TAKES_TABLE)) {
        w.word = p->words[__builtin_ctz(TAKES_TABLE)];
        text_puts(report_begin(r, &w), "not with -t: both choose the type");
    } else if (command->operands[0] == '\0' && operands > 0) {
        w.word = argv[1];
        text_printf(report_begin(r, &w), "%s takes no operands", command->name);
    } else {
        return 0;
    }
    report_end(r, EXIT_BAD_INPUT);
    return 1;
}

/* Whether every bit of the type's tables lies in 0 to 255, and its size
 * rule asks for at most 256 bits, as the commands need; reported when not. */
static int type_fits(struct report *r, const struct bitnames_type *type) {
    unsigned char mask[BITS_MASK_MAX];
    const int named =
        bits_named_mask(type->printing, mask) >= 0 && bits_named_mask(type->lookup, mask) >= 0;
    if (named && type->min_bits <= (size_t)8 * BITS_MASK_MAX) return 1;
    text_printf(report_begin(r, NULL), "the %s table %s", type->name,
                named ? "asks for more than 256 bits" : "names a bit past 255");
    report_end(r, EXIT_FAILED);
    return 0;
}

int main(int argc, char **argv) {
    struct report report = {};
    struct parsed p = {};
    parse_options(argc, argv, &p);
    struct text out = {};
    bitnames::tool::TableFile table;
    const struct command *command = optind < argc ? command_named(argv[optind]) : NULL;
    if (p.help || p.version) {
        if (p.help) {
            append_help(&out);
        } else {
            text_puts(&out, "bitnames " BITNAMES_VERSION "\n");
        }
        report_write_text(&report, stdout, &out, NULL);
    } else if (optind == argc && p.error == USAGE_OK) {
        append_synopsis(&out);
        text_puts(&out, "The commands, options and examples: bitnames --help\n");
        report_write_text(&report, stderr, &out, NULL);
        report_status(&report, EXIT_BAD_INPUT);
    } else if (!usage_refused(&report, &p, command, argc - optind - 1, argv + optind) &&
               command != NULL) {
        const struct bitnames_type *type = p.type;
        if (p.table != NULL) type = table.read(&report, p.table);
        if (type != NULL && type_fits(&report, type)) {
            const struct tool_options options = {
                .type = type,
                .form = (p.given & TAKES_DER)       ? BITNAMES_DER
                        : (p.given & TAKES_CONTENT) ? BITNAMES_CONTENT
                                                    : BITNAMES_EITHER,
                .der = (p.given & TAKES_DER) != 0,
                .strict = (p.given & TAKES_STRICT) != 0,
                .json = (p.given & TAKES_JSON) != 0,
            };
            command->run(&options, &report, argc - optind - 1, argv + optind + 1);
        }
    }
    text_free(&out);
    return report_finish(&report);
}
