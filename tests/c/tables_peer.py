"""The tables against an independent peer, asn1crypto, for the types it has:
every bit the peer names is a bit of the printing table and, but for
PKIFailureInfo, no other (asn1crypto has RFC 3161's eight of its 27 bits),
and the lookup table reads the peer's name of every bit (compared without
case and underscores: asn1crypto writes key_cert_sign where the ASN.1
identifier is keyCertSign), but for the one name it spells otherwise.

Usage: tables_peer.py PROGRAM, PROGRAM printing the tables' rows (table, bit,
short name, long name, tab-separated) when given the argument "rows". Exits
with 77, which ctest counts as skipped, when asn1crypto is not installed.
"""
import subprocess
import sys

sys.modules["_hashlib"] = None  # asn1crypto then never loads the system's crypto library
try:
    from asn1crypto import cms, tsp, x509
except ImportError:
    print("asn1crypto is not installed (Debian: python3-asn1crypto): skipped")
    sys.exit(77)

# Each peer type: its printing table, its lookup table, and whether the peer
# names every bit that the table names.
PEERS = {
    "KeyUsage": (x509.KeyUsage, "bitnames_key_usage", "bitnames_key_usage_lookup", True),
    "ReasonFlags": (x509.ReasonFlags, "bitnames_crl_reasons", "bitnames_crl_reasons", True),
    "NetscapeCertificateType":
        (x509.NetscapeCertificateType, "bitnames_cert_type", "bitnames_cert_type_lookup", True),
    "PKIFailureInfo":
        (tsp.PKIFailureInfo, "bitnames_pki_failure_info", "bitnames_pki_failure_info", False),
    "ClassList": (cms.ClassList, "bitnames_class_list", "bitnames_class_list", True),
}

# The peer's names that are not the ASN.1 identifier: RFC 3161 and RFC 4210
# both call bit 16 of PKIFailureInfo unacceptedExtension.
SPELLED_OTHERWISE = {("PKIFailureInfo", 16): ("unaccepted_extensions", "unacceptedExtension")}


def normalised(name):
    return name.replace("_", "").lower()


def main():
    output = subprocess.run([sys.argv[1], "rows"], check=True, capture_output=True, text=True)
    rows = {}
    for line in output.stdout.splitlines():
        table, bit, short, _ = line.split("\t")
        rows.setdefault(table, []).append((int(bit), short))

    failures = 0
    for peer_name, (peer, printing, lookup, every_bit) in PEERS.items():
        peer_bits = dict(peer._map)  # bit number -> name
        ours = {bit for bit, _ in rows[printing]}
        agrees = ours == set(peer_bits) if every_bit else ours >= set(peer_bits)
        if not agrees:
            print(f"FAILED: {printing} names bits {sorted(ours)}, {peer_name} {sorted(peer_bits)}")
            failures += 1
        for (other_peer, bit), (theirs, identifier) in SPELLED_OTHERWISE.items():
            if other_peer == peer_name:
                if peer_bits.get(bit) != theirs:
                    print(f"FAILED: {peer_name} calls bit {bit} {peer_bits.get(bit)}, not {theirs}")
                    failures += 1
                peer_bits[bit] = identifier
        for bit, name in sorted(peer_bits.items()):
            read = {normalised(short) for row_bit, short in rows[lookup] if row_bit == bit}
            if normalised(name) not in read:
                print(f"FAILED: {lookup} does not read {peer_name}'s {name} as bit {bit}")
                failures += 1
        print(f"{peer_name}: {len(peer_bits)} bits compared with {printing} and {lookup}")
    return 1 if failures else 0


if __name__ == "__main__":
    sys.exit(main())
