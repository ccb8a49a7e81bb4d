"""Certificates, requests and CRLs for the tests of `bitnames show`, built
with asn1crypto alone: dummy keys and signature bytes, nothing signed."""

import datetime
import random
import sys

sys.modules['_hashlib'] = None  # asn1crypto must not reach a system library
from asn1crypto import cms, core, crl, csr, keys, pem, x509  # noqa: E402

ZERO_SIGNATURE = b"\x00" * 32
NOT_BEFORE_DT = datetime.datetime(2025, 1, 1, tzinfo=datetime.timezone.utc)
NOT_AFTER_DT = datetime.datetime(2035, 1, 1, tzinfo=datetime.timezone.utc)


def name(common_name, **more):
    attributes = {"country_name": "XX", "organization_name": "bitnames tests"}
    attributes.update(more)
    if common_name is not None:
        attributes["common_name"] = common_name
    return x509.Name.build(attributes)


def public_key(seed):
    modulus = random.Random(seed).getrandbits(1024) | (1 << 1023) | 1
    return keys.PublicKeyInfo({
        "algorithm": {"algorithm": "rsa"},
        "public_key": keys.RSAPublicKey({"modulus": modulus, "public_exponent": 65537}),
    })


def small_public_key():
    """An EC point on P-256's curve would do; these are dummy bytes."""
    return keys.PublicKeyInfo({
        "algorithm": {"algorithm": "ec",
                      "parameters": keys.ECDomainParameters(name="named", value="secp256r1")},
        "public_key": b"\x04" + bytes(range(1, 65)),
    })


def raw_value(octets):
    """An extension value given as its DER octets, whatever they hold."""
    return core.ParsableOctetString(octets)


def extension(extn_id, value, critical=False):
    return {"extn_id": extn_id, "critical": critical, "extn_value": value}


def distribution_points(points):
    """points: a list of (set of reason names or None, with a cRLIssuer)."""
    built = []
    for number, (reasons, with_issuer) in enumerate(points, 1):
        point = {"distribution_point": x509.DistributionPointName(
            name="full_name",
            value=[x509.GeneralName(name="uniform_resource_identifier",
                                    value="http://crl.example/%d.crl" % number)])}
        if reasons is not None:
            point["reasons"] = x509.ReasonFlags(reasons)
        if with_issuer:
            point["crl_issuer"] = [x509.GeneralName(name="dns_name", value="ca.example")]
        built.append(point)
    return x509.CRLDistributionPoints(built)


def uri(value):
    return x509.GeneralName(name="uniform_resource_identifier", value=value)


def point(full_name=None, relative_name=None, reasons=None, crl_issuer=False):
    """One DistributionPoint: its location as a list of GeneralNames
    (fullName) or a RelativeDistinguishedName, its set of reason names, and
    whether it has a cRLIssuer."""
    built = {}
    if full_name is not None:
        built["distribution_point"] = x509.DistributionPointName(name="full_name", value=full_name)
    elif relative_name is not None:
        built["distribution_point"] = x509.DistributionPointName(
            name="name_relative_to_crl_issuer", value=relative_name)
    if reasons is not None:
        built["reasons"] = x509.ReasonFlags(reasons)
    if crl_issuer:
        built["crl_issuer"] = [x509.GeneralName(name="dns_name", value="ca.example")]
    return built


def basic_constraints(ca, path_length=None):
    value = {"ca": ca}
    if path_length is not None:
        value["path_len_constraint"] = path_length
    return extension("basic_constraints", x509.BasicConstraints(value), True)


def certificate(serial, subject, extensions=None, version="v3", unique_ids=False,
                issuer=None, key=None, not_before=None):
    """serial: a number, or an INTEGER as loaded; not_before: a Time."""
    tbs = {
        "version": version,
        "serial_number": serial,
        "signature": {"algorithm": "sha256_rsa"},
        "issuer": issuer if issuer is not None else name("bitnames test CA"),
        "validity": {"not_before": not_before if not_before is not None
                     else x509.Time(name="general_time", value=NOT_BEFORE_DT),
                     "not_after": x509.Time(name="general_time", value=NOT_AFTER_DT)},
        "subject": subject,
        "subject_public_key_info": key if key is not None else public_key(int(serial)),
    }
    if unique_ids:
        tbs["issuer_unique_id"] = b"\x01\x02"
        tbs["subject_unique_id"] = b"\x03\x04"
    if extensions:
        tbs["extensions"] = extensions
    return x509.Certificate({
        "tbs_certificate": tbs,
        "signature_algorithm": {"algorithm": "sha256_rsa"},
        "signature_value": ZERO_SIGNATURE,
    })


def request(subject, extensions, seed=7):
    attributes = [{"type": "challenge_password",
                   "values": [x509.DirectoryString(name="utf8_string", value="secret")]}]
    if extensions:
        attributes.append({"type": "extension_request", "values": [extensions]})
    return csr.CertificationRequest({
        "certification_request_info": {
            "version": "v1",
            "subject": subject,
            "subject_pk_info": public_key(seed),
            "attributes": attributes,
        },
        "signature_algorithm": {"algorithm": "sha256_rsa"},
        "signature": ZERO_SIGNATURE,
    })


def revocation_list(issuer, extensions=None, v2=True, revoked=()):
    tbs = {
        "signature": {"algorithm": "sha256_rsa"},
        "issuer": issuer,
        "this_update": x509.Time(name="general_time", value=NOT_BEFORE_DT),
        "next_update": x509.Time(name="general_time", value=NOT_AFTER_DT),
    }
    if v2:
        tbs["version"] = "v2"
    if revoked:
        tbs["revoked_certificates"] = [
            {"user_certificate": serial,
             "revocation_date": x509.Time(name="general_time", value=NOT_BEFORE_DT),
             "crl_entry_extensions": [{"extn_id": "crl_reason", "critical": False,
                                       "extn_value": crl.CRLReason(reason)}]}
            for serial, reason in revoked]
    if extensions:
        tbs["crl_extensions"] = extensions
    return crl.CertificateList({
        "tbs_cert_list": tbs,
        "signature_algorithm": {"algorithm": "sha256_rsa"},
        "signature": ZERO_SIGNATURE,
    })


def pkcs7(certificates, crls=()):
    signed = {
        "version": "v1",
        "digest_algorithms": [],
        "encap_content_info": {"content_type": "data"},
        "certificates": certificates,
        "signer_infos": [],
    }
    if crls:
        signed["crls"] = list(crls)
    return cms.ContentInfo({"content_type": "signed_data", "content": cms.SignedData(signed)})


def armor(label, obj):
    return pem.armor(label, obj.dump())


KEY_USAGE = sorted(x509.KeyUsage._map.values())
REASONS = sorted(x509.ReasonFlags._map.values())
CERT_TYPE = sorted(x509.NetscapeCertificateType._map.values())


def random_extensions(rng, for_crl=False):
    """Some of the named-bit extensions, with random bits and criticality."""
    chosen = []

    def some(names):
        return set(rng.sample(names, rng.randint(0, len(names))))

    if for_crl:
        if rng.random() < 0.7:
            idp = {"distribution_point": x509.DistributionPointName(
                name="full_name",
                value=[x509.GeneralName(name="uniform_resource_identifier",
                                        value="http://crl.example/idp.crl")])}
            if rng.random() < 0.3:
                idp[rng.choice(["only_contains_user_certs", "only_contains_ca_certs"])] = True
            if rng.random() < 0.8:
                idp["only_some_reasons"] = x509.ReasonFlags(some(REASONS))
            if rng.random() < 0.2:
                idp["indirect_crl"] = True
            chosen.append(extension("issuing_distribution_point",
                                    crl.IssuingDistributionPoint(idp), rng.random() < 0.5))
        if rng.random() < 0.3:
            chosen.append(extension("crl_number", core.Integer(rng.randint(1, 1000))))
    else:
        if rng.random() < 0.8:
            chosen.append(extension("key_usage", x509.KeyUsage(some(KEY_USAGE)),
                                    rng.random() < 0.6))
        if rng.random() < 0.4:
            chosen.append(extension("netscape_certificate_type",
                                    x509.NetscapeCertificateType(some(CERT_TYPE)),
                                    rng.random() < 0.2))
        if rng.random() < 0.5:
            chosen.append(extension("basic_constraints",
                                    x509.BasicConstraints({"ca": rng.random() < 0.5}), True))
    if not for_crl and rng.random() < 0.5:
        points = [(some(REASONS) if rng.random() < 0.6 else None, rng.random() < 0.3)
                  for _ in range(rng.randint(1, 4))]
        chosen.append(extension("crl_distribution_points", distribution_points(points),
                                rng.random() < 0.2))
    if rng.random() < 0.3:
        points = [(some(REASONS) if rng.random() < 0.6 else None, False)
                  for _ in range(rng.randint(1, 3))]
        chosen.append(extension("freshest_crl", distribution_points(points), rng.random() < 0.2))
    rng.shuffle(chosen)
    return chosen


# ---- BER and other defects a reader reads through, written by hand ----

def tlv(identifier, content):
    """A DER element of the one-octet identifier given."""
    length = len(content)
    if length < 0x80:
        return bytes([identifier, length]) + content
    octets = length.to_bytes((length.bit_length() + 7) // 8, "big")
    return bytes([identifier, 0x80 | len(octets)]) + octets + content


def _length_at(der):
    """Where the length octets of the element der start."""
    at = 1
    if der[0] & 0x1F == 0x1F:
        while der[at] & 0x80:
            at += 1
        at += 1
    return at


def _element(der, at):
    """The content's start and the end of the DER element at der[at:]."""
    start = at + _length_at(der[at:])
    length = der[start]
    start += 1
    if length & 0x80:
        count = length & 0x7F
        length = int.from_bytes(der[start:start + count], "big")
        start += count
    return start, start + length


def indefinite(der, depth):
    """The DER element der written again with the constructed elements of
    its first `depth` levels in BER's indefinite form, as some exporters
    write PKCS #7."""
    if depth == 0 or not der[0] & 0x20:
        return der
    content_start, end = _element(der, 0)
    inner, at = b"", content_start
    while at < end:
        _, element_end = _element(der, at)
        inner += indefinite(der[at:element_end], depth - 1)
        at = element_end
    return der[:_length_at(der)] + b"\x80" + inner + b"\x00\x00"


def long_form(der):
    """The element der, of fewer than 128 content octets, with its length in
    the long form."""
    at = _length_at(der)
    assert der[at] < 0x80
    return der[:at] + b"\x81" + der[at:]
