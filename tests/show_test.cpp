// bitnames show, run as a user runs it: files of PEM or DER, standard input,
// standard output and error, exit status. Objects are assembled here from
// DER pieces, so that each bad row holds exactly its fault, or were made at
// build time by asn1crypto (BITNAMES_SHOW_FIXTURES).

#include <stdio.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <functional>
#include <sstream>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "der_builder.h"
#include "support/run_tool.h"

namespace {

using bitnames_test::Result;
using bitnames_test::scratch;
using bitnames_test::slurp;
using bitnames_test::spit;

// Runs `bitnames show ARGS`; standard input is `input`, or what `feed`
// writes into a pipe. A non-zero address_space limits the tool's memory.
Result run(const std::vector<std::string> &args, const std::string &input = "",
           rlim_t address_space = 0, const std::function<void(int)> &feed = nullptr) {
    bitnames_test::Invocation how;
    how.tool = BITNAMES_TOOL;
    how.args = {"show"};
    how.args.insert(how.args.end(), args.begin(), args.end());
    how.input = input;
    how.address_space = address_space;
    how.feed = feed;
    return bitnames_test::run_tool(how);
}

// ---- DER, assembled ----

using namespace der_builder;

size_t offset_of(const std::string &der, const std::string &piece) {
    const size_t at = der.find(piece);
    EXPECT_NE(at, std::string::npos);
    return at;
}

std::string fixture(const std::string &name) {
    return std::string(BITNAMES_SHOW_FIXTURES) + "/" + name;
}

// ---- what it shows ----

TEST(Show, NamesEveryFieldOfEachObjectOfABundle) {
    const Result r = run({fixture("good/bundle.pem")});
    const std::string file = fixture("good/bundle.pem");
    EXPECT_EQ(r.status, 0);
    EXPECT_EQ(r.err, "");
    const std::string ca = "CN=bitnames test CA,O=bitnames tests,C=XX";
    EXPECT_EQ(r.out,
              file +
                  " #1 (line 3): certificate, serial 1001, subject "
                  "2.5.29.15=#0c0b6e6f742061206669656c64,CN=Full example,O=bitnames tests,C=XX\n"
                  "  issuer: " +
                  ca +
                  "\n"
                  "  keyUsage (critical): Digital Signature, Certificate Sign, CRL Sign "
                  "(value 0186)\n"
                  "    note: at offset 400 in the extension keyUsage: keyCertSign set while "
                  "basicConstraints' cA is not (RFC 5280 4.2.1.3, 4.2.1.9: keyCertSign MUST NOT "
                  "be asserted unless cA is)\n"
                  "  nsCertType: SSL Server, S/MIME (value 0560)\n"
                  "  cRLDistributionPoints, point 1 URI:http://crl.example/1.crl: all reasons\n"
                  "  cRLDistributionPoints, point 2 URI:http://crl.example/2.crl: Key Compromise, "
                  "CA Compromise (value 0560)\n"
                  "  cRLDistributionPoints, point 3 URI:http://crl.example/3.crl: Superseded "
                  "(value 0308)\n"
                  "  freshestCRL, point 1 URI:http://crl.example/1.crl: Affiliation Changed "
                  "(value 0410)\n" +
                  file +
                  " #2 (line 25): certificate, serial 2002, subject CN=Version one,O=bitnames "
                  "tests,C=XX\n"
                  "  issuer: " +
                  ca + "\n  no named-bit fields\n" + file + " #3 (line 36): crl, issuer " + ca +
                  "\n"
                  "  issuingDistributionPoint URI:http://crl.example/ca.crl (critical): Key "
                  "Compromise, Certificate Hold (value 0142)\n"
                  "  freshestCRL, point 1 URI:http://crl.example/1.crl: Privilege Withdrawn "
                  "(value 0001)\n" +
                  file +
                  " #4 (line 46): request, subject CN=A request,O=bitnames tests,C=XX\n"
                  "  keyUsage (critical): Key Encipherment (value 0520)\n"
                  "  nsCertType: SSL Client (value 0780)\n");
}

TEST(Show, WritesOneJsonLinePerObject) {
    const Result r = run({"--json", "-"}, slurp(fixture("good/full.der")));
    EXPECT_EQ(r.status, 0);
    EXPECT_EQ(r.err, "");
    EXPECT_EQ(r.out,
              "{\"file\":\"-\",\"index\":1,\"kind\":\"certificate\",\"serial\":\"1001\","
              "\"subject\":\"2.5.29.15=#0c0b6e6f742061206669656c64,CN=Full example,"
              "O=bitnames tests,C=XX\","
              "\"issuer\":\"CN=bitnames test CA,O=bitnames tests,C=XX\",\"ca\":false,"
              "\"fields\":["
              "{\"field\":\"keyUsage\",\"critical\":true,\"value\":\"0186\",\"bits\":[0,5,6],"
              "\"names\":[\"digitalSignature\",\"keyCertSign\",\"cRLSign\"],"
              "\"notes\":[{\"offset\":400,\"part\":\"extension keyUsage\",\"note\":"
              "\"keyCertSign set while basicConstraints' cA is not (RFC 5280 4.2.1.3, 4.2.1.9: "
              "keyCertSign MUST NOT be asserted unless cA is)\"}]},"
              "{\"field\":\"nsCertType\",\"critical\":false,\"value\":\"0560\",\"bits\":[1,2],"
              "\"names\":[\"sslServer\",\"smime\"]},"
              "{\"field\":\"cRLDistributionPoints\",\"point\":1,\"critical\":false,"
              "\"location\":[\"URI:http://crl.example/1.crl\"],\"all_reasons\":true},"
              "{\"field\":\"cRLDistributionPoints\",\"point\":2,\"critical\":false,"
              "\"location\":[\"URI:http://crl.example/2.crl\"],\"value\":\"0560\","
              "\"bits\":[1,2],\"names\":[\"keyCompromise\",\"cACompromise\"]},"
              "{\"field\":\"cRLDistributionPoints\",\"point\":3,\"critical\":false,"
              "\"location\":[\"URI:http://crl.example/3.crl\"],\"value\":\"0308\","
              "\"bits\":[4],\"names\":[\"superseded\"]},"
              "{\"field\":\"freshestCRL\",\"point\":1,\"critical\":false,"
              "\"location\":[\"URI:http://crl.example/1.crl\"],\"value\":\"0410\","
              "\"bits\":[3],\"names\":[\"affiliationChanged\"]}]}\n");
}

// What the bits are read with: the names whole, (CA), every point with
// its location (one of all reasons first), the value, a field's notes.
TEST(Show, GivesTheContextOfTheBits) {
    const std::string ca_name = "CN=bitnames test CA,O=bitnames tests,C=XX";
    const std::string crl = "URI:http://crl.example/ca.crl";
    const struct {
        const char *file;
        std::string text;  // after "FILE #1 (line 1): "
        std::string json;  // after {"file":FILE,"line":1,"index":1,
    } cases[] = {
        {"good/ca.pem",
         "certificate (CA), serial 6001, subject " + ca_name + "\n  issuer: " + ca_name +
             "\n  keyUsage (critical): Certificate Sign, CRL Sign (value 0106)\n"
             "  cRLDistributionPoints, point 1 " +
             crl + ": all reasons\n",
         "\"kind\":\"certificate\",\"serial\":\"6001\",\"subject\":\"" + ca_name +
             "\",\"issuer\":\"" + ca_name +
             "\",\"ca\":true,\"fields\":[{\"field\":\"keyUsage\",\"critical\":true,\"value\":"
             "\"0106\",\"bits\":[5,6],\"names\":[\"keyCertSign\",\"cRLSign\"]},{\"field\":"
             "\"cRLDistributionPoints\",\"point\":1,\"critical\":false,\"location\":[\"" +
             crl + "\"],\"all_reasons\":true}]}\n"},
        {"good/crl_idp.pem",
         "crl, issuer " + ca_name + "\n  issuingDistributionPoint " + crl +
             " (critical): all reasons\n",
         "\"kind\":\"crl\",\"issuer\":\"" + ca_name +
             "\",\"fields\":[{\"field\":\"issuingDistributionPoint\",\"critical\":true,"
             "\"location\":[\"" +
             crl + "\"],\"all_reasons\":true}]}\n"},
        {"good/request.pem",
         "request, subject CN=A request,O=bitnames tests,C=XX\n"
         "  keyUsage (critical): Key Encipherment (value 0520)\n"
         "  nsCertType: SSL Client (value 0780)\n",
         "\"kind\":\"request\",\"subject\":\"CN=A request,O=bitnames tests,C=XX\",\"ca\":false,"
         "\"fields\":[{\"field\":\"keyUsage\",\"critical\":true,\"value\":\"0520\",\"bits\":[2],"
         "\"names\":[\"keyEncipherment\"]},{\"field\":\"nsCertType\",\"critical\":false,"
         "\"value\":\"0780\",\"bits\":[0],\"names\":[\"sslClient\"]}]}\n"},
        // cA unknown: no (CA), no "ca", the object's note
        {"noted/basic_constraints_twice.pem",
         "certificate, serial 6004, subject CN=Twice,O=bitnames tests,C=XX\n  issuer: " + ca_name +
             "\n  keyUsage (critical): CRL Sign (value 0102)\n"
             "  note: at offset 390 in the extension basicConstraints: an extension that appears "
             "twice (RFC 5280 4.2: an extension appears at most once)\n",
         "\"kind\":\"certificate\",\"serial\":\"6004\",\"subject\":\"CN=Twice,O=bitnames tests,"
         "C=XX\",\"issuer\":\"" +
             ca_name +
             "\",\"fields\":[{\"field\":\"keyUsage\",\"critical\":true,\"value\":\"0102\","
             "\"bits\":[6],\"names\":[\"cRLSign\"]}],\"notes\":[{\"offset\":390,\"part\":"
             "\"extension basicConstraints\",\"note\":\"an extension that appears twice (RFC "
             "5280 4.2: an extension appears at most once)\"}]}\n"},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.file);
        const std::string file = fixture(c.file);
        Result r = run({file});
        EXPECT_EQ(r.status, 0);
        EXPECT_EQ(r.out, file + " #1 (line 1): " + c.text);
        r = run({"--json", file});
        EXPECT_EQ(r.status, 0);
        EXPECT_EQ(r.out, "{\"file\":\"" + file + "\",\"line\":1,\"index\":1," + c.json);
    }
}

// Each form of location, as text and JSON write it; a point without a
// name has none.
TEST(Show, WritesEveryFormOfLocation) {
    const std::string file = fixture("good/locations.pem");
    const std::vector<std::string> names = {
        "URI:http://crl.example/a.crl",
        "DNS:crl.example",
        "email:crl@example.org",
        "IP:192.0.2.1",
        "IP:2001:db8::1",
        "DirName:CN=CRL\\, directory,C=US",
        "othername:1.3.6.1.4.1.311.20.2.3",
        "X400:#a3023000",
        "EDI:#a50da10b0c09454449207061727479",
        "RID:1.3.6.1.4.1.99999.1",
    };
    std::string text, json;
    for (size_t i = 0; i < names.size(); i++) {
        const std::string point = std::to_string(i + 1);
        text += "  cRLDistributionPoints, point " + point + " " + names[i] + ": all reasons\n";
        std::string quoted = names[i];  // a JSON string: the backslash doubled
        const size_t slash = quoted.find('\\');
        if (slash != std::string::npos) quoted.insert(slash, "\\");
        json += ",{\"field\":\"cRLDistributionPoints\",\"point\":";
        json += point;
        json += ",\"critical\":false,\"location\":[\"";
        json += quoted;
        json += "\"],\"all_reasons\":true}";
    }
    Result r = run({file});
    EXPECT_EQ(r.status, 0);
    EXPECT_NE(r.out.find(text + "  cRLDistributionPoints, point 11 URI:http://crl.example/1.crl, "
                                "URI:ldap://crl.example/: Key Compromise (value 0640)\n"
                                "  freshestCRL, point 1 RDN:CN=A\\+B+OU=CRLs: all reasons\n"
                                "  freshestCRL, point 2: all reasons\n"),
              std::string::npos)
        << r.out;
    r = run({"--json", file});
    EXPECT_NE(
        r.out.find(json + ",{\"field\":\"cRLDistributionPoints\",\"point\":11,\"critical\":false,"
                          "\"location\":[\"URI:http://crl.example/1.crl\",\"URI:ldap://"
                          "crl.example/\"],\"value\":\"0640\",\"bits\":[1],\"names\":["
                          "\"keyCompromise\"]},{\"field\":\"freshestCRL\",\"point\":1,"
                          "\"critical\":false,\"location\":[\"RDN:CN=A\\\\+B+OU=CRLs\"],"
                          "\"all_reasons\":true},{\"field\":\"freshestCRL\",\"point\":2,"
                          "\"critical\":false,\"all_reasons\":true}]}\n"),
        std::string::npos)
        << r.out;
}

// Names as RFC 4514 writes them, in the heading and in JSON: an empty one
// as "", and one that cannot be written left out, with the object's note.
TEST(Show, WritesNamesWholeOrSaysWhyNot) {
    const std::string no_value = seq(tlv(0x31, seq(tlv(0x06, hex("550403")))));
    const std::string special =
        seq(tlv(0x31, seq(tlv(0x06, hex("550403")) + tlv(0x0c, std::string("#a b,c+d\0 ", 10)))));
    const struct {
        const char *what;
        std::string subject;
        std::string heading;  // after "- #1: certificate, serial 01"
        std::string json;     // after "serial":"01"
        std::string note{};   // the object's, its text line
    } cases[] = {
        {"an empty subject", seq(""), ", subject \"\"\n",
         ",\"subject\":\"\",\"issuer\":\"CN=CA\",\"ca\":false,\"fields\":[]}\n"},
        {"escapes: a leading #, a comma, a plus, a NUL, a trailing space", special,
         ", subject CN=\\#a b\\,c\\+d\\00\\ \n",
         ",\"subject\":\"CN=\\\\#a b\\\\,c\\\\+d\\\\00\\\\ \",\"issuer\":\"CN=CA\",\"ca\":false,"
         "\"fields\":[]}\n"},
        {"an attribute without its value", no_value, "\n",
         ",\"issuer\":\"CN=CA\",\"ca\":false,\"fields\":[],\"notes\":[{\"offset\":74,\"part\":"
         "\"subject\",\"note\":\"an attribute without its value\"}]}\n",
         "  note: at offset 74 in the subject: an attribute without its value\n"},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.what);
        const std::string der = certificate_of(c.subject, "");
        Result r = run({}, der);
        EXPECT_EQ(r.status, 0);
        EXPECT_EQ(r.out, "- #1: certificate, serial 01" + c.heading +
                             "  issuer: CN=CA\n  no named-bit fields\n" + c.note);
        r = run({"--json"}, der);
        EXPECT_EQ(r.out, "{\"file\":\"-\",\"index\":1,\"kind\":\"certificate\",\"serial\":\"01\"" +
                             c.json);
    }
}

TEST(Show, ReadsEachKindInEachForm) {
    const std::string ku = key_usage("0186");  // bits 0, 5 and 6
    const std::string issuer = "  issuer: CN=CA\n";
    // a note of a field, on its line under the field's
    const auto note = [](int offset, const std::string &part, const std::string &why) {
        return "    note: at offset " + std::to_string(offset) + " in the " + part + ": " + why +
               "\n";
    };
    const std::string not_critical =
        "keyUsage not marked critical (RFC 5280 4.2.1.3: conforming CAs SHOULD mark it critical)";
    const struct {
        const char *what;
        std::string input;
        std::string out;
    } cases[] = {
        {"a certificate as DER", certificate(ku),
         "- #1: certificate, serial 01, subject CN=Test\n" + issuer +
             "  keyUsage (critical): Digital Signature, Certificate Sign, CRL Sign (value 0186)\n" +
             note(125, "extension keyUsage",
                  "keyCertSign set while basicConstraints' cA is not (RFC 5280 4.2.1.3, 4.2.1.9: "
                  "keyCertSign MUST NOT be asserted unless cA is)")},
        {"a v1 certificate: no extensions",
         signed_object(seq(tlv(0x02, hex("05")) + algorithm() + name("CA") + validity() +
                           name("Old") + public_key())),
         "- #1: certificate, serial 05, subject CN=Old\n" + issuer + "  no named-bit fields\n"},
        {"a request's extensionRequest", pem("CERTIFICATE REQUEST", request(ku)),
         "- #1 (line 1): request, subject CN=Request\n"
         "  keyUsage (critical): Digital Signature, Certificate Sign, CRL Sign (value 0186)\n"},
        {"a CRL's issuingDistributionPoint",
         pem("X509 CRL", crl(ext(issuing_point_oid(), true,
                                 seq(tlv(0xa0, tlv(0xa0, "")) + tlv(0x82, hex("ff")) +
                                     tlv(0x83, hex("0360")) + tlv(0x84, hex("ff")))))),
         "- #1 (line 1): crl, issuer CN=CA\n"
         "  issuingDistributionPoint (critical): Key Compromise, CA Compromise (value 0360)\n" +
             note(72, "extension issuingDistributionPoint",
                  "a fullName of no general name (RFC 5280 4.2.1.6: GeneralNames holds at least "
                  "one)")},
        {"a point without reasons covers them all; one whose location cannot be read has a note; "
         "one without a name, a note of RFC 5280",
         pem("CERTIFICATE", certificate(ext(crl_points_oid(), false,
                                            seq(seq(tlv(0xa0, "")) + seq(tlv(0x81, hex("0640"))) +
                                                seq(tlv(0xa2, "")))))),
         "- #1 (line 1): certificate, serial 01, subject CN=Test\n" + issuer +
             "  cRLDistributionPoints, point 1: all reasons\n" +
             note(127, "distribution point 1",
                  "a distributionPoint that is neither a fullName [0] nor a "
                  "nameRelativeToCRLIssuer [1]") +
             "  cRLDistributionPoints, point 2: Key Compromise (value 0640)\n" +
             note(131, "distribution point 2",
                  "a distribution point with neither distributionPoint nor cRLIssuer (RFC 5280 "
                  "4.2.1.13: it MUST NOT consist of only the reasons field)") +
             "  cRLDistributionPoints, point 3: all reasons\n"},
        {"the keyUsage OID inside another extension is no field",
         pem("CERTIFICATE", certificate(ext(tlv(0x06, hex("551d25")), false, seq(key_usage_oid())) +
                                        ext(tlv(0x06, hex("551d20")), false,
                                            ext(key_usage_oid(), true, hex("030205a0"))))),
         "- #1 (line 1): certificate, serial 01, subject CN=Test\n" + issuer +
             "  no named-bit fields\n"},
        {"the keyUsage OID as a name's attribute type is no field",
         pem("CERTIFICATE",
             signed_object(seq(tlv(0x02, hex("07")) + algorithm() + name("CA") + validity() +
                               seq(tlv(0x31, seq(key_usage_oid() + tlv(0x03, hex("0780"))))) +
                               public_key()))),
         "- #1 (line 1): certificate, serial 07, subject 2.5.29.15=#03020780\n" + issuer +
             "  no named-bit fields\n"},
        {"unnamed bits are noted on the line",
         pem("CERTIFICATE", certificate(key_usage("03800078", false))),
         "- #1 (line 1): certificate, serial 01, subject CN=Test\n" + issuer +
             "  keyUsage: Digital Signature (bits 17-20 are set but have no name) (value "
             "03800078)\n" +
             note(122, "extension keyUsage", not_critical)},
        {"no bit set", pem("CERTIFICATE", certificate(key_usage("00", false))),
         "- #1 (line 1): certificate, serial 01, subject CN=Test\n" + issuer +
             "  keyUsage: no named bits set (value 00)\n" +
             note(122, "extension keyUsage",
                  "no bit set (RFC 5280 4.2.1.3: when keyUsage appears, at least one of its bits "
                  "MUST be set)") +
             note(122, "extension keyUsage", not_critical)},
        {"control bytes of a name are escaped",
         pem("CERTIFICATE", certificate(key_usage("0780", false), "bad\x1b[2Jname")),
         "- #1 (line 1): certificate, serial 01, subject CN=bad\\1b[2Jname\n" + issuer +
             "  keyUsage: Digital Signature (value 0780)\n" +
             note(130, "extension keyUsage", not_critical)},
        {"a BMPString name",
         pem("CERTIFICATE",
             signed_object(
                 seq(tlv(0x02, hex("08")) + algorithm() + name("CA") + validity() +
                     seq(tlv(0x31, seq(tlv(0x06, hex("550403")) + tlv(0x1e, hex("00e9004100"
                                                                                "42"))))) +
                     public_key()))),
         "- #1 (line 1): certificate, serial 08, subject CN=\xc3\xa9"
         "AB\n" +
             issuer + "  no named-bit fields\n"},
        {"PEM read laxly: CRLF, blanks, long lines, text around",
         "text before\r\n  \r\n-----BEGIN CERTIFICATE-----  \r\n" +
             base64(certificate(key_usage("0780", false))) +
             "\r\n\r\n-----END CERTIFICATE-----\r\n"
             "text after\n",
         "- #1 (line 3): certificate, serial 01, subject CN=Test\n" + issuer +
             "  keyUsage: Digital Signature (value 0780)\n" +
             note(122, "extension keyUsage", not_critical)},
        {"BER lengths and a serial not in its shortest form are read, with their notes in the "
         "order met",
         signed_object(seq(tlv(0xa0, tlv(0x02, hex("02"))) + tlv(0x02, hex("0001")) + algorithm() +
                           name("CA") + hex("3081") + validity().substr(1) + name("Test") +
                           public_key())),
         "- #1: certificate, serial 0001, subject CN=Test\n" + issuer +
             "  no named-bit fields\n"
             "  note: at offset 43: a length below 128 in the long form (X.690 10.1: DER writes a "
             "length in the fewest octets)\n"
             "  note: at offset 9: an INTEGER not in its shortest form (X.690 8.3.2: its first "
             "nine "
             "bits are neither all zero nor all one)\n"},
        {"blocks of other labels are passed over, unread",
         "-----BEGIN PRIVATE KEY-----\n!!!! not base64 at all\n-----END PRIVATE KEY-----\n" +
             pem("CERTIFICATE", certificate("")),
         "- #1 (line 4): certificate, serial 01, subject CN=Test\n" + issuer +
             "  no named-bit fields\n"},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.what);
        const Result r = run({}, c.input);
        EXPECT_EQ(r.status, 0);
        EXPECT_EQ(r.err, "");
        EXPECT_EQ(r.out, c.out);
    }
}

// The heading names the subject whole, its last RDN first wherever the
// common name stands, a multi-valued RDN's attributes in the order written.
TEST(Show, TheHeadingNamesTheWholeSubjectLastRdnFirst) {
    const auto attribute = [](const char *type, const std::string &value) {
        return seq(tlv(0x06, hex(type)) + tlv(0x0c, value));
    };
    const std::string cn = attribute("550403", "Leaf"), o = attribute("55040a", "Org"),
                      ou = attribute("55040b", "Unit"), c = attribute("550406", "US");
    const struct {
        const char *what;
        std::string subject;
        const char *shown;
    } cases[] = {
        {"a common name last", seq(tlv(0x31, c) + tlv(0x31, o) + tlv(0x31, cn)),
         "CN=Leaf,O=Org,C=US"},
        {"a common name first", seq(tlv(0x31, cn) + tlv(0x31, o)), "O=Org,CN=Leaf"},
        {"a common name second in a multi-valued RDN", seq(tlv(0x31, o + cn) + tlv(0x31, c)),
         "C=US,O=Org+CN=Leaf"},
        {"no common name", seq(tlv(0x31, c) + tlv(0x31, o) + tlv(0x31, ou)), "OU=Unit,O=Org,C=US"},
        {"no common name, the last RDN multi-valued", seq(tlv(0x31, c) + tlv(0x31, o + ou)),
         "O=Org+OU=Unit,C=US"},
    };
    for (const auto &row : cases) {
        SCOPED_TRACE(row.what);
        const Result r = run({}, certificate_of(row.subject, ""));
        EXPECT_EQ(r.status, 0);
        EXPECT_EQ(r.err, "");
        EXPECT_EQ(r.out, "- #1: certificate, serial 01, subject " + std::string(row.shown) +
                             "\n  issuer: CN=CA\n  no named-bit fields\n");
    }
}

// Each field lists its own set bits alone: a value shorter than the one
// shown before it keeps none of that one's bits.
TEST(Show, EachFieldListsItsOwnBitsAlone) {
    const struct {
        const char *value;  // keyUsage's content octets
        const char *shown;
    } objects[] = {
        {"078080", "Digital Signature, Decipher Only (value 078080)"},
        {"0780", "Digital Signature (value 0780)"},
        {"00", "no named bits set (value 00)"},
        {"078080", "Digital Signature, Decipher Only (value 078080)"},
        {"06c0", "Digital Signature, Content Commitment (value 06c0)"},
        {"0780", "Digital Signature (value 0780)"},
    };
    std::string input, expected;
    for (const auto &o : objects) {
        input += certificate(key_usage(o.value, false));
        expected += std::string("  keyUsage: ") + o.shown + "\n";
    }
    const Result r = run({}, input);
    EXPECT_EQ(r.status, 0);
    EXPECT_EQ(r.err, "");
    // the field lines alone, without the headings and the notes of RFC 5280
    std::string fields;
    std::istringstream lines(r.out);
    for (std::string line; std::getline(lines, line);) {
        if (line.rfind("  keyUsage: ", 0) == 0) fields += line + "\n";
    }
    EXPECT_EQ(fields, expected);
}

// ---- what it refuses ----

TEST(Show, RefusesBadInputWithItsReasonAndGoesOn) {
    const std::string good = certificate(key_usage("0780", false));
    const std::string unclosed = hex("3080") + algorithm();
    const std::string long_short = hex("30817f") + std::string(0x7f, '\0');
    const std::string inner_indefinite = certificate(
        ext(cert_type_oid(), false, hex("2380") + tlv(0x03, hex("0780")) + hex("0000")));
    // point 1 is good, point 2 has its reasons before its name
    const std::string reasons_first = certificate(
        ext(crl_points_oid(), false,
            seq(seq(tlv(0x81, hex("0780"))) + seq(tlv(0x81, hex("0780")) + tlv(0xa0, "")))));
    const std::string reasons_first_offset = std::to_string(offset_of(reasons_first, hex("a000")));
    const std::string inner_indefinite_offset =
        std::to_string(offset_of(inner_indefinite, hex("2380")));
    const std::string heading = "- #1: certificate, serial 01, subject CN=Test\n  issuer: CN=CA\n";
    const std::string twice =
        "an extension that appears twice (RFC 5280 4.2: an extension appears at most once)";
    const std::string twice_offset = std::to_string(
        offset_of(certificate(key_usage("0780") + key_usage("0780")), key_usage("0780")) +
        key_usage("0780").size());
    const struct {
        const char *what;
        std::string input;
        std::string err;    // after "bitnames: -"; the status is 2
        std::string out{};  // the object, shown with its field's error; "" for none
    } cases[] = {
        {"an empty file", "", ": the file is empty"},
        {"no block at all", "just some text\n",
         ": no certificate, request, CRL or timestamp response"},
        {"only other labels",
         "-----BEGIN PRIVATE KEY-----\nAAAA\n-----END PRIVATE KEY-----\n"
         "-----BEGIN DH PARAMETERS-----\nAAAA\n-----END DH PARAMETERS-----\n",
         ": no certificate, request, CRL or timestamp response (passed over: PRIVATE KEY, DH "
         "PARAMETERS)"},
        {"a block cut short", "-----BEGIN CERTIFICATE-----\n" + base64(good) + "\n",
         ":1: object 1: the block has no END line"},
        {"control bytes of a label are escaped",
         "-----BEGIN \x1b[2J-----\nAAAA\n-----END \x1b[2J-----\n",
         ": no certificate, request, CRL or timestamp response (passed over: \\x1b[2J)"},
        {"an END line of another label",
         "-----BEGIN CERTIFICATE-----\n" + base64(good) + "\n-----END X509 CRL-----\n",
         ":1: object 1: the END line's label is \"X509 CRL\", not \"CERTIFICATE\""},
        {"a character outside base64",
         "-----BEGIN CERTIFICATE-----\nMII!\n-----END CERTIFICATE-----\n",
         ":1: object 1: '!' is not a base64 character (line 2)"},
        {"padding in the middle", "-----BEGIN CERTIFICATE-----\nMI=I\n-----END CERTIFICATE-----\n",
         ":1: object 1: base64 text after the padding (line 2)"},
        {"padding bits not zero", "-----BEGIN CERTIFICATE-----\nMIJ=\n-----END CERTIFICATE-----\n",
         ":1: object 1: the bits after the last octet are not zero (line 2)"},
        {"no padding", "-----BEGIN CERTIFICATE-----\nMII\n-----END CERTIFICATE-----\n",
         ":1: object 1: the base64 text stops inside a quantum"},
        {"an empty block", "-----BEGIN CERTIFICATE-----\n-----END CERTIFICATE-----\n",
         ":1: object 1: the block is empty"},
        {"an indefinite length never closed, deep inside",
         signed_object(seq(tlv(0x02, hex("01")) + unclosed)),
         ": object 1: at offset " + std::to_string(4 + 3) +
             ": an indefinite length with no end-of-contents octets"},
        {"a length in the long form below 128 is read, an end-of-contents marker in it is not: "
         "the refusal, then the note",
         seq(long_short),
         ": object 1: at offset 6: an end-of-contents marker\nbitnames: -: object 1: note: at "
         "offset 3: a length below 128 in the long form (X.690 10.1: DER writes a length in the "
         "fewest octets)"},
        {"a length past its parent", seq(hex("3005") + hex("0500")),
         ": object 1: at offset 2: a length past the end of what holds it"},
        {"none of the kinds", seq(tlv(0x02, hex("01")) + tlv(0x02, hex("01"))),
         ": object 1: at offset 0: none of a certificate, a request and a CRL"},
        {"a label that is not the structure", pem("CERTIFICATE", crl("")),
         ":1: object 1: the label says CERTIFICATE but this is crl"},
        {"a SEQUENCE in the primitive form", seq(hex("1000")),
         ": object 1: at offset 2: a SEQUENCE or SET in the primitive form"},
        {"an extension twice: its field", certificate(key_usage("0780") + key_usage("0780")),
         ": object 1: keyUsage: " + twice + " (at offset " + twice_offset + ")",
         heading + "  keyUsage (critical): cannot be read: " + twice + " (at offset " +
             twice_offset + ")\n"},
        {"a constructed BIT STRING inside an extension's value", inner_indefinite,
         ": object 1: nsCertType: a string or simple type in the constructed form (at offset " +
             inner_indefinite_offset + ")",
         heading +
             "  nsCertType: cannot be read: a string or simple type in the constructed form "
             "(at offset " +
             inner_indefinite_offset +
             ")\n"
             "  note: at offset " +
             inner_indefinite_offset +
             " in the extension nsCertType: an indefinite length (X.690 10.1: DER writes every "
             "length in the definite form)\n"},
        {"a bad distribution point: the extension's error, none of its points", reasons_first,
         ": object 1: cRLDistributionPoints: a distribution point with elements out of place (at "
         "offset " +
             reasons_first_offset + ")",
         heading +
             "  cRLDistributionPoints: cannot be read: a distribution point with elements "
             "out of place (at offset " +
             reasons_first_offset + ")\n"},
        {"a dash inside a line of base64",
         "-----BEGIN CERTIFICATE-----\nMIIB-----END CERTIFICATE-----\n",
         ":1: object 1: '-' is not a base64 character (line 2)"},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.what);
        const Result r = run({}, c.input);
        EXPECT_EQ(r.status, 2);
        EXPECT_EQ(r.err, "bitnames: -" + c.err + "\n");
        EXPECT_EQ(r.out, c.out);
    }
}

// A block whose label names another kind than its structure is refused,
// naming both, and the block after it is read.
TEST(Show, ABlockOfAnotherKindThanItsLabelIsRefused) {
    const std::string next = pem("CERTIFICATE", certificate(""));
    const struct {
        const char *label;
        std::string der;
        const char *kind;  // as the message names it
    } cases[] = {
        {"CERTIFICATE", request(""), "request"},
        {"CERTIFICATE", pkcs7(certificate("")), "PKCS #7"},
        {"X509 CRL", certificate(""), "certificate"},
        {"CERTIFICATE REQUEST", crl(""), "crl"},
        {"CERTIFICATE REQUEST", certificate(""), "certificate"},
        {"NEW CERTIFICATE REQUEST", crl(""), "crl"},
        {"PKCS7", certificate(""), "certificate"},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.label + std::string(" holding a ") + c.kind);
        const std::string block = pem(c.label, c.der);
        const Result r = run({}, block + next);
        EXPECT_EQ(r.status, 2);
        EXPECT_EQ(r.err, "bitnames: -:1: object 1: the label says " + std::string(c.label) +
                             " but this is " + c.kind + "\n");
        EXPECT_EQ(r.out, "- #2 (line " +
                             std::to_string(std::count(block.begin(), block.end(), '\n') + 1) +
                             "): certificate, serial 01, subject CN=Test\n  issuer: CN=CA\n"
                             "  no named-bit fields\n");
    }
}

// An empty RDN is no refusal: the object is read (the reading test checks
// the note's offset, 150 and 599, as `dumpasn1 bad/empty_rdn.der` and
// `dumpasn1 bad/empty_rdn_p7b.der` print the SET).
TEST(Show, AnEmptyRdnIsReadNotRefused) {
    for (const char *file : {"bad/empty_rdn.der", "bad/empty_rdn_p7b.der"}) {
        SCOPED_TRACE(file);
        const Result r = run({fixture(file)});
        EXPECT_EQ(r.status, 0);
        EXPECT_EQ(r.err, "");
        EXPECT_NE(r.out.find("certificate, serial 4007"), std::string::npos);
    }
}

// ---- notes ----

// A certificate of the pieces given, the others certificate_of's.
struct Certificate {
    std::string version = tlv(0xa0, tlv(0x02, hex("02")));
    std::string serial = tlv(0x02, hex("01"));
    std::string issuer = name("CA");
    std::string validity = der_builder::validity();
    std::string subject = name("Test");
    std::string extensions;  // Extension elements; none leaves Extensions out
    std::string der() const {
        return signed_object(seq(version + serial + algorithm() + issuer + validity + subject +
                                 public_key() +
                                 (extensions.empty() ? "" : tlv(0xa3, seq(extensions)))));
    }
};

std::string rdn(const std::string &common_name) {
    return tlv(0x31, seq(tlv(0x06, hex("550403")) + tlv(0x0c, common_name)));
}

// A SEQUENCE written again with an indefinite length.
std::string indefinite(const std::string &sequence) {
    const auto first = static_cast<unsigned char>(sequence[1]);
    const size_t header = 2 + (first > 0x80 ? first - 0x80 : 0);
    return hex("3080") + sequence.substr(header) + hex("0000");
}

size_t lines(const std::string &text) {
    return static_cast<size_t>(std::count(text.begin(), text.end(), '\n'));
}

// "at offset O in the PART: WHY", as messages and note lines say it.
std::string at_place(size_t offset, const std::string &part, const std::string &why) {
    return "at offset " + std::to_string(offset) + (part.empty() ? "" : " in the " + part) + ": " +
           why;
}

// {"offset":O,"part":P,"note":WHY}, no part when there is none.
std::string json_note(size_t offset, const std::string &part, const std::string &why) {
    return "{\"offset\":" + std::to_string(offset) +
           (part.empty() ? "" : ",\"part\":\"" + part + "\"") + ",\"note\":\"" + why + "\"}";
}

bool ends_with(const std::string &text, const std::string &end) {
    return text.size() >= end.size() &&
           text.compare(text.size() - end.size(), end.size(), end) == 0;
}

const char kLongForm[] =
    "a length below 128 in the long form (X.690 10.1: DER writes a length in the fewest octets)";
const char kTwice[] =
    "an extension that appears twice (RFC 5280 4.2: an extension appears at most once)";
const char kNotShortest[] =
    "an INTEGER not in its shortest form (X.690 8.3.2: its first nine bits are neither all zero "
    "nor all one)";
const char kNotCritical[] =
    "keyUsage not marked critical (RFC 5280 4.2.1.3: conforming CAs SHOULD mark it critical)";
const char kIndefinite[] =
    "an indefinite length (X.690 10.1: DER writes every length in the definite form)";
const char kStrayEnd[] =
    "an END line with no BEGIN line (RFC 7468 2: an END line closes the block its BEGIN line "
    "opens)";
const char kNotText[] =
    "bytes that are not text between PEM blocks (text is UTF-8 without control characters other "
    "than tab, CR and LF)";
const char kAmongText[] =
    "a DER object among PEM blocks or text (RFC 7468 2: a PEM file holds its objects as base64 "
    "blocks)";

// Each kind of note is shown after the object's fields, at the faulty
// element's first octet and in its part, in text and in JSON, the status
// staying 0; under --strict the object is refused with the note as its
// reason (status 2, its message, and a JSON error line).
TEST(Show, EachNoteWithItsObjectAndEachRefusedUnderStrict) {
    const std::string empty_set = tlv(0x31, "");
    const std::string ku = tlv(0x04, tlv(0x03, hex("0780")));
    const std::string key_identifier = ext(tlv(0x06, hex("551d0e")), false, tlv(0x04, "\x01"));
    const std::string utc_minutes = tlv(0x17, "2501010000Z");
    const std::string generalized_zero = tlv(0x18, "20500101000000.10Z");
    const std::string ber_bits = hex("03810207") + hex("80");
    const auto with = [](const std::function<void(Certificate &)> &change) {
        Certificate c;
        change(c);
        return c.der();
    };
    const std::string heading = "- #1: certificate, serial 01, subject CN=Test\n  issuer: CN=CA\n";
    const std::string none = "  no named-bit fields\n";
    const std::string plain = certificate("");
    const struct {
        const char *what;
        std::string der;
        std::string piece;  // the note is at its first octet in der, plus delta
        size_t delta;
        std::string part;
        std::string note;
        std::string shown;     // the heading and the fields
        std::string before{};  // text before the object
    } cases[] = {
        {"an empty RDN in the subject",
         with([&](Certificate &c) { c.subject = seq(empty_set + rdn("Test")); }),
         seq(empty_set + rdn("Test")), 2, "subject",
         "an empty RDN (RFC 5280 4.1.2.4: an RDN has at least one attribute)",
         // nothing between its separators, as RFC 4514 writes an empty RDN
         "- #1: certificate, serial 01, subject CN=Test,\n  issuer: CN=CA\n" + none},
        {"an empty RDN in the issuer",
         with([&](Certificate &c) { c.issuer = seq(rdn("CA") + empty_set); }),
         seq(rdn("CA") + empty_set), 2 + rdn("CA").size(), "issuer",
         "an empty RDN (RFC 5280 4.1.2.4: an RDN has at least one attribute)",
         "- #1: certificate, serial 01, subject CN=Test\n  issuer: ,CN=CA\n" + none},
        {"a BOOLEAN 01 as keyUsage's criticality, read as TRUE", with([&](Certificate &c) {
             c.extensions = seq(key_usage_oid() + tlv(0x01, hex("01")) + ku);
         }),
         key_usage_oid() + tlv(0x01, hex("01")), key_usage_oid().size(), "extension keyUsage",
         "a BOOLEAN other than 00 and ff, read as TRUE (X.690 8.2.2; DER writes TRUE as ff, 11.1)",
         heading + "  keyUsage (critical): Digital Signature (value 0780)\n"},
        {"an explicit FALSE as keyUsage's criticality", with([&](Certificate &c) {
             c.extensions = seq(key_usage_oid() + tlv(0x01, hex("00")) + ku);
         }),
         key_usage_oid() + tlv(0x01, hex("00")), key_usage_oid().size(), "extension keyUsage",
         "a DEFAULT value encoded: FALSE (X.690 11.5: DER leaves out a value equal to its "
         "DEFAULT)",
         heading + "  keyUsage: Digital Signature (value 0780)\n    note: " +
             at_place(125, "extension keyUsage", kNotCritical) + "\n"},
        {"version v1 written out",
         with([&](Certificate &c) { c.version = tlv(0xa0, tlv(0x02, hex("00"))); }),
         tlv(0xa0, tlv(0x02, hex("00"))), 0, "",
         "a DEFAULT value encoded: version v1 (X.690 11.5: DER leaves out a value equal to its "
         "DEFAULT)",
         heading + none},
        {"a serial number with a needless 00",
         with([&](Certificate &c) { c.serial = tlv(0x02, hex("0001")); }), tlv(0x02, hex("0001")),
         0, "", kNotShortest,
         "- #1: certificate, serial 0001, subject CN=Test\n  issuer: CN=CA\n" + none},
        {"an empty serial number", with([&](Certificate &c) { c.serial = tlv(0x02, ""); }),
         tlv(0x02, "") + algorithm(), 0, "",
         "an INTEGER with no content (X.690 8.3.1: an INTEGER has at least one octet)",
         "- #1: certificate, serial (empty), subject CN=Test\n  issuer: CN=CA\n" + none},
        {"an extension not read, twice: the second",
         with([&](Certificate &c) { c.extensions = key_identifier + key_identifier; }),
         key_identifier + key_identifier, key_identifier.size(), "extension 2", kTwice,
         heading + none},
        {"a UTCTime without its seconds",
         with([&](Certificate &c) { c.validity = seq(utc_minutes + tlv(0x17, "350101000000Z")); }),
         utc_minutes, 0, "validity", "a UTCTime not in its DER form (X.690 11.8: YYMMDDHHMMSSZ)",
         heading + none},
        {"a GeneralizedTime whose fraction ends in 0", with([&](Certificate &c) {
             c.validity = seq(tlv(0x17, "250101000000Z") + generalized_zero);
         }),
         generalized_zero, 0, "validity",
         "a GeneralizedTime not in its DER form (X.690 11.7: YYYYMMDDHHMMSS, a fraction without "
         "trailing zeros, Z)",
         heading + none},
        {"a length below 128 in the long form",
         with([&](Certificate &c) { c.subject = hex("3081") + name("Test").substr(1); }),
         hex("3081") + name("Test").substr(1), 0, "", kLongForm, heading + none},
        {"a length with a leading zero octet",
         with([&](Certificate &c) { c.validity = hex("308200") + validity().substr(1); }),
         hex("308200") + validity().substr(1), 0, "",
         "a length with a leading zero octet (X.690 10.1: DER writes a length in the fewest "
         "octets)",
         heading + none},
        {"an indefinite length", indefinite(plain), hex("3080"), 0, "", kIndefinite,
         heading + none},
        {"a BER length inside keyUsage's value: the object's note",
         certificate(ext(key_usage_oid(), true, ber_bits)), ber_bits, 0, "extension keyUsage",
         kLongForm, heading + "  keyUsage (critical): Digital Signature (value 0780)\n"},
        {"a DER object among text", plain, plain, 0, "", kAmongText,
         "- #1 (line 2): certificate, serial 01, subject CN=Test\n  issuer: CN=CA\n" + none,
         "text\n"},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.what);
        const std::string input = c.before + c.der;
        const size_t offset = offset_of(c.der, c.piece) + c.delta;
        const std::string place = at_place(offset, c.part, c.note);
        Result r = run({}, input);
        EXPECT_EQ(r.status, 0);
        EXPECT_EQ(r.err, "");
        EXPECT_EQ(r.out, c.shown + "  note: " + place + "\n");
        r = run({"--json"}, input);
        EXPECT_EQ(r.status, 0);
        EXPECT_EQ(r.err, "");
        EXPECT_TRUE(ends_with(r.out, "],\"notes\":[" + json_note(offset, c.part, c.note) + "]}\n"))
            << r.out;
        // the place of the message; a DER object among text has its line
        const std::string at =
            c.before.empty()
                ? "bitnames: -: object 1: "
                : "bitnames: -:" + std::to_string(lines(c.before) + 1) + ": object 1: ";
        r = run({"--strict"}, input);
        EXPECT_EQ(r.status, 2);
        EXPECT_EQ(r.err, at + place + "\n");
        EXPECT_EQ(r.out, "");
        r = run({"--strict", "--json"}, input);
        EXPECT_EQ(r.status, 2);
        EXPECT_EQ(r.out, "{\"file\":\"-\",\"index\":1,\"error\":\"" + place + "\"}\n");
    }
}

// Eight notes are kept; past them, how many more there were.
TEST(Show, NotesPastEightAreCounted) {
    const std::string key_identifier = ext(tlv(0x06, hex("551d0e")), false, tlv(0x04, "\x01"));
    // a certificate of the extension `times` over, and its eight notes
    // shown, in text and in JSON
    const auto repeated = [&](int times, std::string &text, std::string &json) {
        std::string extensions;
        for (int i = 0; i < times; i++) extensions += key_identifier;
        std::string der = certificate(extensions);
        const size_t first = offset_of(der, key_identifier);
        text =
            "- #1: certificate, serial 01, subject CN=Test\n  issuer: CN=CA\n  no named-bit "
            "fields\n";
        json = ",\"notes\":[";
        for (size_t i = 1; i <= 8; i++) {
            const size_t offset = first + i * key_identifier.size();
            const std::string part = "extension " + std::to_string(i + 1);
            text += "  note: " + at_place(offset, part, kTwice) + "\n";
            json += (i > 1 ? "," : "") + json_note(offset, part, kTwice);
        }
        return der;
    };
    std::string text, json;
    const std::string ten = repeated(10, text, json);
    Result r = run({}, ten);
    EXPECT_EQ(r.status, 0);
    EXPECT_EQ(r.out, text + "  note: and 1 more note\n");
    r = run({"--json"}, ten);
    EXPECT_TRUE(ends_with(r.out, json + "],\"more_notes\":1}\n")) << r.out;
    const std::string twelve = repeated(12, text, json);
    r = run({}, twelve);
    EXPECT_EQ(r.out, text + "  note: and 3 more notes\n");
    r = run({"--json"}, twelve);
    EXPECT_TRUE(ends_with(r.out, json + "],\"more_notes\":3}\n")) << r.out;
}

// A field keeps four notes and counts the others, in text and in JSON.
TEST(Show, AFieldsNotesPastFourAreCounted) {
    // encipherOnly alone, not critical, and six purposes none of whose key
    // usages is set: eight notes
    std::string purposes;
    for (const char *last : {"01", "02", "03", "04", "08", "09"}) {
        purposes += tlv(0x06, hex("2b060105050703") + hex(last));
    }
    const std::string der =
        certificate(key_usage("0001", false) + ext(tlv(0x06, hex("551d25")), false, seq(purposes)));
    Result r = run({}, der);
    EXPECT_EQ(r.status, 0);
    const std::string line = "  keyUsage: Encipher Only (value 0001)\n";
    const size_t at = r.out.find(line);
    ASSERT_NE(at, std::string::npos) << r.out;
    const std::string notes = r.out.substr(at + line.size());
    EXPECT_EQ(std::count(notes.begin(), notes.end(), '\n'), 5) << notes;
    EXPECT_TRUE(ends_with(notes, "    note: and 4 more notes\n")) << notes;
    r = run({"--json"}, der);
    EXPECT_TRUE(ends_with(r.out, "\"}],\"more_notes\":4}]}\n")) << r.out;
}

// A note about a PKCS #7 (its indefinite length) goes on each of its
// members, the only objects shown of it.
TEST(Show, APkcs7sNoteGoesOnEachMember) {
    const std::string one = certificate("", "One"), two = certificate("", "Two");
    const std::string input = indefinite(pkcs7(one + two));
    const std::string note = "  note: " + at_place(0, "", kIndefinite) + "\n";
    const Result r = run({}, input);
    EXPECT_EQ(r.status, 0);
    EXPECT_EQ(r.err, "");
    EXPECT_EQ(r.out,
              "- #1: certificate, serial 01, subject CN=One\n  issuer: CN=CA\n"
              "  no named-bit fields\n" +
                  note +
                  "- #2: certificate, serial 01, subject CN=Two\n  issuer: CN=CA\n"
                  "  no named-bit fields\n" +
                  note);
}

// A refused object's notes follow its refusal, as notes of its place, the
// status being the refusal's; under --strict its first note is the reason.
TEST(Show, ARefusedObjectsNotesFollowItsRefusal) {
    const std::string tbs =
        seq(tlv(0xa0, tlv(0x02, hex("02"))) + tlv(0x02, hex("0001")) + algorithm() + name("CA") +
            validity() + name("Test") + public_key());
    const std::string input = seq(tbs + tlv(0x03, hex("00")));  // no signature algorithm
    const std::string failure =
        at_place(offset_of(input, tbs) + tbs.size(), "", "no signature algorithm");
    const size_t serial = offset_of(input, tlv(0x02, hex("0001")));
    const std::string note = at_place(serial, "", kNotShortest);
    Result r = run({}, input);
    EXPECT_EQ(r.status, 2);
    EXPECT_EQ(r.out, "");
    EXPECT_EQ(r.err, "bitnames: -: object 1: " + failure +
                         "\nbitnames: -: object 1: note: " + note + "\n");
    r = run({"--json"}, input);
    EXPECT_EQ(r.status, 2);
    EXPECT_EQ(r.out, "{\"file\":\"-\",\"index\":1,\"error\":\"" + failure + "\",\"notes\":[" +
                         json_note(serial, "", kNotShortest) + "]}\n");
    r = run({"--strict", "--json"}, input);
    EXPECT_EQ(r.status, 2);
    EXPECT_EQ(r.err, "bitnames: -: object 1: " + note + "\n");
    EXPECT_EQ(r.out, "{\"file\":\"-\",\"index\":1,\"error\":\"" + note + "\"}\n");
}

// Notes about the file, not about an object: on standard error with the
// line, status 0, and in JSON a line of their own with no index. Under
// --strict they are bad input.
TEST(Show, NotesAboutTheFileAndUnderStrictErrors) {
    const std::string der = certificate(key_usage("0780"));
    const std::string block = pem("CERTIFICATE", der);
    const std::string fields =
        "  issuer: CN=CA\n  keyUsage (critical): Digital Signature (value 0780)\n";
    // the object's JSON after "file", and "line" for a PEM block
    const std::string object_json =
        "\"index\":1,\"kind\":\"certificate\",\"serial\":\"01\",\"subject\":"
        "\"CN=Test\",\"issuer\":\"CN=CA\",\"ca\":false,\"fields\":[{\"field\":\"keyUsage\","
        "\"critical\":true,\"value\":\"0780\",\"bits\":[0],\"names\":[\"digitalSignature\"]}]}\n";
    const struct {
        const char *what;
        std::string input;
        unsigned long line;
        const char *note;
        std::string shown;          // the objects' text; JSON's object line comes after the note's
        unsigned long object_line;  // its BEGIN line; 0 for none
        bool object_first = false;
    } cases[] = {
        {"an END line with no BEGIN line", "text\n-----END CERTIFICATE-----\n" + block, 2,
         kStrayEnd, "- #1 (line 3): certificate, serial 01, subject CN=Test\n" + fields, 3},
        {"bytes that are not text", "\x01\n" + block, 1, kNotText,
         "- #1 (line 2): certificate, serial 01, subject CN=Test\n" + fields, 2},
        {"bytes after a DER file's object", der + hex("00"), 1 + lines(der), kNotText,
         "- #1: certificate, serial 01, subject CN=Test\n" + fields, 0, true},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.what);
        const std::string line = std::to_string(c.line);
        const std::string json_line =
            "{\"file\":\"-\",\"line\":" + line + ",\"note\":\"" + c.note + "\"}\n";
        const std::string json_object =
            "{\"file\":\"-\"," +
            (c.object_line > 0 ? "\"line\":" + std::to_string(c.object_line) + "," : "") +
            object_json;
        Result r = run({}, c.input);
        EXPECT_EQ(r.status, 0);
        EXPECT_EQ(r.err, "bitnames: -:" + line + ": note: " + c.note + "\n");
        EXPECT_EQ(r.out, c.shown);
        r = run({"--json"}, c.input);
        EXPECT_EQ(r.status, 0);
        EXPECT_EQ(r.out, c.object_first ? json_object + json_line : json_line + json_object);
        r = run({"--strict"}, c.input);
        EXPECT_EQ(r.status, 2);
        EXPECT_EQ(r.err, "bitnames: -:" + line + ": " + c.note + "\n");
        EXPECT_EQ(r.out, c.shown);
        r = run({"--strict", "--json"}, c.input);
        const std::string error_line =
            "{\"file\":\"-\",\"line\":" + line + ",\"error\":\"" + c.note + "\"}\n";
        EXPECT_EQ(r.out, c.object_first ? json_object + error_line : error_line + json_object);
    }
    // a file of notes alone holds nothing to show
    const Result r = run({}, "-----END CERTIFICATE-----\n");
    EXPECT_EQ(r.status, 2);
    EXPECT_EQ(r.err, "bitnames: -:1: note: " + std::string(kStrayEnd) +
                         "\nbitnames: -: no certificate, request, CRL or timestamp response\n");
}

// Shapes people produce, in which no object may be lost: each is shown or
// refused, with the status that says so.
TEST(Show, NothingIsLost) {
    const std::string one = certificate("", "One"), two = certificate("", "Two");
    const std::string p1 = pem("CERTIFICATE", one), p2 = pem("CERTIFICATE", two);
    const auto shown = [](int index, size_t line, const std::string &cn) {
        return "- #" + std::to_string(index) + " (line " + std::to_string(line) +
               "): certificate, serial 01, subject CN=" + cn +
               "\n  issuer: CN=CA\n  no named-bit fields\n";
    };
    const size_t n1 = lines(p1);
    const struct {
        const char *what;
        std::string input;
        std::string out;
        std::string err{};
        int status = 0;
    } cases[] = {
        {"a byte-order mark before the first block", "\xef\xbb\xbf" + p1, shown(1, 1, "One")},
        {"a byte-order mark before a DER file", "\xef\xbb\xbf" + one,
         "- #1: certificate, serial 01, subject CN=One\n  issuer: CN=CA\n  no named-bit fields\n"},
        {"text before a BEGIN line on its line", "junk" + p1, shown(1, 1, "One")},
        {"two files catted, the first without its last line feed", p1.substr(0, p1.size() - 1) + p2,
         shown(1, 1, "One") + shown(2, n1, "Two")},
        {"a DER certificate between PEM blocks", p1 + one + p2,
         shown(1, 1, "One") + shown(2, n1 + 1, "One") + "  note: " + at_place(0, "", kAmongText) +
             "\n" + shown(3, n1 + 1 + lines(one), "Two")},
        {"a block without its END line, then a good one",
         "-----BEGIN CERTIFICATE-----\n" + base64(one) + "\n" + p2, shown(2, 3, "Two"),
         "bitnames: -:1: object 1: the block has no END line before the next BEGIN line\n", 2},
        {"a first line 0", "0\n" + p1, shown(1, 2, "One")},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.what);
        const Result r = run({}, c.input);
        EXPECT_EQ(r.status, c.status);
        EXPECT_EQ(r.err, c.err);
        EXPECT_EQ(r.out, c.out);
    }
}

TEST(Show, ABadFieldLeavesTheOthersAndABadObjectTheNextOnes) {
    const std::string bad_value =
        certificate(key_usage("0781") + ext(cert_type_oid(), false, tlv(0x03, hex("0104"))));
    const std::string first = pem("CERTIFICATE", bad_value);
    const std::string input = first +
                              "-----BEGIN CERTIFICATE-----\nMII!\n-----END CERTIFICATE-----\n" +
                              pem("CERTIFICATE", certificate(key_usage("0520")));
    const auto line = [&](size_t after) {
        return std::to_string(static_cast<size_t>(std::count(first.begin(), first.end(), '\n')) +
                              after);
    };
    const std::string bits_offset = std::to_string(offset_of(bad_value, tlv(0x03, hex("0781"))));
    const Result human = run({}, input);
    EXPECT_EQ(human.status, 2);
    EXPECT_EQ(human.err,
              "bitnames: -:1: object 1: keyUsage: the 7 unused bits are not zero\n"
              "bitnames: -:" +
                  line(1) + ": object 2: '!' is not a base64 character (line " + line(2) + ")\n");
    EXPECT_EQ(human.out,
              "- #1 (line 1): certificate, serial 01, subject CN=Test\n  issuer: CN=CA\n"
              "  keyUsage (critical): cannot be read: the 7 unused bits are not zero (value "
              "0781)\n"
              "  nsCertType: SSL CA (value 0104)\n"
              "- #3 (line " +
                  line(4) +
                  "): certificate, serial 01, subject CN=Test\n  issuer: CN=CA\n"
                  "  keyUsage (critical): Key Encipherment (value 0520)\n");
    const Result json = run({"--json"}, input);
    EXPECT_EQ(json.status, 2);
    EXPECT_EQ(json.err, human.err);
    EXPECT_EQ(json.out,
              "{\"file\":\"-\",\"line\":1,\"index\":1,\"kind\":\"certificate\",\"serial\":\"01\","
              "\"subject\":\"CN=Test\",\"issuer\":\"CN=CA\",\"ca\":false,\"fields\":["
              "{\"field\":\"keyUsage\",\"critical\":true,\"value\":\"0781\","
              "\"error\":\"the 7 unused bits are not zero\",\"offset\":" +
                  bits_offset +
                  "},{\"field\":\"nsCertType\","
                  "\"critical\":false,\"value\":\"0104\",\"bits\":[5],\"names\":[\"sslCA\"]}]}\n"
                  "{\"file\":\"-\",\"index\":2,\"error\":\"'!' is not a base64 character (line " +
                  line(2) +
                  ")\"}\n"
                  "{\"file\":\"-\",\"line\":" +
                  line(4) +
                  ",\"index\":3,\"kind\":\"certificate\",\"serial\":\"01\","
                  "\"subject\":\"CN=Test\",\"issuer\":\"CN=CA\",\"ca\":false,\"fields\":["
                  "{\"field\":\"keyUsage\",\"critical\":true,\"value\":\"0520\","
                  "\"bits\":[2],\"names\":[\"keyEncipherment\"]}]}\n");
}

// In JSON a field's error has its place as keys of its own: the offset of
// the element at fault and the part it is in.
TEST(Show, AFieldErrorInJsonHasItsOffsetAndPart) {
    const std::string twice = certificate(key_usage("0780") + key_usage("0780"));
    const std::string reasons_first = certificate(
        ext(crl_points_oid(), false,
            seq(seq(tlv(0x81, hex("0780"))) + seq(tlv(0x81, hex("0780")) + tlv(0xa0, "")))));
    const struct {
        const char *what;
        std::string der;
        std::string field;
    } cases[] = {
        {"a keyUsage twice", twice,
         "{\"field\":\"keyUsage\",\"critical\":true,\"error\":\"" + std::string(kTwice) +
             "\",\"offset\":" +
             std::to_string(offset_of(twice, key_usage("0780")) + key_usage("0780").size()) +
             ",\"part\":\"extension keyUsage\"}"},
        {"a distribution point with its reasons before its name", reasons_first,
         "{\"field\":\"cRLDistributionPoints\",\"critical\":false,\"error\":\"a distribution "
         "point with elements out of place\",\"offset\":" +
             std::to_string(offset_of(reasons_first, hex("a000"))) +
             ",\"part\":\"distribution point 2\"}"},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.what);
        const Result r = run({"--json"}, c.der);
        EXPECT_EQ(r.status, 2);
        EXPECT_TRUE(ends_with(r.out, ",\"fields\":[" + c.field + "]}\n")) << r.out;
    }
}

TEST(Show, StrictRefusesValuesDerWouldNotHave) {
    const struct {
        std::string content;
        std::string strict_err;  // "" when --strict accepts it too
    } cases[] = {
        {"0780", ""},
        {"00", ""},
        {"078000", "a trailing zero octet, which DER leaves out"},
        {"0680", "6 unused bits where DER has 7"},
        {"0080", "0 unused bits where DER has 7"},
        {"0000", "a trailing zero octet, which DER leaves out"},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.content);
        const std::string input = certificate(key_usage(c.content, false));
        EXPECT_EQ(run({}, input).status, 0);
        const Result r = run({"--strict"}, input);
        EXPECT_EQ(r.status, c.strict_err.empty() ? 0 : 2);
        EXPECT_EQ(r.err, c.strict_err.empty()
                             ? ""
                             : "bitnames: -: object 1: keyUsage: " + c.strict_err + "\n");
    }
}

// ---- timestamp responses ----

std::string timestamp(const std::string &file) { return slurp(fixture("timestamp/" + file)); }

// A timestamp response is an object of its own: its status in the heading
// and the JSON (RFC 3161's identifier, or the number of a status it does
// not define), its failInfo a field named by the 27-bit table, with no
// criticality, and the certificates of its token after it.
TEST(Show, TimestampResponsesWithTheirStatusAndFailInfo) {
    const std::string json_head = "{\"file\":\"-\",\"index\":1,\"kind\":\"timestamp\",\"status\":";
    // the authority's certificate, the token's first
    const std::string tsa =
        "- #2: certificate, serial 7001, subject CN=bitnames TSA,O=bitnames tests,C=XX\n"
        "  issuer: CN=bitnames timestamp CA,O=bitnames tests,C=XX\n"
        "  keyUsage (critical): Digital Signature, Content Commitment (value 06c0)\n";
    const std::string tsa_json =
        "{\"file\":\"-\",\"index\":2,\"kind\":\"certificate\",\"serial\":\"7001\","
        "\"subject\":\"CN=bitnames TSA,O=bitnames tests,C=XX\",\"issuer\":\"CN=bitnames timestamp "
        "CA,O=bitnames tests,C=XX\",\"ca\":false,\"fields\":[{\"field\":\"keyUsage\","
        "\"critical\":true,\"value\":\"06c0\",\"bits\":[0,1],\"names\":[\"digitalSignature\","
        "\"contentCommitment\"]}]}\n";
    const std::string unknown =
        "a status that RFC 3161 does not define (2.4.2: a PKIStatus is 0 to 5)";
    const struct {
        const char *what;
        std::string input;
        std::string text, json;  // show's standard output, and show --json's
        int status = 0;
        std::string err{};  // of either
    } cases[] = {
        {"a rejection", timestamp("rejection.tsr"),
         "- #1: timestamp, status rejection\n  failInfo: Bad Alg, Bad Request (value 05a0)\n",
         json_head +
             "\"rejection\",\"fields\":[{\"field\":\"failInfo\",\"value\":\"05a0\",\"bits\":[0,2],"
             "\"names\":[\"badAlg\",\"badRequest\"]}]}\n"},
        {"a granted response and the certificates of its token", timestamp("granted.tsr"),
         "- #1: timestamp, status granted\n  no named-bit fields\n" + tsa +
             "- #3: certificate (CA), serial 7002, subject CN=bitnames timestamp CA,O=bitnames "
             "tests,C=XX\n  issuer: CN=bitnames timestamp CA,O=bitnames tests,C=XX\n"
             "  keyUsage (critical): Certificate Sign, CRL Sign (value 0106)\n",
         json_head + "\"granted\",\"fields\":[]}\n" + tsa_json +
             "{\"file\":\"-\",\"index\":3,\"kind\":\"certificate\",\"serial\":\"7002\","
             "\"subject\":\"CN=bitnames timestamp CA,O=bitnames tests,C=XX\",\"issuer\":"
             "\"CN=bitnames timestamp CA,O=bitnames tests,C=XX\",\"ca\":true,\"fields\":[{"
             "\"field\":\"keyUsage\",\"critical\":true,\"value\":\"0106\",\"bits\":[5,6],\"names\":"
             "[\"keyCertSign\",\"cRLSign\"]}]}\n"},
        {"grantedWithMods", timestamp("granted_with_mods.tsr"),
         "- #1: timestamp, status grantedWithMods\n  no named-bit fields\n" + tsa,
         json_head + "\"grantedWithMods\",\"fields\":[]}\n" + tsa_json},
        {"bits that RFC 4210 alone names", timestamp("rejection_rfc4210_bits.tsr"),
         "- #1: timestamp, status rejection\n  failInfo: Bad Message Check, Bad Request, Bad "
         "Data Format, Time Not Available, Unaccepted Policy, System Failure, Duplicate Cert "
         "Req (value 0564030060)\n",
         json_head + "\"rejection\",\"fields\":[{\"field\":\"failInfo\","
                     "\"value\":\"0564030060\",\"bits\":[1,2,5,14,15,25,26],\"names\":["
                     "\"badMessageCheck\",\"badRequest\","
                     "\"badDataFormat\",\"timeNotAvailable\",\"unacceptedPolicy\","
                     "\"systemFailure\",\"duplicateCertReq\"]}]}\n"},
        {"an unknown status, with its note", timestamp("unknown_status.tsr"),
         "- #1: timestamp, status 7\n  failInfo: System Failure (value 0600000040)\n"
         "  note: at offset 4 in the status: " +
             unknown + "\n",
         json_head +
             "7,\"fields\":[{\"field\":\"failInfo\",\"value\":\"0600000040\",\"bits\":[25],"
             "\"names\":[\"systemFailure\"]}],\"notes\":[{\"offset\":4,"
             "\"part\":\"status\",\"note\":\"" +
             unknown + "\"}]}\n"},
        {"a failInfo that cannot be read: a field error", timestamp("bad_fail_info.tsr"),
         "- #1: timestamp, status rejection\n"
         "  failInfo: cannot be read: the 7 unused bits are not zero (value 0781)\n",
         json_head + "\"rejection\",\"fields\":[{\"field\":\"failInfo\",\"value\":\"0781\","
                     "\"error\":\"the 7 unused bits are not zero\",\"offset\":7}]}\n",
         2, "bitnames: -: object 1: failInfo: the 7 unused bits are not zero\n"},
        {"12 octets whose first line is \"0\"", timestamp("rejection_short.tsr"),
         "- #1: timestamp, status rejection\n  failInfo: Time Not Available (value 010002)\n",
         json_head +
             "\"rejection\",\"fields\":[{\"field\":\"failInfo\",\"value\":\"010002\",\"bits\":[14],"
             "\"names\":[\"timeNotAvailable\"]}]}\n"},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.what);
        Result r = run({}, c.input);
        EXPECT_EQ(r.out, c.text);
        EXPECT_EQ(r.err, c.err);
        EXPECT_EQ(r.status, c.status);
        r = run({"--json"}, c.input);
        EXPECT_EQ(r.out, c.json);
        EXPECT_EQ(r.err, c.err);
        EXPECT_EQ(r.status, c.status);
    }
}

// Under --strict a response is refused at its first note, the members of
// its token still shown, and a failInfo that DER would not have is an error
// of its field.
TEST(Show, StrictRefusesATimestampResponsesNotesAndNonDerFailInfo) {
    const std::string unknown =
        "at offset 4 in the status: a status that RFC 3161 does not define (2.4.2: a PKIStatus "
        "is 0 to 5)";
    const std::string token =
        "at offset 14 in the timeStampToken: a token in a response that is not granted (RFC "
        "3161 2.4.2: only a status of 0 or 1 comes with a timeStampToken)";
    const std::string trailing_zeros = seq(seq(tlv(0x02, "\x02") + tlv(0x03, hex("0680"))));
    const struct {
        const char *what;
        std::string input;
        std::string text, json, err;
    } cases[] = {
        {"an unknown status", timestamp("unknown_status.tsr"), "",
         "{\"file\":\"-\",\"index\":1,\"error\":\"" + unknown + "\"}\n",
         "bitnames: -: object 1: " + unknown + "\n"},
        {"a rejection with a token", timestamp("rejection_with_token.tsr"),
         "- #2: certificate, serial 7001, subject CN=bitnames TSA,O=bitnames tests,C=XX\n"
         "  issuer: CN=bitnames timestamp CA,O=bitnames tests,C=XX\n"
         "  keyUsage (critical): Digital Signature, Content Commitment (value 06c0)\n",
         "{\"file\":\"-\",\"index\":1,\"error\":\"" + token +
             "\"}\n{\"file\":\"-\",\"index\":2,\"kind\":\"certificate\",\"serial\":\"7001\","
             "\"subject\":\"CN=bitnames TSA,O=bitnames tests,C=XX\",\"issuer\":\"CN=bitnames "
             "timestamp CA,O=bitnames tests,C=XX\",\"ca\":false,\"fields\":[{\"field\":"
             "\"keyUsage\",\"critical\":true,\"value\":\"06c0\",\"bits\":[0,1],"
             "\"names\":[\"digitalSignature\",\"contentCommitment\"]}]}\n",
         "bitnames: -: object 1: " + token + "\n"},
        {"a failInfo with a trailing zero bit", trailing_zeros,
         "- #1: timestamp, status rejection\n"
         "  failInfo: cannot be read: 6 unused bits where DER has 7 (value 0680)\n",
         "{\"file\":\"-\",\"index\":1,\"kind\":\"timestamp\",\"status\":\"rejection\","
         "\"fields\":[{\"field\":\"failInfo\",\"value\":\"0680\",\"error\":\"6 unused bits where "
         "DER has 7\","
         "\"offset\":7}]}\n",
         "bitnames: -: object 1: failInfo: 6 unused bits where DER has 7\n"},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.what);
        EXPECT_EQ(run({}, c.input).status, 0);
        Result r = run({"--strict"}, c.input);
        EXPECT_EQ(r.out, c.text);
        EXPECT_EQ(r.err, c.err);
        EXPECT_EQ(r.status, 2);
        r = run({"--strict", "--json"}, c.input);
        EXPECT_EQ(r.out, c.json);
        EXPECT_EQ(r.err, c.err);
        EXPECT_EQ(r.status, 2);
    }
}

TEST(Show, FilesThatCannotBeReadAndStatusOrder) {
    const std::string missing = scratch("missing.pem"), good = scratch("good.pem");
    spit(good, pem("CERTIFICATE", certificate("")));
    Result r = run({missing, good});
    EXPECT_EQ(r.status, 2);
    EXPECT_EQ(r.err, "bitnames: " + missing + ": No such file or directory\n");
    EXPECT_EQ(r.out, good +
                         " #1 (line 1): certificate, serial 01, subject CN=Test\n  issuer: CN=CA\n"
                         "  no named-bit fields\n");
    r = run({"--json", missing});
    EXPECT_EQ(r.out, "{\"file\":\"" + missing + "\",\"error\":\"No such file or directory\"}\n");
    // each file's JSON lines name it alone
    r = run({"--json", good, missing, good});
    const std::string object =
        ",\"line\":1,\"index\":1,\"kind\":\"certificate\",\"serial\":\"01\",\"subject\":\"CN="
        "Test\","
        "\"issuer\":\"CN=CA\",\"ca\":false,\"fields\":[]}\n";
    EXPECT_EQ(r.out, "{\"file\":\"" + good + "\"" + object + "{\"file\":\"" + missing +
                         "\",\"error\":\"No such file or directory\"}\n{\"file\":\"" + good + "\"" +
                         object);
    // A read error (a directory) is worse than bad input, whatever the order.
    r = run({"/", missing});
    EXPECT_EQ(r.status, 1);
    EXPECT_EQ(r.err, "bitnames: /: Is a directory\nbitnames: " + missing +
                         ": No such file or directory\n");
    r = run({missing, "/"});
    EXPECT_EQ(r.status, 1);
    remove(good.c_str());
}

// Output past stdio's buffer fails while show runs: it says so once, reads
// no further, and exits with 1, in either output.
TEST(Show, AFailedWriteIsSaidOnceAndEndsTheRun) {
    std::string input;
    for (int i = 0; i < 20000; i++) input += pem("CERTIFICATE", certificate(key_usage("0186")));
    for (const char *json : {"", "--json"}) {
        SCOPED_TRACE(json);
        bitnames_test::Invocation how;
        how.tool = BITNAMES_TOOL;
        how.args = {"show"};
        if (json[0] != '\0') how.args.emplace_back(json);
        how.input = input;
        how.stdout_to = "/dev/full";
        const Result r = bitnames_test::run_tool(how);
        EXPECT_EQ(r.status, 1);
        EXPECT_EQ(r.err, "bitnames: cannot write the output: No space left on device\n");
        EXPECT_LT(r.input_read, static_cast<off_t>(input.size()) / 2) << "read on";
    }
}

TEST(Show, JsonStringsParseWhateverTheObjectHolds) {
    const Result r = run({"--json"}, certificate(key_usage("0780"), "a\x1b[2J\"\\\xff\x7f"));
    EXPECT_EQ(r.status, 0);
    // RFC 4514's escapes (a control character and a byte that is not UTF-8
    // as \\xx, '"' and '\\' after a backslash), then JSON's
    EXPECT_EQ(r.out,
              "{\"file\":\"-\",\"index\":1,\"kind\":\"certificate\",\"serial\":\"01\","
              "\"subject\":\"CN=a\\\\1b[2J\\\\\\\"\\\\\\\\\\\\ff\\\\7f\",\"issuer\":\"CN=CA\","
              "\"ca\":false,\"fields\":[{\"field\":\"keyUsage\",\"critical\":true,"
              "\"value\":\"0780\",\"bits\":[0],\"names\":[\"digitalSignature\"]}]}\n");
}

// A file that exists but cannot be read is status 1 (not 2, which says the
// input is bad), in either output.
TEST(Show, AFileThatCannotBeReadExitsWithOne) {
    const bitnames_test::Folder folder;
    ASSERT_FALSE(folder.path.empty());
    const std::string secret = folder.file("secret.pem", pem("CERTIFICATE", certificate("")));
    ASSERT_EQ(chmod(secret.c_str(), 0), 0);
    for (const char *json : {"", "--json"}) {
        SCOPED_TRACE(json);
        bitnames_test::Invocation how;
        how.tool = BITNAMES_TOOL;
        how.args = {"show", secret};
        if (json[0] != '\0') how.args.emplace_back(json);
        const std::string skip = bitnames_test::run_unprivileged(how, folder);
        if (!skip.empty()) GTEST_SKIP() << skip;
        const Result r = bitnames_test::run_tool(how);
        EXPECT_EQ(r.status, 1);
        EXPECT_EQ(r.err, "bitnames: " + secret + ": Permission denied\n");
        EXPECT_EQ(r.out, json[0] != '\0'
                             ? "{\"file\":\"" + secret + "\",\"error\":\"Permission denied\"}\n"
                             : "");
    }
}

// Bytes from outside reach a terminal escaped, and JSON as strings that
// parse: a file's name in a heading, in a message and in JSON, and an END
// line's label quoted in the reason of a refusal.
TEST(Show, NamesAndReasonsFromOutsideAreEscaped) {
    const bitnames_test::Folder folder;
    ASSERT_FALSE(folder.path.empty());
    const std::string block = pem("CERTIFICATE", certificate(""));
    const std::string terminal = folder.file("x\x1b[2J.pem", block);
    Result r = run({terminal});
    EXPECT_EQ(r.status, 0);
    EXPECT_EQ(r.out, folder.path +
                         "/x\\x1b[2J.pem #1 (line 1): certificate, serial 01, subject CN=Test\n"
                         "  issuer: CN=CA\n  no named-bit fields\n");

    const std::string missing = folder.path + "/\x7f\xff.pem";
    r = run({missing});
    EXPECT_EQ(r.status, 2);
    EXPECT_EQ(r.err, "bitnames: " + folder.path + "/\\x7f\\xff.pem: No such file or directory\n");
    r = run({"--json", missing});
    EXPECT_EQ(r.out, "{\"file\":\"" + folder.path +
                         "/\\u007f\xef\xbf\xbd.pem\",\"error\":\"No such file or directory\"}\n");

    const std::string quoted = folder.file(
        "q\"b\\c\x01.pem", block.substr(0, block.rfind("-----END")) + "-----END \x1b\"X-----\n");
    r = run({quoted});
    EXPECT_EQ(r.status, 2);
    EXPECT_EQ(r.err, "bitnames: " + folder.path +
                         "/q\"b\\\\c\\x01.pem:1: object 1: the END line's label is "
                         "\"\\x1b\"X\", not \"CERTIFICATE\"\n");
    r = run({"--json", quoted});
    EXPECT_EQ(r.out, "{\"file\":\"" + folder.path +
                         "/q\\\"b\\\\c\\u0001.pem\",\"index\":1,\"error\":\"the END line's label "
                         "is \\\"\\u001b\\\"X\\\", not \\\"CERTIFICATE\\\"\"}\n");
}

// Set bits without a name: up to eight ranges are named, then how many
// more bits there are.
TEST(Show, UnnamedBitsPastEightRangesAreCounted) {
    // bits 10, 12, ..., 26: nine ranges of one bit
    const Result r = run({}, certificate(key_usage("05002aaaa0")));
    EXPECT_EQ(r.status, 0);
    EXPECT_EQ(r.out,
              "- #1: certificate, serial 01, subject CN=Test\n  issuer: CN=CA\n"
              "  keyUsage (critical): no named bits set (bits 10, 12, 14, 16, 18, 20, 22, 24 and 1 "
              "more are set but have no name) (value 05002aaaa0)\n");
}

TEST(Show, RunningOutOfMemoryExitsWithOne) {
#ifdef BITNAMES_INSTRUMENTED
    GTEST_SKIP() << "a sanitizer's or valgrind's runtime needs more address space than the "
                    "limit leaves";
#endif
    // a block of 48 MiB of DER, under a limit of 32 MiB
    const std::string block = "-----BEGIN CERTIFICATE-----\n" + std::string(size_t{64} << 20, 'A') +
                              "\n-----END CERTIFICATE-----\n";
    const Result r = run({}, block, rlim_t{32} << 20);
    EXPECT_EQ(r.status, 1);
    EXPECT_EQ(r.err, "bitnames: -: out of memory\n");
    EXPECT_EQ(r.out, "");
}

TEST(Show, TheExamplesAreWhatTheFixtureScriptMakes) {
    for (const std::string file : {"example.pem", "example-ca.pem"}) {
        SCOPED_TRACE(file);
        EXPECT_EQ(slurp(BITNAMES_SHOW_EXAMPLES "/" + file), slurp(fixture("good/" + file)));
    }
}

// Memory grows with the largest object, not with the file: a bundle several
// times the address space the tool is given still goes through.
TEST(Show, StreamsABundleLargerThanItsMemory) {
#ifdef BITNAMES_INSTRUMENTED
    GTEST_SKIP() << "a sanitizer's or valgrind's runtime needs more address space than the "
                    "limit leaves";
#endif
    const std::string block = pem("CERTIFICATE", certificate(key_usage("0186")));
    const rlim_t limit = rlim_t{48} << 20;
    const size_t copies = (size_t{4} * limit) / block.size() + 1;
    std::string chunk;
    for (int i = 0; i < 256; i++) chunk += block;
    const Result r = run({"--json"}, "", limit, [&](int fd) {
        for (size_t written = 0; written < copies; written += 256) {
            const char *p = chunk.data();
            for (size_t left = chunk.size(); left > 0;) {
                const ssize_t n = write(fd, p, left);
                if (n <= 0) return;
                p += n;
                left -= static_cast<size_t>(n);
            }
        }
    });
    EXPECT_EQ(r.status, 0);
    EXPECT_EQ(r.err, "");
    const size_t lines = static_cast<size_t>(std::count(r.out.begin(), r.out.end(), '\n'));
    EXPECT_EQ(lines, (copies + 255) / 256 * 256);
    EXPECT_NE(r.out.rfind(
                  "{\"field\":\"keyUsage\",\"critical\":true,\"value\":\"0186\",\"bits\":[0,5,6]"),
              std::string::npos);
}

}  // namespace
