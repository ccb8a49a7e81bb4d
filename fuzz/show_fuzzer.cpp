// Fuzzer of what bitnames show reads from outside: the PEM and DER reader
// and the walk through certificates, requests and CRLs. The input is a file.
// Whatever is accepted must be exactly what was there:
//   - an accepted PEM block's DER, written as base64 again, is the block's
//     body with its whitespace taken out (found here in the input by its
//     BEGIN line, on a reading of its own);
//   - an accepted object, every element re-encoded from its tag, its
//     length in the shortest form and its content, is its own bytes;
//   - every field found lies inside its object, and the distribution points
//     of an extension come in order.
// An input that starts with 0xa5 runs with its second byte's count of
// allocations allowed and every later one failing: then the reader and the
// walk report that memory ran out and leak nothing (the sanitizer checks).

#include <stddef.h>
#include <stdint.h>
#include <stdio.h>
#include <stdlib.h>
#include <string.h>

#include <optional>
#include <string>

#include "der/der.h"
#include "failing_allocator.h"
#include "x509/pem.h"
#include "x509/x509_fields.h"

namespace {

[[noreturn]] void mismatch(const char *what) {
    fprintf(stderr, "mismatch: %s\n", what);
    abort();
}

void expect(bool holds, const char *what) {
    if (!holds) mismatch(what);
}

void append_length(std::string &out, size_t length) {
    if (length < 0x80) {
        out += static_cast<char>(length);
        return;
    }
    std::string octets;
    for (; length > 0; length >>= 8) octets.insert(octets.begin(), static_cast<char>(length));
    out += static_cast<char>(0x80 | octets.size());
    out += octets;
}

// Every element of at[0..end), written again from what der_read made of it.
// Its depth is x509_check's, which has a limit.
// NOLINTNEXTLINE(misc-no-recursion)
void reencode(const unsigned char *at, const unsigned char *end, std::string &out) {
    while (at < end) {
        der_tlv t;
        expect(der_read(&at, end, &t) == nullptr, "an accepted object reads again");
        if (t.number < 0x1f) {
            out += static_cast<char>(t.identifier);
        } else {
            out += static_cast<char>(t.identifier | 0x1f);
            std::string digits;
            for (unsigned long n = t.number; n > 0; n >>= 7) {
                digits.insert(digits.begin(),
                              static_cast<char>((n & 0x7f) | (digits.empty() ? 0 : 0x80)));
            }
            out += digits;
        }
        append_length(out, t.length);
        if ((t.identifier & DER_CONSTRUCTED) != 0) {
            reencode(t.content, t.content + t.length, out);
        } else {
            out.append(reinterpret_cast<const char *>(t.content), t.length);
        }
    }
}

std::string base64(const unsigned char *octets, size_t size) {
    static const char digits[] = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789+/";
    std::string text;
    for (size_t i = 0; i < size; i += 3) {
        const unsigned long b0 = octets[i];
        const unsigned long b1 = i + 1 < size ? octets[i + 1] : 0;
        const unsigned long b2 = i + 2 < size ? octets[i + 2] : 0;
        const unsigned long quantum = b0 << 16 | b1 << 8 | b2;
        text += digits[quantum >> 18];
        text += digits[(quantum >> 12) & 0x3f];
        text += i + 1 < size ? digits[(quantum >> 6) & 0x3f] : '=';
        text += i + 2 < size ? digits[quantum & 0x3f] : '=';
    }
    return text;
}

// The non-blank characters between the line after `line` and the next line
// that starts with a dash.
std::string body_after_line(const std::string &input, unsigned long line) {
    size_t at = 0;
    for (unsigned long n = 1; n < line && at != std::string::npos; n++) {
        at = input.find('\n', at);
        if (at != std::string::npos) at++;
    }
    expect(at != std::string::npos, "the BEGIN line is in the input");
    at = input.find('\n', at);
    expect(at != std::string::npos, "a block has a body");
    std::string body;
    bool line_start = true;
    for (at++; at < input.size(); at++) {
        const char c = input[at];
        if (c == '-' && line_start) break;
        if (c == '\n') {
            line_start = true;
        } else if (c != ' ' && c != '\t' && c != '\r' && c != '\v' && c != '\f') {
            body += c;
            line_start = false;
        }
    }
    return body;
}

bool out_of_memory = false;

void check_fields(const unsigned char *der, size_t length, const x509_object &o) {
    unsigned long last_point = 0;
    for (size_t i = 0; i < o.count; i++) {
        const x509_field &f = o.fields[i];
        if (f.error == nullptr) {
            expect(f.content >= der && f.content + f.length <= der + length,
                   "a field lies inside its object");
        }
        expect(f.offset <= length, "a field's offset lies inside its object");
        if (f.point > 0) {
            const bool same = i > 0 && o.fields[i - 1].name == f.name && o.fields[i - 1].point > 0;
            expect(!same || f.point > last_point, "distribution points come in order");
            last_point = f.point;
        }
    }
}

// A PKCS #7 structure is walked into once, and no deeper.
// NOLINTNEXTLINE(misc-no-recursion)
void walk(const unsigned char *der, size_t length, int depth) {
    x509_kind kind;
    const char *why = nullptr;
    size_t offset = 0;
    if (x509_check(der, length, &kind, &why, &offset) != X509_OK) {
        expect(why != nullptr && offset <= length, "a refusal says why and where");
        return;
    }
    std::string again;
    reencode(der, der + length, again);
    expect(again.size() == length && memcmp(again.data(), der, length) == 0,
           "an accepted object re-encodes to its own bytes");
    if (kind == X509_PKCS7) {
        x509_pkcs7 p;
        if (x509_pkcs7_open(der, length, &p, &why, &offset) != X509_OK || depth > 0) return;
        const unsigned char *object;
        size_t size;
        while (x509_pkcs7_next(&p, &object, &size) != 0) {
            expect(object >= der && object + size <= der + length, "an element lies inside");
            walk(object, size, depth + 1);
        }
        return;
    }
    x509_object o{};
    const x509_result result = x509_walk(der, length, kind, &o, &why, &offset);
    expect(result != X509_NO_MEMORY || out_of_memory, "no memory only when it ran out");
    if (result == X509_OK) check_fields(der, length, o);
    x509_object_free(&o);
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size);

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size) {
    std::optional<FailingAllocations> failing;
    out_of_memory = size >= 2 && data[0] == 0xa5;
    if (out_of_memory) {
        failing.emplace(data[1]);
        data += 2;
        size -= 2;
    }
    if (size == 0) return 0;
    const std::string input(reinterpret_cast<const char *>(data), size);
    FILE *in = fmemopen(const_cast<char *>(input.data()), size, "rb");
    if (in == nullptr) return 0;
    pem_reader r{};
    r.in = in;
    for (;;) {
        const pem_result result = pem_next(&r);
        if (result == PEM_END || result == PEM_READ_ERROR) break;
        if (result == PEM_NO_MEMORY) {
            expect(out_of_memory, "no memory only when it ran out");
            break;
        }
        if (result == PEM_BAD) {
            expect(r.why[0] != '\0', "a bad block says why");
            continue;
        }
        if (r.label != PEM_DER) {
            expect(body_after_line(input, r.line) == base64(r.der, r.der_length),
                   "an accepted PEM body is its DER's base64");
        }
        walk(r.der, r.der_length, 0);
    }
    pem_free(&r);
    fclose(in);
    return 0;
}
