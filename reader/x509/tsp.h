/*
 * RFC 3161 timestamp responses (TimeStampResp, 2.4.2), as `.tsr` files hold
 * them: an object of its own (Kind::timestamp), because it has fields of its
 * own, its status and the named bits of its failInfo; the certificates and
 * CRLs of its timeStampToken, a CMS SignedData, are objects of their own
 * after it, taken as pkcs7.h takes a PKCS #7's members. A token alone (a
 * `.tst` file) is a PKCS #7 ContentInfo, and is read as one.
 *
 * The kind (check, x509.h) comes from the status, which opens the response:
 * SEQUENCE { SEQUENCE { INTEGER status, at most a SEQUENCE statusString and
 * then a BIT STRING failInfo }, ... }. A certificate of version 1, a request
 * and a CRL of version 2 also open with SEQUENCE { SEQUENCE { INTEGER, but
 * two SEQUENCEs follow that INTEGER in each (the signature algorithm and
 * the issuer; the subject and its public key), which a status never holds.
 *
 * The walk, lenient as x509.h's, notes besides the BER forms of lengths:
 *   - a status INTEGER not in its shortest form, or one that RFC 3161 does
 *     not define (other than 0 to 5), read with its number;
 *   - a statusString with no text, or a text of it that is no UTF8String;
 *   - a token where the status is neither granted (0) nor grantedWithMods
 *     (1), or none where it is one of them (RFC 3161 2.4.2).
 * It refuses a status that is empty or beyond a long's range (no number to
 * give), and what breaks the framing, the token's included (pkcs7.h). A
 * rejection is a response read like any other.
 */
#ifndef BITNAMES_READER_TSP_H
#define BITNAMES_READER_TSP_H

#include <optional>
#include <string_view>

#include "der/cursor.h"
#include "x509/pkcs7.h"
#include "x509/x509.h"

namespace bitnames::x509 {

// PKIStatus: the values RFC 3161 2.4.2 defines.
enum class Status {
    granted,
    granted_with_mods,
    rejection,
    waiting,
    revocation_warning,
    revocation_notification,
    count  // not a status: the number of them
};

/* The status's identifier in RFC 3161 ("granted", "grantedWithMods",
 * "rejection", "waiting", "revocationWarning", "revocationNotification"),
 * or nothing for a number it does not define. */
std::optional<std::string_view> status_name(long status);

/*
 * Whether c walks the content of a SEQUENCE that may be a PKIStatusInfo: an
 * INTEGER, then at most a SEQUENCE, then at most a BIT STRING, and nothing
 * more (check's test; the headers must have been checked).
 */
bool is_status_info(der::Cursor c);

/*
 * Walks a response that check() accepted as Kind::timestamp into an Object:
 * o.status, and a field FieldName::fail_info when the response has a
 * failInfo. Sets token to the members of the timeStampToken, or to empty
 * lists when it has none or the walk did not open it; its cursors go on in
 * the checked object's record. Strict as walk() is; Walked::refused leaves
 * the failure in the record.
 */
Walked walk_timestamp(const Checked &checked, bool strict, Object &o, Members &token);

}  // namespace bitnames::x509

#endif /* BITNAMES_READER_TSP_H */
