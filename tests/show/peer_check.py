"""Compares what `bitnames show --json` reads in files with asn1crypto's
reading, object by object: the set of (field, point, critical, bits,
value, location) (bits ("all",) for a point of every reason), the subject
and issuer in parts, and cA (context.py).

    peer_check.py TOOL FILE...    (a directory stands for its files)

Prints, per file and in all, how many objects bitnames read (and how many of
them with notes, the defects it reads through) and refused, how many fields,
and how many of each agreed; exits 1 on any disagreement or refusal, 77
(skipped) when a FILE is absent.
"""

import json
import os
import subprocess
import sys

sys.modules['_hashlib'] = None  # asn1crypto must not reach a system library
from asn1crypto import cms, crl, csr, pem, x509  # noqa: E402

import context  # noqa: E402

FIELDS = {
    "key_usage": "keyUsage",
    "netscape_certificate_type": "nsCertType",
    "crl_distribution_points": "cRLDistributionPoints",
    "freshest_crl": "freshestCRL",
    "issuing_distribution_point": "issuingDistributionPoint",
}


def bit_numbers(value):
    """The set bits of a named BitString as asn1crypto reads them: its
    native value names the mapped bits and numbers the others."""
    reverse = {name: number for number, name in value._map.items()}
    return tuple(sorted(reverse[b] if isinstance(b, str) else b for b in value.native))


def bits_of(reasons):
    """(bits, value) of a BitString, or of every reason when it is absent."""
    if reasons.native is None:
        return ("all",), None
    return bit_numbers(reasons), reasons.contents.hex()


def fields_of(extensions):
    """(field, point, critical, bits, value, location) of each named-bit
    field."""
    found = []
    for extension in extensions or []:
        field = FIELDS.get(extension["extn_id"].native)
        if field is None:
            continue
        critical = bool(extension["critical"].native)
        value = extension["extn_value"].parsed
        if field in ("keyUsage", "nsCertType"):
            found.append((field, 0, critical, bit_numbers(value), value.contents.hex(), None))
        elif field == "issuingDistributionPoint":
            found.append((field, 0, critical, *bits_of(value["only_some_reasons"]),
                          context.peer_location(value["distribution_point"])))
        else:
            for point, distribution_point in enumerate(value, 1):
                found.append((field, point, critical, *bits_of(distribution_point["reasons"]),
                              context.peer_location(distribution_point["distribution_point"])))
    return found


def tool_fields(record):
    """fields_of's tuples of the fields of show's object."""
    found = []
    for field in record["fields"]:
        if "error" in field:
            bits = ("error", field["error"])
        else:
            bits = ("all",) if field.get("all_reasons") else tuple(field["bits"])
        found.append((field["field"], field.get("point", 0), field["critical"], bits,
                      field.get("value"), context.location_parts(field)))
    return found


def peer_object(kind, tbs, extensions, subject=True, issuer=True):
    """What the tool gives of an object: kind, names, cA, fields."""
    return {"kind": kind,
            "subject": context.peer_dn_parts(tbs["subject"]) if subject else None,
            "issuer": context.peer_dn_parts(tbs["issuer"]) if issuer else None,
            "ca": context.peer_ca(extensions) if kind != "crl" else None,
            "fields": sorted(fields_of(extensions), key=repr)}


def tool_object(record):
    return {"kind": record["kind"],
            "subject": context.dn_parts(record["subject"]) if "subject" in record else None,
            "issuer": context.dn_parts(record["issuer"]) if "issuer" in record else None,
            "ca": record.get("ca"), "fields": sorted(tool_fields(record), key=repr)}


def certificate(der_or_choice):
    tbs = der_or_choice["tbs_certificate"]
    return peer_object("certificate", tbs, tbs["extensions"])


def revocation_list(der_or_choice):
    tbs = der_or_choice["tbs_cert_list"]
    return peer_object("crl", tbs, tbs["crl_extensions"], subject=False)


def request(obj):
    return peer_object("request", obj["certification_request_info"], request_extensions(obj),
                       issuer=False)


def request_extensions(request):
    found = []
    for attribute in request["certification_request_info"]["attributes"]:
        if attribute["type"].native == "extension_request":
            for value in attribute["values"]:
                found.extend(value)
    return found


def objects_in(der, label):
    """peer_object's dict for each object of one PEM block or DER file."""
    header = 2 if der[1] < 0x80 else 2 + (der[1] & 0x7F)
    if label == "PKCS7" or (label is None and der[header:header + 1] == b"\x06"):
        signed = cms.ContentInfo.load(der)["content"]
        return ([certificate(choice.chosen) for choice in signed["certificates"] or []] +
                [revocation_list(choice.chosen) for choice in signed["crls"] or []])
    if label in ("CERTIFICATE REQUEST", "NEW CERTIFICATE REQUEST"):
        return [request(csr.CertificationRequest.load(der))]
    if label == "X509 CRL":
        return [revocation_list(crl.CertificateList.load(der))]
    if label == "CERTIFICATE":
        return [certificate(x509.Certificate.load(der))]
    for kind, loader in (("certificate", x509.Certificate), ("crl", crl.CertificateList),
                         ("request", csr.CertificationRequest)):
        try:
            obj = loader.load(der, strict=True)
            obj.native  # parses it all, so a wrong guess fails here
        except (ValueError, TypeError):
            continue
        return objects_in(der, {"certificate": "CERTIFICATE", "crl": "X509 CRL",
                                "request": "CERTIFICATE REQUEST"}[kind])
    raise ValueError("none of the kinds")


READ = ("CERTIFICATE", "X509 CRL", "CERTIFICATE REQUEST", "NEW CERTIFICATE REQUEST", "PKCS7")


def peer_reading(path):
    with open(path, "rb") as f:
        data = f.read()
    objects = []
    if pem.detect(data):
        for label, _, der in pem.unarmor(data, multiple=True):
            if label in READ:
                objects.extend(objects_in(der, label))
    else:
        objects.extend(objects_in(data, None))
    return objects


def tool_reading(tool, path):
    """tool_object's dict (or "error: WHY") for each object bitnames shows
    or refuses, the number of them read with notes, and its exit status.
    Notes about the file are no objects."""
    run = subprocess.run([tool, "show", "--json", path], capture_output=True, check=False)
    objects = []
    noted = 0
    for line in run.stdout.decode("utf-8").splitlines():
        record = json.loads(line)
        if "index" not in record:
            continue
        if "error" in record:
            objects.append("error: " + record["error"])
            continue
        noted += "notes" in record
        objects.append(tool_object(record))
    return objects, noted, run.returncode


def main(tool, paths):
    total_objects = total_noted = total_refused = total_fields = 0
    agreed_objects = agreed_fields = 0
    failed = False
    for path in paths:
        if not os.path.exists(path):
            print("%s is absent: skipped" % path)
            return 77
        ours, noted, status = tool_reading(tool, path)
        theirs = peer_reading(path)
        refused = sum(1 for o in ours if isinstance(o, str))
        agreed = sum(1 for a, b in zip(ours, theirs) if a == b)
        fields = sum(len(o["fields"]) for o in ours if not isinstance(o, str))
        fields_agreed = sum(len(set(a["fields"]) & set(b["fields"])) for a, b in zip(ours, theirs)
                            if not isinstance(a, str))
        print("%s: %d objects (peer: %d): %d read, %d of them noted, %d refused; %d agree; "
              "%d fields (peer: %d), %d agree; status %d"
              % (path, len(ours), len(theirs), len(ours) - refused, noted, refused, agreed,
                 fields, sum(len(o["fields"]) for o in theirs), fields_agreed, status))
        for index, (a, b) in enumerate(zip(ours, theirs), 1):
            if a != b:
                print("  object %d: bitnames %r, asn1crypto %r" % (index, a, b))
        if len(ours) != len(theirs) or agreed != len(ours) or status != 0:
            failed = True
        total_objects += len(ours)
        total_noted += noted
        total_refused += refused
        total_fields += fields
        agreed_objects += agreed
        agreed_fields += fields_agreed
    print("in all: %d objects: %d read, %d of them noted, %d refused; %d agree; "
          "%d fields, %d agree"
          % (total_objects, total_objects - total_refused, total_noted, total_refused,
             agreed_objects, total_fields, agreed_fields))
    return 1 if failed else 0


def expand(paths):
    for path in paths:
        if os.path.isdir(path):
            yield from sorted(os.path.join(path, name) for name in os.listdir(path))
        else:
            yield path


if __name__ == "__main__":
    sys.exit(main(sys.argv[1], list(expand(sys.argv[2:]))))
