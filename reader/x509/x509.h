/*
 * The named-bit fields of X.509 certificates, PKCS #10 certification
 * requests and CRLs, found by walking each object's structure down to its
 * extensions: keyUsage, the Netscape certificate type, the reasons of each
 * distribution point of cRLDistributionPoints and freshestCRL, and the
 * onlySomeReasons of a CRL's issuingDistributionPoint, each with its
 * criticality. Nothing is found by searching bytes, so an OID that appears
 * inside some other value or inside a name is no field.
 *
 * And what the bits are read with: the subject and issuer, whole, for
 * name_string.h; basicConstraints' cA; the purposes of extendedKeyUsage;
 * the location of each distribution point. A certificate's fields carry
 * the notes of RFC 5280's rules on these bits (rfc5280.h), which are the
 * field's and never the object's.
 *
 * check() checks every header of the object at every depth (der::Cursor::check)
 * and finds its kind; only what it accepted is walked, by walk() (or
 * open_pkcs7, or walk_timestamp for an RFC 3161 timestamp response: tsp.h).
 * Signatures are not checked. objects.h reads the objects of a file in this
 * order.
 *
 * The walk is lenient where the tool does not interpret: a defect that
 * leaves the structure walkable is a note of the record (der/cursor.h), and
 * the object is read with it. The notes, each naming its rule:
 *   - the BER forms of a length (der::read_ber), anywhere in the object;
 *   - an empty RDN in a subject or issuer;
 *   - an INTEGER empty or not in its shortest form (versions, the serial);
 *   - a BOOLEAN TRUE other than ff (extensions' criticality, the flags of
 *     an issuingDistributionPoint);
 *   - a DEFAULT value encoded: an explicit FALSE there (basicConstraints'
 *     cA included), version v1;
 *   - an extension that the tool does not read appearing twice, and so
 *     basicConstraints or extendedKeyUsage, each repetition;
 *   - a basicConstraints or extendedKeyUsage that cannot be read, and a
 *     subject or issuer that name_string.h cannot write: the phrase that
 *     says why (a failure's, which names no rule), at the faulty element of
 *     the value or at the name;
 *   - a UTCTime or GeneralizedTime of a validity or a CRL's updates not in
 *     its DER form.
 * What breaks the framing (a length past what holds it, an element missing)
 * refuses the object, or the field alone inside a field's value; so does a
 * repeated keyUsage, nsCertType or distribution-points extension, whose
 * field gets the error. A note made inside a field's value is the object's,
 * as every one of these is. A location that cannot be read is a note of its
 * field (Field), as are RFC 5280's rules (rfc5280.h): strict reading
 * refuses neither.
 *
 * Strict reading (--strict) is defined here, once: an object with a note is
 * refused at its first note (refuse_notes: its phrase, offset and part
 * become the failure), and the named bits of its fields are read by DER's
 * rule for them (X.690 11.2.2, value::content_bits, strict), a value
 * without it being a field error.
 *
 * Failures and notes go to the walk's record: why, the offset of the faulty
 * element's first octet from the record's base, and the part. Results point
 * into the caller's octets, which must outlive them. Memory running out
 * throws std::bad_alloc out of a walk; the object iterator (objects.h)
 * catches it.
 */
#ifndef BITNAMES_READER_X509_H
#define BITNAMES_READER_X509_H

#include <bitset>
#include <cstddef>
#include <optional>
#include <span>
#include <string>
#include <variant>
#include <vector>

#include "der/cursor.h"
#include "failure/failure.h"

namespace bitnames::x509 {

enum class Kind { certificate, request, crl, pkcs7, timestamp };

enum class FieldName {
    key_usage,
    ns_cert_type,
    crl_distribution_points,
    freshest_crl,
    issuing_distribution_point,
    fail_info,  // a timestamp response's PKIFailureInfo (tsp.h)
};

using Octets = std::span<const unsigned char>;

// The DistributionPointName of a distribution point or of an
// issuingDistributionPoint: where the CRL is. Every name of a location
// given is one name_string.h writes; one it cannot write is no location,
// and its field's note.
struct FullName {  // fullName [0] GeneralNames
    // its content, the GeneralName elements one after another:
    // take_general_name takes each, for append_general_name
    Octets general_names;
};
struct RelativeName {  // nameRelativeToCRLIssuer [1] RelativeDistinguishedName
    Octets element;    // the [1] element whole, for append_relative_name
};
using Location = std::variant<FullName, RelativeName>;

// A field's BIT STRING, read.
struct BitString {
    // the content octets, the unused-bits count first, for show's "value"
    // (the hex that `names` reads back)
    Octets content;
    // the named bits, bit 0 the high bit of the first octet, as
    // value::content_bits reads them (value/content.h; strictly, X.690
    // 11.2.2, under a strict walk); or why they cannot be read
    std::variant<Octets, std::string> bits;

    const Octets *named_bits() const { return std::get_if<Octets>(&bits); }
    const std::string *value_error() const { return std::get_if<std::string>(&bits); }
};

// A distribution point without reasons, or an issuingDistributionPoint
// without onlySomeReasons: it covers every reason (RFC 5280 4.2.1.13,
// 5.2.5), and has no content and no bits.
struct AllReasons {};

// Why the extension's value cannot be read, where, and in which part.
struct Unreadable {
    der::Fault error;
};

// The BIT STRING content given, its named bits read as the walk's
// strictness asks.
BitString read_bit_string(Octets content, bool strict);

class Field {
  public:
    static constexpr std::size_t kept_notes = 4;  // notes a field keeps; more are counted

    FieldName name{};
    // position of the distribution point, from 1; none for the others
    std::optional<unsigned long> point;
    // none for failInfo, which is no extension
    std::optional<bool> critical;
    // of the BIT STRING's first octet, from the record's base; for
    // AllReasons, of the distribution point's or issuingDistributionPoint's
    // SEQUENCE; for Unreadable, the error's
    std::size_t offset = 0;
    std::variant<BitString, AllReasons, Unreadable> value;
    // of a distribution point or issuingDistributionPoint: the location
    // read, none when it has no distributionPoint or one that cannot be
    // read (then noted); whether it holds a distributionPoint (read or not)
    // and a cRLIssuer (not read: it is only looked for)
    std::optional<Location> location;
    bool has_distribution_point = false;
    bool has_crl_issuer = false;

    const BitString *bit_string() const { return std::get_if<BitString>(&value); }
    const der::Fault *error() const {
        const Unreadable *u = std::get_if<Unreadable>(&value);
        return u != nullptr ? &u->error : nullptr;
    }
    bool all_reasons() const { return std::holds_alternative<AllReasons>(value); }

    // The field's notes, never its object's, in the form of the record's
    // (der/cursor.h: why, offset from the record's base, part): a location
    // that cannot be read, then RFC 5280's rules (rfc5280.h).
    const std::vector<der::Fault> &notes() const { return notes_; }
    // Notes that did not fit.
    std::size_t notes_lost() const { return notes_lost_; }
    // Adds a note to the field's own, or counts it when they are full.
    void note(const der::Fault &note);

  private:
    std::vector<der::Fault> notes_;
    std::size_t notes_lost_ = 0;
};

// What an extension read for the object's own use (basicConstraints,
// extendedKeyUsage) says: nothing when it is absent, its value, or
// Unknown when it is repeated or cannot be read (noted on the object).
struct Absent {
    bool operator==(const Absent &) const = default;
};
struct Unknown {
    bool operator==(const Unknown &) const = default;
};
template <class T>
using Said = std::variant<Absent, T, Unknown>;

// The key purposes of extendedKeyUsage that RFC 5280 4.2.1.12 pairs with
// key usages; others are passed over.
enum class Purpose {
    server_auth,
    client_auth,
    code_signing,
    email_protection,
    time_stamping,
    ocsp_signing,
    count  // not a purpose: the number of them
};
using Purposes = std::bitset<static_cast<std::size_t>(Purpose::count)>;

struct Object {
    Kind kind = Kind::certificate;
    // INTEGER content of a certificate's serial; none for the other kinds
    std::optional<Octets> serial;
    // the subject (certificates, requests) and the issuer (certificates,
    // CRLs): the Name element whole, for append_distinguished_name; none
    // for a kind without it, and for a name it cannot write (noted)
    std::optional<Octets> subject, issuer;
    // basicConstraints' cA (RFC 5280 4.2.1.9): FALSE when left out as its
    // DEFAULT
    Said<bool> ca;
    Said<Purposes> key_purposes;
    std::vector<Field> fields;
    long status = 0;      // a timestamp response's PKIStatus (tsp.h); 0 for the other kinds
    bool strict = false;  // as walk() was asked

    // Whether basicConstraints asserts cA.
    bool asserts_ca() const {
        const bool *ca_value = std::get_if<bool>(&ca);
        return ca_value != nullptr && *ca_value;
    }
    // Whether this is a CA's certificate ("(CA)" in show's heading): a
    // certificate whose basicConstraints asserts cA. A request that asks
    // for cA is none.
    bool is_ca_certificate() const { return kind == Kind::certificate && asserts_ca(); }
};

// An object whose every header is DER and whose kind is known.
struct Checked {
    der::Cursor object;  // over the object's one element
    Kind kind;
};

/*
 * Starts record's walk over der, inside base, which must be one element
 * covering it all; checks every header and finds the kind from the
 * structure. Returns it, or nothing with the failure in the record.
 */
std::optional<Checked> check(der::Record &record, Octets base, Octets der);

enum class Walked { ok, refused };

/*
 * Walks a certificate, request or CRL that check() accepted into an
 * Object, strictly when asked. Walked::refused leaves the failure in the
 * checked object's record.
 */
Walked walk(const Checked &checked, bool strict, Object &o);

/* Strict reading's refusal: when the record holds a note, its first note
 * becomes the failure (a walk stops at a failure, so every note came before
 * it). Returns whether the record failed. */
bool refuse_notes(der::Record &record);

}  // namespace bitnames::x509

#endif /* BITNAMES_READER_X509_H */
