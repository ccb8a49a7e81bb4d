// The lexical items of ASN.1, read one at a time from a cursor.
#include "asn1/lexer.h"

namespace bitnames::asn1 {

namespace {

bool is_letter(char c) { return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z'); }
bool is_digit(char c) { return c >= '0' && c <= '9'; }
bool is_white(char c) { return c == ' ' || (c >= '\t' && c <= '\r'); }
// What ends a "--" comment besides "--": X.680's newline characters.
bool ends_line(char c) { return c == '\n' || c == '\v' || c == '\f' || c == '\r'; }

}  // namespace

// Whether the two bytes where the lexer stands are first and second.
inline bool Lexer::at_pair(char first, char second) const {
    return text_.size() - at_ >= 2 && text_[at_] == first && text_[at_ + 1] == second;
}

// Passes over one byte, counting the line it ends.
inline void Lexer::step() {
    if (text_[at_] == '\n') {
        ++line_;
        line_start_ = at_ + 1;
    }
    ++at_;
}

// Passes over the block comment that starts where the lexer stands; false
// when the text ends inside it.
inline bool Lexer::skip_block_comment() {
    std::size_t depth = 0;
    do {
        if (at_pair('/', '*')) {
            ++depth;
            at_ += 2;
        } else if (at_pair('*', '/')) {
            --depth;
            at_ += 2;
        } else if (at_ < text_.size()) {
            step();
        } else {
            return false;
        }
    } while (depth > 0);
    return true;
}

// A token of kind, with no bytes yet, where the lexer stands.
inline Token Lexer::mark(TokenKind kind) const {
    return {kind, {text_.data() + at_, 0}, {line_, at_ - line_start_ + 1}};
}

// Passes over white space and comments; at a block comment never closed,
// sets unclosed to its opening and returns false.
inline bool Lexer::skip_space(Token &unclosed) {
    while (at_ < text_.size()) {
        if (is_white(text_[at_])) {
            step();
        } else if (at_pair('-', '-')) {
            at_ += 2;
            while (at_ < text_.size() && !ends_line(text_[at_]) && !at_pair('-', '-')) ++at_;
            if (at_pair('-', '-')) at_ += 2;
        } else if (at_pair('/', '*')) {
            unclosed = mark(TokenKind::unclosed);
            unclosed.text = text_.substr(at_, 2);
            if (!skip_block_comment()) return false;
        } else {
            break;
        }
    }
    return true;
}

Token Lexer::next() {
    Token token;
    if (!skip_space(token)) return token;
    token = mark(TokenKind::end);
    const std::size_t start = at_;
    if (at_ == text_.size()) return token;
    const char c = text_[at_];
    if (is_letter(c)) {
        ++at_;
        while (at_ < text_.size() && (is_letter(text_[at_]) || is_digit(text_[at_]) ||
                                      (text_[at_] == '-' && text_.size() - at_ >= 2 &&
                                       (is_letter(text_[at_ + 1]) || is_digit(text_[at_ + 1]))))) {
            ++at_;
        }
        token.kind = TokenKind::identifier;
    } else if (is_digit(c)) {
        while (at_ < text_.size() && is_digit(text_[at_])) ++at_;
        token.kind = TokenKind::number;
    } else if (text_.size() - at_ >= 3 && c == ':' && text_[at_ + 1] == ':' &&
               text_[at_ + 2] == '=') {
        at_ += 3;
        token.kind = TokenKind::assign;
    } else if (at_pair('.', '.')) {
        at_ += 2;
        token.kind = TokenKind::range;
        if (at_ < text_.size() && text_[at_] == '.') {
            ++at_;
            token.kind = TokenKind::ellipsis;
        }
    } else if (c == '"') {
        ++at_;
        for (;;) {
            if (at_ == text_.size()) {
                token.kind = TokenKind::unclosed;
                token.text = text_.substr(start, 1);
                return token;
            }
            if (at_pair('"', '"')) {
                at_ += 2;
            } else if (text_[at_] == '"') {
                ++at_;
                break;
            } else {
                step();
            }
        }
        token.kind = TokenKind::string;
    } else {
        ++at_;
        token.kind = TokenKind::byte;
    }
    token.text = {text_.data() + start, at_ - start};
    return token;
}

}  // namespace bitnames::asn1
