/*
 * The lexical items of ASN.1 (X.680 clause 12), as far as the bit-table
 * reader tells them apart: identifiers and references, numbers, "::=", ".."
 * and "...", quoted strings, and single bytes for the rest. White space and
 * comments are passed over: from "--" to the end of the line or to the next
 * "--", and block comments (slash and star, to star and slash), nested.
 * Positions count lines and columns from 1, a column in bytes (a tab is
 * one); a line ends at a line feed.
 */
#ifndef BITNAMES_READER_ASN1_LEXER_H
#define BITNAMES_READER_ASN1_LEXER_H

#include <cstddef>
#include <string_view>

namespace bitnames::asn1 {

enum class TokenKind {
    end,         // the end of the text
    identifier,  // a letter, then letters, digits and single hyphens, not last
    number,      // one or more digits
    assign,      // ::=
    range,       // ..
    ellipsis,    // ...
    string,      // "...", with "" for a quote inside
    byte,        // any other byte: { } ( ) , and the rest
    unclosed,    // a string or a comment that the text never closes
};

// Where a token starts in the text.
struct Position {
    std::size_t line = 1, column = 1;
};

struct Token {
    TokenKind kind = TokenKind::end;
    // Its bytes, in the text read; for unclosed, the opening of the string
    // or comment that never closes (a quote, or slash and star).
    std::string_view text;
    Position at;
};

// Where a reading of a text stands; a copy of it reads on from the same place.
class Lexer {
  public:
    // Reads text, which must outlive the lexer and the tokens it gives.
    explicit Lexer(std::string_view text) : text_(text) {}

    // The next token; at the end of the text, and after unclosed, every
    // further call gives end.
    Token next();

  private:
    bool at_pair(char first, char second) const;
    void step();
    bool skip_block_comment();
    Token mark(TokenKind kind) const;
    bool skip_space(Token &unclosed);

    std::string_view text_;
    std::size_t at_ = 0;
    std::size_t line_start_ = 0;
    std::size_t line_ = 1;
};

}  // namespace bitnames::asn1

#endif  // BITNAMES_READER_ASN1_LEXER_H
