// RFC 5280's rules on a certificate's named bits (x509/rfc5280.h): each
// rule broken is a note of its field, naming its section, and a certificate
// that keeps the rules, CA or leaf, has none. Each row breaks one rule or
// stays just inside it.

#include <stdio.h>

#include <string>

#include <gtest/gtest.h>

#include "der_builder.h"
#include "x509/display.h"
#include "x509/objects.h"

namespace {

using namespace bitnames::x509;

using der_builder::crl_points_oid;
using der_builder::ext;
using der_builder::hex;
using der_builder::seq;
using der_builder::tlv;

// The hex is the BIT STRING's content: first the number of unused bits, then the bits from the
// highest down. "0284" has 2 unused and 0x84 = 1000 0100, so bits 0 and 5, digitalSignature and
// keyCertSign. Critical is the default so that a row about another rule does not also get the
// criticality note.
std::string key_usage(const std::string &content_hex, bool critical = true) {
    return der_builder::key_usage(content_hex, critical);
}

// For false the SEQUENCE is left empty, because DER does not write a value equal to its default
// and cA defaults to FALSE. For true it holds a BOOLEAN of ff.
std::string basic_constraints(bool ca) {
    return ext(tlv(0x06, hex("551d13")), true, seq(ca ? tlv(0x01, hex("ff")) : ""));
}

// id-kp's purpose of the last arc given (1 serverAuth ... 9 OCSPSigning)
std::string purpose(int arc) {
    // The last arc is written as one byte, which holds only for arcs below 128; larger ones take
    // several bytes in an OBJECT IDENTIFIER. purpose(3) ends in 03, codeSigning.
    return tlv(0x06, hex("2b060105050703") + std::string(1, static_cast<char>(arc)));
}

// Takes the purposes already encoded and joined, as in purpose(1) + purpose(2), and wraps them in
// one SEQUENCE. It is not marked critical.
std::string extended_key_usage(const std::string &purposes) {
    return ext(tlv(0x06, hex("551d25")), false, seq(purposes));
}

// A point's pieces: a URI as its location, reasons, a cRLIssuer.
std::string uri() { return tlv(0xa0, tlv(0xa0, tlv(0x86, "http://crl.example/ca.crl"))); }
// Tag 0x81 is the context tag [1] in place of the BIT STRING's own 0x03. The content has 5 unused
// bits and 0x60 = 0110 0000, so reasons 1 and 2 are set.
std::string reasons() { return tlv(0x81, hex("0560")); }
// The outer [2] is the point's cRLIssuer; the inner 0x82 is a general name of the dNSName kind.
std::string crl_issuer() { return tlv(0xa2, tlv(0x82, "ca.example")); }

// Each content becomes a distribution point in a SEQUENCE of its own, and the list of them the
// extension's value. The oid is a parameter because freshestCRL has the same shape as
// cRLDistributionPoints.
std::string points(const std::string &oid, const std::string &each_content_a,
                   const std::string &each_content_b = "") {
    std::string list = seq(each_content_a);
    // An empty second content means no second point. An empty first one is still wrapped, which is
    // how crl_points("") makes a single point with nothing in it.
    if (!each_content_b.empty()) list += seq(each_content_b);
    return ext(oid, false, seq(list));
}

std::string crl_points(const std::string &a, const std::string &b = "") {
    return points(crl_points_oid(), a, b);
}

// What a note is, without the rule it names.
std::string kind_of(std::string_view why) { return std::string(why.substr(0, why.find(" ("))); }
// The words come from phrase() and are cut at the first " (", where the section begins. Words
// without one stay whole, since find then gives npos and substr takes everything.
std::string kind_of(bitnames::Failure why) { return kind_of(bitnames::phrase(why)); }

// The notes of the first object of `der`, field by field: "FIELD[ POINT]:
// kind; kind", one line a field that has notes; the object's own notes
// after "object:"; "refused" when it is.
std::string notes_of(const std::string &der, bool strict = false) {
    // The stream reads the string's own bytes, so `der` has to outlive it. The cast is there
    // because fmemopen takes a pointer to non-const; the mode "rb" only reads.
    FILE *in = fmemopen(const_cast<char *>(der.data()), der.size(), "rb");
    if (in == nullptr) return "no file";
    Objects objects(in, strict);
    std::string out;
    // Only the first result is looked at. Because anything but an object gives "refused", an empty
    // string from here means that the object was read and had no notes.
    if (objects.next() != Found::object) {
        out = "refused";
    } else {
        const Object &o = objects.item().object;
        for (const Field &f : o.fields) {
            if (f.notes().empty()) continue;
            out += field_label(f.name);
            // Fields that come from a distribution point carry its number, counted from 1, so the
            // second point of an extension prints as "cRLDistributionPoints 2".
            if (f.point) out += " " + std::to_string(*f.point);
            for (size_t n = 0; n < f.notes().size(); n++) {
                out += (n == 0 ? ": " : "; ") + kind_of(f.notes()[n].why);
            }
            // A field has room for a limited number of notes and only counts the rest. The table's
            // last row breaks seven rules on one keyUsage: four are printed and "and 3 more"
            // stands for the others.
            if (f.notes_lost() > 0) out += "; and " + std::to_string(f.notes_lost()) + " more";
            out += "\n";
        }
        // These notes belong to the object and not to one field, such as an extension that appears
        // twice. They come after the fields' lines, whatever their place in the file.
        for (size_t n = 0; n < objects.item().record->notes().size(); n++) {
            out += "object: " + kind_of(objects.item().record->notes()[n].why) + "\n";
        }
    }
    fclose(in);
    return out;
}

// "0106" has 1 unused bit and 0x06 = 0000 0110, so bits 5 and 6: keyCertSign, which cA asks for,
// and cRLSign.
std::string clean_ca() { return basic_constraints(true) + key_usage("0106") + crl_points(uri()); }
// "05a0" sets bits 0 and 2, digitalSignature and keyEncipherment, which satisfies both serverAuth
// and clientAuth. The second point has reasons too, but with a location beside them, so it keeps
// the rule on points of reasons alone.
std::string clean_leaf() {
    return key_usage("05a0") + extended_key_usage(purpose(1) + purpose(2)) +
           crl_points(uri(), uri() + reasons());
}

// Several rows come in pairs on either side of a rule: "0021" sets encipherOnly (bit 7) without
// keyAgreement and is noted, while "0009" adds bit 4 and is not. Rules that need two extensions
// are tried with the extensions in both orders, since neither may depend on which is read first.
TEST(Rfc5280, EachRuleAndItsAbsence) {
    const struct {
        const char *what;
        std::string extensions;
        // The whole text expected from notes_of, so a note too many fails the row as surely as one
        // missing. Empty means none.
        const char *notes;
        // DER drops the trailing zero bits of a named bit list. The row "0700" has one bit, a
        // zero, where DER has "00", so strict reading would not give the same notes and the row
        // turns this off.
        bool der = true;  // strict reading reads its bits too
    } cases[] = {
        {"a CA that keeps the rules", clean_ca(), ""},
        {"a leaf that keeps the rules", clean_leaf(), ""},
        {"a leaf with cA FALSE", basic_constraints(false) + clean_leaf(), ""},
        {"no extension at all", "", ""},
        // keyCertSign without cA (4.2.1.3, 4.2.1.9)
        {"keyCertSign without basicConstraints", key_usage("0284"),
         "keyUsage: keyCertSign set while basicConstraints' cA is not\n"},
        {"keyCertSign with cA FALSE", basic_constraints(false) + key_usage("0284"),
         "keyUsage: keyCertSign set while basicConstraints' cA is not\n"},
        {"keyCertSign with a basicConstraints repeated: cA unknown, no rule",
         basic_constraints(true) + basic_constraints(true) + key_usage("0284"),
         "object: an extension that appears twice\n"},
        {"keyUsage before basicConstraints in the extensions' order",
         key_usage("0106") + basic_constraints(true), ""},
        // cA without keyCertSign (6.1.4 (n))
        {"cA and a keyUsage of cRLSign alone", basic_constraints(true) + key_usage("0102"),
         "keyUsage: cA asserted and keyUsage without keyCertSign\n"},
        {"cA and no keyUsage", basic_constraints(true), ""},
        // no bit set (4.2.1.3)
        {"a keyUsage of no bit", key_usage("00"), "keyUsage: no bit set\n"},
        {"a keyUsage of zero bits in an octet", key_usage("0700"), "keyUsage: no bit set\n", false},
        {"a keyUsage of an unnamed bit alone", key_usage("060040"), ""},
        {"cA and no bit: both rules", basic_constraints(true) + key_usage("00"),
         "keyUsage: cA asserted and keyUsage without keyCertSign; no bit set\n"},
        // encipherOnly or decipherOnly without keyAgreement (4.2.1.3)
        {"encipherOnly without keyAgreement", key_usage("0021"),
         "keyUsage: encipherOnly or decipherOnly without keyAgreement\n"},
        {"decipherOnly without keyAgreement", key_usage("07a080"),
         "keyUsage: encipherOnly or decipherOnly without keyAgreement\n"},
        {"encipherOnly with keyAgreement", key_usage("0009"), ""},
        {"decipherOnly with keyAgreement", key_usage("070880"), ""},
        // criticality (4.2.1.3)
        {"a keyUsage not critical", key_usage("0780", false),
         "keyUsage: keyUsage not marked critical\n"},
        {"a keyUsage that cannot be read, not critical: its error alone",
         ext(der_builder::key_usage_oid(), false, tlv(0x04, "")), ""},
        // a purpose without its key usages (4.2.1.12)
        {"serverAuth with keyAgreement alone", key_usage("0308") + extended_key_usage(purpose(1)),
         ""},
        {"serverAuth with dataEncipherment alone",
         key_usage("0410") + extended_key_usage(purpose(1)),
         "keyUsage: extendedKeyUsage serverAuth with none of its key usages\n"},
        {"clientAuth with keyEncipherment alone",
         key_usage("0520") + extended_key_usage(purpose(2)),
         "keyUsage: extendedKeyUsage clientAuth with none of its key usages\n"},
        {"clientAuth with keyAgreement alone", key_usage("0308") + extended_key_usage(purpose(2)),
         ""},
        {"codeSigning with nonRepudiation alone",
         key_usage("0640") + extended_key_usage(purpose(3)),
         "keyUsage: extendedKeyUsage codeSigning with none of its key usages\n"},
        {"emailProtection with keyCertSign alone", clean_ca() + extended_key_usage(purpose(4)),
         "keyUsage: extendedKeyUsage emailProtection with none of its key usages\n"},
        {"emailProtection with keyAgreement alone",
         key_usage("0308") + extended_key_usage(purpose(4)), ""},
        {"emailProtection with nonRepudiation alone",
         key_usage("0640") + extended_key_usage(purpose(4)), ""},
        {"timeStamping with keyEncipherment alone",
         key_usage("0520") + extended_key_usage(purpose(8)),
         "keyUsage: extendedKeyUsage timeStamping with none of its key usages\n"},
        {"timeStamping with nonRepudiation alone",
         key_usage("0640") + extended_key_usage(purpose(8)), ""},
        {"OCSPSigning with cRLSign alone", clean_ca() + extended_key_usage(purpose(9)),
         "keyUsage: extendedKeyUsage OCSPSigning with none of its key usages\n"},
        {"two purposes without their key usages, one note each",
         key_usage("0410") + extended_key_usage(purpose(1) + purpose(3)),
         "keyUsage: extendedKeyUsage serverAuth with none of its key usages; extendedKeyUsage "
         "codeSigning with none of its key usages\n"},
        {"anyExtendedKeyUsage and another purpose pair with no key usage",
         key_usage("0410") + extended_key_usage(tlv(0x06, hex("551d2500")) + purpose(5)), ""},
        {"purposes without a keyUsage", extended_key_usage(purpose(3)), ""},
        {"a purpose and its key usage after it in the extensions' order",
         extended_key_usage(purpose(3)) + key_usage("0780"), ""},
        {"purposes lost to an extendedKeyUsage repeated",
         key_usage("0410") + extended_key_usage(purpose(1)) + extended_key_usage(purpose(1)),
         "object: an extension that appears twice\n"},
        // a distribution point of reasons alone (4.2.1.13)
        {"a point of reasons alone, second", crl_points(uri(), reasons()),
         "cRLDistributionPoints 2: a distribution point with neither distributionPoint nor "
         "cRLIssuer\n"},
        {"an empty point", crl_points(""),
         "cRLDistributionPoints 1: a distribution point with neither distributionPoint nor "
         "cRLIssuer\n"},
        {"a point of reasons and cRLIssuer", crl_points(reasons() + crl_issuer()), ""},
        {"a point of cRLIssuer alone", crl_points(crl_issuer()), ""},
        {"freshestCRL's point of reasons alone", points(tlv(0x06, hex("551d2e")), reasons()),
         "freshestCRL 1: a distribution point with neither distributionPoint nor cRLIssuer\n"},
        {"a point whose location cannot be read has a distributionPoint",
         crl_points(tlv(0xa0, tlv(0xa0, "")) + reasons()),
         "cRLDistributionPoints 1: a fullName of no general name\n"},
        // several rules on one field
        {"every keyUsage rule at once, past the field's room",
         key_usage("0025", false) +
             extended_key_usage(purpose(2) + purpose(3) + purpose(8) + purpose(9)),
         "keyUsage: keyCertSign set while basicConstraints' cA is not; encipherOnly or "
         "decipherOnly without keyAgreement; keyUsage not marked critical; extendedKeyUsage "
         "clientAuth with none of its key usages; and 3 more\n"},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.what);
        const std::string der = der_builder::certificate(c.extensions);
        EXPECT_EQ(notes_of(der), c.notes);
        // The strict pass is left out for rows with a note on the object, the repeated extensions,
        // as well as for those whose bits are not DER.
        if (c.der && std::string(c.notes).find("object:") == std::string::npos) {
            EXPECT_EQ(notes_of(der, true), c.notes) << "strict reading refuses no rule note";
        }
    }
}

// Each note names its section in its words.
TEST(Rfc5280, TheWordsOfEachNote) {
    const struct {
        std::string extensions;
        // The full phrase with its section, which notes_of cuts away; here it is compared whole.
        const char *note;
    } cases[] = {
        {key_usage("0284"),
         "keyCertSign set while basicConstraints' cA is not (RFC 5280 4.2.1.3, 4.2.1.9: "
         "keyCertSign MUST NOT be asserted unless cA is)"},
        {basic_constraints(true) + key_usage("0102"),
         "cA asserted and keyUsage without keyCertSign (RFC 5280 6.1.4 (n): such a key cannot "
         "certify)"},
        {key_usage("00"),
         "no bit set (RFC 5280 4.2.1.3: when keyUsage appears, at least one of its bits MUST be "
         "set)"},
        {key_usage("0021"),
         "encipherOnly or decipherOnly without keyAgreement (RFC 5280 4.2.1.3: their meaning is "
         "undefined without keyAgreement)"},
        {key_usage("0780", false),
         "keyUsage not marked critical (RFC 5280 4.2.1.3: conforming CAs SHOULD mark it "
         "critical)"},
        {key_usage("0410") + extended_key_usage(purpose(1)),
         "extendedKeyUsage serverAuth with none of its key usages (RFC 5280 4.2.1.12: "
         "digitalSignature, keyEncipherment or keyAgreement)"},
        {key_usage("0520") + extended_key_usage(purpose(2)),
         "extendedKeyUsage clientAuth with none of its key usages (RFC 5280 4.2.1.12: "
         "digitalSignature and/or keyAgreement)"},
        {key_usage("0640") + extended_key_usage(purpose(3)),
         "extendedKeyUsage codeSigning with none of its key usages (RFC 5280 4.2.1.12: "
         "digitalSignature)"},
        {key_usage("0410") + extended_key_usage(purpose(4)),
         "extendedKeyUsage emailProtection with none of its key usages (RFC 5280 4.2.1.12: "
         "digitalSignature, nonRepudiation, and/or (keyEncipherment or keyAgreement))"},
        {key_usage("0520") + extended_key_usage(purpose(8)),
         "extendedKeyUsage timeStamping with none of its key usages (RFC 5280 4.2.1.12: "
         "digitalSignature and/or nonRepudiation)"},
        {key_usage("0520") + extended_key_usage(purpose(9)),
         "extendedKeyUsage OCSPSigning with none of its key usages (RFC 5280 4.2.1.12: "
         "digitalSignature and/or nonRepudiation)"},
        {crl_points(reasons()),
         "a distribution point with neither distributionPoint nor cRLIssuer (RFC 5280 4.2.1.13: "
         "it MUST NOT consist of only the reasons field)"},
        {crl_points(""),
         "a distribution point with neither distributionPoint nor cRLIssuer (RFC 5280 4.2.1.13: "
         "it MUST NOT consist of only the reasons field)"},
    };
    // The object is opened here and not through notes_of, because the offset and the part of the
    // note are checked as well as its words.
    for (const auto &c : cases) {
        const std::string der = der_builder::certificate(c.extensions);
        FILE *in = fmemopen(const_cast<char *>(der.data()), der.size(), "rb");
        ASSERT_NE(in, nullptr);
        Objects objects(in, false);
        ASSERT_EQ(objects.next(), Found::object);
        const Object &o = objects.item().object;
        // Each row breaks one rule, so one field should have notes. The loop keeps the last one it
        // meets, and the size check below wants exactly one note on it.
        const Field *noted = nullptr;
        for (const Field &f : o.fields) {
            if (!f.notes().empty()) noted = &f;
        }
        ASSERT_NE(noted, nullptr) << c.note;
        ASSERT_EQ(noted->notes().size(), size_t{1}) << c.note;
        EXPECT_EQ(bitnames::phrase(noted->notes()[0].why), c.note);
        // at the field (its BIT STRING, or the SEQUENCE of a point of every reason), in its
        // part
        const BitString *b = noted->bit_string();
        // The content includes the leading octet of unused bits, so wrapping it in a tag again
        // gives back the bytes in the file: "0284" becomes 03 02 02 84. A field without a BIT
        // STRING gives nothing here.
        const std::string bits =
            b == nullptr
                ? ""
                : std::string(reinterpret_cast<const char *>(b->content.data()), b->content.size());
        // The field is rebuilt as the file has it, to be searched for: an empty SEQUENCE for a
        // point without reasons, tag 0x81 for a point's reasons, and 0x03 for keyUsage. The first
        // case is asked first because such a field has a point number too.
        const std::string field = noted->all_reasons() ? seq("")
                                  : noted->point       ? tlv(0x81, bits)
                                                       : tlv(0x03, bits);
        // The bytes 55 1d begin the identifiers of these extensions. Searching from the first of
        // them skips the earlier parts of the certificate, where the same few bytes, above all an
        // empty SEQUENCE, could turn up by chance. The position is counted from the start of the
        // file, as the note's offset is.
        EXPECT_EQ(noted->notes()[0].offset, der.find(field, der.find(hex("551d")))) << c.note;
        EXPECT_EQ(noted->notes()[0].part(),
                  noted->point ? "distribution point 1" : "extension keyUsage");
        // A rule's note must be on the field alone and not repeated on the object that holds it.
        EXPECT_EQ(objects.item().record->notes().size(), size_t{0}) << "no note on the object";
        fclose(in);
    }
}

// The rules are a certificate's: a request or a CRL that would break them
// has no note.
TEST(Rfc5280, OnlyCertificates) {
    // Breaks rules in three places: a keyUsage with keyCertSign and encipherOnly but no cA,
    // keyAgreement or critical mark, a codeSigning purpose without digitalSignature, and a point
    // of reasons alone.
    const std::string breaking =
        key_usage("0025", false) + extended_key_usage(purpose(3)) + crl_points(reasons());
    // Shows first that these extensions do give notes in a certificate; without that, the empty
    // results below would prove little.
    EXPECT_NE(notes_of(der_builder::certificate(breaking)), "");
    EXPECT_EQ(notes_of(der_builder::request(breaking)), "");
    // A CRL gets freshestCRL, an extension that CRLs can carry, with a point of reasons alone. In
    // a certificate the same point is noted.
    EXPECT_EQ(notes_of(der_builder::crl(points(tlv(0x06, hex("551d2e")), reasons()))), "");
}

// Read strictly, a keyUsage whose value DER would not have loses its bits:
// only its criticality is checked.
TEST(Rfc5280, AValueStrictReadingRefusesIsCheckedForCriticalityAlone) {
    // "078400" has 7 unused bits, so nine bits: 0 and 5 set and bit 8 written as a zero. DER would
    // end at bit 5, with "0284".
    const std::string der = der_builder::certificate(key_usage("078400", false));
    EXPECT_EQ(notes_of(der),
              "keyUsage: keyCertSign set while basicConstraints' cA is not; "
              "keyUsage not marked critical\n");
    // With the bits lost, the rule on keyCertSign has nothing to go on and stays silent. The
    // critical mark belongs to the extension around the value, so it can still be checked.
    EXPECT_EQ(notes_of(der, true), "keyUsage: keyUsage not marked critical\n");
}

}  // namespace
