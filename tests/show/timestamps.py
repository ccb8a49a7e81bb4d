"""RFC 3161 timestamp responses for the reading tests, built with asn1crypto
alone (dummy keys and signature bytes, nothing signed) or, where asn1crypto
insists on a token that RFC 3161 leaves out (a response that is not
granted), assembled from its DER pieces. make_fixtures.py writes them into
timestamp/; timestamp_peer_check.py compares their reading with
asn1crypto's."""

import datetime
import os
import sys

sys.modules['_hashlib'] = None  # asn1crypto must not reach a system library
from asn1crypto import cms, core, parser, tsp, x509  # noqa: E402

import fixtures as f

GEN_TIME = datetime.datetime(2025, 6, 1, 12, 0, 0, tzinfo=datetime.timezone.utc)
POLICY = "2.999.3161"  # an example arc (2.999, X.660)


def tlv(tag, content):
    n = len(content)
    if n < 0x80:
        return bytes([tag, n]) + content
    length = n.to_bytes((n.bit_length() + 7) // 8, "big")
    return bytes([tag, 0x80 | len(length)]) + length + content


def authority_certificates():
    """The timestamping authority's certificate, then its CA's."""
    ca_name = f.name("bitnames timestamp CA")
    tsa = f.certificate(0x7001, f.name("bitnames TSA"), [
        f.extension("key_usage", x509.KeyUsage({"digital_signature", "non_repudiation"}), True),
        f.extension("extended_key_usage", x509.ExtKeyUsageSyntax(["time_stamping"]), True),
    ], issuer=ca_name)
    ca = f.certificate(0x7002, ca_name, [
        f.extension("key_usage", x509.KeyUsage({"key_cert_sign", "crl_sign"}), True),
        f.extension("basic_constraints", x509.BasicConstraints({"ca": True}), True),
    ], issuer=ca_name)
    return tsa, ca


def token(certificates, serial=1):
    """A TimeStampToken: a SignedData of a TSTInfo, signed by nobody."""
    tst_info = tsp.TSTInfo({
        "version": "v1",
        "policy": POLICY,
        "message_imprint": {"hash_algorithm": {"algorithm": "sha256"},
                            "hashed_message": bytes(range(32))},
        "serial_number": serial,
        "gen_time": GEN_TIME,
    })
    signer = cms.SignerInfo({
        "version": "v1",
        "sid": cms.SignerIdentifier(name="issuer_and_serial_number", value={
            "issuer": f.name("bitnames timestamp CA"), "serial_number": 0x7001}),
        "digest_algorithm": {"algorithm": "sha256"},
        "signed_attrs": [
            {"type": "content_type", "values": ["tst_info"]},
            {"type": "message_digest", "values": [bytes(32)]},
        ],
        "signature_algorithm": {"algorithm": "rsassa_pkcs1v15"},
        "signature": f.ZERO_SIGNATURE,
    })
    signed = {
        "version": "v3",
        "digest_algorithms": [{"algorithm": "sha256"}],
        "encap_content_info": {"content_type": "tst_info",
                               "content": core.ParsableOctetString(tst_info.dump())},
        "signer_infos": [signer],
    }
    if certificates:
        signed["certificates"] = certificates
    return cms.ContentInfo({"content_type": "signed_data", "content": cms.SignedData(signed)})


def status_info(status, texts=None, fail_info=None):
    """A PKIStatusInfo's DER. fail_info is the BIT STRING's content octets,
    put in by hand: asn1crypto drops the bits its map does not name."""
    info = tsp.PKIStatusInfo({"status": status})
    if texts is not None:
        info["status_string"] = texts
    if fail_info is None:
        return info.dump()
    return tlv(0x30, parser.parse(info.dump())[4] + tlv(0x03, fail_info))


def response(status, texts=None, fail_info=None, with_token=None):
    """A TimeStampResp from its pieces: a token only when one is given."""
    return tlv(0x30, status_info(status, texts, fail_info) +
               (with_token.dump() if with_token is not None else b""))


def granted(status, texts, certificates):
    """A response as asn1crypto builds it, token and all."""
    info = {"status": status}
    if texts is not None:
        info["status_string"] = texts
    return tsp.TimeStampResp({"status": info, "time_stamp_token": token(certificates)}).dump()


def write(directory):
    """The responses and a token alone, by file name, into directory."""
    os.makedirs(directory, exist_ok=True)
    tsa, ca = authority_certificates()
    bad_alg_request = tsp.PKIFailureInfo({"bad_alg", "bad_request"}).contents
    responses = {
        "granted.tsr": granted("granted", None, [tsa, ca]),
        "granted_with_mods.tsr": granted("granted_with_mods", ["policy changed"], [tsa]),
        "granted_no_certificates.tsr": granted("granted", ["Operation Okay"], []),
        "rejection.tsr": response("rejection", ["unsupported algorithm"], bad_alg_request),
        # 12 octets, whose first line is "0" (30 0a): a DER file all the same
        "rejection_short.tsr": response("rejection", None,
                                        tsp.PKIFailureInfo({"time_not_available"}).contents),
        # bits 1 and 26, which only RFC 4210 names, besides 2, 5, 14, 15 and 25
        "rejection_rfc4210_bits.tsr": response("rejection", None,
                                               bytes.fromhex("05") + bytes.fromhex("64030060")),
        "waiting.tsr": response("waiting", ["come back later"]),
        "revocation_warning.tsr": response("revocation_warning", ["revocation is near"]),
        "revocation_notification.tsr": response("revocation_notification", None),
        "unknown_status.tsr": response(7, None, tsp.PKIFailureInfo({"system_failure"}).contents),
        # asn1crypto's rejection carries a token: noted
        "rejection_with_token.tsr": tsp.TimeStampResp({
            "status": {"status": "rejection",
                       "fail_info": tsp.PKIFailureInfo({"time_not_available"})},
            "time_stamp_token": token([tsa])}).dump(),
        # a padding bit set: the failInfo cannot be read
        "bad_fail_info.tsr": response("rejection", None, bytes.fromhex("0781")),
        "token.tst": token([tsa, ca]).dump(),
    }
    for name, der in responses.items():
        with open(os.path.join(directory, name), "wb") as out:
            out.write(der)


if __name__ == "__main__":
    write(sys.argv[1])
