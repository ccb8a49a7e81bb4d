"""The X.509 tables against an independent peer, asn1crypto: every bit the
peer names is a bit of the printing table and no other, and the lookup table
reads the peer's name of every bit (compared without case and underscores:
asn1crypto writes key_cert_sign where the ASN.1 identifier is keyCertSign).

Usage: tables_peer.py PROGRAM, PROGRAM printing the tables' rows (table, bit,
short name, long name, tab-separated) when given the argument "rows". Exits
with 77, which ctest counts as skipped, when asn1crypto is not installed.
"""
import subprocess
import sys

try:
    from asn1crypto import x509
except ImportError:
    print("asn1crypto is not installed (Debian: python3-asn1crypto): skipped")
    sys.exit(77)

# Each peer type: its printing table and its lookup table.
PEERS = {
    "KeyUsage": (x509.KeyUsage, "bitnames_key_usage", "bitnames_key_usage_lookup"),
    "ReasonFlags": (x509.ReasonFlags, "bitnames_crl_reasons", "bitnames_crl_reasons"),
    "NetscapeCertificateType":
        (x509.NetscapeCertificateType, "bitnames_cert_type", "bitnames_cert_type_lookup"),
}


def normalised(name):
    return name.replace("_", "").lower()


def main():
    output = subprocess.run([sys.argv[1], "rows"], check=True, capture_output=True, text=True)
    rows = {}
    for line in output.stdout.splitlines():
        table, bit, short, _ = line.split("\t")
        rows.setdefault(table, []).append((int(bit), short))

    failures = 0
    for peer_name, (peer, printing, lookup) in PEERS.items():
        peer_bits = peer._map  # bit number -> name
        ours = {bit for bit, _ in rows[printing]}
        if ours != set(peer_bits):
            print(f"FAILED: {printing} names bits {sorted(ours)}, {peer_name} {sorted(peer_bits)}")
            failures += 1
        for bit, name in sorted(peer_bits.items()):
            read = {normalised(short) for row_bit, short in rows[lookup] if row_bit == bit}
            if normalised(name) not in read:
                print(f"FAILED: {lookup} does not read {peer_name}'s {name} as bit {bit}")
                failures += 1
        print(f"{peer_name}: {len(peer_bits)} bits compared with {printing} and {lookup}")
    return 1 if failures else 0


if __name__ == "__main__":
    sys.exit(main())
