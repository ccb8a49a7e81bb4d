// Reads lines of "dn HEX", "gn HEX" or "rdn HEX" and writes, for each, what
// append_distinguished_name, append_general_name or append_relative_name
// makes of the DER in HEX: "ok TEXT" or "error PHRASE". For peer_check.py.

#include <cstdio>
#include <iostream>
#include <new>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "x509/name_string.h"

namespace {

int hex_digit(char c) {
    if (c >= '0' && c <= '9') return c - '0';
    if (c >= 'a' && c <= 'f') return c - 'a' + 10;
    return -1;
}

// The octets of hex, or nothing when it is not lower-case hex pairs.
std::optional<std::vector<unsigned char>> octets_of(std::string_view hex) {
    std::vector<unsigned char> der;
    for (std::size_t i = 0; i + 1 < hex.size(); i += 2) {
        const int high = hex_digit(hex[i]), low = hex_digit(hex[i + 1]);
        if (high < 0 || low < 0) return std::nullopt;
        der.push_back(static_cast<unsigned char>(high << 4 | low));
    }
    return der;
}

}  // namespace

int main() {
    using bitnames::x509::append_distinguished_name, bitnames::x509::append_general_name,
        bitnames::x509::append_relative_name;
    try {
        std::string line, out;
        while (std::getline(std::cin, line)) {
            const std::size_t space = line.find(' ');
            if (space == std::string::npos) return 2;
            const std::optional<std::vector<unsigned char>> der =
                octets_of(std::string_view(line).substr(space + 1));
            if (!der) return 2;
            const std::string_view kind = std::string_view(line).substr(0, space);
            const auto writer = kind == "dn"   ? append_distinguished_name
                                : kind == "gn" ? append_general_name
                                               : append_relative_name;
            out.clear();
            if (const std::optional<bitnames::Failure> why = writer(out, *der)) {
                std::printf("error %s\n", bitnames::phrase(*why).data());
            } else {
                std::printf("ok ");
                std::fwrite(out.data(), 1, out.size(), stdout);
                std::putchar('\n');
            }
        }
    } catch (const std::bad_alloc &) {
        return 3;
    }
    return std::ferror(stdout) != 0 ? 1 : 0;
}
