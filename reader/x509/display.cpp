// The display text declared in display.h.
#include "x509/display.h"

#include <iterator>

namespace bitnames::x509 {

namespace {

// The labels, in the order of their enumerations.
constexpr std::string_view field_labels[] = {
    "keyUsage", "nsCertType", "cRLDistributionPoints", "freshestCRL", "issuingDistributionPoint",
    "failInfo",
};
// Ties the table to the last enumerator, so adding a field before it without a label stops the
// build. A change of order alone is not caught.
static_assert(std::size(field_labels) == static_cast<std::size_t>(FieldName::fail_info) + 1,
              "a label for each field");

constexpr std::string_view kind_labels[] = {"certificate", "request", "crl", "pkcs7", "timestamp"};
static_assert(std::size(kind_labels) == static_cast<std::size_t>(Kind::timestamp) + 1,
              "a label for each kind");

}  // namespace

// Pieces are appended as they are produced, so out keeps what was written even when a Failure is
// returned.
std::optional<Failure> append_dotted_oid(std::string &out, std::span<const unsigned char> oid) {
    return write_dotted_oid(oid, [&out](std::string_view piece) { out.append(piece); });
}

// Runs the same walk with the pieces dropped, so its verdict cannot differ from the writer's.
std::optional<Failure> check_dotted_oid(std::span<const unsigned char> oid) {
    return write_dotted_oid(oid, [](std::string_view) {});
}

// Digits arrive in runs of up to 64, each appended at once.
void append_hex(std::string &out, std::span<const unsigned char> octets) {
    write_hex(octets, [&out](std::string_view run) { out.append(run); });
}

std::string_view field_label(FieldName name) {
    // As an unsigned index, a negative value would turn huge, so the one comparison below covers
    // both ends.
    const auto i = static_cast<std::size_t>(name);
    return i < std::size(field_labels) ? field_labels[i] : "?";
}

std::string_view kind_label(Kind kind) {
    const auto i = static_cast<std::size_t>(kind);
    return i < std::size(kind_labels) ? kind_labels[i] : "?";
}

}  // namespace bitnames::x509
