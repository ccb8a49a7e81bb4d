/*
 * The certificates and CRLs of a PKCS #7 SignedData (RFC 2315, RFC 5652), as
 * certificate bundles carry them: a structure that check() (x509.h)
 * accepted as Kind::pkcs7 is opened, then its members are taken one at a
 * time, certificates first. The members are not checked here: each is an
 * object of its own for check().
 */
#ifndef BITNAMES_READER_PKCS7_H
#define BITNAMES_READER_PKCS7_H

#include <array>
#include <optional>

#include "der/cursor.h"
#include "x509/x509.h"

namespace bitnames::x509 {

// The members left: the certificates (lists[0]), then the CRLs (lists[1]),
// each list read on in the record of the walk that found it.
struct Members {
    std::array<der::Cursor, 2> lists;

    // No members, at the cursor c's position and in its record.
    static Members none_at(const der::Cursor &c);

    // The next member's element; none when none is left.
    std::optional<der::Tlv> next();
    bool empty() const;
};

/*
 * Reads the ContentInfo and its SignedData down to the two lists. Returns
 * them, or nothing with the failure in the checked object's record.
 */
std::optional<Members> open_pkcs7(const Checked &checked);

}  // namespace bitnames::x509

#endif /* BITNAMES_READER_PKCS7_H */
