"""Random names, read by name_string_print and by asn1crypto, compared part by
part: asn1crypto's human_friendly is no RFC 4514 string, so the RDNs, the
attribute types (dotted, or by their short names), the decoded string values
and the general names' parts are compared, not whole strings.

usage: peer_check.py NAME_STRING_PRINT [SEED]
"""
import functools
import ipaddress
import random
import socket
import subprocess
import sys

sys.modules['_hashlib'] = None  # asn1crypto must not reach a system library
from asn1crypto import core, x509  # noqa: E402

CASES = 3000


def tlv(tag, content):
    n = len(content)
    if n < 0x80:
        return bytes([tag, n]) + content
    length = n.to_bytes((n.bit_length() + 7) // 8, 'big')
    return bytes([tag, 0x80 | len(length)]) + length + content


def oid_content(arcs):
    out = bytearray()
    for arc in [arcs[0] * 40 + arcs[1]] + arcs[2:]:
        digits = [arc & 0x7f]
        arc >>= 7
        while arc:
            digits.append(0x80 | (arc & 0x7f))
            arc >>= 7
        out += bytes(reversed(digits))
    return bytes(out)


# asn1crypto's names of the types RFC 4514 section 3 names.
SHORT_NAMES = {
    'common_name': 'CN', 'locality_name': 'L', 'state_or_province_name': 'ST',
    'organization_name': 'O', 'organizational_unit_name': 'OU', 'country_name': 'C',
    'street_address': 'STREET', 'domain_component': 'DC', 'user_id': 'UID',
}
NAMED_OIDS = [[2, 5, 4, 3], [2, 5, 4, 7], [2, 5, 4, 8], [2, 5, 4, 10], [2, 5, 4, 11],
              [2, 5, 4, 6], [2, 5, 4, 9], [0, 9, 2342, 19200300, 100, 1, 25],
              [0, 9, 2342, 19200300, 100, 1, 1]]


@functools.lru_cache(maxsize=None)
def teletex_safe():
    """Printable ASCII that asn1crypto's T.61 reads as Latin-1 does: the
    TeletexStrings on which the two readings agree."""
    safe = []
    for b in range(0x20, 0x7f):
        try:
            if core.TeletexString.load(bytes([0x14, 1, b])).native == chr(b):
                safe.append(chr(b))
        except UnicodeDecodeError:
            pass
    return tuple(safe)


ASCII_POOL = list('abcXYZ019 #,+"\\<>;=.-') + ['\0', '\n', '\x1b', '\x7f']
WIDE_POOL = ASCII_POOL + ['\u00e9', '\u0085', '\u20ac', '\U0001f511', '\u4e2d']


def random_oid(rng):
    top = rng.choice([0, 1, 2])
    second = rng.randrange(40) if top < 2 else rng.choice([rng.randrange(48), 999, 2**40])
    arcs = [top, second] + [rng.choice([rng.randrange(128), rng.randrange(2**20),
                                        rng.randrange(2**64)]) for _ in range(rng.randrange(4))]
    return arcs


def random_value(rng):
    kind = rng.choice(['utf8', 'printable', 'ia5', 'numeric', 'visible', 'teletex', 'bmp',
                       'universal', 'integer'])
    size = rng.randrange(6)
    if kind == 'integer':
        return tlv(0x02, bytes([rng.randrange(1, 128)]))
    if kind == 'teletex':
        text = ''.join(rng.choice(teletex_safe()) for _ in range(size))
        return tlv(0x14, text.encode('latin-1'))
    pool = WIDE_POOL if kind in ('utf8', 'bmp', 'universal') else ASCII_POOL
    text = ''.join(rng.choice(pool) for _ in range(size))
    tag, codec = {'utf8': (0x0c, 'utf-8'), 'printable': (0x13, 'ascii'),
                  'ia5': (0x16, 'ascii'), 'numeric': (0x12, 'ascii'),
                  'visible': (0x1a, 'ascii'), 'bmp': (0x1e, 'utf-16-be'),
                  'universal': (0x1c, 'utf-32-be')}[kind]
    return tlv(tag, text.encode(codec))


def random_avas(rng):
    """The attributes of one RDN, most often one, sometimes none."""
    avas = b''
    for _ in range(rng.choice([0, 1, 1, 1, 2, 3])):
        arcs = rng.choice(NAMED_OIDS) if rng.random() < 0.8 else random_oid(rng)
        avas += tlv(0x30, tlv(0x06, oid_content(arcs)) + random_value(rng))
    return avas


def random_name(rng):
    return tlv(0x30, b''.join(tlv(0x31, random_avas(rng)) for _ in range(rng.randrange(5))))


class AVA(core.Sequence):
    _fields = [('type', x509.NameType), ('value', core.Any)]


class RDN(core.SetOf):
    _child_spec = AVA


class Name(core.SequenceOf):
    _child_spec = RDN


def is_hex_pair(pair):
    return len(pair) == 2 and all(c in b'0123456789abcdef' for c in pair)


def split_unescaped(s, separator):
    """s split at each separator byte that no backslash escapes."""
    parts, current, i = [], bytearray(), 0
    while i < len(s):
        if s[i:i + 1] == b'\\':
            step = 3 if is_hex_pair(s[i + 1:i + 3]) else 2
            current += s[i:i + step]
            i += step
            continue
        if s[i:i + 1] == separator:
            parts.append(bytes(current))
            current = bytearray()
        else:
            current += s[i:i + 1]
        i += 1
    parts.append(bytes(current))
    return parts


def grammar_problem(value):
    """Why value breaks RFC 4514's grammar of a string, or None."""
    plain = b''
    i = 0
    while i < len(value):
        if value[i:i + 1] == b'\\':
            i += 3 if is_hex_pair(value[i + 1:i + 3]) else 2
            plain += b'e'
            continue
        plain += value[i:i + 1]
        i += 1
    if any(c in b'"+,;<>\\\0' for c in plain):
        return 'a special character not escaped'
    if plain[:1] in (b' ', b'#') or plain[-1:] == b' ':
        return 'a space or # at an end not escaped'
    return None


def unescape(value):
    out, i = bytearray(), 0
    while i < len(value):
        if value[i:i + 1] == b'\\':
            pair = value[i + 1:i + 3]
            if is_hex_pair(pair):
                out.append(int(pair, 16))
                i += 3
            else:
                out += value[i + 1:i + 2]
                i += 2
        else:
            out += value[i:i + 1]
            i += 1
    return bytes(out)


def check_avas(shown, avas, where):
    """The attributes of one RDN as written, against asn1crypto's reading."""
    parts = split_unescaped(shown, b'+') if shown else []
    problems = []
    if len(parts) != len(avas):
        return ['%s: %d attributes written, asn1crypto reads %d' % (where, len(parts), len(avas))]
    for part, ava in zip(parts, avas):
        kind, _, value = part.partition(b'=')
        kind = kind.decode()
        dotted = ava['type'].dotted
        short = SHORT_NAMES.get(ava['type'].native)
        if kind != (short or dotted):
            problems.append('%s: type %s, asn1crypto reads %s (%s)' % (where, kind, dotted, short))
            continue
        parsed = ava['value'].parsed
        is_string = isinstance(parsed, core.AbstractString)
        if value.startswith(b'#'):
            if short and is_string:
                problems.append('%s: a string written as hex: %s' % (where, value))
            if value[1:].decode() != ava['value'].dump().hex():
                problems.append('%s: hex %s, the value is %s' % (where, value,
                                                                  ava['value'].dump().hex()))
            continue
        if not short or not is_string:
            problems.append('%s: %s written as a string' % (where, value))
            continue
        if grammar_problem(value):
            problems.append('%s: %s: %s' % (where, value, grammar_problem(value)))
        if unescape(value).decode('utf-8', errors='replace') != parsed.native:
            problems.append('%s: value %r, asn1crypto reads %r' % (where, unescape(value),
                                                                   parsed.native))
    return problems


def check_name(shown, der, where):
    rdns = list(Name.load(der))
    if shown == b'':
        empty = all(len(rdn) == 0 for rdn in rdns)
        return [] if empty else ['%s: nothing written for a name with attributes' % where]
    pieces = split_unescaped(shown, b',')
    if len(pieces) != len(rdns):
        return ['%s: %d RDNs written, asn1crypto reads %d' % (where, len(pieces), len(rdns))]
    problems = []
    for i, (piece, rdn) in enumerate(zip(pieces, reversed(rdns))):
        problems += check_avas(piece, list(rdn), '%s RDN %d' % (where, i))
    return problems


def random_ipv6(rng):
    if rng.random() < 0.1:
        return bytes(10) + b'\xff\xff' + bytes(rng.randrange(256) for _ in range(4))
    groups = [rng.choice([0, 0, 0, 1, rng.randrange(0x10000)]) for _ in range(8)]
    return b''.join(g.to_bytes(2, 'big') for g in groups)


def random_general_name(rng):
    kind = rng.randrange(9)
    word = ''.join(rng.choice('abc019.-') for _ in range(rng.randrange(1, 12)))
    if kind == 0:
        return tlv(0xa0, tlv(0x06, oid_content(random_oid(rng))) + tlv(0xa0, tlv(0x0c, b'x')))
    if kind in (1, 2):
        return tlv(0x80 | kind, (word + '@example.org' if kind == 1 else word).encode())
    if kind == 6:
        return tlv(0x86, ('http://' + word + '/ca.crl').encode())
    if kind in (3, 5):
        return tlv(0xa0 | kind, tlv(0x80, word.encode()))
    if kind == 4:
        return tlv(0xa4, random_name(rng))
    if kind == 7:
        size = rng.choice([4, 16, 16, 16, 8, 32])
        address = random_ipv6(rng) if size == 16 else bytes(rng.randrange(256)
                                                             for _ in range(size))
        return tlv(0x87, address)
    return tlv(0x88, oid_content(random_oid(rng)))


def expected_ip(address):
    if len(address) == 4:
        return socket.inet_ntop(socket.AF_INET, address)
    if len(address) != 16:
        return '#' + address.hex()
    if address[:12] == bytes(10) + b'\xff\xff':
        return socket.inet_ntop(socket.AF_INET6, address)  # the C library's mapped form
    return ipaddress.IPv6Address(address).compressed


def check_general_name(shown, der, where):
    name = x509.GeneralName.load(der)
    form, _, rest = shown.partition(b':')
    choice = name.name
    expected_form = {'other_name': b'othername', 'rfc822_name': b'email', 'dns_name': b'DNS',
                     'x400_address': b'X400', 'directory_name': b'DirName',
                     'edi_party_name': b'EDI', 'uniform_resource_identifier': b'URI',
                     'ip_address': b'IP', 'registered_id': b'RID'}[choice]
    if form != expected_form:
        return ['%s: %s written for asn1crypto\'s %s' % (where, form, choice)]
    if choice == 'directory_name':
        return check_name(b'' if rest == b'""' else rest, core.load(der).contents, where)
    if choice in ('x400_address', 'edi_party_name'):
        expected = '#' + der.hex()
    elif choice == 'other_name':
        expected = name.chosen['type_id'].dotted
    elif choice == 'registered_id':
        expected = name.chosen.dotted
    elif choice == 'ip_address':
        address = name.chosen.contents
        expected = expected_ip(address)
        peer = name.native if len(address) in (4, 16) else None
        if peer is not None and peer != expected and address[:12] != bytes(12):
            return ['%s: asn1crypto writes %s, the oracle %s' % (where, peer, expected)]
    else:
        expected = name.native
    if rest.decode() != expected:
        return ['%s: %s written, asn1crypto reads %s' % (where, rest.decode(), expected)]
    return []


def check(kind, shown, der, where):
    if kind == 'dn':
        return check_name(shown, der, where)
    if kind == 'gn':
        return check_general_name(shown, der, where)
    if not shown.startswith(b'RDN:'):
        return ['%s: no RDN: form' % where]
    avas = list(RDN.load(b'\x31' + der[1:]))
    rest = shown[4:]
    return check_avas(b'' if rest == b'""' else rest, avas, where)


def main():
    tool = sys.argv[1]
    rng = random.Random(int(sys.argv[2]) if len(sys.argv) > 2 else 4514)
    cases = []
    for i in range(CASES):
        if i % 3 == 0:
            cases.append(('gn', random_general_name(rng)))
        elif i % 3 == 1:
            cases.append(('dn', random_name(rng)))
        else:
            cases.append(('rdn', tlv(0xa1, random_avas(rng))))
    feed = ''.join('%s %s\n' % (kind, der.hex()) for kind, der in cases)
    run = subprocess.run([tool], input=feed.encode(), capture_output=True, check=True)
    lines = run.stdout.split(b'\n')[:-1]
    problems = []
    if len(lines) != len(cases):
        problems.append('%d lines for %d cases' % (len(lines), len(cases)))
    for (kind, der), line in zip(cases, lines):
        where = '%s %s' % (kind, der.hex())
        if not line.startswith(b'ok '):
            problems.append('%s: %s' % (where, line.decode(errors='replace')))
            continue
        shown = line[3:]
        if any(ord(c) < 0x20 or 0x7f <= ord(c) < 0xa0 for c in shown.decode('utf-8')):
            problems.append('%s: a control character written' % where)
        try:
            problems += check(kind, shown, der, where)
        except (ValueError, KeyError) as e:  # what was written cannot be taken apart
            problems.append('%s: %s: %r' % (where, shown, e))
    for problem in problems[:20]:
        print(problem)
    print('%d names compared with asn1crypto, %d disagreements' % (len(cases), len(problems)))
    return 1 if problems else 0


if __name__ == '__main__':
    sys.exit(main())
