// Distinguished names as RFC 4514 strings and general names as the tool
// writes them (reader/x509/name_string.h): each row says the rule it checks.

#include <initializer_list>
#include <new>
#include <optional>
#include <span>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "failing_allocator.h"
#include "x509/name_string.h"

namespace {

using namespace std::string_literals;
using Bytes = std::vector<unsigned char>;
using bitnames::Failure;
using Writer = std::optional<Failure> (*)(std::string &, std::span<const unsigned char>);
using bitnames::x509::append_distinguished_name, bitnames::x509::append_general_name,
    bitnames::x509::append_relative_name;

// Puts a one-octet tag and the shortest definite length before content, as DER asks: 3 octets get
// the length 03, 128 get 81 80 and 300 get 82 01 2c. A row that needs a long form below 128, an
// indefinite length or a length that lies has to spell its header out by hand.
Bytes tlv(unsigned char tag, const Bytes &content) {
    Bytes out = {tag};
    // The short form holds up to 127, since the top bit of the length octet marks the long form.
    // Empty content takes this branch and gets the single octet 00.
    if (content.size() < 0x80) {
        out.push_back(static_cast<unsigned char>(content.size()));
    } else {
        Bytes length;
        // The lowest octet comes off first and each later one goes in front of it, which leaves
        // the length big-endian: 300 gives 2c, then 01 before it. The size is at least 128 here,
        // so the loop runs at least once and puts in no leading zero.
        for (size_t n = content.size(); n > 0; n >>= 8) {
            length.insert(length.begin(), static_cast<unsigned char>(n & 0xff));
        }
        // The first octet of a long form is 80 plus the number of length octets after it: 81 for
        // 128 to 255, 82 from 256 on.
        out.push_back(static_cast<unsigned char>(0x80 | length.size()));
        out.insert(out.end(), length.begin(), length.end());
    }
    out.insert(out.end(), content.begin(), content.end());
    return out;
}

// Goes by the string's own size, so a NUL inside is kept. A literal that holds one needs the s
// suffix at the call, as in "a\0\x7f"s, or it would end at the NUL before it got here.
Bytes bytes(const std::string &s) { return {s.begin(), s.end()}; }

// Spells the expected hex of long values: 128 octets of ab are 256 characters. Zero times gives an
// empty string.
std::string repeat(const std::string &s, size_t times) {
    std::string out;
    for (size_t i = 0; i < times; i++) out += s;
    return out;
}

// Joins encoded pieces with no header of its own. Rows use it under a header written by hand,
// under a context tag that stands in for SET, and for elements that simply follow one another.
Bytes cat(std::initializer_list<Bytes> parts) {
    Bytes out;
    for (const Bytes &part : parts) out.insert(out.end(), part.begin(), part.end());
    return out;
}

Bytes seq(std::initializer_list<Bytes> parts) { return tlv(0x30, cat(parts)); }
// The parts stay in the order given and are not sorted as DER sorts a SET OF. That is how a row
// can encode O before CN, which DER would put the other way round, and see that the writer keeps
// the encoded order.
Bytes set(std::initializer_list<Bytes> parts) { return tlv(0x31, cat(parts)); }
// The content is the encoded arcs, not dotted numbers, and nothing checks it. An empty OID or one
// cut inside an arc can therefore be built for the refusal rows.
Bytes oid(const Bytes &content) { return tlv(0x06, content); }

Bytes common_name() { return oid({0x55, 0x04, 0x03}); }
Bytes organization() { return oid({0x55, 0x04, 0x0a}); }
Bytes country() { return oid({0x55, 0x04, 0x06}); }

// The octets are not checked to be UTF-8, so the escaping rows can put stray and cut sequences
// into a UTF8String.
Bytes utf8(const std::string &s) { return tlv(0x0c, bytes(s)); }
Bytes printable(const std::string &s) { return tlv(0x13, bytes(s)); }
// Both arguments are whole elements with their headers, so a row can give the value any tag, or a
// constructed one, without changing the type.
Bytes ava(const Bytes &type, const Bytes &value) { return seq({type, value}); }
// An RDN of one attribute. This overload takes the value as a finished element of whatever type;
// the one below takes plain text and makes a UTF8String of it.
Bytes cn(const Bytes &value) { return set({ava(common_name(), value)}); }
Bytes cn(const std::string &s) { return cn(utf8(s)); }
// Takes the RDNs in encoded order, while the expected text lists them from the last to the first:
// name({cn("a"), cn("b")}) is written as "CN=b,CN=a".
Bytes name(std::initializer_list<Bytes> rdns) { return seq(rdns); }

// What one call left behind. The text still has kPrefix at its front, and an empty error means
// that the name was written.
struct Written {
    std::string text;
    std::optional<Failure> error;
};

// A failure as its phrase, "" for none: what a caller shows of it.
std::string phrase_of(std::optional<Failure> why) {
    return why ? std::string(bitnames::phrase(*why)) : "";
}

// The writer's output after a prefix the text already held, so that what a
// call leaves of that prefix is seen too.
constexpr const char *kPrefix = "before ";

// Each call starts from a new string that holds only the prefix, so a writer that cleared or
// replaced the text would be caught, and no row depends on the one before it.
Written write(Writer writer, const Bytes &der) {
    std::string text = kPrefix;
    const std::optional<Failure> error = writer(text, der);
    return {text, error};
}

// A row that must succeed. The rule only labels the messages of a failed expectation; it is a bare
// pointer, so a text built at run time has to outlive the row.
struct Case {
    const char *rule;
    Bytes der;
    // The text without kPrefix, which expect_written puts in front. It is a std::string because
    // some rows build it by joining.
    std::string expected;
};

// The check that says, without writing, what the writer says.
std::optional<Failure> check(Writer writer, const Bytes &der) {
    // Pairs a writer with its check by comparing function pointers. Whatever is not one of the
    // first two gets check_relative_name, so a further writer needs a branch of its own here, or
    // its rows would be held against the wrong check.
    const auto checker = writer == append_distinguished_name
                             ? bitnames::x509::check_distinguished_name
                         : writer == append_general_name ? bitnames::x509::check_general_name
                                                         : bitnames::x509::check_relative_name;
    // The guard lasts until the function returns and so covers the call below. The octets in der
    // were allocated by the caller before it began, and viewing them as a span allocates nothing.
    const FailingAllocations none(0);  // a check allocates nothing
    return checker(der);
}

// Runs one row through the writer and through its check. The expectations do not stop at a
// failure, so one run shows a wrong text and a disagreeing check together.
void expect_written(Writer writer, const Case &c) {
    const Written w = write(writer, c.der);
    EXPECT_EQ(w.error, std::nullopt) << c.rule << ": " << phrase_of(w.error);
    // The whole string is compared, which proves both that the prefix survived and that nothing
    // but the expected text came after it.
    EXPECT_EQ(w.text, kPrefix + c.expected) << c.rule;
    EXPECT_EQ(check(writer, c.der), std::nullopt) << c.rule << ": the check agrees";
}

// A row that must fail. The error is the exact wording that bitnames::phrase gives, so a reworded
// phrase has to be changed in these rows too. It is never empty, as phrase_of keeps "" for
// success.
struct Refusal {
    const char *rule;
    Bytes der;
    const char *error;
};

// The counterpart of expect_written. It holds the writer to the phrase of the row, the text to the
// bare prefix, and the check to the same failure as the writer.
void expect_refused(Writer writer, const Refusal &r) {
    const Written w = write(writer, r.der);
    EXPECT_EQ(phrase_of(w.error), r.error) << r.rule;
    EXPECT_EQ(w.text, kPrefix) << r.rule << ": a refused name leaves nothing of itself";
    const std::optional<Failure> checked = check(writer, r.der);
    // Compares the failures themselves, not their wording, so two different failures that shared a
    // phrase would still be told apart.
    EXPECT_EQ(checked, w.error) << r.rule << ": the check agrees";
    EXPECT_EQ(phrase_of(checked), r.error) << r.rule << ": the check agrees";
}

TEST(DistinguishedName, StructureAndTypes) {
    // The OID 0.9.2342.19200300.100.1.25, whose arcs take up to four octets of seven bits each: 92
    // 26 is 18 * 128 + 38, or 2342. The uid type below ends in 1 where this one ends in 25.
    const Bytes dc = oid({0x09, 0x92, 0x26, 0x89, 0x93, 0xf2, 0x2c, 0x64, 0x01, 0x19});
    const Bytes uid = oid({0x09, 0x92, 0x26, 0x89, 0x93, 0xf2, 0x2c, 0x64, 0x01, 0x01});
    // Two rows rest on arc arithmetic. In 2.999.3 the octets 88 37 are 8 * 128 + 55, or 1079, and
    // taking off 80 for a first arc of 2 leaves 999. In the 64-bit row, 81 gives one bit and the
    // nine octets after it seven each, all of them ones, which makes 2^64 - 1, the largest arc
    // that is accepted.
    const Case cases[] = {
        {"the last RDN first",
         name({set({ava(country(), printable("US"))}), set({ava(organization(), utf8("Example"))}),
               cn("leaf.example")}),
         "CN=leaf.example,O=Example,C=US"},
        {"every short name of RFC 4514 section 3",
         name({cn("cn"), set({ava(oid({0x55, 0x04, 0x07}), utf8("l"))}),
               set({ava(oid({0x55, 0x04, 0x08}), utf8("st"))}),
               set({ava(organization(), utf8("o"))}),
               set({ava(oid({0x55, 0x04, 0x0b}), utf8("ou"))}), set({ava(country(), utf8("c"))}),
               set({ava(oid({0x55, 0x04, 0x09}), utf8("street"))}), set({ava(dc, utf8("dc"))}),
               set({ava(uid, utf8("uid"))})}),
         "UID=uid,DC=dc,STREET=street,C=c,OU=ou,O=o,ST=st,L=l,CN=cn"},
        {"a multi-valued RDN in its encoded order, joined by +",
         name({set({ava(organization(), utf8("b")), ava(common_name(), utf8("a"))}), cn("c")}),
         "CN=c,O=b+CN=a"},
        {"an empty name is the empty string", name({}), ""},
        {"an empty RDN is nothing between its separators",
         name({set({ava(country(), utf8("US"))}), set({}), cn("x")}), "CN=x,,C=US"},
        {"a name of one empty RDN", name({set({})}), ""},
        {"a type without a short name: dotted, the value as # and the hex of its encoding",
         name({set({ava(oid({0x55, 0x04, 0x05}), printable("1"))})}), "2.5.4.5=#130131"},
        {"a type under the arc of a short name's is not that name",
         name({set({ava(oid({0x55, 0x04, 0x03, 0x01}), utf8("a"))})}), "2.5.4.3.1=#0c0161"},
        {"emailAddress has no short name in RFC 4514",
         name({set({ava(oid({0x2a, 0x86, 0x48, 0x86, 0xf7, 0x0d, 0x01, 0x09, 0x01}),
                        tlv(0x16, bytes("a@b")))})}),
         "1.2.840.113549.1.9.1=#1603614062"},
        {"the value of a dotted type is hex even when its characters need escaping",
         name({set({ava(oid({0x55, 0x04, 0x05}), utf8(" ,"))})}), "2.5.4.5=#0c02202c"},
        {"a value of a non-string type under a short name as # and hex",
         name({cn(tlv(0x02, {0x05}))}), "CN=#020105"},
        {"a constructed value under a short name as # and hex, its content unread",
         name({cn(tlv(0x30, {0xff}))}), "CN=#3001ff"},
        {"a long value keeps its long-form length in the hex",
         name({set({ava(oid({0x55, 0x04, 0x05}), tlv(0x04, Bytes(128, 0xab)))})}),
         "2.5.4.5=#048180" + repeat("ab", 128)},
        {"the arcs of a first arc 2 past 39", name({set({ava(oid({0x88, 0x37, 0x03}), utf8(""))})}),
         "2.999.3=#0c00"},
        {"an arc of 64 bits",
         name({set({ava(oid({0x2a, 0x81, 0xff, 0xff, 0xff, 0xff, 0xff, 0xff, 0xff, 0xff, 0x7f}),
                        utf8(""))})}),
         "1.2.18446744073709551615=#0c00"},
    };
    for (const Case &c : cases) expect_written(append_distinguished_name, c);
}

// A name of an object read leniently may hold BER's lengths, which its
// object's record notes: it is written as its DER would be, but for the hex
// of a dotted type's value, which is its octets as they are.
TEST(DistinguishedName, ReadsBerLengths) {
    const Bytes serial = oid({0x55, 0x04, 0x05});
    // The headers are written by hand because tlv makes only the shortest lengths. In the first
    // row the attribute takes 12 octets, hence 81 0c on the RDN; with its own three header octets
    // the RDN takes 15, hence 81 0f on the name. In the second, the first pair of zeros ends the
    // RDN and the second pair ends the name.
    const Case cases[] = {
        {"a long-form length below 128 on the name and an RDN",
         cat({Bytes{0x30, 0x81, 0x0f, 0x31, 0x81, 0x0c}, ava(common_name(), utf8("a,b"))}),
         "CN=a\\,b"},
        {"an indefinite name and RDN",
         cat({Bytes{0x30, 0x80, 0x31, 0x80}, ava(common_name(), utf8("a")), Bytes{0, 0, 0, 0}}),
         "CN=a"},
        {"a dotted type's value in BER as its octets",
         name({set({ava(serial, Bytes{0x13, 0x81, 0x01, '1'})})}), "2.5.4.5=#13810131"},
    };
    for (const Case &c : cases) expect_written(append_distinguished_name, c);
}

TEST(DistinguishedName, EscapesValuesAsRfc4514Asks) {
    // The value is a std::string so that the NUL row keeps its full length. Some literals are
    // split in two, as "a\xff" "b", because a hex escape takes in every hex digit after it and
    // would swallow the b. In the expected text a special character gets a backslash before it,
    // while a control or an octet that is not UTF-8 becomes a backslash and two hex digits.
    const struct {
        const char *rule;
        std::string value;  // a UTF8String under CN
        std::string expected;
    } cases[] = {
        {"plain text stays", "leaf.example", "leaf.example"},
        {"a leading space", " a", "\\ a"},
        {"a leading #", "#a", "\\#a"},
        {"a # inside stays", "a#b", "a#b"},
        {"a trailing space", "a ", "a\\ "},
        {"a space inside stays", "a b", "a b"},
        {"a value of one space", " ", "\\ "},
        {"a value of two spaces", "  ", "\\ \\ "},
        {"an empty value", "", ""},
        {"a NUL as \\00", "a\0b"s, "a\\00b"},
        {"a comma", "a,b", "a\\,b"},
        {"a plus", "a+b", "a\\+b"},
        {"a quote", "a\"b", "a\\\"b"},
        {"a backslash", "a\\b", "a\\\\b"},
        {"a less-than", "a<b", "a\\<b"},
        {"a greater-than", "a>b", "a\\>b"},
        {"a semicolon", "a;b", "a\\;b"},
        {"special characters at both ends", ",a;", "\\,a\\;"},
        {"an equals sign stays", "a=b", "a=b"},
        {"control bytes as hex pairs", "\x1b[2J\n", "\\1b[2J\\0a"},
        {"DEL as a hex pair", "\x7f", "\\7f"},
        {"a C1 control as the hex pairs of its UTF-8", "\xc2\x9b", "\\c2\\9b"},
        {"U+00A0, the first character past the C1 controls, as itself",
         "a\xc2\xa0"
         "b",
         "a\xc2\xa0"
         "b"},
        {"UTF-8 characters stay", "Lu\xc4\x8di\xc4\x87 \xf0\x9f\x94\x91",
         "Lu\xc4\x8di\xc4\x87 \xf0\x9f\x94\x91"},
        {"a byte that is not UTF-8",
         "a\xff"
         "b",
         "a\\ffb"},
        {"a cut sequence, each of its octets", "\xe2\x82z", "\\e2\\82z"},
        {"a continuation byte alone", "a\xa9", "a\\a9"},
        {"the lowest continuation byte alone",
         "a\x80"
         "b",
         "a\\80b"},
        {"a sequence cut by the end", "a\xf0\x9f\x94", "a\\f0\\9f\\94"},
        {"a space before a byte that is not UTF-8 is not trailing", "a \xff", "a \\ff"},
        {"a byte that is not UTF-8 before a space: the space is not leading", "\xff ", "\\ff\\ "},
    };
    for (const auto &c : cases) {
        // The value goes through the text overload of cn, so every row here is a UTF8String. The
        // row with an empty value expects "CN=" and nothing after it.
        expect_written(append_distinguished_name,
                       {c.rule, name({cn(c.value)}), "CN=" + c.expected});
    }
}

TEST(DistinguishedName, ConvertsStringTypesToUtf8) {
    // Most rows give cn a hand-tagged element, so the tag alone decides how the octets are read.
    // The pair d83d dd11 is 0x10000 + (0x3d << 10) + 0x111, or U+1F511, the character that the
    // UniversalString row holds as 0001f511. A value that cannot be converted is not refused: all
    // of it falls back to # and hex, header included, even where its first character was good, as
    // in 1e040041d83d.
    const Case cases[] = {
        {"PrintableString", name({cn(tlv(0x13, bytes("US")))}), "CN=US"},
        {"IA5String", name({cn(tlv(0x16, bytes("a@b")))}), "CN=a@b"},
        {"NumericString", name({cn(tlv(0x12, bytes("123")))}), "CN=123"},
        {"VisibleString", name({cn(tlv(0x1a, bytes("v s")))}), "CN=v s"},
        {"a PrintableString holding UTF-8 shows it", name({cn(tlv(0x13, bytes("\xc3\xa9")))}),
         "CN=\xc3\xa9"},
        {"an IA5String's bytes that are not UTF-8 as hex pairs",
         name({cn(tlv(0x16, bytes("\xe9")))}), "CN=\\e9"},
        {"TeletexString as Latin-1", name({cn(tlv(0x14, bytes("caf\xe9")))}), "CN=caf\xc3\xa9"},
        {"a TeletexString's C1 octet is a control", name({cn(tlv(0x14, bytes("\x9b")))}),
         "CN=\\c2\\9b"},
        {"a TeletexString's specials escaped", name({cn(tlv(0x14, bytes(" a,")))}), "CN=\\ a\\,"},
        {"BMPString as UTF-16BE", name({cn(tlv(0x1e, {0x00, 0x41, 0x00, 0xe9, 0x20, 0xac}))}),
         "CN=A\xc3\xa9\xe2\x82\xac"},
        {"a BMPString's U+0800, the first character of three octets of UTF-8",
         name({cn(tlv(0x1e, {0x08, 0x00}))}), "CN=\xe0\xa0\x80"},
        {"a BMPString with a surrogate pair",
         name({cn(tlv(0x1e, {0x00, 0x6b, 0xd8, 0x3d, 0xdd, 0x11}))}), "CN=k\xf0\x9f\x94\x91"},
        {"a BMPString's specials, NUL and controls escaped",
         name({cn(tlv(0x1e, {0x00, 0x20, 0x00, 0x2c, 0x00, 0x00, 0x00, 0x0a, 0x00, 0x20}))}),
         "CN=\\ \\,\\00\\0a\\ "},
        {"a BMPString with a lone high surrogate as # and hex",
         name({cn(tlv(0x1e, {0x00, 0x41, 0xd8, 0x3d}))}), "CN=#1e040041d83d"},
        {"a BMPString with a high surrogate before a character as # and hex",
         name({cn(tlv(0x1e, {0xd8, 0x3d, 0x00, 0x41}))}), "CN=#1e04d83d0041"},
        {"a BMPString with a lone low surrogate as # and hex",
         name({cn(tlv(0x1e, {0xdd, 0x11, 0x00, 0x41}))}), "CN=#1e04dd110041"},
        {"a BMPString of an odd length as # and hex", name({cn(tlv(0x1e, {0x00, 0x41, 0x00}))}),
         "CN=#1e03004100"},
        {"an empty BMPString", name({cn(tlv(0x1e, {}))}), "CN="},
        {"UniversalString as UTF-32BE",
         name({cn(tlv(0x1c, {0x00, 0x00, 0x00, 0x41, 0x00, 0x01, 0xf5, 0x11}))}),
         "CN=A\xf0\x9f\x94\x91"},
        {"a UniversalString past U+10FFFF as # and hex",
         name({cn(tlv(0x1c, {0x00, 0x11, 0x00, 0x00}))}), "CN=#1c0400110000"},
        {"a UniversalString holding a surrogate as # and hex",
         name({cn(tlv(0x1c, {0x00, 0x00, 0xd8, 0x00}))}), "CN=#1c040000d800"},
        {"a UniversalString of a length not a multiple of four as # and hex",
         name({cn(tlv(0x1c, {0x00, 0x00, 0x41}))}), "CN=#1c03000041"},
        {"GeneralString is no string the name converts", name({cn(tlv(0x1b, bytes("g")))}),
         "CN=#1b0167"},
    };
    for (const Case &c : cases) expect_written(append_distinguished_name, c);
}

// Up to hundreds of RDNs come out last first, each whole, whatever their
// lengths: as many as the writer keeps the places of (16), and more.
TEST(DistinguishedName, ManyRdnsLastFirst) {
    // Two RDNs, exactly as many as the places kept, one more than that, and far more, so both
    // sides of the limit and the step across it are run.
    for (const int count : {2, 16, 17, 300}) {
        Bytes rdns;
        std::vector<std::string> shown;
        for (int i = 0; i < count; i++) {
            // Puts zero to six letters before the number: 3 gives "vvv3", 9 gives "vv9" and 7
            // gives "7". Each value is unique and the lengths vary, so an RDN cut at the wrong
            // place or moved out of order changes the text.
            const std::string value =
                std::string(static_cast<size_t>(i % 7), 'v') + std::to_string(i);
            // Every third RDN, from the first on, has two attributes, and the second one's value
            // is a comma. RDN 3 must come out as "O=vvv3+CN=\,", which keeps the escaped comma and
            // the + inside the RDN apart from the commas between RDNs.
            const bool two = i % 3 == 0;
            const Bytes r =
                two ? set({ava(organization(), utf8(value)), ava(common_name(), utf8(","))})
                    : cn(value);
            rdns.insert(rdns.end(), r.begin(), r.end());
            shown.push_back(two ? "O=" + value + "+CN=\\," : "CN=" + value);
        }
        std::string expected;
        for (auto rdn = shown.rbegin(); rdn != shown.rend(); ++rdn) {
            // The empty string marks the first RDN to be shown, which gets no comma before it.
            // This holds because no entry of shown is empty.
            if (!expected.empty()) expected += ',';
            expected += *rdn;
        }
        // Kept in a variable of its own because the row below stores only a pointer to its
        // characters.
        const std::string what = std::to_string(count) + " RDNs";
        // Uses tlv directly, since name takes an initializer list and the number of RDNs is known
        // only at run time. With many RDNs the content passes 127 octets and the header takes the
        // long form.
        expect_written(append_distinguished_name, {what.c_str(), tlv(0x30, rdns), expected});
    }
}

TEST(DistinguishedName, RefusesWhatCannotBeRead) {
    // Several rows put the fault after a good RDN or attribute, where a writer may already have
    // text to take back. In the OID rows, 84 promises another octet that never comes, and 80 01
    // starts an arc with seven zero bits. The last arc is 2 shifted left by 63 bits, or 2^64, one
    // more than the largest that StructureAndTypes accepts.
    const Refusal refusals[] = {
        {"nothing at all", {}, "an element is missing"},
        {"a bad header", {0x30, 0x05, 0x31, 0x00}, "a length past the end of what holds it"},
        {"a name that is not a SEQUENCE", {0x31, 0x00}, "a name that is not a SEQUENCE"},
        {"bytes after the name", {0x30, 0x00, 0x00}, "bytes after the name"},
        {"an RDN that is not a SET", name({seq({})}), "an RDN that is not a SET"},
        {"an RDN that is not a SET after a good one", name({cn("a"), seq({})}),
         "an RDN that is not a SET"},
        {"a bad RDN header after a good one", tlv(0x30, cat({cn("a"), Bytes{0x31, 0x05}})),
         "a length past the end of what holds it"},
        {"an attribute that is not a SEQUENCE", name({set({set({})})}),
         "an attribute that is not a SEQUENCE"},
        {"an attribute without its type", name({set({seq({})})}), "an attribute without its type"},
        {"an attribute type that is not an OID", name({set({seq({utf8("a"), utf8("b")})})}),
         "an attribute type that is not an OID"},
        {"an attribute without its value", name({set({seq({common_name()})})}),
         "an attribute without its value"},
        {"an attribute with more than a type and a value",
         name({set({seq({common_name(), utf8("a"), utf8("b")})})}),
         "an attribute with more than a type and a value"},
        {"a bad value header", name({set({seq({common_name(), Bytes{0x0c, 0x80}})})}),
         "an indefinite length on a primitive element"},
        {"the second attribute of an RDN bad",
         name({set({ava(common_name(), utf8("a")), seq({common_name()})})}),
         "an attribute without its value"},
        {"an empty OID", name({set({ava(oid({}), utf8("a"))})}), "an OID with no arc"},
        {"an OID cut inside an arc", name({set({ava(oid({0x55, 0x84}), utf8("a"))})}),
         "an OID cut inside an arc"},
        {"an OID arc with a leading zero", name({set({ava(oid({0x55, 0x80, 0x01}), utf8("a"))})}),
         "an OID arc with a leading zero"},
        {"an OID arc past 64 bits",
         name({set({ava(oid({0x2a, 0x82, 0x80, 0x80, 0x80, 0x80, 0x80, 0x80, 0x80, 0x80, 0x00}),
                        utf8("a"))})}),
         "an OID arc past 64 bits"},
    };
    for (const Refusal &r : refusals) expect_refused(append_distinguished_name, r);
}

TEST(GeneralName, EveryForm) {
    // Encoded with the country first, so the directoryName row below must read "CN=ca,C=US": the
    // order is turned round inside a general name too.
    const Bytes dir_name = name({set({ava(country(), printable("US"))}), cn("ca")});
    // The IA5 forms escape in another way than a distinguished name does: a control or an octet
    // past ASCII becomes \x and two hex digits, and a backslash is doubled. The name a\x41 is thus
    // written a\\x41 and cannot be taken for an escaped A. An iPAddress of 4 or 16 octets is shown
    // as an address and the other lengths as hex of the content alone, whereas X400 and EDI show
    // the hex of the whole element.
    const Case cases[] = {
        {"otherName: its type-id",
         tlv(0xa0, cat({oid({0x2b, 0x06, 0x01, 0x04, 0x01, 0x82, 0x37, 0x14, 0x02, 0x03}),
                        tlv(0xa0, utf8("upn@example"))})),
         "othername:1.3.6.1.4.1.311.20.2.3"},
        {"rfc822Name", tlv(0x81, bytes("ca@example.org")), "email:ca@example.org"},
        {"dNSName", tlv(0x82, bytes("crl.example.org")), "DNS:crl.example.org"},
        {"x400Address: the whole element in hex", tlv(0xa3, seq({})), "X400:#a3023000"},
        {"directoryName", tlv(0xa4, dir_name), "DirName:CN=ca,C=US"},
        {"directoryName with its values escaped", tlv(0xa4, name({cn(" a,b ")})),
         "DirName:CN=\\ a\\,b\\ "},
        {"an empty directoryName", tlv(0xa4, name({})), "DirName:\"\""},
        {"ediPartyName: the whole element in hex", tlv(0xa5, tlv(0x81, bytes("p"))),
         "EDI:#a5038101"
         "70"},
        {"uniformResourceIdentifier", tlv(0x86, bytes("http://crl.example.org/ca.crl")),
         "URI:http://crl.example.org/ca.crl"},
        {"iPAddress, IPv4", tlv(0x87, {192, 0, 2, 1}), "IP:192.0.2.1"},
        {"iPAddress, IPv6", tlv(0x87, {0x20, 0x01, 0x0d, 0xb8, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 1}),
         "IP:2001:db8::1"},
        {"iPAddress with a mask, as a name constraint holds it",
         tlv(0x87, {192, 0, 2, 0, 255, 255, 255, 0}), "IP:#c0000200ffffff00"},
        {"iPAddress of 32 octets", tlv(0x87, Bytes(32, 0x11)), "IP:#" + repeat("11", 32)},
        {"iPAddress of no octet", tlv(0x87, {}), "IP:#"},
        {"registeredID", tlv(0x88, {0x2b, 0x06, 0x01, 0x04, 0x01}), "RID:1.3.6.1.4.1"},
        {"an empty dNSName", tlv(0x82, {}), "DNS:"},
        {"IA5 controls as \\x", tlv(0x86, bytes("http://a/\x1b[2J\r\n")),
         "URI:http://a/\\x1b[2J\\x0d\\x0a"},
        {"IA5 NUL and DEL as \\x", tlv(0x81, bytes("a\0\x7f"s)), "email:a\\x00\\x7f"},
        {"IA5 bytes past ASCII as \\x, UTF-8 or not", tlv(0x82, bytes("caf\xc3\xa9\xff")),
         "DNS:caf\\xc3\\xa9\\xff"},
        {"an IA5 backslash doubled", tlv(0x82, bytes("a\\x41")), "DNS:a\\\\x41"},
        {"printable ASCII stays, space and tilde included", tlv(0x86, bytes(" ~%,+\"<>;#")),
         "URI: ~%,+\"<>;#"},
    };
    for (const Case &c : cases) expect_written(append_general_name, c);
}

TEST(GeneralName, IPv6AsRfc5952WritesIt) {
    const struct {
        const char *rule;
        Bytes address;
        const char *expected;
    } cases[] = {
        {"all zeros", Bytes(16, 0), "::"},
        {"the loopback", {0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 1}, "::1"},
        {"a run inside",
         {0x20, 0x01, 0x0d, 0xb8, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 1},
         "2001:db8::1"},
        {"a run at the end",
         {0x20, 0x01, 0x0d, 0xb8, 0, 1, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0},
         "2001:db8:1::"},
        {"the first of two equal runs",
         {0x20, 0x01, 0x0d, 0xb8, 0, 0, 0, 0, 0, 1, 0, 0, 0, 0, 0, 1},
         "2001:db8::1:0:0:1"},
        {"the longest run, though later",
         {0x20, 0x01, 0, 0, 0, 0, 0, 1, 0, 0, 0, 0, 0, 0, 0, 1},
         "2001:0:0:1::1"},
        {"a single zero group is no run",
         {0x20, 0x01, 0x0d, 0xb8, 0, 0, 0, 1, 0, 1, 0, 1, 0, 1, 0, 1},
         "2001:db8:0:1:1:1:1:1"},
        {"zero groups that alternate",
         {0, 1, 0, 0, 0, 1, 0, 0, 0, 1, 0, 0, 0, 1, 0, 0},
         "1:0:1:0:1:0:1:0"},
        {"lower case, leading zeros dropped",
         {0x20, 0x01, 0x0d, 0xb8, 0x00, 0xab, 0xcd, 0xef, 0x0f, 0x00, 0x00, 0x10, 0xff, 0xff, 0, 1},
         "2001:db8:ab:cdef:f00:10:ffff:1"},
        {"IPv4-mapped in dotted form",
         {0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0xff, 0xff, 192, 0, 2, 1},
         "::ffff:192.0.2.1"},
        {"IPv4-mapped of 0.0.0.0",
         {0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0xff, 0xff, 0, 0, 0, 0},
         "::ffff:0.0.0.0"},
        {"not IPv4-mapped: ffff elsewhere",
         {0, 0, 0, 0, 0, 0, 0, 0, 0xff, 0xff, 0, 0, 192, 0, 2, 1},
         "::ffff:0:c000:201"},
        {"the deprecated IPv4-compatible form stays hex",
         {0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 192, 0, 2, 1},
         "::c000:201"},
    };
    for (const auto &c : cases) {
        // The first operand has to be a std::string, because two character pointers cannot be
        // added.
        expect_written(append_general_name,
                       {c.rule, tlv(0x87, c.address), std::string("IP:") + c.expected});
    }
}

TEST(GeneralName, RefusesWhatCannotBeRead) {
    // The constructed bit, 0x20, counts as part of the form: a2 is no dNSName and 84 no
    // directoryName, though their numbers fit. A directoryName holds a whole Name inside its own
    // tag, so what is wrong with that Name is reported in the same phrases as for a distinguished
    // name alone. In the row that is bad past its first RDN, neither the "DirName:" nor the good
    // RDN may stay in the text.
    const Refusal refusals[] = {
        {"nothing at all", {}, "an element is missing"},
        {"a bad header", {0x82, 0x05, 'a'}, "a length past the end of what holds it"},
        {"bytes after the general name", {0x82, 0x00, 0x00}, "bytes after the general name"},
        {"a tag past [8]", tlv(0x89, {}), "a general name of no known form"},
        {"a universal tag", tlv(0x16, bytes("a")), "a general name of no known form"},
        {"a constructed dNSName", tlv(0xa2, {}), "a general name of no known form"},
        {"a primitive directoryName", tlv(0x84, name({})), "a general name of no known form"},
        {"a primitive otherName", tlv(0x80, {}), "a general name of no known form"},
        {"an otherName without its type", tlv(0xa0, {}), "an otherName without its type"},
        {"an otherName type that is not an OID", tlv(0xa0, cat({utf8("a"), tlv(0xa0, {})})),
         "an otherName type that is not an OID"},
        {"an otherName without its value", tlv(0xa0, oid({0x2b})),
         "an otherName without its value"},
        {"an otherName value that is not [0]", tlv(0xa0, cat({oid({0x2b}), utf8("a")})),
         "an otherName value that is not [0]"},
        {"an otherName with more", tlv(0xa0, cat({oid({0x2b}), tlv(0xa0, {}), tlv(0xa0, {})})),
         "an otherName with more than a type and a value"},
        {"an otherName with a bad OID", tlv(0xa0, cat({oid({0x81}), tlv(0xa0, {})})),
         "an OID cut inside an arc"},
        {"a directoryName holding no Name", tlv(0xa4, {}), "an element is missing"},
        {"a directoryName holding a SET", tlv(0xa4, set({})), "a name that is not a SEQUENCE"},
        {"a directoryName holding two names", tlv(0xa4, cat({name({}), name({})})),
         "bytes after the name"},
        {"a directoryName whose Name is bad past its first RDN",
         tlv(0xa4, name({cn("a"), set({seq({common_name()})})})), "an attribute without its value"},
        {"a registeredID that is no OID", tlv(0x88, {}), "an OID with no arc"},
        {"a registeredID cut inside an arc", tlv(0x88, {0x2b, 0x86}), "an OID cut inside an arc"},
        {"an IA5 name indefinite",
         {0x86, 0x80, 0x00, 0x00},
         "an indefinite length on a primitive element"},
    };
    for (const Refusal &r : refusals) expect_refused(append_general_name, r);
}

// The names of a fullName's content, one element each, BER's lengths
// included; the first that cannot be read ends them.
TEST(GeneralName, TheNamesOfGeneralNamesInTurn) {
    const struct {
        const char *rule;
        // The elements one after another, with no header around them.
        Bytes content;
        std::vector<std::string> names;
    } cases[] = {
        {"none", {}, {}},
        {"a URI and a DirName",
         cat({tlv(0x86, bytes("u")), tlv(0xa4, name({cn("a")}))}),
         {"URI:u", "DirName:CN=a"}},
        {"a long-form length",
         cat({Bytes{0x82, 0x81, 0x01, 'd'}, tlv(0x81, bytes("e"))}),
         {"DNS:d", "email:e"}},
        {"an indefinite length, its end-of-contents octets with it",
         cat({Bytes{0xa4, 0x80}, name({cn("a")}), Bytes{0x00, 0x00}, tlv(0x82, bytes("d"))}),
         {"DirName:CN=a", "DNS:d"}},
        {"an element cut short after a name",
         cat({tlv(0x82, bytes("d")), Bytes{0x86, 0x05}}),
         {"DNS:d"}},
    };
    for (const auto &c : cases) {
        std::vector<std::string> names;
        // A view of the row's octets that serves as the loop's cursor: take_general_name moves it
        // past each element it hands back. It gives nothing at the end, or at an element it cannot
        // read, and that ends the loop.
        std::span<const unsigned char> content = c.content;
        while (const auto name = bitnames::x509::take_general_name(content)) {
            std::string text;
            // Each element that was taken must also be accepted by the writer, so the
            // end-of-contents octets of an indefinite length have to be part of it.
            EXPECT_EQ(append_general_name(text, *name), std::nullopt) << c.rule;
            names.push_back(text);
        }
        // Comparing the whole list checks the count as well: in the row that is cut short, the
        // name before the cut is kept and nothing is added for the broken one.
        EXPECT_EQ(names, c.names) << c.rule;
    }
}

TEST(RelativeName, OneRdnAlone) {
    // The tag [1] replaces the SET's own tag, so the attributes lie directly in a1, where a name
    // would hold them in 31. An RDN without attributes is shown as a pair of quotes, as an empty
    // directoryName is.
    const Case cases[] = {
        {"one attribute", tlv(0xa1, ava(common_name(), utf8("CA 1"))), "RDN:CN=CA 1"},
        {"a multi-valued RDN in its encoded order",
         tlv(0xa1, cat({ava(organization(), utf8("b")), ava(common_name(), utf8(";"))})),
         "RDN:O=b+CN=\\;"},
        {"an RDN with no attribute", tlv(0xa1, {}), "RDN:\"\""},
    };
    for (const Case &c : cases) expect_written(append_relative_name, c);
    // The row with a SET inside follows from the implicit tag: the reader looks for an attribute
    // right after the header of a1 and finds 31 where 30 has to be.
    const Refusal refusals[] = {
        {"nothing at all", {}, "an element is missing"},
        {"a fullName in its place", tlv(0xa0, {}), "a relative name that is not [1]"},
        {"a primitive [1]", tlv(0x81, {}), "a relative name that is not [1]"},
        {"bytes after it", {0xa1, 0x00, 0x00}, "bytes after the relative name"},
        {"a SET inside, as if it were not implicit",
         tlv(0xa1, set({ava(common_name(), utf8("a"))})), "an attribute that is not a SEQUENCE"},
        {"an attribute without its value",
         tlv(0xa1, cat({ava(common_name(), utf8("a")), seq({common_name()})})),
         "an attribute without its value"},
    };
    for (const Refusal &r : refusals) expect_refused(append_relative_name, r);
}

// Memory that runs out halfway leaves the text as it was, and says so.
TEST(NameString, OutOfMemoryLeavesTheTextAsItWas) {
    // The test depends on allocations that fail on demand. Where operator new is not the replaced
    // one, ran_out could stay false and the test would fail for no fault of the writers.
    if (!BITNAMES_OPERATOR_NEW_REPLACED) GTEST_SKIP() << "operator new is the sanitizer's here";

    // Two values of 200 characters make a text of 407, far more than a string holds without
    // allocating, so writing it has to ask for memory. The other rows use 300 characters for the
    // same reason.
    const Bytes long_name = name({cn(std::string(200, 'a')), cn(std::string(200, 'b'))});
    const struct {
        const char *rule;
        Writer writer;
        Bytes der;
    } cases[] = {
        {"a name", append_distinguished_name, long_name},
        {"a directoryName", append_general_name, tlv(0xa4, long_name)},
        {"a URI", append_general_name, tlv(0x86, bytes(std::string(300, 'u')))},
        {"a relative name", append_relative_name,
         tlv(0xa1, ava(common_name(), utf8(std::string(300, 'r'))))},
    };
    for (const auto &c : cases) {
        std::string text = kPrefix;  // fits the string itself, grown later
        // Only noted inside the block and checked after it, because the expectations and their
        // messages may allocate and have to run once the guard is gone.
        bool ran_out = false;
        {
            // Refuses from the first allocation on. The row's octets and the text were built
            // before it, so the writer alone is affected.
            const FailingAllocations none(0);
            try {
                (void)c.writer(text, c.der);
            } catch (const std::bad_alloc &) {
                ran_out = true;
            }
        }
        // Without this, a writer that never had to allocate would pass the next line without
        // having been tested.
        EXPECT_TRUE(ran_out) << c.rule;
        // The exception has to reach the caller with the text unchanged, so whatever a writer had
        // appended before memory ran out must be gone again.
        EXPECT_EQ(text, kPrefix) << c.rule;
    }
}

}  // namespace
