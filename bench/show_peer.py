"""`bitnames show --json` done by asn1crypto: the same JSON Lines, byte for
byte (compact, as json.dumps with separators=(",", ":") writes them), for
the certificates of a PEM bundle. A peer of bench/show_bench.sh.

    show_peer.py FILE
"""

import json
import sys

# asn1crypto without the host's hash library: it needs none here.
sys.modules["_hashlib"] = None

from asn1crypto import pem, x509  # noqa: E402

# The tool's short names (tables/x509_tables.c), in its order.
SHORT_NAMES = {
    "key_usage": ["digitalSignature", "contentCommitment", "keyEncipherment",
                  "dataEncipherment", "keyAgreement", "keyCertSign", "cRLSign",
                  "encipherOnly", "decipherOnly"],
    "netscape_certificate_type": ["sslClient", "sslServer", "smime", "objectSigning",
                                  "reserved", "sslCA", "smimeCA", "objectSigningCA"],
    "reasons": ["unused", "keyCompromise", "cACompromise", "affiliationChanged", "superseded",
                "cessationOfOperation", "certificateHold", "privilegeWithdrawn",
                "aACompromise"],
}
FIELD = {"key_usage": "keyUsage", "netscape_certificate_type": "nsCertType",
         "crl_distribution_points": "cRLDistributionPoints", "freshest_crl": "freshestCRL"}
COMMON_NAME = "2.5.4.3"


def bits_of(value):
    reverse = {name: number for number, name in value._map.items()}
    return sorted(reverse[b] if isinstance(b, str) else b for b in value.native)


def field(name, table, critical, value, point=None):
    bits = bits_of(value)
    out = {"field": name}
    if point is not None:
        out["point"] = point
    out["critical"] = critical
    out["bits"] = bits
    out["names"] = [SHORT_NAMES[table][b] for b in bits if b < len(SHORT_NAMES[table])]
    return out


def shown_name(name):
    last = common = None
    for rdn in name.chosen:
        last = rdn[0]
        for attribute in rdn:
            if attribute["type"].dotted == COMMON_NAME:
                common = attribute
    chosen = common if common is not None else last
    if chosen is None:
        return None
    value = chosen["value"]
    if isinstance(value, x509.DirectoryString):
        value = value.chosen
    native = value.native
    return native if isinstance(native, str) else "#" + value.contents.hex()


def record(path, index, certificate):
    tbs = certificate["tbs_certificate"]
    out = {"file": path, "index": index, "kind": "certificate",
           "serial": tbs["serial_number"].contents.hex()}
    subject = shown_name(tbs["subject"])
    if subject is not None:
        out["subject"] = subject
    fields = []
    for extension in tbs["extensions"] or []:
        kind = extension["extn_id"].native
        if kind not in FIELD:
            continue
        critical = bool(extension["critical"].native)
        value = extension["extn_value"].parsed
        if kind in ("key_usage", "netscape_certificate_type"):
            fields.append(field(FIELD[kind], kind, critical, value))
        else:
            for point, distribution_point in enumerate(value, 1):
                if distribution_point["reasons"].native is not None:
                    fields.append(field(FIELD[kind], "reasons", critical,
                                        distribution_point["reasons"], point))
    out["fields"] = fields
    return json.dumps(out, ensure_ascii=False, separators=(",", ":"))


def main(path):
    with open(path, "rb") as f:
        data = f.read()
    out = sys.stdout
    index = 0
    for label, _, der in pem.unarmor(data, multiple=True):
        if label != "CERTIFICATE":
            continue
        index += 1
        out.write(record(path, index, x509.Certificate.load(der)) + "\n")


if __name__ == "__main__":
    main(sys.argv[1])
