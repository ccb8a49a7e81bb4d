// The display text declared in display.h.
#include "x509/display.h"

#include <array>
#include <charconv>
#include <cstdint>
#include <iterator>

namespace bitnames::x509 {

namespace {

void append_decimal(std::string &out, std::uint64_t number) {
    char digits[20];
    const auto written = std::to_chars(std::begin(digits), std::end(digits), number);
    out.append(digits, written.ptr);
}

// Hands the hex of octets to put a run of digits at a time, so that a long
// value is not appended two digits at a call.
template <class Put>
void for_each_hex_run(std::span<const unsigned char> octets, Put put) {
    static constexpr char digits[] = "0123456789abcdef";
    char run[64];
    std::size_t n = 0;
    for (const unsigned char octet : octets) {
        run[n++] = digits[octet >> 4];
        run[n++] = digits[octet & 0x0f];
        if (n == sizeof run) {
            put(std::string_view(run, n));
            n = 0;
        }
    }
    put(std::string_view(run, n));
}

// The labels, in the order of their enumerations.
constexpr std::string_view field_labels[] = {
    "keyUsage", "nsCertType", "cRLDistributionPoints", "freshestCRL", "issuingDistributionPoint",
    "failInfo",
};
static_assert(std::size(field_labels) == static_cast<std::size_t>(X509_FAIL_INFO) + 1,
              "a label for each field");

constexpr std::string_view kind_labels[] = {"certificate", "request", "crl", "pkcs7", "timestamp"};
static_assert(std::size(kind_labels) == static_cast<std::size_t>(X509_TIMESTAMP) + 1,
              "a label for each kind");

// The dotted OID, its pieces given to put and its arcs to put_arc, and
// whether DER has it so (append_dotted_oid).
template <class Put, class PutArc>
std::optional<Failure> dotted_oid(std::span<const unsigned char> oid, Put put, PutArc put_arc) {
    constexpr int arc_bits = 64, digit_bits = 7;
    constexpr unsigned char more = 0x80;
    std::optional<Failure> why;
    if (oid.empty()) {
        why = Failure::oid_without_arc;
    } else if ((oid.back() & more) != 0) {
        why = Failure::oid_cut_in_arc;
    }
    std::uint64_t arc = 0;
    bool first = true, overflow = false, starts = true;
    for (const unsigned char octet : oid) {
        if (starts && octet == more && !why) why = Failure::oid_arc_leading_zero;
        if (arc >> (arc_bits - digit_bits) != 0) overflow = true;
        arc = arc << digit_bits | (octet & 0x7fu);
        starts = (octet & more) == 0;
        if (!starts) continue;
        if (overflow) {
            put(first ? "?" : ".?");
            if (!why) why = Failure::oid_arc_past_64_bits;
        } else if (first) {
            // the first arc is 0 or 1 with a second below 40, or 2 with any
            const std::uint64_t top = arc < 80 ? arc / 40 : 2;
            put_arc(top);
            put(".");
            put_arc(arc - 40 * top);
        } else {
            put(".");
            put_arc(arc);
        }
        first = false;
        arc = 0;
        overflow = false;
    }
    return why;
}

}  // namespace

std::optional<Failure> append_dotted_oid(std::string &out, std::span<const unsigned char> oid) {
    return dotted_oid(
        oid, [&out](std::string_view piece) { out.append(piece); },
        [&out](std::uint64_t number) { append_decimal(out, number); });
}

std::optional<Failure> check_dotted_oid(std::span<const unsigned char> oid) {
    return dotted_oid(
        oid, [](std::string_view) {}, [](std::uint64_t) {});
}

void append_hex(std::string &out, std::span<const unsigned char> octets) {
    for_each_hex_run(octets, [&](std::string_view run) { out.append(run); });
}

std::string_view field_label(x509_field_name name) {
    const auto i = static_cast<std::size_t>(name);
    return i < std::size(field_labels) ? field_labels[i] : "?";
}

std::string_view kind_label(x509_kind kind) {
    const auto i = static_cast<std::size_t>(kind);
    return i < std::size(kind_labels) ? kind_labels[i] : "?";
}

}  // namespace bitnames::x509

int display_hex(struct text *t, const unsigned char *octets, size_t length) {
    int appended = 1;
    bitnames::x509::for_each_hex_run({octets, length}, [&](std::string_view run) {
        appended = text_append(t, run.data(), run.size());
    });
    return appended;
}

const char *x509_field_label(x509_field_name name) {
    return bitnames::x509::field_label(name).data();  // the labels are string literals
}

const char *x509_kind_label(x509_kind kind) { return bitnames::x509::kind_label(kind).data(); }
