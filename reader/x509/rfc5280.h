/*
 * What RFC 5280 says of a certificate's named bits, checked over a
 * certificate walk() has read (it calls check_rfc5280 itself): each rule
 * broken is a note of the field it is about (Field::notes), at the
 * field's offset and in its part ("extension keyUsage", "distribution point
 * 2"), and names its section. A rule note is never the object's and never
 * refuses anything, under strict reading too: the certificate is read as it
 * is, and a certificate that keeps the rules has none.
 *
 * On keyUsage, with basicConstraints' cA and extendedKeyUsage:
 *   - keyCertSign set while cA is not: basicConstraints absent or cA FALSE
 *     (4.2.1.3, 4.2.1.9);
 *   - cA asserted and keyUsage without keyCertSign (6.1.4 (n));
 *   - no bit set (4.2.1.3);
 *   - encipherOnly or decipherOnly without keyAgreement (4.2.1.3);
 *   - keyUsage not marked critical (4.2.1.3);
 *   - a purpose of extendedKeyUsage with none of the key usages 4.2.1.12
 *     gives as consistent with it, one note for each such purpose:
 *     serverAuth (digitalSignature, keyEncipherment, keyAgreement),
 *     clientAuth (digitalSignature, keyAgreement), codeSigning
 *     (digitalSignature), emailProtection (digitalSignature,
 *     nonRepudiation, keyEncipherment, keyAgreement), timeStamping and
 *     OCSPSigning (digitalSignature, nonRepudiation).
 * On each distribution point of cRLDistributionPoints and freshestCRL:
 *   - neither distributionPoint nor cRLIssuer: reasons alone, or nothing
 *     (4.2.1.13).
 * A basicConstraints or extendedKeyUsage that is unknown (repeated or
 * unreadable, noted on the object) checks nothing that needs it. The bits
 * are those the walk read; a keyUsage without them (a field error, a value
 * strict reading refuses) is checked for its criticality alone.
 */
#ifndef BITNAMES_READER_X509_RFC5280_H
#define BITNAMES_READER_X509_RFC5280_H

#include "x509/x509.h"

namespace bitnames::x509 {

/* Adds the notes of the rules o breaks to its fields; o is a certificate. */
void check_rfc5280(Object &o);

}  // namespace bitnames::x509

#endif /* BITNAMES_READER_X509_RFC5280_H */
