// RFC 3161 timestamp responses as the reading code gives them (x509/tsp.h,
// through the objects of a file, x509/objects.h): each status and its
// identifier, the failInfo field, the certificates of the token numbered
// after the response with offsets counted in it, the notes and refusals,
// strict reading, and the kind told apart from the other kinds.

#include <limits.h>
#include <stdio.h>

#include <algorithm>
#include <sstream>
#include <string>

#include <gtest/gtest.h>

#include "der_builder.h"
#include "failing_allocator.h"
#include "files.h"
#include "x509/display.h"
#include "x509/objects.h"
#include "x509/tsp.h"

namespace {

using namespace bitnames::x509;
using bitnames::der::Fault;

using namespace std::string_literals;
using der_builder::algorithm;
using der_builder::hex;
using der_builder::hex_of;
using der_builder::name;
using der_builder::pem;
using der_builder::public_key;
using der_builder::seq;
using der_builder::signed_object;
using der_builder::tlv;
using der_builder::validity;

std::string fixture(const std::string &file) {
    return bitnames_test::slurp(std::string(BITNAMES_SHOW_FIXTURES) + "/timestamp/" + file);
}

// ---- responses from their pieces ----

std::string status_info(const std::string &status_hex, const std::string &rest = "") {
    return seq(tlv(0x02, hex(status_hex)) + rest);
}

std::string texts(const std::string &text) { return seq(tlv(0x0c, text)); }

std::string fail_info(const std::string &content_hex) { return tlv(0x03, hex(content_hex)); }

// A TimeStampResp: its status, then the token when there is one.
std::string response(const std::string &info, const std::string &token = "") {
    return seq(info + token);
}

// A TimeStampToken: a ContentInfo of a SignedData holding these members.
std::string token(const std::string &certificates, const std::string &crls = "") {
    return der_builder::pkcs7(certificates, crls);
}

std::string certificate(const std::string &cn, const std::string &serial) {
    return der_builder::certificate("", cn, serial);
}

// An element of the identifier given, its length indefinite.
std::string indefinite(unsigned char identifier, const std::string &content) {
    return std::string(1, static_cast<char>(identifier)) + "\x80"s + content + hex("0000");
}

// ---- what is read ----

// What a note or failure is, without the rule it names.
std::string kind_of(std::string_view why) { return std::string(why.substr(0, why.find(" ("))); }
std::string kind_of(bitnames::Failure why) { return kind_of(bitnames::phrase(why)); }

// One line an item: "#N offset O: " and what it is, then its notes. A
// timestamp response is "timestamp STATUS[/IDENTIFIER]", then its failInfo
// as "failInfo@OFFSET=CONTENT", "-" standing for no criticality, and the
// bits' hex or why they cannot be read; a certificate is "certificate
// SERIAL".
std::string describe(Found found, const Item &item) {
    std::string line =
        "#" + std::to_string(item.index) + " offset " + std::to_string(item.offset) + ": ";
    const Object &o = item.object;
    switch (found) {
        case Found::object:
            line += std::string(kind_label(o.kind));
            if (o.kind == Kind::timestamp) {
                const std::optional<std::string_view> identifier = status_name(o.status);
                line += " " + std::to_string(o.status) +
                        (identifier ? "/"s + std::string(*identifier) : "");
            } else if (o.serial) {
                line += " " + hex_of(o.serial->data(), o.serial->size());
            }
            for (const Field &f : o.fields) {
                // a field of no BIT STRING (every reason, or an error) shows none
                const BitString b = f.bit_string() != nullptr ? *f.bit_string() : BitString{};
                line += " "s + std::string(field_label(f.name)) + "@" + std::to_string(f.offset) +
                        "=" + (f.critical ? std::to_string(*f.critical ? 1 : 0) : "-") +
                        hex_of(b.content.data(), b.content.size());
                if (const std::string *why = b.value_error()) {
                    line += " (" + *why + ")";
                } else {
                    const Octets bits = std::get<Octets>(b.bits);
                    line += " bits " + hex_of(bits.data(), bits.size());
                }
            }
            break;
        case Found::refused:
            line += "refused: "s + std::string(bitnames::phrase(item.record->failure()->why)) +
                    " at " + std::to_string(item.record->failure()->offset) + " in '" +
                    item.record->failure()->part() + "'";
            break;
        case Found::mislabeled: line += "mislabeled "s + std::string(kind_label(*item.kind)); break;
        case Found::empty_pkcs7: line += "empty PKCS #7"; break;
        case Found::note: return "note: "s + std::string(item.why) + "\n";
        default: line += "?"; break;
    }
    if (item.record != nullptr) {
        for (size_t i = 0; i < item.record->notes().size(); i++) {
            const Fault &n = item.record->notes()[i];
            line += " [" + kind_of(n.why) + " at " + std::to_string(n.offset) + " in '" + n.part() +
                    "']";
        }
    }
    return line + "\n";
}

std::string read_all(const std::string &file, bool strict = false) {
    FILE *in = fmemopen(const_cast<char *>(file.data()), file.size(), "rb");
    if (in == nullptr) return "fmemopen failed";
    Objects objects(in, strict);
    std::string transcript;
    Found found;
    while (!ended(found = objects.next())) {
        const HarnessAllocations transcribing;
        transcript += describe(found, objects.item());
    }
    fclose(in);
    const HarnessAllocations transcribing;
    if (found != Found::file_end) {
        transcript += "end " + std::to_string(static_cast<int>(found)) + "\n";
    }
    return transcript;
}

std::string at(size_t offset) { return std::to_string(offset); }

const char kUnknownStatus[] =
    "a status that RFC 3161 does not define (2.4.2: a PKIStatus is 0 to 5)";
const char kNoToken[] =
    "a granted response without its token (RFC 3161 2.4.2: a status of 0 or 1 comes with a "
    "timeStampToken)";
const char kTokenNotGranted[] =
    "a token in a response that is not granted (RFC 3161 2.4.2: only a status of 0 or 1 comes "
    "with a timeStampToken)";

// ---- the status ----

// Each status with its number and RFC 3161's identifier; a number the RFC
// does not define is read with a note, and a status with no number to give
// refuses the response.
TEST(TimestampResponses, EachStatusWithItsIdentifier) {
    const struct {
        const char *status;  // the INTEGER's content, hex
        const char *read;    // after "#1 offset 0: "
    } cases[] = {
        {"00", "timestamp 0/granted [a granted response without its token at 0 in '']"},
        {"01", "timestamp 1/grantedWithMods [a granted response without its token at 0 in '']"},
        {"02", "timestamp 2/rejection"},
        {"03", "timestamp 3/waiting"},
        {"04", "timestamp 4/revocationWarning"},
        {"05", "timestamp 5/revocationNotification"},
        {"06", "timestamp 6 [a status that RFC 3161 does not define at 4 in 'status']"},
        {"0080", "timestamp 128 [a status that RFC 3161 does not define at 4 in 'status']"},
        {"ff", "timestamp -1 [a status that RFC 3161 does not define at 4 in 'status']"},
        {"7fffffff",
         "timestamp 2147483647 [a status that RFC 3161 does not define at 4 in 'status']"},
        {"80000000",
         "timestamp -2147483648 [a status that RFC 3161 does not define at 4 in 'status']"},
        {"0002", "timestamp 2/rejection [an INTEGER not in its shortest form at 4 in 'status']"},
        {"00000000000000000003",
         "timestamp 3/waiting [an INTEGER not in its shortest form at 4 in 'status']"},
        {"fffffffffffffffffffe",
         "timestamp -2 [an INTEGER not in its shortest form at 4 in 'status'] [a status that RFC "
         "3161 does not define at 4 in 'status']"},
        {"010000000000000000",
         "refused: a status beyond any number the tool reads (RFC 3161 2.4.2: a PKIStatus is 0 to "
         "5) at 4 in 'status'"},
        {"",
         "refused: a status with no value at 4 in 'status' [an INTEGER with no content at 4 "
         "in 'status']"},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.status);
        EXPECT_EQ(read_all(response(status_info(c.status))), "#1 offset 0: "s + c.read + "\n");
    }
    // the widest a long holds, and one above it
    const std::string widest = "80" + std::string(2 * (sizeof(long) - 1), '0');
    EXPECT_EQ(read_all(response(status_info(widest))),
              "#1 offset 0: timestamp " + std::to_string(LONG_MIN) + " [" +
                  kind_of(kUnknownStatus) + " at 4 in 'status']\n");
    EXPECT_EQ(read_all(response(status_info("00" + widest))),
              "#1 offset 0: refused: a status beyond any number the tool reads (RFC 3161 2.4.2: a "
              "PKIStatus is 0 to 5) at 4 in 'status'\n");
    // RFC 3161 gives a token to a status of 0 or 1 alone, one it defines or not
    const std::string unknown_with_token = response(status_info("06"), token(""));
    EXPECT_EQ(read_all(unknown_with_token),
              "#1 offset 0: timestamp 6 [" + kind_of(kUnknownStatus) +
                  " at 4 in 'status'] [a token in a response that is not granted at 7 in "
                  "'timeStampToken']\n");
    EXPECT_EQ(status_name(-1), std::nullopt);
    EXPECT_EQ(status_name(6), std::nullopt);
    EXPECT_EQ(status_name(static_cast<long>(Status::revocation_notification)),
              "revocationNotification");
}

// ---- failInfo ----

// The failInfo is a field of the response: the BIT STRING's content, its
// offset, no criticality, and its bits read as every field's are (strictly
// by DER's rule for named bits under --strict); a value that cannot be read
// is the field's, and the response is still given.
TEST(TimestampResponses, FailInfoIsAFieldWithoutCriticality) {
    const struct {
        const char *what;
        std::string info;
        const char *read;
        const char *strict;  // when it reads otherwise
    } cases[] = {
        {"no failInfo", status_info("02", texts("no")), "timestamp 2/rejection", nullptr},
        {"badAlg and badRequest", status_info("02", fail_info("05a0")),
         "timestamp 2/rejection failInfo@7=-05a0 bits a0", nullptr},
        {"after a statusString", status_info("02", texts("bad") + fail_info("0780")),
         "timestamp 2/rejection failInfo@14=-0780 bits 80", nullptr},
        {"bits 1 and 26, which RFC 4210 alone names", status_info("02", fail_info("0540000020")),
         "timestamp 2/rejection failInfo@7=-0540000020 bits 40000020", nullptr},
        {"empty", status_info("02", fail_info("00")), "timestamp 2/rejection failInfo@7=-00 bits ",
         nullptr},
        {"a padding bit set", status_info("02", fail_info("0781")),
         "timestamp 2/rejection failInfo@7=-0781 (the 7 unused bits are not zero)", nullptr},
        {"trailing zero bits", status_info("02", fail_info("0680")),
         "timestamp 2/rejection failInfo@7=-0680 bits 80",
         "timestamp 2/rejection failInfo@7=-0680 (6 unused bits where DER has 7)"},
        {"with a waiting status", status_info("03", fail_info("0204")),
         "timestamp 3/waiting failInfo@7=-0204 bits 04", nullptr},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.what);
        const std::string der = response(c.info);
        EXPECT_EQ(read_all(der), "#1 offset 0: "s + c.read + "\n");
        EXPECT_EQ(read_all(der, true),
                  "#1 offset 0: "s + (c.strict != nullptr ? c.strict : c.read) + "\n");
    }
}

// ---- the token ----

// The certificates, then the CRLs, of the token follow the response as
// objects of their own, numbered after it, their offsets counted in the
// whole response, each with its own notes; notes about the token around
// them are the response's.
TEST(TimestampResponses, TheTokensMembersFollowTheResponse) {
    const std::string one = certificate("TSA", "11"), two = certificate("CA", "22");
    const std::string crl = der_builder::crl("");
    const std::string granted = response(status_info("00"), token(one + two, crl));
    EXPECT_EQ(read_all(granted), "#1 offset 0: timestamp 0/granted\n#2 offset " +
                                     at(granted.find(one)) + ": certificate 11\n#3 offset " +
                                     at(granted.find(two)) + ": certificate 22\n#4 offset " +
                                     at(granted.find(crl)) + ": crl\n");
    const std::string crl_alone = response(status_info("00"), token("", crl));
    EXPECT_EQ(read_all(crl_alone),
              "#1 offset 0: timestamp 0/granted\n#2 offset " + at(crl_alone.find(crl)) + ": crl\n")
        << "a token with a CRL alone";
    EXPECT_EQ(read_all(granted + certificate("After", "33")),
              read_all(granted) + "#5 offset 0: certificate 33\n")
        << "the next object of the file is numbered after them";
    EXPECT_EQ(read_all(response(status_info("00"), token(""))),
              "#1 offset 0: timestamp 0/granted\n")
        << "a token without certificates";

    // a BER length inside a member is its note; one on the token's
    // SignedData, outside the members, the response's
    const std::string ber_one = indefinite(0x30, one.substr(2));
    const std::string with_ber_member = response(status_info("00"), token(ber_one + two));
    EXPECT_EQ(read_all(with_ber_member),
              "#1 offset 0: timestamp 0/granted\n#2 offset " + at(with_ber_member.find(ber_one)) +
                  ": certificate 11 [an indefinite length at " + at(with_ber_member.find(ber_one)) +
                  " in '']\n#3 offset " + at(with_ber_member.find(two)) + ": certificate 22\n");
    const std::string ber_token =
        seq(tlv(0x06, hex("2a864886f70d010702")) +
            tlv(0xa0, indefinite(0x30, tlv(0x02, hex("03")) + tlv(0x31, "") +
                                           seq(tlv(0x06, hex("2a864886f70d0109100104"))) +
                                           tlv(0xa0, one) + tlv(0x31, ""))));
    const std::string with_ber_token = response(status_info("00"), ber_token);
    EXPECT_EQ(read_all(with_ber_token),
              "#1 offset 0: timestamp 0/granted [an indefinite length at " +
                  at(with_ber_token.find(hex("3080"))) + " in '']\n#2 offset " +
                  at(with_ber_token.find(one)) + ": certificate 11\n");
}

// Each line of a transcript as index, offset, and the first two words of
// what was read (a kind and a serial), the index less `earlier` and the
// offset less `before`.
std::string heads(const std::string &transcript, unsigned long earlier, size_t before) {
    std::istringstream lines(transcript);
    std::string out;
    for (std::string line; std::getline(lines, line);) {
        // "#N offset O: KIND SERIAL ..."
        const size_t offset_at = line.find(" offset ") + 8, read_at = line.find(": ") + 2;
        const unsigned long index = std::stoul(line.substr(1));
        const size_t offset = std::stoul(line.substr(offset_at));
        const std::string read = line.substr(read_at);
        out += "#" + std::to_string(index - earlier) + " offset " + at(offset - before) + ": " +
               read.substr(0, read.find(' ', read.find(' ') + 1)) + "\n";
    }
    return out;
}

// A token alone (a .tst file) is a PKCS #7: its members, and no response.
// asn1crypto wrote the same token into granted.tsr, after the status, so
// each member there is numbered one later and stands that much further.
TEST(TimestampResponses, ATokenAloneIsAPkcs7) {
    const std::string tst = fixture("token.tst"), tsr = fixture("granted.tsr");
    const size_t token_at = tsr.find(tst);
    ASSERT_FALSE(tst.empty());
    ASSERT_NE(token_at, std::string::npos);
    const std::string in_tsr = read_all(tsr);
    const std::string first = "#1 offset 0: timestamp 0/granted\n";
    ASSERT_EQ(in_tsr.substr(0, first.size()), first);
    const std::string members = heads(in_tsr.substr(first.size()), 1, token_at);
    EXPECT_EQ(heads(read_all(tst), 0, 0), members);
    EXPECT_NE(members.find("#1 offset 148: certificate 7001\n#2 offset "), std::string::npos)
        << members;
}

// ---- notes, refusals and strict reading ----

// Each defect of a response that leaves it walkable is a note, in words
// naming its rule, at the faulty element and in its part; read strictly,
// the response is refused at its first note, and the members of its token,
// objects of their own, are still given.
TEST(TimestampResponses, EachNoteAndStrictReading) {
    const std::string one = certificate("TSA", "11");
    const std::string member_line = ": certificate 11\n";
    const struct {
        const char *what;
        std::string der;
        std::string piece;  // the note is at its first octet, in der
        const char *note;
        const char *part;
        bool with_member;  // the response holds `one` in its token
    } cases[] = {
        {"a rejection with a token", response(status_info("02"), token(one)), token(one),
         kTokenNotGranted, "timeStampToken", true},
        {"a waiting response with a token", response(status_info("03"), token(one)), token(one),
         kTokenNotGranted, "timeStampToken", true},
        {"a granted response without a token", response(status_info("00")),
         response(status_info("00")), kNoToken, "", false},
        {"an unknown status", response(status_info("09", fail_info("00"))), tlv(0x02, hex("09")),
         kUnknownStatus, "status", false},
        {"a status not in its shortest form",
         response(status_info("0000", fail_info("00")), token(one)), tlv(0x02, hex("0000")),
         "an INTEGER not in its shortest form (X.690 8.3.2: its first nine bits are neither all "
         "zero nor all one)",
         "status", true},
        {"a statusString with no text", response(status_info("02", seq(""))), seq(""),
         "a statusString with no text (RFC 3161 2.4.2: a PKIFreeText holds at least one "
         "UTF8String)",
         "status", false},
        {"a statusString text that is no UTF8String",
         response(status_info("02", seq(tlv(0x0c, "ok") + tlv(0x13, "printable")))),
         tlv(0x13, "printable"),
         "a statusString text that is not a UTF8String (RFC 3161 2.4.2: a PKIFreeText is a "
         "SEQUENCE OF UTF8String)",
         "statusString", false},
        {"a BER length in the status", response(hex("308103") + tlv(0x02, hex("02"))), hex("3081"),
         "a length below 128 in the long form (X.690 10.1: DER writes a length in the fewest "
         "octets)",
         "", false},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.what);
        const size_t offset = c.der.find(c.piece);
        ASSERT_NE(offset, std::string::npos);
        const std::string member =
            c.with_member ? "#2 offset " + at(c.der.find(one)) + member_line : "";
        const std::string lenient = read_all(c.der);
        const std::string first = lenient.substr(0, lenient.find('\n'));
        const std::string notes = first.substr(std::min(first.find(" ["), first.size()));
        EXPECT_EQ(notes, " [" + kind_of(c.note) + " at " + at(offset) + " in '" + c.part + "']");
        EXPECT_EQ(lenient.substr(first.size() + 1), member);
        std::string refused = "#1 offset 0: refused: "s + c.note + " at " + at(offset);
        refused.append(" in '").append(c.part).append("'").append(notes).append("\n");
        refused += member;
        EXPECT_EQ(read_all(c.der, true), refused);
    }
}

// What breaks a response's framing refuses it, at the faulty element; the
// token's members are given when the walk opened the token.
TEST(TimestampResponses, WhatRefusesAResponse) {
    const std::string one = certificate("TSA", "11");
    const std::string data_token =
        seq(tlv(0x06, hex("2a864886f70d010701")) + tlv(0xa0, tlv(0x04, "")));
    const std::string unsigned_data =
        seq(tlv(0x02, hex("03")) + tlv(0x31, "") + seq(tlv(0x06, hex("2a"))) + tlv(0xa0, one));
    const std::string unsigned_token =
        seq(tlv(0x06, hex("2a864886f70d010702")) + tlv(0xa0, unsigned_data));
    // the token's CRLs too are the token's, given only when it opens
    const std::string unsigned_data_of_crls =
        seq(tlv(0x02, hex("03")) + tlv(0x31, "") + seq(tlv(0x06, hex("2a"))) + tlv(0xa0, one) +
            tlv(0xa1, der_builder::crl("")));
    const std::string unsigned_token_of_crls =
        seq(tlv(0x06, hex("2a864886f70d010702")) + tlv(0xa0, unsigned_data_of_crls));
    const std::string extra = tlv(0x02, hex("09"));
    const struct {
        const char *what;
        std::string der;
        std::string piece;  // the faulty element, found in der
        const char *read;   // "@" for its offset, "%" for the certificate's
    } cases[] = {
        {"a token of content data", response(status_info("00"), data_token),
         tlv(0x06, hex("2a864886f70d010701")),
         "refused: a PKCS #7 content other than SignedData at @ in 'timeStampToken'"},
        {"a token without its signer infos", response(status_info("00"), unsigned_token),
         unsigned_data, "refused: no signer infos at @ in 'SignedData'"},
        {"a token without its signer infos, with crls [1]: none of its members is given",
         response(status_info("00"), unsigned_token_of_crls), unsigned_data_of_crls,
         "refused: no signer infos at @ in 'SignedData'"},
        {"an element after the token: the token's members are still given",
         response(status_info("00"), token(one) + extra), extra,
         "refused: more than a TimeStampResp holds at @ in ''\n#2 offset %: certificate 11"},
        {"an element that is no token", response(status_info("02"), extra), extra,
         "refused: more than a TimeStampResp holds at @ in ''"},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.what);
        std::string expected = "#1 offset 0: "s + c.read + "\n";
        ASSERT_NE(c.der.find(c.piece), std::string::npos);
        expected.replace(expected.find('@'), 1, at(c.der.find(c.piece)));
        if (expected.find('%') != std::string::npos) {
            expected.replace(expected.find('%'), 1, at(c.der.find(one)));
        }
        EXPECT_EQ(read_all(c.der), expected);
    }
}

// ---- the kind ----

// A response is told from the other kinds by its status, which opens it:
// an INTEGER followed by at most a SEQUENCE and then a BIT STRING, where a
// certificate of version 1, a request and a CRL of version 2 have two
// SEQUENCEs after their INTEGER. Each kind is read as its own.
TEST(TimestampResponses, TheKindFromTheStructure) {
    const std::string v1_tbs =
        tlv(0x02, hex("05")) + algorithm() + name("CA") + validity() + name("T") + public_key();
    const std::string request_info = tlv(0x02, hex("00")) + name("R") + public_key();
    const struct {
        const char *what;
        std::string der;
        const char *kinds;  // of the objects, by label; "-" for a refusal
    } cases[] = {
        {"a status alone", response(status_info("02")), "timestamp"},
        {"a status and a statusString", response(status_info("02", texts("some text"))),
         "timestamp"},
        {"a status and a failInfo", response(status_info("02", fail_info("0780"))), "timestamp"},
        {"all three, and a token",
         response(status_info("00", texts("some text") + fail_info("00")),
                  token(certificate("A", "01"))),
         "timestamp certificate"},
        {"an empty statusString", response(status_info("02", seq(""))), "timestamp"},
        {"a certificate", der_builder::certificate(""), "certificate"},
        {"a certificate of version 1", signed_object(seq(v1_tbs)), "certificate"},
        {"a request", der_builder::request(""), "request"},
        {"a request without attributes", signed_object(seq(request_info)), "request"},
        {"a CRL of version 2", der_builder::crl(""), "crl"},
        {"a CRL of version 1",
         signed_object(seq(algorithm() + name("CA") + tlv(0x17, "250101000000Z"))), "crl"},
        {"a PKCS #7", token(certificate("A", "01")), "certificate"},
        {"a status's elements out of order: none",
         response(status_info("02", fail_info("00") + texts("some text"))), "-"},
        {"a status with two statusStrings: none",
         response(status_info("02", texts("some text") + texts("more text"))), "-"},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.what);
        std::istringstream lines(read_all(c.der));
        std::string kinds;
        for (std::string line; std::getline(lines, line);) {
            const std::string read = line.substr(line.find(": ") + 2);
            kinds += (kinds.empty() ? "" : " ") +
                     (read.rfind("refused", 0) == 0 ? "-"s : read.substr(0, read.find(' ')));
        }
        EXPECT_EQ(kinds, c.kinds);
    }
}

// A response is read from DER, a file of them or one among text; no PEM
// label is a response's, so in a block it is mislabeled; inside a PKCS #7
// or a token it is refused as no member.
TEST(TimestampResponses, WhereAResponseIsRead) {
    const std::string one = certificate("TSA", "11");
    const std::string rejection = response(status_info("02", texts("no") + fail_info("05a0")));
    const std::string granted = response(status_info("00"), token(one));
    EXPECT_EQ(read_all(rejection + granted),
              "#1 offset 0: timestamp 2/rejection failInfo@13=-05a0 bits a0\n"
              "#2 offset 0: timestamp 0/granted\n#3 offset " +
                  at(granted.find(one)) + ": certificate 11\n");
    EXPECT_EQ(read_all("text\n" + granted),
              "#1 offset 0: timestamp 0/granted [a DER object among PEM blocks or text at 0 in "
              "'']\n#2 offset " +
                  at(granted.find(one)) + ": certificate 11\n")
        << "the note is the response's, not its members'";
    EXPECT_EQ(read_all(pem("CERTIFICATE", rejection) + pem("PKCS7", rejection)),
              "#1 offset 0: mislabeled timestamp\n#2 offset 0: mislabeled timestamp\n");
    EXPECT_EQ(read_all(pem("TIMESTAMP RESPONSE", rejection)),
              "end " + std::to_string(static_cast<int>(Found::file_nothing)) + "\n")
        << "a label the tool does not read is passed over";
    const std::string bundle = token(rejection + one);
    EXPECT_EQ(read_all(bundle), "#1 offset " + at(bundle.find(rejection)) +
                                    ": refused: timestamp response inside PKCS #7 at " +
                                    at(bundle.find(rejection)) + " in ''\n#2 offset " +
                                    at(bundle.find(one)) + ": certificate 11\n");
    const std::string nested = response(status_info("00"), token(rejection));
    EXPECT_EQ(read_all(nested), "#1 offset 0: timestamp 0/granted\n#2 offset " +
                                    at(nested.rfind(rejection)) +
                                    ": refused: timestamp response inside PKCS #7 at " +
                                    at(nested.rfind(rejection)) + " in ''\n");
}

// Short of memory anywhere, the reading stops after what it read, leaking
// nothing.
TEST(TimestampResponses, RunningOutOfMemoryStopsCleanly) {
    const std::string file =
        fixture("granted.tsr") + fixture("rejection.tsr") + fixture("rejection_with_token.tsr");
    const std::string whole = read_all(file);
    ASSERT_EQ(whole.find("end "), std::string::npos) << whole;
    for (const auto mode :
         {FailingAllocations::Mode::kFromThenOn, FailingAllocations::Mode::kOnlyThatOne}) {
        bool read_whole = false;
        for (size_t allowed = 0; !read_whole; allowed++) {
            SCOPED_TRACE(allowed);
            const long before = outstanding_blocks();
            {  // the reading's own blocks go before the leak check
                std::string reading;
                {
                    const FailingAllocations failing(allowed, mode);
                    reading = read_all(file);
                    read_whole = FailingAllocations::count() <= allowed;
                }
                if (read_whole) {
                    EXPECT_EQ(reading, whole);
                } else {
                    const std::string end =
                        "end " + std::to_string(static_cast<int>(Found::file_no_memory)) + "\n";
                    ASSERT_GE(reading.size(), end.size());
                    EXPECT_EQ(reading.substr(reading.size() - end.size()), end);
                    EXPECT_EQ(whole.compare(0, reading.size() - end.size(), reading, 0,
                                            reading.size() - end.size()),
                              0);
                }
            }
            EXPECT_EQ(outstanding_blocks(), before) << "blocks leaked";
        }
    }
}

}  // namespace
