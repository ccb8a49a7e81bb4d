/* The walks through certificates, requests and CRLs declared in x509.h: one
 * function per ASN.1 production (RFC 5280, RFC 2986), the production above
 * it. */
#include "x509/x509.h"

#include <algorithm>
#include <array>
#include <bitset>
#include <new>
#include <string_view>

#include "value/content.h"
#include "x509/name_string.h"
#include "x509/rfc5280.h"
#include "x509/tsp.h"

namespace bitnames::x509 {

namespace {

using enum Failure;

template <std::size_t N>
using Oid = std::array<unsigned char, N>;

constexpr Oid<3> oid_key_usage{0x55, 0x1d, 0x0f};
constexpr Oid<3> oid_crl_distribution_points{0x55, 0x1d, 0x1f};
constexpr Oid<3> oid_freshest_crl{0x55, 0x1d, 0x2e};
constexpr Oid<3> oid_issuing_distribution_point{0x55, 0x1d, 0x1c};
constexpr Oid<3> oid_basic_constraints{0x55, 0x1d, 0x13};
constexpr Oid<3> oid_extended_key_usage{0x55, 0x1d, 0x25};
// id-kp (1.3.6.1.5.5.7.3), the arc of the key purposes
constexpr Oid<7> oid_id_kp{0x2b, 0x06, 0x01, 0x05, 0x05, 0x07, 0x03};
constexpr Oid<9> oid_ns_cert_type{0x60, 0x86, 0x48, 0x01, 0x86, 0xf8, 0x42, 0x01, 0x01};
constexpr Oid<9> oid_extension_request{0x2a, 0x86, 0x48, 0x86, 0xf7, 0x0d, 0x01, 0x09, 0x0e};
// id-ce (2.5.29), the arc of nearly every extension
constexpr Oid<2> oid_id_ce{0x55, 0x1d};

using der::Cursor;
using der::Fault;
using der::Tag;
using der::Tlv;

// Whether the content c walks is an OID of the arc given and one more arc
// of a single octet: that octet, or nothing.
template <std::size_t N>
std::optional<unsigned char> last_arc_under(const Cursor &c, const Oid<N> &arc) {
    const Octets oid = c.rest();
    if (oid.size() != N + 1 || !std::equal(arc.begin(), arc.end(), oid.begin())) {
        return std::nullopt;
    }
    return oid[N];
}

// Where the fields read from one extension's value go.
struct Site {
    Object &o;
    FieldName name;
    bool critical;
};

void read_named_bits(Cursor &value, const Site &s);
void read_distribution_points(Cursor &value, const Site &s);
void read_issuing_distribution_point(Cursor &value, const Site &s);
void read_basic_constraints(Cursor &value, const Site &s);
void read_extended_key_usage(Cursor &value, const Site &s);
void lose_ca(Object &o) { o.ca = Unknown{}; }
void lose_key_purposes(Object &o) { o.key_purposes = Unknown{}; }

/* The extensions the walk reads. One of named bits gives a field for each
 * value it holds, or a field with the error when it cannot be read or
 * appears twice; the others (`lost` set) set what the object holds of
 * them, and one that cannot be read or appears again is noted and lost, for
 * what it says is then unknown. */
struct KnownExtension {
    Octets oid;
    FieldName name;
    std::string_view part;
    void (*read)(Cursor &value, const Site &s);
    void (*lost)(Object &o);
};

constexpr KnownExtension extensions[] = {
    {oid_key_usage, FieldName::key_usage, "extension keyUsage", read_named_bits, nullptr},
    {oid_ns_cert_type, FieldName::ns_cert_type, "extension nsCertType", read_named_bits, nullptr},
    {oid_crl_distribution_points, FieldName::crl_distribution_points,
     "extension cRLDistributionPoints", read_distribution_points, nullptr},
    {oid_freshest_crl, FieldName::freshest_crl, "extension freshestCRL", read_distribution_points,
     nullptr},
    {oid_issuing_distribution_point, FieldName::issuing_distribution_point,
     "extension issuingDistributionPoint", read_issuing_distribution_point, nullptr},
    {oid_basic_constraints, FieldName{}, "extension basicConstraints", read_basic_constraints,
     lose_ca},
    {oid_extended_key_usage, FieldName{}, "extension extendedKeyUsage", read_extended_key_usage,
     lose_key_purposes},
};
constexpr std::size_t extension_count = std::size(extensions);

// Each field name of an extension (all but failInfo, a response's) is read
// from one extension of the table, and every OID is there once.
constexpr bool extensions_in_order() {
    std::size_t fields = 0;
    for (std::size_t i = 0; i < extension_count; i++) {
        const KnownExtension &e = extensions[i];
        if (e.lost == nullptr && e.name != static_cast<FieldName>(fields++)) return false;
        for (std::size_t j = 0; j < i; j++) {
            if (std::equal(e.oid.begin(), e.oid.end(), extensions[j].oid.begin(),
                           extensions[j].oid.end())) {
                return false;
            }
        }
    }
    return fields == static_cast<std::size_t>(FieldName::fail_info);
}
static_assert(extensions_in_order(), "one extension for each field name, each OID once");

constexpr std::size_t first_fields = 4;

// A new field of the site's extension.
Field &add_field(const Site &s, std::optional<unsigned long> point) {
    // room for the few fields an object has, in one allocation
    if (s.o.fields.capacity() == 0) s.o.fields.reserve(first_fields);
    Field &f = s.o.fields.emplace_back();
    f.name = s.name;
    f.point = point;
    f.critical = s.critical;
    return f;
}

/* A field of the BIT STRING content that `bits` walks, its bits read as
 * the walk's strictness asks. */
Field &add_bits(const Cursor &c, const Site &s, std::optional<unsigned long> point,
                const Cursor &bits) {
    Field &f = add_field(s, point);
    f.offset = c.offset(bits.element());
    f.value = read_bit_string(bits.rest(), s.o.strict);
    return f;
}

// A field of every reason, for the SEQUENCE whose content c walks.
Field &add_all_reasons(const Cursor &c, const Site &s, std::optional<unsigned long> point) {
    Field &f = add_field(s, point);
    f.value = AllReasons{};
    f.offset = c.offset(c.element());
    return f;
}

// ---- the values of the extensions read ----

/* KeyUsage ::= BIT STRING { digitalSignature (0), ... }
 * NetscapeCertType ::= BIT STRING { sslClient (0), ... } */
void read_named_bits(Cursor &value, const Site &s) {
    if (const std::optional<Cursor> bits = value.take(Tag::bit_string, not_a_bit_string)) {
        add_bits(value, s, std::nullopt, *bits);
    }
}

/* DistributionPointName ::= CHOICE {
 *      fullName                [0]     GeneralNames,
 *      nameRelativeToCRLIssuer [1]     RelativeDistinguishedName }
 * GeneralNames ::= SEQUENCE SIZE (1..MAX) OF GeneralName
 * `name` walks the content of the [0] around it (explicit, as a CHOICE's
 * tag is). Each name is checked as name_string.h writes it; what cannot be
 * read is the field's note, and the walk goes on without a location. */
void read_location(Cursor &name, Field &f) {
    if (std::optional<Cursor> names = name.take_optional(der::constructed_context(0))) {
        f.location = FullName{names->rest()};
        if (!names->more()) names->fail(full_name_of_no_name);
        while (names->more()) {
            const std::optional<Tlv> element = names->take_element(missing_element);
            if (!element) break;
            if (const std::optional<Failure> why = check_general_name(element->element)) {
                names->fail_at(element->element.data(), *why);
            }
        }
    } else if (const std::optional<Tlv> element = name.peek(der::constructed_context(1))
                                                      ? name.take_element(missing_element)
                                                      : std::nullopt) {
        f.location = RelativeName{element->element};
        if (const std::optional<Failure> why = check_relative_name(element->element)) {
            name.fail_at(element->element.data(), *why);
        }
    } else {
        name.fail(location_of_no_form);
    }
    name.end(location_of_more_names);
    if (const std::optional<Fault> failure = name.record().recover()) {
        f.location.reset();
        f.note(*failure);
    }
}

/* DistributionPoint ::= SEQUENCE {
 *      distributionPoint       [0]     DistributionPointName OPTIONAL,
 *      reasons                 [1]     ReasonFlags OPTIONAL,
 *      cRLIssuer               [2]     GeneralNames OPTIONAL }
 * ReasonFlags ::= BIT STRING { unused (0), keyCompromise (1), ... }
 * The cRLIssuer is only looked for. */
void read_distribution_point(Cursor &points, unsigned long point, const Site &s) {
    std::optional<Cursor> dp = points.take(Tag::sequence, point_not_a_sequence);
    if (!dp) return;
    dp->in_part("distribution point", point);
    std::optional<Cursor> name = dp->take_optional(der::constructed_context(0));
    const std::optional<Cursor> reasons = dp->take_optional(der::context(1));
    const std::optional<Cursor> issuer = dp->take_optional(der::constructed_context(2));
    if (!dp->end(point_out_of_place)) return;
    Field &f = reasons ? add_bits(*dp, s, point, *reasons) : add_all_reasons(*dp, s, point);
    f.has_distribution_point = name.has_value();
    f.has_crl_issuer = issuer.has_value();
    if (name) read_location(*name, f);
}

/* CRLDistributionPoints ::= SEQUENCE SIZE (1..MAX) OF DistributionPoint
 * FreshestCRL ::= CRLDistributionPoints */
void read_distribution_points(Cursor &value, const Site &s) {
    std::optional<Cursor> points = value.take(Tag::sequence, points_not_a_sequence);
    if (!points) return;
    if (!points->more()) points->fail(no_distribution_points);
    for (unsigned long point = 1; points->more(); point++) {
        read_distribution_point(*points, point, s);
    }
}

/* IssuingDistributionPoint ::= SEQUENCE {
 *      distributionPoint          [0] DistributionPointName OPTIONAL,
 *      onlyContainsUserCerts      [1] BOOLEAN DEFAULT FALSE,
 *      onlyContainsCACerts        [2] BOOLEAN DEFAULT FALSE,
 *      onlySomeReasons            [3] ReasonFlags OPTIONAL,
 *      indirectCRL                [4] BOOLEAN DEFAULT FALSE,
 *      onlyContainsAttributeCerts [5] BOOLEAN DEFAULT FALSE } */
void read_issuing_distribution_point(Cursor &value, const Site &s) {
    std::optional<Cursor> idp = value.take(Tag::sequence, not_a_sequence);
    if (!idp) return;
    std::optional<Cursor> name = idp->take_optional(der::constructed_context(0));
    (void)idp->take_default_false(der::context(1));
    (void)idp->take_default_false(der::context(2));
    const std::optional<Cursor> reasons = idp->take_optional(der::context(3));
    (void)idp->take_default_false(der::context(4));
    (void)idp->take_default_false(der::context(5));
    if (!idp->end(element_out_of_place)) return;
    Field &f = reasons ? add_bits(*idp, s, std::nullopt, *reasons)
                       : add_all_reasons(*idp, s, std::nullopt);
    f.has_distribution_point = name.has_value();
    if (name) read_location(*name, f);
}

/* BasicConstraints ::= SEQUENCE {
 *      cA                      BOOLEAN DEFAULT FALSE,
 *      pathLenConstraint       INTEGER (0..MAX) OPTIONAL } */
void read_basic_constraints(Cursor &value, const Site &s) {
    std::optional<Cursor> constraints = value.take(Tag::sequence, basic_constraints_not_a_sequence);
    if (!constraints) return;
    const bool ca = constraints->take_default_false(Tag::boolean).value_or(false);
    if (constraints->peek(Tag::integer)) {
        const std::optional<Cursor> length = constraints->take_integer(missing_element);
        if (length && !length->rest().empty() && (length->rest()[0] & 0x80) != 0) {
            constraints->fail_at(length->element(), negative_path_length);
        }
    }
    if (constraints->end(basic_constraints_out_of_place)) s.o.ca = ca;
}

/* The key purposes paired with key usages (RFC 5280 4.2.1.12), by the last
 * arc of their OIDs under id-kp. */
struct KeyPurposeArc {
    unsigned char arc;
    Purpose purpose;
};
constexpr KeyPurposeArc key_purpose_arcs[] = {
    {1, Purpose::server_auth},      {2, Purpose::client_auth},   {3, Purpose::code_signing},
    {4, Purpose::email_protection}, {8, Purpose::time_stamping}, {9, Purpose::ocsp_signing},
};
static_assert(std::size(key_purpose_arcs) == static_cast<std::size_t>(Purpose::count),
              "an arc for every purpose");

/* ExtKeyUsageSyntax ::= SEQUENCE SIZE (1..MAX) OF KeyPurposeId
 * KeyPurposeId ::= OBJECT IDENTIFIER */
void read_extended_key_usage(Cursor &value, const Site &s) {
    std::optional<Cursor> purposes = value.take(Tag::sequence, extended_key_usage_not_a_sequence);
    if (!purposes) return;
    Purposes found;
    if (!purposes->more()) purposes->fail(extended_key_usage_of_no_purpose);
    while (purposes->more()) {
        const std::optional<Cursor> id = purposes->take(Tag::oid, key_purpose_not_an_oid);
        if (!id) break;
        const std::optional<unsigned char> arc = last_arc_under(*id, oid_id_kp);
        if (!arc) continue;
        for (const KeyPurposeArc &k : key_purpose_arcs) {
            if (*arc == k.arc) found.set(static_cast<std::size_t>(k.purpose));
        }
    }
    if (!value.failed()) s.o.key_purposes = found;
}

/* The value of a known extension (extnValue's content), every header
 * checked, into fields. A value that cannot be read gives one field with its
 * error instead, and the walk goes on. */
void read_value(Cursor &value, const KnownExtension &e, bool critical, Object &o) {
    const std::size_t first_field = o.fields.size();
    const Site s{o, e.name, critical};
    if (value.check()) e.read(value, s);
    const std::optional<Fault> failure = value.record().recover();
    if (!failure) return;
    if (e.lost != nullptr) {
        value.note(value.record().at(failure->offset), failure->why);
        e.lost(o);
        return;
    }
    o.fields.resize(first_field);
    Field &f = add_field(s, std::nullopt);
    f.value = Unreadable{*failure};
    f.offset = failure->offset;
}

// ---- extensions ----

// Compared here, inline, for every extension of every object: the hot path
// of show.
const KnownExtension *find_known_extension(const Cursor &id) {
    const Octets oid = id.rest();
    for (const KnownExtension &e : extensions) {
        if (std::ranges::equal(oid, e.oid)) return &e;
    }
    return nullptr;
}

/* The extensions of one object met so far, to find one that appears twice:
 * those of id-ce by their last arc, the others by their OID. */
class SeenExtensions {
  public:
    // How many times the known extension has now been met, this one counted.
    int meet(const KnownExtension &e) {
        return ++known_[static_cast<std::size_t>(&e - extensions)];
    }

    /* Whether the extension of OID id was met before in the object; counts
     * it. Past max_others outside id-ce, later ones are not compared. */
    bool seen_before(const Cursor &id) {
        if (const std::optional<unsigned char> arc = last_arc_under(id, oid_id_ce)) {
            const bool before = id_ce_.test(*arc);
            id_ce_.set(*arc);
            return before;
        }
        for (std::size_t i = 0; i < other_count_; i++) {
            if (id.is_oid(others_[i])) return true;
        }
        if (other_count_ < max_others) others_[other_count_++] = id.rest();
        return false;
    }

  private:
    static constexpr std::size_t max_others = 16;
    std::bitset<256> id_ce_;
    std::array<int, extension_count> known_{};
    std::size_t other_count_ = 0;
    std::array<Octets, max_others> others_;
};

/* A known extension met a second time: its field gives way to one field
 * with the error, at that second extension. */
void refuse_repeated(const Cursor &extension, const KnownExtension &e, bool critical, Object &o) {
    std::erase_if(o.fields, [&](const Field &f) { return f.name == e.name; });
    Field &f = add_field(Site{o, e.name, critical}, std::nullopt);
    f.offset = extension.offset(extension.element());
    f.value = Unreadable{Fault{repeated_extension, f.offset, e.part, 0}};
}

/* Extension ::= SEQUENCE {
 *      extnID      OBJECT IDENTIFIER,
 *      critical    BOOLEAN DEFAULT FALSE,
 *      extnValue   OCTET STRING } */
void read_extension(Cursor &list, unsigned long position, SeenExtensions &seen, Object &o) {
    std::optional<Cursor> extension = list.take(Tag::sequence, extension_not_a_sequence);
    if (!extension) return;
    const std::optional<Cursor> id = extension->take(Tag::oid, extension_without_identifier);
    if (!id) return;
    const KnownExtension *e = find_known_extension(*id);
    if (e != nullptr) {
        extension->in_part(e->part);
    } else {
        extension->in_part("extension", position);
    }
    const bool critical = extension->take_default_false(Tag::boolean).value_or(false);
    std::optional<Cursor> value = extension->take(Tag::octet_string, extension_without_value);
    if (!value || !extension->end(more_than_an_extension)) return;
    if (e == nullptr) {
        if (seen.seen_before(*id)) extension->note(extension->element(), repeated_extension);
        return;
    }
    const int times = seen.meet(*e);
    if (times == 1) {
        read_value(*value, *e, critical, o);
    } else if (e->lost != nullptr) {
        extension->note(extension->element(), repeated_extension);
        e->lost(o);
    } else if (times == 2) {
        refuse_repeated(*extension, *e, critical, o);
    }
}

// Extensions ::= SEQUENCE SIZE (1..MAX) OF Extension
void read_extensions(Cursor &list, SeenExtensions &seen, Object &o) {
    list.in_part("extensions");
    for (unsigned long position = 1; list.more(); position++) {
        read_extension(list, position, seen, o);
    }
}

/* extensions [3] EXPLICIT Extensions OPTIONAL (a certificate's), or
 * crlExtensions [0] EXPLICIT Extensions OPTIONAL (a CRL's) */
void read_explicit_extensions(Cursor &c, Tag tag, Object &o) {
    std::optional<Cursor> wrapped = c.take_optional(tag);
    if (!wrapped) return;
    std::optional<Cursor> list = wrapped->take(Tag::sequence, extensions_not_a_sequence);
    if (list && wrapped->end(more_than_the_extensions)) {
        SeenExtensions seen;
        read_extensions(*list, seen, o);
    }
}

// ---- names ----

/* Name ::= CHOICE { rdnSequence RDNSequence }
 * RDNSequence ::= SEQUENCE OF RelativeDistinguishedName
 * RelativeDistinguishedName ::= SET SIZE (1..MAX) OF AttributeTypeAndValue
 * Each RDN is taken whole, an empty one noted; the name is given whole, or
 * noted when append_distinguished_name cannot write it. */
std::optional<Octets> read_name(Cursor &c, std::string_view part, Failure missing) {
    const Cursor start = c;
    std::optional<Cursor> rdns = c.take(Tag::sequence, missing);
    if (!rdns) return std::nullopt;
    rdns->in_part(part);
    while (rdns->more()) {
        const std::optional<Tlv> rdn = rdns->take_element(missing_element);
        if (!rdn) break;
        if (rdn->identifier != Tag::set) {
            rdns->fail_at(rdn->element.data(), name_part_not_a_set);
        } else if (rdn->content.empty()) {
            rdns->note(rdn->element.data(), empty_rdn);
        }
    }
    if (c.failed()) return std::nullopt;
    const Octets whole = start.up_to(c).rest();
    if (const std::optional<Failure> why = check_distinguished_name(whole)) {
        rdns->note(whole.data(), *why);
        return std::nullopt;
    }
    return whole;
}

// ---- times ----

bool digits(std::string_view s) {
    return std::all_of(s.begin(), s.end(), [](char d) { return d >= '0' && d <= '9'; });
}

/* UTCTime in DER: YYMMDDHHMMSSZ (X.690 11.8). GeneralizedTime in DER:
 * YYYYMMDDHHMMSS, a fraction without trailing zeros, Z (X.690 11.7). */
bool is_der_time(std::string_view s, bool utc) {
    if (utc) return s.size() == 13 && digits(s.substr(0, 12)) && s[12] == 'Z';
    if (s.size() < 15 || !digits(s.substr(0, 14)) || s.back() != 'Z') return false;
    if (s.size() == 15) return true;
    return s.size() > 16 && s[14] == '.' && digits(s.substr(15, s.size() - 16)) &&
           s[s.size() - 2] != '0';
}

bool peek_time(const Cursor &c) { return c.peek(Tag::utc_time) || c.peek(Tag::generalized_time); }

// Notes a time not in its DER form.
void check_time(Cursor &c, const Tlv &time) {
    const bool utc = time.identifier == Tag::utc_time;
    const std::string_view text(reinterpret_cast<const char *>(time.content.data()),
                                time.content.size());
    if (is_der_time(text, utc)) return;
    c.note(time.element.data(), utc ? utc_time_not_der : generalized_time_not_der);
}

// Time ::= CHOICE { utcTime UTCTime, generalTime GeneralizedTime }
void read_time(Cursor &c, Failure missing) {
    if (!peek_time(c)) {
        c.fail(missing);
    } else if (const std::optional<Tlv> time = c.take_element(missing)) {
        check_time(c, *time);
    }
}

/* Validity ::= SEQUENCE { notBefore Time, notAfter Time }
 * Not interpreted: its times are noted when not in DER's form, and nothing
 * else is asked of it. */
void read_validity(Cursor &c) {
    std::optional<Cursor> validity = c.take(Tag::sequence, no_validity);
    if (!validity) return;
    validity->in_part("validity");
    while (validity->more()) {
        const std::optional<Tlv> element = validity->take_element(missing_element);
        if (!element) break;
        if (element->identifier == Tag::utc_time || element->identifier == Tag::generalized_time) {
            check_time(*validity, *element);
        }
    }
}

// ---- certificates, CRLs and requests ----

/* TBSCertificate  ::=  SEQUENCE  {
 *      version         [0]  EXPLICIT Version DEFAULT v1,
 *      serialNumber         CertificateSerialNumber,
 *      signature            AlgorithmIdentifier,
 *      issuer               Name,
 *      validity             Validity,
 *      subject              Name,
 *      subjectPublicKeyInfo SubjectPublicKeyInfo,
 *      issuerUniqueID  [1]  IMPLICIT UniqueIdentifier OPTIONAL,
 *      subjectUniqueID [2]  IMPLICIT UniqueIdentifier OPTIONAL,
 *      extensions      [3]  EXPLICIT Extensions OPTIONAL }
 * Version ::= INTEGER { v1(0), v2(1), v3(2) }
 * CertificateSerialNumber ::= INTEGER */
void read_tbs_certificate(Cursor &c, Object &o) {
    if (std::optional<Cursor> version = c.take_optional(der::constructed_context(0))) {
        const std::optional<Cursor> number = version->take_integer(version_not_an_integer);
        if (number && version->end(more_than_a_version) && number->rest().size() == 1 &&
            number->rest()[0] == 0) {
            c.note(version->element(), default_version_encoded);
        }
    }
    if (const std::optional<Cursor> serial = c.take_integer(no_serial_number)) {
        o.serial = serial->rest();
    }
    c.skip(Tag::sequence, no_signature_algorithm);
    o.issuer = read_name(c, "issuer", no_issuer);
    read_validity(c);
    o.subject = read_name(c, "subject", no_subject);
    c.skip(Tag::sequence, no_subject_public_key);
    c.skip_optional(der::context(1));
    c.skip_optional(der::context(2));
    read_explicit_extensions(c, der::constructed_context(3), o);
    c.end(more_than_a_certificate);
}

/* TBSCertList  ::=  SEQUENCE  {
 *      version                 Version OPTIONAL, -- if present, MUST be v2
 *      signature               AlgorithmIdentifier,
 *      issuer                  Name,
 *      thisUpdate              Time,
 *      nextUpdate              Time OPTIONAL,
 *      revokedCertificates     SEQUENCE OF SEQUENCE  { ... } OPTIONAL,
 *      crlExtensions           [0]  EXPLICIT Extensions OPTIONAL } */
void read_tbs_cert_list(Cursor &c, Object &o) {
    if (c.peek(Tag::integer)) (void)c.take_integer(missing_element);
    c.skip(Tag::sequence, no_signature_algorithm);
    o.issuer = read_name(c, "issuer", no_issuer);
    c.in_part("thisUpdate");
    read_time(c, no_this_update);
    c.in_part("nextUpdate");
    if (peek_time(c)) read_time(c, missing_element);
    c.in_part({});
    c.skip_optional(Tag::sequence);
    read_explicit_extensions(c, der::constructed_context(0), o);
    c.end(more_than_a_crl);
}

/* Attribute { ATTRIBUTE:IOSet } ::= SEQUENCE {
 *      type   ATTRIBUTE.&id({IOSet}),
 *      values SET SIZE(1..MAX) OF ATTRIBUTE.&Type({IOSet}{@type}) }
 * of which the extensionRequest of PKCS #9 has one value:
 * ExtensionRequest ::= Extensions */
void read_attribute(Cursor &attributes, SeenExtensions &seen, Object &o) {
    std::optional<Cursor> attribute = attributes.take(Tag::sequence, attribute_not_sequence);
    if (!attribute) return;
    const std::optional<Cursor> type = attribute->take(Tag::oid, attribute_without_type);
    if (!type) return;
    std::optional<Cursor> values = attribute->take(Tag::set, attribute_without_values);
    if (!values || !attribute->end(more_than_an_attribute) ||
        !type->is_oid(oid_extension_request)) {
        return;
    }
    std::optional<Cursor> list = values->take(Tag::sequence, extensions_not_a_sequence);
    if (list && values->end(extension_request_of_more_values)) read_extensions(*list, seen, o);
}

/* CertificationRequestInfo ::= SEQUENCE {
 *      version       INTEGER { v1(0) } (v1,...),
 *      subject       Name,
 *      subjectPKInfo SubjectPublicKeyInfo{{ PKInfoAlgorithms }},
 *      attributes    [0] Attributes{{ CRIAttributes }} }
 * Attributes { ATTRIBUTE:IOSet } ::= SET OF Attribute{{ IOSet }}
 * The attributes are required, but some writers leave an empty set out. */
void read_certification_request_info(Cursor &c, Object &o) {
    (void)c.take_integer(no_version);
    o.subject = read_name(c, "subject", no_subject);
    c.skip(Tag::sequence, no_subject_public_key);
    std::optional<Cursor> attributes = c.take_optional(der::constructed_context(0));
    if (!c.end(more_than_a_request) || !attributes) return;
    attributes->in_part("attributes");
    SeenExtensions seen;
    while (attributes->more()) read_attribute(*attributes, seen, o);
}

// ---- the kind ----

/* The kind, from the elements that open the structure:
 *   SEQUENCE { OBJECT IDENTIFIER, ...                   a PKCS #7 ContentInfo
 *   SEQUENCE { SEQUENCE { [0] version, ...              a certificate
 *   SEQUENCE { SEQUENCE { SEQUENCE signature, ...       a CRL of version 1
 *   SEQUENCE { SEQUENCE { INTEGER, then at most a
 *       SEQUENCE, then at most a BIT STRING }, ...      a timestamp response (tsp.h)
 *   SEQUENCE { SEQUENCE { INTEGER, any, any, then
 *       [0] attributes, or nothing                      a request
 *       SEQUENCE validity                               a certificate of version 1
 *       Time thisUpdate                                 a CRL of version 2 */
std::optional<Kind> find_kind(Cursor c) {
    const unsigned char *object = c.rest().data();
    std::optional<Cursor> outer = c.take(Tag::sequence, not_a_sequence);
    if (!outer) return std::nullopt;
    if (outer->peek(Tag::oid)) return Kind::pkcs7;
    if (std::optional<Cursor> tbs = outer->take_optional(Tag::sequence)) {
        if (tbs->peek(der::constructed_context(0))) return Kind::certificate;
        if (tbs->peek(Tag::sequence)) return Kind::crl;
        if (tbs->peek(Tag::integer)) {
            if (is_status_info(*tbs)) return Kind::timestamp;
            for (int i = 0; i < 3 && tbs->more(); i++) (void)tbs->take_element(missing_element);
            if (!tbs->more() || tbs->peek(der::constructed_context(0))) return Kind::request;
            if (tbs->peek(Tag::sequence)) return Kind::certificate;
            if (peek_time(*tbs)) return Kind::crl;
        }
    }
    c.fail_at(object, none_of_the_kinds);
    return std::nullopt;
}

}  // namespace

void Field::note(const Fault &note) {
    if (notes_.size() == kept_notes) {
        notes_lost_++;
    } else {
        notes_.push_back(note);
    }
}

BitString read_bit_string(Octets content, bool strict) {
    BitString b{content, {}};
    // Reading allocates only to say why it refused: for want of memory it
    // says that instead, and the field goes on.
    const Result<value::Bits> read = [&]() -> Result<value::Bits> {
        try {
            return value::content_bits(content, {strict, 0});
        } catch (const std::bad_alloc &) {
            return no_memory;
        }
    }();
    if (read) {
        b.bits = *read;
    } else {
        b.bits = read.problem().message();
    }
    return b;
}

/* Certificate  ::=  SEQUENCE  {
 *      tbsCertificate       TBSCertificate,
 *      signatureAlgorithm   AlgorithmIdentifier,
 *      signatureValue       BIT STRING  }
 * CertificationRequest ::= SEQUENCE {
 *      certificationRequestInfo CertificationRequestInfo,
 *      signatureAlgorithm AlgorithmIdentifier{{ SignatureAlgorithms }},
 *      signature          BIT STRING }
 * CertificateList  ::=  SEQUENCE  {
 *      tbsCertList          TBSCertList,
 *      signatureAlgorithm   AlgorithmIdentifier,
 *      signatureValue       BIT STRING  } */
Walked walk(const Checked &checked, bool strict, Object &o) {
    Cursor c = checked.object;
    o.kind = checked.kind;
    o.strict = strict;
    if (std::optional<Cursor> signed_object = c.take(Tag::sequence, not_a_sequence)) {
        if (std::optional<Cursor> tbs = signed_object->take(Tag::sequence, nothing_to_be_signed)) {
            switch (o.kind) {
                case Kind::certificate: read_tbs_certificate(*tbs, o); break;
                case Kind::request: read_certification_request_info(*tbs, o); break;
                case Kind::crl: read_tbs_cert_list(*tbs, o); break;
                case Kind::pkcs7: tbs->fail(pkcs7_where_an_object_belongs); break;
                case Kind::timestamp: tbs->fail(timestamp_where_an_object_belongs); break;
            }
        }
        signed_object->skip(Tag::sequence, no_signature_algorithm);
        signed_object->skip(Tag::bit_string, no_signature);
        signed_object->end(more_than_a_signed_object);
    }
    if (strict) refuse_notes(c.record());
    if (c.failed()) return Walked::refused;
    if (o.kind == Kind::certificate) check_rfc5280(o);
    return Walked::ok;
}

bool refuse_notes(der::Record &record) {
    // a walk stops at its failure: every note came before it, and stands
    // in its place
    if (!record.notes().empty()) {
        const Fault first = record.notes().front();
        (void)record.recover();
        record.fail(first);
    }
    return record.failed();
}

std::optional<Checked> check(der::Record &record, Octets base, Octets der) {
    Checked checked{record.start(base, der), Kind::certificate};
    if (!checked.object.check()) return std::nullopt;
    const std::optional<Kind> kind = find_kind(checked.object);
    if (!kind) return std::nullopt;
    checked.kind = *kind;
    return checked;
}

}  // namespace bitnames::x509
