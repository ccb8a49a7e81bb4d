"""The installed types against asn1crypto's encodings of the two it has,
PKIFailureInfo (asn1crypto.tsp, the eight bits of RFC 3161) and ClassList
(asn1crypto.cms): for every subset of the bits asn1crypto names, the
encoding asn1crypto writes is read strictly and listed with exactly those
bits' names, and written again, content and DER, octet for octet as
asn1crypto wrote it; the same bits set by name write it too; and asn1crypto
reads what was written as that subset.

Usage: values_peer.py PROGRAM, PROGRAM being values_program. Exits with 77,
which ctest counts as skipped, when asn1crypto is not installed.
"""
import itertools
import subprocess
import sys

sys.modules["_hashlib"] = None  # asn1crypto then never loads the system's crypto library
try:
    from asn1crypto import cms, tsp
except ImportError:
    print("asn1crypto is not installed (Debian: python3-asn1crypto): skipped")
    sys.exit(77)

# asn1crypto's type, the installed type's name, and the names asn1crypto
# spells otherwise than the ASN.1 identifier (RFC 3161 and RFC 4210 both
# call bit 16 of PKIFailureInfo unacceptedExtension).
PEERS = [
    (tsp.PKIFailureInfo, "pki-failure-info", {"unaccepted_extensions": "unacceptedExtension"}),
    (cms.ClassList, "class-list", {}),
]


def normalised(name):
    return name.replace("_", "").replace(" ", "").lower()


def main():
    commands, expected = [], []
    for peer, type_name, spelled in PEERS:
        names = sorted(peer._map.values())
        for count in range(len(names) + 1):
            for subset in itertools.combinations(names, count):
                value = peer(set(subset))
                content, der = value.contents.hex(), value.dump().hex()
                identifiers = [spelled.get(name, name) for name in subset]
                commands.append(f"read {type_name} {content}")
                expected.append((peer, type_name, subset, identifiers, content, der, "read"))
                # Short names as the identifiers, set through the lookup table.
                shorts = ",".join(identifier_of(name) for name in identifiers) or "-"
                commands.append(f"write {type_name} {shorts}")
                expected.append((peer, type_name, subset, identifiers, content, der, "write"))
    answer = subprocess.run([sys.argv[1]], input="\n".join(commands) + "\n", check=True,
                            capture_output=True, text=True).stdout.splitlines()
    if len(answer) != len(commands):
        print(f"FAILED: {len(answer)} answers to {len(commands)} commands")
        return 1
    failures, compared = 0, {}
    for line, (peer, type_name, subset, identifiers, content, der, kind) in zip(answer, expected):
        fields = line.split("|")
        if kind == "read":
            ok = len(fields) == 3 and sorted(normalised(n) for n in fields[0].split(", ") if n) == \
                sorted(normalised(n) for n in identifiers) and fields[1:] == [content, der]
        else:
            ok = fields == [content, der] and \
                peer.load(bytes.fromhex(fields[1])).native == set(subset)
        if not ok:
            failures += 1
            if failures <= 5:
                print(f"FAILED: {kind} {type_name} {sorted(subset)}: asn1crypto writes "
                      f"{content} ({der}), the program answers {line}")
        compared[type_name] = compared.get(type_name, 0) + 1
    for type_name, count in compared.items():
        print(f"{type_name}: {count // 2} subsets read and written as asn1crypto writes them")
    return 1 if failures else 0


def identifier_of(name):
    """asn1crypto's snake_case name as the ASN.1 identifier (topSecret)."""
    head, *rest = name.split("_")
    return head + "".join(word.capitalize() for word in rest)


if __name__ == "__main__":
    sys.exit(main())
