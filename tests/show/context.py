"""What `bitnames show --json` reads the bits with, as asn1crypto reads it,
in parts both sides give alike: a name as its RDNs, each a tuple of
(OID, value) pairs; a location as its general names; basicConstraints' cA.
Shared by peer_check.py and go_check.py, which set sys.modules['_hashlib']
before asn1crypto is first imported.

asn1crypto's human_friendly names are not RFC 4514, so the strings are not
compared: show's are taken apart here (dn_parts), and asn1crypto's Name is
taken apart (peer_dn_parts), each value as the octets of its UTF-8 text,
or as "#" and the hex of its encoding where show writes it so.
"""

import ipaddress
import sys

sys.modules['_hashlib'] = None  # asn1crypto must not reach a system library
from asn1crypto import core  # noqa: E402

SHORT_NAMES = {
    "CN": "2.5.4.3", "L": "2.5.4.7", "ST": "2.5.4.8", "O": "2.5.4.10", "OU": "2.5.4.11",
    "C": "2.5.4.6", "STREET": "2.5.4.9", "DC": "0.9.2342.19200300.100.1.25",
    "UID": "0.9.2342.19200300.100.1.1",
}
HEX = "0123456789abcdefABCDEF"

# How show reads the octets of each string type (tag: codec); "raw" is
# taken as UTF-8, the octets as they are.
STRING_CODECS = {12: "raw", 19: "raw", 22: "raw", 18: "raw", 26: "raw", 20: "latin-1",
                 30: "utf-16-be", 28: "utf-32-be"}


def _split(text, separator):
    """text cut at each separator that no backslash escapes."""
    pieces, start, i = [], 0, 0
    while i < len(text):
        if text[i] == "\\":
            i += 2
            continue
        if text[i] == separator:
            pieces.append(text[start:i])
            start = i + 1
        i += 1
    pieces.append(text[start:])
    return pieces


def _unescape(value):
    """RFC 4514's escapes undone: \\XX an octet, \\c the character c."""
    out, i = bytearray(), 0
    raw = value.encode("utf-8", "surrogateescape")
    while i < len(raw):
        c = raw[i]
        if c == 0x5C and i + 2 < len(raw) and chr(raw[i + 1]) in HEX and chr(raw[i + 2]) in HEX:
            out.append(int(raw[i + 1:i + 3], 16))
            i += 3
        elif c == 0x5C and i + 1 < len(raw):
            out.append(raw[i + 1])
            i += 2
        else:
            out.append(c)
            i += 1
    return bytes(out)


def rdn_parts(text):
    """One RDN of show's, "CN=a+OU=b", as ((OID, value), ...)."""
    if text == "":
        return ()
    parts = []
    for attribute in _split(text, "+"):
        kind, value = attribute.split("=", 1)
        if value.startswith("#"):
            parts.append((SHORT_NAMES.get(kind, kind), value.lower()))
        else:
            parts.append((SHORT_NAMES.get(kind, kind), _unescape(value)))
    return tuple(parts)


def dn_parts(text):
    """A name as show writes it, its RDNs last first, as a tuple of RDNs
    in that order; "" (written "\\"\\"" in text) is no RDN."""
    if text in ("", '""'):
        return ()
    return tuple(rdn_parts(rdn) for rdn in _split(text, ","))


def _peer_value(attribute):
    oid = attribute["type"].dotted
    encoding = attribute["value"].dump()
    whole = "#" + encoding.hex()
    value = core.load(encoding)  # the string type as it is tagged, whatever the OID defines
    codec = STRING_CODECS.get(value.tag) if value.class_ == 0 and value.method == 0 else None
    if oid not in SHORT_NAMES.values() or codec is None:
        return oid, whole
    contents = bytes(value.contents)
    if codec == "raw":
        return oid, contents
    try:
        return oid, contents.decode(codec).encode("utf-8")
    except UnicodeDecodeError:
        return oid, whole


def peer_rdn_parts(rdn):
    return tuple(_peer_value(attribute) for attribute in rdn)


def peer_dn_parts(name):
    """asn1crypto's Name, its RDNs last first as show writes them."""
    return tuple(peer_rdn_parts(rdn) for rdn in reversed(list(name.chosen)))


def _ia5(octets):
    out = []
    for b in octets:
        if b == 0x5C:
            out.append("\\\\")
        elif 0x20 <= b <= 0x7E:
            out.append(chr(b))
        else:
            out.append("\\x%02x" % b)
    return "".join(out)


def _ip(octets):
    if len(octets) == 4:
        return str(ipaddress.IPv4Address(octets))
    if len(octets) == 16:
        address = ipaddress.IPv6Address(octets)
        if address.ipv4_mapped is not None:
            return "::ffff:%s" % address.ipv4_mapped
        return address.compressed
    return "#" + octets.hex()


def general_name_part(text):
    """One general name of show's location: its text, but a DirName's
    name, an RDN's parts."""
    if text.startswith("DirName:"):
        return ("DirName", dn_parts(text[len("DirName:"):]))
    if text.startswith("RDN:"):
        rest = text[len("RDN:"):]
        return ("RDN", () if rest == '""' else rdn_parts(rest))
    return text


def peer_general_name(name):
    form = name.name
    if form in ("x400_address", "edi_party_name"):  # asn1crypto cannot parse an EDIPartyName
        return ("X400:#" if form == "x400_address" else "EDI:#") + name.dump().hex()
    value = name.chosen
    prefixes = {"uniform_resource_identifier": "URI:", "dns_name": "DNS:", "rfc822_name": "email:"}
    if form in prefixes:
        return prefixes[form] + _ia5(bytes(value.contents))
    if form == "ip_address":
        return "IP:" + _ip(bytes(value.contents))
    if form == "directory_name":
        return ("DirName", peer_dn_parts(value))
    if form == "other_name":
        return "othername:" + value["type_id"].dotted
    return "RID:" + value.dotted  # registered_id


def location_parts(field):
    """show's "location" of a field, in parts; None without one."""
    if "location" not in field:
        return None
    names = [general_name_part(n) for n in field["location"]]
    if len(names) == 1 and isinstance(names[0], tuple) and names[0][0] == "RDN":
        return names[0]
    return tuple(names)


def peer_location(point_name):
    """asn1crypto's DistributionPointName (or None), as location_parts."""
    if point_name is None or isinstance(point_name, core.Void):
        return None
    if point_name.name == "name_relative_to_crl_issuer":
        return ("RDN", peer_rdn_parts(point_name.chosen))
    return tuple(peer_general_name(name) for name in point_name.chosen)


def peer_ca(extensions):
    """basicConstraints' cA: False when absent, None when it appears twice."""
    found = [e for e in extensions or [] if e["extn_id"].native == "basic_constraints"]
    if len(found) > 1:
        return None
    return bool(found and found[0]["extn_value"].parsed["ca"].native)
