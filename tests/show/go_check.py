"""Compares `bitnames show --json` with asn1crypto on the certificates,
requests and CRLs that Go's own tests carry, object by object.

    go_check.py TOOL GO_SRC [SCRATCH]

GO_SRC is Go's source tree (Debian's golang-1.19-src puts it in
/usr/share/go-1.19/src); read are the `_test.go` files under GO_SRC/crypto
and the .crt and .pem files there:

- a raw string literal (`...`) with a BEGIN line is written as it is into
  the source file's scratch PEM file, which `show` reads whole; asn1crypto
  reads the blocks in it, each from a BEGIN line at the start of a line to
  its END line (a BEGIN line with no END line before the next one is a
  block that both should refuse); a BEGIN line in a comment or a "..."
  literal is skipped, and listed;
- a literal without one, "..." joined across `+`, that is hex or base64 of
  DER elements of the signed shape (SEQUENCE {SEQUENCE, SEQUENCE,
  BIT STRING}, as certificates, CRLs and requests are), one or a chain of
  them, gives a scratch DER file for each, its kind told from the shape of
  what is signed; base64 of PEM text joins the PEM file; other hex or
  base64 literals are counted. Bytes written in Go as []byte{0x30, ...}
  are not read.

Compared for each object: kind, serial, subject and issuer in parts, cA,
and each named-bit field with its point, criticality, bits, value and
location (peer_check.py; notes are not compared, but counted), and for
each file the exit status (2 if an object or field is refused, else 0). An
object that both refuse is counted by `show`'s reason; one that only
asn1crypto refuses is listed (asn1crypto's limits are not `show`'s
faults); one that only `show` refuses is a failure, unless its reason is a
framing defect (listed then, for a look). SCRATCH, if given, keeps the
scratch files. Ends with a summary line; exits 1 on a failure, 77
(skipped) when GO_SRC has no crypto/x509.
"""

import base64
import binascii
import collections
import json
import os
import re
import subprocess
import sys
import tempfile

sys.modules["_hashlib"] = None  # asn1crypto then never loads the system's crypto library
sys.dont_write_bytecode = True  # importing peer_check leaves nothing in the source tree

from asn1crypto import cms, crl, csr, pem, x509  # noqa: E402

import peer_check  # noqa: E402

READ = {"CERTIFICATE": "certificate", "X509 CRL": "crl", "CERTIFICATE REQUEST": "request",
        "NEW CERTIFICATE REQUEST": "request", "PKCS7": "pkcs7"}
LOADERS = {"certificate": x509.Certificate, "crl": crl.CertificateList,
           "request": csr.CertificationRequest}
# Reasons of `show` that say the object cannot be walked, so that refusing
# it is right whatever asn1crypto makes of it.
FRAMING = ("past the end", "cut short", "is missing")

BEGIN = re.compile(r"-----BEGIN (.*)-----[ \t]*$")
END = re.compile(r"-----END (.*)-----[ \t]*$")
ENCODED = re.compile(r"[0-9A-Za-z+/]+={0,2}")
SOURCES = re.compile(r".*(_test\.go|\.crt|\.pem)$")


# ---- Finding the objects in Go's files

def go_literals(text):
    """(kind, line, start, end, value) for each comment and string literal
    of Go source, in order; kind is "comment", "raw" or "interpreted"."""
    found, at, line = [], 0, 1
    while at < len(text):
        two, c = text[at:at + 2], text[at]
        if two == "//":
            stop = text.find("\n", at)
            stop = len(text) if stop < 0 else stop
            kind, value = "comment", text[at:stop]
        elif two == "/*":
            stop = text.index("*/", at) + 2
            kind, value = "comment", text[at:stop]
        elif c == "`":
            stop = text.index("`", at + 1) + 1
            kind, value = "raw", text[at + 1:stop - 1].replace("\r", "")  # as Go drops them
        elif c in "\"'":
            stop = at + 1
            while text[stop] != c:
                stop += 2 if text[stop] == "\\" else 1
            stop += 1
            kind, value = ("interpreted" if c == '"' else "rune"), text[at + 1:stop - 1]
        else:
            line += c == "\n"
            at += 1
            continue
        if kind != "rune":
            found.append((kind, line, at, stop, value))
        line += text.count("\n", at, stop)
        at = stop
    return found


def joined(literals, text):
    """The literals, with "..." + "..." joined into one."""
    out = []
    for kind, line, start, stop, value in literals:
        if (kind == "interpreted" and out and out[-1][0] == "interpreted"
                and re.fullmatch(r"\s*\+\s*", text[out[-1][3]:start])):
            out[-1] = (kind, out[-1][1], out[-1][2], stop, out[-1][4] + value)
        else:
            out.append((kind, line, start, stop, value))
    return out


def element_end(der, at):
    """The end of the BER element at `at` (definite lengths only), or None."""
    if at + 2 > len(der):
        return None
    length, at = der[at + 1], at + 2
    if length & 0x80:
        count = length & 0x7F
        if count == 0 or count > 4 or at + count > len(der):
            return None
        length, at = int.from_bytes(der[at:at + count], "big"), at + count
    return at + length if at + length <= len(der) else None


def children(der, at):
    """The tags of the elements inside the constructed element at `at`."""
    stop = element_end(der, at)
    at += 2 + (der[at + 1] & 0x7F if der[at + 1] & 0x80 else 0)
    tags = []
    while at < stop:
        end = element_end(der, at)
        if end is None or end > stop:
            return None
        tags.append(der[at])
        at = end
    return tags


def signed_kind(der):
    """The kind of a DER element of the signed shape, told from the
    elements of what is signed, or None for another shape: a certificate's
    begin with [0] or have six or more, a CRL's have a time as third or
    fourth, a request's are four with [0] last."""
    if len(der) < 2 or der[0] != 0x30 or element_end(der, 0) != len(der):
        return None
    if children(der, 0) != [0x30, 0x30, 0x03]:
        return None
    signed = children(der, 2 + (der[1] & 0x7F if der[1] & 0x80 else 0))
    if not signed:
        return None
    if signed[0] == 0xA0 or len(signed) >= 6 and 0x17 not in signed[:4]:
        return "certificate"
    if {0x17, 0x18} & set(signed[2:4]):
        return "crl"
    return "request" if len(signed) == 4 and signed[3] == 0xA0 else None


def signed_elements(octets):
    """The DER elements one after another in octets, if each is of the
    signed shape; else an empty list."""
    found, at = [], 0
    while at < len(octets):
        stop = element_end(octets, at)
        if stop is None or not signed_kind(octets[at:stop]):
            return []
        found.append(octets[at:stop])
        at = stop
    return found


def decoded(value):
    """The octets of hex or base64 text (escaped line ends and blanks
    dropped), or None."""
    text = re.sub(r"\\[nrt]|\s", "", value)
    if len(text) < 64 or not ENCODED.fullmatch(text):
        return None
    try:
        return bytes.fromhex(text)
    except ValueError:
        pass
    try:
        return base64.b64decode(text, validate=True)
    except (binascii.Error, ValueError):
        return None


class Source:
    """What one Go file holds: PEM text, with the Go line of each of its
    lines; DER objects, with the Go line of each; the BEGIN lines skipped,
    with why; the number of encoded literals of other shapes."""

    def __init__(self, path):
        self.pem_lines, self.pem_origin, self.der, self.skipped, self.other = [], [], [], [], 0
        with open(path, encoding="utf-8", errors="surrogateescape") as f:
            text = f.read()
        if not path.endswith(".go"):
            self.add_pem(text, 1)
            return
        for kind, line, _, _, value in joined(go_literals(text), text):
            if kind == "raw" and any(BEGIN.match(x) for x in value.split("\n")):
                self.add_pem(value, line)
            elif "-----BEGIN" in value:
                self.skipped.append((line, "in a comment" if kind == "comment"
                                     else "in a %s literal" % kind))
            elif kind != "comment" and (octets := decoded(value)) is not None:
                if elements := signed_elements(octets):
                    self.der.extend((line, n, der) for n, der in enumerate(elements, 1))
                elif b"-----BEGIN" in octets:
                    self.add_pem(octets.decode("ascii", "replace"), line)
                else:
                    self.other += 1

    def add_pem(self, text, line):
        lines = text.split("\n")
        self.pem_lines.extend(lines)
        self.pem_origin.extend(range(line, line + len(lines)))

    def blocks(self):
        """(Go line, label, block text) of each PEM block; the text is None
        for a BEGIN line without its END line before the next BEGIN line."""
        found, begin, label = [], None, None
        for index, line in enumerate(self.pem_lines):
            line = line.rstrip("\r")
            if BEGIN.match(line):
                if begin is not None:
                    found.append((self.pem_origin[begin], label, None))
                begin, label = index, BEGIN.match(line).group(1)
            elif END.match(line) and begin is not None:
                text = "\n".join(self.pem_lines[begin:index + 1]) + "\n"
                found.append((self.pem_origin[begin], label, text))
                begin = None
        if begin is not None:
            found.append((self.pem_origin[begin], label, None))
        return found


# ---- asn1crypto's reading

def peer_object(der, kind):
    """peer_check's dict of one certificate, CRL or request, with its
    serial; a value asn1crypto cannot read refuses the object."""
    obj = LOADERS[kind].load(der, strict=True)
    if kind == "certificate":
        found = peer_check.certificate(obj)
        found["serial"] = obj["tbs_certificate"]["serial_number"].contents.hex()
        return found
    found = peer_check.revocation_list(obj) if kind == "crl" else peer_check.request(obj)
    found["serial"] = None
    return found


def peer_objects(der, kind):
    """The objects of one PEM block or DER literal, each a dict or a reason
    of refusal."""
    try:
        if kind != "pkcs7":
            return [peer_object(der, kind)]
        signed = cms.ContentInfo.load(der, strict=True)["content"]
        return ([peer_object(c.chosen.dump(), "certificate") for c in signed["certificates"] or []]
                + [peer_object(c.chosen.dump(), "crl") for c in signed["crls"] or []])
    except (ValueError, TypeError, KeyError) as e:
        return ["asn1crypto: %s" % str(e).split("\n")[0]]


# ---- show's reading

def tool_objects(tool, path):
    """show's objects in the file, each a dict or "bitnames: WHY"; the
    file's notes; the exit status."""
    run = subprocess.run([tool, "show", "--json", path], capture_output=True, check=False)
    objects, notes = [], []
    for line in run.stdout.decode("utf-8").splitlines():
        record = json.loads(line)
        if "index" not in record:
            notes.append(record.get("note") or "error: " + record["error"])
        elif "error" in record:
            objects.append("bitnames: " + record["error"])
        else:
            found = peer_check.tool_object(record)
            found.update({"serial": record.get("serial"), "notes": record.get("notes", []),
                          "errors": [f["error"] for f in record["fields"] if "error" in f]})
            objects.append(found)
    return objects, notes, run.returncode


# ---- Comparing

def refused(thing):
    return isinstance(thing, str)


class Tally:
    """The figures of a run, and what it lists and fails on."""

    def __init__(self, tool):
        self.tool = tool
        self.scanned = self.files = self.blocks = self.read_blocks = 0
        self.skipped = self.der = self.other = 0
        self.read = self.noted = self.agreed = self.fields = self.fields_agreed = 0
        self.kinds, self.names, self.refused = (collections.Counter() for _ in range(3))
        self.failures, self.listed = [], []

    def compare(self, place, ours, theirs):
        if refused(ours) and refused(theirs):
            self.refused["by both: " + ours] += 1
        elif refused(ours):
            self.refused["by bitnames only"] += 1
            framing = any(phrase in ours for phrase in FRAMING)
            (self.listed if framing else self.failures).append(
                "%s: %s%s; asn1crypto reads it" % (place, ours, " (framing)" if framing else ""))
        elif refused(theirs):
            self.refused["by asn1crypto only"] += 1
            self.listed.append("%s: bitnames reads it; %s" % (place, theirs))
        else:
            self.read += 1
            self.kinds[ours["kind"]] += 1
            self.names.update(f[0] for f in set(ours["fields"]) | set(theirs["fields"]))
            self.noted += bool(ours["notes"])
            a, b = collections.Counter(ours["fields"]), collections.Counter(theirs["fields"])
            self.fields += sum((a | b).values())
            self.fields_agreed += sum((a & b).values())
            mine = {k: ours[k] for k in theirs}
            if mine == theirs:
                self.agreed += 1
            else:
                self.failures.append("%s: bitnames %r%s, asn1crypto %r"
                                     % (place, mine, "".join("; " + e for e in ours["errors"]),
                                        theirs))

    def compare_file(self, name, path, expected):
        """expected: (place in Go's file, asn1crypto's object) for each
        object in the scratch file, in order."""
        ours, notes, status = tool_objects(self.tool, path)
        self.listed.extend("%s: a note on the file: %s" % (name, note) for note in notes)
        if len(ours) != len(expected):
            self.failures.append("%s: bitnames finds %d objects, the blocks hold %d"
                                 % (name, len(ours), len(expected)))
        for a, (place, b) in zip(ours, expected):
            self.compare(place, a, b)
        bad = any(refused(o) or o["errors"] for o in ours) or len(ours) != len(expected)
        if status != (2 if bad else 0):
            self.failures.append("%s: status %d" % (name, status))

    def check(self, go_src, scratch):
        for folder, _, names in sorted(os.walk(os.path.join(go_src, "crypto"))):
            for base in sorted(filter(SOURCES.match, names)):
                self.check_source(os.path.join(folder, base), go_src, scratch)

    def check_source(self, path, go_src, scratch):
        name = os.path.relpath(path, go_src)
        source = Source(path)
        self.scanned += 1
        self.skipped += len(source.skipped)
        self.other += source.other
        self.listed.extend("%s:%d: a BEGIN line skipped, %s" % (name, line, why)
                           for line, why in source.skipped)
        self.files += bool(source.pem_lines or source.der)
        stem = os.path.join(scratch, name.replace("/", "_"))
        expected = []
        for line, label, text in source.blocks():
            self.blocks += 1
            if label not in READ:
                continue
            self.read_blocks += 1
            place = "%s:%d" % (name, line)
            if text is None:
                expected.append((place, "a block without its END line"))
                continue
            try:
                der = pem.unarmor(text.encode("utf-8", "surrogateescape"))[2]
                expected.extend((place, o) for o in peer_objects(der, READ[label]))
            except ValueError as e:
                expected.append((place, "asn1crypto: %s" % e))
        if expected:
            with open(stem + ".pem", "w", encoding="utf-8", errors="surrogateescape") as f:
                f.write("\n".join(source.pem_lines) + "\n")
            self.compare_file(name, stem + ".pem", expected)
        for line, n, der in source.der:
            self.der += 1
            place = "%s:%d" % (name, line) + (" #%d" % n if n > 1 else "")
            path = "%s.%d.%d.der" % (stem, line, n)
            with open(path, "wb") as f:
                f.write(der)
            self.compare_file(place, path, [(place, o) for o in peer_objects(der, signed_kind(der))])

    def summary(self):
        return ("Go's tests: %d files read, %d holding objects; %d PEM blocks found (%d of the "
                "kinds read), BEGIN lines skipped: %d; %d DER objects in hex or base64 literals (%d "
                "other such literals passed over); %d objects read by both (%s), %d with notes, %d agree; "
                "refused: %s; %d fields compared (%s), %d agree"
                % (self.scanned, self.files, self.blocks, self.read_blocks, self.skipped, self.der,
                   self.other,
                   self.read, ", ".join("%s %d" % kv for kv in sorted(self.kinds.items())),
                   self.noted, self.agreed,
                   ", ".join("%s %d" % kv for kv in sorted(self.refused.items())) or "none",
                   self.fields, ", ".join("%s %d" % kv for kv in sorted(self.names.items())),
                   self.fields_agreed))


def main(tool, go_src, scratch):
    if not os.path.isdir(os.path.join(go_src, "crypto", "x509")):
        print("%s has no crypto/x509 (Debian: golang-1.19-src): skipped" % go_src)
        return 77
    tally = Tally(tool)
    if scratch is None:
        with tempfile.TemporaryDirectory() as scratch:
            tally.check(go_src, scratch)
    else:
        os.makedirs(scratch, exist_ok=True)
        tally.check(go_src, scratch)
    for line in tally.listed:
        print("listed:", line)
    for line in tally.failures:
        print("FAILED:", line)
    print(tally.summary())
    return 1 if tally.failures else 0


if __name__ == "__main__":
    sys.exit(main(sys.argv[1], sys.argv[2], sys.argv[3] if len(sys.argv) > 3 else None))
