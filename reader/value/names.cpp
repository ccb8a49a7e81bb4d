// The loose reading of names declared in names.h.
#include "value/names.h"

#include <array>
#include <cstring>

namespace bitnames::value {
namespace {

// The bytes a name drops, looked up rather than compared: one load a byte,
// which the loop below adds without a branch.
constexpr auto dropped = [] {
    std::array<unsigned char, 256> table{};
    table[' '] = table['\t'] = table['_'] = table['-'] = 1;
    return table;
}();

// Writes name normalised at out, which has room for name.size() bytes, and
// returns the end of what it wrote: never longer than name.
char *normalised_at(char *out, std::string_view name) {
    for (const char byte : name) {
        const auto c = static_cast<unsigned char>(byte);
        // Written every time and kept when not dropped, folded by setting
        // the bit that tells ASCII's lower case from its upper case: no
        // branch to mispredict on names that mix cases and separators.
        const unsigned upper = static_cast<unsigned>(c - 'A') <= 'Z' - 'A' ? 1 : 0;
        *out = static_cast<char>(c | upper << 5);
        out += 1 - dropped[c];
    }
    return out;
}

bool is_blank(char c) { return c == ' ' || c == '\t'; }

// The module's lookup only reads the name and the table (asn1.h).
std::optional<int> lookup(const char *name, const BIT_STRING_BITNAME *entries) {
    const int bit = ASN1_BIT_STRING_num_asc(const_cast<char *>(name),
                                            const_cast<BIT_STRING_BITNAME *>(entries));
    if (bit < 0) return std::nullopt;
    return bit;
}

}  // namespace

void normalise(std::string &out, std::string_view name) {
    const std::size_t start = out.size();
    out.resize(start + name.size());
    char *const begin = out.data() + start;
    out.resize(start + static_cast<std::size_t>(normalised_at(begin, name) - begin));
}

NameTable::NameTable(const BIT_STRING_BITNAME *tbl) {
    std::size_t entries = 0, bytes = 0;
    for (const BIT_STRING_BITNAME *entry = tbl; entry->lname != nullptr; entry++) {
        entries++;
        bytes += std::strlen(entry->lname) + 1;
        if (entry->sname != nullptr) bytes += std::strlen(entry->sname) + 1;
    }
    // Sized once: the entries point into it.
    names_.resize(bytes);
    entries_.reserve(entries + 1);
    char *at = names_.data();
    const auto copy = [&](const char *name) -> const char * {
        if (name == nullptr) return nullptr;
        char *const start = at;
        at = normalised_at(start, name);
        longest_ = std::max(longest_, static_cast<std::size_t>(at - start));
        *at++ = '\0';
        return start;
    };
    for (std::size_t i = 0; i < entries; i++) {
        const char *lname = copy(tbl[i].lname);
        entries_.push_back({tbl[i].bitnum, lname, copy(tbl[i].sname)});
    }
    entries_.push_back({-1, nullptr, nullptr});
}

std::optional<int> NameTable::find(std::string_view name, std::string &scratch) const {
    // Most names are short: normalised on the stack, which costs less than
    // growing a string to hold them.
    if (char local[64]; name.size() < sizeof local) {
        *normalised_at(local, name) = '\0';
        return lookup(local, entries());
    }
    scratch.clear();
    normalise(scratch, name);
    return lookup(scratch.c_str(), entries());
}

/* A word of the item being split, and the step of the search that starts a
 * name at it: one slot serves both, as a search never has more steps than
 * the item has words. */
struct NameSplit::Word {
    std::size_t start;       // in the item
    std::size_t end;         // in the normalised item: where the word ends
    std::size_t from, next;  // the step: the word its name starts at, the next end to try
    bool dead;               // no split of the rest starts at this word
};

NameSplit::NameSplit() = default;
NameSplit::~NameSplit() = default;
NameSplit::NameSplit(NameSplit &&) noexcept = default;
NameSplit &NameSplit::operator=(NameSplit &&) noexcept = default;

// Cuts the item into its words, normalised into normal_; returns how many.
std::size_t NameSplit::split_words(std::string_view item) {
    normal_.clear();
    words_.clear();
    for (std::size_t at = 0; at < item.size();) {
        while (at < item.size() && is_blank(item[at])) at++;
        const std::size_t start = at;
        while (at < item.size() && !is_blank(item[at])) at++;
        if (at == start) break;
        normalise(normal_, item.substr(start, at - start));
        if (!words_.empty() && normal_.size() == words_.back().end) continue;
        if (words_.empty() && normal_.empty()) continue;
        words_.push_back({start, normal_.size(), 0, 0, false});
    }
    return words_.size();
}

// The bit of the name made of words [first, last).
std::optional<int> NameSplit::bit_of_words(const NameTable &table, std::size_t first,
                                           std::size_t last) {
    char *const normal = normal_.data();
    const std::size_t from = first > 0 ? words_[first - 1].end : 0, to = words_[last - 1].end;
    const char kept = normal[to];
    normal[to] = '\0';
    const std::optional<int> bit = lookup(normal + from, table.entries());
    normal[to] = kept;
    return bit;
}

// Past the last word that a name starting at word first can end with: no
// name is longer than the longest.
std::size_t NameSplit::last_end(const NameTable &table, std::size_t first,
                                std::size_t count) const {
    const std::size_t from = first > 0 ? words_[first - 1].end : 0;
    std::size_t last = first;
    while (last < count && words_[last].end - from <= table.longest()) last++;
    return last;
}

Result<std::span<const int>> NameSplit::read_words(const NameTable &table, std::string_view item) {
    const std::size_t count = split_words(item);
    if (count == 0) return Failure::unknown_name;
    // The steps of the search stand in words_[0..depth]: step k tries as a
    // name the words from words_[k].from up to, not including,
    // words_[k].next, then one word fewer each time; a step that finds none
    // marks its word dead and gives way to the step before it, which tries
    // its next shorter name. A step past the last word ends the search.
    const std::size_t first_end = last_end(table, 0, count);
    words_.push_back({item.size(), normal_.size(), 0, 0, false});
    bits_.resize(count);
    std::size_t depth = 0, furthest = 0;
    words_[0].from = 0;
    words_[0].next = first_end < count ? first_end : count - 1;
    for (;;) {
        const std::size_t first = words_[depth].from;
        if (first == count) break;
        std::optional<int> bit;
        std::size_t end = words_[depth].next;
        for (; end > first; end--) {
            if (end < count && words_[end].dead) continue;
            bit = bit_of_words(table, first, end);
            if (bit) break;
        }
        if (bit) {
            bits_[depth] = *bit;
            words_[depth].next = end - 1;
            depth++;
            words_[depth].from = end;
            words_[depth].next = last_end(table, end, count);
            furthest = std::max(furthest, end);
            continue;
        }
        words_[first].dead = true;
        if (depth == 0) {
            stuck_ = words_[furthest].start;
            if (furthest == 0) return Failure::unknown_name;
            const std::size_t word = stuck_;
            std::size_t word_end = word;
            while (word_end < item.size() && !is_blank(item[word_end])) word_end++;
            return Problem{Failure::no_name_at, std::string(item.substr(word, word_end - word))};
        }
        depth--;
    }
    bits_.resize(depth);
    return std::span<const int>(bits_);
}

}  // namespace bitnames::value
