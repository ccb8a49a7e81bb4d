/*
 * Names as people and other programs write them: "digital_signature",
 * "Digital signature" and "DIGITAL-SIGNATURE" all mean digitalSignature.
 * A name is normalised by folding ASCII letters to lower case and dropping
 * spaces, tabs, '_' and '-'; a lookup normalises the name and finds it with
 * ASN1_BIT_STRING_num_asc in a copy of the table whose names are normalised
 * the same way. Only reading is loose: printing keeps the table's names.
 *
 * Memory that runs out throws std::bad_alloc.
 */
#ifndef BITNAMES_READER_NAMES_H
#define BITNAMES_READER_NAMES_H

#include <cstddef>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "asn1.h"
#include "failure/failure.h"

namespace bitnames::value {

// Appends name to out, normalised.
void normalise(std::string &out, std::string_view name);

// A table's entries, in its order, with normalised names.
class NameTable {
  public:
    explicit NameTable(const BIT_STRING_BITNAME *tbl);
    // The entries point into names_: a copy would point into the original's.
    NameTable(const NameTable &) = delete;
    NameTable &operator=(const NameTable &) = delete;

    // The entries, ended as the table is.
    const BIT_STRING_BITNAME *entries() const { return entries_.data(); }
    // The length of the longest normalised name.
    std::size_t longest() const { return longest_; }

    // The bit of name, when an entry has it; scratch is room for the
    // normalised name when it is long.
    std::optional<int> find(std::string_view name, std::string &scratch) const;

  private:
    std::string names_;  // the normalised names, each ended by a NUL
    std::vector<BIT_STRING_BITNAME> entries_;
    std::size_t longest_ = 0;
};

/*
 * The names an item of a list stands for. Its buffers are reused from item to
 * item.
 */
class NameSplit {
  public:
    NameSplit();
    ~NameSplit();
    NameSplit(NameSplit &&) noexcept;
    NameSplit &operator=(NameSplit &&) noexcept;

    /*
     * Reads item, one item of a comma-separated list, as the names of table:
     * the whole item as one name, or else its blank-separated words split
     * into names, each name one or more whole words, the longest name first
     * at each word with backtracking, the first complete split winning
     * ("Certificate Sign crl_sign" is keyCertSign and cRLSign). A word that
     * normalising leaves empty ("-") stands for nothing. Gives the names'
     * bits, in the item's order (valid until the next read); or, when no
     * split exists, Failure::unknown_name when no name starts at the first
     * word, else Failure::no_name_at with the word (as it is in item) at
     * which the splits of what stands before it all end; stuck() is then
     * that word's offset in item. Each word is tried as the start of a name
     * at most once, so the work grows with the number of words times the
     * length of the longest name.
     */
    Result<std::span<const int>> read(const NameTable &table, std::string_view item);

    // Where, in the item last read and split into no names, the word starts
    // at which every split ends.
    std::size_t stuck() const { return stuck_; }

  private:
    struct Word;
    std::vector<Word> words_;
    std::vector<int> bits_;
    int whole_ = 0;       // the bit of an item that is one name
    std::string normal_;  // the item's words, normalised and joined
    std::size_t stuck_ = 0;

    Result<std::span<const int>> read_words(const NameTable &table, std::string_view item);
    std::size_t split_words(std::string_view item);
    std::optional<int> bit_of_words(const NameTable &table, std::size_t first, std::size_t last);
    std::size_t last_end(const NameTable &table, std::size_t first, std::size_t count) const;
};

// Inline: most items are one name, looked up whole (and not tried whole
// again) before they are cut into words.
inline Result<std::span<const int>> NameSplit::read(const NameTable &table, std::string_view item) {
    stuck_ = 0;
    if (const std::optional<int> whole = table.find(item, normal_)) {
        whole_ = *whole;
        return std::span<const int>(&whole_, 1);
    }
    return read_words(table, item);
}

}  // namespace bitnames::value

#endif  // BITNAMES_READER_NAMES_H
