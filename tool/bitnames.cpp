/*
 * bitnames: the named bits of X.509 BIT STRING values, in and out.
 *
 * The commands and options stand in the tables below, the types in
 * bitnames_types (bitnames/tables.h); the help text and the messages are
 * printed from them. The examples come from examples.txt. How statuses and
 * messages work is in report.h.
 */
#include <getopt.h>

#include <algorithm>
#include <array>
#include <cstddef>
#include <initializer_list>
#include <iterator>
#include <optional>
#include <span>
#include <string>
#include <string_view>

#include "bitnames/tables.h"
#include "bitnames_version.h"
#include "commands.h"
#include "examples.h"
#include "report.h"
#include "table_file.h"
#include "value/bits.h"

namespace bitnames::tool {

namespace {

// The options a command may take, in the order a usage error names them
// when several are refused.
enum class Option { type, der, content, strict, json, table };
constexpr std::size_t option_kinds = 6;

constexpr std::size_t index(Option option) { return static_cast<std::size_t>(option); }

// A set of options: those a command takes, or those a command line gives.
class OptionSet {
  public:
    constexpr OptionSet() = default;
    constexpr OptionSet(std::initializer_list<Option> options) {
        for (const Option option : options) add(option);
    }
    constexpr void add(Option option) { bits_ |= bit(option); }
    constexpr bool has(Option option) const { return (bits_ & bit(option)) != 0; }

    // The first option of this set, in Option's order, that other lacks.
    constexpr std::optional<Option> first_outside(OptionSet other) const {
        for (std::size_t i = 0; i < option_kinds; i++) {
            const auto option = static_cast<Option>(i);
            if (has(option) && !other.has(option)) return option;
        }
        return std::nullopt;
    }

  private:
    static constexpr unsigned bit(Option option) { return 1u << index(option); }
    unsigned bits_ = 0;
};

struct Command {
    std::string_view name;
    void (*run)(const RunOptions &o, Report &report, Operands operands);
    std::string_view operands;  // for the synopsis; "" for none
    std::string_view summary;
    OptionSet takes;
};

constexpr Command commands[] = {
    {"show",
     run_show,
     "[FILE...]",
     "the named-bit fields of the certificates, requests and CRLs in FILEs,\n"
     "          PKCS #7 included, PEM or DER (standard input without FILE), and\n"
     "          the status and failInfo of RFC 3161 timestamp responses (.tsr)",
     {Option::strict, Option::json}},
    {"names",
     run_names,
     "[VALUE...]",
     "for each VALUE, one line with the long names of its set bits",
     {Option::type, Option::table, Option::der, Option::content, Option::strict, Option::json}},
    {"value",
     run_value,
     "[NAME[,NAME...]...]",
     "the minimal value (with --der, encoding) that sets the named bits",
     {Option::type, Option::table, Option::der, Option::content}},
    {"list",
     run_list,
     "",
     "the bits of the type: number, short name, long name",
     {Option::type, Option::table}},
};

// What getopt_long gives for each option: its letter, or for an option
// without one a value past every letter.
enum Code : int {
    code_type = 't',
    code_help = 'h',
    code_der = 256,
    code_content,
    code_strict,
    code_json,
    code_table,
    code_version
};

struct OptionHelp {
    option long_option;
    std::string_view shown;  // as the help shows it
    std::string_view help;
};

constexpr OptionHelp option_table[] = {
    {{"type", required_argument, nullptr, code_type},
     "-t, --type TYPE",
     "the kind of value (below); key-usage when not given"},
    {{"table", required_argument, nullptr, code_table},
     "--table FILE",
     "the type defined in FILE (or FILE:NAME, below); not with -t"},
    {{"der", no_argument, nullptr, code_der},
     "--der",
     "values are DER: a BIT STRING, or an extension's OCTET STRING"},
    {{"content", no_argument, nullptr, code_content},
     "--content",
     "values are content octets: unused-bits count, then bit octets"},
    {{"strict", no_argument, nullptr, code_strict},
     "--strict",
     "names, show: refuse values that break the size rule below;\n"
     "                   show: also refuse every note (see NOTES in bitnames(1))"},
    {{"json", no_argument, nullptr, code_json},
     "--json",
     "show and names write one JSON object a line (see bitnames(1))"},
    {{"help", no_argument, nullptr, code_help}, "-h, --help", "this text"},
    {{"version", no_argument, nullptr, code_version}, "--version", "the version of bitnames"},
};

constexpr std::string_view rules =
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

constexpr std::string_view exit_status =
    "Exit status: 0 done; 2 bad input, a usage error or a missing file; 1 a file\n"
    "that cannot be read (the rest of it is passed over), a failed write or lack of\n"
    "memory (these end the run). The worst wins: 1 before 2 before 0. Messages read\n"
    "\"bitnames: PLACE: what is wrong\", PLACE being the word of the command line,\n"
    "\"arg N\" for the N-th VALUE or NAME operand, FILE:LINE (\"-\" for standard\n"
    "input), FILE:LINE:COLUMN for a fault in a --table FILE, or FILE.\n";

void append_synopsis(std::string &out) {
    for (const Command &command : commands) {
        out += &command == &commands[0] ? "usage:" : "      ";
        out += " bitnames [OPTION...] ";
        out += command.name;
        if (!command.operands.empty()) {
            out += ' ';
            out += command.operands;
        }
        out += '\n';
    }
}

// A row of the types in the help, wrapped before the source when long.
void append_type_row(std::string &out, const bitnames_type &type) {
    constexpr std::size_t name_width = 19, width = 80;
    std::string heading;
    append_heading(heading, type, " ");
    const bool wrap = 2 + name_width + 1 + heading.size() > width;
    out += "  ";
    append_padded(out, type.name, name_width);
    out += ' ';
    append_heading(out, type, wrap ? "\n                      " : " ");
    out += '\n';
}

// The examples without their comments, the commands indented by two and
// their output by four.
void append_examples(std::string &out) {
    for (std::string_view text = examples_text; !text.empty();) {
        const std::size_t end = text.find('\n');
        const std::string_view line = text.substr(0, end);
        if (!line.starts_with('#')) {
            out += line.starts_with('$') ? "  " : "    ";
            out += line;
            out += '\n';
        }
        text.remove_prefix(end != std::string_view::npos ? end + 1 : text.size());
    }
}

// A row of the help's commands or options: the name in a column of width,
// then what it does.
void append_row(std::string &out, std::string_view name, std::size_t width, std::string_view what) {
    out += "  ";
    append_padded(out, name, width);
    out += ' ';
    out += what;
    out += '\n';
}

std::string help() {
    std::string out;
    append_synopsis(out);
    out +=
        "\nThe named bits of BIT STRING values: of X.509, the rest of PKI and Kerberos,\n"
        "or of any type defined in ASN.1.\n\nCommands:\n";
    for (const Command &command : commands) append_row(out, command.name, 7, command.summary);
    out += "\nOptions, anywhere on the line (-- ends them):\n";
    for (const OptionHelp &row : option_table) append_row(out, row.shown, 16, row.help);
    out += "\nTypes, and where each is defined:\n";
    for (const bitnames_type *type = bitnames_types; type->name != nullptr; type++) {
        append_type_row(out, *type);
    }
    out += '\n';
    out += rules;
    out += "\nExamples:\n";
    append_examples(out);
    out += '\n';
    out += exit_status;
    return out;
}

// Appends the i-th of count choices: "a", ", b", " or c".
void append_choice(std::string &out, std::size_t i, std::size_t count, std::string_view choice) {
    out += i == 0 ? "" : i + 1 < count ? ", " : " or ";
    out += choice;
}

void append_types(std::string &out) {
    std::size_t count = 0;
    while (bitnames_types[count].name != nullptr) count++;
    out += " (";
    for (std::size_t i = 0; i < count; i++) append_choice(out, i, count, bitnames_types[i].name);
    out += ')';
}

const bitnames_type *type_named(std::string_view name) {
    for (const bitnames_type *type = bitnames_types; type->name != nullptr; type++) {
        if (type->name == name) return type;
    }
    return nullptr;
}

const Command *command_named(std::string_view name) {
    const auto named = [&](const Command &command) { return command.name == name; };
    const Command *found = std::find_if(std::begin(commands), std::end(commands), named);
    return found != std::end(commands) ? found : nullptr;
}

// The usage errors found while reading the options.
enum class UsageError { not_an_option, no_type, not_a_type, no_file };

struct Parsed {
    const bitnames_type *type = &bitnames_types[0];
    const char *table = nullptr;  // --table's argument
    OptionSet given;
    std::array<std::string_view, option_kinds> words;  // the word of each one's first use
    bool help = false, version = false;                // asked for before any usage error
    std::optional<UsageError> error;                   // the first
    std::string_view error_word;                       // the word it is in
    std::array<char, 2> short_option{'-'};             // "-x", for an unknown one in a cluster
};

// The word that gave the option getopt_long just returned: the one before
// its argument when that stands apart (-t TYPE), else the last read.
std::string_view option_word(char **argv) {
    return optarg != nullptr && optarg == argv[optind - 1] ? argv[optind - 2] : argv[optind - 1];
}

void note_error(Parsed &p, UsageError error, std::string_view word) {
    if (p.error) return;
    p.error = error;
    p.error_word = word;
}

// Reads every option; after a usage error the rest are only passed over,
// so that the command is known for the message.
void parse_options(int argc, char **argv, Parsed &p) {
    std::array<option, std::size(option_table) + 1> long_options{};  // ended by a zeroed one
    for (std::size_t i = 0; i < std::size(option_table); i++) {
        long_options[i] = option_table[i].long_option;
    }
    opterr = 0;
    for (int c = 0; (c = getopt_long(argc, argv, ":t:h", long_options.data(), nullptr)) != -1;) {
        const bool usable = !p.error && !p.help && !p.version;
        std::optional<Option> given;
        switch (c) {
            case code_type:
                if (usable && (p.type = type_named(optarg)) == nullptr) {
                    note_error(p, UsageError::not_a_type, optarg);
                }
                given = Option::type;
                break;
            case code_der: given = Option::der; break;
            case code_content: given = Option::content; break;
            case code_strict: given = Option::strict; break;
            case code_json: given = Option::json; break;
            case code_table:
                p.table = optarg;
                given = Option::table;
                break;
            case code_help: p.help = p.help || usable; break;
            case code_version: p.version = p.version || usable; break;
            case ':':
                note_error(p, optopt == code_table ? UsageError::no_file : UsageError::no_type,
                           argv[optind - 1]);
                break;
            default:
                /* A long option is a word of its own; a short one may
                 * stand in a cluster of them (-hx). */
                if (optopt <= 0 || optopt > 0x7f) {
                    note_error(p, UsageError::not_an_option, argv[optind - 1]);
                } else if (!p.error) {
                    p.short_option[1] = static_cast<char>(optopt);
                    note_error(p, UsageError::not_an_option,
                               {p.short_option.data(), p.short_option.size()});
                }
                break;
        }
        if (given && !p.given.has(*given)) {
            p.given.add(*given);
            p.words[index(*given)] = option_word(argv);
        }
    }
}

/* The usage error of a command line, if it has one, reported; words are
 * the command's and its operands', command nullptr when the line names
 * none that exists. Returns whether there is one. */
bool usage_refused(Report &r, const Parsed &p, const Command *command,
                   std::span<char *const> words) {
    const auto refuse = [&r](std::string_view word, auto &&build) {
        r.message(Where{.word = word}, Status::bad_input, build);
        return true;
    };
    if (p.error) {
        return refuse(p.error_word, [&](std::string &m) {
            switch (*p.error) {
                case UsageError::not_a_type:
                    m += "not a type";
                    append_types(m);
                    break;
                case UsageError::no_type:
                    m += "needs a TYPE";
                    append_types(m);
                    break;
                case UsageError::no_file: m += "needs a FILE, or FILE:NAME"; break;
                case UsageError::not_an_option:
                    if (command != nullptr) {
                        m += "not an option of ";
                        m += command->name;
                    } else {
                        m += "not an option (see bitnames --help)";
                    }
                    break;
            }
        });
    }
    if (command == nullptr) {
        return refuse(words[0], [](std::string &m) {
            m += "not a command (";
            for (std::size_t i = 0; i < std::size(commands); i++) {
                append_choice(m, i, std::size(commands), commands[i].name);
            }
            m += ')';
        });
    }
    if (const std::optional<Option> refused = p.given.first_outside(command->takes)) {
        return refuse(p.words[index(*refused)], [&](std::string &m) {
            m += "not an option of ";
            m += command->name;
        });
    }
    if (p.given.has(Option::der) && p.given.has(Option::content)) {
        return refuse(p.words[index(Option::content)],
                      [](std::string &m) { m += "not with --der: they choose opposite readings"; });
    }
    if (p.given.has(Option::type) && p.given.has(Option::table)) {
        return refuse(p.words[index(Option::table)],
                      [](std::string &m) { m += "not with -t: both choose the type"; });
    }
    if (command->operands.empty() && words.size() > 1) {
        return refuse(words[1], [&](std::string &m) {
            m += command->name;
            m += " takes no operands";
        });
    }
    return false;
}

/* Whether every bit of the type's tables lies in 0 to 255, and its size
 * rule asks for at most 256 bits, as the commands need; reported when not. */
bool type_fits(Report &r, const bitnames_type &type) {
    const bool named = value::named_mask(type.printing) && value::named_mask(type.lookup);
    if (named && type.min_bits <= 8 * value::mask_octets) return true;
    r.message({}, Status::failed, [&](std::string &m) {
        m += "the ";
        m += type.name;
        m += named ? " table asks for more than 256 bits" : " table names a bit past 255";
    });
    return false;
}

void run(Report &report, int argc, char **argv) {
    Parsed p;
    parse_options(argc, argv, p);
    const std::span<char *const> words(argv + optind, static_cast<std::size_t>(argc - optind));
    const Command *command = words.empty() ? nullptr : command_named(words[0]);
    if (p.help || p.version) {
        report.write(stdout, p.help ? help() : std::string("bitnames " BITNAMES_VERSION "\n"));
    } else if (words.empty() && !p.error) {
        std::string out;
        append_synopsis(out);
        out += "The commands, options and examples: bitnames --help\n";
        report.write(stderr, out);
        report.merge(Status::bad_input);
    } else if (!usage_refused(report, p, command, words) && command != nullptr) {
        TableFile table;
        const bitnames_type *type = p.table != nullptr ? table.read(report, p.table) : p.type;
        if (type != nullptr && type_fits(report, *type)) {
            const bool der = p.given.has(Option::der);
            const RunOptions options{
                .type = type,
                .form = der                            ? value::Form::der
                        : p.given.has(Option::content) ? value::Form::content
                                                       : value::Form::either,
                .encoding = der ? value::Encoding::der : value::Encoding::content,
                .strict = p.given.has(Option::strict),
                .json = p.given.has(Option::json),
            };
            command->run(options, report, words.subspan(1));
        }
    }
}

}  // namespace

}  // namespace bitnames::tool

int main(int argc, char **argv) {
    bitnames::tool::Report report;
    try {
        bitnames::tool::run(report, argc, argv);
    } catch (const std::bad_alloc &) {
        report.no_memory();
    }
    return report.finish();
}
