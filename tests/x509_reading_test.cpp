// The objects of a file as the reading code gives them (x509/objects.h):
// their positions and kinds, the walk's record of what is wrong (why, the
// first octet of the faulty element, the part), and the reading short of
// memory. What show prints of them is show_test's.

#include <stdio.h>

#include <algorithm>
#include <fstream>
#include <sstream>
#include <string>

#include <gtest/gtest.h>

#include "der_builder.h"
#include "failing_allocator.h"
#include "x509/objects.h"
#include "x509/pem.h"

namespace {

using der_builder::algorithm;
using der_builder::crl_points_oid;
using der_builder::ext;
using der_builder::hex;
using der_builder::key_usage_oid;
using der_builder::name;
using der_builder::pem;
using der_builder::pkcs7;
using der_builder::public_key;
using der_builder::seq;
using der_builder::signed_object;
using der_builder::tlv;
using der_builder::validity;

std::string slurp(const std::string &path) {
    std::ifstream in(path, std::ios::binary);
    std::ostringstream text;
    text << in.rdbuf();
    return text.str();
}

std::string fixture(const std::string &name) {
    return slurp(std::string(BITNAMES_SHOW_FIXTURES) + "/" + name);
}

// One line an item: its position, then what it is or why it was refused.
std::string describe(x509_found found, const x509_item &item) {
    std::string line = "#" + std::to_string(item.index) + " line " + std::to_string(item.line) +
                       " offset " + std::to_string(item.offset) + ": ";
    const der_problem &failure = item.record != nullptr ? item.record->failure : der_problem{};
    switch (found) {
        case X509_FOUND_OBJECT:
            line += std::to_string(item.object.kind);
            for (size_t i = 0; i < item.object.count; i++) {
                const x509_field &f = item.object.fields[i];
                line += " " + std::to_string(f.name) + "/" + std::to_string(f.point) +
                        (f.critical != 0 ? "!" : "") + "=";
                if (f.error.why != nullptr) {
                    line += std::string("error ") + f.error.why + " at " +
                            std::to_string(f.error.offset) + " in '" + f.error.part + "'";
                } else {
                    line.append(reinterpret_cast<const char *>(f.content), f.length);
                }
            }
            break;
        case X509_FOUND_REFUSED:
            line += std::string("refused: ") + failure.why + " at " +
                    std::to_string(failure.offset) + " in '" + failure.part + "'";
            break;
        case X509_FOUND_MISLABELED: line += "mislabeled " + std::to_string(item.kind); break;
        case X509_FOUND_EMPTY_PKCS7: line += "empty PKCS #7"; break;
        case X509_FOUND_BAD_BLOCK: line += std::string("bad block: ") + item.why; break;
        default: line += "?"; break;
    }
    return line + "\n";
}

struct Reading {
    std::string transcript;  // what was read, item by item
    x509_found end = X509_FILE_END;
    bool end_lasts = false;  // a call after the end gives the end again
};

Reading read_all(const std::string &file) {
    Reading reading;
    FILE *in = fmemopen(const_cast<char *>(file.data()), file.size(), "rb");
    if (in == nullptr) return reading;
    x509_objects objects;
    x509_objects_open(&objects, in);
    while (x509_objects_ended(reading.end = x509_objects_next(&objects)) == 0) {
        reading.transcript += describe(reading.end, objects.item);
    }
    reading.end_lasts = x509_objects_next(&objects) == reading.end;
    x509_objects_close(&objects);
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
    EXPECT_EQ(r.end, X509_FILE_END);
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
        x509_objects objects;
        x509_objects_open(&objects, in);
        std::string kinds;
        for (x509_found found; x509_objects_ended(found = x509_objects_next(&objects)) == 0;) {
            kinds += found == X509_FOUND_REFUSED ? "-" : std::to_string(objects.item.kind);
        }
        EXPECT_EQ(kinds, c.kinds);
        x509_objects_close(&objects);
        fclose(in);
    }
}

TEST(X509Objects, TheFileItselfLast) {
    const struct {
        const char *what;
        std::string file;
        x509_found end;
    } cases[] = {
        {"an empty file", "", X509_FILE_EMPTY},
        {"text alone", "text\n", X509_FILE_NOTHING},
        {"another label alone", "-----BEGIN KEY-----\nAAAA\n-----END KEY-----\n",
         X509_FILE_NOTHING},
        {"a bad block is an item", "-----BEGIN CERTIFICATE-----\n", X509_FILE_END},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.what);
        FILE *in = fmemopen(const_cast<char *>(c.file.data()), c.file.size(), "rb");
        if (c.file.empty()) in = fopen("/dev/null", "rb");
        ASSERT_NE(in, nullptr);
        x509_objects objects;
        x509_objects_open(&objects, in);
        x509_found found;
        while (x509_objects_ended(found = x509_objects_next(&objects)) == 0) {
        }
        EXPECT_EQ(found, c.end);
        EXPECT_EQ(x509_objects_next(&objects), c.end) << "what ended the file lasts";
        if (found == X509_FILE_NOTHING) {
            EXPECT_STREQ(objects.item.passed, c.file == "text\n" ? "" : "KEY");
        }
        x509_objects_close(&objects);
        fclose(in);
    }
}

// Each failure names the faulty element by its first octet (as dumpasn1
// numbers elements) and the part of the object it is in.
TEST(X509Objects, AFailureIsTheFaultyElementAndItsPart) {
    const std::string empty_rdn = seq(tlv(0x31, ""));                            // the SET at 2
    const std::string no_value = seq(tlv(0x31, seq(tlv(0x06, hex("550403")))));  // the AVA at 4
    const std::string twice = ext(key_usage_oid(), false, tlv(0x03, hex("0780")));
    const std::string out_of_place = tlv(0x81, hex("0780")) + tlv(0xa0, "");  // [0] after [1]
    const std::string points =
        ext(crl_points_oid(), false, seq(seq(tlv(0x81, hex("0780"))) + seq(out_of_place)));
    const std::string no_points = ext(crl_points_oid(), false, seq(""));  // the SEQUENCE last
    const std::string no_serial = tlv(0x02, "");
    const std::string with_empty_rdn = certificate(empty_rdn);
    const std::string with_no_value = certificate(no_value);
    const std::string with_twice = certificate(name("T"), twice + twice);
    const std::string with_no_serial = signed_object(
        seq(no_serial + algorithm() + name("CA") + validity() + name("T") + public_key()));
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
        {"an empty RDN", with_empty_rdn, with_empty_rdn.find(empty_rdn) + 2,
         "refused: an empty name part at @ in 'subject'"},
        {"an attribute without its value", with_no_value, with_no_value.find(no_value) + 4,
         "refused: an attribute without its value at @ in 'subject'"},
        {"an extension twice: the second", with_twice, with_twice.rfind(twice),
         "refused: an extension that appears twice at @ in 'extension keyUsage'"},
        {"an INTEGER with no content", with_no_serial, with_no_serial.find(no_serial),
         "refused: an INTEGER with no content at @ in ''"},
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

TEST(X509Objects, APkcs7MembersOffsetsCountInThePkcs7) {
    const std::string empty_rdn = seq(tlv(0x31, ""));
    const std::string good = certificate(name("One")), bad = certificate(empty_rdn);
    const std::string bundle = pkcs7(good + bad + pkcs7(""));
    const std::string inner = std::to_string(bundle.rfind(pkcs7("")));
    EXPECT_EQ(read_all(pem("PKCS7", bundle)).transcript,
              "#1 line 1 offset " + std::to_string(bundle.find(good)) + ": 0\n" +
                  "#2 line 1 offset " + std::to_string(bundle.find(bad)) +
                  ": refused: an empty name part at " +
                  std::to_string(bundle.find(bad) + bad.find(empty_rdn) + 2) + " in 'subject'\n" +
                  "#3 line 1 offset " + inner + ": refused: PKCS #7 inside PKCS #7 at " + inner +
                  " in ''\n");
    EXPECT_EQ(read_all(pkcs7("")).transcript, "#1 line 0 offset 0: empty PKCS #7\n");
}

TEST(X509Reading, RunningOutOfMemoryAnywhereStopsCleanlyAfterWhatWasRead) {
    const std::string file = fixture("good/bundle.pem") + fixture("good/certs.p7b") +
                             "-----BEGIN X509 CRL-----\nMII!\n-----END X509 CRL-----\n" +
                             fixture("good/random.pem").substr(0, 20000);
    const Reading whole = read_all(file);
    ASSERT_EQ(whole.end, X509_FILE_END);
    ASSERT_NE(whole.transcript.find("bad block"), std::string::npos);
    for (const auto mode :
         {FailingAllocations::Mode::kFromThenOn, FailingAllocations::Mode::kOnlyThatOne}) {
        for (size_t allowed = 0;; allowed++) {
            SCOPED_TRACE(allowed);
            const long before = outstanding_blocks();
            Reading reading;
            size_t attempted = 0;
            {
                const FailingAllocations failing(allowed, mode);
                reading = read_all(file);
                attempted = FailingAllocations::count();
            }
            EXPECT_EQ(outstanding_blocks(), before);
            if (attempted <= allowed) {
                EXPECT_EQ(reading.end, X509_FILE_END);
                EXPECT_EQ(reading.transcript, whole.transcript);
                break;
            }
            EXPECT_EQ(reading.end, X509_FILE_NO_MEMORY);
            EXPECT_TRUE(reading.end_lasts) << "no reading on past memory running out";
            EXPECT_EQ(whole.transcript.compare(0, reading.transcript.size(), reading.transcript), 0)
                << "what was read before memory ran out is what a whole reading gives";
        }
    }
}

TEST(X509Reading, TheEndOfAFileAndALackOfMemoryLast) {
    const std::string file = fixture("good/full.pem");
    FILE *in = fmemopen(const_cast<char *>(file.data()), file.size(), "rb");
    ASSERT_NE(in, nullptr);
    pem_reader r{};
    r.in = in;
    EXPECT_EQ(pem_next(&r), PEM_OBJECT);
    EXPECT_EQ(pem_next(&r), PEM_END);
    EXPECT_EQ(pem_next(&r), PEM_END);
    pem_free(&r);
    rewind(in);
    pem_reader starved{};
    starved.in = in;
    {
        const FailingAllocations failing(0);
        EXPECT_EQ(pem_next(&starved), PEM_NO_MEMORY);
    }
    EXPECT_EQ(pem_next(&starved), PEM_NO_MEMORY) << "no reading on from an unknown place";
    pem_free(&starved);
    fclose(in);
}

}  // namespace
