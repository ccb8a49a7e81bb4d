/* The walks through certificates, requests and CRLs declared in x509.h: one
 * function per ASN.1 production (RFC 5280, RFC 2986), the production above
 * it. */
#include "x509/x509.h"

#include <algorithm>
#include <array>
#include <cstring>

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

template <std::size_t N>
bool is_oid(const der_cursor &c, const Oid<N> &oid) {
    return der_is_oid(&c, oid.data(), oid.size()) != 0;
}

// Whether the content c walks is an OID of the arc given and one more arc
// of a single octet: that octet, or nothing.
template <std::size_t N>
std::optional<unsigned char> last_arc_under(const der_cursor &c, const Oid<N> &arc) {
    if (static_cast<std::size_t>(c.end - c.at) != N + 1 ||
        !std::equal(arc.begin(), arc.end(), c.at)) {
        return std::nullopt;
    }
    return c.at[N];
}

Octets octets_of(const der_cursor &c) { return {c.at, static_cast<std::size_t>(c.end - c.at)}; }

// Where the fields read from one extension's value go.
struct Site {
    Object &o;
    FieldName name;
    bool critical;
};

void read_named_bits(der_cursor &value, const Site &s);
void read_distribution_points(der_cursor &value, const Site &s);
void read_issuing_distribution_point(der_cursor &value, const Site &s);
void read_basic_constraints(der_cursor &value, const Site &s);
void read_extended_key_usage(der_cursor &value, const Site &s);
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
    const char *part;
    void (*read)(der_cursor &value, const Site &s);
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

// A new field of the site's extension.
Field &add_field(const Site &s, std::optional<unsigned long> point) {
    Field &f = s.o.fields.emplace_back();
    f.name = s.name;
    f.point = point;
    f.critical = s.critical;
    return f;
}

/* A field of the BIT STRING content that `bits` walks, its bits read as
 * the walk's strictness asks. */
Field &add_bits(der_cursor &c, const Site &s, std::optional<unsigned long> point,
                const der_cursor &bits) {
    Field &f = add_field(s, point);
    f.offset = der_offset(&c, bits.element);
    f.value = read_bit_string(octets_of(bits), s.o.strict);
    return f;
}

// A field of every reason, for the SEQUENCE whose content c walks.
Field &add_all_reasons(der_cursor &c, const Site &s, std::optional<unsigned long> point) {
    Field &f = add_field(s, point);
    f.value = AllReasons{};
    f.offset = der_offset(&c, c.element);
    return f;
}

// ---- the values of the extensions read ----

/* KeyUsage ::= BIT STRING { digitalSignature (0), ... }
 * NetscapeCertType ::= BIT STRING { sslClient (0), ... } */
void read_named_bits(der_cursor &value, const Site &s) {
    der_cursor bits;
    if (der_take(&value, DER_BIT_STRING, &bits, text_of(not_a_bit_string))) {
        add_bits(value, s, std::nullopt, bits);
    }
}

/* DistributionPointName ::= CHOICE {
 *      fullName                [0]     GeneralNames,
 *      nameRelativeToCRLIssuer [1]     RelativeDistinguishedName }
 * GeneralNames ::= SEQUENCE SIZE (1..MAX) OF GeneralName
 * `name` walks the content of the [0] around it (explicit, as a CHOICE's
 * tag is). Each name is checked as name_string.h writes it; what cannot be
 * read is the field's note, and the walk goes on without a location. */
void read_location(der_cursor &name, Field &f) {
    der_cursor names;
    der_tlv element;
    der_problem failure;
    if (der_peek(&name, DER_CONSTRUCTED_CONTEXT(0))) {
        der_take(&name, DER_CONSTRUCTED_CONTEXT(0), &names, nullptr);
        f.location = FullName{octets_of(names)};
        if (!der_more(&names)) der_fail(&names, text_of(full_name_of_no_name));
        while (der_more(&names) && der_take_element(&names, &element, nullptr)) {
            const char *why = general_name_check(element.start, der_size(&element));
            if (why != nullptr) der_fail_at(&names, element.start, why);
        }
    } else if (der_peek(&name, DER_CONSTRUCTED_CONTEXT(1)) &&
               der_take_element(&name, &element, nullptr)) {
        f.location = RelativeName{{element.start, der_size(&element)}};
        const char *why = relative_name_check(element.start, der_size(&element));
        if (why != nullptr) der_fail_at(&name, element.start, why);
    } else {
        der_fail(&name, text_of(location_of_no_form));
    }
    der_end(&name, text_of(location_of_more_names));
    if (der_recover(name.record, &failure)) {
        f.location.reset();
        f.note(failure);
    }
}

/* DistributionPoint ::= SEQUENCE {
 *      distributionPoint       [0]     DistributionPointName OPTIONAL,
 *      reasons                 [1]     ReasonFlags OPTIONAL,
 *      cRLIssuer               [2]     GeneralNames OPTIONAL }
 * ReasonFlags ::= BIT STRING { unused (0), keyCompromise (1), ... }
 * The cRLIssuer is only looked for. */
void read_distribution_point(der_cursor &points, unsigned long point, const Site &s) {
    der_cursor dp, name, reasons, issuer;
    int has_name = 0, has_reasons = 0, has_issuer = 0;
    if (!der_take(&points, DER_SEQUENCE, &dp, text_of(point_not_a_sequence))) return;
    der_in_part(&dp, "distribution point", point);
    der_take_optional(&dp, DER_CONSTRUCTED_CONTEXT(0), &name, &has_name);
    der_take_optional(&dp, DER_CONTEXT | 1, &reasons, &has_reasons);
    der_take_optional(&dp, DER_CONSTRUCTED_CONTEXT(2), &issuer, &has_issuer);
    if (!der_end(&dp, text_of(point_out_of_place))) return;
    Field &f = has_reasons ? add_bits(dp, s, point, reasons) : add_all_reasons(dp, s, point);
    f.has_distribution_point = has_name != 0;
    f.has_crl_issuer = has_issuer != 0;
    if (has_name) read_location(name, f);
}

/* CRLDistributionPoints ::= SEQUENCE SIZE (1..MAX) OF DistributionPoint
 * FreshestCRL ::= CRLDistributionPoints */
void read_distribution_points(der_cursor &value, const Site &s) {
    der_cursor points;
    if (!der_take(&value, DER_SEQUENCE, &points, text_of(points_not_a_sequence))) return;
    if (!der_more(&points)) der_fail(&points, text_of(no_distribution_points));
    for (unsigned long point = 1; der_more(&points); point++) {
        read_distribution_point(points, point, s);
    }
}

/* IssuingDistributionPoint ::= SEQUENCE {
 *      distributionPoint          [0] DistributionPointName OPTIONAL,
 *      onlyContainsUserCerts      [1] BOOLEAN DEFAULT FALSE,
 *      onlyContainsCACerts        [2] BOOLEAN DEFAULT FALSE,
 *      onlySomeReasons            [3] ReasonFlags OPTIONAL,
 *      indirectCRL                [4] BOOLEAN DEFAULT FALSE,
 *      onlyContainsAttributeCerts [5] BOOLEAN DEFAULT FALSE } */
void read_issuing_distribution_point(der_cursor &value, const Site &s) {
    der_cursor idp, name, reasons;
    int has_name = 0, has_reasons = 0, flag = 0;
    if (!der_take(&value, DER_SEQUENCE, &idp, text_of(not_a_sequence))) return;
    der_take_optional(&idp, DER_CONSTRUCTED_CONTEXT(0), &name, &has_name);
    der_take_default_false(&idp, DER_CONTEXT | 1, &flag);
    der_take_default_false(&idp, DER_CONTEXT | 2, &flag);
    der_take_optional(&idp, DER_CONTEXT | 3, &reasons, &has_reasons);
    der_take_default_false(&idp, DER_CONTEXT | 4, &flag);
    der_take_default_false(&idp, DER_CONTEXT | 5, &flag);
    if (!der_end(&idp, text_of(element_out_of_place))) return;
    Field &f = has_reasons ? add_bits(idp, s, std::nullopt, reasons)
                           : add_all_reasons(idp, s, std::nullopt);
    f.has_distribution_point = has_name != 0;
    if (has_name) read_location(name, f);
}

/* BasicConstraints ::= SEQUENCE {
 *      cA                      BOOLEAN DEFAULT FALSE,
 *      pathLenConstraint       INTEGER (0..MAX) OPTIONAL } */
void read_basic_constraints(der_cursor &value, const Site &s) {
    der_cursor constraints, length;
    int ca = 0;
    if (!der_take(&value, DER_SEQUENCE, &constraints, text_of(basic_constraints_not_a_sequence))) {
        return;
    }
    der_take_default_false(&constraints, DER_BOOLEAN, &ca);
    if (der_peek(&constraints, DER_INTEGER) && der_take_integer(&constraints, &length, nullptr) &&
        length.at < length.end && (*length.at & 0x80) != 0) {
        der_fail_at(&constraints, length.element, text_of(negative_path_length));
    }
    if (der_end(&constraints, text_of(basic_constraints_out_of_place))) s.o.ca = ca != 0;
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
void read_extended_key_usage(der_cursor &value, const Site &s) {
    der_cursor purposes, id;
    Purposes found;
    if (!der_take(&value, DER_SEQUENCE, &purposes, text_of(extended_key_usage_not_a_sequence))) {
        return;
    }
    if (!der_more(&purposes)) der_fail(&purposes, text_of(extended_key_usage_of_no_purpose));
    while (der_more(&purposes) &&
           der_take(&purposes, DER_OID, &id, text_of(key_purpose_not_an_oid))) {
        const std::optional<unsigned char> arc = last_arc_under(id, oid_id_kp);
        if (!arc) continue;
        for (const KeyPurposeArc &k : key_purpose_arcs) {
            if (*arc == k.arc) found.set(static_cast<std::size_t>(k.purpose));
        }
    }
    if (!der_failed(value.record)) s.o.key_purposes = found;
}

/* The value of a known extension (extnValue's content), every header
 * checked, into fields. A value that cannot be read gives one field with its
 * error instead, and the walk goes on. */
void read_value(der_cursor &value, const KnownExtension &e, bool critical, Object &o) {
    const std::size_t first_field = o.fields.size();
    const Site s{o, e.name, critical};
    der_problem failure;
    if (der_check(&value)) e.read(value, s);
    if (!der_recover(value.record, &failure)) return;
    if (e.lost != nullptr) {
        der_note(&value, value.record->base + failure.offset, failure.why);
        e.lost(o);
        return;
    }
    o.fields.resize(first_field);
    Field &f = add_field(s, std::nullopt);
    f.value = Unreadable{failure};
    f.offset = failure.offset;
}

// ---- extensions ----

const KnownExtension *find_known_extension(const der_cursor &id) {
    for (const KnownExtension &e : extensions) {
        if (der_is_oid(&id, e.oid.data(), e.oid.size())) return &e;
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
    bool seen_before(const der_cursor &id) {
        if (const std::optional<unsigned char> arc = last_arc_under(id, oid_id_ce)) {
            const bool before = id_ce_.test(*arc);
            id_ce_.set(*arc);
            return before;
        }
        for (std::size_t i = 0; i < other_count_; i++) {
            if (der_is_oid(&id, others_[i].data(), others_[i].size())) return true;
        }
        if (other_count_ < max_others) others_[other_count_++] = octets_of(id);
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
void refuse_repeated(der_cursor &extension, const KnownExtension &e, bool critical, Object &o) {
    std::erase_if(o.fields, [&](const Field &f) { return f.name == e.name; });
    Field &f = add_field(Site{o, e.name, critical}, std::nullopt);
    der_problem error{};
    error.why = text_of(repeated_extension);
    error.offset = f.offset = der_offset(&extension, extension.element);
    std::snprintf(error.part, sizeof error.part, "%s", e.part);
    f.value = Unreadable{error};
}

/* Extension ::= SEQUENCE {
 *      extnID      OBJECT IDENTIFIER,
 *      critical    BOOLEAN DEFAULT FALSE,
 *      extnValue   OCTET STRING } */
void read_extension(der_cursor &list, unsigned long position, SeenExtensions &seen, Object &o) {
    der_cursor extension, id, value;
    int critical = 0;
    if (!der_take(&list, DER_SEQUENCE, &extension, text_of(extension_not_a_sequence)) ||
        !der_take(&extension, DER_OID, &id, text_of(extension_without_identifier))) {
        return;
    }
    const KnownExtension *e = find_known_extension(id);
    if (e != nullptr) {
        der_in_part(&extension, e->part, 0);
    } else {
        der_in_part(&extension, "extension", position);
    }
    der_take_default_false(&extension, DER_BOOLEAN, &critical);
    if (!der_take(&extension, DER_OCTET_STRING, &value, text_of(extension_without_value)) ||
        !der_end(&extension, text_of(more_than_an_extension))) {
        return;
    }
    if (e == nullptr) {
        if (seen.seen_before(id)) {
            der_note(&extension, extension.element, text_of(repeated_extension));
        }
        return;
    }
    const int times = seen.meet(*e);
    if (times == 1) {
        read_value(value, *e, critical != 0, o);
    } else if (e->lost != nullptr) {
        der_note(&extension, extension.element, text_of(repeated_extension));
        e->lost(o);
    } else if (times == 2) {
        refuse_repeated(extension, *e, critical != 0, o);
    }
}

// Extensions ::= SEQUENCE SIZE (1..MAX) OF Extension
void read_extensions(der_cursor &list, SeenExtensions &seen, Object &o) {
    der_in_part(&list, "extensions", 0);
    for (unsigned long position = 1; der_more(&list); position++) {
        read_extension(list, position, seen, o);
    }
}

/* extensions [3] EXPLICIT Extensions OPTIONAL (a certificate's), or
 * crlExtensions [0] EXPLICIT Extensions OPTIONAL (a CRL's) */
void read_explicit_extensions(der_cursor &c, unsigned identifier, Object &o) {
    der_cursor wrapped, list;
    int present = 0;
    if (!der_take_optional(&c, identifier, &wrapped, &present) || !present) return;
    if (der_take(&wrapped, DER_SEQUENCE, &list, text_of(extensions_not_a_sequence)) &&
        der_end(&wrapped, text_of(more_than_the_extensions))) {
        SeenExtensions seen;
        read_extensions(list, seen, o);
    }
}

// ---- names ----

/* Name ::= CHOICE { rdnSequence RDNSequence }
 * RDNSequence ::= SEQUENCE OF RelativeDistinguishedName
 * RelativeDistinguishedName ::= SET SIZE (1..MAX) OF AttributeTypeAndValue
 * Each RDN is taken whole, an empty one noted; the name is given whole, or
 * noted when dn_append cannot write it. */
std::optional<Octets> read_name(der_cursor &c, const char *part, Failure missing) {
    der_cursor rdns;
    der_tlv rdn;
    const unsigned char *start = c.at;
    if (!der_take(&c, DER_SEQUENCE, &rdns, text_of(missing))) return std::nullopt;
    der_in_part(&rdns, part, 0);
    while (der_more(&rdns) && der_take_element(&rdns, &rdn, nullptr)) {
        if (rdn.identifier != DER_SET) {
            der_fail_at(&rdns, rdn.start, text_of(name_part_not_a_set));
        } else if (rdn.length == 0) {
            der_note(&rdns, rdn.start, text_of(empty_rdn));
        }
    }
    if (der_failed(c.record)) return std::nullopt;
    const Octets whole{start, static_cast<std::size_t>(c.at - start)};
    const char *why = dn_check(whole.data(), whole.size());
    if (why != nullptr) {
        der_note(&rdns, start, why);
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

bool peek_time(const der_cursor &c) {
    return der_peek(&c, DER_UTC_TIME) || der_peek(&c, DER_GENERALIZED_TIME);
}

// Notes a time not in its DER form.
void check_time(der_cursor &c, const der_tlv &time) {
    const bool utc = time.identifier == DER_UTC_TIME;
    const std::string_view text(reinterpret_cast<const char *>(time.content), time.length);
    if (is_der_time(text, utc)) return;
    der_note(&c, time.start, text_of(utc ? utc_time_not_der : generalized_time_not_der));
}

// Time ::= CHOICE { utcTime UTCTime, generalTime GeneralizedTime }
void read_time(der_cursor &c, const char *missing) {
    der_tlv time;
    if (!peek_time(c)) {
        der_fail(&c, missing);
    } else if (der_take_element(&c, &time, missing)) {
        check_time(c, time);
    }
}

/* Validity ::= SEQUENCE { notBefore Time, notAfter Time }
 * Not interpreted: its times are noted when not in DER's form, and nothing
 * else is asked of it. */
void read_validity(der_cursor &c) {
    der_cursor validity;
    der_tlv element;
    if (!der_take(&c, DER_SEQUENCE, &validity, text_of(no_validity))) return;
    der_in_part(&validity, "validity", 0);
    while (der_more(&validity) && der_take_element(&validity, &element, nullptr)) {
        if (element.identifier == DER_UTC_TIME || element.identifier == DER_GENERALIZED_TIME) {
            check_time(validity, element);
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
void read_tbs_certificate(der_cursor &c, Object &o) {
    der_cursor version, number, serial;
    int present = 0;
    if (der_take_optional(&c, DER_CONSTRUCTED_CONTEXT(0), &version, &present) && present &&
        der_take_integer(&version, &number, text_of(version_not_an_integer)) &&
        der_end(&version, text_of(more_than_a_version)) && number.end - number.at == 1 &&
        *number.at == 0) {
        der_note(&c, version.element, text_of(default_version_encoded));
    }
    if (der_take_integer(&c, &serial, text_of(no_serial_number))) o.serial = octets_of(serial);
    der_skip(&c, DER_SEQUENCE, text_of(no_signature_algorithm));
    o.issuer = read_name(c, "issuer", no_issuer);
    read_validity(c);
    o.subject = read_name(c, "subject", no_subject);
    der_skip(&c, DER_SEQUENCE, text_of(no_subject_public_key));
    der_skip_optional(&c, DER_CONTEXT | 1);
    der_skip_optional(&c, DER_CONTEXT | 2);
    read_explicit_extensions(c, DER_CONSTRUCTED_CONTEXT(3), o);
    der_end(&c, text_of(more_than_a_certificate));
}

/* TBSCertList  ::=  SEQUENCE  {
 *      version                 Version OPTIONAL, -- if present, MUST be v2
 *      signature               AlgorithmIdentifier,
 *      issuer                  Name,
 *      thisUpdate              Time,
 *      nextUpdate              Time OPTIONAL,
 *      revokedCertificates     SEQUENCE OF SEQUENCE  { ... } OPTIONAL,
 *      crlExtensions           [0]  EXPLICIT Extensions OPTIONAL } */
void read_tbs_cert_list(der_cursor &c, Object &o) {
    der_cursor version;
    if (der_peek(&c, DER_INTEGER)) der_take_integer(&c, &version, nullptr);
    der_skip(&c, DER_SEQUENCE, text_of(no_signature_algorithm));
    o.issuer = read_name(c, "issuer", no_issuer);
    der_in_part(&c, "thisUpdate", 0);
    read_time(c, text_of(no_this_update));
    der_in_part(&c, "nextUpdate", 0);
    if (peek_time(c)) read_time(c, nullptr);
    der_in_part(&c, nullptr, 0);
    der_skip_optional(&c, DER_SEQUENCE);
    read_explicit_extensions(c, DER_CONSTRUCTED_CONTEXT(0), o);
    der_end(&c, text_of(more_than_a_crl));
}

/* Attribute { ATTRIBUTE:IOSet } ::= SEQUENCE {
 *      type   ATTRIBUTE.&id({IOSet}),
 *      values SET SIZE(1..MAX) OF ATTRIBUTE.&Type({IOSet}{@type}) }
 * of which the extensionRequest of PKCS #9 has one value:
 * ExtensionRequest ::= Extensions */
void read_attribute(der_cursor &attributes, SeenExtensions &seen, Object &o) {
    der_cursor attribute, type, values, list;
    if (!der_take(&attributes, DER_SEQUENCE, &attribute, text_of(attribute_not_a_sequence)) ||
        !der_take(&attribute, DER_OID, &type, text_of(attribute_without_type)) ||
        !der_take(&attribute, DER_SET, &values, text_of(attribute_without_values)) ||
        !der_end(&attribute, text_of(more_than_an_attribute)) ||
        !is_oid(type, oid_extension_request)) {
        return;
    }
    if (der_take(&values, DER_SEQUENCE, &list, text_of(extensions_not_a_sequence)) &&
        der_end(&values, text_of(extension_request_of_more_values))) {
        read_extensions(list, seen, o);
    }
}

/* CertificationRequestInfo ::= SEQUENCE {
 *      version       INTEGER { v1(0) } (v1,...),
 *      subject       Name,
 *      subjectPKInfo SubjectPublicKeyInfo{{ PKInfoAlgorithms }},
 *      attributes    [0] Attributes{{ CRIAttributes }} }
 * Attributes { ATTRIBUTE:IOSet } ::= SET OF Attribute{{ IOSet }}
 * The attributes are required, but some writers leave an empty set out. */
void read_certification_request_info(der_cursor &c, Object &o) {
    der_cursor version, attributes;
    int present = 0;
    der_take_integer(&c, &version, text_of(no_version));
    o.subject = read_name(c, "subject", no_subject);
    der_skip(&c, DER_SEQUENCE, text_of(no_subject_public_key));
    der_take_optional(&c, DER_CONSTRUCTED_CONTEXT(0), &attributes, &present);
    if (!der_end(&c, text_of(more_than_a_request))) return;
    der_in_part(&attributes, "attributes", 0);
    SeenExtensions seen;
    while (der_more(&attributes)) read_attribute(attributes, seen, o);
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
std::optional<Kind> find_kind(der_cursor c) {
    const unsigned char *object = c.at;
    der_cursor outer, tbs;
    der_tlv skipped;
    if (!der_take(&c, DER_SEQUENCE, &outer, text_of(not_a_sequence))) return std::nullopt;
    if (der_peek(&outer, DER_OID)) return Kind::pkcs7;
    if (der_peek(&outer, DER_SEQUENCE)) {
        der_take(&outer, DER_SEQUENCE, &tbs, nullptr);
        if (der_peek(&tbs, DER_CONSTRUCTED_CONTEXT(0))) return Kind::certificate;
        if (der_peek(&tbs, DER_SEQUENCE)) return Kind::crl;
        if (der_peek(&tbs, DER_INTEGER)) {
            if (is_status_info(tbs)) return Kind::timestamp;
            for (int i = 0; i < 3 && der_more(&tbs); i++) der_take_element(&tbs, &skipped, nullptr);
            if (!der_more(&tbs) || der_peek(&tbs, DER_CONSTRUCTED_CONTEXT(0))) return Kind::request;
            if (der_peek(&tbs, DER_SEQUENCE)) return Kind::certificate;
            if (peek_time(tbs)) return Kind::crl;
        }
    }
    der_fail_at(&c, object, text_of(none_of_the_kinds));
    return std::nullopt;
}

}  // namespace

void Field::note(const der_problem &note) {
    if (notes_.size() == kept_notes) {
        notes_lost_++;
    } else {
        notes_.push_back(note);
    }
}

BitString read_bit_string(Octets content, bool strict) {
    BitString b{content, {}};
    const unsigned char *bits = nullptr;
    std::size_t bits_length = 0;
    char why[96] = "";
    if (bitnames_content_bits(content.data(), content.size(), strict ? 1 : 0, &bits, &bits_length,
                              why, sizeof why) == BITNAMES_OK) {
        b.bits = Octets{bits, bits_length};
    } else {
        b.bits = std::string(why);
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
    der_cursor c = checked.object, signed_object, tbs;
    o.kind = checked.kind;
    o.strict = strict;
    if (der_take(&c, DER_SEQUENCE, &signed_object, text_of(not_a_sequence)) &&
        der_take(&signed_object, DER_SEQUENCE, &tbs, text_of(nothing_to_be_signed))) {
        switch (o.kind) {
            case Kind::certificate: read_tbs_certificate(tbs, o); break;
            case Kind::request: read_certification_request_info(tbs, o); break;
            case Kind::crl: read_tbs_cert_list(tbs, o); break;
            case Kind::pkcs7: der_fail(&tbs, text_of(pkcs7_where_an_object_belongs)); break;
            case Kind::timestamp: der_fail(&tbs, text_of(timestamp_where_an_object_belongs)); break;
        }
    }
    der_skip(&signed_object, DER_SEQUENCE, text_of(no_signature_algorithm));
    der_skip(&signed_object, DER_BIT_STRING, text_of(no_signature));
    der_end(&signed_object, text_of(more_than_a_signed_object));
    if (strict) refuse_notes(*c.record);
    if (der_failed(c.record)) return Walked::refused;
    if (o.kind == Kind::certificate) check_rfc5280(o);
    return Walked::ok;
}

bool refuse_notes(der_record &record) {
    // a walk stops at its failure: every note came before it
    if (record.note_count > 0) record.failure = record.notes[0];
    return der_failed(&record) != 0;
}

std::optional<Checked> check(der_record &record, const unsigned char *base, Octets der) {
    Checked checked{der_start(&record, base, der.data(), der.size()), Kind::certificate};
    if (!der_check(&checked.object)) return std::nullopt;
    const std::optional<Kind> kind = find_kind(checked.object);
    if (!kind) return std::nullopt;
    checked.kind = *kind;
    return checked;
}

}  // namespace bitnames::x509
