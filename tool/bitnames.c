/*
 * bitnames: the named bits of X.509 BIT STRING values, in and out.
 *
 * The commands, types and options stand in the tables below, which the help
 * text and the messages are printed from; the examples come from
 * examples.txt. How statuses and messages work is in report.h.
 */
#define _POSIX_C_SOURCE 200809L /* isatty */

#include <getopt.h>
#include <stdio.h>
#include <stdlib.h>
#include <string.h>
#include <unistd.h>

#include "bitnames/x509_tables.h"
#include "bitnames_version.h"
#include "commands.h"
#include "examples.h"
#include "report.h"
#include "show.h"

/* The first row is the type a run gets without -t, since parse_options starts from &types[0]. The
   order here is also the order in the help and in the message that lists the types. crl-reasons
   gives the same table twice because its lookup accepts no extra names. */
static const struct bit_type types[] = {
    {"key-usage", "KeyUsage (RFC 5280)", bitnames_key_usage, bitnames_key_usage_lookup},
    {"crl-reasons", "ReasonFlags (RFC 5280)", bitnames_crl_reasons, bitnames_crl_reasons},
    {"cert-type", "Netscape certificate type", bitnames_cert_type, bitnames_cert_type_lookup},
};

/* The options, as bits of what a command takes. */
enum {
    /* Each value must be a single bit: the bit's number is the index into parsed.positions, so
       TAKES_STRICT, 1 << 3, keeps its place in positions[3]. Bits past 31 would not fit that array
       or the unsigned sets. */
    TAKES_TYPE = 1 << 0,
    TAKES_DER = 1 << 1,
    TAKES_CONTENT = 1 << 2,
    TAKES_STRICT = 1 << 3,
    TAKES_JSON = 1 << 4,
};

struct command {
    const char *name;
    /* argc and argv cover the operands alone, without the command's name, and positions[i] is
       where argv[i] stood on the command line as typed, the program's name being 0. */
    void (*run)(struct run *, int argc, char **argv, const int *positions);
    const char *operands; /* for the synopsis */
    const char *summary;
    /* main refuses a given option whose bit is not set here, so a command never has to check for
       options it does not know. */
    unsigned takes; /* TAKES_ bits */
};

/* show reads files and reports on its own, in the same message form. */
static void show_run(struct run *r, int argc, char **argv, const int *positions) {
    (void)positions;
    const struct show_options options = {r->json, r->strict};
    report_status(&r->report, show_command(argc, argv, &options));
    /* A write that failed there was reported there. */
    if (ferror(stdout)) r->report.stop = r->report.wrote_failure = 1;
}

/* A row's takes must name both TAKES_DER and TAKES_CONTENT if the command reads either form; main
   separately refuses the two given together. The order of the rows is the order of the synopsis,
   the help and the message for an unknown command. */
static const struct command commands[] = {
    {"show", show_run, "[FILE...]",
     "the named-bit fields of the certificates, requests and CRLs in FILEs",
     TAKES_STRICT | TAKES_JSON},
    {"names", names_command, "[VALUE...]",
     "for each VALUE, one line with the long names of its set bits",
     TAKES_TYPE | TAKES_DER | TAKES_CONTENT | TAKES_STRICT | TAKES_JSON},
    {"value", value_command, "[NAME[,NAME...]...]",
     "the minimal value (with --der, encoding) that sets the named bits",
     TAKES_TYPE | TAKES_DER | TAKES_CONTENT},
    {"list", list_command, "", "the bits of the type: number, short name, long name", TAKES_TYPE},
};

/* Counting from 256 keeps these codes clear of every character getopt_long can return, such as
   't', 'h', ':' and '?'. */
enum { OPTION_DER = 256, OPTION_CONTENT, OPTION_STRICT, OPTION_JSON, OPTION_VERSION };

struct option_help {
    /* The flag member is NULL in each row, which makes getopt_long return val, the code that
       parse_options switches on. */
    struct option option;
    unsigned bit;      /* TAKES_ bit; 0 for --help and --version */
    const char *shown; /* as the help shows it */
    const char *help;
};

/* One row serves three uses: parse_options copies the option member for getopt_long, print_help
   prints the two texts, and main finds a refused option's spelling by its bit. A new option also
   needs a case in parse_options. */
static const struct option_help option_table[] = {
    {{"type", required_argument, NULL, 't'},
     TAKES_TYPE,
     "-t, --type TYPE",
     "the kind of value (below); key-usage when not given"},
    {{"der", no_argument, NULL, OPTION_DER},
     TAKES_DER,
     "--der",
     "values are DER: a BIT STRING, or an extension's OCTET STRING"},
    {{"content", no_argument, NULL, OPTION_CONTENT},
     TAKES_CONTENT,
     "--content",
     "values are content octets: unused-bits count, then bit octets"},
    {{"strict", no_argument, NULL, OPTION_STRICT},
     TAKES_STRICT,
     "--strict",
     "refuse values DER would not have (X.690 11.2.2)"},
    {{"json", no_argument, NULL, OPTION_JSON},
     TAKES_JSON,
     "--json",
     "show and names write one JSON object a line (see bitnames(1))"},
    {{"help", no_argument, NULL, 'h'}, 0, "-h, --help", "this text"},
    {{"version", no_argument, NULL, OPTION_VERSION}, 0, "--version", "the version of bitnames"},
};

/* Enumerators are constant expressions in C, so OPTION_COUNT can size the fixed array in
   parse_options; a const int could not. */
enum { OPTION_COUNT = sizeof option_table / sizeof option_table[0] };
enum { TYPE_COUNT = sizeof types / sizeof types[0] };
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
    "(digital_signature), separated by commas; the words of several arguments are\n"
    "one list, so the output of names is valid input. With no VALUE or NAME, each\n"
    "line of standard input is one.\n";

static const char exit_status[] =
    "Exit status: 0 done; 2 bad input or usage; 1 a read or write failed or memory\n"
    "ran out (1 before 2). Messages read \"bitnames: WHERE: what is wrong\", WHERE\n"
    "being \"arg N\" for an argument or \"-:LINE\" for standard input.\n";

static void print_synopsis(FILE *out) {
    for (int i = 0; i < COMMAND_COUNT; i++) {
        /* The blank string is as wide as "usage:", so the later lines align under the first. A
           command without operands, such as list, gets no trailing space. */
        fprintf(out, "%s bitnames [OPTION...] %s%s%s\n", i == 0 ? "usage:" : "      ",
                commands[i].name, commands[i].operands[0] != '\0' ? " " : "", commands[i].operands);
    }
}

static void print_examples(FILE *out) {
    for (const char *line = examples_text; *line != '\0';) {
        const char *end = strchr(line, '\n');
        /* A last line without a newline runs to the end of the text. The step below then adds
           nothing for the newline, so the loop lands on the terminator rather than past it. */
        const int length = (int)(end != NULL ? end - line : (long)strlen(line));
        /* Lines starting with # are left out, commands starting with $ are indented by two and
           their output by four. */
        if (line[0] != '#') fprintf(out, "%s%.*s\n", line[0] == '$' ? "  " : "    ", length, line);
        line += length + (end != NULL);
    }
}

static void print_help(FILE *out) {
    print_synopsis(out);
    fputs("\nThe named bits of X.509 BIT STRING values.\n\nCommands:\n", out);
    for (int i = 0; i < COMMAND_COUNT; i++) {
        fprintf(out, "  %-7s %s\n", commands[i].name, commands[i].summary);
    }
    fputs("\nOptions, anywhere on the line (-- ends them):\n", out);
    for (int i = 0; i < OPTION_COUNT; i++) {
        fprintf(out, "  %-16s %s\n", option_table[i].shown, option_table[i].help);
    }
    fputs("\nTypes:\n", out);
    for (int i = 0; i < TYPE_COUNT; i++) {
        fprintf(out, "  %-12s %s\n", types[i].option, types[i].title);
    }
    fprintf(out, "\n%s\nExamples:\n", rules);
    print_examples(out);
    fprintf(out, "\n%s", exit_status);
}

/* What stands before the i-th of count choices: "a, b or c". */
static const char *before_choice(int i, int count) {
    if (i == 0) return "";
    /* With three choices the results are "", ", " and " or "; with two they are "" and " or ". */
    return i + 1 < count ? ", " : " or ";
}

static void print_types(FILE *out) {
    for (int i = 0; i < TYPE_COUNT; i++) {
        fprintf(out, "%s%s", before_choice(i, TYPE_COUNT), types[i].option);
    }
}

static void print_commands(FILE *out) {
    for (int i = 0; i < COMMAND_COUNT; i++) {
        fprintf(out, "%s%s", before_choice(i, COMMAND_COUNT), commands[i].name);
    }
}

/* Only the exact spelling matches, case included; NULL tells parse_options to report the word. */
static const struct bit_type *type_named(const char *name) {
    for (int i = 0; i < TYPE_COUNT; i++) {
        if (strcmp(types[i].option, name) == 0) return &types[i];
    }
    return NULL;
}

static const struct command *command_named(const char *name) {
    for (int i = 0; i < COMMAND_COUNT; i++) {
        if (strcmp(commands[i].name, name) == 0) return &commands[i];
    }
    return NULL;
}

/* The position in the command line of an argument that getopt_long may
 * have moved: its text is still where it was. */
static int position_of(char *const *original, int argc, const char *arg) {
    for (int i = 1; i < argc; i++) {
        /* The pointers are compared, not the text, so a word given twice still gets the right
           position. The result 0 means not found, and usage_where then leaves the number out. */
        if (original[i] == arg) return i;
    }
    return 0;
}

/* Starts a usage message: "bitnames: arg N: ". */
static void usage_where(int position) {
    if (position > 0) {
        fprintf(stderr, "bitnames: arg %d: ", position);
    } else {
        fputs("bitnames: ", stderr);
    }
}

/* Ends --help and --version: their output must have got out. */
static int finish_stdout(void) {
    /* Both checks are needed: a flush can succeed although an earlier write failed, which only the
       stream's error flag still shows. */
    if (fflush(stdout) == 0 && !ferror(stdout)) return EXIT_DONE;
    perror("bitnames: cannot write the output");
    return EXIT_FAILED;
}

struct parsed {
    const struct bit_type *type;
    unsigned given;    /* TAKES_ bits of the options given */
    /* An entry means something only when its bit is set in given; the others stay 0. */
    int positions[32]; /* of the first use of each TAKES_ bit */
    int exit;          /* >= 0: the run ends with this */
};

/* Reads the options up to the first error, --help or --version, which set exit. When it reaches
   the end instead, getopt_long has moved the operands behind the options, and main takes them from
   optind on. */
static struct parsed parse_options(int argc, char **argv, char *const *original) {
    struct parsed p = {&types[0], 0, {0}, -1};
    struct option long_options[OPTION_COUNT + 1];
    for (int i = 0; i < OPTION_COUNT; i++) long_options[i] = option_table[i].option;
    /* getopt_long finds the end of the array by this zeroed entry. */
    long_options[OPTION_COUNT] = (struct option){NULL, 0, NULL, 0};
    /* Silences getopt_long's own messages, so that only the ones written below appear. */
    opterr = 0;
    /* exit is tested before the next call, so nothing is read after a run has been decided. The
       leading ':' in the option string makes a missing argument come back as ':' instead of '?'. */
    for (int c; p.exit < 0 && (c = getopt_long(argc, argv, ":t:h", long_options, NULL)) != -1;) {
        /* After -t TYPE as two words, the last word read is TYPE, so the position is the
           argument's and not that of -t. */
        const int at = position_of(original, argc, argv[optind - 1]);
        unsigned bit = 0;
        switch (c) {
            case 't':
                p.type = type_named(optarg);
                /* type stays NULL here, but exit is set as well, and main returns before using it. */
                if (p.type == NULL) {
                    fprintf(stderr, "bitnames: arg %d: type \"%.60s\" is not one of ", at, optarg);
                    print_types(stderr);
                    fputs("\n", stderr);
                    p.exit = EXIT_BAD_INPUT;
                }
                bit = TAKES_TYPE;
                break;
            case OPTION_DER: bit = TAKES_DER; break;
            case OPTION_CONTENT: bit = TAKES_CONTENT; break;
            case OPTION_STRICT: bit = TAKES_STRICT; break;
            case OPTION_JSON: bit = TAKES_JSON; break;
            case 'h':
                print_help(stdout);
                p.exit = finish_stdout();
                break;
            case OPTION_VERSION:
                puts("bitnames " BITNAMES_VERSION);
                p.exit = finish_stdout();
                break;
            case ':':
                fprintf(stderr, "bitnames: arg %d: %s needs a TYPE: ", at, argv[optind - 1]);
                print_types(stderr);
                fputs("\n", stderr);
                p.exit = EXIT_BAD_INPUT;
                break;
            default:
                usage_where(at);
                /* optopt holds the letter of an unknown short option and is 0 for an unknown long
                   one, which is quoted as a word instead. */
                if (optopt != 0) {
                    fprintf(stderr, "-%c is not an option (see bitnames --help)\n", optopt);
                } else {
                    fprintf(stderr, "\"%.60s\" is not an option (see bitnames --help)\n",
                            argv[optind - 1]);
                }
                p.exit = EXIT_BAD_INPUT;
                break;
        }
        /* The test for 0 matters because __builtin_ctz(0) is undefined, and --help, --version and
           the errors leave bit at 0. When an option is repeated its first position is kept, yet
           the last -t decides the type. */
        if (bit != 0 && (p.given & bit) == 0) {
            p.given |= bit;
            p.positions[__builtin_ctz(bit)] = at;
        }
    }
    return p;
}

int main(int argc, char **argv) {
    /* The copy has to be made before parse_options, since getopt_long reorders argv itself. The
       extra element is for the NULL that ends argv. */
    char **original = malloc(((size_t)argc + 1) * sizeof *original);
    if (original == NULL) {
        fputs("bitnames: out of memory\n", stderr);
        return EXIT_FAILED;
    }
    memcpy(original, argv, ((size_t)argc + 1) * sizeof *original);
    const struct parsed p = parse_options(argc, argv, original);
    if (p.exit >= 0) {
        free(original);
        return p.exit;
    }
    /* Past this point there is at least one operand, so argv[optind] and positions[0] exist. */
    if (optind == argc) {
        free(original);
        print_synopsis(stderr);
        fputs("The commands, options and examples: bitnames --help\n", stderr);
        return EXIT_BAD_INPUT;
    }
    /* Operands keep their order: their positions follow one another. */
    int *positions = calloc((size_t)(argc - optind), sizeof *positions);
    /* The count is at least 1 here, so NULL can only mean that memory ran out. */
    if (positions == NULL) {
        free(original);
        fputs("bitnames: out of memory\n", stderr);
        return EXIT_FAILED;
    }
    /* For "names --strict 05a0 030205a0" argv becomes --strict, names, 05a0, 030205a0 after the
       program's name, with optind 2. The search finds names at 1, skips --strict at 2, and finds
       the values at 3 and 4, so positions is 1, 3, 4. */
    for (int i = optind, at = 1; i < argc; i++, at++) {
        while (original[at] != argv[i]) at++;
        positions[i - optind] = at;
    }
    free(original);

    /* The three refusals below leave this status as it is; only a command that gets to run
       replaces it. */
    int status = EXIT_BAD_INPUT;
    const struct command *command = command_named(argv[optind]);
    unsigned refused = command != NULL ? p.given & ~command->takes : 0;
    if (command == NULL) {
        fprintf(stderr, "bitnames: arg %d: \"%.60s\" is not a command: ", positions[0],
                argv[optind]);
        print_commands(stderr);
        fputs("\n", stderr);
    } else if (refused != 0) {
        /* Only the lowest refused bit is reported. For list --json --der the refused bits are 1
           and 4, so --der is named although --json came first. */
        const int bit = __builtin_ctz(refused);
        for (int i = 0; i < OPTION_COUNT; i++) {
            if (option_table[i].bit == 1u << bit) {
                fprintf(stderr, "bitnames: arg %d: %s is not an option of %s\n", p.positions[bit],
                        option_table[i].shown, command->name);
            }
        }
    } else if ((p.given & TAKES_DER) && (p.given & TAKES_CONTENT)) {
        usage_where(p.positions[__builtin_ctz(TAKES_CONTENT)]);
        fputs("--der and --content choose opposite readings\n", stderr);
    } else {
        struct run r = {0};
        r.form = (p.given & TAKES_DER)       ? BITNAMES_DER
                 : (p.given & TAKES_CONTENT) ? BITNAMES_CONTENT
                                             : BITNAMES_EITHER;
        r.der = (p.given & TAKES_DER) != 0;
        r.strict = (p.given & TAKES_STRICT) != 0;
        r.json = (p.given & TAKES_JSON) != 0;
        r.interactive = isatty(STDIN_FILENO);
        /* When run_start returns false the command is skipped, but the output is still closed and
           the run still freed below. */
        if (run_start(&r, p.type)) {
            /* All three arguments step over the command's name together, which keeps positions[i]
               matched to argv[i]. */
            command->run(&r, argc - optind - 1, argv + optind + 1, positions + 1);
        }
        /* The flush is left out only when the run stopped and a write failure was already
           reported, the state show_run sets after a failed write. */
        if (!r.report.stop || !r.report.wrote_failure) report_flush(&r.report, stdout);
        /* Buffered output may reach the file only now, so a full disk can first show here.
           wrote_failure keeps the same failure from being reported twice. */
        if (fclose(stdout) != 0 && !r.report.wrote_failure) {
            perror("bitnames: cannot write the output");
            report_status(&r.report, EXIT_FAILED);
        }
        /* Read after the close, which may still change the status, and before the run is freed. */
        status = r.report.status;
        run_free(&r);
    }
    free(positions);
    return status;
}
