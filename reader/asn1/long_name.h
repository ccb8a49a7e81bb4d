/*
 * The long name that a table read from ASN.1 gives a bit: its identifier
 * cut into words, each word capitalised, the words joined by one space.
 *
 * The words: hyphens separate words and are dropped; within the parts
 * between them, a word is a run of digits, a run of lower-case letters, a
 * capital and the lower-case letters after it, or a run of capitals that
 * ends before a capital followed by a lower-case letter (which starts the
 * next word). A word of one lower-case letter followed by a word of
 * capitals joins it. Each word's first letter is made a capital, the rest
 * left as written. So digitalSignature is "Digital Signature", keyCertSign
 * "Key Cert Sign", cRLSign (c, RL, Sign) "CRL Sign", aACompromise "AA
 * Compromise", badPOP "Bad POP", hw-authent "Hw Authent", ticket-checksum
 * "Ticket Checksum", unused7 "Unused 7" and id-pkix "Id Pkix".
 *
 * The long name holds the identifier's letters and digits in their order,
 * so that it reads as the identifier does once case, spaces and hyphens
 * are ignored.
 */
#ifndef BITNAMES_READER_ASN1_LONG_NAME_H
#define BITNAMES_READER_ASN1_LONG_NAME_H

#include <string>
#include <string_view>

namespace bitnames::asn1 {

// The long name of identifier: letters, digits and single hyphens, as the
// lexer reads identifiers.
std::string long_name(std::string_view identifier);

}  // namespace bitnames::asn1

#endif  // BITNAMES_READER_ASN1_LONG_NAME_H
