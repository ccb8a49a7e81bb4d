/*
 * Names as the tool writes them: a distinguished name as an RFC 4514 string
 * (CN=leaf.example,O=Example,C=US), and a general name of RFC 5280 4.2.1.6
 * as URI:..., DNS:... and the other forms below, for the subject and issuer
 * of an object and the locations of its distribution points.
 *
 * Each writer reads der, appends to out, and returns nothing; or why the DER
 * cannot be read (a failure of the header reader, der.h, or one of
 * name_not_sequence to bytes_after_relative_name), and then out is as it
 * was before the call, with no part of the name in it. When memory runs out
 * it throws std::bad_alloc, and out too is as it was before the call.
 *
 * Every header that is read is read as BER allows (der::read_ber): a name is
 * read as BER allows, for the names of an object read leniently, whose BER
 * forms were noted (x509.h). A value shown as '#' and hex, BER's octets
 * included, is not looked into, and the order of a SET OF, which DER fixes,
 * is not checked.
 *
 * What is appended never holds a control byte or bytes that are not UTF-8,
 * so it goes to a terminal as it is, not through text::append_escaped
 * (which would double its backslashes); for JSON, through
 * text::append_json_string.
 */
#ifndef BITNAMES_READER_X509_NAME_STRING_H
#define BITNAMES_READER_X509_NAME_STRING_H

#include <cstddef>
#include <optional>
#include <span>
#include <string>

#include "failure/failure.h"
#include "text/text.h"

namespace bitnames::x509 {

/*
 * The Name der, which must be one SEQUENCE OF RelativeDistinguishedName
 * covering it all, as RFC 4514 writes it:
 *  - the RDNs last first, separated by ','; the attributes of a multi-valued
 *    RDN in their encoded order, joined by '+'; an RDN with no attribute (a
 *    SET with nothing in it) as nothing between its separators;
 *  - the types CN, L, ST, O, OU, C, STREET, DC and UID by those names, and
 *    every other type as its dotted OID (2.5.4.5), whose value is then
 *    always written as '#' and the lower-case hex of the value's whole
 *    encoding: tag, length and content (#130131);
 *  - the value of a named type, when it is a string, converted to UTF-8:
 *    UTF8String, PrintableString, IA5String, NumericString and
 *    VisibleString taken as UTF-8, TeletexString as Latin-1 (one character
 *    an octet, the reading that never fails), BMPString as UTF-16BE with
 *    its surrogate pairs, UniversalString as UTF-32BE; a BMPString or
 *    UniversalString that is not well formed (an odd octet, a lone
 *    surrogate, a character past U+10FFFF), and a value of any other type
 *    (an INTEGER under CN), as '#' and hex, like the value of a dotted type;
 *  - in a converted value, a backslash before each of " + , ; < > \, before
 *    a space or '#' at its start and before a space at its end; every
 *    control character (U+0000 to U+001F, U+007F to U+009F) as "\xx", the
 *    lower-case hex of each octet of its UTF-8 form (NUL as \00); and each
 *    octet that is not part of a UTF-8 character as "\xx".
 * An empty Name is the empty string (RFC 4514 2.1): a caller that must show
 * it writes "" itself, as the general names below do.
 */
[[nodiscard]] std::optional<Failure> append_distinguished_name(std::string &out,
                                                               std::span<const unsigned char> der);

/*
 * The GeneralName der, which must be one element covering it all, by its
 * context tag:
 *   [0] otherName           othername:<type-id as a dotted OID>
 *   [1] rfc822Name          email:<name>
 *   [2] dNSName             DNS:<name>
 *   [3] x400Address         X400:#<hex of the whole element, tag included>
 *   [4] directoryName       DirName:<its Name as append_distinguished_name
 *                           writes it>, or DirName:"" for an empty Name
 *   [5] ediPartyName        EDI:#<hex of the whole element, tag included>
 *   [6] uniformResourceId.  URI:<name>
 *   [7] iPAddress           IP:192.0.2.1 for 4 octets; IP:2001:db8::1 for
 *                           16, as RFC 5952 writes it (lower-case hex without
 *                           leading zeros, the longest run of two or more
 *                           zero groups as ::, the first of equal runs), and
 *                           ::ffff:192.0.2.1 for an IPv4-mapped address (its
 *                           section 5); IP:#<hex of the octets> for any other
 *                           number, such as the 8 or 32 of an address and
 *                           mask in a name constraint
 *   [8] registeredID        RID:<dotted OID>
 * The octets of the three IA5String names are written as they are when
 * printable ASCII (0x20 to 0x7e), but a backslash is doubled and every
 * other octet is \xhh (lower-case hex), as text_escaped writes them.
 * The constructed forms must be constructed and the others primitive;
 * otherName must hold its type-id and one [0] value.
 */
[[nodiscard]] std::optional<Failure> append_general_name(std::string &out,
                                                         std::span<const unsigned char> der);

/*
 * The nameRelativeToCRLIssuer of a DistributionPointName: the [1] element
 * der, covering it all, whose content is the attributes of one RDN, as
 * RDN:<the RDN as append_distinguished_name writes one>, or RDN:"" when it
 * holds no attribute.
 */
[[nodiscard]] std::optional<Failure> append_relative_name(std::string &out,
                                                          std::span<const unsigned char> der);

/*
 * What the writer above returns for der, writing nothing: for a reader that
 * keeps a name to be written later and says now when it cannot be. Nothing
 * is allocated.
 */
std::optional<Failure> check_distinguished_name(std::span<const unsigned char> der);
std::optional<Failure> check_general_name(std::span<const unsigned char> der);
std::optional<Failure> check_relative_name(std::span<const unsigned char> der);

/*
 * Takes the next element from the front of names, GeneralNames content (a
 * fullName's, a SEQUENCE OF GeneralName without its header): the element
 * whole, for append_general_name, names going on after it. Nothing at the
 * end, or at an element that cannot be read.
 */
std::optional<std::span<const unsigned char>> take_general_name(
    std::span<const unsigned char> &names);

}  // namespace bitnames::x509

#endif  // BITNAMES_READER_X509_NAME_STRING_H
