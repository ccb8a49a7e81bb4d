// Long names from identifiers, word by word.
#include "asn1/long_name.h"

#include <algorithm>

namespace bitnames::asn1 {

namespace {

// Cuts an identifier into capitalised words joined by spaces. long_name works from the front,
// takes the part before the next hyphen, and has word_length measure one word of it by the case of
// its letters.
bool is_lower(char c) { return c >= 'a' && c <= 'z'; }
bool is_upper(char c) { return c >= 'A' && c <= 'Z'; }
bool is_digit(char c) { return c >= '0' && c <= '9'; }

// The length of the word that part (no hyphen inside) starts with.
std::size_t word_length(std::string_view part) {
    // Starts at 1, so long_name advances on every pass; part must not be empty, as part[0] is
    // read.
    std::size_t i = 1;
    if (is_digit(part[0])) {
        while (i < part.size() && is_digit(part[i])) ++i;
    } else if (is_lower(part[0]) || (i < part.size() && is_lower(part[i]))) {
        while (i < part.size() && is_lower(part[i])) ++i;
    } else {
        // In RLSign the run stops at 2: S has a lower-case letter after it and starts the next
        // word.
        while (i < part.size() && is_upper(part[i]) &&
               !(i + 1 < part.size() && is_lower(part[i + 1]))) {
            ++i;
        }
    }
    return i;
}

bool all_upper(std::string_view s) { return std::all_of(s.begin(), s.end(), is_upper); }

}  // namespace

std::string long_name(std::string_view identifier) {
    std::string out;
    while (!identifier.empty()) {
        if (identifier.front() == '-') {
            identifier.remove_prefix(1);
            continue;
        }
        const std::string_view part = identifier.substr(0, identifier.find('-'));
        std::size_t word = word_length(part);
        // For cRLSign, word goes from 1 to 3 and gives CRL; aCert stays two words, as Cert is not
        // all capitals.
        if (word == 1 && is_lower(part[0]) && word < part.size()) {
            const std::size_t next = word + word_length(part.substr(word));
            if (all_upper(part.substr(word, next - word))) word = next;
        }
        if (!out.empty()) out += ' ';
        const char first = part[0];
        out += is_lower(first) ? static_cast<char>(first - 'a' + 'A') : first;
        out.append(part.substr(1, word - 1));
        identifier.remove_prefix(word);
    }
    return out;
}

}  // namespace bitnames::asn1
