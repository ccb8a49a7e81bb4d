// Differential fuzzer of the three operations over the stand-in host: builds
// a bit-name table, a bit string, a name, a value and an indent from the input
// and compares each result, each octet and each byte of output with a model
// written from the rules alone.

#include <limits.h>
#include <stddef.h>
#include <stdint.h>
#include <stdio.h>
#include <stdlib.h>

#include <algorithm>
#include <string>
#include <string_view>
#include <vector>

#include "asn1.h"
#include "bitnames_host/bit_string.h"
#include "bitnames_host/stream.h"

namespace {

// Reads the input front to back; once it runs out, every read gives zero.
class Input {
  public:
    Input(const uint8_t *data, size_t size) : data_(data), size_(size) {}

    uint8_t byte() { return at_ < size_ ? data_[at_++] : 0; }

    int32_t word() {
        uint32_t word = 0;
        for (int i = 0; i < 4; ++i) word = word << 8 | byte();
        return static_cast<int32_t>(word);
    }

    // Up to max_length bytes, none of them NUL: names are C strings.
    std::string text(size_t max_length, uint8_t high_bits = 0) {
        std::string text(byte() % (max_length + 1), '\0');
        for (char &c : text) {
            const auto b = static_cast<uint8_t>(byte() | high_bits);
            c = static_cast<char>(b == 0 ? 'a' : b);
        }
        return text;
    }

  private:
    const uint8_t *data_;
    size_t size_;
    size_t at_ = 0;
};

constexpr size_t kMaxEntries = 64;

struct Case {
    std::vector<std::string> names;  // owns every name; never reallocates
    std::vector<BIT_STRING_BITNAME> table;
    std::vector<unsigned char> octets;
    std::string name;
    bool with_bit_string = true;
    int value = 1;
    int indent = 0;
};

// A name one small edit away from s: case flipped, a byte changed, added or
// dropped, or cut to a prefix.
std::string near(std::string s, Input &in) {
    const size_t at = s.empty() ? 0 : in.byte() % s.size();
    switch (in.byte() % 5) {
        case 0:
            if (!s.empty()) s[at] = static_cast<char>(s[at] ^ 0x20);
            break;
        case 1:
            if (!s.empty()) s[at] = static_cast<char>(s[at] == '\x01' ? 2 : s[at] - 1);
            break;
        case 2: s += static_cast<char>(in.byte() | 1); break;
        case 3:
            if (!s.empty()) s.pop_back();
            break;
        default: s.resize(at); break;
    }
    std::replace(s.begin(), s.end(), '\0', 'a');
    return s;
}

const std::string &existing(Case &c, Input &in) { return c.names[in.byte() % c.names.size()]; }

const char *new_name(Case &c, Input &in) {
    std::string name;
    switch (c.names.empty() ? in.byte() % 4 : in.byte() % 8) {
        case 0: break;  // empty
        case 1:
        case 2: name = in.text(12); break;
        case 3: name = in.text(6, 0x80); break;  // bytes above 127
        case 4:
        case 5: name = existing(c, in); break;  // duplicated
        default: name = near(existing(c, in), in); break;
    }
    c.names.push_back(std::move(name));
    return c.names.back().c_str();
}

// No INT_MAX: setting it makes the stand-in allocate 256 MiB on every run;
// the unit tests cover it.
int new_bitnum(Case &c, Input &in) {
    switch (in.byte() % 8) {
        case 0: return 0;
        case 1:
        case 2: return in.byte() % 32;
        case 3: return -1 - in.byte() % 8;
        case 4: return INT_MIN;
        case 5: return in.word() & 0xfffff;
        case 6: return c.table.empty() ? 1 : c.table[in.byte() % c.table.size()].bitnum;
        default: return in.byte() % 16;
    }
}

Case decode(Input &in) {
    Case c;
    const size_t entries = in.byte() % (kMaxEntries + 1);
    c.names.reserve(2 * entries + 2);
    for (size_t i = 0; i < entries; ++i) {
        const int bitnum = new_bitnum(c, in);
        const char *lname = new_name(c, in);
        const char *sname = in.byte() % 16 == 0 ? nullptr : new_name(c, in);
        c.table.push_back({bitnum, lname, sname});
    }
    // The terminator's other fields must never be read: give them content.
    c.table.push_back({in.word(), nullptr, (in.byte() & 1) != 0 ? new_name(c, in) : nullptr});

    c.octets.resize(in.byte() % 17);
    std::generate(c.octets.begin(), c.octets.end(), [&in] { return in.byte(); });

    const uint8_t choice = in.byte();
    if (c.names.empty() || choice % 4 == 2) {
        c.name = in.text(12);
    } else if (choice % 4 == 3) {
        c.name = near(existing(c, in), in);
    } else {
        c.name = existing(c, in);
    }
    c.with_bit_string = in.byte() % 4 != 0;
    c.value = in.byte() % 3 == 0 ? in.word() : in.byte() % 2;
    c.indent = in.byte() % 97 - 16;
    return c;
}

// The model, from the rules alone.

int model_lookup(const std::vector<BIT_STRING_BITNAME> &table, std::string_view name) {
    for (const BIT_STRING_BITNAME &entry : table) {
        if (entry.lname == nullptr) break;
        if (entry.sname != nullptr && std::string_view(entry.sname) == name) return entry.bitnum;
        if (std::string_view(entry.lname) == name) return entry.bitnum;
    }
    return -1;
}

void model_trim(std::vector<unsigned char> &octets) {
    while (!octets.empty() && octets.back() == 0) octets.pop_back();
}

bool model_bit(const std::vector<unsigned char> &octets, int n) {
    if (n < 0 || static_cast<size_t>(n / 8) >= octets.size()) return false;
    return (octets[static_cast<size_t>(n / 8)] >> (7 - n % 8) & 1) != 0;
}

void model_set(std::vector<unsigned char> &octets, int n, int value) {
    const size_t octet = static_cast<size_t>(n / 8);
    const auto mask = static_cast<unsigned char>(1u << (7 - n % 8));
    if (value != 0) {
        if (octets.size() <= octet) octets.resize(octet + 1, 0);
        octets[octet] = static_cast<unsigned char>(octets[octet] | mask);
    } else if (octet < octets.size()) {
        octets[octet] = static_cast<unsigned char>(octets[octet] & ~mask);
    }
    model_trim(octets);
}

std::string model_line(const std::vector<BIT_STRING_BITNAME> &table,
                       const std::vector<unsigned char> &octets, int indent) {
    std::string line(static_cast<size_t>(indent < 0 ? -indent : indent), ' ');
    bool first = true;
    for (const BIT_STRING_BITNAME &entry : table) {
        if (entry.lname == nullptr) break;
        if (!model_bit(octets, entry.bitnum)) continue;
        if (!first) line += ", ";
        line += entry.lname;
        first = false;
    }
    return line + "\n";
}

// The system under test.

[[noreturn]] void mismatch(const char *what) {
    fprintf(stderr, "mismatch: %s\n", what);
    abort();
}

std::vector<unsigned char> octets_of(const ASN1_BIT_STRING *bs) {
    const unsigned char *data = ASN1_BIT_STRING_octets(bs);
    return {data, data + ASN1_BIT_STRING_length(bs)};
}

std::string listing(ASN1_BIT_STRING *bs, Case &c) {
    BIO *out = BIO_new_mem();
    if (out == nullptr) abort();
    if (ASN1_BIT_STRING_name_print(out, bs, c.table.data(), c.indent) != 1) {
        mismatch("name_print result");
    }
    const char *data = nullptr;
    size_t length = 0;
    BIO_mem_contents(out, &data, &length);
    std::string line(data, length);
    BIO_free(out);
    return line;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size);

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size) {
    Input in(data, size);
    Case c = decode(in);

    ASN1_BIT_STRING *bs =
        ASN1_BIT_STRING_from_octets(c.octets.data(), static_cast<int>(c.octets.size()));
    if (bs == nullptr) abort();
    std::vector<unsigned char> model = c.octets;
    model_trim(model);
    if (octets_of(bs) != model) mismatch("octets on creation");
    if (listing(bs, c) != model_line(c.table, model, c.indent)) mismatch("listing");

    const int bitnum = model_lookup(c.table, c.name);
    if (ASN1_BIT_STRING_num_asc(c.name.data(), c.table.data()) != bitnum) mismatch("num_asc");

    int expected = 0;
    if (bitnum >= 0) {
        expected = 1;
        if (c.with_bit_string) model_set(model, bitnum, c.value);
    }
    if (ASN1_BIT_STRING_set_asc(c.with_bit_string ? bs : nullptr, c.name.data(), c.value,
                                c.table.data()) != expected) {
        mismatch("set_asc result");
    }
    if (octets_of(bs) != model) mismatch("octets after set_asc");
    if (listing(bs, c) != model_line(c.table, model, c.indent)) mismatch("listing after set_asc");

    ASN1_BIT_STRING_free(bs);
    return 0;
}
