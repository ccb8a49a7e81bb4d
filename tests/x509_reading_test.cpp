// The objects of a file as the reading code gives them (x509/objects.h):
// their positions and kinds, the walk's record of what is wrong (why, the
// first octet of the faulty element, the part) and of what it noted, the
// notes about the file, strict reading, and the reading short of memory.
// What show prints of them is show_test's.

#include <stdio.h>

#include <algorithm>
#include <cerrno>
#include <initializer_list>
#include <string>

#include <gtest/gtest.h>

#include "der_builder.h"
#include "failing_allocator.h"
#include "files.h"
#include "x509/objects.h"
#include "x509/pem.h"

namespace {

using namespace bitnames::x509;
using bitnames::der::Fault;

using namespace std::string_literals;
using der_builder::algorithm;
using der_builder::base64;
using der_builder::crl_points_oid;
using der_builder::ext;
using der_builder::hex;
using der_builder::issuing_point_oid;
using der_builder::key_usage_oid;
using der_builder::name;
using der_builder::pem;
using der_builder::pkcs7;
using der_builder::public_key;
using der_builder::seq;
using der_builder::signed_object;
using der_builder::tlv;
using der_builder::validity;

using bitnames_test::slurp;

std::string fixture(const std::string &name) {
    return slurp(std::string(BITNAMES_SHOW_FIXTURES) + "/" + name);
}

// What a note or failure is, without the rule it names: "an empty RDN".
std::string kind_of(std::string_view why) { return std::string(why.substr(0, why.find(" ("))); }
std::string kind_of(bitnames::Failure why) { return kind_of(bitnames::phrase(why)); }

// The notes of an item's record, each " [kind at OFFSET in 'PART']".
std::string notes_of(const Item &item) {
    std::string out;
    if (item.record == nullptr) return out;
    for (size_t i = 0; i < item.record->notes().size(); i++) {
        const Fault &n = item.record->notes()[i];
        out +=
            " [" + kind_of(n.why) + " at " + std::to_string(n.offset) + " in '" + n.part() + "']";
    }
    if (item.record->notes_lost() > 0) {
        out += " [and " + std::to_string(item.record->notes_lost()) + " more]";
    }
    return out;
}

// An enumerator as its number, as the transcripts write kinds and fields.
template <class Enum>
std::string number(Enum e) {
    return std::to_string(static_cast<int>(e));
}

// One line an item: its position, then what it is or why it was refused,
// then its notes. A note about the file is "note line L: why".
std::string describe(Found found, const Item &item) {
    if (found == Found::note) {
        return "note line " + std::to_string(item.line) + ": " + std::string(item.why) + "\n";
    }
    std::string line = "#" + std::to_string(item.index) + " line " + std::to_string(item.line) +
                       " offset " + std::to_string(item.offset) + ": ";
    const Fault failure =
        item.record != nullptr ? item.record->failure().value_or(Fault{}) : Fault{};
    switch (found) {
        case Found::object:
            line += number(item.object.kind);
            for (const Field &f : item.object.fields) {
                line += " " + number(f.name) + "/" + std::to_string(f.point.value_or(0)) +
                        (f.critical.value_or(false) ? "!" : "") + "=";
                if (const Fault *error = f.error()) {
                    line += std::string("error ") + kind_of(error->why) + " at " +
                            std::to_string(error->offset) + " in '" + error->part() + "'";
                } else if (const BitString *b = f.bit_string()) {
                    line.append(reinterpret_cast<const char *>(b->content.data()),
                                b->content.size());
                    if (b->value_error() != nullptr) line += " (" + *b->value_error() + ")";
                }
            }
            break;
        case Found::refused:
            line += "refused: " + std::string(bitnames::phrase(failure.why)) + " at " +
                    std::to_string(failure.offset) + " in '" + failure.part() + "'";
            break;
        case Found::mislabeled: line += "mislabeled " + number(*item.kind); break;
        case Found::empty_pkcs7: line += "empty PKCS #7"; break;
        case Found::bad_block: line += "bad block: " + std::string(item.why); break;
        default: line += "?"; break;
    }
    return line + notes_of(item) + "\n";
}

struct Reading {
    std::string transcript;  // what was read, item by item
    Found end = Found::file_end;
    bool end_lasts = false;  // a call after the end gives the end again
};

Reading read_all(const std::string &file, bool strict = false) {
    Reading reading;
    FILE *in = fmemopen(const_cast<char *>(file.data()), file.size(), "rb");
    if (in == nullptr) return reading;
    Objects objects(in, strict);
    while (!ended(reading.end = objects.next())) {
        const HarnessAllocations transcribing;
        reading.transcript += describe(reading.end, objects.item());
    }
    reading.end_lasts = objects.next() == reading.end;
    fclose(in);
    return reading;
}

// A certificate of the subject's Name given (certificate_of), with a
// serial of 01.
std::string certificate(const std::string &subject, const std::string &extensions = "") {
    return der_builder::certificate_of(subject, extensions);
}

size_t lines(const std::string &text) {
    return static_cast<size_t>(std::count(text.begin(), text.end(), '\n'));
}

TEST(X509Objects, EachItemWithItsPositionKindAndOffset) {
    const std::string first = certificate(name("One"));
    const std::string second =
        certificate(name("Two"), ext(key_usage_oid(), false, tlv(0x03, hex("0780"))));
    const std::string bundle = pkcs7(first + second);
    const std::string bad_block = "-----BEGIN CERTIFICATE-----\nMII!\n-----END CERTIFICATE-----\n";
    const std::string file = "text\n" + pem("PKCS7", bundle) + bad_block + pem("X509 CRL", first) +
                             pem("CERTIFICATE", bundle);
    const size_t bad_line = 2 + lines(pem("PKCS7", bundle));
    const size_t crl_line = bad_line + lines(bad_block);
    const Reading r = read_all(file);
    EXPECT_EQ(r.end, Found::file_end);
    EXPECT_EQ(
        r.transcript,
        "#1 line 2 offset " + std::to_string(bundle.find(first)) + ": 0\n" + "#2 line 2 offset " +
            std::to_string(bundle.find(second)) + ": 0 0/0=\x07\x80\n" + "#3 line " +
            std::to_string(bad_line) + " offset 0: bad block: '!' is not a base64 " +
            "character (line " + std::to_string(bad_line + 1) + ")\n" + "#4 line " +
            std::to_string(crl_line) + " offset 0: mislabeled 0\n" + "#5 line " +
            std::to_string(crl_line + lines(pem("X509 CRL", first))) + " offset 0: mislabeled 3\n");
}

// The kind is found from the elements that open the structure; a PKCS #7
// gives its certificates, then its CRLs.
TEST(X509Objects, KindsFromTheirStructure) {
    const std::string v1_tbs_start = tlv(0x02, hex("05")) + algorithm() + name("CA");
    const struct {
        const char *what;
        std::string der;
        const char *kinds;  // of the items, one digit each (x509_kind); "-" for a refusal
    } cases[] = {
        {"a certificate", der_builder::certificate(""), "0"},
        {"a certificate of version 1",
         signed_object(seq(v1_tbs_start + validity() + name("T") + public_key())), "0"},
        {"a request", der_builder::request(""), "1"},
        {"a request without its attributes",
         signed_object(seq(tlv(0x02, hex("00")) + name("R") + public_key())), "1"},
        {"a CRL of version 2", der_builder::crl(""), "2"},
        {"a CRL of version 1",
         signed_object(seq(algorithm() + name("CA") + tlv(0x17, "250101000000Z"))), "2"},
        {"a PKCS #7: certificates, then CRLs",
         pkcs7(der_builder::certificate("") + der_builder::request(""), der_builder::crl("")),
         "012"},
        {"none of them", seq(tlv(0x02, hex("01")) + tlv(0x02, hex("01"))), "-"},
        {"an INTEGER and then none of them", signed_object(seq(v1_tbs_start + tlv(0x05, ""))), "-"},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.what);
        FILE *in = fmemopen(const_cast<char *>(c.der.data()), c.der.size(), "rb");
        ASSERT_NE(in, nullptr);
        Objects objects(in, false);
        std::string kinds;
        for (Found found; !ended(found = objects.next());) {
            kinds += found == Found::refused ? "-" : number(*objects.item().kind);
        }
        EXPECT_EQ(kinds, c.kinds);
        fclose(in);
    }
}

TEST(X509Objects, TheFileItselfLast) {
    const struct {
        const char *what;
        std::string file;
        Found end;
    } cases[] = {
        {"an empty file", "", Found::file_empty},
        {"text alone", "text\n", Found::file_nothing},
        {"another label alone", "-----BEGIN KEY-----\nAAAA\n-----END KEY-----\n",
         Found::file_nothing},
        {"a bad block is an item", "-----BEGIN CERTIFICATE-----\n", Found::file_end},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.what);
        FILE *in = fmemopen(const_cast<char *>(c.file.data()), c.file.size(), "rb");
        if (c.file.empty()) in = fopen("/dev/null", "rb");
        ASSERT_NE(in, nullptr);
        Objects objects(in, false);
        Found found;
        while (!ended(found = objects.next())) {
        }
        EXPECT_EQ(found, c.end);
        EXPECT_EQ(objects.next(), c.end) << "what ended the file lasts";
        if (found == Found::file_nothing) {
            EXPECT_EQ(objects.item().passed, c.file == "text\n" ? "" : "KEY");
        }
        fclose(in);
    }
}

// Each failure names the faulty element by its first octet (as dumpasn1
// numbers elements) and the part of the object it is in.
TEST(X509Objects, AFailureIsTheFaultyElementAndItsPart) {
    const std::string no_value = seq(tlv(0x31, seq(tlv(0x06, hex("550403")))));
    const std::string not_a_set = seq(seq(tlv(0x06, hex("550403"))));         // the SEQUENCE at 2
    const std::string out_of_place = tlv(0x81, hex("0780")) + tlv(0xa0, "");  // [0] after [1]
    const std::string points =
        ext(crl_points_oid(), false, seq(seq(tlv(0x81, hex("0780"))) + seq(out_of_place)));
    const std::string no_points = ext(crl_points_oid(), false, seq(""));  // the SEQUENCE last
    const std::string no_serial = tlv(0x05, "");
    const std::string with_no_value = certificate(no_value);
    const std::string with_not_a_set = certificate(not_a_set);
    const std::string with_no_serial =
        signed_object(seq(tlv(0xa0, tlv(0x02, hex("02"))) + no_serial + algorithm() + name("CA") +
                          validity() + name("T") + public_key()));
    const std::string unsigned_object = seq(seq(tlv(0x02, hex("01")) + algorithm() + name("CA") +
                                                validity() + name("T") + public_key()));
    const std::string with_points = certificate(name("T"), points);
    const std::string with_no_points = certificate(name("T"), no_points);
    const struct {
        const char *what;
        std::string der;
        size_t offset;     // of the faulty element
        const char *line;  // what is read, "@" standing for the offset
    } cases[] = {
        // the structure holds, and only the writer of names reads inside an
        // RDN: a note at the name, as for the issuer
        {"an attribute without its value: the subject's note", with_no_value,
         with_no_value.find(no_value), "0 [an attribute without its value at @ in 'subject']"},
        {"an RDN that is not a SET", with_not_a_set, with_not_a_set.find(not_a_set) + 2,
         "refused: a name part that is not a SET at @ in 'subject'"},
        {"no serial number: another element", with_no_serial, with_no_serial.find(no_serial),
         "refused: no serial number at @ in ''"},
        {"no signature algorithm: the object lacks it", unsigned_object, 0,
         "refused: no signature algorithm at @ in ''"},
        {"a distribution point's element out of place", with_points,
         with_points.find(out_of_place) + tlv(0x81, hex("0780")).size(),
         "0 2/0=error a distribution point with elements out of place at @ in 'distribution "
         "point 2'"},
        {"no distribution points", with_no_points,
         with_no_points.find(no_points) + no_points.size() - 2,
         "0 2/0=error no distribution points at @ in 'extension cRLDistributionPoints'"},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.what);
        std::string expected = c.line;
        expected.replace(expected.find('@'), 1, std::to_string(c.offset));
        EXPECT_EQ(read_all(c.der).transcript, "#1 line 0 offset 0: " + expected + "\n");
    }
}

// A member's offsets count in the PKCS #7, as dumpasn1 numbers them, and
// the members are numbered from 1 in the file.
TEST(X509Objects, APkcs7MembersOffsetsCountInThePkcs7) {
    const std::string empty_rdn = seq(tlv(0x31, ""));
    const std::string good = certificate(name("One")), bad = certificate(empty_rdn);
    const std::string bundle = pkcs7(good + bad + pkcs7(""));
    const std::string inner = std::to_string(bundle.rfind(pkcs7("")));
    EXPECT_EQ(read_all(pem("PKCS7", bundle)).transcript,
              "#1 line 1 offset " + std::to_string(bundle.find(good)) + ": 0\n" +
                  "#2 line 1 offset " + std::to_string(bundle.find(bad)) + ": 0 [an empty RDN at " +
                  std::to_string(bundle.find(bad) + bad.find(empty_rdn) + 2) + " in 'subject']\n" +
                  "#3 line 1 offset " + inner + ": refused: PKCS #7 inside PKCS #7 at " + inner +
                  " in ''\n");
    EXPECT_EQ(read_all(pkcs7("")).transcript, "#1 line 0 offset 0: empty PKCS #7\n");
}

// ---- nothing lost: where objects are found in a file ----

std::string with_crlf(const std::string &text) {
    std::string out;
    for (const char c : text) out += c == '\n' ? std::string("\r\n") : std::string(1, c);
    return out;
}

// Every object of a file is read or refused with why, wherever it stands,
// and what is not an object is noted; the file's own end says whether any
// object was found.
TEST(X509Objects, NothingIsLost) {
    const std::string one = certificate(name("One")), two = certificate(name("Two"));
    const std::string p1 = pem("CERTIFICATE", one), p2 = pem("CERTIFICATE", two);
    const std::string body = base64(one) + "\n";
    const std::string end_line = "-----END CERTIFICATE-----";
    const std::string not_text =
        "bytes that are not text between PEM blocks (text is UTF-8 without control characters "
        "other than tab, CR and LF)";
    const std::string stray_end =
        "an END line with no BEGIN line (RFC 7468 2: an END line closes the block its BEGIN line "
        "opens)";
    const std::string among = " [a DER object among PEM blocks or text at 0 in '']";
    const auto at_line = [](size_t n) { return std::to_string(n); };
    const size_t n1 = lines(p1);
    // the line after a DER object's octets, which may hold line feeds
    const auto after = [&](size_t line, const std::string &der) { return line + lines(der); };
    const std::string request = der_builder::request(""), crl = der_builder::crl("");
    // a timestamp response of 12 octets, rejection and a statusString: 30 0a, a line "0"
    const std::string short_der = seq(seq(tlv(0x02, "\x02") + seq(tlv(0x0c, "x"))));
    const struct {
        const char *what;
        std::string file;
        std::string transcript;
        Found end = Found::file_end;
    } cases[] = {
        {"text before a BEGIN line on its line", "junk" + p1, "#1 line 1 offset 0: 0\n"},
        {"two blocks catted without the first's last line feed", p1.substr(0, p1.size() - 1) + p2,
         "#1 line 1 offset 0: 0\n#2 line " + at_line(n1) + " offset 0: 0\n"},
        {"a block with no END line, and the block after it",
         "-----BEGIN CERTIFICATE-----\n" + body + p2,
         "#1 line 1 offset 0: bad block: the block has no END line before the next BEGIN line\n"
         "#2 line 3 offset 0: 0\n"},
        {"a block with no END line at the end", "-----BEGIN CERTIFICATE-----\n" + body,
         "#1 line 1 offset 0: bad block: the block has no END line\n"},
        {"a byte-order mark", "\xef\xbb\xbf" + p1, "#1 line 1 offset 0: 0\n"},
        {"a byte-order mark before DER", "\xef\xbb\xbf" + one, "#1 line 0 offset 0: 0\n"},
        {"a PEM file that starts with a blank line", "\n" + p1, "#1 line 2 offset 0: 0\n"},
        {"a first line 0 is text", "0\n" + p1, "#1 line 2 offset 0: 0\n"},
        {"a first line 0 and nothing else", "0\n", "", Found::file_nothing},
        {"one element to the file's end is DER, though its first line is text", short_der,
         "#1 line 0 offset 0: 4\n"},
        {"the same and one octet more is text", short_der + "\n", "note line 2: " + not_text + "\n",
         Found::file_nothing},
        {"a DER object, then one element to the file's end whose first line is text",
         one + short_der, "#1 line 0 offset 0: 0\n#2 line 0 offset 0: 4\n"},
        {"CRLF, blanks after the boundaries, no last line feed",
         with_crlf("-----BEGIN CERTIFICATE-----  \n" + body + "\n" + end_line + " \t"),
         "#1 line 1 offset 0: 0\n"},
        {"an END line with no BEGIN line", "text\n" + end_line + "\n" + p1,
         "note line 2: " + stray_end + "\n#1 line 3 offset 0: 0\n"},
        {"an END line with no BEGIN line alone", end_line + "\n",
         "note line 1: " + stray_end + "\n", Found::file_nothing},
        {"bytes that are not text, noted once between two blocks",
         "a\x01"
         "b\n\x02\n" +
             p1 + "\xff\xfe\n",
         "note line 1: " + not_text + "\n#1 line 3 offset 0: 0\nnote line " + at_line(3 + n1) +
             ": " + not_text + "\n"},
        {"UTF-8 text, tabs and CRs are text", "caf\xc3\xa9\t\r\n" + p1, "#1 line 2 offset 0: 0\n"},
        {"a C1 control is not text", "\xc2\x85\n" + p1,
         "note line 1: " + not_text + "\n#1 line 2 offset 0: 0\n"},
        {"the last C1 control is not text", "\xc2\x9f\n" + p1,
         "note line 1: " + not_text + "\n#1 line 2 offset 0: 0\n"},
        {"a NUL after an END line's dashes", p1.substr(0, p1.size() - 1) + "\0junk\n"s,
         "#1 line 1 offset 0: 0\nnote line " + at_line(n1) + ": " + not_text + "\n"},
        {"a DER certificate among PEM blocks", p1 + one + p2,
         "#1 line 1 offset 0: 0\n#2 line " + at_line(n1 + 1) + " offset 0: 0" + among +
             "\n#3 line " + at_line(after(n1 + 1, one)) + " offset 0: 0\n"},
        {"a DER certificate, a line feed and a PEM block", "text\n" + one + "\n" + p2,
         "#1 line 2 offset 0: 0" + among + "\n#2 line " + at_line(after(3, one)) +
             " offset 0: 0\n"},
        {"a SEQUENCE among text that claims more than the file holds",
         p1 + "\x30\x84\x7f\xff\xff\xff\n"s + p2,
         "#1 line 1 offset 0: 0\nnote line " + at_line(n1 + 1) + ": " + not_text + "\n#2 line " +
             at_line(n1 + 2) + " offset 0: 0\n"},
        {"a DER request and a DER CRL among text", "text\n" + request + "\n" + crl,
         "#1 line 2 offset 0: 1" + among + "\n#2 line " + at_line(after(3, request)) +
             " offset 0: 2" + among + "\n"},
        {"octets among text that look like DER but are none: noted, and the block after read",
         p1 + "\x30\x82\x01\x00junk\n"s + p2,
         "#1 line 1 offset 0: 0\nnote line " + at_line(n1 + 1) + ": " + not_text + "\n#2 line " +
             at_line(n1 + 2) + " offset 0: 0\n"},
        {"a SEQUENCE among text over the next BEGIN line: noted, and the block read",
         p1 + "\x30\x10\n"s + p2,
         "#1 line 1 offset 0: 0\nnote line " + at_line(n1 + 1) + ": " + not_text + "\n#2 line " +
             at_line(n1 + 2) + " offset 0: 0\n"},
        {"a SEQUENCE among text that starts like a PKCS #7 but opens as none",
         "text\n" + algorithm() + "\n" + p1,
         "note line 2: " + not_text + "\n#1 line " + at_line(after(3, algorithm())) +
             " offset 0: 0\n"},
        {"a DER file of two objects", one + two, "#1 line 0 offset 0: 0\n#2 line 0 offset 0: 0\n"},
        {"a DER file, and bytes after its object", one + "\x00\x01"s,
         "#1 line 0 offset 0: 0\nnote line " + at_line(after(1, one)) + ": " + not_text + "\n"},
        {"a DER file cut short: refused", one.substr(0, one.size() - 1),
         "#1 line 0 offset 0: refused: a length past the end of what holds it at 0 in ''\n"},
        {"a DER file, then a PEM block", one + "\n" + p2,
         "#1 line 0 offset 0: 0\n#2 line " + at_line(after(2, one)) + " offset 0: 0\n"},
        {"a BEGIN line that goes on after its dashes",
         "-----BEGIN CERTIFICATE----- junk\n" + body + end_line + "\n" + p2,
         "#1 line 1 offset 0: bad block: the BEGIN line goes on after its dashes\n"
         "#2 line " +
             at_line(4) + " offset 0: 0\n"},
        {"a BEGIN line, a hundred blanks and junk",
         "-----BEGIN CERTIFICATE-----" + std::string(100, ' ') + "junk\n" + body + end_line + "\n",
         "#1 line 1 offset 0: bad block: the BEGIN line goes on after its dashes\n"},
        {"a BEGIN line without its closing dashes is text",
         "-----BEGIN CERTIFICATE----X\n" + body + end_line + "\n",
         "note line 3: " + stray_end + "\n", Found::file_nothing},
        {"a label that only starts like a known one is passed over",
         "-----BEGIN CERT-----\n" + body + "-----END CERT-----\n", "", Found::file_nothing},
        {"an END label that only starts like the BEGIN label's",
         "-----BEGIN CERTIFICATE-----\n" + body + "-----END CERTIFICATE REQUEST-----\n",
         "#1 line 1 offset 0: bad block: the END line's label is \"CERTIFICATE REQUEST\", not "
         "\"CERTIFICATE\"\n"},
        {"a BEGIN label that only starts like the END label's",
         "-----BEGIN CERTIFICATE REQUEST-----\n" + base64(request) + "\n" + end_line + "\n",
         "#1 line 1 offset 0: bad block: the END line's label is \"CERTIFICATE\", not "
         "\"CERTIFICATE REQUEST\"\n"},
        {"a lone quantum of one digit and padding",
         "-----BEGIN CERTIFICATE-----\nA===\n" + end_line + "\n",
         "#1 line 1 offset 0: bad block: padding where a base64 digit belongs (line 2)\n"},
        {"a bad block's own END line is no stray END line",
         "-----BEGIN CERTIFICATE-----\nMII!\nAAAA\n" + end_line + "\n" + p2,
         "#1 line 1 offset 0: bad block: '!' is not a base64 character (line 2)\n#2 line 5 "
         "offset 0: 0\n"},
        {"a passed-over block's END line is no stray END line",
         "-----BEGIN PRIVATE KEY-----\n!!!\n-----END PRIVATE KEY-----\n" + p1,
         "#1 line 4 offset 0: 0\n"},
        {"a passed-over block with no END line, and the block after it",
         "-----BEGIN PRIVATE KEY-----\nAAAA\n" + p1, "#1 line 3 offset 0: 0\n"},
        {"a line of dashes inside a block",
         "-----BEGIN CERTIFICATE-----\n-----\n" + body + end_line + "\n" + p2,
         "#1 line 1 offset 0: bad block: a line of dashes that is not an END line (line 2)\n"
         "#2 line 5 offset 0: 0\n"},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.what);
        const Reading r = read_all(c.file);
        EXPECT_EQ(r.transcript, c.transcript);
        EXPECT_EQ(r.end, c.end);
    }
}

// DEL, the last ASCII byte, is a control: no text between blocks, and a
// byte rather than a character in a block's message, as the bytes below
// the printable ones are; the tilde before it is a character.
TEST(X509Objects, DelIsAControlBetweenBlocksAndInsideThem) {
    const std::string p1 = pem("CERTIFICATE", certificate(name("One")));
    const std::string not_text =
        "bytes that are not text between PEM blocks (text is UTF-8 without control characters "
        "other than tab, CR and LF)";
    const auto block = [](const std::string &line) {
        return "-----BEGIN CERTIFICATE-----\n" + line + "\n-----END CERTIFICATE-----\n";
    };
    const struct {
        const char *what;
        std::string file;
        std::string transcript;
    } cases[] = {
        {"a DEL between blocks", "a\x7f\n" + p1,
         "note line 1: " + not_text + "\n#1 line 2 offset 0: 0\n"},
        {"a tilde between blocks is text", "a~\n" + p1, "#1 line 2 offset 0: 0\n"},
        {"a DEL inside a block", block("MII\x7f"),
         "#1 line 1 offset 0: bad block: byte 0x7f is not a base64 character (line 2)\n"},
        {"a tilde inside a block", block("MII~"),
         "#1 line 1 offset 0: bad block: '~' is not a base64 character (line 2)\n"},
        {"a control byte inside a block", block("MII\x01"),
         "#1 line 1 offset 0: bad block: byte 0x01 is not a base64 character (line 2)\n"},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.what);
        EXPECT_EQ(read_all(c.file).transcript, c.transcript);
    }
}

// The labels of the blocks passed over, which the message of a file that
// holds nothing else lists: each once, also when one label starts like
// another, eight at most and then "...". A label has 64 bytes at most: a
// longer one makes no BEGIN or END line, and its block is text.
TEST(X509Objects, TheLabelsPassedOverEachOnceEightAtMost) {
    const auto block = [](const std::string &label) {
        return "-----BEGIN " + label + "-----\nAAAA\n-----END " + label + "-----\n";
    };
    const auto blocks = [&](std::initializer_list<std::string> labels) {
        std::string file;
        for (const std::string &label : labels) file += block(label);
        return file;
    };
    const std::string longest(bitnames::x509::max_pem_label, 'K'),
        too_long(bitnames::x509::max_pem_label + 1, 'K');
    const struct {
        const char *what;
        std::string file;
        std::string passed;
    } cases[] = {
        {"a label of 64 bytes", block(longest), longest},
        {"a label of 65 bytes is no boundary", block(too_long), ""},
        {"a label twice, and one that it starts like",
         blocks({"RSA PRIVATE KEY", "RSA", "RSA PRIVATE KEY"}), "RSA PRIVATE KEY, RSA"},
        {"a label, and one that starts like it", blocks({"RSA", "RSA PRIVATE KEY", "RSA"}),
         "RSA, RSA PRIVATE KEY"},
        {"a label twice after another", blocks({"AAA", "BBB", "BBB"}), "AAA, BBB"},
        {"eight labels", blocks({"A", "B", "C", "D", "E", "F", "G", "H"}),
         "A, B, C, D, E, F, G, H"},
        {"nine labels", blocks({"A", "B", "C", "D", "E", "F", "G", "H", "I"}),
         "A, B, C, D, E, F, G, H, ..."},
        {"ten labels, and the first again",
         blocks({"A", "B", "C", "D", "E", "F", "G", "H", "I", "J", "A"}),
         "A, B, C, D, E, F, G, H, ..."},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.what);
        FILE *in = fmemopen(const_cast<char *>(c.file.data()), c.file.size(), "rb");
        ASSERT_NE(in, nullptr);
        Objects objects(in, false);
        Found found;
        std::string transcript;
        while (!ended(found = objects.next())) {
            transcript += describe(found, objects.item());
        }
        EXPECT_EQ(transcript, "");
        ASSERT_EQ(found, Found::file_nothing);
        EXPECT_EQ(objects.item().passed, c.passed);
        fclose(in);
    }
}

// The offsets of notes are the ones dumpasn1 prints: `dumpasn1
// bad/empty_rdn.der` shows the subject's empty RDN as "150   0: ... SET {}",
// and `dumpasn1 bad/empty_rdn_p7b.der`, a PKCS #7 holding that certificate
// second, as "599   0: ... SET {}".
TEST(X509Objects, NoteOffsetsAreTheOnesDumpasn1Prints) {
    EXPECT_EQ(read_all(fixture("bad/empty_rdn.der")).transcript,
              "#1 line 0 offset 0: 0 [an empty RDN at 150 in 'subject']\n");
    const std::string in_pkcs7 = read_all(fixture("bad/empty_rdn_p7b.der")).transcript;
    EXPECT_NE(in_pkcs7.find("\n#2 line 0 offset "), std::string::npos);
    EXPECT_NE(in_pkcs7.find(": 0 [an empty RDN at 599 in 'subject']\n"), std::string::npos);
}

// ---- notes, and strict reading ----

// A certificate built from its parts, each one a test may change.
struct Tbs {
    std::string version = tlv(0xa0, tlv(0x02, hex("02")));
    std::string serial = tlv(0x02, hex("01"));
    std::string issuer = name("CA");
    std::string validity = der_builder::validity();
    std::string subject = name("Test");
    std::string extensions;  // Extension elements; no [3] when empty
    std::string der() const {
        return signed_object(seq(version + serial + algorithm() + issuer + validity + subject +
                                 public_key() +
                                 (extensions.empty() ? "" : tlv(0xa3, seq(extensions)))));
    }
};

Tbs with_subject(const std::string &subject) {
    Tbs t;
    t.subject = subject;
    return t;
}

Tbs with_issuer(const std::string &issuer) {
    Tbs t;
    t.issuer = issuer;
    return t;
}

Tbs with_serial(const std::string &serial_hex) {
    Tbs t;
    t.serial = tlv(0x02, hex(serial_hex));
    return t;
}

Tbs with_validity(const std::string &validity) {
    Tbs t;
    t.validity = validity;
    return t;
}

Tbs with_extensions(const std::string &extensions) {
    Tbs t;
    t.extensions = extensions;
    return t;
}

std::string crl_of(const std::string &issuer, const std::string &times) {
    return signed_object(seq(tlv(0x02, hex("01")) + algorithm() + issuer + times));
}

std::string rdn(const std::string &common_name) {
    return tlv(0x31, seq(tlv(0x06, hex("550403")) + tlv(0x0c, common_name)));
}

// An element of the identifier given, its length indefinite.
std::string indefinite(unsigned char identifier, const std::string &content) {
    return std::string(1, static_cast<char>(identifier)) + "\x80"s + content + hex("0000");
}

const char kEmptyRdn[] = "an empty RDN (RFC 5280 4.1.2.4: an RDN has at least one attribute)";
const char kTrueNotFf[] =
    "a BOOLEAN other than 00 and ff, read as TRUE (X.690 8.2.2; DER writes TRUE as ff, 11.1)";
const char kDefaultFalse[] =
    "a DEFAULT value encoded: FALSE (X.690 11.5: DER leaves out a value equal to its DEFAULT)";
const char kDefaultVersion[] =
    "a DEFAULT value encoded: version v1 (X.690 11.5: DER leaves out a value equal to its "
    "DEFAULT)";
const char kEmptyInteger[] =
    "an INTEGER with no content (X.690 8.3.1: an INTEGER has at least one octet)";
const char kNotShortest[] =
    "an INTEGER not in its shortest form (X.690 8.3.2: its first nine bits are neither all zero "
    "nor all one)";
const char kTwice[] =
    "an extension that appears twice (RFC 5280 4.2: an extension appears at most once)";
const char kUtcTime[] = "a UTCTime not in its DER form (X.690 11.8: YYMMDDHHMMSSZ)";
const char kGeneralizedTime[] =
    "a GeneralizedTime not in its DER form (X.690 11.7: YYYYMMDDHHMMSS, a fraction without "
    "trailing zeros, Z)";
const char kLongForm[] =
    "a length below 128 in the long form (X.690 10.1: DER writes a length in the fewest octets)";
const char kLeadingZero[] =
    "a length with a leading zero octet (X.690 10.1: DER writes a length in the fewest octets)";
const char kIndefinite[] =
    "an indefinite length (X.690 10.1: DER writes every length in the definite form)";

// Each defect that leaves the structure walkable is one note of the object,
// in words naming its rule, at the faulty element's first octet and in its
// part; the object and its fields are read with it. Read strictly, the same
// object is refused with that note as its reason.
TEST(X509Objects, EachNoteItsWordingElementAndPart) {
    const std::string empty_set = tlv(0x31, "");
    const std::string ku_value = tlv(0x03, hex("0780"));
    const std::string boolean_01 = tlv(0x01, hex("01")), boolean_00 = tlv(0x01, hex("00"));
    const std::string unread = tlv(0x06, hex("551d0e"));  // subjectKeyIdentifier
    const std::string utc_minutes = tlv(0x17, "2501010000Z");
    const std::string generalized_zero = tlv(0x18, "20500101000000.10Z");
    const std::string utc_offset = tlv(0x17, "250101000000+0100");
    const std::string generalized_no_z = tlv(0x18, "20500101000000");
    const std::string long_subject = hex("3081") + name("Test").substr(1);
    const std::string zero_validity = hex("308200") + der_builder::validity().substr(1);
    const std::string ber_bits = hex("03810207") + hex("80");
    const std::string idp_false = tlv(0x81, hex("00")), idp_01 = tlv(0x82, hex("01"));
    const std::string version_1 = tlv(0xa0, tlv(0x02, hex("00")));
    const std::string request_ext = ext(key_usage_oid(), false, ku_value);
    const std::string request_boolean = seq(key_usage_oid() + boolean_01 + tlv(0x04, ku_value));
    const std::string request = signed_object(seq(
        tlv(0x02, hex("00")) + seq(empty_set + rdn("R")) + public_key() +
        tlv(0xa0, seq(tlv(0x06, hex("2a864886f70d01090e")) + tlv(0x31, seq(request_boolean))))));
    const std::string unknown_twice = ext(unread, false, seq("")) + ext(unread, false, seq(""));
    const Tbs versioned = [&] {
        Tbs t;
        t.version = version_1;
        return t;
    }();
    const std::string indefinite_certificate = [&] {
        const std::string der = certificate(name("One"));
        return indefinite(0x30, der.substr(2));  // its content is under 128 octets
    }();
    const struct {
        const char *what;
        std::string der;
        std::string piece;  // found in der; the note is at its first octet plus delta
        size_t delta;
        const char *note;
        const char *part;
        const char *read;    // the object as read: kind and fields
        std::string more{};  // the notes after it
    } cases[] = {
        {"an empty RDN in a subject", with_subject(seq(empty_set + rdn("Test"))).der(),
         seq(empty_set + rdn("Test")), 2, kEmptyRdn, "subject", "0"},
        {"an empty RDN in a certificate's issuer", with_issuer(seq(rdn("CA") + empty_set)).der(),
         seq(rdn("CA") + empty_set), 2 + rdn("CA").size(), kEmptyRdn, "issuer", "0"},
        {"an empty RDN in a CRL's issuer", crl_of(seq(empty_set), tlv(0x17, "250101000000Z")),
         seq(empty_set), 2, kEmptyRdn, "issuer", "2"},
        {"an empty RDN in a request's subject, and a BOOLEAN 01 in its keyUsage", request,
         seq(empty_set + rdn("R")), 2, kEmptyRdn, "subject", "1 0/0!=\x07\x80",
         " [a BOOLEAN other than 00 and ff, read as TRUE at " +
             std::to_string(request.find(request_boolean) + 2 + key_usage_oid().size()) +
             " in 'extension keyUsage']"},
        {"a BOOLEAN 01 as keyUsage's criticality, read as TRUE",
         with_extensions(seq(key_usage_oid() + boolean_01 + tlv(0x04, ku_value))).der(), boolean_01,
         0, kTrueNotFf, "extension keyUsage", "0 0/0!=\x07\x80"},
        {"an explicit FALSE as keyUsage's criticality, read as FALSE",
         with_extensions(seq(key_usage_oid() + boolean_00 + tlv(0x04, ku_value))).der(), boolean_00,
         0, kDefaultFalse, "extension keyUsage", "0 0/0=\x07\x80"},
        {"an explicit FALSE in an extension not read",
         with_extensions(seq(unread + boolean_00 + tlv(0x04, seq("")))).der(), boolean_00, 0,
         kDefaultFalse, "extension 1", "0"},
        {"an empty serial number", with_serial("").der(), tlv(0x02, ""), 0, kEmptyInteger, "", "0"},
        {"a serial number with a needless 00", with_serial("0001").der(), tlv(0x02, hex("0001")), 0,
         kNotShortest, "", "0"},
        {"a serial number with a needless ff", with_serial("ff80").der(), tlv(0x02, hex("ff80")), 0,
         kNotShortest, "", "0"},
        {"version v1 written out", versioned.der(), version_1, 0, kDefaultVersion, "", "0"},
        {"an extension not read, twice: the second", with_extensions(unknown_twice).der(),
         unknown_twice, unknown_twice.size() / 2, kTwice, "extension 2", "0"},
        {"a UTCTime without its seconds",
         with_validity(seq(utc_minutes + tlv(0x17, "350101000000Z"))).der(), utc_minutes, 0,
         kUtcTime, "validity", "0"},
        {"a GeneralizedTime whose fraction ends in 0",
         with_validity(seq(tlv(0x17, "250101000000Z") + generalized_zero)).der(), generalized_zero,
         0, kGeneralizedTime, "validity", "0"},
        {"a CRL's thisUpdate with an offset", crl_of(name("CA"), utc_offset), utc_offset, 0,
         kUtcTime, "thisUpdate", "2"},
        {"a CRL's nextUpdate without its Z",
         crl_of(name("CA"), tlv(0x17, "250101000000Z") + generalized_no_z), generalized_no_z, 0,
         kGeneralizedTime, "nextUpdate", "2"},
        {"a length below 128 in the long form", with_subject(long_subject).der(), long_subject, 0,
         kLongForm, "", "0"},
        {"a length with a leading zero octet", with_validity(zero_validity).der(), zero_validity, 0,
         kLeadingZero, "", "0"},
        {"an indefinite length", indefinite_certificate, hex("3080"), 0, kIndefinite, "", "0"},
        {"a BER length inside keyUsage's value: the object's note",
         with_extensions(ext(key_usage_oid(), true, ber_bits)).der(), ber_bits, 0, kLongForm,
         "extension keyUsage", "0 0/0!=\x07\x80"},
        {"an explicit FALSE in an issuingDistributionPoint",
         der_builder::crl(ext(issuing_point_oid(), true, seq(idp_false + tlv(0x83, hex("0560"))))),
         idp_false, 0, kDefaultFalse, "extension issuingDistributionPoint", "2 4/0!=\x05\x60"},
        {"a BOOLEAN 01 in an issuingDistributionPoint",
         der_builder::crl(ext(issuing_point_oid(), true, seq(idp_01 + tlv(0x83, hex("0560"))))),
         idp_01, 0, kTrueNotFf, "extension issuingDistributionPoint", "2 4/0!=\x05\x60"},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.what);
        const size_t at = c.der.find(c.piece);
        ASSERT_NE(at, std::string::npos);
        const std::string offset = std::to_string(at + c.delta);
        const std::string notes =
            " [" + kind_of(c.note) + " at " + offset + " in '" + c.part + "']" + c.more;
        EXPECT_EQ(read_all(c.der).transcript,
                  "#1 line 0 offset 0: " + std::string(c.read) + notes + "\n");
        FILE *in = fmemopen(const_cast<char *>(c.der.data()), c.der.size(), "rb");
        ASSERT_NE(in, nullptr);
        Objects objects(in, false);
        ASSERT_EQ(objects.next(), Found::object);
        EXPECT_EQ(bitnames::phrase(objects.item().record->notes()[0].why), c.note)
            << "the note's words";
        fclose(in);
        std::string refused = "#1 line 0 offset 0: refused: ";
        refused += std::string(c.note) + " at " + offset + " in '" + c.part + "'";
        EXPECT_EQ(read_all(c.der, true).transcript, refused + notes + "\n")
            << "strict refuses the object at its first note";
    }
}

// The edges of the forms that are noted: a CRL's version is an INTEGER
// read as a certificate's serial is; a UTCTime has exactly its 13
// characters; a GeneralizedTime's fraction has a digit at least.
TEST(X509Objects, NotesAtTheEdgesOfTheirForms) {
    const std::string this_update = tlv(0x17, "250101000000Z");
    const std::string padded_version = tlv(0x02, hex("0002")), empty_version = tlv(0x02, "");
    const std::string utc_after_z = tlv(0x17, "250101000000Z0");
    const std::string utc_twelfth_x = tlv(0x17, "25010100000xZ");
    const std::string no_fraction = tlv(0x18, "20500101000000.Z");
    const std::string one_digit = tlv(0x18, "20500101000000.5Z");
    const auto crl_version = [&](const std::string &version) {
        return signed_object(seq(version + algorithm() + name("CA") + this_update));
    };
    const auto not_after = [&](const std::string &time) {
        return with_validity(seq(this_update + time)).der();
    };
    const std::string version_2 = [] {
        Tbs t;  // only v1 is the DEFAULT
        t.version = tlv(0xa0, tlv(0x02, hex("01")));
        return t.der();
    }();
    const struct {
        const char *what;
        std::string der;
        std::string piece;  // at which the note stands
        const char *note;   // nullptr for none
        const char *part;
        const char *read;
    } cases[] = {
        {"a CRL's version with a needless 00", crl_version(padded_version), padded_version,
         kNotShortest, "", "2"},
        {"a CRL's version with no content", crl_version(empty_version), empty_version,
         kEmptyInteger, "", "2"},
        {"a UTCTime that goes on after its Z", not_after(utc_after_z), utc_after_z, kUtcTime,
         "validity", "0"},
        {"a UTCTime whose twelfth character is no digit", not_after(utc_twelfth_x), utc_twelfth_x,
         kUtcTime, "validity", "0"},
        {"version v2 written out: no DEFAULT", version_2, "", nullptr, "", "0"},
        {"a GeneralizedTime with a dot and no fraction", not_after(no_fraction), no_fraction,
         kGeneralizedTime, "validity", "0"},
        {"a GeneralizedTime with a fraction of one digit", not_after(one_digit), one_digit, nullptr,
         "", "0"},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.what);
        std::string expected = "#1 line 0 offset 0: " + std::string(c.read);
        if (c.note != nullptr) {
            const size_t at = c.der.find(c.piece);
            ASSERT_NE(at, std::string::npos);
            expected +=
                " [" + kind_of(c.note) + " at " + std::to_string(at) + " in '" + c.part + "']";
        }
        EXPECT_EQ(read_all(c.der).transcript, expected + "\n");
    }
}

// An issuer's RDNs are checked as a subject's are, though only a CRL's
// issuer is shown: each is a SET.
TEST(X509Objects, AnIssuersNamePartsAreSets) {
    const std::string sequence_rdn = seq(tlv(0x06, hex("550403")) + tlv(0x0c, "CA"));
    const std::string first = seq(seq(sequence_rdn)), last = seq(rdn("CA") + seq(sequence_rdn));
    const struct {
        const char *what;
        std::string der;
        std::string issuer;
        size_t delta;  // from the issuer to the faulty RDN
    } cases[] = {
        {"a certificate's issuer of one RDN that is a SEQUENCE", with_issuer(first).der(), first,
         2},
        {"a certificate's issuer whose second RDN is a SEQUENCE", with_issuer(last).der(), last,
         2 + rdn("CA").size()},
        {"a CRL's issuer of one RDN that is a SEQUENCE", crl_of(first, tlv(0x17, "250101000000Z")),
         first, 2},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.what);
        const size_t at = c.der.find(c.issuer);
        ASSERT_NE(at, std::string::npos);
        EXPECT_EQ(read_all(c.der).transcript,
                  "#1 line 0 offset 0: refused: a name part that is not a SET at " +
                      std::to_string(at + c.delta) + " in 'issuer'\n");
    }
}

// Objects in DER, as the fixtures and the builder make them, have no note;
// read strictly they read the same.
TEST(X509Objects, DerObjectsHaveNoNotes) {
    std::string file;
    for (const char *name : {"good/bundle.pem", "good/random.pem", "good/certs.p7b",
                             "good/unique_ids.pem", "good/request_plain.pem", "good/crl_v1.pem",
                             "good/crl_v2.pem", "good/new_request.pem", "good/no_cn.pem"}) {
        file += fixture(name);
    }
    file += pem("CERTIFICATE", certificate(name("T"), der_builder::key_usage("0780"))) +
            pem("X509 CRL", der_builder::crl("")) +
            pem("CERTIFICATE REQUEST", der_builder::request(der_builder::key_usage("0780")));
    const Reading lenient = read_all(file);
    EXPECT_EQ(lenient.transcript.find(" ["), std::string::npos) << lenient.transcript;
    EXPECT_EQ(lenient.transcript.find("refused"), std::string::npos);
    EXPECT_EQ(read_all(file, true).transcript, lenient.transcript);
}

TEST(X509Objects, NotesPastTheirRoomAreCounted) {
    std::string extensions;
    for (size_t i = 0; i < bitnames::der::Record::kept_notes + 3; i++) {
        extensions += seq(tlv(0x06, hex("2a0301")) + tlv(0x01, hex("00")) + tlv(0x04, ""));
    }
    // each an explicit FALSE, and from the second on a repeated extension
    const std::string transcript = read_all(with_extensions(extensions).der()).transcript;
    EXPECT_EQ(static_cast<size_t>(std::count(transcript.begin(), transcript.end(), '[')),
              bitnames::der::Record::kept_notes + 1);
    EXPECT_NE(transcript.find("in 'extension 5'] [and 13 more]\n"), std::string::npos)
        << transcript;
}

// A repeated keyUsage, nsCertType or distribution-points extension is its
// field's error, at the repeated extension; the object's other fields are
// still given, and strict reading does the same.
TEST(X509Objects, ARepeatedExtensionTheToolReadsIsItsFieldsError) {
    const std::string ku = der_builder::key_usage("0780");
    const std::string ns = ext(der_builder::cert_type_oid(), false, tlv(0x03, hex("0640")));
    const std::string points = ext(crl_points_oid(), false,
                                   seq(seq(tlv(0x81, hex("0780"))) + seq(tlv(0x81, hex("0640")))));
    const struct {
        const char *what;
        std::string extensions;
        std::string repeated;  // the extension at fault, the second of its kind
        size_t skip;           // octets before it that hold the same bytes
        std::string read;      // "%" for its offset
    } cases[] = {
        {"keyUsage twice", ku + ns + ku, ku, ku.size(),
         "0 1/0=\x06\x40 0/0!=error an extension that appears twice at % in 'extension keyUsage'"},
        {"keyUsage three times: one error, where the second stands", ku + ku + ns + ku, ku,
         ku.size(),
         "0 0/0!=error an extension that appears twice at % in 'extension keyUsage' 1/0=\x06\x40"},
        {"distribution points twice: none of their points", points + ns + points, points,
         points.size(),
         "0 1/0=\x06\x40 2/0=error an extension that appears twice at % in 'extension "
         "cRLDistributionPoints'"},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.what);
        const std::string der = with_extensions(c.extensions).der();
        std::string expected = "#1 line 0 offset 0: " + c.read + "\n";
        expected.replace(expected.find('%'), 1,
                         std::to_string(der.find(c.repeated, der.find(c.repeated) + c.skip)));
        EXPECT_EQ(read_all(der).transcript, expected);
        EXPECT_EQ(read_all(der, true).transcript, expected);
    }
}

// Strict reading reads the named bits by DER's rule for them: a field whose
// value has trailing zero bits is a field error then, not a refusal.
TEST(X509Objects, StrictReadsNamedBitsByDersRule) {
    const std::string der = certificate(
        name("T"), der_builder::key_usage("078000") +
                       ext(der_builder::cert_type_oid(), false, tlv(0x03, hex("0680"))));
    const std::string lenient = read_all(der).transcript, strict = read_all(der, true).transcript;
    EXPECT_EQ(lenient.find(" ("), std::string::npos) << lenient;
    EXPECT_EQ(strict, "#1 line 0 offset 0: 0 0/0!=\x07\x80"s + std::string(1, '\0') +
                          " (a trailing zero octet, which DER leaves out) 1/0=\x06\x80 (6 unused "
                          "bits where DER has 7)\n");
    FILE *in = fmemopen(const_cast<char *>(der.data()), der.size(), "rb");
    ASSERT_NE(in, nullptr);
    Objects objects(in, false);
    ASSERT_EQ(objects.next(), Found::object);
    const BitString *b = objects.item().object.fields[0].bit_string();
    ASSERT_NE(b, nullptr);
    EXPECT_EQ(b->value_error(), nullptr);
    ASSERT_NE(b->named_bits(), nullptr);
    const Octets bits = *b->named_bits();
    ASSERT_EQ(bits.size(), size_t{2}) << "read as it is, leniently";
    EXPECT_EQ(bits[0], 0x80);
    fclose(in);
}

// A PKCS #7 with indefinite lengths, as some exporters write it: each
// member carries the notes about the PKCS #7 around it, and its own; read
// strictly, the PKCS #7 is refused whole at its first.
TEST(X509Objects, APkcs7sNotesGoOnEachMember) {
    const std::string one = certificate(name("One"));
    const std::string two = with_subject(seq(tlv(0x31, "") + rdn("Two"))).der();
    const std::string bundle =
        indefinite(0x30, tlv(0x06, hex("2a864886f70d010702")) +
                             indefinite(0xa0, seq(tlv(0x02, hex("01")) + tlv(0x31, "") +
                                                  seq(tlv(0x06, hex("2a864886f70d010701"))) +
                                                  indefinite(0xa0, one + two) + tlv(0x31, ""))));
    const std::string wrapper = " [an indefinite length at 0 in ''] [an indefinite length at " +
                                std::to_string(2 + 11) + " in ''] [an indefinite length at " +
                                std::to_string(bundle.find(hex("a080") + one)) + " in '']";
    EXPECT_EQ(read_all(pem("PKCS7", bundle)).transcript,
              "#1 line 1 offset " + std::to_string(bundle.find(one)) + ": 0" + wrapper + "\n" +
                  "#2 line 1 offset " + std::to_string(bundle.find(two)) + ": 0" + wrapper +
                  " [an empty RDN at " +
                  std::to_string(bundle.find(two) + two.find(tlv(0x31, "") + rdn("Two"))) +
                  " in 'subject']\n");
    EXPECT_EQ(read_all(pem("PKCS7", bundle), true).transcript,
              "#1 line 1 offset 0: refused: " + std::string(kIndefinite) + " at 0 in ''" + wrapper +
                  "\n");
    // a member's own BER length is its note alone
    const std::string ber_member = indefinite(0x30, one.substr(2));
    EXPECT_EQ(read_all(der_builder::pkcs7(ber_member + one)).transcript,
              "#1 line 0 offset " +
                  std::to_string(der_builder::pkcs7(ber_member + one).find(ber_member)) +
                  ": 0 [an indefinite length at " +
                  std::to_string(der_builder::pkcs7(ber_member + one).find(ber_member)) +
                  " in '']\n#2 line 0 offset " +
                  std::to_string(der_builder::pkcs7(ber_member + one).rfind(one)) + ": 0\n");
    // the SignedData's version is read as an INTEGER, its notes the wrapper's
    const std::string long_version = seq(
        tlv(0x06, hex("2a864886f70d010702")) +
        tlv(0xa0, seq(tlv(0x02, hex("0001")) + tlv(0x31, "") +
                      seq(tlv(0x06, hex("2a864886f70d010701"))) + tlv(0xa0, one) + tlv(0x31, ""))));
    EXPECT_EQ(read_all(long_version).transcript,
              "#1 line 0 offset " + std::to_string(long_version.find(one)) +
                  ": 0 [an INTEGER not in its shortest form at " +
                  std::to_string(long_version.find(hex("020200"))) + " in 'SignedData']\n");
}

// Strict reading refuses an object at its first defect, also when the
// lenient reading goes on to a failure after it.
TEST(X509Objects, StrictRefusesAtTheFirstDefectBeforeAFailure) {
    const std::string issuer = seq(rdn("CA") + tlv(0x31, ""));
    const std::string der =
        signed_object(seq(tlv(0xa0, tlv(0x02, hex("02"))) + tlv(0x02, hex("01")) + algorithm() +
                          issuer + der_builder::validity() + name("T")));
    const std::string note = " [an empty RDN at " +
                             std::to_string(der.find(issuer) + 2 + rdn("CA").size()) +
                             " in 'issuer']";
    EXPECT_EQ(read_all(der).transcript,
              "#1 line 0 offset 0: refused: no subject public key at 2 in ''" + note + "\n")
        << "at the TBSCertificate, which lacks it";
    EXPECT_EQ(read_all(der, true).transcript,
              "#1 line 0 offset 0: refused: " + std::string(kEmptyRdn) + " at " +
                  std::to_string(der.find(issuer) + 2 + rdn("CA").size()) + " in 'issuer'" + note +
                  "\n");
}

// A DER object among text is read with its note, which strict refuses.
TEST(X509Objects, StrictRefusesADerObjectAmongText) {
    const std::string one = certificate(name("One"));
    EXPECT_EQ(read_all("text\n" + one, true).transcript,
              "#1 line 2 offset 0: refused: a DER object among PEM blocks or text (RFC 7468 2: a "
              "PEM file holds its objects as base64 blocks) at 0 in '' [a DER object among PEM "
              "blocks or text at 0 in '']\n");
}

// What the walks read and refuse, each row a fault that a review once
// planted and no test saw.
TEST(X509Objects, WhatTheWalksTakeAndRefuse) {
    const std::string ku_value = tlv(0x03, hex("0780"));
    const std::string deep = [] {
        std::string der = tlv(0x05, "");
        for (size_t i = 0; i < bitnames::der::max_depth; i++) der = seq(der);
        return der;
    }();
    const std::string deep_indefinite = [] {
        std::string der;
        for (size_t i = 0; i <= bitnames::der::max_depth; i++) der = indefinite(0x30, der);
        return der;
    }();
    const std::string extension_request = tlv(0x06, hex("2a864886f70d01090e"));
    const std::string request_of =
        signed_object(seq(tlv(0x02, hex("00")) + name("R") + public_key()));
    const std::string two_values = signed_object(seq(
        tlv(0x02, hex("00")) + name("R") + public_key() +
        tlv(0xa0, seq(extension_request + tlv(0x31, seq(der_builder::key_usage("0780")) +
                                                        seq(der_builder::key_usage("0640")))))));
    const std::string one = certificate(name("One"));
    const std::string data = seq(tlv(0x06, hex("2a864886f70d010701")) + tlv(0xa0, tlv(0x04, one)));
    const std::string idp =
        ext(issuing_point_oid(), true,
            seq(tlv(0x83, hex("0560")) + tlv(0x84, hex("ff")) + tlv(0x85, hex("ff"))));
    const std::string end_of_contents_inside = with_extensions(hex("0000")).der();
    const std::string after = tlv(0x04, "after");
    const std::string signed_data_oid = tlv(0x06, hex("2a864886f70d010702"));
    const std::string signed_data_content = tlv(0x02, hex("01")) + tlv(0x31, "") +
                                            seq(tlv(0x06, hex("2a864886f70d010701"))) +
                                            tlv(0xa0, one) + tlv(0x31, "");
    const std::string after_signer_infos =
        seq(signed_data_oid + tlv(0xa0, seq(signed_data_content + after)));
    const std::string after_content =
        seq(signed_data_oid + tlv(0xa0, seq(signed_data_content)) + after);
    const std::string after_signed_data =
        seq(signed_data_oid + tlv(0xa0, seq(signed_data_content) + after));
    const struct {
        const char *what;
        std::string der;
        std::string read;  // "@" for the offset of the element found, `at`
        std::string at{};
    } cases[] = {
        {"an OID that only starts like keyUsage's is no keyUsage",
         with_extensions(ext(tlv(0x06, hex("551d0f01")), false, ku_value)).der(), "0"},
        {"keyUsage's OID itself", with_extensions(ext(key_usage_oid(), false, ku_value)).der(),
         "0 0/0=\x07\x80"},
        {"an issuingDistributionPoint with indirectCRL and onlyContainsAttributeCerts",
         der_builder::crl(idp), "2 4/0!=\x05\x60"},
        {"a request without its attributes", request_of, "1"},
        {"an extensionRequest of two values", two_values,
         "refused: more than one value of the extension request at @ in 'attributes'",
         seq(der_builder::key_usage("0640"))},
        {"a PKCS #7 of content data", data,
         "refused: a PKCS #7 content other than SignedData at @ in ''",
         tlv(0x06, hex("2a864886f70d010701"))},
        {"a SignedData with an element after its signerInfos", after_signer_infos,
         "refused: more than a SignedData holds at @ in 'SignedData'", after},
        {"a ContentInfo with an element after its [0]", after_content,
         "refused: more than a ContentInfo holds at @ in ''", after},
        {"a content [0] with an element after its SignedData", after_signed_data,
         "refused: more than the SignedData at @ in ''", after},
        {"a certificate inside a SET", tlv(0x31, one), "refused: not a SEQUENCE at 0 in ''"},
        {"an end-of-contents marker inside a definite length", end_of_contents_inside,
         "refused: an end-of-contents marker at @ in ''", hex("0000")},
        {"nested one past the depth limit",
         with_extensions(ext(key_usage_oid(), false, ku_value) +
                         ext(tlv(0x06, hex("2a0301")), false, deep))
             .der(),
         "0 0/0=\x07\x80"},
        {"nested one past the depth limit, in the certificate",
         with_subject(seq(tlv(0x31, seq(tlv(0x06, hex("550403")) + seq(deep))))).der(),
         "refused: elements nested too deeply at @ in ''",
         // six levels above it: the 33rd is its 27th
         deep.substr(size_t{2} * 26)},
        {"indefinite lengths nested past the limit", with_subject(deep_indefinite).der(),
         "refused: indefinite lengths nested too deeply at @ in ''", deep_indefinite},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.what);
        std::string expected = "#1 line 0 offset 0: " + c.read + "\n";
        if (!c.at.empty()) {
            ASSERT_NE(c.der.find(c.at), std::string::npos);
            expected.replace(expected.find('@'), 1, std::to_string(c.der.find(c.at)));
        }
        EXPECT_EQ(read_all(c.der).transcript, expected);
    }
}

TEST(X509Reading, RunningOutOfMemoryAnywhereStopsCleanlyAfterWhatWasRead) {
    const std::string file = fixture("good/bundle.pem") + fixture("good/certs.p7b") +
                             "-----BEGIN X509 CRL-----\nMII!\n-----END X509 CRL-----\n" +
                             fixture("good/random.pem").substr(0, 20000);
    const Reading whole = read_all(file);
    ASSERT_EQ(whole.end, Found::file_end);
    ASSERT_NE(whole.transcript.find("bad block"), std::string::npos);
    for (const auto mode :
         {FailingAllocations::Mode::kFromThenOn, FailingAllocations::Mode::kOnlyThatOne}) {
        bool read_whole = false;
        for (size_t allowed = 0; !read_whole; allowed++) {
            SCOPED_TRACE(allowed);
            const long before = outstanding_blocks();
            {  // the reading's own blocks go before the leak check
                Reading reading;
                {
                    const FailingAllocations failing(allowed, mode);
                    reading = read_all(file);
                    read_whole = FailingAllocations::count() <= allowed;
                }
                if (read_whole) {
                    EXPECT_EQ(reading.end, Found::file_end);
                    EXPECT_EQ(reading.transcript, whole.transcript);
                } else {
                    EXPECT_EQ(reading.end, Found::file_no_memory);
                    EXPECT_TRUE(reading.end_lasts) << "no reading on past memory running out";
                    EXPECT_EQ(
                        whole.transcript.compare(0, reading.transcript.size(), reading.transcript),
                        0)
                        << "what was read before memory ran out is what a whole reading gives";
                }
            }
            EXPECT_EQ(outstanding_blocks(), before) << "blocks leaked";
        }
    }
}

TEST(X509Reading, TheEndOfAFileAndALackOfMemoryLast) {
    if (!BITNAMES_OPERATOR_NEW_REPLACED) GTEST_SKIP() << "operator new is the sanitizer's here";

    const std::string file = fixture("good/full.pem");
    FILE *in = fmemopen(const_cast<char *>(file.data()), file.size(), "rb");
    ASSERT_NE(in, nullptr);
    using bitnames::x509::PemFound;
    {
        bitnames::x509::PemReader r(in);
        EXPECT_EQ(r.next(), PemFound::object);
        EXPECT_EQ(r.next(), PemFound::end);
        EXPECT_EQ(r.next(), PemFound::end);
    }
    rewind(in);
    {
        bitnames::x509::PemReader starved(in);
        {
            const FailingAllocations failing(0);
            EXPECT_EQ(starved.next(), PemFound::no_memory);
        }
        EXPECT_EQ(starved.next(), PemFound::no_memory) << "no reading on from an unknown place";
    }
    fclose(in);
}

// What a PEM reader says of a bad block or of the file: the failure as its
// enumerator, for a caller to compare, and its message, the line at fault in
// a block named after the phrase.
TEST(X509Reading, APemReaderSaysWhyAsAFailureAndAMessage) {
    using bitnames::Failure, bitnames::x509::PemFound;
    const struct {
        const char *what;
        std::string file;
        PemFound found;
        Failure why;
        std::string message;
        unsigned long line;
    } cases[] = {
        {"an END line alone", "text\n-----END CERTIFICATE-----\n", PemFound::note,
         Failure::end_line_without_begin,
         "an END line with no BEGIN line (RFC 7468 2: an END line closes the block its BEGIN "
         "line opens)",
         2},
        {"a character that is not base64",
         "-----BEGIN CERTIFICATE-----\nMII!\n-----END CERTIFICATE-----\n", PemFound::bad_block,
         Failure::not_base64_character, "'!' is not a base64 character (line 2)", 1},
        {"a byte that is not base64",
         "-----BEGIN CERTIFICATE-----\nMI\x01I\n-----END CERTIFICATE-----\n", PemFound::bad_block,
         Failure::not_base64_byte, "byte 0x01 is not a base64 character (line 2)", 1},
        {"an END line of another label",
         "-----BEGIN CERTIFICATE-----\nMIIB\n-----END X509 CRL-----\n", PemFound::bad_block,
         Failure::end_label_differs, "the END line's label is \"X509 CRL\", not \"CERTIFICATE\"",
         1},
        {"an empty block", "\n-----BEGIN X509 CRL-----\n-----END X509 CRL-----\n",
         PemFound::bad_block, Failure::empty_block, "the block is empty", 2},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.what);
        FILE *in = fmemopen(const_cast<char *>(c.file.data()), c.file.size(), "rb");
        ASSERT_NE(in, nullptr);
        bitnames::x509::PemReader r(in);
        EXPECT_EQ(r.next(), c.found);
        EXPECT_EQ(r.failure(), c.why);
        EXPECT_EQ(r.message(), c.message);
        EXPECT_EQ(r.line(), c.line);
        fclose(in);
    }
}

// A file that cannot be read (a directory) ends the reading with the reason
// its read gave, kept as the read failed rather than left in errno.
TEST(X509Reading, AReadErrorSaysWhyAsTheReadFailed) {
    FILE *in = fopen("/", "rb");
    ASSERT_NE(in, nullptr);
    bitnames::x509::PemReader r(in);
    EXPECT_EQ(r.next(), bitnames::x509::PemFound::read_error);
    errno = 0;
    ASSERT_TRUE(r.read_error().has_value());
    EXPECT_EQ(r.read_error()->value(), EISDIR);
    EXPECT_EQ(r.next(), bitnames::x509::PemFound::read_error) << "the end lasts";
    fclose(in);
}

}  // namespace
