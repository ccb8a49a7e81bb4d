// What the bits are read with (x509/x509.h), through the objects of a file
// (x509/objects.h): the subject and issuer, basicConstraints' cA, the
// purposes of extendedKeyUsage, every distribution point with its
// location, and the notes of what cannot be read. What show prints of them
// is show_test's; RFC 5280's rules are rfc5280_test's.

#include <stdio.h>

#include <string>

#include <gtest/gtest.h>

#include "der_builder.h"
#include "files.h"
#include "x509/display.h"
#include "x509/name_string.h"
#include "x509/objects.h"

namespace {

using namespace bitnames::x509;
using bitnames::der::Fault;

using der_builder::crl_points_oid;
using der_builder::ext;
using der_builder::hex;
using der_builder::hex_of;
using der_builder::issuing_point_oid;
using der_builder::seq;
using der_builder::tlv;

std::string fixture(const std::string &name) {
    return bitnames_test::slurp(std::string(BITNAMES_SHOW_FIXTURES) + "/" + name);
}

// Cuts a phrase at its first " (", so that the details in brackets stay out of the expected
// strings. Without a bracket find gives npos, and substr then keeps the whole phrase.
std::string kind_of(std::string_view why) { return std::string(why.substr(0, why.find(" ("))); }
std::string kind_of(bitnames::Failure why) { return kind_of(bitnames::phrase(why)); }

// The layout is part of what the tests match: they look for the quoted part name and for the "': "
// that ends it, so a change here has to be made in the expected strings as well.
std::string problem(const Fault &p) {
    return "note at " + std::to_string(p.offset) + " in '" + p.part() + "': " + kind_of(p.why);
}

// A Name as append_distinguished_name writes it, "" for the empty one; "-"
// for none.
std::string dn(const std::optional<Octets> &name) {
    // No name and an empty name must stay apart: a CRL has no subject and gives "-", while a
    // certificate whose subject is an empty SEQUENCE gives two quote marks.
    if (!name) return "-";
    std::string written;
    // The function hands back a Failure when the name cannot be written. Whatever it had appended
    // by then is dropped, and the reason takes the place of the name.
    if (const std::optional<bitnames::Failure> why = append_distinguished_name(written, *name)) {
        return "refused: " + std::string(bitnames::phrase(*why));
    }
    return written.empty() ? "\"\"" : written;
}

// A field's location as name_string.h writes it, its names joined by " ".
std::string location(const Field &f) {
    // Stays empty when the field has no location, and the caller then adds nothing after the bits.
    std::string written;
    if (!f.location) {
        // none
    } else if (const RelativeName *relative = std::get_if<RelativeName>(&*f.location)) {
        (void)append_relative_name(written, relative->element);
    } else {
        // A copy, because take_general_name uses up the Octets it is given, one name a round,
        // until it returns nothing. The field itself is const and keeps its names.
        Octets names = std::get<FullName>(*f.location).general_names;
        while (const std::optional<Octets> name = take_general_name(names)) {
            if (!written.empty()) written += " ";
            (void)append_general_name(written, *name);
        }
    }
    // The separating space comes with the text, so describe can append the result as it is and a
    // field without a location leaves no trailing blank.
    return written.empty() ? "" : " " + written;
}

// Tells the three states of a Said apart. Absent means the object has no such extension; Unknown
// means there is one but its value cannot be relied on, as when it is repeated or malformed. The
// variant is asked for both before std::get, which would throw on them.
const char *ca_of(const Said<bool> &ca) {
    if (std::holds_alternative<Absent>(ca)) return "absent";
    if (std::holds_alternative<Unknown>(ca)) return "unknown";
    return std::get<bool>(ca) ? "true" : "false";
}

// The set of purposes as a decimal number, bit 1 << Purpose for each: the first two purposes give
// 1 + 2, written 3. The two marks for a missing and a lost value are not digits, so they cannot be
// taken for a mask.
std::string purposes_of(const Said<Purposes> &purposes) {
    if (std::holds_alternative<Absent>(purposes)) return "-";
    if (std::holds_alternative<Unknown>(purposes)) return "?";
    return std::to_string(std::get<Purposes>(purposes).to_ulong());
}

// An object as lines: its kind, names, cA and key purposes (a mask of
// Purpose bits, 1 << Purpose, "-" absent, "?" lost), each field (its point, its
// value's hex or "all reasons", its location), the field's notes under it,
// then the object's notes.
std::string describe(const Item &item) {
    const Object &o = item.object;
    std::string out = std::string(kind_label(o.kind)) + " subject " + dn(o.subject) + " issuer " +
                      dn(o.issuer) + " ca " + ca_of(o.ca) + " purposes " +
                      purposes_of(o.key_purposes) + "\n";
    for (const Field &f : o.fields) {
        out += "  ";
        out += field_label(f.name);
        // The number of a distribution point, counted from 1. An extension that has no points,
        // such as keyUsage, leaves it unset and gets its label alone.
        if (f.point) out += " " + std::to_string(*f.point);
        // The order of these tests matters: an error and a field of all reasons are dealt with
        // first, and std::get<BitString> in the last branch throws if the value holds anything
        // else.
        if (const Fault *error = f.error()) {
            out += ": error " + kind_of(error->why);
        } else if (f.all_reasons()) {
            out += ": all reasons";
        } else {
            // The content octets of a BIT STRING start with the count of unused bits, so 0780 is
            // seven unused bits and then the first bit set.
            const Octets content = std::get<BitString>(f.value).content;
            out += ": " + hex_of(content.data(), content.size());
        }
        out += location(f) + "\n";
        // Four spaces here against two for the object's notes below: the indentation is how a test
        // sees whether a fault was put down to the field or to the object.
        for (const Fault &n : f.notes()) out += "    " + problem(n) + "\n";
    }
    for (size_t n = 0; n < item.record->notes().size(); n++) {
        out += "  " + problem(item.record->notes()[n]) + "\n";
    }
    return out;
}

// Whether the first item of the DER given is an object that is a CA's
// certificate.
bool first_object_is_ca_certificate(const std::string &der) {
    // The cast is needed because fmemopen takes a plain void pointer; opened with "rb", the stream
    // only reads from the string, which must outlive it.
    FILE *in = fmemopen(const_cast<char *>(der.data()), der.size(), "rb");
    if (in == nullptr) return false;
    Objects objects(in, false);
    // The && keeps item() from being asked before next() has reported an object. The answer is
    // worked out before fclose, while the stream under objects is still open.
    const bool ca = objects.next() == Found::object && objects.item().object.is_ca_certificate();
    fclose(in);
    return ca;
}

// Every object of a file described, or "refused: why" for each refusal.
std::string read_all(const std::string &file, bool strict = false) {
    FILE *in = fmemopen(const_cast<char *>(file.data()), file.size(), "rb");
    // This text matches no expected description, so a stream that cannot be opened shows up as a
    // failed comparison.
    if (in == nullptr) return "no file";
    Objects objects(in, strict);
    std::string out;
    // The assignment sits in the condition so that the body sees the same result that ended() has
    // just tested. The loop goes on past a refusal, which adds one line of its own.
    for (Found found; !ended(found = objects.next());) {
        if (found == Found::object) {
            out += describe(objects.item());
        } else if (found == Found::refused) {
            // failure() is dereferenced in this branch alone, where the record was refused and so
            // has a reason to give.
            out += "refused: " + kind_of(objects.item().record->failure()->why) + "\n";
        }
    }
    fclose(in);
    return out;
}

// The offset of `piece` in `der`, as text, for the notes expected.
std::string at(const std::string &der, const std::string &piece, size_t delta = 0) {
    // Finds the first occurrence, so a piece must be long enough not to match earlier in the
    // object; callers with a short one search for it together with its neighbours and step to it
    // with delta. A piece that is not there gives a text no offset can equal, and the comparison
    // fails visibly.
    const size_t found = der.find(piece);
    return found == std::string::npos ? "(not found)" : std::to_string(found + delta);
}

// Tag 86 is the general name form [6], a URI.
std::string uri() { return tlv(0x86, "http://crl.example/ca.crl"); }

// Two wrappers with the same tag: the outer a0 is the distributionPoint field, the inner a0 the
// fullName choice within it.
std::string full_name(const std::string &names) { return tlv(0xa0, tlv(0xa0, names)); }

std::string crl_points(const std::string &points) {
    return ext(crl_points_oid(), false, seq(points));
}

// The value goes in as given, without a SEQUENCE put round it, so that a test can also pass one of
// the wrong type or with a wrong length. The OID is 2.5.29.19.
std::string basic_constraints(const std::string &value) {
    return ext(tlv(0x06, hex("551d13")), true, value);
}

// As above the caller supplies the SEQUENCE, or leaves it out on purpose. The OID 55 1d 25 is
// 2.5.29.37.
std::string extended_key_usage(const std::string &value) {
    return ext(tlv(0x06, hex("551d25")), false, value);
}

// ---- the fixtures: a CA, a leaf, a CRL with an issuingDistributionPoint ----

TEST(X509Context, ACaALeafAndACrl) {
    // 0106 is one unused bit and then 06, bits 5 and 6: keyCertSign and cRLSign.
    EXPECT_EQ(read_all(fixture("good/ca.pem")),
              "certificate subject CN=bitnames test CA,O=bitnames tests,C=XX issuer CN=bitnames "
              "test CA,O=bitnames tests,C=XX ca true purposes -\n"
              "  keyUsage: 0106\n"
              "  cRLDistributionPoints 1: all reasons URI:http://crl.example/ca.crl\n");
    // Purposes 3 is the first two Purpose bits together. In point 2, 0640 is six unused bits and
    // then 40, which is bit 1 alone, keyCompromise; point 1 names no reasons and so stands for all
    // of them.
    EXPECT_EQ(read_all(fixture("good/leaf.pem")),
              "certificate subject CN=leaf.example,O=bitnames tests,C=XX issuer CN=bitnames test "
              "CA,O=bitnames tests,C=XX ca false purposes 3\n"
              "  keyUsage: 05a0\n"
              "  cRLDistributionPoints 1: all reasons URI:http://crl.example/ca.crl\n"
              "  cRLDistributionPoints 2: 0640 URI:http://crl.example/ca-keys.crl\n");
    // A CRL has an issuer but no subject, and the field of its issuingDistributionPoint carries no
    // point number.
    EXPECT_EQ(read_all(fixture("good/crl_idp.pem")),
              "crl subject - issuer CN=bitnames test CA,O=bitnames tests,C=XX ca absent purposes "
              "-\n"
              "  issuingDistributionPoint: all reasons URI:http://crl.example/ca.crl\n");
    // A request is the other way round, a subject and no issuer. With no extensions there is no
    // line after the first.
    EXPECT_EQ(read_all(fixture("good/request_plain.pem")),
              "request subject CN=No extensions,O=bitnames tests,C=XX issuer - ca absent purposes "
              "-\n");
}

// Each form of general name reaches its field, and a relative name; a
// point of no location has none.
TEST(X509Context, EveryLocationFormReachesItsField) {
    // The odd names check the escaping: a comma inside a value gets a backslash, and so does the
    // plus in "A+B", while the plus that joins the two attributes of one relative name stays bare.
    // Point 11 has two names under one fullName, and the last freshestCRL point has no location at
    // all.
    EXPECT_EQ(read_all(fixture("good/locations.pem")),
              "certificate subject CN=Every location,O=bitnames tests,C=XX issuer CN=bitnames "
              "test CA,O=bitnames tests,C=XX ca absent purposes -\n"
              "  keyUsage: 0780\n"
              "  cRLDistributionPoints 1: all reasons URI:http://crl.example/a.crl\n"
              "  cRLDistributionPoints 2: all reasons DNS:crl.example\n"
              "  cRLDistributionPoints 3: all reasons email:crl@example.org\n"
              "  cRLDistributionPoints 4: all reasons IP:192.0.2.1\n"
              "  cRLDistributionPoints 5: all reasons IP:2001:db8::1\n"
              "  cRLDistributionPoints 6: all reasons DirName:CN=CRL\\, directory,C=US\n"
              "  cRLDistributionPoints 7: all reasons othername:1.3.6.1.4.1.311.20.2.3\n"
              "  cRLDistributionPoints 8: all reasons X400:#a3023000\n"
              "  cRLDistributionPoints 9: all reasons EDI:#a50da10b0c09454449207061727479\n"
              "  cRLDistributionPoints 10: all reasons RID:1.3.6.1.4.1.99999.1\n"
              "  cRLDistributionPoints 11: 0640 URI:http://crl.example/1.crl "
              "URI:ldap://crl.example/\n"
              "  freshestCRL 1: all reasons RDN:CN=A\\+B+OU=CRLs\n"
              "  freshestCRL 2: all reasons\n");
}

// ---- built here: each case and its edges ----

TEST(X509Context, DistributionPointsAndTheirLocations) {
    // Tag a4 is the form [4], directoryName. It wraps the whole Name and keeps its SEQUENCE,
    // because a Name is a CHOICE and cannot be tagged implicitly.
    const std::string dir_name = tlv(0xa4, der_builder::name("CA"));
    const std::string relative =
        tlv(0xa0, tlv(0xa1, seq(tlv(0x06, hex("550403")) + tlv(0x0c, "CA"))));
    // Serves the issuingDistributionPoint cases too, as its distributionPoint is also field [0].
    // The reasons differ: they are [1], tag 81, in a distribution point but [3], tag 83, in an
    // issuingDistributionPoint, where 81 is a flag and leaves all reasons covered.
    const std::string idp_name = full_name(uri());
    const struct {
        const char *what;
        std::string der;
        std::string fields;  // the lines after the object's first
    } cases[] = {
        {"a point without reasons first, then one with",
         der_builder::certificate(
             crl_points(seq(full_name(uri())) + seq(full_name(uri()) + tlv(0x81, hex("0560"))))),
         "  cRLDistributionPoints 1: all reasons URI:http://crl.example/ca.crl\n"
         "  cRLDistributionPoints 2: 0560 URI:http://crl.example/ca.crl\n"},
        {"a point of a cRLIssuer alone: no location",
         der_builder::certificate(crl_points(seq(tlv(0xa2, tlv(0x82, "ca.example"))))),
         "  cRLDistributionPoints 1: all reasons\n"},
        {"a fullName of two names, a DirName among them",
         der_builder::certificate(crl_points(seq(full_name(dir_name + uri())))),
         "  cRLDistributionPoints 1: all reasons DirName:CN=CA URI:http://crl.example/ca.crl\n"},
        {"a relative name", der_builder::certificate(crl_points(seq(relative))),
         "  cRLDistributionPoints 1: all reasons RDN:CN=CA\n"},
        {"an issuingDistributionPoint without onlySomeReasons covers every reason",
         der_builder::crl(ext(issuing_point_oid(), true, seq(idp_name + tlv(0x81, hex("ff"))))),
         "  issuingDistributionPoint: all reasons URI:http://crl.example/ca.crl\n"},
        {"an issuingDistributionPoint of nothing",
         der_builder::crl(ext(issuing_point_oid(), true, seq(""))),
         "  issuingDistributionPoint: all reasons\n"},
        {"an issuingDistributionPoint with onlySomeReasons and a relative name",
         der_builder::crl(ext(issuing_point_oid(), true, seq(relative + tlv(0x83, hex("0560"))))),
         "  issuingDistributionPoint: 0560 RDN:CN=CA\n"},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.what);
        const std::string read = read_all(c.der);
        // Drops the object's own line and compares the rest whole, so an unexpected note fails as
        // well. Without a newline find gives npos, npos + 1 wraps to 0, and the full text is
        // compared.
        EXPECT_EQ(read.substr(read.find('\n') + 1), c.fields);
    }
    // a location in BER is read, with the note of its length on the object
    const std::string ber = hex("a0820004") + tlv(0xa0, hex("8200"));
    // In ber the octets a0 82 00 04 give the length 4 in two octets where one would do. The name
    // inside is 82 00, a dNSName of no characters, which is why the expected line ends in a bare
    // "DNS:".
    const std::string der = der_builder::certificate(crl_points(seq(ber)));
    const std::string read = read_all(der);
    EXPECT_EQ(read.substr(read.find('\n') + 1),
              "  cRLDistributionPoints 1: all reasons DNS:\n  note at " + at(der, ber) +
                  " in 'extension cRLDistributionPoints': a length with a leading zero octet\n");
}

// A location that cannot be read is a note of its field at the element at
// fault, not of the object, and no refusal, strict or not; the field keeps
// its bits.
TEST(X509Context, ALocationThatCannotBeReadIsTheFieldsNote) {
    // Appended to the faulty locations below; finding 0560 in the field afterwards shows that the
    // bits survive a bad location.
    const std::string reasons = tlv(0x81, hex("0560"));
    // General names are numbered [0] to [8], so tag 89 is the first one past them.
    const std::string unknown_form = tlv(0x89, "");
    const std::string bad_dir_name = tlv(0xa4, seq(tlv(0x31, seq(tlv(0x06, hex("550403"))))));
    // The high bit of 86 says that another octet of the arc follows, but the value ends there.
    const std::string bad_oid = tlv(0x88, hex("2b86"));
    // The [1] tag already stands for the SET, so a SET inside it sits where an attribute SEQUENCE
    // belongs.
    const std::string bad_relative = tlv(0xa1, tlv(0x31, ""));
    const std::string empty_full_name = tlv(0xa0, "");
    const std::string other_choice = tlv(0xa2, "");
    // A distributionPoint is a CHOICE and holds one element. The first here is good, so the fault
    // is at the second.
    const std::string two_choices = tlv(0xa0, tlv(0xa0, uri()) + tlv(0xa1, ""));
    const struct {
        const char *what;
        std::string point;  // the DistributionPoint's content
        std::string piece;  // the note is at its first octet
        const char *note;
    } cases[] = {
        {"a general name of no known form, after a good one",
         tlv(0xa0, tlv(0xa0, uri() + unknown_form)) + reasons, unknown_form,
         "a general name of no known form"},
        {"a DirName whose attribute has no value", tlv(0xa0, tlv(0xa0, bad_dir_name)) + reasons,
         bad_dir_name, "an attribute without its value"},
        {"a registeredID cut inside an arc", tlv(0xa0, tlv(0xa0, bad_oid)) + reasons, bad_oid,
         "an OID cut inside an arc"},
        {"a relative name holding a SET", tlv(0xa0, bad_relative) + reasons, bad_relative,
         "an attribute that is not a SEQUENCE"},
        {"a fullName of no name", tlv(0xa0, empty_full_name) + reasons, empty_full_name,
         "a fullName of no general name"},
        {"neither choice: at the element found", tlv(0xa0, other_choice) + reasons, other_choice,
         "a distributionPoint that is neither a fullName [0] nor a nameRelativeToCRLIssuer [1]"},
        {"an empty distributionPoint: at it", tlv(0xa0, "") + reasons, tlv(0xa0, "") + reasons,
         "a distributionPoint that is neither a fullName [0] nor a nameRelativeToCRLIssuer [1]"},
        {"two choices", two_choices + reasons, tlv(0xa1, "") + reasons,
         "a distributionPoint of more than one name"},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.what);
        // The keyUsage and the good first point are there to show that the fault touches neither
        // of them.
        const std::string der = der_builder::certificate(
            der_builder::key_usage("0780") + crl_points(seq(full_name(uri())) + seq(c.point)));
        // The offset is that of the second point, plus 2 for its tag and length octet, plus the
        // place of the piece in its content. In the first case the two a0 headers take 4 octets
        // and the URI 27, so the note is 33 octets past the start of the point. The 2 holds while
        // a point's content is shorter than 128 octets.
        const std::string expected =
            "  keyUsage: 0780\n"
            "  cRLDistributionPoints 1: all reasons URI:http://crl.example/ca.crl\n"
            "  cRLDistributionPoints 2: 0560\n"
            "    note at " +
            at(der, seq(c.point), 2 + c.point.find(c.piece)) +
            " in 'distribution point 2': " + c.note + "\n";
        const std::string read = read_all(der);
        EXPECT_EQ(read.substr(read.find('\n') + 1), expected);
        // Compares with the lax reading itself, so the two must agree in full, note and offset
        // included.
        EXPECT_EQ(read_all(der, true), read) << "strict reading refuses no field note";
    }
    // an issuingDistributionPoint's, in its part
    const std::string idp = seq(tlv(0xa0, empty_full_name));
    // idp is 30 04 a0 02 a0 00: the empty fullName comes after two headers of two octets, hence
    // the delta of 4 below.
    const std::string crl = der_builder::crl(ext(issuing_point_oid(), true, idp));
    EXPECT_EQ(read_all(crl).substr(read_all(crl).find('\n') + 1),
              "  issuingDistributionPoint: all reasons\n    note at " + at(crl, idp, 4) +
                  " in 'extension issuingDistributionPoint': a fullName of no general name\n");
}

TEST(X509Context, BasicConstraints) {
    const std::string ff = tlv(0x01, hex("ff"));
    const std::string explicit_false = tlv(0x01, hex("00"));
    // The value 1 with a needless zero octet in front; 01 alone would do.
    const std::string path_00 = tlv(0x02, hex("0001"));
    // INTEGER contents are two's complement, so the single octet 80 is -128.
    const std::string negative = tlv(0x02, hex("80"));
    // The two octets 05 00 could well turn up earlier in a certificate, so the case that uses them
    // searches for ff and extra together and steps over ff.
    const std::string extra = tlv(0x05, "");
    const std::string cut = hex("3004") + ff;  // claims a byte more than it holds
    // Two equal extensions one after the other, so half the length is where the second begins, the
    // one that is noted.
    const std::string twice = basic_constraints(seq(ff)) + basic_constraints(seq(ff));
    // The value is the last thing in the extension, so its offset is the extension's size less
    // that of ff. Searching for ff alone could stop at the critical flag, which has the same three
    // octets when it is TRUE.
    const std::string not_sequence = basic_constraints(ff);
    const struct {
        const char *what;
        std::string extensions;
        const char *ca;
        std::string note;  // the object's, "@" for the offset of `piece` plus delta
        std::string piece{};
        size_t delta = 0;
    } cases[] = {
        {"absent", "", "absent", ""},
        {"cA left out, its DEFAULT", basic_constraints(seq("")), "false", ""},
        {"cA TRUE", basic_constraints(seq(ff)), "true", ""},
        {"cA TRUE and a pathLenConstraint", basic_constraints(seq(ff + tlv(0x02, hex("00")))),
         "true", ""},
        {"a pathLenConstraint alone, of 64", basic_constraints(seq(tlv(0x02, hex("40")))), "false",
         ""},
        {"cA FALSE written out: a DEFAULT encoded", basic_constraints(seq(explicit_false)), "false",
         "note at @ in 'extension basicConstraints': a DEFAULT value encoded: FALSE",
         explicit_false},
        {"cA 01: TRUE, noted", basic_constraints(seq(tlv(0x01, hex("01")))), "true",
         "note at @ in 'extension basicConstraints': a BOOLEAN other than 00 and ff, read as TRUE",
         tlv(0x01, hex("01"))},
        {"a pathLenConstraint not in its shortest form", basic_constraints(seq(ff + path_00)),
         "true", "note at @ in 'extension basicConstraints': an INTEGER not in its shortest form",
         path_00},
        {"repeated: unknown, noted at the second", twice, "unknown",
         "note at @ in 'extension basicConstraints': an extension that appears twice", twice,
         twice.size() / 2},
        {"not a SEQUENCE: unknown", not_sequence, "unknown",
         "note at @ in 'extension basicConstraints': a basicConstraints that is not a SEQUENCE",
         not_sequence, not_sequence.size() - ff.size()},
        {"a negative pathLenConstraint: unknown", basic_constraints(seq(ff + negative)), "unknown",
         "note at @ in 'extension basicConstraints': a negative pathLenConstraint", negative},
        {"an element after them: unknown", basic_constraints(seq(ff + extra)), "unknown",
         "note at @ in 'extension basicConstraints': a basicConstraints with elements out of "
         "place",
         ff + extra, ff.size()},
        {"a length past its value: unknown", basic_constraints(cut), "unknown",
         "note at @ in 'extension basicConstraints': a length past the end of what holds it", cut},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.what);
        const std::string der = der_builder::certificate(c.extensions);
        std::string note = c.note;
        // Only a case with a piece has an '@' in its note. For the others find would give npos,
        // and replace throws on that.
        if (!c.piece.empty()) note.replace(note.find('@'), 1, at(der, c.piece, c.delta));
        const std::string read = read_all(der);
        EXPECT_NE(read.find(std::string(" ca ") + c.ca + " "), std::string::npos) << read;
        // These certificates carry no field, so what follows the first line is the object's notes
        // alone; equality shows that there is exactly the one expected, or none.
        EXPECT_EQ(read.substr(read.find('\n') + 1), note.empty() ? "" : "  " + note + "\n");
    }
    // a request's too
    EXPECT_NE(read_all(der_builder::request(basic_constraints(seq(ff)))).find(" ca true "),
              std::string::npos);
    // but only a certificate is a CA's: a request asks for cA
    EXPECT_TRUE(
        first_object_is_ca_certificate(der_builder::certificate(basic_constraints(seq(ff)))));
    EXPECT_FALSE(first_object_is_ca_certificate(der_builder::request(basic_constraints(seq(ff)))));
    // three times: each repetition noted
    const std::string thrice = der_builder::certificate(twice + basic_constraints(seq("")));
    // The third extension has another value than the first two and is noted all the same: what
    // counts is the repeated OID. It begins where twice ends.
    EXPECT_EQ(read_all(thrice).substr(read_all(thrice).find('\n') + 1),
              "  note at " + at(thrice, twice, twice.size() / 2) +
                  " in 'extension basicConstraints': an extension that appears twice\n  note at " +
                  at(thrice, twice, twice.size()) +
                  " in 'extension basicConstraints': an extension that appears twice\n");
    // strict reading refuses cA FALSE written out, as every DEFAULT encoded
    EXPECT_EQ(read_all(der_builder::certificate(basic_constraints(seq(explicit_false))), true),
              "refused: a DEFAULT value encoded: FALSE\n");
}

TEST(X509Context, ExtendedKeyUsage) {
    // Builds 1.3.6.1.5.5.7.3.arc, an OID under id-kp. The arc is appended as a single octet, which
    // is right for arcs below 128.
    const auto purpose = [](int arc) {
        return tlv(0x06, hex("2b060105050703") + std::string(1, static_cast<char>(arc)));
    };
    const std::string not_oid = tlv(0x05, "");
    const struct {
        const char *what;
        std::string extensions;
        // The mask in decimal. Six known purposes fill bits 0 to 5, giving 63; arc 4 is the fourth
        // of them, bit 3, giving 8. The longer OID, which begins like arc 1, must not add that
        // purpose's bit.
        const char *purposes;
        std::string note{};  // the object's, without its offset
    } cases[] = {
        {"absent", "", "-"},
        {"each purpose paired with key usages, as its bit",
         extended_key_usage(
             seq(purpose(1) + purpose(2) + purpose(3) + purpose(4) + purpose(8) + purpose(9))),
         "63"},
        {"others passed over: anyExtendedKeyUsage, ipsecUser, a longer arc under id-kp",
         extended_key_usage(seq(tlv(0x06, hex("551d2500")) + purpose(7) +
                                tlv(0x06, hex("2b0601050507030101")) + purpose(4))),
         "8"},
        {"repeated: lost",
         extended_key_usage(seq(purpose(1))) + extended_key_usage(seq(purpose(1))), "?",
         "an extension that appears twice"},
        {"no purpose: lost", extended_key_usage(seq("")), "?", "an extendedKeyUsage of no purpose"},
        {"a purpose not an OID: lost", extended_key_usage(seq(purpose(1) + not_oid)), "?",
         "a key purpose that is not an OID"},
        {"not a SEQUENCE: lost", extended_key_usage(purpose(1)), "?",
         "an extendedKeyUsage that is not a SEQUENCE"},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.what);
        const std::string read = read_all(der_builder::certificate(c.extensions));
        // The newline belongs to the search: without it an expected "8" would also be found at the
        // start of a longer number.
        EXPECT_NE(read.find(std::string(" purposes ") + c.purposes + "\n"), std::string::npos)
            << read;
        const size_t note = read.find("': ");
        // Skips the three characters of "': " and leaves off the final newline, 4 in all. A second
        // note would remain in the text and fail the comparison.
        EXPECT_EQ(note == std::string::npos ? "" : read.substr(note + 3, read.size() - note - 4),
                  c.note);
    }
}

// The subject and issuer whole, as each kind has them; a name that cannot
// be written is noted and not given, and the object is read.
TEST(X509Context, SubjectAndIssuer) {
    const std::string no_value = seq(tlv(0x31, seq(tlv(0x06, hex("550403")))));
    // The arc after 55 is 80 01: its first octet adds nothing but a leading zero, which the
    // shortest encoding of an arc leaves out.
    const std::string bad_oid = seq(tlv(0x31, seq(tlv(0x06, hex("558001")) + tlv(0x0c, "x"))));
    // Takes off the tag and puts 30 81 in front, so the old length octet becomes the one octet of
    // a long form: 30 0c would turn into 30 81 0c. The name still reads, but its length is not
    // DER.
    const std::string long_form = hex("3081") + der_builder::name("T").substr(1);
    // Built by hand because certificate_of takes the subject, and here the issuer is the faulty
    // name. The order is that of a certificate's signed part: version, serial number, algorithm,
    // issuer, validity, subject, public key.
    const std::string certificate_no_value = der_builder::signed_object(seq(
        tlv(0xa0, tlv(0x02, hex("02"))) + tlv(0x02, hex("01")) + der_builder::algorithm() +
        no_value + der_builder::validity() + der_builder::name("T") + der_builder::public_key()));
    const std::string with_bad_oid = der_builder::certificate_of(bad_oid, "");
    const std::string with_long_form = der_builder::certificate_of(long_form, "");
    const std::string empty_subject = der_builder::certificate_of(seq(""), "");
    const std::string long_subject =
        der_builder::certificate_of(der_builder::name(std::string(200, 'a')), "");
    EXPECT_EQ(read_all(certificate_no_value),
              "certificate subject CN=T issuer - ca absent purposes -\n  note at " +
                  at(certificate_no_value, no_value) +
                  " in 'issuer': an attribute without its "
                  "value\n");
    EXPECT_EQ(read_all(with_bad_oid),
              "certificate subject - issuer CN=CA ca absent purposes -\n  note at " +
                  at(with_bad_oid, bad_oid) + " in 'subject': an OID arc with a leading zero\n");
    // Unlike the two before it, this name can be written, so it is given and the length is merely
    // noted.
    EXPECT_EQ(read_all(with_long_form),
              "certificate subject CN=T issuer CN=CA ca absent purposes -\n  note at " +
                  at(with_long_form, long_form) + " in '': a length below 128 in the long form\n");
    EXPECT_EQ(read_all(empty_subject),
              "certificate subject \"\" issuer CN=CA ca absent purposes -\n");
    EXPECT_EQ(read_all(long_subject), "certificate subject CN=" + std::string(200, 'a') +
                                          " issuer CN=CA ca absent purposes -\n")
        << "a name of more than 127 octets, its length in two";
    // Strict reading turns the note into a refusal of the whole object, where an unreadable
    // location of a distribution point stays a note in both modes.
    EXPECT_EQ(read_all(certificate_no_value, true), "refused: an attribute without its value\n");
    EXPECT_EQ(read_all(der_builder::crl("")), "crl subject - issuer CN=CA ca absent purposes -\n");
    EXPECT_EQ(read_all(der_builder::request("")),
              "request subject CN=Request issuer - ca absent purposes -\n");
}

}  // namespace
