// Fuzzer of the bitnames tool's decoding, the one place where text and DER
// from outside are read. The first input byte picks what the rest is: hex
// text of content octets, hex text of a DER encoding, or DER octets as they
// are. Whatever is accepted must be exactly what the rules allow, and must
// come back unchanged through the encoder:
//   - accepted content has at most 7 unused bits, bit octets when any are
//     unused, and zero padding;
//   - an accepted DER header is the one the encoder writes for that length;
//   - encoding the bits and reading the encoding back gives the same bits,
//     less trailing zero octets, in the minimal form;
// and whatever is refused must break one of the rules, checked here in a
// form of their own. The first byte can also make every allocation fail:
// then valid input runs out of memory, reported as such, and bad input is
// still refused for what it is.

#include <stddef.h>
#include <stdint.h>
#include <stdio.h>
#include <stdlib.h>

#include <algorithm>
#include <optional>
#include <string>
#include <vector>

#include "content.h"
#include "failing_allocator.h"

namespace {

// Whether this input runs with every allocation failing.
bool out_of_memory = false;

[[noreturn]] void mismatch(const char *what) {
    fprintf(stderr, "mismatch: %s\n", what);
    abort();
}

void expect(bool holds, const char *what) {
    if (!holds) mismatch(what);
}

std::vector<unsigned char> minimal(const unsigned char *bits, size_t length) {
    while (length > 0 && bits[length - 1] == 0) --length;
    return {bits, bits + length};
}

// Reads back what the encoder wrote, which must pass every check.
std::vector<unsigned char> read_back(const char *hex, bool der) {
    char why[128];
    unsigned char *octets = nullptr;
    size_t length = 0;
    expect(bitnames_read_hex(hex, &octets, &length, why, sizeof why) == BITNAMES_OK,
           "the encoding is hex");
    const unsigned char *content = octets, *bits = nullptr;
    size_t content_length = length, bits_length = 0;
    if (der) {
        expect(bitnames_unwrap_der(octets, length, &content, &content_length, why, sizeof why) ==
                   BITNAMES_OK,
               "the encoding is DER");
    }
    expect(bitnames_check_content(content, content_length, &bits, &bits_length, why, sizeof why) ==
               BITNAMES_OK,
           "the encoding is content");
    expect(bits_length == 0 || bits[bits_length - 1] != 0, "no trailing zero octet");
    if (bits_length > 0) {
        const unsigned unused = content[0];
        expect(unused < 8 && (bits[bits_length - 1] >> unused & 1) != 0,
               "the unused count is the trailing zero bits");
    } else {
        expect(content_length == 1 && content[0] == 0, "no bits is 00");
    }
    std::vector<unsigned char> result(bits, bits + bits_length);
    free(octets);
    return result;
}

void check_content(const unsigned char *content, size_t length) {
    char why[128];
    const unsigned char *bits = nullptr;
    size_t bits_length = 0;
    if (bitnames_check_content(content, length, &bits, &bits_length, why, sizeof why) !=
        BITNAMES_OK) {
        expect(why[0] != '\0', "a refusal says why");
        const bool breaks_a_rule = length == 0 || content[0] > 7 ||
                                   (length == 1 && content[0] != 0) ||
                                   (content[length - 1] & ((1u << content[0]) - 1)) != 0;
        expect(breaks_a_rule, "refused content breaks a rule");
        return;
    }
    expect(length > 0 && bits == content + 1 && bits_length == length - 1, "bits follow");
    const unsigned unused = content[0];
    expect(unused <= 7, "at most 7 unused bits");
    expect(unused == 0 || bits_length > 0, "unused bits need bit octets");
    expect(bits_length == 0 || (bits[bits_length - 1] & ((1u << unused) - 1)) == 0,
           "padding is zero");
    for (int der = 0; der <= 1; ++der) {
        char *hex = bitnames_encode_hex(bits, bits_length, der);
        expect((hex == nullptr) == out_of_memory, "the encoder fails only out of memory");
        if (hex == nullptr) return;
        expect(read_back(hex, der != 0) == minimal(bits, bits_length), "round trip");
        free(hex);
    }
}

// The header DER gives a content of length octets: 03, then the length in
// its shortest form.
std::vector<unsigned char> der_header(size_t length) {
    std::vector<unsigned char> header{0x03};
    if (length < 0x80) {
        header.push_back(static_cast<unsigned char>(length));
        return header;
    }
    std::vector<unsigned char> octets;
    for (size_t rest = length; rest > 0; rest >>= 8) {
        octets.insert(octets.begin(), static_cast<unsigned char>(rest));
    }
    header.push_back(static_cast<unsigned char>(0x80 | octets.size()));
    header.insert(header.end(), octets.begin(), octets.end());
    return header;
}

// Whether der is some DER header followed by exactly the octets it counts.
bool is_der(const unsigned char *der, size_t length) {
    for (size_t header = 2; header <= 2 + sizeof(size_t) && header <= length; ++header) {
        const std::vector<unsigned char> expected = der_header(length - header);
        if (expected.size() == header && std::equal(expected.begin(), expected.end(), der)) {
            return true;
        }
    }
    return false;
}

void check_der(const unsigned char *der, size_t length) {
    char why[128];
    const unsigned char *content = nullptr;
    size_t content_length = 0;
    if (bitnames_unwrap_der(der, length, &content, &content_length, why, sizeof why) !=
        BITNAMES_OK) {
        expect(why[0] != '\0', "a refusal says why");
        expect(!is_der(der, length), "refused DER is not DER");
        return;
    }
    expect(is_der(der, length), "accepted DER is DER");
    expect(content >= der && content + content_length == der + length, "content is the rest");
    expect(der[0] == 0x03, "the tag of a BIT STRING");
    // The length in its shortest form: one octet below 128, else 0x80 and
    // the count of the octets that follow, the first of them not zero.
    const size_t header = static_cast<size_t>(content - der);
    if (content_length < 0x80) {
        expect(header == 2 && der[1] == content_length, "a short length in the short form");
    } else {
        size_t count = 0;
        for (size_t rest = content_length; rest > 0; rest >>= 8) ++count;
        expect(header == 2 + count && der[1] == (0x80 | count) && der[2] != 0,
               "a long length in its shortest long form");
    }
    check_content(content, content_length);
}

bool is_hex_digit(char c) {
    return (c >= '0' && c <= '9') || (c >= 'a' && c <= 'f') || (c >= 'A' && c <= 'F');
}

// The rules of hex text, as runs: after one optional 0x, runs of hex digits
// split by runs of spaces, tabs and colons, every digit run of even length,
// at least one digit in all. Returns whether text follows them, and the
// octets it spells.
bool read_hex_by_runs(const std::string &text, std::vector<unsigned char> &octets) {
    size_t at = text.rfind("0x", 0) == 0 || text.rfind("0X", 0) == 0 ? 2 : 0;
    std::string digits;
    while (at < text.size()) {
        const size_t run = at;
        while (at < text.size() && is_hex_digit(text[at])) ++at;
        if ((at - run) % 2 != 0) return false;
        digits.append(text, run, at - run);
        const size_t separators = at;
        while (at < text.size() && (text[at] == ' ' || text[at] == '\t' || text[at] == ':')) ++at;
        if (at == separators && at < text.size()) return false;  // neither digit nor separator
    }
    for (size_t i = 0; i < digits.size(); i += 2) {
        octets.push_back(static_cast<unsigned char>(std::stoi(digits.substr(i, 2), nullptr, 16)));
    }
    return !digits.empty();
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size);

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size) {
    if (size == 0) return 0;
    const uint8_t mode = data[0] % 3;
    out_of_memory = data[0] / 3 % 2 != 0;
    std::optional<FailingAllocations> failing;
    if (out_of_memory) failing.emplace(0);
    ++data;
    --size;
    if (mode == 2) {
        check_der(data, size);
        return 0;
    }
    const std::string bytes(reinterpret_cast<const char *>(data), size);
    const std::string text = bytes.substr(0, bytes.find('\0'));  // as a C string reads
    std::vector<unsigned char> expected;
    const bool follows_the_rules = read_hex_by_runs(text, expected);
    char why[128];
    unsigned char *octets = nullptr;
    size_t length = 0;
    const enum bitnames_status status =
        bitnames_read_hex(text.c_str(), &octets, &length, why, sizeof why);
    if (out_of_memory && follows_the_rules) {
        expect(status == BITNAMES_NO_MEMORY && octets == nullptr, "valid hex runs out of memory");
        return 0;
    }
    if (status != BITNAMES_OK) {
        expect(status == BITNAMES_BAD_INPUT && why[0] != '\0' && octets == nullptr,
               "a refusal says why and holds nothing");
        expect(!follows_the_rules, "refused hex breaks a rule");
        return 0;
    }
    expect(follows_the_rules && std::vector<unsigned char>(octets, octets + length) == expected,
           "accepted hex spells its octets");
    if (mode == 0) {
        check_content(octets, length);
    } else {
        check_der(octets, length);
    }
    free(octets);
    return 0;
}
