/*
 * What the tool shows of an object, as text: dotted OIDs, hex, and the
 * labels of kinds and fields (names are name_string.h's). The writers append
 * to a std::string, which throws std::bad_alloc when memory runs out.
 */
#ifndef BITNAMES_READER_DISPLAY_H
#define BITNAMES_READER_DISPLAY_H

#include <cstddef>
#include <optional>
#include <span>
#include <string>
#include <string_view>

#include "failure/failure.h"
#include "text/text.h"
#include "x509/x509.h"

namespace bitnames::x509 {

/*
 * An OID from its content octets, dotted ("2.5.4.3"; the first octets give
 * two arcs, of which the first is 0, 1 or 2). An arc that does not fit in 64
 * bits is "?"; octets that end inside an arc add nothing for it. Returns
 * nothing for an OID as DER has it (an arc at least, each in its shortest
 * form, within 64 bits, the last one ended), else why not (oid_without_arc,
 * oid_cut_in_arc, oid_arc_leading_zero, oid_arc_past_64_bits), for a caller
 * that refuses such OIDs; the OID is written either way.
 */
[[nodiscard]] std::optional<Failure> append_dotted_oid(std::string &out,
                                                       std::span<const unsigned char> oid);

// What append_dotted_oid returns for oid, writing nothing.
std::optional<Failure> check_dotted_oid(std::span<const unsigned char> oid);

// The octets as lower-case hex, two digits each.
void append_hex(std::string &out, std::span<const unsigned char> octets);

// The field's name as its RFC writes it ("keyUsage", "nsCertType", ...,
// RFC 3161's "failInfo").
std::string_view field_label(x509_field_name name);

// The kind as the tool writes it: "certificate", "request", "crl", "pkcs7",
// "timestamp".
std::string_view kind_label(x509_kind kind);

}  // namespace bitnames::x509

// being retired: the port of tool/ moves its callers off it (append_hex).
// Returns 1, or 0 when memory ran out (then or before), as text_append does.
int display_hex(struct text *t, const unsigned char *octets, size_t length);

// being retired: the ports of x509/ and tool/ move their callers off it
// (field_label, kind_label). NUL-terminated, static.
const char *x509_field_label(x509_field_name name);
const char *x509_kind_label(x509_kind kind);

#endif  // BITNAMES_READER_DISPLAY_H
