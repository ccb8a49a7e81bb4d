/*
 * A bit-name table read from the ASN.1 definition of a BIT STRING type with
 * named bits, written as RFCs write them:
 *
 *   KeyUsage ::= BIT STRING {
 *        digitalSignature        (0),
 *        nonRepudiation          (1), -- recent editions of X.509 have
 *                             -- renamed this bit to contentCommitment
 *        ...
 *        decipherOnly            (8) }
 *
 * optionally followed by a size constraint, (SIZE (n..MAX)), which gives
 * the type's size rule: its values have at least n bits, n from 0 to 256
 * (struct bitnames_type's min_bits, bitnames/tables.h). White space, line
 * breaks and comments (lexer.h) may stand between any two tokens.
 *
 * The text may hold a whole module and other assignments: everything but
 * the definitions is passed over. A definition is a type reference (an
 * identifier that starts with a capital), "::=", BIT STRING and "{", none
 * of them inside brackets; the module header (X DEFINITIONS ... ::= BEGIN),
 * IMPORTS, EXPORTS, value assignments and other types are passed over token
 * by token, and whatever stands inside brackets ({ }, ( ), [ ]) with them,
 * so that no component of a SEQUENCE or part of a value is ever taken for a
 * definition. The brackets of the whole text must balance (to a depth of
 * 64) and its strings and block comments close.
 *
 * The definition read is the one named (a type reference, compared
 * exactly), or the text's only one when no name is given; only it is read
 * in full. Its named bits are identifiers that start with a lower-case
 * letter, each with a number from 0 to 255 (the bits a table may name)
 * written without a leading zero, one name a bit and one bit a name;
 * two names that read alike once case and hyphens are ignored count as one,
 * since the tool reads names that way. No other constraint, extension
 * marker or value reference is read.
 *
 * The table's short names are the identifiers, its long names made from
 * them by the rule of long_name.h, its entries ordered by bit number.
 */
#ifndef BITNAMES_READER_ASN1_BIT_TABLE_H
#define BITNAMES_READER_ASN1_BIT_TABLE_H

#include <cstddef>
#include <optional>
#include <span>
#include <string_view>
#include <vector>

#include "asn1.h"
#include "asn1/lexer.h"
#include "failure/failure.h"

namespace bitnames::asn1 {

// Why a text gives no table, and where.
struct Fault {
    Problem problem;
    // Of the fault (lexer.h); none when it is the whole text's (no
    // definition, none of the name) or memory's.
    std::optional<Position> at;
};

class Table;

/*
 * Reads the table of the definition named name, or without a name of the
 * text's only definition. A Fault when the text is at fault (a syntax
 * error, a bit or name given twice, a number out of range, brackets that do
 * not balance, a string or comment never closed, two definitions of the
 * name) or the choice is (no definition, several and no name given, none of
 * the name, the name given to another kind of assignment); Failure::no_memory
 * when the table could not be had. Keeps nothing of text.
 */
Result<Table, Fault> read_bit_table(std::string_view text,
                                    std::optional<std::string_view> name = std::nullopt);

// A table read: it owns its names, and moves without them moving (a table
// moved from is only assigned to or destroyed).
class Table {
  public:
    Table(Table &&) = default;
    Table &operator=(Table &&) = default;
    // A copy would point into the names of the original.
    Table(const Table &) = delete;
    Table &operator=(const Table &) = delete;
    ~Table() = default;

    // The type's reference: "KeyUsage".
    const char *name() const { return strings_.data(); }
    // The named bits, by bit number.
    std::span<const BIT_STRING_BITNAME> entries() const {
        return {entries_.data(), entries_.size() - 1};
    }
    // The same, ended by {-1, NULL, NULL}: the table the module takes.
    BIT_STRING_BITNAME *c_entries() { return entries_.data(); }
    const BIT_STRING_BITNAME *c_entries() const { return entries_.data(); }
    // n of (SIZE (n..MAX)); 0 without it.
    std::size_t min_bits() const { return min_bits_; }

  private:
    struct NamedBit {
        int bit;
        std::string_view name;
    };
    // bits ordered by bit number, each once.
    Table(std::string_view name, std::span<const NamedBit> bits, std::size_t min_bits);
    friend Result<Table, Fault> read_bit_table(std::string_view text,
                                               std::optional<std::string_view> name);

    // The type's reference, then each bit's short and long name, each
    // ended by a NUL: a vector, whose bytes stay where they are when it moves.
    std::vector<char> strings_;
    // Point into strings_.
    std::vector<BIT_STRING_BITNAME> entries_;
    std::size_t min_bits_ = 0;
};

}  // namespace bitnames::asn1

#endif  // BITNAMES_READER_ASN1_BIT_TABLE_H
