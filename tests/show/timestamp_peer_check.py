"""Compares what `bitnames show --json` reads in timestamp responses and
tokens with asn1crypto's reading, object by object: a response's status and
failInfo (its bits, and the names of those asn1crypto names), then the
serial of each certificate of its token.

    timestamp_peer_check.py TOOL DIRECTORY

asn1crypto's TimeStampResp requires a token, which RFC 3161 leaves out of a
response that is not granted: the status is read with its PKIStatusInfo,
and the token, when there is one, with its ContentInfo. A failInfo that the
tool refuses and asn1crypto reads (padding bits that are not zero) must be
one listed in REFUSED. Exits 1 on any disagreement.
"""

import json
import os
import re
import subprocess
import sys

sys.modules['_hashlib'] = None  # asn1crypto must not reach a system library
from asn1crypto import cms, parser, tsp  # noqa: E402

# file: the tool's reason for refusing the failInfo that asn1crypto reads
REFUSED = {"bad_fail_info.tsr": "the 7 unused bits are not zero"}

# RFC 3161 2.4.2's identifiers, as the tool writes a status it defines
STATUSES = ["granted", "grantedWithMods", "rejection", "waiting", "revocationWarning",
            "revocationNotification"]


def snake_case(identifier):
    """badDataFormat -> bad_data_format, as asn1crypto names bits."""
    return re.sub(r"(?<!^)([A-Z])", r"_\1", identifier).lower()


def fail_info_of(value):
    """(bits, names): the set bits, and the name of each bit asn1crypto
    names, or None when there is no failInfo."""
    if value.native is None:
        return None
    reverse = {name: number for number, name in value._map.items()}
    bits = sorted(reverse[b] if isinstance(b, str) else b for b in value.native)
    return bits, sorted(b for b in value.native if isinstance(b, str))


def elements(der):
    """The DER of each element inside the one element der holds."""
    content = parser.parse(der)[4]
    out = []
    while content:
        n = parser.peek(content)
        out.append(content[:n])
        content = content[n:]
    return out


def certificates(content_info):
    return [["certificate", choice.chosen.serial_number]
            for choice in content_info["content"]["certificates"] or []]


def peer_reading(path):
    with open(path, "rb") as f:
        der = f.read()
    if path.endswith(".tst"):
        return certificates(cms.ContentInfo.load(der))
    parts = elements(der)
    info = tsp.PKIStatusInfo.load(parts[0])
    response = ["timestamp", int(info["status"]), fail_info_of(info["fail_info"])]
    token = certificates(cms.ContentInfo.load(parts[1])) if len(parts) > 1 else []
    return [response] + token


def tool_fail_info(fields):
    """The failInfo of show's fields as fail_info_of gives asn1crypto's, the
    names kept that asn1crypto has for the type (RFC 3161's eight); or
    show's error. Anything but one failInfo without criticality is returned
    whole, to disagree."""
    if not fields:
        return None
    field = fields[0]
    if len(fields) > 1 or field.get("field") != "failInfo" or "critical" in field:
        return ["not a failInfo alone", fields]
    if "error" in field:
        return field["error"]
    named = set(tsp.PKIFailureInfo._map.values())
    return field["bits"], sorted(n for n in map(snake_case, field["names"]) if n in named)


def tool_reading(tool, path):
    run = subprocess.run([tool, "show", "--json", path], capture_output=True)
    objects = []
    for line in run.stdout.decode("utf-8").splitlines():
        record = json.loads(line)
        kind = record.get("kind")
        if kind == "timestamp":
            status = record["status"]
            number = STATUSES.index(status) if isinstance(status, str) else status
            objects.append(["timestamp", number, tool_fail_info(record["fields"])])
        elif kind == "certificate":
            objects.append(["certificate", int(record["serial"], 16)])
        else:
            objects.append(["other", record])
    return objects


def main(tool, directory):
    failed = False
    total = agreed = 0
    for name in sorted(os.listdir(directory)):
        path = os.path.join(directory, name)
        ours, theirs = tool_reading(tool, path), peer_reading(path)
        if name in REFUSED and ours and ours[0][0] == "timestamp":
            if ours[0][2] != REFUSED[name]:
                print("%s: the failInfo should be refused: %r" % (name, ours[0][2]))
                failed = True
            ours[0][2] = theirs[0][2]  # compared no further
        same = sum(1 for a, b in zip(ours, theirs) if a == b)
        print("%s: %d objects (peer: %d), %d agree" % (name, len(ours), len(theirs), same))
        for index, (a, b) in enumerate(zip(ours, theirs), 1):
            if a != b:
                print("  object %d: bitnames %r, asn1crypto %r" % (index, a, b))
        failed = failed or same != len(ours) or len(ours) != len(theirs)
        total += len(theirs)
        agreed += same
    print("in all: %d objects, %d agree" % (total, agreed))
    return 1 if failed else 0


if __name__ == "__main__":
    sys.exit(main(sys.argv[1], sys.argv[2]))
