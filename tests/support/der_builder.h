// DER and PEM assembled from parts, for the tests and fuzzers that build
// their inputs or re-encode what was read: every header in its shortest
// form, so that a fault planted in a piece is the only fault of the whole.
// Written here on its own, never through the reading code it tests.
#ifndef BITNAMES_TESTS_DER_BUILDER_H
#define BITNAMES_TESTS_DER_BUILDER_H

#include <stddef.h>

#include <string>

namespace der_builder {

// The length octets of a content of n octets: one below 128, else 0x80 and
// the count of the big-endian octets that follow, the first not zero.
inline std::string length_octets(size_t n) {
    if (n < 0x80) return std::string(1, static_cast<char>(n));
    std::string octets;
    for (; n > 0; n >>= 8) octets.insert(octets.begin(), static_cast<char>(n & 0xff));
    return static_cast<char>(0x80 | octets.size()) + octets;
}

// The identifier octets of a tag: `first` holds the class and the form; a
// number from 31 on follows in base-128 digits, the high bit set on all but
// the last.
inline std::string identifier_octets(unsigned char first, unsigned long number) {
    if (number < 0x1f) return std::string(1, static_cast<char>(first | number));
    std::string digits;
    for (; number > 0; number >>= 7) {
        digits.insert(digits.begin(),
                      static_cast<char>((number & 0x7f) | (digits.empty() ? 0 : 0x80)));
    }
    return static_cast<char>(first | 0x1f) + digits;
}

// A header of the identifier octet given for a content of n octets.
inline std::string header(unsigned char identifier, size_t n) {
    return static_cast<char>(identifier) + length_octets(n);
}

// An element: its identifier octet, its length, its content.
inline std::string tlv(unsigned char identifier, const std::string &content) {
    return header(identifier, content.size()) + content;
}

inline std::string seq(const std::string &content) { return tlv(0x30, content); }

// The octets two hex digits spell each.
inline std::string hex(const std::string &digits) {
    std::string octets;
    for (size_t i = 0; i + 1 < digits.size(); i += 2) {
        octets += static_cast<char>(std::stoi(digits.substr(i, 2), nullptr, 16));
    }
    return octets;
}

// Two lower-case hex digits an octet: hex()'s inverse.
inline std::string hex_of(const unsigned char *octets, size_t length) {
    static const char digits[] = "0123456789abcdef";
    std::string out;
    for (size_t i = 0; i < length; i++) {
        out += digits[octets[i] >> 4];
        out += digits[octets[i] & 0x0f];
    }
    return out;
}

// Base64 (RFC 4648) with its padding, on one line.
inline std::string base64(const std::string &octets) {
    static const char digits[] = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789+/";
    std::string text;
    for (size_t i = 0; i < octets.size(); i += 3) {
        const size_t n = octets.size() - i < 3 ? octets.size() - i : 3;
        unsigned long quantum = 0;
        for (size_t k = 0; k < 3; k++) {
            quantum = quantum << 8 | (k < n ? static_cast<unsigned char>(octets[i + k]) : 0);
        }
        for (size_t k = 0; k < 4; k++) {
            text += k <= n ? digits[(quantum >> (18 - 6 * k)) & 0x3f] : '=';
        }
    }
    return text;
}

// A PEM block of the label given: base64 lines of 64 characters.
inline std::string pem(const std::string &label, const std::string &der) {
    const std::string body = base64(der);
    std::string text = "-----BEGIN " + label + "-----\n";
    for (size_t i = 0; i < body.size(); i += 64) text += body.substr(i, 64) + "\n";
    return text + "-----END " + label + "-----\n";
}

// ---- X.509 pieces: the smallest whole objects, and the parts a test
// changes ----

inline std::string key_usage_oid() { return tlv(0x06, hex("551d0f")); }
inline std::string cert_type_oid() { return tlv(0x06, hex("6086480186f8420101")); }
inline std::string crl_points_oid() { return tlv(0x06, hex("551d1f")); }
inline std::string issuing_point_oid() { return tlv(0x06, hex("551d1c")); }
inline std::string algorithm() { return seq(tlv(0x06, hex("2a864886f70d01010b")) + tlv(0x05, "")); }
inline std::string validity() {
    return seq(tlv(0x17, "250101000000Z") + tlv(0x17, "350101000000Z"));
}
inline std::string public_key() {
    return seq(seq(tlv(0x06, hex("2a8648ce3d0201"))) + tlv(0x03, hex("0004")));
}

inline std::string name(const std::string &common_name) {
    return seq(tlv(0x31, seq(tlv(0x06, hex("550403")) + tlv(0x0c, common_name))));
}

inline std::string ext(const std::string &oid, bool critical, const std::string &value) {
    return seq(oid + (critical ? tlv(0x01, hex("ff")) : "") + tlv(0x04, value));
}

inline std::string key_usage(const std::string &content_hex, bool critical = true) {
    return ext(key_usage_oid(), critical, tlv(0x03, hex(content_hex)));
}

inline std::string signed_object(const std::string &tbs) {
    return seq(tbs + algorithm() + tlv(0x03, hex("00")));
}

// A version 3 certificate of the subject's Name given; its Extensions hold
// the Extension elements given, and are left out when there are none.
inline std::string certificate_of(const std::string &subject, const std::string &extensions,
                                  const std::string &serial = "01") {
    return signed_object(seq(tlv(0xa0, tlv(0x02, hex("02"))) + tlv(0x02, hex(serial)) +
                             algorithm() + name("CA") + validity() + subject + public_key() +
                             (extensions.empty() ? "" : tlv(0xa3, seq(extensions)))));
}

inline std::string certificate(const std::string &extensions, const std::string &cn = "Test",
                               const std::string &serial = "01") {
    return certificate_of(name(cn), extensions, serial);
}

inline std::string crl(const std::string &extensions) {
    return signed_object(seq(tlv(0x02, hex("01")) + algorithm() + name("CA") +
                             tlv(0x17, "250101000000Z") + tlv(0xa0, seq(extensions))));
}

inline std::string request(const std::string &extensions) {
    const std::string extension_request =
        seq(tlv(0x06, hex("2a864886f70d01090e")) + tlv(0x31, seq(extensions)));
    return signed_object(
        seq(tlv(0x02, hex("00")) + name("Request") + public_key() + tlv(0xa0, extension_request)));
}

// A PKCS #7 SignedData of the certificates and CRLs given (their elements,
// one after the other; no CRLs, no [1]), with no signer.
inline std::string pkcs7(const std::string &certificates, const std::string &crls = "") {
    return seq(tlv(0x06, hex("2a864886f70d010702")) +
               tlv(0xa0, seq(tlv(0x02, hex("01")) + tlv(0x31, "") +
                             seq(tlv(0x06, hex("2a864886f70d010701"))) + tlv(0xa0, certificates) +
                             (crls.empty() ? "" : tlv(0xa1, crls)) + tlv(0x31, ""))));
}

}  // namespace der_builder

#endif  // BITNAMES_TESTS_DER_BUILDER_H
