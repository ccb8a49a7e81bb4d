// Bit-name tables from ASN.1: a scan of the whole text for the definitions
// and the balance of its brackets, then the reading of the one chosen, one
// function a production.
#include "asn1/bit_table.h"

#include <algorithm>
#include <array>
#include <iterator>
#include <new>
#include <string>
#include <utility>

#include "asn1/long_name.h"

namespace bitnames::asn1 {

namespace {

constexpr std::size_t max_depth = 64;   // of brackets
constexpr long max_bit = 255;           // the last bit a table may name
constexpr long max_min_bits = 256;      // the largest n of SIZE (n..MAX)
constexpr std::size_t quoted_max = 40;  // bytes of a token quoted in a message

// Text quoted for a message: printable ASCII as it is, other bytes as \xNN,
// cut after quoted_max bytes.
std::string quote(std::string_view bytes) {
    static constexpr char hex[] = "0123456789abcdef";
    std::string q = "'";
    for (const char b : bytes.substr(0, quoted_max)) {
        const auto c = static_cast<unsigned char>(b);
        if (c >= ' ' && c < 0x7f && c != '\\' && c != '\'') {
            q += b;
        } else {
            q += "\\x";
            q += hex[c >> 4];
            q += hex[c & 0xf];
        }
    }
    if (bytes.size() > quoted_max) q += "...";
    return q += '\'';
}

// What a token is, for a message. The end of the text is never one: the
// scan has checked that every bracket of a definition closes.
std::string describe(const Token &token) {
    return token.kind == TokenKind::string ? "a string" : quote(token.text);
}

std::string number(std::size_t n) { return std::to_string(n); }

Fault fault(Position at, Failure why, std::string detail, std::vector<std::string> more = {}) {
    return {{why, std::move(detail), std::move(more)}, at};
}

Fault expected(const Token &token, Failure why) { return fault(token.at, why, describe(token)); }

bool is_byte(const Token &token, char c) {
    return token.kind == TokenKind::byte && token.text[0] == c;
}

bool is_word(const Token &token, std::string_view word) {
    return token.kind == TokenKind::identifier && token.text == word;
}

bool starts_upper(const Token &token) {
    return token.kind == TokenKind::identifier && token.text[0] >= 'A' && token.text[0] <= 'Z';
}

// ---- The scan ----

// A definition met: its reference, and a lexer standing before its "{".
struct Definition {
    Token reference;
    Lexer body;
};

// What the scan notes of the definitions, of the name when one is given.
class Definitions {
  public:
    explicit Definitions(std::optional<std::string_view> name) : name_(name) {}

    // Notes a definition at reference; a fault when it is a second one.
    std::optional<Fault> found(const Token &reference, const Lexer &body) {
        if (name_ && reference.text != *name_) return std::nullopt;
        if (!first_) {
            first_ = Definition{reference, body};
            return std::nullopt;
        }
        const Token &earlier = first_->reference;
        if (name_) {
            return fault(reference.at, Failure::second_definition_of_name, quote(reference.text),
                         {number(earlier.at.line), number(earlier.at.column)});
        }
        return fault(reference.at, Failure::second_definition_unnamed, quote(reference.text),
                     {quote(earlier.text), number(earlier.at.line), number(earlier.at.column)});
    }

    // Notes another assignment to reference, of a BIT STRING type or not.
    void found_other(const Token &reference, bool bit_string) {
        if (name_ && reference.text == *name_ && !assigned_) assigned_ = reference;
        if (bit_string && !bare_) bare_ = reference;
    }

    const std::optional<Definition> &first() const { return first_; }

    // The fault of a choice that found nothing to read.
    Fault none_found() const {
        if (name_ && assigned_) {
            return fault(assigned_->at, Failure::name_not_bit_string_type, describe(*assigned_));
        }
        if (name_) return {{Failure::no_definition_of_name, quote(*name_)}, std::nullopt};
        if (bare_) return fault(bare_->at, Failure::bit_string_names_none, describe(*bare_));
        return {{Failure::no_definition, {}}, std::nullopt};
    }

  private:
    std::optional<std::string_view> name_;  // wanted
    std::optional<Definition> first_;       // of the name, or of any name
    std::optional<Token> assigned_;         // the name, assigned, not as a definition
    std::optional<Token> bare_;             // a BIT STRING type without named bits
};

// The brackets, each opener at the index of its closer.
constexpr std::string_view openers = "{([", closers = "})]";

// The index of the token in brackets (openers or closers), if it is one.
std::optional<std::size_t> bracket_of(std::string_view brackets, const Token &token) {
    if (token.kind != TokenKind::byte) return std::nullopt;
    for (std::size_t i = 0; i < brackets.size(); ++i) {
        if (token.text[0] == brackets[i]) return i;
    }
    return std::nullopt;
}

// Where the scan stands in "Reference ::= BIT STRING {", at depth 0.
enum class Progress { nothing, assigned, bit, bit_string };

// Passes over the whole text: notes its definitions in definitions, and
// checks that its brackets balance and its strings and comments close.
std::optional<Fault> scan(std::string_view text, Definitions &definitions) {
    struct Open {
        std::size_t bracket;  // of openers
        Position at;
    };
    std::array<Open, max_depth> open{};
    std::size_t depth = 0;
    Lexer lexer(text);
    Progress progress = Progress::nothing;
    Token previous, reference;
    for (;;) {
        const Lexer before = lexer;
        const Token token = lexer.next();
        if (token.kind == TokenKind::unclosed) {
            return fault(
                token.at,
                token.text[0] == '"' ? Failure::string_never_closed : Failure::comment_never_closed,
                {});
        }
        if (depth == 0) {
            Progress reached = Progress::nothing;
            if (token.kind == TokenKind::assign && starts_upper(previous)) {
                reference = previous;
                reached = Progress::assigned;
            } else if (progress == Progress::assigned && is_word(token, "BIT")) {
                reached = Progress::bit;
            } else if (progress == Progress::bit && is_word(token, "STRING")) {
                reached = Progress::bit_string;
            } else if (progress == Progress::bit_string && is_byte(token, '{')) {
                if (auto f = definitions.found(reference, before)) return f;
            } else if (progress != Progress::nothing) {
                definitions.found_other(reference, progress == Progress::bit_string);
            }
            progress = reached;
        }
        if (token.kind == TokenKind::end) break;
        if (const auto opener = bracket_of(openers, token)) {
            if (depth == max_depth) {
                return fault(token.at, Failure::brackets_too_deep, number(max_depth));
            }
            open[depth++] = {*opener, token.at};
        } else if (const auto closer = bracket_of(closers, token)) {
            if (depth == 0) {
                return fault(token.at, Failure::bracket_closes_nothing, quote(token.text));
            }
            const Open &o = open[--depth];
            if (o.bracket != *closer) {
                return fault(
                    token.at, Failure::brackets_crossed, quote(token.text),
                    {number(o.at.line), number(o.at.column), quote(closers.substr(o.bracket, 1))});
            }
        }
        previous = token;
    }
    if (depth > 0) {
        const Open &o = open[depth - 1];
        return fault(o.at, Failure::bracket_never_closed, quote(openers.substr(o.bracket, 1)));
    }
    return std::nullopt;
}

// ---- The definition ----

struct NamedBit {
    Token name;
    int bit = 0;
};

// Whether two identifiers read alike once case and hyphens are ignored.
bool read_alike(std::string_view a, std::string_view b) {
    const auto lower = [](char c) { return c >= 'A' && c <= 'Z' ? c - 'A' + 'a' : c; };
    std::size_t i = 0, j = 0;
    for (;;) {
        while (i < a.size() && a[i] == '-') ++i;
        while (j < b.size() && b[j] == '-') ++j;
        if (i == a.size() || j == b.size()) return i == a.size() && j == b.size();
        if (lower(a[i++]) != lower(b[j++])) return false;
    }
}

// The reading of the definition chosen, from its "{": each read either
// gives what it reads or keeps its fault, the first standing.
class DefinitionReader {
  public:
    explicit DefinitionReader(const Lexer &body) : lexer_(body) {}

    // BitStringType ::= BIT STRING "{" NamedBitList "}" [ "(" SIZE ... ")" ],
    // from its "{".
    bool read_definition(std::vector<NamedBit> &bits, std::size_t &min_bits) {
        min_bits = 0;
        if (!read_named_bits(bits)) return false;
        next();
        if (!is_byte(token_, '(')) return true;
        if (!read_size(min_bits)) return false;
        next();
        if (is_byte(token_, '(')) return fail(fault(token_.at, Failure::second_constraint, {}));
        return true;
    }

    // What stopped the reading.
    Fault fault_of() && { return std::move(*fault_); }

  private:
    void next() { token_ = lexer_.next(); }

    // Keeps f unless a fault came first.
    bool fail(Fault f) {
        if (!fault_) fault_ = std::move(f);
        return false;
    }

    bool read_byte(char c, Failure why) {
        next();
        return is_byte(token_, c) || fail(expected(token_, why));
    }

    bool read_word(std::string_view word, Failure why) {
        next();
        return is_word(token_, word) || fail(expected(token_, why));
    }

    // number: one or more digits, no leading zero (X.680 12.8), at most max.
    bool read_number(long max, Failure unexpected, Failure too_large, long &value) {
        next();
        const Token &t = token_;
        if (t.kind != TokenKind::number) return fail(expected(t, unexpected));
        if (t.text.size() > 1 && t.text[0] == '0') {
            return fail(fault(t.at, Failure::number_leading_zero, describe(t)));
        }
        value = 0;
        for (const char digit : t.text) {
            value = 10 * value + (digit - '0');
            if (value > max) {
                return fail(fault(t.at, too_large, describe(t), {std::to_string(max)}));
            }
        }
        return true;
    }

    // A bit read, against those read before it.
    bool check_unique(const NamedBit &last, const std::vector<NamedBit> &bits) {
        const Token &name = last.name;
        for (const NamedBit &b : bits) {
            const Token &other = b.name;
            if (name.text == other.text) {
                return fail(fault(name.at, Failure::bit_name_twice, describe(name),
                                  {number(other.at.line), number(other.at.column)}));
            }
            if (read_alike(name.text, other.text)) {
                return fail(
                    fault(name.at, Failure::bit_names_alike, describe(name),
                          {describe(other), number(other.at.line), number(other.at.column)}));
            }
            if (b.bit == last.bit) {
                return fail(fault(name.at, Failure::bit_numbered_twice, std::to_string(last.bit),
                                  {describe(other), number(other.at.line), number(other.at.column),
                                   describe(name)}));
            }
        }
        return true;
    }

    // NamedBit ::= identifier "(" number ")"
    bool read_named_bit(NamedBit &bit) {
        next();
        bit.name = token_;
        if (bit.name.kind != TokenKind::identifier || starts_upper(bit.name)) {
            return fail(expected(bit.name, Failure::expected_bit_name));
        }
        long bit_number = 0;
        if (!read_byte('(', Failure::expected_bit_number_open) ||
            !read_number(max_bit, Failure::expected_bit_number, Failure::bit_number_too_large,
                         bit_number) ||
            !read_byte(')', Failure::expected_bit_number_close)) {
            return false;
        }
        bit.bit = static_cast<int>(bit_number);
        return true;
    }

    // "{" NamedBitList "}", NamedBitList ::= NamedBit | NamedBitList "," NamedBit
    bool read_named_bits(std::vector<NamedBit> &bits) {
        next();  // the "{" the scan found
        for (;;) {
            // Bits kept are unique and numbered 0 to max_bit, so that one
            // past max_bit + 1 of them is refused before it is kept.
            NamedBit bit;
            if (!read_named_bit(bit) || !check_unique(bit, bits)) return false;
            bits.push_back(bit);
            next();
            if (is_byte(token_, '}')) return true;
            if (!is_byte(token_, ','))
                return fail(expected(token_, Failure::expected_comma_or_close));
        }
    }

    // "(" SIZE "(" number ".." MAX ")" ")", the one constraint read; its "("
    // is read.
    bool read_size(std::size_t &min_bits) {
        long n = 0;
        if (!read_word("SIZE", Failure::expected_size) ||
            !read_byte('(', Failure::expected_size_open) ||
            !read_number(max_min_bits, Failure::expected_minimum_size,
                         Failure::minimum_size_too_large, n)) {
            return false;
        }
        next();
        if (token_.kind != TokenKind::range)
            return fail(expected(token_, Failure::expected_size_range));
        if (!read_word("MAX", Failure::expected_size_max) ||
            !read_byte(')', Failure::expected_size_max_close) ||
            !read_byte(')', Failure::expected_constraint_close)) {
            return false;
        }
        min_bits = static_cast<std::size_t>(n);
        return true;
    }

    Lexer lexer_;
    Token token_;  // the last one read
    std::optional<Fault> fault_;
};

}  // namespace

Table::Table(std::string_view name, std::span<const NamedBit> bits, std::size_t min_bits)
    : min_bits_(min_bits) {
    const auto append = [this](std::string_view s) {
        const std::size_t at = strings_.size();
        strings_.insert(strings_.end(), s.begin(), s.end());
        strings_.push_back('\0');
        return at;
    };
    append(name);
    // Where each bit's short and long name start, until strings_ has them all.
    std::vector<std::pair<std::size_t, std::size_t>> at;
    at.reserve(bits.size());
    for (const NamedBit &b : bits) {
        const std::size_t short_at = append(b.name);
        at.emplace_back(short_at, append(long_name(b.name)));
    }
    entries_.reserve(bits.size() + 1);
    for (std::size_t i = 0; i < bits.size(); ++i) {
        entries_.push_back({bits[i].bit, &strings_[at[i].second], &strings_[at[i].first]});
    }
    entries_.push_back({-1, nullptr, nullptr});
}

Result<Table, Fault> read_bit_table(std::string_view text, std::optional<std::string_view> name) {
    try {
        Definitions definitions(name);
        if (auto f = scan(text, definitions)) return std::move(*f);
        if (!definitions.first()) return definitions.none_found();
        const Definition &chosen = *definitions.first();

        DefinitionReader reader(chosen.body);
        std::vector<NamedBit> bits;
        std::size_t min_bits = 0;
        if (!reader.read_definition(bits, min_bits)) return std::move(reader).fault_of();
        std::sort(bits.begin(), bits.end(),
                  [](const NamedBit &a, const NamedBit &b) { return a.bit < b.bit; });
        std::vector<Table::NamedBit> table_bits;
        table_bits.reserve(bits.size());
        std::transform(bits.begin(), bits.end(), std::back_inserter(table_bits),
                       [](const NamedBit &b) {
                           return Table::NamedBit{b.bit, b.name.text};
                       });
        return Table(chosen.reference.text, table_bits, min_bits);
    } catch (const std::bad_alloc &) {
        return Fault{{Failure::no_memory, {}}, std::nullopt};
    }
}

}  // namespace bitnames::asn1
