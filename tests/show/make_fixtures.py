"""Writes the fixtures of the `bitnames show` tests into a directory:
good/ holds objects whose every field both readers must agree on, noted/
objects with defects the tool reads through, each with its note (and the
peer reads them too), bad/ the objects of tests that look at one value or
one offset, timestamp/ RFC 3161 timestamp responses and a token
(timestamps.py). Run by the build (see tests/CMakeLists.txt) with the
distribution's Python and its asn1crypto."""

import os
import random
import sys

sys.modules['_hashlib'] = None  # asn1crypto must not reach a system library
from asn1crypto import core, x509  # noqa: E402

import fixtures as f
import timestamps

KEY_USAGE_OID_INSIDE = "2.5.29.15"


def full_certificate():
    """Every certificate field, and the keyUsage OID where it is no field:
    as a key purpose of extKeyUsage and as the type of a name attribute."""
    subject = f.name("Full example")
    odd = x509.RelativeDistinguishedName([{"type": KEY_USAGE_OID_INSIDE,
                                           "value": core.UTF8String("not a field")}])
    subject = x509.Name(name="", value=x509.RDNSequence(list(subject.chosen) + [odd]))
    return f.certificate(0x1001, subject, [
        f.extension("key_usage", x509.KeyUsage({"digital_signature", "key_cert_sign",
                                                "crl_sign"}), True),
        f.extension("netscape_certificate_type",
                    x509.NetscapeCertificateType({"ssl_server", "email"})),
        f.extension("extended_key_usage", x509.ExtKeyUsageSyntax(
            ["server_auth", KEY_USAGE_OID_INSIDE])),
        f.extension("crl_distribution_points", f.distribution_points([
            (None, False), ({"key_compromise", "ca_compromise"}, False),
            ({"superseded"}, True)])),
        f.extension("freshest_crl", f.distribution_points([({"affiliation_changed"}, False)])),
    ])


def example_certificate():
    """The demonstration's certificate, committed as tests/show/example.pem."""
    subject = x509.Name.build({"common_name": "www.example.org"})
    return f.certificate(0x5E, subject, [
        f.extension("key_usage", x509.KeyUsage({"digital_signature", "key_encipherment"}), True),
        f.extension("extended_key_usage", x509.ExtKeyUsageSyntax(["server_auth"])),
        f.extension("crl_distribution_points", x509.CRLDistributionPoints([f.point(
            [f.uri("http://crl.example.org/example-ca.crl")],
            reasons={"key_compromise", "ca_compromise"})])),
    ], issuer=x509.Name.build({"common_name": "Example CA"}), key=f.small_public_key())


def example_ca_certificate():
    """The demonstration's CA certificate, committed as
    tests/show/example-ca.pem, the issuer of example.pem: its keyUsage is
    not marked critical, which RFC 5280 asks of a CA, and its one
    distribution point has no reasons."""
    name = x509.Name.build({"common_name": "Example CA"})
    return f.certificate(0x01, name, [
        f.basic_constraints(True),
        f.extension("key_usage", x509.KeyUsage({"key_cert_sign", "crl_sign"})),
        f.extension("crl_distribution_points", x509.CRLDistributionPoints([
            f.point([f.uri("http://crl.example.org/root.crl")])])),
    ], issuer=name, key=f.small_public_key())


CA_NAME = {"country_name": "XX", "organization_name": "bitnames tests",
           "common_name": "bitnames test CA"}
CA_CRL = "http://crl.example/ca.crl"


def ca_certificate():
    """A CA that keeps RFC 5280's rules on its bits."""
    name = x509.Name.build(CA_NAME)
    return f.certificate(0x6001, name, [
        f.basic_constraints(True, 0),
        f.extension("key_usage", x509.KeyUsage({"key_cert_sign", "crl_sign"}), True),
        f.extension("crl_distribution_points", x509.CRLDistributionPoints([
            f.point([f.uri(CA_CRL)])])),
    ], issuer=name)


def leaf_extensions(key_usage=("digital_signature", "key_encipherment"), critical=True,
                    purposes=("server_auth", "client_auth"), ca=False, points=None):
    """A leaf's extensions that keep the rules, but for what is asked."""
    chosen = [f.basic_constraints(ca)] if ca is not None else []
    if key_usage is not None:
        chosen.append(f.extension("key_usage", x509.KeyUsage(set(key_usage)), critical))
    if purposes:
        chosen.append(f.extension("extended_key_usage", x509.ExtKeyUsageSyntax(list(purposes))))
    if points is None:
        points = [f.point([f.uri(CA_CRL)]),
                  f.point([f.uri("http://crl.example/ca-keys.crl")], reasons={"key_compromise"})]
    chosen.append(f.extension("crl_distribution_points", x509.CRLDistributionPoints(points)))
    return chosen


def leaf_certificate(serial, common_name, **changes):
    return f.certificate(serial, f.name(common_name), leaf_extensions(**changes),
                         issuer=x509.Name.build(CA_NAME))


def rule_breakers():
    """A certificate for each of RFC 5280's rules on the bits, breaking it
    and no other: serials 7001 on, in the order of rfc5280.h."""
    return [
        leaf_certificate(0x7001, "keyCertSign without cA",
                         key_usage=("digital_signature", "key_cert_sign"), ca=None),
        leaf_certificate(0x7002, "cA without keyCertSign",
                         key_usage=("digital_signature", "crl_sign"), purposes=(), ca=True),
        leaf_certificate(0x7003, "no bit set", key_usage=(), purposes=()),
        leaf_certificate(0x7004, "encipherOnly without keyAgreement",
                         key_usage=("key_encipherment", "encipher_only")),
        leaf_certificate(0x7005, "keyUsage not critical", critical=False),
        leaf_certificate(0x7006, "codeSigning without digitalSignature",
                         key_usage=("key_encipherment",), purposes=("code_signing",)),
        leaf_certificate(0x7007, "reasons alone", points=[
            f.point([f.uri(CA_CRL)]), f.point(reasons={"key_compromise"})]),
    ]


def every_location():
    """A certificate whose distribution points carry each form of location,
    one a point, none with reasons; freshestCRL's first has a relative name."""
    directory = x509.Name.build({"country_name": "US", "common_name": "CRL, directory"})
    general_names = [
        f.uri("http://crl.example/a.crl"),
        x509.GeneralName(name="dns_name", value="crl.example"),
        x509.GeneralName(name="rfc822_name", value="crl@example.org"),
        x509.GeneralName(name="ip_address", value="192.0.2.1"),
        x509.GeneralName(name="ip_address", value="2001:db8::1"),
        x509.GeneralName(name="directory_name", value=directory),
        # a user principal name, its value [0] explicit as AnotherName has it (asn1crypto
        # leaves the [0] out when given a value to build)
        x509.GeneralName.load(bytes.fromhex("a01b060a2b060104018237140203a00d0c0b") +
                              b"upn@example"),
        x509.GeneralName.load(bytes.fromhex("a3023000")),  # an ORAddress of nothing
        # partyName [1] "EDI party", explicit around its CHOICE (asn1crypto builds no
        # EDIPartyName)
        x509.GeneralName.load(bytes.fromhex("a50da10b0c09") + b"EDI party"),
        x509.GeneralName(name="registered_id", value="1.3.6.1.4.1.99999.1"),
    ]
    relative = x509.RelativeDistinguishedName([
        {"type": "organizational_unit_name", "value": x509.DirectoryString(
            name="utf8_string", value="CRLs")},
        {"type": "common_name", "value": x509.DirectoryString(name="utf8_string", value="A+B")}])
    points = [f.point([name]) for name in general_names]
    points.append(f.point([f.uri("http://crl.example/1.crl"), f.uri("ldap://crl.example/")],
                          reasons={"key_compromise"}))
    return f.certificate(0x8001, f.name("Every location"), [
        f.extension("key_usage", x509.KeyUsage({"digital_signature"}), True),
        f.extension("crl_distribution_points", x509.CRLDistributionPoints(points)),
        f.extension("freshest_crl", x509.CRLDistributionPoints([
            f.point(relative_name=relative), f.point(crl_issuer=True)])),
    ])


def write(directory, file_name, data):
    with open(os.path.join(directory, file_name), "wb") as out:
        out.write(data)


def main(out):
    good, bad, noted = (os.path.join(out, part) for part in ("good", "bad", "noted"))
    for directory in (good, bad, noted):
        os.makedirs(directory, exist_ok=True)
    ca = f.name("bitnames test CA")
    full = full_certificate()
    write(good, "full.pem", f.armor("CERTIFICATE", full))
    write(good, "example.pem", f.armor("CERTIFICATE", example_certificate()))
    write(good, "example-ca.pem", f.armor("CERTIFICATE", example_ca_certificate()))
    write(good, "full.der", full.dump())
    v1 = f.certificate(0x2002, f.name("Version one"), version="v1")
    write(good, "v1.der", v1.dump())
    write(good, "unique_ids.pem", f.armor("CERTIFICATE", f.certificate(
        0x3003, f.name("Unique identifiers"), unique_ids=True, extensions=[
            f.extension("key_usage", x509.KeyUsage({"key_agreement", "decipher_only"}))])))
    no_common_name = f.name(None, organizational_unit_name="Only a unit")
    write(good, "no_cn.pem", f.armor("CERTIFICATE", f.certificate(
        0x3004, no_common_name, [f.extension("key_usage", x509.KeyUsage(set()))])))
    req = f.request(f.name("A request"), [
        f.extension("key_usage", x509.KeyUsage({"key_encipherment"}), True),
        f.extension("netscape_certificate_type", x509.NetscapeCertificateType({"ssl_client"}))])
    write(good, "request.pem", f.armor("CERTIFICATE REQUEST", req))
    write(good, "new_request.pem", f.armor("NEW CERTIFICATE REQUEST", req))
    write(good, "request_plain.pem", f.armor("CERTIFICATE REQUEST",
                                             f.request(f.name("No extensions"), None)))
    idp = x509.DistributionPointName(name="full_name", value=[x509.GeneralName(
        name="uniform_resource_identifier", value="http://crl.example/ca.crl")])
    from asn1crypto import crl
    crl_v2 = f.revocation_list(ca, [
        f.extension("issuing_distribution_point", crl.IssuingDistributionPoint({
            "distribution_point": idp, "only_contains_user_certs": True,
            "only_some_reasons": x509.ReasonFlags({"key_compromise", "certificate_hold"})}),
            True),
        f.extension("freshest_crl", f.distribution_points([({"privilege_withdrawn"}, False)])),
    ], revoked=[(0x10, "key_compromise"), (0x11, "superseded")])
    write(good, "crl_v2.pem", f.armor("X509 CRL", crl_v2))
    write(good, "ca.pem", f.armor("CERTIFICATE", ca_certificate()))
    write(good, "leaf.pem", f.armor("CERTIFICATE", leaf_certificate(0x6002, "leaf.example")))
    write(good, "crl_idp.pem", f.armor("X509 CRL", f.revocation_list(x509.Name.build(CA_NAME), [
        f.extension("issuing_distribution_point", crl.IssuingDistributionPoint({
            "distribution_point": x509.DistributionPointName(
                name="full_name", value=[f.uri(CA_CRL)]),
            "only_contains_user_certs": True}), True)], revoked=[(0x6003, "key_compromise")])))
    write(good, "rules.pem", b"".join(f.armor("CERTIFICATE", c) for c in rule_breakers()))
    write(good, "locations.pem", f.armor("CERTIFICATE", every_location()))
    write(good, "crl_v1.pem", f.armor("X509 CRL", f.revocation_list(ca, v2=False)))
    write(good, "certs.p7b", f.armor("PKCS7", f.pkcs7([full, v1], [crl_v2])))
    write(good, "certs_p7b.der", f.pkcs7([full, v1]).dump())
    write(good, "bundle.pem", b"".join([
        b"A bundle, with text between its blocks.\n\n",
        f.armor("CERTIFICATE", full),
        b"\n-----BEGIN PRIVATE KEY-----\nbm90IGEga2V5\n-----END PRIVATE KEY-----\n",
        b"Subject: Version one\r\n",
        f.armor("CERTIFICATE", v1).replace(b"\n", b"\r\n"),
        f.armor("X509 CRL", crl_v2),
        f.armor("NEW CERTIFICATE REQUEST", req),
    ]))

    rng = random.Random(16)
    objects = []
    for serial in range(1, 301):
        kind = rng.random()
        if kind < 0.7:
            objects.append(f.armor("CERTIFICATE", f.certificate(
                serial, f.name("Random %d" % serial), f.random_extensions(rng))))
        elif kind < 0.85:
            objects.append(f.armor("CERTIFICATE REQUEST", f.request(
                f.name("Random request %d" % serial), f.random_extensions(rng), serial)))
        else:
            objects.append(f.armor("X509 CRL", f.revocation_list(
                f.name("Random CA %d" % serial), f.random_extensions(rng, for_crl=True))))
    write(good, "random.pem", b"".join(objects))

    # Unnamed bits, a value DER would not have (read unless --strict), and
    # non-zero padding bits (refused).
    write(good, "unnamed_bits.pem", f.armor("CERTIFICATE", f.certificate(
        0x4004, f.name("Unnamed bits"), [
            f.extension("key_usage", f.raw_value(bytes.fromhex("0303028064")), True)])))
    write(good, "not_minimal.pem", f.armor("CERTIFICATE", f.certificate(
        0x4005, f.name("Not minimal"), [
            f.extension("key_usage", f.raw_value(bytes.fromhex("0303078000")))])))
    write(bad, "padding.pem", f.armor("CERTIFICATE", f.certificate(
        0x4006, f.name("Padding bits"), [
            f.extension("key_usage", f.raw_value(bytes.fromhex("03020781"))),
            f.extension("netscape_certificate_type", x509.NetscapeCertificateType({"ssl_ca"}))])))
    # An empty RDN in the subject, alone and as the second certificate of a
    # PKCS #7: the offsets show gives for it are the ones dumpasn1 prints.
    rdns = list(f.name("Empty RDN").chosen)
    rdns.insert(1, x509.RelativeDistinguishedName([]))
    empty_rdn = f.certificate(0x4007, x509.Name(name="", value=x509.RDNSequence(rdns)))
    write(bad, "empty_rdn.der", empty_rdn.dump())
    write(bad, "empty_rdn_p7b.der", f.pkcs7([v1, empty_rdn]).dump())
    timestamps.write(os.path.join(out, "timestamp"))

    # Defects the tool reads through, each object with its notes.
    key_usage = f.tlv(0x03, bytes.fromhex("05a0"))

    def key_usage_with(critical):
        """keyUsage, its criticality the octets given."""
        return x509.Extension.load(f.tlv(0x30, f.tlv(0x06, bytes.fromhex("551d0f")) + critical +
                                         f.tlv(0x04, key_usage)))

    def noted_certificate(serial, common_name, extensions=None, **more):
        return f.armor("CERTIFICATE", f.certificate(serial, f.name(common_name), extensions,
                                                    **more))

    write(noted, "boolean_01.pem", noted_certificate(0x6001, "BOOLEAN 01", [
        key_usage_with(f.tlv(0x01, b"\x01"))]))
    write(noted, "explicit_false.pem", noted_certificate(0x6002, "Explicit FALSE", [
        key_usage_with(f.tlv(0x01, b"\x00"))]))
    write(noted, "serial_0001.pem", noted_certificate(
        core.Integer.load(f.tlv(0x02, b"\x00\x01")), "Serial 0001",
        [f.extension("key_usage", x509.KeyUsage({"key_cert_sign"}), True)]))
    write(noted, "basic_constraints_twice.pem", noted_certificate(0x6004, "Twice", [
        f.extension("basic_constraints", x509.BasicConstraints({"ca": True}), True),
        f.extension("key_usage", x509.KeyUsage({"crl_sign"}), True),
        f.extension("basic_constraints", x509.BasicConstraints({"ca": True}), True)]))
    write(noted, "utc_time_minutes.pem", noted_certificate(
        0x6005, "No seconds", [f.extension("key_usage", x509.KeyUsage({"digital_signature"}))],
        not_before=x509.Time.load(f.tlv(0x17, b"2501010000Z"))))
    long_subject = x509.Name.load(f.long_form(f.name("Long form").dump()))
    write(noted, "long_form.pem", f.armor("CERTIFICATE", f.certificate(0x6006, long_subject, [
        f.extension("netscape_certificate_type", x509.NetscapeCertificateType({"ssl_server"}))])))
    empty_issuer_rdn = x509.Name(name="", value=x509.RDNSequence(
        list(ca.chosen) + [x509.RelativeDistinguishedName([])]))
    write(noted, "empty_issuer_rdn.pem", f.armor("X509 CRL", f.revocation_list(
        empty_issuer_rdn, [f.extension("freshest_crl", f.distribution_points([
            ({"key_compromise"}, False)]))])))
    # a PKCS #7 with indefinite lengths, as some exporters write it: its
    # ContentInfo, the [0] around its SignedData, and the SignedData
    write(noted, "indefinite_p7b.der", f.indefinite(f.pkcs7([full, v1], [crl_v2]).dump(), 3))


if __name__ == "__main__":
    main(sys.argv[1])
