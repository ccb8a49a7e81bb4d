// The bitnames tool, run as a user runs it: arguments, standard input,
// standard output and error, exit status.

#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <stdio.h>
#include <stdlib.h>
#include <sys/ioctl.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <initializer_list>
#include <regex>
#include <sstream>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "bitnames/tables.h"
#include "bitnames_version.h"
#include "support/run_tool.h"

namespace {

using Args = std::vector<std::string>;
using bitnames_test::Folder;
using bitnames_test::Invocation;
using bitnames_test::Result;
using bitnames_test::slurp;

// Takes its own copy of the invocation, so a caller can change one field and run again, as
// AClosedReaderStopsTheTool does with ignore_sigpipe. The tool's path is set here whatever the
// caller left in it; the one test that calls run_tool directly,
// ATableThatCannotBeReadExitsWithOne, has to set it by hand.
Result run_as(Invocation how) {
    how.tool = BITNAMES_TOOL;
    return bitnames_test::run_tool(how);
}

// The short form for runs that need only arguments and standard input. Left out, the input is
// empty, so a names or value run without operands reads nothing and ends with 0. Tests that
// redirect a stream, limit memory or feed a pipe fill in an Invocation and call run_as.
Result run(const Args &args, const std::string &input = "") {
    Invocation how;
    how.args = args;
    how.input = input;
    return run_as(how);
}

// Builds the label that SCOPED_TRACE prints with a failure. Each argument is cut to 40 bytes
// because some cases pass operands of thousands of bytes; substr gives back a shorter argument
// whole, an empty one included.
std::string shown(const Args &args) {
    std::string row = "bitnames";
    for (const std::string &arg : args) row += " " + arg.substr(0, 40);
    return row;
}

// The answer to 05a0 for key usage, used all through these tests. The first octet says 5 bits of
// the last octet are unused; a0 is 1010 0000, and bit 0 is the topmost, so bits 0 and 2 are set.
const char kBoth[] = "Digital Signature, Key Encipherment\n";
// The tail of the messages for an unknown TYPE and for a missing one. It spells out the type names
// in the order the tool prints them, so a type added to the tool's tables, or moved in them, has
// to be changed here too.
const char kTypes[] =
    "(key-usage, crl-reasons, cert-type, pki-failure-info, class-list, kdc-options, "
    "ticket-flags, ap-options, cert-policy-flags, pkcs15-key-usage or pkcs15-access-flags)";

TEST(Tool, ReadsValuesAsPeopleCopyThem) {
    // After the unused-bits octet 00 come 400 zero digits, which are 200 octets or bits 0 to 1599;
    // the top bit of the closing 80 is then bit 1600.
    const std::string long_value = "00" + std::string(400, '0') + "80";    // bit 1600
    // Tag 03, then the length in its long form: 81 says one length octet follows, and 90 is 144.
    // The 286 zero digits are 143 octets, of which the first counts the unused bits and 142 hold
    // bits 0 to 1135, so the closing 80 sets bit 1136.
    const std::string long_der = "038190" + std::string(286, '0') + "80";  // 144 content octets
    // Both streams are compared whole, so a row with an empty err also proves that nothing was
    // remarked. Expected values can be worked out by hand: in 00ff7f, ff sets bits 0 to 7 and 7f
    // leaves bit 8 clear but sets 9 to 15, so Decipher Only is absent and one message covers the
    // whole run of nameless bits.
    const struct {
        Args args;
        std::string out;
        std::string err;  // all of standard error
    } cases[] = {
        {{"names", "05a0"}, kBoth, ""},
        {{"names", "05 a0"}, kBoth, ""},
        {{"names", "05:a0"}, kBoth, ""},
        {{"names", "0x05A0"}, kBoth, ""},
        {{"names", "0X05a0"}, kBoth, ""},
        {{"names", "  0x05a0  "}, kBoth, ""},
        {{"names", "\t05a0"}, kBoth, ""},
        {{"names", "00"}, "\n", ""},
        {{"names", "0780"}, "Digital Signature\n", ""},
        {{"names", "070600"}, "Certificate Sign, CRL Sign\n", ""},  // not minimal: accepted
        {{"names", "0007"}, "Certificate Sign, CRL Sign, Encipher Only\n", ""},
        {{"names", "070080"}, "Decipher Only\n", ""},
        {{"names", "05a0", "0780"}, std::string(kBoth) + "Digital Signature\n", ""},
        // The whole encoding, and the extension's value, without a flag.
        {{"names", "030205a0"}, kBoth, ""},
        {{"names", "03:02:01:86"}, "Digital Signature, Certificate Sign, CRL Sign\n", ""},
        {{"names", "0404030205a0"}, kBoth, ""},
        {{"names", "030100"}, "\n", ""},
        {{"names", "0303070600"}, "Certificate Sign, CRL Sign\n", ""},
        {{"--der", "names", "030205a0"}, kBoth, ""},
        {{"--der", "names", "0404030205a0"}, kBoth, ""},
        {{"--content", "names", "0308"}, "Key Agreement\n", ""},
        {{"names", "0308"}, "Key Agreement\n", ""},  // minimal content that starts like DER
        {{"--content", "names", "0360"}, "Content Commitment, Key Encipherment\n", ""},
        {{"names", long_der}, "\n", "bitnames: arg 1: bit 1136 is set but has no name\n"},
        {{"names", "00ffc0"},
         "Digital Signature, Content Commitment, Key Encipherment, Data Encipherment, Key "
         "Agreement, Certificate Sign, CRL Sign, Encipher Only, Decipher Only\n",
         "bitnames: arg 1: bit 9 is set but has no name\n"},
        {{"names", "00ff7f"},
         "Digital Signature, Content Commitment, Key Encipherment, "
         "Data Encipherment, Key Agreement, Certificate Sign, CRL Sign, "
         "Encipher Only\n",
         "bitnames: arg 1: bits 9-15 are set but have no name\n"},
        {{"names", long_value}, "\n", "bitnames: arg 1: bit 1600 is set but has no name\n"},
        {{"-t", "crl-reasons", "names", "0780"}, "Unused\n", ""},
        {{"-t", "crl-reasons", "names", "0560"}, "Key Compromise, CA Compromise\n", ""},
        {{"-t", "crl-reasons", "names", "070080"}, "AA Compromise\n", ""},
        {{"-t", "cert-type", "names", "01fe"},
         "SSL Client, SSL Server, S/MIME, Object Signing, Reserved, SSL CA, S/MIME CA\n",
         ""},
        {{"value", "digitalSignature,keyEncipherment"}, "05a0\n", ""},
        {{"value", "Digital", "Signature,", "Key", "Encipherment"}, "05a0\n", ""},
        {{"value", " keyCertSign ,  cRLSign "}, "0106\n", ""},
        {{"value", "nonRepudiation"}, "0640\n", ""},
        {{"value", "contentCommitment"}, "0640\n", ""},
        {{"value", "decipherOnly"}, "070080\n", ""},
        {{"value", ""}, "00\n", ""},
        {{"value", "  "}, "00\n", ""},
        {{"value", "digitalSignature,digitalSignature"}, "0780\n", ""},
        {{"value", "decipherOnly,digitalSignature"}, "078080\n", ""},
        // Names separated by blanks: an item is one name, or else splits into
        // names, the longest first.
        {{"value", "keyCertSign", "cRLSign"}, "0106\n", ""},
        {{"value", "keyCertSign cRLSign"}, "0106\n", ""},
        {{"value", "Certificate", "Sign", "crl_sign"}, "0106\n", ""},
        {{"value", "Digital Signature Key Encipherment, CRL Sign"}, "01a2\n", ""},
        {{"value", "keyCertSign - cRLSign"}, "0106\n", ""},
        {{"-t", "cert-type", "value", "S/MIME CA"}, "0102\n", ""},
        {{"-t", "cert-type", "value", "S/MIME S/MIME CA"}, "0122\n", ""},
        {{"-t", "cert-type", "value", "Email CA SSL CA"}, "0106\n", ""},
        {{"--der", "value", "keyEncipherment"}, "03020520\n", ""},
        {{"--der", "value", ""}, "030100\n", ""},
        {{"--content", "value", "keyEncipherment"}, "0520\n", ""},
        {{"-t", "cert-type", "value", "sslCA,S/MIME"}, "0224\n", ""},
        // Names as the peers write them; printing keeps the table's names.
        {{"value", "digital_signature,key_encipherment"}, "05a0\n", ""},
        {{"value", "Digital signature"}, "0780\n", ""},
        {{"value", "non_repudiation"}, "0640\n", ""},
        {{"value", "KEY-CERT-SIGN"}, "0204\n", ""},
        {{"-t", "crl-reasons", "value", "ca_compromise,aa_compromise"}, "072080\n", ""},
        {{"-t", "cert-type", "value", "email"}, "0520\n", ""},
        {{"-t", "cert-type", "value", "email_ca"}, "0102\n", ""},
        {{"-t", "cert-type", "names", "0122"}, "S/MIME, S/MIME CA\n", ""},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(shown(c.args));
        const Result r = run(c.args);
        // Status 0 holds for the rows with a message too: a set bit without a name is only
        // remarked on, and the names of the other bits are still printed.
        EXPECT_EQ(r.status, 0) << r.err;
        EXPECT_EQ(r.out, c.out);
        EXPECT_EQ(r.err, c.err);
    }
}

// The reason for a refusal depends on how the value was read. Without a flag, 0360 is taken for
// DER whose length, 60 hex or 96, runs past its end, and the message points to --content; the
// accepting test above shows the same digits answered under that flag. 0308 needs no flag, since
// as content it is minimal: 3 unused bits and the lowest used bit set.
TEST(Tool, RefusesBadInputWithItsReason) {
    // Far past the 60 bytes that a message quotes, so a message that copied its operand whole
    // would fail the comparison.
    const std::string huge_name(5000, 'x');
    // Usage errors and bad values share the table because they end alike, with one message and
    // status 2. Bytes that are not printable are expected as \x and two hex digits, so an escape
    // sequence in an operand never reaches the terminal raw. Where a command line holds several
    // mistakes, the row fixes which one is reported.
    const struct {
        Args args;
        std::string err;  // all of standard error
    } cases[] = {
        {{"names", "5a0"}, "bitnames: arg 1: value \"5a0\": an odd number of hex digits\n"},
        {{"names", "05g0"}, "bitnames: arg 1: value \"05g0\": 'g' is not a hex digit\n"},
        {{"names", ""}, "bitnames: arg 1: an empty value\n"},
        {{"names", "0 5a0"}, "bitnames: arg 1: value \"0 5a0\": a separator splits an octet\n"},
        {{"names", "08ff"}, "bitnames: arg 1: value \"08ff\": 8 unused bits (at most 7)\n"},
        {{"names", "05"}, "bitnames: arg 1: value \"05\": 5 unused bits but no bit octets\n"},
        {{"names", "0781"}, "bitnames: arg 1: value \"0781\": the 7 unused bits are not zero\n"},
        {{"names", "05\x1b[2Ja0"},
         "bitnames: arg 1: value \"05\\x1b[2Ja0\": '\\x1b' is not a hex digit\n"},
        {{"names", "030305a0"},
         "bitnames: arg 1: value \"030305a0\": not DER: a length past the end of what holds it "
         "(for content octets, use --content)\n"},
        {{"names", "030105a0"},
         "bitnames: arg 1: value \"030105a0\": not DER: the length says 1 octet but 2 follow "
         "(for content octets, use --content)\n"},
        {{"names", "0360"},
         "bitnames: arg 1: value \"0360\": not DER: a length past the end of what holds it "
         "(for content octets, use --content)\n"},
        {{"--der", "names", "05a0"},
         "bitnames: arg 1: value \"05a0\": tag 05, not a BIT STRING "
         "(03)\n"},
        {{"--der", "names", "230205a0"},
         "bitnames: arg 1: value \"230205a0\": a constructed BIT STRING, which DER does not "
         "allow\n"},
        {{"--der", "names", "03810205a0"},
         "bitnames: arg 1: value \"03810205a0\": a length below 128 in the long form\n"},
        {{"--der", "names", "0382000205a0"},
         "bitnames: arg 1: value \"0382000205a0\": a length with a leading zero octet\n"},
        {{"--der", "names", "038905a0"},
         "bitnames: arg 1: value \"038905a0\": a length of more octets than a size holds\n"},
        {{"--der", "names", "0380"}, "bitnames: arg 1: value \"0380\": an indefinite length\n"},
        {{"--der", "names", "0300"},
         "bitnames: arg 1: value \"0300\": empty: no unused-bits "
         "octet\n"},
        {{"--der", "names", "03"}, "bitnames: arg 1: value \"03\": the length is missing\n"},
        {{"--strict", "names", "070600"},
         "bitnames: arg 1: value \"070600\": a trailing zero octet, which DER leaves out\n"},
        {{"--strict", "names", "0680"},
         "bitnames: arg 1: value \"0680\": 6 unused bits where DER has 7\n"},
        {{"--strict", "names", "0303070600"},
         "bitnames: arg 1: value \"0303070600\": a trailing zero octet, which DER leaves out\n"},
        {{"value", "keyCertSign,nope"},
         "bitnames: arg 1: name \"nope\": not a key-usage bit (see bitnames list)\n"},
        {{"value", "keyCertSign,", "Key", "Signing"},
         "bitnames: arg 2: name \"Key Signing\": not a key-usage bit (see bitnames list)\n"},
        {{"value", "keyCertSign", "nope"},
         "bitnames: arg 1: names \"keyCertSign nope\": no key-usage bit at \"nope\" (see "
         "bitnames list)\n"},
        {{"value", "cRLSign,", "keyCertSign", "digitalSignatur", "x"},
         "bitnames: arg 2: names \"keyCertSign digitalSignatur x\": no key-usage bit at "
         "\"digitalSignatur\" (see bitnames list)\n"},
        {{"-t", "cert-type", "value", "S/MIME CA CA"},
         "bitnames: arg 1: names \"S/MIME CA CA\": no cert-type bit at \"CA\" (see bitnames "
         "list)\n"},
        {{"value", huge_name},
         "bitnames: arg 1: name \"" + std::string(60, 'x') +
             "...\": not a key-usage bit (see bitnames list)\n"},
        // At most 60 bytes of input are quoted, a character cut there shown as bytes.
        {{"value", std::string(60, 'x')},
         "bitnames: arg 1: name \"" + std::string(60, 'x') +
             "\": not a key-usage bit (see bitnames list)\n"},
        {{"value", std::string(59, 'x') + "\xc3\xa9"},
         "bitnames: arg 1: name \"" + std::string(59, 'x') +
             "\\xc3...\": not a key-usage bit (see bitnames list)\n"},
        {{std::string(70, 'q')},
         "bitnames: " + std::string(60, 'q') + "...: not a command (show, names, value or list)\n"},
        {{"value", "sign\x07"},
         "bitnames: arg 1: name \"sign\\x07\": not a key-usage bit (see bitnames list)\n"},
        {{"value", "digitalSignature,,keyCertSign"},
         "bitnames: arg 1: names \"digitalSignature,,keyCertSign\": an empty name between "
         "commas\n"},
        {{"value", "digitalSignature,"},
         "bitnames: arg 1: names \"digitalSignature,\": an empty name between commas\n"},
        {{"-t", "crl-reasons", "value", "keyCertSign"},
         "bitnames: arg 1: name \"keyCertSign\": not a crl-reasons bit (see bitnames list)\n"},
        // Usage errors name the word they are in.
        {{"frob"}, "bitnames: frob: not a command (show, names, value or list)\n"},
        {{"-t", "nope", "list"}, std::string("bitnames: nope: not a type ") + kTypes + "\n"},
        {{"--type=nope", "list"}, std::string("bitnames: nope: not a type ") + kTypes + "\n"},
        {{"list", "-t"}, std::string("bitnames: -t: needs a TYPE ") + kTypes + "\n"},
        {{"list", "--type"}, std::string("bitnames: --type: needs a TYPE ") + kTypes + "\n"},
        {{"--nope", "names"}, "bitnames: --nope: not an option of names\n"},
        {{"--nope"}, "bitnames: --nope: not an option (see bitnames --help)\n"},
        {{"names", "-x"}, "bitnames: -x: not an option of names\n"},
        {{"names", "--json", "-xh"}, "bitnames: -x: not an option of names\n"},
        {{"names", "-x", "-t"}, "bitnames: -x: not an option of names\n"},  // the first
        {{"list", "extra"}, "bitnames: extra: list takes no operands\n"},
        {{"list", "--strict"}, "bitnames: --strict: not an option of list\n"},
        {{"list", "--str"}, "bitnames: --str: not an option of list\n"},
        // An option given twice is named by its first word, abbreviated or not.
        {{"--js", "--json", "list"}, "bitnames: --js: not an option of list\n"},
        {{"--json", "--js", "list"}, "bitnames: --json: not an option of list\n"},
        {{"show", "-t", "key-usage"}, "bitnames: -t: not an option of show\n"},
        {{"value", "--json", "a"}, "bitnames: --json: not an option of value\n"},
        {{"value", "--strict", "a"}, "bitnames: --strict: not an option of value\n"},
        {{"names", "--der", "--content", "00"},
         "bitnames: --content: not with --der: they choose opposite readings\n"},
        // --table chooses the type in place of -t, and only for names, value
        // and list: refused before the file is looked for.
        {{"list", "-t", "key-usage", "--table", "none.asn1"},
         "bitnames: --table: not with -t: both choose the type\n"},
        {{"names", "--table=none.asn1", "00", "--type=crl-reasons"},
         "bitnames: --table=none.asn1: not with -t: both choose the type\n"},
        {{"show", "--table", "none.asn1"}, "bitnames: --table: not an option of show\n"},
        {{"list", "--table"}, "bitnames: --table: needs a FILE, or FILE:NAME\n"},
        {{"\x1b[2J"}, "bitnames: \\x1b[2J: not a command (show, names, value or list)\n"},
        {{"names", "--", "-t"}, "bitnames: arg 1: value \"-t\": '-' is not a hex digit\n"},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(shown(c.args));
        const Result r = run(c.args);
        // Bad input and wrong usage are both 2; status 1 is kept for failed reads and writes and
        // for running out of memory, which TheWorstStatusWins and the tests after it check.
        EXPECT_EQ(r.status, c.err.empty() ? 0 : 2);
        // Nothing may come out beside a refusal here: a script that reads only standard output
        // must not take part of an answer for the whole.
        EXPECT_EQ(r.out, "");
        EXPECT_EQ(r.err, c.err);
    }
    // No arguments at all is an error, so the usage text goes to standard error with status 2,
    // whereas --help prints its text on standard output with 0.
    const Result usage = run(Args{});
    EXPECT_EQ(usage.status, 2);
    // rfind with position 0 can match only at the very start, which makes this a prefix test; the
    // rest of the usage text is left to the help tests.
    EXPECT_EQ(usage.err.rfind("usage: bitnames", 0), 0u) << usage.err;
}

// Each value operand gets its line or its message, so that outputs line up
// with values; blank lines of standard input are no values.
TEST(Tool, EveryValueOperandGetsItsLineOrItsMessage) {
    // An operand that is empty or only blanks was still given by the user, so it is refused by its
    // number: operands 2 and 4 get messages while 1 and 3 get lines. On standard input a blank
    // line would be skipped without a word.
    const Result r = run({"names", "05a0", "", "0780", " "});
    EXPECT_EQ(r.status, 2);
    EXPECT_EQ(r.out, std::string(kBoth) + "Digital Signature\n");
    EXPECT_EQ(r.err, "bitnames: arg 2: an empty value\nbitnames: arg 4: an empty value\n");
    // With --json the refused value has its object on standard output as well, with "error" in
    // place of "bits" and "names", so a reader of that stream alone can match objects to operands.
    // The plain message still goes to standard error.
    const Result json = run({"names", "--json", "05a0", ""});
    EXPECT_EQ(json.status, 2);
    EXPECT_EQ(json.out,
              "{\"arg\":1,\"value\":\"05a0\",\"bits\":[0,2],\"names\":[\"digitalSignature\","
              "\"keyEncipherment\"]}\n"
              "{\"arg\":2,\"value\":\"\",\"error\":\"an empty value\"}\n");
    EXPECT_EQ(json.err, "bitnames: arg 2: an empty value\n");
}

// Options stand anywhere, in every GNU form; "--" ends them.
TEST(Tool, OptionsStandAnywhere) {
    // The value 0560 has 60, or 0110 0000, as its bit octet, which sets bits 1 and 2. Under
    // key-usage, the type used by default, these are Content Commitment and Key Encipherment, so a
    // form of -t that was silently ignored would print other names and fail.
    const std::string reasons = "Key Compromise, CA Compromise\n";
    for (const Args &args : {
             Args{"-t", "crl-reasons", "names", "0560"}, Args{"-tcrl-reasons", "names", "0560"},
             Args{"--type", "crl-reasons", "names", "0560"},
             Args{"--type=crl-reasons", "names", "0560"},
             Args{"names", "0560", "-t", "crl-reasons"}, Args{"names", "-t", "crl-reasons", "0560"},
             Args{"names", "0560", "--type=crl-reasons"},
             Args{"names", "--ty=crl-reasons", "0560"},  // a long option may be shortened
         }) {
        SCOPED_TRACE(shown(args));
        const Result r = run(args);
        EXPECT_EQ(r.status, 0) << r.err;
        EXPECT_EQ(r.out, reasons);
        EXPECT_EQ(r.err, "");
    }
    // All three flags come after the operand. The value is a minimal DER encoding, so --der and
    // --strict both accept it, and the JSON line serves as the expected output for the other order
    // of options below.
    const Result flags = run({"names", "030205a0", "--der", "--strict", "--json"});
    EXPECT_EQ(flags.out,
              "{\"arg\":1,\"value\":\"030205a0\",\"bits\":[0,2],\"names\":"
              "[\"digitalSignature\",\"keyEncipherment\"]}\n");
    // "arg" counts the values, wherever the options stand.
    EXPECT_EQ(run({"--der", "--json", "names", "--strict", "030205a0"}).out, flags.out);
    // After "--" even a word that is a known option counts as an operand: --der is looked up as a
    // name and refused as arg 1, which also shows that the "--" itself is not counted.
    const Result ended = run({"value", "--", "--der"});
    EXPECT_EQ(ended.status, 2);
    EXPECT_EQ(ended.err,
              "bitnames: arg 1: name \"--der\": not a key-usage bit (see bitnames "
              "list)\n");
}

// One input and everything the run must give for it. The status stands on its own because it
// cannot be told from err: a message about a nameless bit goes with 0, one about a bad value with
// 2.
struct StdinCase {
    // Printed with a failure to say which reading rule broke; the inputs themselves may hold
    // control bytes or a mebibyte of digits, so they make poor labels.
    const char *rule;
    std::string input;
    std::string out;
    std::string err;
    int status;
};

TEST(Tool, ReadsStandardInputLineByLine) {
    // The 2^20 digits f are 2^19 octets, so 2^22 bits are set. Bits 0 to 8 have names, and the
    // message must run from 9 to 4 * 2^20 - 1, which is 4194303: one range and not millions of
    // messages.
    const std::string mib_line = "00" + std::string(size_t{1} << 20, 'f');
    // The UTF-8 byte order mark. It is dropped only at the very start of the input; before a later
    // line its bytes are part of the value and the first of them, ef, is refused as a digit.
    const std::string bom = "\xef\xbb\xbf";
    // Inputs with a NUL are built with their length, 13 bytes for "05a0", NUL, "zz", newline,
    // "0780", newline, because a string made from the bare literal would end at the NUL and test
    // nothing. The messages name standard input as "-" with the line's number, and that number
    // counts blank lines too.
    const StdinCase cases[] = {
        {"LF", "05a0\n0780\n", std::string(kBoth) + "Digital Signature\n", "", 0},
        {"CR LF", "05a0\r\n0780\r\n", std::string(kBoth) + "Digital Signature\n", "", 0},
        {"CR CR LF: one CR is the line end", "05a0\r\r\n", "",
         "bitnames: -:1: value \"05a0\\x0d\": '\\x0d' is not a hex digit\n", 2},
        {"no final newline", "05a0\n0780", std::string(kBoth) + "Digital Signature\n", "", 0},
        {"no final newline after CR", "0780\r", "Digital Signature\n", "", 0},
        {"blank lines are no values", "\n  \n05a0\n\t\n", kBoth, "", 0},
        {"nothing at all", "", "", "", 0},
        {"a byte order mark first", bom + "05a0\n", kBoth, "", 0},
        {"a byte order mark alone", bom, "", "", 0},
        {"a byte order mark later is a byte", "05a0\n" + bom + "0780\n", kBoth,
         "bitnames: -:2: value \"\xef\xbb\xbf"
         "0780\": '\\xef' is not a hex digit\n",
         2},
        {"a NUL inside a line", std::string("05a0\0zz\n0780\n", 13), "Digital Signature\n",
         "bitnames: -:1: value \"05a0\\x00zz\": '\\x00' is not a hex digit\n", 2},
        {"a bad line between good ones", "05a0\nzz\n0780\n",
         std::string(kBoth) + "Digital Signature\n",
         "bitnames: -:2: value \"zz\": 'z' is not a hex digit\n", 2},
        {"a note after a bad line keeps the status", "zz\n000040\n", "\n",
         "bitnames: -:1: value \"zz\": 'z' is not a hex digit\n"
         "bitnames: -:2: bit 9 is set but has no name\n",
         2},
        {"the line number counts blank lines", "\n\n08ff\n", "",
         "bitnames: -:3: value \"08ff\": 8 unused bits (at most 7)\n", 2},
        {"control bytes shown escaped", "\x1b]0;x\x07\n", "",
         "bitnames: -:1: value \"\\x1b]0;x\\x07\": '\\x1b' is not a hex digit\n", 2},
        {"a 1 MiB line: one message", mib_line + "\n",
         "Digital Signature, Content Commitment, Key Encipherment, Data Encipherment, Key "
         "Agreement, Certificate Sign, CRL Sign, Encipher Only, Decipher Only\n",
         "bitnames: -:1: bits 9-" + std::to_string(4 * (size_t{1} << 20) - 1) +
             " are set but have no name\n",
         0},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.rule);
        const Result r = run({"names"}, c.input);
        EXPECT_EQ(r.status, c.status);
        EXPECT_EQ(r.out, c.out);
        EXPECT_EQ(r.err, c.err);
    }
    // Lines of every length around stdio's and getline's buffer sizes.
    std::string input, expected;
    // Each line is 07, then octets - 1 zero octets, then 80, so it sets bit 8 * (octets - 1): bit
    // 0 for one octet, bit 8 for two, bit 16 for three, which has no name and gives an empty line.
    // Lengths grow by one octet up to 300 and then by 97, which reaches lines of nearly 10,000
    // digits without a huge input.
    for (size_t octets = 1; octets < 5000; octets += octets < 300 ? 1 : 97) {
        input += "07" + std::string(2 * (octets - 1), '0') + "80\n";
        expected += octets == 1 ? "Digital Signature\n" : octets == 2 ? "Decipher Only\n" : "\n";
    }
    // All lines go through one run, so a buffer that grew for one line is used again for the next,
    // and leftovers of an earlier line would show in the output.
    const Result swept = run({"--content", "names"}, input);
    EXPECT_EQ(swept.status, 0);
    EXPECT_EQ(swept.out, expected);
    EXPECT_EQ(swept.err.find("bitnames: -:3: bit 16 is set"), 0u) << swept.err.substr(0, 200);

    const Result values = run({"value"},
                              "digitalSignature\r\n\nkeyCertSign,cRLSign\nnope\n"
                              "decipherOnly");
    EXPECT_EQ(values.status, 2);
    EXPECT_EQ(values.out, "0780\n00\n0106\n070080\n");
    EXPECT_EQ(values.err,
              "bitnames: -:4: name \"nope\": not a key-usage bit (see bitnames list)\n");
    // The length 14 keeps the NUL in the input: 11 letters, the NUL, the x and the newline. The
    // line must be refused as a whole; a reader that stopped at the NUL would see a valid
    // keyCertSign and answer it.
    const Result nul = run({"value"}, std::string("keyCertSign\0x\n", 14));
    EXPECT_EQ(nul.status, 2);
    EXPECT_EQ(nul.err, "bitnames: -:1: names \"keyCertSign\\x00x\": a NUL byte among the names\n");
}

// A tiny JSON checker: the whole line is one value. JSON nests, and so does
// the checker; the lines it reads nest two deep.
// NOLINTBEGIN(misc-no-recursion)
class Json {
  public:
    // Keeps a reference to the text, not a copy, so the text must live as long as the checker. The
    // use below, Json(line).valid(), meets this because line outlives the expression.
    explicit Json(const std::string &text) : s_(text) {}
    // Reads one value from the start and then requires the position to stand at the end, so a
    // second value or stray text after the first makes the line invalid. The position is not set
    // back, so a checker serves for one call.
    bool valid() {
        ws();
        if (!value()) return false;
        ws();
        return at_ == s_.size();
    }

  private:
    // Picks the reader by the first character. Every reader starts at at_ and on success leaves it
    // just past what it read; after a failure the position means nothing, because each caller
    // passes false straight up. The bounds check comes first, and container and number rely on it
    // when they look at s_[at_].
    bool value() {
        if (at_ >= s_.size()) return false;
        const char c = s_[at_];
        if (c == '{') return container('}', true);
        if (c == '[') return container(']', false);
        if (c == '"') return string();
        if (c == '-' || (c >= '0' && c <= '9')) return number();
        return literal("true") || literal("false") || literal("null");
    }
    // compare takes at most the word's length from at_, so a cut-off "tru" differs. What follows
    // the word is not looked at here: in "truex" the x is refused by the caller, which wants a
    // comma, a closing bracket or the end. at_ must not be past the end, or compare throws.
    bool literal(const char *word) {
        if (s_.compare(at_, strlen(word), word) != 0) return false;
        at_ += strlen(word);
        return true;
    }
    // Objects and arrays differ only in the closing character and in the key and colon before each
    // value, so one loop reads both. The caller has seen the opening bracket, and the first step
    // moves past it.
    bool container(char close, bool object) {
        ++at_;
        ws();
        // The empty container is settled before the loop, since the loop demands a value at every
        // turn. That is also what refuses a comma before the closing bracket: in "[1,]" the loop
        // comes round to value(), which finds ']' and fails.
        if (at_ < s_.size() && s_[at_] == close) return ++at_, true;
        for (;;) {
            ws();
            if (object) {
                if (!string()) return false;
                ws();
                // The index is raised as the character is compared, so a colon is consumed here;
                // the same is done with the comma further down. The end is checked first, so that
                // nothing past it is read.
                if (at_ >= s_.size() || s_[at_++] != ':') return false;
                ws();
            }
            if (!value()) return false;
            ws();
            if (at_ >= s_.size()) return false;
            if (s_[at_] == close) return ++at_, true;
            if (s_[at_++] != ',') return false;
        }
    }
    // Reads whole numbers only, which is what "line", "arg" and "bits" hold. A fraction such as
    // 1.5 stops at the point, and the caller then refuses the line because no comma or closing
    // bracket follows.
    bool number() {
        const size_t start = at_;
        if (s_[at_] == '-') ++at_;
        while (at_ < s_.size() && s_[at_] >= '0' && s_[at_] <= '9') ++at_;
        return at_ > start;
    }
    // Reads a quoted string, for keys as well as values, and holds the tool to three rules:
    // control bytes are escaped, escapes are ones JSON knows, and other characters are well-formed
    // UTF-8 sequences. The last one matters because the tool copies input bytes, which can be
    // anything, into "value".
    bool string() {
        if (at_ >= s_.size() || s_[at_] != '"') return false;
        for (++at_; at_ < s_.size();) {
            const auto c = static_cast<unsigned char>(s_[at_]);
            if (c == '"') return ++at_, true;
            if (c < 0x20) return false;
            if (c == '\\') {
                ++at_;
                if (at_ >= s_.size()) return false;
                if (s_[at_] == 'u') {
                    // at_ stands on the u and the four digits are at at_ + 1 to at_ + 4, so the
                    // last of these has to be inside the text before the loop reads them.
                    if (at_ + 4 >= s_.size()) return false;
                    for (int i = 1; i <= 4; ++i) {
                        if (isxdigit(static_cast<unsigned char>(
                                s_[at_ + static_cast<size_t>(i)])) == 0) {
                            return false;
                        }
                    }
                    // Past the u and its four digits. The backslash was passed before, and the
                    // continue below goes back to the loop without the UTF-8 check, which is for
                    // bytes that stand unescaped.
                    at_ += 5;
                } else if (strchr("\"\\/bfnrt", s_[at_]) != nullptr) {
                    ++at_;
                } else {
                    return false;
                }
                continue;
            }
            // The length of a character follows from its first byte: ef, for one, starts three
            // bytes, as in ef bf bd. A size of 0 marks a byte that starts none: 80 to bf only
            // continue a character, and c0 and c1 could only write an ASCII character in two
            // bytes, which UTF-8 forbids.
            const size_t size = c < 0x80 ? 1 : c >= 0xf0 ? 4 : c >= 0xe0 ? 3 : c >= 0xc2 ? 2 : 0;
            if (size == 0 || at_ + size > s_.size()) return false;
            for (size_t i = 1; i < size; ++i) {
                // Each byte after the first must have 10 as its top two bits. Without this check a
                // lead byte could swallow the closing quote, and the string would seem to run on.
                if ((static_cast<unsigned char>(s_[at_ + i]) & 0xc0) != 0x80) return false;
            }
            at_ += size;
        }
        // The text ended before a closing quote, either in the loop's condition or because it held
        // nothing after the opening one.
        return false;
    }
    // Skips blanks and tabs but no line ends, though JSON itself allows them between values: here
    // each line has to be a whole value, and a carriage return left in the output should be
    // noticed.
    void ws() {
        while (at_ < s_.size() && (s_[at_] == ' ' || s_[at_] == '\t')) ++at_;
    }
    // A reference, so the checker must not outlive the string it was made with.
    const std::string &s_;
    // The index of the next byte to read. It only moves forward: the first character decides which
    // reader runs, so nothing is read twice.
    size_t at_ = 0;
};

// NOLINTEND(misc-no-recursion)

std::vector<std::string> lines_of(const std::string &text) {
    // getline drops the newline, so text with and without a final one gives the same lines; tests
    // that care about it compare the raw output. Empty lines are kept as empty strings and empty
    // text gives no lines, so the size of the result can be checked against the number of answers
    // expected.
    std::vector<std::string> lines;
    std::istringstream in(text);
    for (std::string line; std::getline(in, line);) lines.push_back(line);
    return lines;
}

TEST(Tool, NamesJsonIsOneObjectALine) {
    const struct {
        Args args;
        std::string input;
        std::string out;
        int status;
    } cases[] = {
        {{"names", "--json"},
         "05a0\n\nzz\n00ffc0\n",
         "{\"line\":1,\"value\":\"05a0\",\"bits\":[0,2],\"names\":[\"digitalSignature\","
         "\"keyEncipherment\"]}\n"
         "{\"line\":3,\"value\":\"zz\",\"error\":\"'z' is not a hex digit\"}\n"
         "{\"line\":4,\"value\":\"00ffc0\",\"bits\":[0,1,2,3,4,5,6,7,8,9],\"names\":["
         "\"digitalSignature\",\"contentCommitment\",\"keyEncipherment\",\"dataEncipherment\","
         "\"keyAgreement\",\"keyCertSign\",\"cRLSign\",\"encipherOnly\",\"decipherOnly\"]}\n",
         2},
        {{"names", "--json", "00", "0x0780"},
         "",
         "{\"arg\":1,\"value\":\"00\",\"bits\":[],\"names\":[]}\n"
         "{\"arg\":2,\"value\":\"0x0780\",\"bits\":[0],\"names\":[\"digitalSignature\"]}\n",
         0},
        {{"names", "--json", "-t", "cert-type"},
         "0122\n",
         "{\"line\":1,\"value\":\"0122\",\"bits\":[2,6],\"names\":[\"smime\",\"smimeCA\"]}\n",
         0},
        {{"names", "--json"},
         std::string("\"\\\x01\xff\n", 5),
         "{\"line\":1,\"value\":\"\\\"\\\\\\u0001\xef\xbf\xbd\",\"error\":\"'\\\"' is not a hex "
         "digit\"}\n",
         2},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(shown(c.args));
        const Result r = run(c.args, c.input);
        EXPECT_EQ(r.status, c.status);
        EXPECT_EQ(r.out, c.out);
    }
    // Every byte, in every place of a line: each output line parses.
    std::string input;
    // Each byte stands first and last on one line and in the middle of the digits on the next. The
    // newline is left out because it would end the line, and NUL gets a line of its own after the
    // loop.
    for (int byte = 1; byte < 256; ++byte) {
        if (byte == '\n') continue;
        const char b = static_cast<char>(byte);
        input += std::string(1, b) + "05a0" + b + "\n" + "05" + b + "a0\n";
    }
    // The length 6 counts the NUL between the digits and the newline, where a string made from the
    // bare literal would stop.
    input += std::string("05a0\0\n", 6);
    const Result r = run({"names", "--json"}, input);
    const std::vector<std::string> lines = lines_of(r.out);
    // 254 byte values with two lines each, and the NUL line, make 509. None of the lines is blank,
    // so each must give exactly one object: a byte taken for a line end, or a raw newline written
    // into a string, would change the count.
    EXPECT_EQ(lines.size(), size_t{2 * 254 + 1});
    for (const std::string &line : lines) EXPECT_TRUE(Json(line).valid()) << line;
}

// The octets of every value of a type: content and DER forms name the same
// bits, and no encoding with its length mistyped is answered.
TEST(Tool, BothFormsAgreeAndMistypedLengthsAreRefused) {
    // The number of named bits decides the size of the sweep: 2^9 or 512 values for two of the
    // types and 2^8 or 256 for the third. If bits were larger than the type's real number, names
    // below would keep empty entries and the lists would hold empty names, which value refuses.
    const struct {
        const char *type;
        size_t bits;
    } types[] = {{"key-usage", 9}, {"crl-reasons", 9}, {"cert-type", 8}};
    for (const auto &t : types) {
        SCOPED_TRACE(t.type);
        // The values, written by the tool from bit numbers as lists of names.
        const Result listed = run({"-t", t.type, "list"});
        // Filled from the rows of list, whose first two fields are the bit's number and its short
        // name. The heading does not start with a number, so reading it fails and it is passed
        // over. Only the first name of a bit is kept: rows such as nonRepudiation come later,
        // repeat a number and are names that are read but not printed.
        std::vector<std::string> names(t.bits);
        for (const std::string &row : lines_of(listed.out)) {
            std::istringstream fields(row);
            size_t bit = 0;
            std::string name;
            if (fields >> bit >> name && bit < t.bits && names[bit].empty()) names[bit] = name;
        }
        std::string lists;
        // Bit i of the mask says whether named bit i is in the list, so every subset comes up
        // once. Mask 0 gives an empty line, which value answers with 00, and so the empty set is
        // swept as well.
        for (unsigned mask = 0; mask < 1u << t.bits; ++mask) {
            std::string line;
            for (size_t bit = 0; bit < t.bits; ++bit) {
                if ((mask >> bit & 1) != 0) line += (line.empty() ? "" : ",") + names[bit];
            }
            lists += line + "\n";
        }
        // The same lists are written in both forms, line for line, so the readings of the two
        // outputs can be compared as whole texts later on.
        const Result content = run({"-t", t.type, "value"}, lists);
        const Result der = run({"-t", t.type, "--der", "value"}, lists);
        // Everything further down is built from these two outputs, so a failure here ends the test
        // instead of being reported again by each later check.
        ASSERT_EQ(content.status, 0) << content.err;
        ASSERT_EQ(der.status, 0) << der.err;
        std::string octet_strings, mistyped;
        size_t encodings = 0;
        for (const std::string &encoding : lines_of(der.out)) {
            ++encodings;
            // The length stands in one octet, the third and fourth digits: nine bits need at most
            // two octets, so with the unused-bits octet the content has 1 to 3.
            const std::string length = encoding.substr(2, 2);
            const int n = std::stoi(length, nullptr, 16);
            char wrapped[8];
            // Wraps the encoding as a certificate extension holds it, in an OCTET STRING of tag
            // 04. The length is half the number of digits: 030205a0 has 4 octets and becomes
            // 0404030205a0.
            snprintf(wrapped, sizeof wrapped, "04%02x", static_cast<unsigned>(encoding.size() / 2));
            octet_strings += wrapped + encoding + "\n";
            // One too short and one too long: 030205a0 gives 030105a0 and 030305a0. The smallest
            // length is 1, for the empty set's 030100, so taking one away never goes below zero
            // and both results fit two hex digits.
            for (const int off : {-1, 1}) {
                char changed[3];
                snprintf(changed, sizeof changed, "%02x", static_cast<unsigned>(n + off));
                mistyped += "03" + std::string(changed) + encoding.substr(4) + "\n";
            }
        }
        EXPECT_EQ(encodings, size_t{1} << t.bits);
        // No --der or --content is given in these runs, so the tool has to tell the three forms
        // apart by itself, for every subset. That includes content octets that start with 03, as a
        // value with 3 unused bits does.
        const Result from_content = run({"-t", t.type, "names"}, content.out);
        const Result from_der = run({"-t", t.type, "names"}, der.out);
        const Result from_wrapped = run({"-t", t.type, "names"}, octet_strings);
        EXPECT_EQ(from_content.status, 0) << from_content.err.substr(0, 300);
        EXPECT_EQ(from_der.status, 0) << from_der.err.substr(0, 300);
        EXPECT_EQ(from_wrapped.status, 0) << from_wrapped.err.substr(0, 300);
        EXPECT_EQ(from_der.out, from_content.out);
        EXPECT_EQ(from_wrapped.out, from_content.out);
        EXPECT_EQ(lines_of(from_content.out).size(), size_t{1} << t.bits);
        const Result refused = run({"-t", t.type, "names"}, mistyped);
        EXPECT_EQ(refused.status, 2);
        // The point of the sweep: with a length off by one, the octets must not be read as
        // something else and answered with plausible names.
        EXPECT_EQ(refused.out, "") << "a mistyped length was answered";
        // Two mistyped lines for each of the 2^bits encodings, so 1024 messages for nine bits:
        // none passed over in silence and none reported twice.
        EXPECT_EQ(lines_of(refused.err).size(), size_t{2} << t.bits);
    }
}

TEST(Tool, ListsEveryTypeAsItIs) {
    // Compared as whole text, so headings, column widths and the order of rows are fixed too.
    // Names that are read but not printed come after all the bits and repeat an earlier number.
    // The key-usage entry must stay first, because the check after the loop takes cases[0] for the
    // type that list uses by default.
    const struct {
        const char *type;
        const char *out;
    } cases[] = {
        {"key-usage",
         "KeyUsage (RFC 5280 section 4.2.1.3)\n"
         "  0  digitalSignature       Digital Signature\n"
         "  1  contentCommitment      Content Commitment\n"
         "  2  keyEncipherment        Key Encipherment\n"
         "  3  dataEncipherment       Data Encipherment\n"
         "  4  keyAgreement           Key Agreement\n"
         "  5  keyCertSign            Certificate Sign\n"
         "  6  cRLSign                CRL Sign\n"
         "  7  encipherOnly           Encipher Only\n"
         "  8  decipherOnly           Decipher Only\n"
         "  1  nonRepudiation         Non Repudiation (read, not printed)\n"},
        {"crl-reasons",
         "ReasonFlags (RFC 5280 section 4.2.1.13)\n"
         "  0  unused                 Unused\n"
         "  1  keyCompromise          Key Compromise\n"
         "  2  cACompromise           CA Compromise\n"
         "  3  affiliationChanged     Affiliation Changed\n"
         "  4  superseded             Superseded\n"
         "  5  cessationOfOperation   Cessation Of Operation\n"
         "  6  certificateHold        Certificate Hold\n"
         "  7  privilegeWithdrawn     Privilege Withdrawn\n"
         "  8  aACompromise           AA Compromise\n"},
        {"cert-type",
         "Netscape certificate type (Netscape's extension 2.16.840.1.113730.1.1)\n"
         "  0  sslClient              SSL Client\n"
         "  1  sslServer              SSL Server\n"
         "  2  smime                  S/MIME\n"
         "  3  objectSigning          Object Signing\n"
         "  4  reserved               Reserved\n"
         "  5  sslCA                  SSL CA\n"
         "  6  smimeCA                S/MIME CA\n"
         "  7  objectSigningCA        Object Signing CA\n"
         "  2  email                  Email (read, not printed)\n"
         "  6  emailCA                Email CA (read, not printed)\n"},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.type);
        const Result r = run({"list", "-t", c.type});
        EXPECT_EQ(r.status, 0);
        EXPECT_EQ(r.out, c.out);
        EXPECT_EQ(r.err, "");
    }
    EXPECT_EQ(run({"list"}).out, cases[0].out);  // key usage unless told otherwise
}

// Names written out here, not taken from the tables under test: every
// combination goes through value and back through names.
TEST(Tool, NamesAndValuesRoundTripFromNamesWrittenHere) {
    // The place of a name in its list is its bit number, so the order matters and a new name goes
    // where its number says. The names are the long ones that the tool prints, without those it
    // only reads, since those would come back under another name.
    const struct {
        const char *type;
        std::vector<std::string> long_names;
    } types[] = {
        {"key-usage",
         {"Digital Signature", "Content Commitment", "Key Encipherment", "Data Encipherment",
          "Key Agreement", "Certificate Sign", "CRL Sign", "Encipher Only", "Decipher Only"}},
        {"crl-reasons",
         {"Unused", "Key Compromise", "CA Compromise", "Affiliation Changed", "Superseded",
          "Cessation Of Operation", "Certificate Hold", "Privilege Withdrawn", "AA Compromise"}},
        {"cert-type",
         {"SSL Client", "SSL Server", "S/MIME", "Object Signing", "Reserved", "SSL CA", "S/MIME CA",
          "Object Signing CA"}},
    };
    for (const auto &t : types) {
        SCOPED_TRACE(t.type);
        const size_t bits = t.long_names.size();
        // The lines are joined with ", " exactly as names prints them, so the same text can be the
        // input of value and the expected output of names. The empty line of mask 0 survives the
        // trip too: value makes 00 of it, and names answers 00 with an empty line.
        std::string lines;
        for (unsigned mask = 0; mask < 1u << bits; ++mask) {
            std::string line;
            for (size_t i = 0; i < bits; ++i) {
                if ((mask >> i & 1) == 0) continue;
                if (!line.empty()) line += ", ";
                line += t.long_names[i];
            }
            lines += line + "\n";
        }
        // Long names as input, blanks and all, where BothFormsAgreeAndMistypedLengthsAreRefused
        // feeds value the short ones.
        const Result values = run({"-t", t.type, "value"}, lines);
        ASSERT_EQ(values.status, 0) << values.err;
        const Result names = run({"-t", t.type, "names"}, values.out);
        ASSERT_EQ(names.status, 0) << names.err;
        EXPECT_EQ(names.out, lines);
        EXPECT_EQ(names.err, "");
    }
    // The bits of one value, set by name, in known octets.
    EXPECT_EQ(run({"-t", "crl-reasons", "value", "Unused, AA Compromise"}).out, "078080\n");
    // Bits 0 and 7 are the two ends of a single octet, 1000 0001 or 81; the last bit is used, so
    // the unused-bits octet is 00.
    EXPECT_EQ(run({"-t", "cert-type", "value", "SSL Client, Object Signing CA"}).out, "0081\n");
}

// 1 (a read or write failed, memory ran out) beats 2 (bad input) beats 0.
TEST(Tool, TheWorstStatusWins) {
    // Any write to /dev/full fails with "No space left on device". The bad value zz alone would
    // give 2, and the answer to 05a0 then cannot be written, so the status has to rise to 1 while
    // the message about zz is still there.
    Invocation bad_then_full;
    bad_then_full.args = {"names", "zz", "05a0"};
    bad_then_full.stdout_to = "/dev/full";
    const Result full = run_as(bad_then_full);
    EXPECT_EQ(full.status, 1);
    EXPECT_NE(full.err.find("bitnames: arg 1: value \"zz\""), std::string::npos) << full.err;
    EXPECT_NE(full.err.find("cannot write the output"), std::string::npos) << full.err;

    // A good value after a bad one does not bring the status back to 0, and is still answered.
    const Result bad_then_good = run({"names"}, "zz\n05a0\n");
    EXPECT_EQ(bad_then_good.status, 2);
    EXPECT_EQ(bad_then_good.out, kBoth);

    // The root folder can be opened for reading, but a read from it fails, which gives a read
    // error without any special set-up.
    Invocation bad_then_unreadable;
    bad_then_unreadable.args = {"names"};
    bad_then_unreadable.stdin_from = "/";
    EXPECT_EQ(run_as(bad_then_unreadable).status, 1);
}

TEST(Tool, AFailedWriteExitsWithOne) {
    // Output this short can wait in stdio's buffer, where the calls that write it seem to succeed;
    // the failure shows only when the buffer is flushed. The commands, --json, --help and
    // --version are run in turn so that none of them ends with 0 after losing its output.
    for (const Args &args : {Args{"names", "05a0"}, Args{"value", "keyCertSign"}, Args{"list"},
                             Args{"names", "--json", "05a0"}, Args{"--help"}, Args{"--version"}}) {
        SCOPED_TRACE(shown(args));
        Invocation how;
        how.args = args;
        how.stdout_to = "/dev/full";
        const Result r = run_as(how);
        EXPECT_EQ(r.status, 1);
        EXPECT_NE(r.err.find("cannot write the output"), std::string::npos) << r.err;
    }
}

// Output past stdio's buffer fails while the tool runs, not at its end: it
// says so once, stops reading, and exits with 1.
TEST(Tool, AFailedWriteOfMuchOutputEndsTheRun) {
    std::string input;
    for (int i = 0; i < 200000; ++i) input += "05a0\n";  // 7 MB of output
    for (const char *command : {"names", "value"}) {
        SCOPED_TRACE(command);
        Invocation how;
        how.args = {command};
        // value is given blank lines, the shortest input that is answered: each yields 00 and a
        // newline, so 400,000 of them make 1.2 MB, also far more than a buffer holds.
        how.input = std::string(command) == "names" ? input : std::string(400000, '\n');
        how.stdout_to = "/dev/full";
        const Result r = run_as(how);
        EXPECT_EQ(r.status, 1);
        // Equality, not a search: the message must come once, though every later write would fail
        // as well.
        EXPECT_EQ(r.err, "bitnames: cannot write the output: No space left on device\n");
        // Shows that the tool gave up early. It may have read some input ahead before the first
        // buffer was flushed, so the bound is half the input and not zero.
        EXPECT_LT(r.input_read, static_cast<off_t>(how.input.size()) / 2);
    }
}

TEST(Tool, AFailedWriteToStandardErrorExitsWithOne) {
    // Left alone these would end with 2, 0 and 2: a bad value, a remark on a bit without a name,
    // and a wrong command. Each has something to say on standard error, and losing it turns every
    // one of them into 1.
    for (const Args &args : {Args{"names", "zz"}, Args{"names", "00ffc0"}, Args{"frob"}}) {
        SCOPED_TRACE(shown(args));
        Invocation how;
        how.args = args;
        how.stderr_to = "/dev/full";
        const Result r = run_as(how);
        EXPECT_EQ(r.status, 1);  // a message that cannot be written is a failed write
    }
}

TEST(Tool, AClosedReaderStopsTheTool) {
    std::string input;
    // 2 MB of input for some 14 MB of output, more than a pipe holds, so the tool is sure to write
    // while nobody reads.
    for (int i = 0; i < 400000; ++i) input += "05a0\n";
    Invocation how;
    how.args = {"names"};
    how.input = input;
    how.stdout_closed_pipe = true;
    const Result killed = run_as(how);
    // With the signal's default action, the kernel ends the tool at its first write to the pipe;
    // there is no exit status to look at, only the signal.
    EXPECT_EQ(killed.signal, SIGPIPE) << "dies of SIGPIPE as filters do";

    // When the signal is ignored, the same write returns an error instead, so now the tool has to
    // notice by itself, report it once and stop reading. The rest of the invocation is as before.
    how.ignore_sigpipe = true;
    const Result ignored = run_as(how);
    EXPECT_EQ(ignored.signal, 0);
    EXPECT_EQ(ignored.status, 1);
    EXPECT_EQ(ignored.err, "bitnames: cannot write the output: Broken pipe\n");
    EXPECT_LT(ignored.input_read, static_cast<off_t>(input.size()) / 2) << "read on";
}

TEST(Tool, AReadErrorExitsWithOne) {
    for (const char *command : {"names", "value"}) {
        Invocation how;
        how.args = {command};
        // A folder as standard input opens but cannot be read. The message names it "-", as the
        // messages about lines do, and there is no line number because no line was read.
        how.stdin_from = "/";
        const Result r = run_as(how);
        EXPECT_EQ(r.status, 1);
        EXPECT_EQ(r.out, "");
        EXPECT_EQ(r.err, "bitnames: -: Is a directory\n");
    }
}

// Typed at a terminal, each line is answered before the next is read, even
// when the answers go to a pipe.
TEST(Tool, ATerminalsLinesAreAnsweredAtOnce) {
    // A pseudo-terminal: the test holds the master side and types into it, and the tool gets the
    // other side as standard input. O_NOCTTY keeps it from becoming the test's own controlling
    // terminal. grantpt and unlockpt have to come before the other side is opened.
    const int terminal = posix_openpt(O_RDWR | O_NOCTTY);
    ASSERT_GE(terminal, 0);
    ASSERT_EQ(grantpt(terminal), 0);
    ASSERT_EQ(unlockpt(terminal), 0);
    // ptsname returns a pointer to storage that a later call may overwrite, so the name is copied
    // at once.
    const std::string side = ptsname(terminal);
    // The answers go to a pipe on purpose: stdio buffers output fully when it is no terminal, so
    // an answer arrives in time only if the tool flushes it because its input is one.
    int answers[2];
    ASSERT_EQ(pipe(answers), 0);
    const pid_t child = fork();
    // The child leaves only through execl or _exit. A plain exit would run the test program's exit
    // handlers and flush its buffered output a second time. Status 127 marks a failed start, and
    // the check for status 0 at the end catches it.
    if (child == 0) {
        const int in = open(side.c_str(), O_RDWR);
        const int null = open("/dev/null", O_WRONLY);
        if (in < 0 || dup2(in, STDIN_FILENO) < 0 || dup2(answers[1], STDOUT_FILENO) < 0 ||
            dup2(null, STDERR_FILENO) < 0) {
            _exit(127);
        }
        // execl takes its arguments up to a null pointer, which must be passed as a pointer: in a
        // variable argument list a bare 0 might go as an int.
        execl(BITNAMES_TOOL, BITNAMES_TOOL, "names", static_cast<char *>(nullptr));
        _exit(127);
    }
    // While the parent kept its copy of the writing end, the pipe would never report its end, and
    // a child that died early would leave the poll below waiting its full time.
    close(answers[1]);
    const char line[] = "05a0\n";
    // sizeof counts the literal's closing NUL, which must not be typed. The newline makes the
    // terminal hand the line over, since it passes input on line by line.
    ASSERT_EQ(write(terminal, line, sizeof line - 1), static_cast<ssize_t>(sizeof line - 1));
    pollfd ready = {answers[0], POLLIN, 0};
    // Waits at most 10 seconds, so a tool that holds its answer back fails the test and does not
    // hang it.
    const bool answered = poll(&ready, 1, 10000) == 1;
    EXPECT_TRUE(answered) << "no answer while the terminal stays open";
    char answer[64] = "";
    // Reads only when poll said there is something, because a read from the empty pipe would block
    // for as long as the tool waits for its next line. The 36 bytes of the answer fit the buffer.
    const ssize_t got = answered ? read(answers[0], answer, sizeof answer - 1) : 0;
    EXPECT_EQ(std::string(answer, got > 0 ? static_cast<size_t>(got) : 0), kBoth);
    // Control-D at the start of a line is the terminal's sign for end of input: the tool's read
    // then returns nothing and it ends in the usual way, with 0. It is sent even when no answer
    // came, so that waitpid can return.
    const char end_of_input[] = "\x04";
    EXPECT_EQ(write(terminal, end_of_input, 1), 1);
    int raw = 0;
    EXPECT_EQ(waitpid(child, &raw, 0), child);
    EXPECT_TRUE(WIFEXITED(raw) && WEXITSTATUS(raw) == 0);
    close(answers[0]);
    close(terminal);
}

TEST(Tool, RunningOutOfMemoryExitsWithOne) {
#ifdef BITNAMES_SANITIZED
    GTEST_SKIP() << "a sanitizer's runtime needs more address space than the limit leaves";
#endif
    // A line of 2^26 digits under a limit of 32 MiB for the whole address space: the line cannot
    // be held in memory, whatever else the tool has allocated.
    const std::string huge_value = "00" + std::string(size_t{64} << 20, 'f');  // 64 MiB
    for (const Args &args : {Args{"names"}, Args{"value"}, Args{"names", "--json"}}) {
        SCOPED_TRACE(shown(args));
        Invocation how;
        how.args = args;
        how.input = "zz\n" + huge_value + "\n";
        how.address_space = rlim_t{32} << 20;
        const Result r = run_as(how);
        EXPECT_EQ(r.status, 1) << "out of memory after bad input is 1";
        EXPECT_NE(r.err.find("bitnames: -:2: out of memory\n"), std::string::npos) << r.err;
    }
}

TEST(Tool, HelpSaysWhatEachCommandTakes) {
    const Result r = run({"--help"});
    EXPECT_EQ(r.status, 0);
    // Only the start of most rows is looked for, so their wording can change without touching the
    // test. The leading newline ties a text to the start of a line; the first has none because it
    // opens the output.
    for (const char *line :
         {"usage: bitnames [OPTION...] show [FILE...]\n",
          "\n       bitnames [OPTION...] names [VALUE...]\n",
          "\n       bitnames [OPTION...] value [NAME[,NAME...]...]\n",
          "\n       bitnames [OPTION...] list\n",
          "\n  names   for each VALUE,",
          "\n  value   the minimal",
          "\n  list    the bits",
          "\n  show    the named-bit fields",
          "\n  --der            values",
          "\n  --content        values",
          "\n  --strict         names, show: refuse values that break the size rule below;\n",
          "\n                   show: also refuse every note",
          "\n  --json           show and names",
          "\n  -t, --type TYPE  the kind",
          "\n  --table FILE     the type defined in FILE",
          "\nThe size rule: ",
          "\n--table FILE reads the type from FILE",
          "\n  key-usage           KeyUsage (RFC 5280 section 4.2.1.3)\n",
          "\n  crl-reasons         ReasonFlags (RFC 5280 section 4.2.1.13)\n",
          "\n  cert-type           Netscape certificate type\n",
          "\n                      (Netscape's extension 2.16.840.1.113730.1.1)\n",
          "\n  $ bitnames names 05a0\n",
          "\nExit status: ",
          "starting with 03 or 04",
          "(-- ends them)"}) {
        EXPECT_NE(r.out.find(line), std::string::npos) << line;
    }
    // The short option has to print the same text to the letter, not only these rows.
    EXPECT_EQ(run({"-h"}).out, r.out);
}

// Every type of the tables' catalogue, with where it is defined: in the
// help, in bitnames(1), in the README's paragraph of types.
TEST(Tool, HelpTheManualPageAndTheReadmeNameEveryType) {
    const std::string help = run({"--help"}).out;
    const std::string man = slurp(BITNAMES_SOURCE_DIR "/man/bitnames.1");
    const std::string readme = slurp(BITNAMES_SOURCE_DIR "/README.md");
    // The README is searched only from this sentence to the next blank line: a type mentioned
    // elsewhere, in an example for instance, must not pass for one that is listed. If the sentence
    // is reworded, the assertion below stops the test.
    const size_t types_paragraph = readme.find("Types are `key-usage`");
    ASSERT_NE(types_paragraph, std::string::npos);
    const std::string readme_types =
        readme.substr(types_paragraph, readme.find("\n\n", types_paragraph) - types_paragraph);
    // The array ends with an entry whose name is null. Walking it means that a type added to the
    // tables fails here until all three texts name it.
    for (const bitnames_type *type = bitnames_types; type->name != nullptr; ++type) {
        SCOPED_TRACE(type->name);
        const std::string name = type->name, source = type->source;
        // The blank after the name keeps a type from being found as the beginning of a longer one.
        const size_t row = help.find("\n  " + name + " ");
        ASSERT_NE(row, std::string::npos);
        // Rows are indented by two blanks and the lines they wrap onto by more. At each newline
        // with two blanks the loop looks at the next character: a blank means the row goes on, as
        // for cert-type, whose source stands on a second line, and anything else starts the next
        // row. Moving end by one keeps find from returning the same place again.
        size_t end = row + 1;  // the row, and the line it wraps onto
        while ((end = help.find("\n  ", end)) != std::string::npos && help[end + 3] == ' ') ++end;
        const std::string help_row = help.substr(row, end - row);
        EXPECT_NE(help_row.find(std::string(type->title)), std::string::npos) << help_row;
        EXPECT_NE(help_row.find("(" + source + ")"), std::string::npos) << help_row;
        const size_t item = man.find(".It Cm " + name + "\n");
        ASSERT_NE(item, std::string::npos);
        // An item reaches to the next ".It "; the search starts one past its own beginning so as
        // not to find itself. Without this limit, a source given under a later type would count
        // for this one.
        const std::string man_item = man.substr(item, man.find(".It ", item + 1) - item);
        EXPECT_NE(man_item.find(source), std::string::npos) << man_item;
        EXPECT_NE(readme_types.find("`" + name + "`"), std::string::npos);
    }
}

TEST(Tool, VersionIsTheProjectVersion) {
    const Result r = run({"--version"});
    EXPECT_EQ(r.status, 0);
    // The version comes from the generated header, so this line needs no change at a release;
    // name, form and final newline are fixed.
    EXPECT_EQ(r.out, "bitnames " BITNAMES_VERSION "\n");
}

// The examples stand in tool/examples.txt; --help prints them and the
// demonstration runs them. The manual page and the README show the same.
TEST(Tool, TheManualPageAndTheReadmeShowTheExamples) {
    std::vector<std::string> examples;
    // Blank lines and lines starting with # serve the examples file alone and are shown nowhere.
    // The test for emptiness must come first, since line[0] is the character looked at.
    for (const std::string &line : lines_of(slurp(BITNAMES_SOURCE_DIR "/tool/examples.txt"))) {
        if (!line.empty() && line[0] != '#') examples.push_back(line);
    }
    ASSERT_FALSE(examples.empty());
    const std::string help = run({"--help"}).out;
    const std::string man = slurp(BITNAMES_SOURCE_DIR "/man/bitnames.1");
    const std::string readme = slurp(BITNAMES_SOURCE_DIR "/README.md");
    // The same lines are indented in three ways: the manual page takes them as they are, the
    // README needs four blanks for a Markdown code block, and the help puts commands, which start
    // with $, at two blanks and their output at four.
    std::string man_block, readme_block, help_block;
    for (const std::string &line : examples) {
        const bool command = line[0] == '$';
        help_block += (command ? "  " : "    ") + line + "\n";
        man_block += line + "\n";
        readme_block += "    " + line + "\n";
    }
    // The block is searched for in one piece, so a missing, reordered or extra line between the
    // examples fails, not only a changed one.
    EXPECT_NE(help.find(help_block), std::string::npos) << help_block;
    EXPECT_NE(man.find(".Sh EXAMPLES\n.Bd -literal -offset indent\n" + man_block + ".Ed\n"),
              std::string::npos)
        << "bitnames(1) EXAMPLES should read:\n"
        << man_block;
    EXPECT_NE(readme.find(readme_block), std::string::npos)
        << "the README's Quick start should show:\n"
        << readme_block;
}

// Each type of the installed tables by its name: its heading with its
// source and size rule, its first and last bits, a value each way (bits and
// octets worked out here from the modules' numbers).
TEST(Tool, TakesEveryTypeOfTheTables) {
    // Example for pki-failure-info: in 0600000040 the fourth bit octet is 40, which is bit 24 + 1
    // = 25, System Failure, with 6 bits unused. badAlg and duplicateCertReq, bits 0 and 26, give
    // 80 in the first octet and 20 in the fourth with 5 unused, so 0580000020.
    const struct {
        const char *type;
        const char *heading, *first, *last;  // lines of list
        const char *value, *names;           // names of value
        const char *names_in, *value_out;    // value of names_in
    } cases[] = {
        {"pki-failure-info", "PKIFailureInfo (RFC 4210 section 5.2.3)",
         "  0  badAlg                 Bad Alg", " 26  duplicateCertReq       Duplicate Cert Req",
         "0600000040", "System Failure", "badAlg,duplicateCertReq", "0580000020"},
        {"class-list", "ClassList (RFC 5755 section 4.4.6)", "  0  unmarked               Unmarked",
         "  5  topSecret              Top Secret", "0204", "Top Secret", "secret, Top Secret",
         "020c"},
        {"kdc-options", "KDCOptions (RFC 4120 section 5.4.1), at least 32 bits",
         "  0  reserved                Reserved", " 31  validate                Validate",
         "0050800010", "Forwardable, Proxiable, Renewable, Renewable OK",
         "forwardable,renewable-ok", "0040000010"},
        {"ticket-flags", "TicketFlags (RFC 4120 section 5.3), at least 32 bits",
         "  0  reserved                 Reserved", " 13  ok-as-delegate           OK As Delegate",
         "0040e00000", "Forwardable, Renewable, Initial, Pre Authent", "forwardable", "0040000000"},
        {"ap-options", "APOptions (RFC 4120 section 5.5.1), at least 32 bits",
         "  0  reserved               Reserved", "  2  mutual-required        Mutual Required",
         "0060000000", "Use Session Key, Mutual Required", "mutual-required", "0020000000"},
        {"cert-policy-flags", "CertPolicyFlags (RFC 5914 section 2)",
         "  0  inhibitPolicyMapping   Inhibit Policy Mapping",
         "  2  inhibitAnyPolicy       Inhibit Any Policy", "05e0",
         "Inhibit Policy Mapping, Require Explicit Policy, Inhibit Any Policy", "inhibitAnyPolicy",
         "0520"},
        {"pkcs15-key-usage", "KeyUsageFlags (PKCS #15 v1.1)", "  0  encrypt                Encrypt",
         "  9  nonRepudiation         Non Repudiation", "062040", "Sign, Non Repudiation",
         "nonRepudiation", "060040"},
        // Its one value of bit 4 alone starts like DER, and is no DER.
        {"pkcs15-access-flags", "KeyAccessFlags (PKCS #15 v1.1)",
         "  0  sensitive              Sensitive", "  4  local                  Local", "0308",
         "Local", "local", "0308"},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.type);
        const Result listed = run({"list", "-t", c.type});
        EXPECT_EQ(listed.status, 0) << listed.err;
        const std::vector<std::string> rows = lines_of(listed.out);
        // rows[0] and rows[1] are read next, so a list that came out short has to end the test
        // here.
        ASSERT_GE(rows.size(), 3u);
        EXPECT_EQ(rows[0], c.heading);
        EXPECT_EQ(rows[1], c.first);
        EXPECT_EQ(rows.back(), c.last);
        // Both directions go through the same checks. The first pair spells out its type so that
        // the type of the list is known; the second can then be written in braces alone. One uses
        // -t after the command and the other --type.
        for (const auto &[args, out] :
             {std::pair<Args, std::string>{{"names", "-t", c.type, c.value}, c.names},
              {{"value", "--type", c.type, c.names_in}, c.value_out}}) {
            SCOPED_TRACE(shown(args));
            const Result r = run(args);
            EXPECT_EQ(r.status, 0);
            EXPECT_EQ(r.out, out + "\n");
            EXPECT_EQ(r.err, "");
        }
    }
}

// KerberosFlags have at least 32 bits: value writes all 32 when no later bit
// is set, names reads any length, and --strict refuses fewer bits or trailing
// zero bits past the 32nd. The other types keep X.690's minimum.
TEST(Tool, KerberosFlagsKeepTheirSizeRule) {
    // Expected text: in 0640 the single bit octet has 6 unused bits, which leaves 2, bits 0 and 1.
    const char kShort[] =
        "bitnames: arg 1: value \"0640\": 2 bits where the type has at least 32\n";
    // Five bit octets are 40 bits with only bit 1 set, so the last 8 are zero bits that nothing
    // requires. Dropping that octet gives 0040000000, the form that --strict accepts.
    const char kLong[] =
        "bitnames: arg 1: value \"004000000000\": trailing zero bits past the type's first 32, "
        "which DER leaves out\n";
    // The value 070000000080 passes --strict although it is longer than 32 bits, because its last
    // bit, 32, is set; it has no name and is remarked on. class-list shows the contrast: without a
    // least size, 0040 must leave out the zeros after bit 1, which makes 6 unused bits and not 0.
    const struct {
        Args args;
        std::string input;
        std::string out, err;
    } cases[] = {
        {{"value", "-t", "ticket-flags", "forwardable"}, "", "0040000000\n", ""},
        {{"value", "-t", "ticket-flags", ""}, "", "0000000000\n", ""},
        {{"value", "-t", "ticket-flags"}, "\nproxy\n", "0000000000\n0008000000\n", ""},
        {{"value", "--der", "-t", "ap-options", "use-session-key"}, "", "03050040000000\n", ""},
        {{"value", "-t", "kdc-options", "validate"}, "", "0000000001\n", ""},
        {{"value", "-t", "pki-failure-info", ""}, "", "00\n", ""},
        {{"value", "-t", "class-list", "unmarked"}, "", "0780\n", ""},
        // Any length without --strict.
        {{"names", "-t", "ticket-flags", "0640"}, "", "Forwardable\n", ""},
        {{"names", "-t", "ticket-flags", "004000000000"}, "", "Forwardable\n", ""},
        {{"names", "-t", "ticket-flags", "00"}, "", "\n", ""},
        {{"names", "-t", "ticket-flags",
          "030500"
          "40000000"},
         "",
         "Forwardable\n",
         ""},
        // The rule under --strict.
        {{"names", "--strict", "-t", "ticket-flags", "0040000000"}, "", "Forwardable\n", ""},
        {{"names", "--strict", "-t", "ticket-flags", "0000000000"}, "", "\n", ""},
        {{"names", "--strict", "-t", "ticket-flags", "03050040000000"}, "", "Forwardable\n", ""},
        {{"names", "--strict", "-t", "kdc-options", "070000000080"},
         "",
         "\n",
         "bitnames: arg 1: bit 32 is set but has no name\n"},
        {{"names", "--strict", "-t", "ticket-flags", "0640"}, "", "", kShort},
        {{"names", "--strict", "-t", "ap-options", "0640"}, "", "", kShort},
        {{"names", "--strict", "-t", "ticket-flags", "004000000000"}, "", "", kLong},
        {{"names", "--strict", "--json", "-t", "ticket-flags", "0640"},
         "",
         "{\"arg\":1,\"value\":\"0640\",\"error\":\"2 bits where the type has at least 32\"}\n",
         kShort},
        {{"names", "--strict", "-t", "class-list", "0040"},
         "",
         "",
         "bitnames: arg 1: value \"0040\": 0 unused bits where DER has 6\n"},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(shown(c.args));
        const Result r = run(c.args, c.input);
        // Tells refusals from remarks by their form: a refusal quotes the value, as in arg 1:
        // value "0640", and means status 2, while a remark goes straight to the bit and leaves 0.
        // A new row whose message has neither form needs another test here.
        EXPECT_EQ(r.status, c.err.find(": value \"") != std::string::npos ? 2 : 0);
        EXPECT_EQ(r.out, c.out);
        EXPECT_EQ(r.err, c.err);
    }
}

const char kKeyUsageFile[] = BITNAMES_SOURCE_DIR "/tests/tables/key_usage.asn1";

// RFC 5280's KeyUsage definition, as the RFC prints it, in a file: its
// table names the bits of -t key-usage by the same numbers, nonRepudiation
// as bit 1 and the long names made by the rule. Every subset of its bits is
// written from its short names, the same as by -t key-usage, and read back.
TEST(Tool, ReadsATableFromRfc5280sKeyUsageAsItStands) {
    // The heading names the file where a built-in type names its standard. The long name of bit 5
    // is Key Cert Sign, made from keyCertSign, not the Certificate Sign of the built-in table.
    const Result listed = run({"list", "--table", kKeyUsageFile});
    EXPECT_EQ(listed.status, 0) << listed.err;
    EXPECT_EQ(listed.out, std::string("KeyUsage (") + kKeyUsageFile +
                              ")\n"
                              "  0  digitalSignature       Digital Signature\n"
                              "  1  nonRepudiation         Non Repudiation\n"
                              "  2  keyEncipherment        Key Encipherment\n"
                              "  3  dataEncipherment       Data Encipherment\n"
                              "  4  keyAgreement           Key Agreement\n"
                              "  5  keyCertSign            Key Cert Sign\n"
                              "  6  cRLSign                CRL Sign\n"
                              "  7  encipherOnly           Encipher Only\n"
                              "  8  decipherOnly           Decipher Only\n");
    EXPECT_EQ(listed.err, "");
    // The two lists run in parallel: the same index is the same bit, and the loop below builds the
    // input from one and the expected output from the other.
    const std::vector<std::string> short_names = {
        "digitalSignature", "nonRepudiation", "keyEncipherment", "dataEncipherment", "keyAgreement",
        "keyCertSign",      "cRLSign",        "encipherOnly",    "decipherOnly"};
    const std::vector<std::string> long_names = {
        "Digital Signature", "Non Repudiation", "Key Encipherment",
        "Data Encipherment", "Key Agreement",   "Key Cert Sign",
        "CRL Sign",          "Encipher Only",   "Decipher Only"};
    std::string names_in, names_out;
    // All 512 subsets, with short names joined by a comma as people type them and long names
    // joined by a comma and a blank as names prints them. Mask 0 puts an empty line in both.
    for (unsigned mask = 0; mask < 1u << short_names.size(); ++mask) {
        std::string in, out;
        for (size_t i = 0; i < short_names.size(); ++i) {
            if ((mask >> i & 1) == 0) continue;
            in += (in.empty() ? "" : ",") + short_names[i];
            out += (out.empty() ? "" : ", ") + long_names[i];
        }
        names_in += in + "\n";
        names_out += out + "\n";
    }
    const Result values = run({"value", "--table", kKeyUsageFile}, names_in);
    ASSERT_EQ(values.status, 0) << values.err;
    // The same input suits both tables because the built-in one still reads nonRepudiation as a
    // name of bit 1, so any difference would lie in the bit numbers taken from the file.
    EXPECT_EQ(values.out, run({"value", "-t", "key-usage"}, names_in).out);
    const Result names = run({"names", "--table", kKeyUsageFile}, values.out);
    EXPECT_EQ(names.status, 0) << names.err;
    EXPECT_EQ(names.out, names_out);
    EXPECT_EQ(names.err, "");
    // The same bits by both; only bit 1's short name differs.
    const Result json =
        run({"names", "--json", "--table", kKeyUsageFile, "0780", "0640", "070080"});
    EXPECT_EQ(json.out,
              "{\"arg\":1,\"value\":\"0780\",\"bits\":[0],\"names\":[\"digitalSignature\"]}\n"
              "{\"arg\":2,\"value\":\"0640\",\"bits\":[1],\"names\":[\"nonRepudiation\"]}\n"
              "{\"arg\":3,\"value\":\"070080\",\"bits\":[8],\"names\":[\"decipherOnly\"]}\n");
    // With the one differing name exchanged, the two outputs must be equal, "bits" included: the
    // built-in table prints contentCommitment for bit 1 where the file has nonRepudiation.
    EXPECT_EQ(run({"names", "--json", "-t", "key-usage", "0780", "0640", "070080"}).out,
              std::regex_replace(json.out, std::regex("nonRepudiation"), "contentCommitment"));
}

// FILE:NAME picks a definition; the argument is split at its last ':' only
// when it is not itself a file.
TEST(Tool, TableChosenByNameAndSplitAtTheLastColon) {
    const Folder folder;
    // An empty path means that there is no folder to write to; the files below would then land in
    // the wrong place or not at all.
    ASSERT_FALSE(folder.path.empty());
    const std::string one = folder.file("one.asn1", "First ::= BIT STRING { alpha(0), beta(1) }\n");
    const std::string two =
        folder.file("two.asn1",
                    "Two DEFINITIONS ::= BEGIN\n"
                    "First ::= BIT STRING { alpha(0), beta(1) }\n"
                    "Second ::= BIT STRING { gamma(0), delta(7) } (SIZE (32..MAX))\n"
                    "END\n");
    // A colon within a file name, with a path that exists as a whole, must not be split. With
    // :Colon added, only the last colon separates the name, and the one in a:b.asn1 stays.
    const std::string colon = folder.file("a:b.asn1", "Colon ::= BIT STRING { left(0), right(1) }");
    // Together with the next file this makes an argument with two readings: the type Plain in
    // c.asn1, or a file called c.asn1:Plain. Both exist, and the file has to win, so Whole is
    // expected.
    folder.file("c.asn1", "Plain ::= BIT STRING { p(0) }\n");
    const std::string whole = folder.file("c.asn1:Plain", "Whole ::= BIT STRING { w(0) }\n");
    // An escape sequence in a file name is harmless to open, but the heading of list prints the
    // name, and there it has to appear as \x1b.
    const std::string escaped = folder.file("e\x1b[2J", "Escaped ::= BIT STRING { e(0) }\n");
    std::string module;  // past what a first read takes, as a whole RFC's module may be
    // 4000 comment lines of 64 bytes put the definition 256,000 bytes into the file, so a tool
    // that read only one buffer's worth would find no type at all.
    for (int i = 0; i < 4000; ++i) module += "-- " + std::string(60, 'x') + "\n";
    const std::string big = folder.file("big.asn1", module + "Big ::= BIT STRING { last(9) }\n");
    const std::string edge =
        folder.file("edge.asn1", "Edge ::= BIT STRING { first(0), last(255) }\n");
    // The 62 zero digits are 31 octets, bits 0 to 247, and the lowest bit of the closing 01 is 248
    // + 7 = 255, the largest number a table may use.
    const std::string bit_255 = "00" + std::string(62, '0') + "01";  // content octets
    const struct {
        Args args;
        std::string out;
    } cases[] = {
        {{"list", "--table", one},
         "First (" + one +
             ")\n  0  alpha                  Alpha\n  1  beta                   Beta\n"},
        {{"list", "--table", two + ":Second"},
         "Second (" + two +
             "), at least 32 bits\n"
             "  0  gamma                  Gamma\n  7  delta                  Delta\n"},
        {{"value", "--table", two + ":Second", "delta"}, "0001000000\n"},
        {{"value", "--table", two + ":Second", ""}, "0000000000\n"},
        {{"names", "--table", two + ":First", "0640"}, "Beta\n"},
        {{"names", "--table=" + two + ":First", "0780"}, "Alpha\n"},
        {{"list", "--table", colon},
         "Colon (" + colon +
             ")\n  0  left                   Left\n  1  right                  Right\n"},
        {{"value", "--table", colon + ":Colon", "Right"}, "0640\n"},
        {{"list", "--table", whole}, "Whole (" + whole + ")\n  0  w                      W\n"},
        {{"value", "--table", big, "last"}, "060040\n"},
        {{"names", "--table", edge, "0780", "00", bit_255}, "First\n\nLast\n"},
        {{"names", "--table", edge, "0080" + std::string(60, '0') + "01", "0780"},
         "First, Last\nFirst\n"},
        {{"list", "--table", escaped},
         "Escaped (" + folder.path + "/e\\x1b[2J)\n  0  e                      E\n"},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(shown(c.args));
        const Result r = run(c.args);
        EXPECT_EQ(r.status, 0);
        EXPECT_EQ(r.out, c.out);
        EXPECT_EQ(r.err, "");
    }
}

// A table that cannot be read is refused before any value is: its place is
// the file, with the line and column of a fault in its text.
TEST(Tool, RefusesATableWithTheFileLineAndColumnOfTheFault) {
    const Folder folder;
    ASSERT_FALSE(folder.path.empty());
    const std::string two = folder.file("two.asn1",
                                        "First ::= BIT STRING { alpha(0), beta(1) }\n"
                                        "Second ::= BIT STRING { gamma(0) }\n");
    const std::string missing = folder.path + "/missing.asn1";
    // A row with text has it written to a file called argument in the folder, and its err starts
    // with that file's name. A row without text uses argument as it stands, and its err holds the
    // full path. Columns count from 1 and a tab is one column: in the second line of "a name
    // twice" the a after the tab is at 2:2.
    const struct {
        const char *what;
        std::string text;  // the file's; none when empty
        std::string argument;
        std::string err;  // after "bitnames: "
        int status;
    } cases[] = {
        {"a syntax error", "A ::= BIT STRING { a 0 }", "f.asn1",
         "f.asn1:1:22: expected '(' and the bit's number, found '0'", 2},
        {"a number twice", "A ::= BIT STRING {\n a(3),\n b(3) }", "f.asn1",
         "f.asn1:3:2: bit 3 is named twice: 'a' (at 2:2) and 'b'", 2},
        {"a name twice", "A ::= BIT STRING { a(0),\n\ta(1) }", "f.asn1",
         "f.asn1:2:2: 'a' is used twice (first at 1:20)", 2},
        {"a number out of range", "A ::= BIT STRING { a(256) }", "f.asn1",
         "f.asn1:1:22: '256' is past 255, the largest bit number", 2},
        {"no definition", "Version ::= INTEGER { v1(0) }", "f.asn1",
         "f.asn1: no BIT STRING type with named bits", 2},
        {"several and no name", "", two,
         two + ":2:1: a second BIT STRING type with named bits, 'Second', after 'First' (at "
               "1:1): name the one to read",
         2},
        {"none of the name", "", two + ":Third", two + ": no BIT STRING type named 'Third'", 2},
        {"no name after the colon", "", two + ":", two + ":: no type name after the last ':'", 2},
        {"a missing file", "", missing, missing + ": No such file or directory", 2},
        {"a missing file and a name", "", missing + ":First",
         missing + ": No such file or directory", 2},
        {"a name escaped", "", folder.path + "/\x1b[2J",
         folder.path + "/\\x1b[2J: No such file or directory", 2},
        {"a folder", "", folder.path, folder.path + ": Is a directory", 1},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.what);
        std::string argument = c.argument;
        if (!c.text.empty()) argument = folder.file(c.argument, c.text);
        // The folder's path is known only at run time, so it is put before the expected message
        // for files written here; the other rows have it in err already.
        const std::string err =
            "bitnames: " + (c.text.empty() ? c.err : folder.path + "/" + c.err) + "\n";
        // All three commands that take --table must refuse in the same words. names has an operand
        // and value has none, so value would go on to standard input if the table did not stop it.
        for (const Args &args :
             {Args{"list", "--table", argument}, Args{"names", "--table", argument, "0780"},
              Args{"value", "--table", argument}}) {
            SCOPED_TRACE(args[0]);
            const Result r = run(args, "alpha\n");
            EXPECT_EQ(r.status, c.status);
            EXPECT_EQ(r.out, "");
            EXPECT_EQ(r.err, err);
            // The line "alpha" is offered to every run, and none of it may be taken: the table is
            // settled before the first value is read, so a faulty table never leaves half the
            // input answered.
            EXPECT_EQ(r.input_read, 0) << "read a value of an unread table";
        }
    }
}

// A file that exists but cannot be read is status 1, as for show.
TEST(Tool, ATableThatCannotBeReadExitsWithOne) {
    const Folder folder;
    ASSERT_FALSE(folder.path.empty());
    const std::string secret = folder.file("secret.asn1", "Secret ::= BIT STRING { hidden(0) }\n");
    // Mode 0 denies reading to the file's owner too, though not to the superuser, who reads files
    // whatever their mode; that is why the run goes through run_unprivileged next.
    ASSERT_EQ(chmod(secret.c_str(), 0), 0);
    Invocation how;
    how.tool = BITNAMES_TOOL;
    how.args = {"list", "--table", secret};
    // Prepares the invocation to run without privileges, and returns a reason when it cannot. The
    // test is then skipped, because under a privileged user the file would be read and the refusal
    // never seen.
    const std::string skip = bitnames_test::run_unprivileged(how, folder);
    if (!skip.empty()) GTEST_SKIP() << skip;
    const Result r = bitnames_test::run_tool(how);
    EXPECT_EQ(r.status, 1) << r.err;
    EXPECT_EQ(r.out, "");
    EXPECT_EQ(r.err, "bitnames: " + secret + ": Permission denied\n");
}

// Waits until the reader of the pipe has taken all that was written into it,
// or is gone.
void wait_until_taken(int pipe_in) {
    for (;;) {
        int waiting = 0;
        // With no events asked for, poll can report only errors and hang-ups, which on the writing
        // end of a pipe means that the reader has closed its side. Without this check, bytes left
        // by a tool that ended early would keep the loop going for ever.
        pollfd reader_gone = {pipe_in, 0, 0};
        // FIONREAD gives the number of bytes written but not yet read, and 0 means that all has
        // been taken. A failing ioctl ends the wait as well, since nothing more can be learned
        // from asking again.
        if (ioctl(pipe_in, FIONREAD, &waiting) != 0 || waiting == 0 ||
            poll(&reader_gone, 1, 0) != 0) {
            return;
        }
        // A pause of a millisecond between looks, so that waiting does not keep a processor busy
        // while the tool gets to its read.
        usleep(1000);
    }
}

// A table piped in comes in parts, each read short of the room asked for:
// it is read to its end, not to the end of the first part. The second part
// is written only once the tool has taken the first.
TEST(Tool, ATableFromAPipeIsReadToItsEnd) {
    Invocation how;
    how.args = {"list", "--table", "/dev/stdin"};
    // Called with the writing end of the tool's standard input. The first wait returns at once,
    // the pipe being empty; the second returns when the first part has been read, so the two
    // cannot arrive in a single read. The first part alone is an unfinished definition, which a
    // tool that stopped there would refuse.
    how.feed = [](int pipe_in) {
        for (const std::string part : {"T ::= BIT STRING {\n", "  a(0) }\n"}) {
            wait_until_taken(pipe_in);
            const auto size = static_cast<ssize_t>(part.size());
            if (write(pipe_in, part.data(), part.size()) != size) return;  // the tool is gone
        }
    };
    const Result r = run_as(how);
    EXPECT_EQ(r.status, 0);
    EXPECT_EQ(r.out, "T (/dev/stdin)\n  0  a                      A\n");
    EXPECT_EQ(r.err, "");
}

}  // namespace

// Whatever order names come in, across octets too, they give the value that
// table order gives; and a refused operand is quoted whole up to 60 bytes,
// cut with "..." past them.
TEST(Tool, ValueTakesNamesInAnyOrderAndRefusalsQuoteUpToTheLimit) {
    // Example: decipherOnly, keyCertSign and digitalSignature are bits 8, 5 and 0. The first octet
    // is 80 + 04 = 84 and the second 80 with 7 bits unused, so 078480. Starting with bit 8 makes
    // the value two octets long before the bits of the first octet are set, and a name given twice
    // must change nothing.
    const struct {
        Args args;
        std::string out;  // all of standard output, when the run succeeds
    } orders[] = {
        {{"value", "digitalSignature,decipherOnly"}, "078080\n"},
        {{"value", "decipherOnly,digitalSignature"}, "078080\n"},
        {{"value", "decipherOnly,keyCertSign,digitalSignature"}, "078480\n"},
        {{"value", "keyCertSign,decipherOnly,digitalSignature"}, "078480\n"},
        {{"value", "cRLSign,digitalSignature"}, "0182\n"},
        {{"value", "digitalSignature,decipherOnly,digitalSignature"}, "078080\n"},
        {{"value", "decipherOnly,decipherOnly"}, "070080\n"},
        {{"value",
          "decipherOnly,encipherOnly,cRLSign,keyCertSign,keyAgreement,dataEncipherment,"
          "keyEncipherment,contentCommitment,digitalSignature"},
         "07ff80\n"},
        {{"--der", "value", "decipherOnly,digitalSignature"}, "0303078080\n"},
        {{"-t", "crl-reasons", "value", "aACompromise,keyCompromise"}, "074080\n"},
    };
    for (const auto &c : orders) {
        SCOPED_TRACE(shown(c.args));
        const Result r = run(c.args);
        EXPECT_EQ(r.status, 0);
        EXPECT_EQ(r.out, c.out);
        EXPECT_EQ(r.err, "");
    }
    // 60 and 61 bytes lie on either side of the limit. The expected text includes the closing
    // quote and the colon, so 60 bytes must be followed directly by the quote and 61 by the dots.
    // Names and hex values are both tried, because both kinds of operand are quoted in messages.
    const struct {
        Args args;
        std::string quoted;  // as standard error quotes the operand
    } refusals[] = {
        {{"value", std::string(60, 'x')}, "\"" + std::string(60, 'x') + "\": "},
        {{"value", std::string(61, 'x')}, "\"" + std::string(60, 'x') + "...\": "},
        {{"names", std::string(60, 'g')}, "\"" + std::string(60, 'g') + "\": "},
        {{"names", std::string(61, 'g')}, "\"" + std::string(60, 'g') + "...\": "},
    };
    for (const auto &c : refusals) {
        SCOPED_TRACE(shown(c.args));
        const Result r = run(c.args);
        EXPECT_EQ(r.status, 2);
        EXPECT_EQ(r.out, "");
        EXPECT_NE(r.err.find(c.quoted), std::string::npos) << r.err;
    }
}
