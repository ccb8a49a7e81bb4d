// bitnames show, run as a user runs it: files of PEM or DER, standard input,
// standard output and error, exit status. Objects are assembled here from
// DER pieces, so that each bad row holds exactly its fault, or were made at
// build time by asn1crypto (BITNAMES_SHOW_FIXTURES).

#include <stdio.h>
#include <sys/resource.h>
#include <unistd.h>

#include <algorithm>
#include <functional>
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
    EXPECT_EQ(r.out, file +
                         " #1 (line 3): certificate, serial 1001, subject CN=Full example\n"
                         "  keyUsage (critical): Digital Signature, Certificate Sign, CRL Sign\n"
                         "  nsCertType: SSL Server, S/MIME\n"
                         "  cRLDistributionPoints, point 2: Key Compromise, CA Compromise\n"
                         "  cRLDistributionPoints, point 3: Superseded\n"
                         "  freshestCRL, point 1: Affiliation Changed\n" +
                         file +
                         " #2 (line 25): certificate, serial 2002, subject CN=Version one\n"
                         "  no named-bit fields\n" +
                         file +
                         " #3 (line 36): crl, issuer CN=bitnames test CA\n"
                         "  issuingDistributionPoint (critical): Key Compromise, Certificate Hold\n"
                         "  freshestCRL, point 1: Privilege Withdrawn\n" +
                         file +
                         " #4 (line 46): request, subject CN=A request\n"
                         "  keyUsage (critical): Key Encipherment\n"
                         "  nsCertType: SSL Client\n");
}

TEST(Show, WritesOneJsonLinePerObject) {
    const Result r = run({"--json", "-"}, slurp(fixture("good/full.der")));
    EXPECT_EQ(r.status, 0);
    EXPECT_EQ(r.err, "");
    EXPECT_EQ(r.out,
              "{\"file\":\"-\",\"index\":1,\"kind\":\"certificate\",\"serial\":\"1001\","
              "\"subject\":\"Full example\",\"fields\":["
              "{\"field\":\"keyUsage\",\"critical\":true,\"bits\":[0,5,6],"
              "\"names\":[\"digitalSignature\",\"keyCertSign\",\"cRLSign\"]},"
              "{\"field\":\"nsCertType\",\"critical\":false,\"bits\":[1,2],"
              "\"names\":[\"sslServer\",\"smime\"]},"
              "{\"field\":\"cRLDistributionPoints\",\"point\":2,\"critical\":false,"
              "\"bits\":[1,2],\"names\":[\"keyCompromise\",\"cACompromise\"]},"
              "{\"field\":\"cRLDistributionPoints\",\"point\":3,\"critical\":false,"
              "\"bits\":[4],\"names\":[\"superseded\"]},"
              "{\"field\":\"freshestCRL\",\"point\":1,\"critical\":false,"
              "\"bits\":[3],\"names\":[\"affiliationChanged\"]}]}\n");
}

TEST(Show, ReadsEachKindInEachForm) {
    const std::string ku = key_usage("0186");  // bits 0, 5 and 6
    const struct {
        const char *what;
        std::string input;
        std::string out;
    } cases[] = {
        {"a certificate as DER", certificate(ku),
         "- #1: certificate, serial 01, subject CN=Test\n"
         "  keyUsage (critical): Digital Signature, Certificate Sign, CRL Sign\n"},
        {"a v1 certificate: no extensions",
         signed_object(seq(tlv(0x02, hex("05")) + algorithm() + name("CA") + validity() +
                           name("Old") + public_key())),
         "- #1: certificate, serial 05, subject CN=Old\n  no named-bit fields\n"},
        {"a request's extensionRequest", pem("CERTIFICATE REQUEST", request(ku)),
         "- #1 (line 1): request, subject CN=Request\n"
         "  keyUsage (critical): Digital Signature, Certificate Sign, CRL Sign\n"},
        {"a CRL's issuingDistributionPoint",
         pem("X509 CRL", crl(ext(issuing_point_oid(), true,
                                 seq(tlv(0xa0, tlv(0xa0, "")) + tlv(0x82, hex("ff")) +
                                     tlv(0x83, hex("0360")) + tlv(0x84, hex("ff")))))),
         "- #1 (line 1): crl, issuer CN=CA\n"
         "  issuingDistributionPoint (critical): Key Compromise, CA Compromise\n"},
        {"distribution points without reasons are no field",
         pem("CERTIFICATE", certificate(ext(crl_points_oid(), false,
                                            seq(seq(tlv(0xa0, "")) + seq(tlv(0x81, hex("0640"))) +
                                                seq(tlv(0xa2, "")))))),
         "- #1 (line 1): certificate, serial 01, subject CN=Test\n"
         "  cRLDistributionPoints, point 2: Key Compromise\n"},
        {"the keyUsage OID inside another extension is no field",
         pem("CERTIFICATE", certificate(ext(tlv(0x06, hex("551d25")), false, seq(key_usage_oid())) +
                                        ext(tlv(0x06, hex("551d20")), false,
                                            ext(key_usage_oid(), true, hex("030205a0"))))),
         "- #1 (line 1): certificate, serial 01, subject CN=Test\n  no named-bit fields\n"},
        {"the keyUsage OID as a name's attribute type is no field",
         pem("CERTIFICATE",
             signed_object(seq(tlv(0x02, hex("07")) + algorithm() + name("CA") + validity() +
                               seq(tlv(0x31, seq(key_usage_oid() + tlv(0x03, hex("0780"))))) +
                               public_key()))),
         "- #1 (line 1): certificate, serial 07, subject 2.5.29.15=#0780\n"
         "  no named-bit fields\n"},
        {"unnamed bits are noted on the line",
         pem("CERTIFICATE", certificate(key_usage("03800078", false))),
         "- #1 (line 1): certificate, serial 01, subject CN=Test\n"
         "  keyUsage: Digital Signature (bits 17-20 are set but have no name)\n"},
        {"no bit set", pem("CERTIFICATE", certificate(key_usage("00", false))),
         "- #1 (line 1): certificate, serial 01, subject CN=Test\n"
         "  keyUsage: no named bits set\n"},
        {"control bytes of a name are escaped",
         pem("CERTIFICATE", certificate(key_usage("0780", false), "bad\x1b[2Jname")),
         "- #1 (line 1): certificate, serial 01, subject CN=bad\\x1b[2Jname\n"
         "  keyUsage: Digital Signature\n"},
        {"a BMPString name",
         pem("CERTIFICATE",
             signed_object(
                 seq(tlv(0x02, hex("08")) + algorithm() + name("CA") + validity() +
                     seq(tlv(0x31, seq(tlv(0x06, hex("550403")) + tlv(0x1e, hex("00e9004100"
                                                                                "42"))))) +
                     public_key()))),
         "- #1 (line 1): certificate, serial 08, subject CN=\xc3\xa9"
         "AB\n"
         "  no named-bit fields\n"},
        {"PEM read laxly: CRLF, blanks, long lines, text around",
         "text before\r\n  \r\n-----BEGIN CERTIFICATE-----  \r\n" +
             base64(certificate(key_usage("0780", false))) +
             "\r\n\r\n-----END CERTIFICATE-----\r\n"
             "text after\n",
         "- #1 (line 3): certificate, serial 01, subject CN=Test\n  keyUsage: Digital Signature\n"},
        {"BER lengths and a serial not in its shortest form are read",
         signed_object(seq(tlv(0xa0, tlv(0x02, hex("02"))) + tlv(0x02, hex("0001")) + algorithm() +
                           name("CA") + hex("3081") + validity().substr(1) + name("Test") +
                           public_key())),
         "- #1: certificate, serial 0001, subject CN=Test\n  no named-bit fields\n"},
        {"bytes after a DER object are no object",
         certificate(key_usage("0780", false)) + hex("00"),
         "- #1: certificate, serial 01, subject CN=Test\n  keyUsage: Digital Signature\n"},
        {"blocks of other labels are passed over, unread",
         "-----BEGIN PRIVATE KEY-----\n!!!! not base64 at all\n-----END PRIVATE KEY-----\n" +
             pem("CERTIFICATE", certificate("")),
         "- #1 (line 4): certificate, serial 01, subject CN=Test\n  no named-bit fields\n"},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.what);
        const Result r = run({}, c.input);
        EXPECT_EQ(r.status, 0);
        EXPECT_EQ(r.err, "");
        EXPECT_EQ(r.out, c.out);
    }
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
    const std::string heading = "- #1: certificate, serial 01, subject CN=Test\n";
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
        {"no block at all", "just some text\n", ": no certificate, request or CRL"},
        {"only other labels",
         "-----BEGIN PRIVATE KEY-----\nAAAA\n-----END PRIVATE KEY-----\n"
         "-----BEGIN DH PARAMETERS-----\nAAAA\n-----END DH PARAMETERS-----\n",
         ": no certificate, request or CRL (passed over: PRIVATE KEY, DH PARAMETERS)"},
        {"a block cut short", "-----BEGIN CERTIFICATE-----\n" + base64(good) + "\n",
         ":1: object 1: the block has no END line"},
        {"control bytes of a label are escaped",
         "-----BEGIN \x1b[2J-----\nAAAA\n-----END \x1b[2J-----\n",
         ": no certificate, request or CRL (passed over: \\x1b[2J)"},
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
        {"a length in the long form below 128 is read, an end-of-contents marker in it is not",
         seq(long_short), ": object 1: at offset 6: an end-of-contents marker"},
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
             inner_indefinite_offset + ")\n"},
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
    const Result human = run({}, input);
    EXPECT_EQ(human.status, 2);
    EXPECT_EQ(human.err,
              "bitnames: -:1: object 1: keyUsage: the 7 unused bits are not zero\n"
              "bitnames: -:" +
                  line(1) + ": object 2: '!' is not a base64 character (line " + line(2) + ")\n");
    EXPECT_EQ(human.out,
              "- #1 (line 1): certificate, serial 01, subject CN=Test\n"
              "  keyUsage (critical): cannot be read: the 7 unused bits are not zero\n"
              "  nsCertType: SSL CA\n"
              "- #3 (line " +
                  line(4) +
                  "): certificate, serial 01, subject CN=Test\n"
                  "  keyUsage (critical): Key Encipherment\n");
    const Result json = run({"--json"}, input);
    EXPECT_EQ(json.status, 2);
    EXPECT_EQ(json.err, human.err);
    EXPECT_EQ(json.out,
              "{\"file\":\"-\",\"index\":1,\"kind\":\"certificate\",\"serial\":\"01\","
              "\"subject\":\"Test\",\"fields\":[{\"field\":\"keyUsage\",\"critical\":true,"
              "\"error\":\"the 7 unused bits are not zero\"},{\"field\":\"nsCertType\","
              "\"critical\":false,\"bits\":[5],\"names\":[\"sslCA\"]}]}\n"
              "{\"file\":\"-\",\"index\":2,\"error\":\"'!' is not a base64 character (line " +
                  line(2) +
                  ")\"}\n"
                  "{\"file\":\"-\",\"index\":3,\"kind\":\"certificate\",\"serial\":\"01\","
                  "\"subject\":\"Test\",\"fields\":[{\"field\":\"keyUsage\",\"critical\":true,"
                  "\"bits\":[2],\"names\":[\"keyEncipherment\"]}]}\n");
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

TEST(Show, FilesThatCannotBeReadAndStatusOrder) {
    const std::string missing = scratch("missing.pem"), good = scratch("good.pem");
    spit(good, pem("CERTIFICATE", certificate("")));
    Result r = run({missing, good});
    EXPECT_EQ(r.status, 2);
    EXPECT_EQ(r.err, "bitnames: " + missing + ": No such file or directory\n");
    EXPECT_EQ(r.out, good +
                         " #1 (line 1): certificate, serial 01, subject CN=Test\n"
                         "  no named-bit fields\n");
    r = run({"--json", missing});
    EXPECT_EQ(r.out, "{\"file\":\"" + missing + "\",\"error\":\"No such file or directory\"}\n");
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
    const Result r = run({"--json"}, certificate(key_usage("0780", false), "a\x1b[2J\"\\\xff\x7f"));
    EXPECT_EQ(r.status, 0);
    EXPECT_EQ(r.out,
              "{\"file\":\"-\",\"index\":1,\"kind\":\"certificate\",\"serial\":\"01\","
              "\"subject\":\"a\\u001b[2J\\\"\\\\\xef\xbf\xbd\\u007f\",\"fields\":["
              "{\"field\":\"keyUsage\",\"critical\":false,\"bits\":[0],"
              "\"names\":[\"digitalSignature\"]}]}\n");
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

TEST(Show, TheExampleIsWhatTheFixtureScriptMakes) {
    EXPECT_EQ(slurp(BITNAMES_SHOW_EXAMPLE), slurp(fixture("good/example.pem")));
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
    EXPECT_NE(r.out.rfind("{\"field\":\"keyUsage\",\"critical\":true,\"bits\":[0,5,6]"),
              std::string::npos);
}

}  // namespace
