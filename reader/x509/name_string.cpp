// Distinguished and general names as text, declared in name_string.h.
#include "x509/name_string.h"

#include <algorithm>
#include <array>
#include <charconv>
#include <cstring>
#include <iterator>
#include <new>
#include <string_view>

#include "der/der.h"
#include "text/text.h"
#include "x509/display.h"

namespace bitnames::x509 {

namespace {

using der::Tag;
using Octets = std::span<const unsigned char>;

// The context tags read here: a GeneralName's, the [0] around an otherName's
// value, and the [1] of a nameRelativeToCRLIssuer.
namespace tag {
constexpr Tag other_name = der::constructed_context(0), rfc822_name = der::context(1),
              dns_name = der::context(2), x400_address = der::constructed_context(3),
              directory_name = der::constructed_context(4),
              edi_party_name = der::constructed_context(5), uri_name = der::context(6),
              ip_address = der::context(7), registered_id = der::context(8),
              other_name_value = der::constructed_context(0),
              relative_name = der::constructed_context(1);
}  // namespace tag

// RFC 4514 section 3, by the content octets of their OIDs.
struct ShortName {
    std::string_view name;
    std::array<unsigned char, 10> oid;
    std::size_t length;
};
constexpr ShortName short_names[] = {
    {"CN", {0x55, 0x04, 0x03}, 3},
    {"L", {0x55, 0x04, 0x07}, 3},
    {"ST", {0x55, 0x04, 0x08}, 3},
    {"O", {0x55, 0x04, 0x0a}, 3},
    {"OU", {0x55, 0x04, 0x0b}, 3},
    {"C", {0x55, 0x04, 0x06}, 3},
    {"STREET", {0x55, 0x04, 0x09}, 3},
    {"DC", {0x09, 0x92, 0x26, 0x89, 0x93, 0xf2, 0x2c, 0x64, 0x01, 0x19}, 10},
    {"UID", {0x09, 0x92, 0x26, 0x89, 0x93, 0xf2, 0x2c, 0x64, 0x01, 0x01}, 10},
};

std::optional<std::string_view> short_name_of(Octets oid) {
    for (const ShortName &s : short_names) {
        if (s.length == oid.size() && std::memcmp(s.oid.data(), oid.data(), s.length) == 0) {
            return s.name;
        }
    }
    return std::nullopt;
}

using Element = der::Outcome<der::Tlv>;

// The element at the front of in, as read_der_or_ber, whose header DER
// refuses: read as BER.
Element read_ber_element(Octets &in) {
    const der::Outcome<der::BerTlv> ber = der::read_ber(in);
    if (!ber) return ber.failure();
    in = in.subspan(ber->tlv.element.size());
    return ber->tlv;
}

// The element at the front of in, in moves past it: its header read as DER,
// and as BER when DER refuses it, for a name comes from an object whose
// headers were checked, and whose BER forms were noted there (x509.h). DER
// first, inline, as fast as it reads. The element is used where it is
// returned, not copied: its spans are written a word at a time, and a copy
// of a whole span would read them back in one, which the processor cannot
// forward from the words just written.
inline Element read_der_or_ber(Octets &in) {
    Element read = der::read(in);
    if (!read) return read_ber_element(in);
    in = in.subspan(read->element.size());
    return read;
}

// The identifier an element must have, and the failure of one without it.
struct Expected {
    Tag identifier;     // cppcheck-suppress unusedStructMember
    Failure otherwise;  // cppcheck-suppress unusedStructMember
};

// The one element that der must be, with the identifier expected when one
// is; after is the failure of octets after the element.
Element take_whole(Octets der, std::optional<Expected> expected, Failure after) {
    Element element = read_der_or_ber(der);
    if (!element) return element;
    if (expected && element->identifier != expected->identifier) return expected->otherwise;
    if (!der.empty()) return after;
    return element;
}

// How the octets of a string type stand for characters.
enum class Encoding : unsigned char { not_a_string, utf8, latin1, utf16be, utf32be };

Encoding encoding_of(Tag identifier) {
    switch (identifier) {
        case Tag::utf8_string:
        case Tag::printable_string:
        case Tag::ia5_string:
        case Tag::numeric_string:
        case Tag::visible_string: return Encoding::utf8;
        case Tag::t61_string: return Encoding::latin1;
        case Tag::bmp_string: return Encoding::utf16be;
        case Tag::universal_string: return Encoding::utf32be;
        default: return Encoding::not_a_string;
    }
}

// The character at the front of s, which is not empty; or nothing when the
// octets there are no character, with the size of the part that is not in
// bad.
std::optional<text::Char> next_char(Encoding e, Octets s, std::size_t &bad) {
    bad = s.size();
    switch (e) {
        case Encoding::utf8: {
            const std::optional<text::Char> c = text::utf8_char(s);
            if (!c) bad = text::utf8_ill_formed_size(s);
            return c;
        }
        case Encoding::latin1: return text::Char{s[0], 1};
        case Encoding::utf16be: return text::utf16_char(s);
        case Encoding::utf32be: return text::utf32_char(s);
        case Encoding::not_a_string: break;
    }
    return std::nullopt;
}

bool is_well_formed(Encoding e, Octets s) {
    for (std::size_t i = 0; i < s.size();) {
        std::size_t bad = 0;
        const std::optional<text::Char> c = next_char(e, s.subspan(i), bad);
        if (!c) return false;
        i += c->size;
    }
    return true;
}

bool is_control(char32_t c) { return c < 0x20 || (c >= 0x7f && c < 0xa0); }

// Whether RFC 4514 2.4 puts a backslash before the character.
bool needs_backslash(char32_t c, bool first, bool last) {
    return c == '"' || c == '+' || c == ',' || c == ';' || c == '<' || c == '>' || c == '\\' ||
           (c == ' ' && (first || last)) || (c == '#' && first);
}

Octets octets_of(std::string_view s) {
    return {reinterpret_cast<const unsigned char *>(s.data()), s.size()};
}

std::string_view chars_of(Octets s) { return {reinterpret_cast<const char *>(s.data()), s.size()}; }

constexpr char hex_digits[] = "0123456789abcdef";

// The text of a name into out, or nothing for a check (out null), which
// reads all that a writer reads and passes over the work of output.
class NameText {
  public:
    explicit NameText(std::string *out) : out_(out) {}

    std::optional<Failure> name(Octets der);
    std::optional<Failure> general_name(Octets der);
    std::optional<Failure> relative_name(Octets der);

  private:
    // Whether anything is written: not for a check. Where it is true, out_
    // is set, which the analyser does not follow.
    bool writes() const { return out_ != nullptr; }
    std::size_t size() const { return writes() ? out_->size() : 0; }
    void put(std::string_view s) {
        if (writes()) out_->append(s);  // NOLINT(clang-analyzer-core.NonNullParamChecker)
    }
    void put(char c) { put(std::string_view(&c, 1)); }
    void put_hex(Octets octets) {
        if (writes()) write_hex(octets, [this](std::string_view run) { out_->append(run); });
    }
    std::optional<Failure> put_oid(Octets oid) {
        return write_dotted_oid(oid, [this](std::string_view piece) { put(piece); });
    }
    void put_decimal(unsigned number);
    void put_dotted_quad(Octets a);
    void put_hex_pairs(Octets octets);
    void put_value_char(char32_t c, bool first, bool last);
    void put_utf8_value(Octets s);
    bool put_string_value(const der::Tlv &value);
    std::optional<Failure> attribute(Octets &in);
    std::optional<Failure> rdn(Octets avas);
    void put_last_first(std::size_t start);
    void put_ia5(Octets s);
    void put_ipv6(Octets a);
    void put_ip(Octets a);
    std::optional<Failure> other_name(const der::Tlv &name);

    std::string *out_;
};

// Octets as RFC 4514's hex pairs, \xx each.
void NameText::put_hex_pairs(Octets octets) {
    for (const unsigned char octet : octets) {
        const char pair[3] = {'\\', hex_digits[octet >> 4], hex_digits[octet & 0x0f]};
        put(std::string_view(pair, 3));
    }
}

// One character of a value, escaped as RFC 4514 2.4 asks and so that no
// control character reaches a terminal.
void NameText::put_value_char(char32_t c, bool first, bool last) {
    std::string utf8;  // four octets at most, held in the string itself
    text::append_utf8(utf8, c);
    if (is_control(c)) {
        put_hex_pairs(octets_of(utf8));
        return;
    }
    if (needs_backslash(c, first, last)) put('\\');
    put(utf8);
}

// A value read as UTF-8: the octets of the characters that need no escape
// are appended a run at a time, as they are, the others one by one.
void NameText::put_utf8_value(Octets s) {
    const std::size_t length = s.size();
    std::size_t run = 0;  // where the octets not yet appended start
    for (std::size_t i = 0; i < length;) {
        char32_t c = s[i];
        std::size_t taken = 1, bad = 1;
        if (c >= 0x80) {
            const std::optional<text::Char> read = text::utf8_char(s.subspan(i));
            taken = read ? read->size : 0;
            if (read) c = read->code_point;
            if (!read) bad = text::utf8_ill_formed_size(s.subspan(i));
        }
        if (taken != 0 && !is_control(c) && !needs_backslash(c, i == 0, i + taken == length)) {
            i += taken;
            continue;
        }
        put(chars_of(s.subspan(run, i - run)));
        if (taken == 0) {
            put_hex_pairs(s.subspan(i, bad));
            taken = bad;
        } else {
            put_value_char(c, i == 0, i + taken == length);
        }
        i += taken;
        run = i;
    }
    put(chars_of(s.subspan(run)));
}

// The value of a named type as a string; false when it is none, and then
// nothing was appended.
bool NameText::put_string_value(const der::Tlv &value) {
    const Encoding e = encoding_of(value.identifier);
    const Octets s = value.content;
    if (e == Encoding::not_a_string) return false;
    if ((e == Encoding::utf16be || e == Encoding::utf32be) && !is_well_formed(e, s)) return false;
    if (e == Encoding::utf8) {
        put_utf8_value(s);
        return true;
    }
    for (std::size_t i = 0; i < s.size();) {
        std::size_t bad = 0;
        const std::optional<text::Char> c = next_char(e, s.subspan(i), bad);
        if (!c) {
            put_hex_pairs(s.subspan(i, bad));
            i += bad;
            continue;
        }
        put_value_char(c->code_point, i == 0, i + c->size == s.size());
        i += c->size;
    }
    return true;
}

// AttributeTypeAndValue ::= SEQUENCE { type OBJECT IDENTIFIER, value ANY },
// at the front of in, as TYPE=VALUE.
std::optional<Failure> NameText::attribute(Octets &in) {
    const Element attribute = read_der_or_ber(in);
    if (!attribute) return attribute.failure();
    if (attribute->identifier != Tag::sequence) return Failure::attribute_not_sequence;
    Octets p = attribute->content;
    if (p.empty()) return Failure::attribute_without_type;
    const Element type = read_der_or_ber(p);
    if (!type) return type.failure();
    if (type->identifier != Tag::oid) return Failure::attribute_type_not_oid;
    if (p.empty()) return Failure::attribute_without_value;
    const Element value = read_der_or_ber(p);
    if (!value) return value.failure();
    if (!p.empty()) return Failure::attribute_with_more;
    const std::optional<std::string_view> known = short_name_of(type->content);
    if (!known) {
        if (const std::optional<Failure> why = put_oid(type->content)) return why;
    }
    if (!writes()) return std::nullopt;  // a check: a value is written whatever it holds
    if (known) put(*known);
    put('=');
    if (known && put_string_value(*value)) return std::nullopt;
    put('#');
    put_hex(value->element);
    return std::nullopt;
}

// RelativeDistinguishedName ::= SET SIZE (1..MAX) OF AttributeTypeAndValue:
// the attributes, avas, joined by '+'.
std::optional<Failure> NameText::rdn(Octets avas) {
    for (Octets at = avas; !at.empty();) {
        if (at.data() != avas.data()) put('+');
        if (const std::optional<Failure> why = attribute(at)) return why;
    }
    return std::nullopt;
}

// The RDNs were written first to last with a NUL after each but the last,
// a byte no written value holds. Reversing the whole and then each piece
// puts them last first without a second pass over the DER or a list of
// where each RDN starts.
void NameText::put_last_first(std::size_t start) {
    if (!writes()) return;
    char *piece = out_->data() + start, *const end = out_->data() + out_->size();
    std::reverse(piece, end);
    for (char *p = piece;; p++) {
        if (p != end && *p != '\0') continue;
        std::reverse(piece, p);
        if (p == end) break;
        *p = ',';
        piece = p + 1;
    }
}

// The RDNs of a name that are written last first from where each starts;
// a name of more is written first to last and turned around.
constexpr std::size_t rdns_kept = 16;

// Name ::= SEQUENCE OF RelativeDistinguishedName (RDNSequence), last first.
std::optional<Failure> NameText::name(Octets der) {
    const Element name = take_whole(der, Expected{Tag::sequence, Failure::name_not_sequence},
                                    Failure::bytes_after_name);
    if (!name) return name.failure();
    // where each RDN starts, left uninitialised: set as each is read
    std::array<std::size_t, rdns_kept> rdns;  // NOLINT(cppcoreguidelines-pro-type-member-init)
    Octets p = name->content;
    std::size_t count = 0;
    // a check writes nothing, and reads the RDNs in order below
    while (writes() && !p.empty() && count < rdns_kept) {
        rdns[count++] = name->content.size() - p.size();
        if (const Element rdn_element = read_der_or_ber(p); !rdn_element) {
            return rdn_element.failure();
        }
    }
    if (writes() && p.empty()) {
        while (count-- > 0) {
            Octets at = name->content.subspan(rdns[count]);
            const Element rdn_element = read_der_or_ber(at);  // read above
            if (rdn_element->identifier != Tag::set) return Failure::rdn_not_set;
            if (const std::optional<Failure> why = rdn(rdn_element->content)) return why;
            if (count > 0) put(',');
        }
        return std::nullopt;
    }
    const std::size_t start = size();
    for (p = name->content; !p.empty();) {
        if (p.data() != name->content.data()) put('\0');
        const Element rdn_element = read_der_or_ber(p);
        if (!rdn_element) return rdn_element.failure();
        if (rdn_element->identifier != Tag::set) return Failure::rdn_not_set;
        if (const std::optional<Failure> why = rdn(rdn_element->content)) return why;
    }
    put_last_first(start);
    return std::nullopt;
}

// Octets of an IA5String, safe for a terminal.
void NameText::put_ia5(Octets s) {
    if (!writes()) return;
    for (const unsigned char octet : s) {
        if (octet == '\\') {
            put("\\\\");
        } else if (octet >= 0x20 && octet < 0x7f) {
            put(static_cast<char>(octet));
        } else {
            const char escaped[4] = {'\\', 'x', hex_digits[octet >> 4], hex_digits[octet & 0x0f]};
            put(std::string_view(escaped, 4));
        }
    }
}

void NameText::put_decimal(unsigned number) {
    char digits[10];
    const auto written = std::to_chars(std::begin(digits), std::end(digits), number);
    put(std::string_view(digits, static_cast<std::size_t>(written.ptr - digits)));
}

void NameText::put_dotted_quad(Octets a) {
    for (std::size_t i = 0; i < 4; i++) {
        if (i > 0) put('.');
        put_decimal(a[i]);
    }
}

void NameText::put_ipv6(Octets a) {
    static constexpr unsigned char mapped[12] = {0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0xff, 0xff};
    if (std::ranges::equal(a.first(12), mapped)) {
        put("::ffff:");
        put_dotted_quad(a.subspan(12));
        return;
    }
    unsigned group[8];
    for (std::size_t i = 0; i < 8; i++)
        group[i] = static_cast<unsigned>(a[2 * i] << 8 | a[2 * i + 1]);
    int best = -1, best_length = 1;  // a single zero group stays 0
    for (int i = 0; i < 8;) {
        int j = i;
        while (j < 8 && group[j] == 0) j++;
        if (j - i > best_length) best = i, best_length = j - i;
        i = j > i ? j : i + 1;
    }
    for (int i = 0; i < 8; i++) {
        if (i == best) {
            put("::");
            i += best_length - 1;
            continue;
        }
        const bool after_gap = best >= 0 && i == best + best_length;
        if (i != 0 && !after_gap) put(':');
        char digits[4];
        const auto written = std::to_chars(std::begin(digits), std::end(digits), group[i], 16);
        put(std::string_view(digits, static_cast<std::size_t>(written.ptr - digits)));
    }
}

void NameText::put_ip(Octets a) {
    if (!writes()) return;
    if (a.size() == 4) {
        put_dotted_quad(a);
    } else if (a.size() == 16) {
        put_ipv6(a);
    } else {
        put('#');
        put_hex(a);
    }
}

// OtherName ::= SEQUENCE { type-id OBJECT IDENTIFIER, value [0] EXPLICIT ANY }
// (implicitly [0] in GeneralName): its type-id, then its [0] value and
// nothing more.
std::optional<Failure> NameText::other_name(const der::Tlv &name) {
    Octets p = name.content;
    if (p.empty()) return Failure::other_name_without_type;
    const Element type = read_der_or_ber(p);
    if (!type) return type.failure();
    if (type->identifier != Tag::oid) return Failure::other_name_type_not_oid;
    if (p.empty()) return Failure::other_name_without_value;
    const Element value = read_der_or_ber(p);
    if (!value) return value.failure();
    if (value->identifier != tag::other_name_value) return Failure::other_name_value_not_0;
    if (!p.empty()) return Failure::other_name_with_more;
    put("othername:");
    return put_oid(type->content);
}

// GeneralName ::= CHOICE { otherName [0], rfc822Name [1], dNSName [2],
//     x400Address [3], directoryName [4], ediPartyName [5],
//     uniformResourceIdentifier [6], iPAddress [7], registeredID [8] }
std::optional<Failure> NameText::general_name(Octets der) {
    const Element element = take_whole(der, std::nullopt, Failure::bytes_after_general_name);
    if (!element) return element.failure();
    const der::Tlv &choice = *element;
    switch (der::octet(choice.identifier)) {
        case der::octet(tag::other_name): return other_name(choice);
        case der::octet(tag::rfc822_name): put("email:"); break;
        case der::octet(tag::dns_name): put("DNS:"); break;
        case der::octet(tag::uri_name): put("URI:"); break;
        case der::octet(tag::x400_address):
        case der::octet(tag::edi_party_name):
            put(choice.identifier == tag::x400_address ? "X400:#" : "EDI:#");
            put_hex(der);
            return std::nullopt;
        case der::octet(tag::directory_name): {
            put("DirName:");
            const std::size_t before = size();
            const std::optional<Failure> why = this->name(choice.content);
            if (!why && size() == before) put("\"\"");
            return why;
        }
        case der::octet(tag::ip_address):
            put("IP:");
            put_ip(choice.content);
            return std::nullopt;
        case der::octet(tag::registered_id): put("RID:"); return put_oid(choice.content);
        default: return Failure::general_name_unknown_form;
    }
    put_ia5(choice.content);
    return std::nullopt;
}

// DistributionPointName's nameRelativeToCRLIssuer [1]
// RelativeDistinguishedName.
std::optional<Failure> NameText::relative_name(Octets der) {
    const Element element =
        take_whole(der, Expected{tag::relative_name, Failure::relative_name_not_1},
                   Failure::bytes_after_relative_name);
    if (!element) return element.failure();
    put("RDN:");
    const std::size_t before = size();
    const std::optional<Failure> why = rdn(element->content);
    if (!why && size() == before) put("\"\"");
    return why;
}

// Runs a writer on out, which keeps no part of a name that failed, nor of
// one that memory ran out in.
template <class Write>
std::optional<Failure> append_whole(std::string &out, Write write) {
    const std::size_t start = out.size();
    NameText text(&out);
    std::optional<Failure> why;
    try {
        why = write(text);
    } catch (const std::bad_alloc &) {
        out.resize(start);
        throw;
    }
    if (why) out.resize(start);
    return why;
}

}  // namespace

std::optional<Failure> append_distinguished_name(std::string &out, Octets der) {
    return append_whole(out, [der](NameText &text) { return text.name(der); });
}

std::optional<Failure> append_general_name(std::string &out, Octets der) {
    return append_whole(out, [der](NameText &text) { return text.general_name(der); });
}

std::optional<Failure> append_relative_name(std::string &out, Octets der) {
    return append_whole(out, [der](NameText &text) { return text.relative_name(der); });
}

std::optional<Failure> check_distinguished_name(Octets der) { return NameText(nullptr).name(der); }

std::optional<Failure> check_general_name(Octets der) {
    return NameText(nullptr).general_name(der);
}

std::optional<Failure> check_relative_name(Octets der) {
    return NameText(nullptr).relative_name(der);
}

std::optional<Octets> take_general_name(Octets &names) {
    if (names.empty()) return std::nullopt;
    const Element name = read_der_or_ber(names);
    if (!name) return std::nullopt;
    return name->element;
}

}  // namespace bitnames::x509
