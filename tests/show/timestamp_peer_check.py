"""Compares the reading code's reading of timestamp responses and tokens
(objects_print) with asn1crypto's, object by object: a response's status
number and failInfo bits, then the serial of each certificate of its token.

    timestamp_peer_check.py OBJECTS_PRINT DIRECTORY

asn1crypto's TimeStampResp requires a token, which RFC 3161 leaves out of a
response that is not granted: the status is read with its PKIStatusInfo,
and the token, when there is one, with its ContentInfo. A failInfo that the
tool refuses and asn1crypto reads (padding bits that are not zero) must be
one listed in REFUSED. Exits 1 on any disagreement.
"""

import json
import os
import subprocess
import sys

sys.modules['_hashlib'] = None  # asn1crypto must not reach a system library
from asn1crypto import cms, parser, tsp  # noqa: E402

# file: the tool's reason for refusing the failInfo that asn1crypto reads
REFUSED = {"bad_fail_info.tsr": "the 7 unused bits are not zero"}


def bit_numbers(value):
    reverse = {name: number for number, name in value._map.items()}
    return sorted(reverse[b] if isinstance(b, str) else b for b in value.native)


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
    fail_info = info["fail_info"]
    response = ["timestamp", int(info["status"]),
                None if fail_info.native is None else bit_numbers(fail_info)]
    token = certificates(cms.ContentInfo.load(parts[1])) if len(parts) > 1 else []
    return [response] + token


def tool_reading(printer, path):
    run = subprocess.run([printer, path], capture_output=True, check=True)
    objects = []
    for line in run.stdout.decode("utf-8").splitlines():
        record = json.loads(line)
        if record.get("kind") == "timestamp":
            objects.append(["timestamp", record["status"], record.get("fail_info")])
        elif record.get("kind") == "certificate":
            objects.append(["certificate", int(record["serial"], 16)])
        else:
            objects.append(["other", record])
    return objects


def main(printer, directory):
    failed = False
    total = agreed = 0
    for name in sorted(os.listdir(directory)):
        path = os.path.join(directory, name)
        ours, theirs = tool_reading(printer, path), peer_reading(path)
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
