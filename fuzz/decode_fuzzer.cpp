// Fuzzer of the decoding of BIT STRING values that names reads, as hex text
// and DER from outside (what show reads has show_fuzzer). The first input
// byte picks what the rest is: hex text of content octets, hex text of a DER
// encoding, DER octets as they are, or octets for the reading that tells the
// two forms apart; whether the DER rules of named bit lists apply
// (--strict); and the type's size rule (no minimum, or at least 32, 5 or 12
// bits). Whatever is accepted
// must be exactly what the rules allow, and must come back unchanged through
// the encoder:
//   - accepted content has at most 7 unused bits, bit octets when any are
//     unused, and zero padding; strict content has no trailing zero bits,
//     but under a minimum has at least that many bits and may end in zero
//     bits when it has exactly that many;
//   - an accepted DER header is the one the encoder writes for that length,
//     around the content or around a BIT STRING inside an OCTET STRING;
//   - encoding the bits and reading the encoding back gives the same bits,
//     less trailing zero octets, in the minimal form: the bits up to the
//     last one set, or exactly the minimum when that is more;
// and whatever is refused must break one of the rules, checked here in a
// form of their own.

#include <stddef.h>
#include <stdint.h>

#include <algorithm>
#include <string>
#include <vector>

#include "der_builder.h"
#include "expect.h"
#include "value/content.h"

namespace {

namespace value = bitnames::value;

// Whether the DER rules of named bit lists apply to this input, and the
// size rule of its type.
bool strict = false;
size_t min_bits = 0;
const size_t kMinBits[] = {0, 32, 5, 12};

// The bits a read value may set without a DER look-alike being refused:
// those of key usage, 0 to 8.
const unsigned char kNamed[] = {0xff, 0x80};

std::vector<unsigned char> minimal(const unsigned char *bits, size_t length) {
    while (length > 0 && bits[length - 1] == 0) --length;
    return {bits, bits + length};
}

std::vector<unsigned char> minimal_of(const std::vector<unsigned char> &bits) {
    return minimal(bits.data(), bits.size());
}

unsigned trailing_zero_bits(unsigned char octet) {
    unsigned count = 0;
    while (count < 8 && (octet & (1u << count)) == 0) ++count;
    return count;
}

// The number of bits up to the last one set.
size_t bits_used(const std::vector<unsigned char> &bits) {
    for (size_t i = bits.size(); i > 0; --i) {
        for (unsigned bit = 0; bit < 8; ++bit) {
            if ((bits[i - 1] >> bit & 1) != 0) return 8 * i - bit;
        }
    }
    return 0;
}

// Reads back what the encoder wrote of bits, which must pass every check.
std::vector<unsigned char> read_back(const std::string &hex, bool der,
                                     const std::vector<unsigned char> &written) {
    std::vector<unsigned char> octets(hex.size() / 2);
    const auto read = value::read_hex(hex, octets);
    expect(static_cast<bool>(read), "the encoding is hex");
    const auto content = read && der ? value::unwrap_der(*read) : read;
    expect(static_cast<bool>(content), "the encoding is DER");
    const auto bits = value::content_bits(*content, {true, min_bits});
    expect(static_cast<bool>(bits), "the encoding is strict content");
    expect(8 * bits->size() - (*content)[0] == std::max(bits_used(written), min_bits),
           "the encoding holds the bits up to the last one set, or the minimum");
    return {bits->begin(), bits->end()};
}

// Whether content breaks a rule of BIT STRING content (of DER's named bit
// lists too, when strict, under the size rule).
bool breaks_a_rule(const unsigned char *content, size_t length, bool strict_rules) {
    if (length == 0 || content[0] > 7 || (length == 1 && content[0] != 0)) return true;
    const unsigned char last = content[length - 1];
    if ((last & ((1u << content[0]) - 1)) != 0) return true;
    if (!strict_rules) return false;
    if (min_bits == 0) {
        return length > 1 && (last == 0 || trailing_zero_bits(last) != content[0]);
    }
    const size_t count = 8 * (length - 1) - content[0];
    return count < min_bits || (count > min_bits && (last >> content[0] & 1) == 0);
}

void check_content(const unsigned char *content, size_t length) {
    const auto bits = value::content_bits({content, length}, {strict, min_bits});
    if (!bits) {
        expect(!bits.problem().message().empty(), "a refusal says why");
        expect(breaks_a_rule(content, length, strict), "refused content breaks a rule");
        return;
    }
    expect(!breaks_a_rule(content, length, strict), "accepted content keeps the rules");
    expect(bits->data() == content + 1 && bits->size() == length - 1, "bits follow");
    const std::vector<unsigned char> written(bits->begin(), bits->end());
    for (const bool der : {false, true}) {
        std::string hex = "x";
        value::write_hex(hex, *bits, min_bits,
                         der ? value::Encoding::der : value::Encoding::content);
        expect(hex.size() % 2 == 1 && hex[0] == 'x', "the hex is appended, two digits an octet");
        hex.erase(0, 1);
        expect(minimal_of(read_back(hex, der, written)) == minimal(bits->data(), bits->size()),
               "round trip");
    }
}

// The header DER gives a content of length octets: the tag (03 unless
// another is given), then the length in its shortest form.
std::vector<unsigned char> der_header(size_t length, unsigned char tag = 0x03) {
    const std::string header = der_builder::header(tag, length);
    return {header.begin(), header.end()};
}

// The header length when der is a DER header of tag followed by exactly the
// octets it counts; 0 otherwise.
size_t der_of(unsigned char tag, const unsigned char *der, size_t length) {
    for (size_t header = 2; header <= 2 + sizeof(size_t) && header <= length; ++header) {
        const std::vector<unsigned char> expected = der_header(length - header, tag);
        if (expected.size() == header && std::equal(expected.begin(), expected.end(), der)) {
            return header;
        }
    }
    return 0;
}

// Whether der is a BIT STRING encoding, or an OCTET STRING holding one.
bool is_der(const unsigned char *der, size_t length) {
    if (der_of(0x03, der, length) != 0) return true;
    const size_t header = der_of(0x04, der, length);
    return header != 0 && der_of(0x03, der + header, length - header) != 0;
}

void check_der(const unsigned char *der, size_t length) {
    const auto unwrapped = value::unwrap_der({der, length});
    if (!unwrapped) {
        expect(!unwrapped.problem().message().empty(), "a refusal says why");
        expect(!is_der(der, length), "refused DER is not DER");
        return;
    }
    const unsigned char *content = unwrapped->data();
    const size_t content_length = unwrapped->size();
    expect(is_der(der, length), "accepted DER is DER");
    expect(content >= der && content + content_length == der + length, "content is the rest");
    // The BIT STRING's header just before its content, the length in its
    // shortest form: one octet below 128, else 0x80 and the count of the
    // octets that follow, the first of them not zero.
    const std::vector<unsigned char> header = der_header(content_length);
    expect(static_cast<size_t>(content - der) >= header.size() &&
               std::equal(header.begin(), header.end(), content - header.size()),
           "the BIT STRING's header is DER");
    check_content(content, content_length);
}

// The reading of a value in either form, against the rule written out here:
// valid DER is DER; octets that start like an encoding and are not one are
// content only when strict and every set bit is named; others are content.
void check_either(const unsigned char *octets, size_t length) {
    const auto bits =
        value::read_value({octets, length}, value::Form::either, {strict, min_bits}, kNamed);
    const auto unwrapped = value::unwrap_der({octets, length});
    const unsigned char *content = unwrapped ? unwrapped->data() : nullptr;
    size_t content_length = unwrapped ? unwrapped->size() : 0;
    const bool der = unwrapped && !breaks_a_rule(content, content_length, false);
    bool accepted = false;
    if (der) {
        accepted = !breaks_a_rule(content, content_length, strict);
    } else if (length > 0 && (octets[0] == 0x03 || octets[0] == 0x04)) {
        content = octets;
        content_length = length;
        accepted = !breaks_a_rule(octets, length, true);
        for (size_t i = 1; accepted && i < length; ++i) {
            const unsigned char named = i - 1 < sizeof kNamed ? kNamed[i - 1] : 0;
            accepted = (octets[i] & ~named) == 0;
        }
    } else {
        content = octets;
        content_length = length;
        accepted = !breaks_a_rule(octets, length, strict);
    }
    expect(static_cast<bool>(bits) == accepted, "either form is read by its rule");
    if (accepted) {
        expect(bits->data() == content + 1 && bits->size() == content_length - 1, "the bits read");
    } else {
        expect(!bits.problem().message().empty(), "a refusal says why");
    }
}

bool is_hex_digit(char c) {
    return (c >= '0' && c <= '9') || (c >= 'a' && c <= 'f') || (c >= 'A' && c <= 'F');
}

// The rules of hex text, as runs: blanks, one optional 0x, then runs of hex
// digits split by runs of spaces, tabs and colons, every digit run of even
// length, at least one digit in all. Returns whether text follows them, and
// the octets it spells.
bool read_hex_by_runs(const std::string &text, std::vector<unsigned char> &octets) {
    size_t at = 0;
    while (at < text.size() && (text[at] == ' ' || text[at] == '\t')) ++at;
    if (text.compare(at, 2, "0x") == 0 || text.compare(at, 2, "0X") == 0) at += 2;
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
    const uint8_t mode = data[0] % 4;
    strict = data[0] / 4 % 2 != 0;
    min_bits = kMinBits[data[0] / 8 % 4];
    ++data;
    --size;
    if (mode == 2) {
        check_der(data, size);
        return 0;
    }
    if (mode == 3) {
        check_either(data, size);
        return 0;
    }
    const std::string text(reinterpret_cast<const char *>(data), size);
    std::vector<unsigned char> expected;
    const bool follows_the_rules = read_hex_by_runs(text, expected);
    std::vector<unsigned char> octets(size / 2 + 1);
    const auto read = value::read_hex(text, octets);
    if (!read) {
        expect(!read.problem().message().empty(), "a refusal says why");
        expect(!follows_the_rules, "refused hex breaks a rule");
        return 0;
    }
    const size_t length = read->size();
    expect(follows_the_rules &&
               std::vector<unsigned char>(octets.data(), octets.data() + length) == expected,
           "accepted hex spells its octets");
    if (mode == 0) {
        check_content(octets.data(), length);
    } else {
        check_der(octets.data(), length);
    }
    return 0;
}
