// The reader of PEM blocks and DER objects declared in pem.h.
#include "x509/pem.h"

#include <algorithm>
#include <cerrno>
#include <charconv>
#include <cstdint>
#include <cstring>
#include <initializer_list>
#include <new>

#include "der/der.h"
#include "text/text.h"

namespace bitnames::x509 {

namespace {

constexpr std::size_t chunk_size = std::size_t{64} * 1024, first_der_capacity = 4096,
                      max_passed_labels = 8;

// How far into its first line a DER file's start is looked at for text: a
// DER object's octets stop being text within the first few.
constexpr std::size_t line_look = 256;

// The octets a DER object's header is first read from (its tag and length
// fit), the window then doubling until the object is all there.
constexpr std::size_t first_der_look = 16;

// The identifiers a DER object starts with.
constexpr unsigned char sequence_octet = der::octet(der::Tag::sequence),
                        set_octet = der::octet(der::Tag::set);

constexpr std::string_view begin_mark = "-----BEGIN ", end_mark = "-----END ", dashes = "-----";

// Room enough that no message allocates once the reading started: the
// longest is an END line's label that differs, 40 bytes of it and the BEGIN
// line's 64.
constexpr std::size_t message_room = 256;

struct KnownLabel {
    std::string_view label;
    PemLabel kind;
};
constexpr KnownLabel known_labels[] = {
    {"CERTIFICATE", PemLabel::certificate},
    {"X509 CRL", PemLabel::crl},
    {"CERTIFICATE REQUEST", PemLabel::request},
    {"NEW CERTIFICATE REQUEST", PemLabel::request},
    {"PKCS7", PemLabel::pkcs7},
};

std::optional<PemLabel> known_label(std::string_view label) {
    for (const KnownLabel &known : known_labels) {
        // cppcheck-suppress useStlAlgorithm ; the loop says it as plainly
        if (known.label == label) return known.kind;
    }
    return std::nullopt;
}

constexpr int base64_value(int c) {
    if (c >= 'A' && c <= 'Z') return c - 'A';
    if (c >= 'a' && c <= 'z') return c - 'a' + 26;
    if (c >= '0' && c <= '9') return c - '0' + 52;
    if (c == '+') return 62;
    if (c == '/') return 63;
    return -1;
}

// Each byte's digit value, or 0xff: the fast path of read_block looks up
// four at once, in the reader's copy (PemReader::base64_).
constexpr std::array<unsigned char, 256> base64_digits = [] {
    std::array<unsigned char, 256> digits{};
    for (int c = 0; c < 256; c++) {
        const int value = base64_value(c);
        digits[static_cast<std::size_t>(c)] = value < 0 ? 0xff : static_cast<unsigned char>(value);
    }
    return digits;
}();
static_assert(base64_digits['A'] == 0 && base64_digits['/'] == 63 && base64_digits['='] == 0xff);

bool is_blank(int c) { return c == ' ' || c == '\t' || c == '\r' || c == '\v' || c == '\f'; }

bool starts_with(const unsigned char *p, std::size_t n, std::string_view mark) {
    return n >= mark.size() && std::memcmp(p, mark.data(), mark.size()) == 0;
}

// The length of the character at p[0..n), n > 0, and in is_text whether it is
// text: UTF-8, and no control character but tab, CR and LF (C1 controls
// included). A byte sequence that is not UTF-8 is no text, its maximal
// ill-formed part counted as one.
std::size_t text_char(const unsigned char *p, std::size_t n, bool &is_text) {
    if (*p < 0x80) {
        is_text = (*p >= 0x20 && *p != 0x7f) || *p == '\t' || *p == '\r' || *p == '\n';
        return 1;
    }
    const std::span<const unsigned char> s(p, n);
    if (const std::optional<text::Char> c = text::utf8_char(s)) {
        is_text = c->code_point > 0x9f;
        return c->size;
    }
    is_text = false;
    return text::utf8_ill_formed_size(s);
}

// Whether the line from p on, of which n octets are at hand, is text as far
// as it goes there.
bool line_is_text(const unsigned char *p, std::size_t n) {
    for (std::size_t at = 0; at < n && p[at] != '\n';) {
        bool text = false;
        at += text_char(p + at, n - at, text);
        if (!text) return false;
    }
    return true;
}

// Whether a BEGIN line starts at a line's start in p[0..n).
bool holds_begin_line(const unsigned char *p, std::size_t n) {
    const unsigned char *const end = p + n;
    for (const unsigned char *at = p;
         (at = static_cast<const unsigned char *>(
              std::memchr(at, '\n', static_cast<std::size_t>(end - at)))) != nullptr;
         at++) {
        const auto after = static_cast<std::size_t>(end - at);
        if (after > begin_mark.size() && starts_with(at + 1, after - 1, begin_mark)) return true;
    }
    return false;
}

// The phrase of why with its detail, the parts given, in place of its
// "{}", into out, which has the room (message_room) for every phrase here.
void write_phrase(std::string &out, Failure why, std::initializer_list<std::string_view> details) {
    std::string_view rest = phrase(why);
    out.clear();
    for (const std::string_view detail : details) {
        const std::size_t at = rest.find("{}");
        if (at == std::string_view::npos) break;
        out.append(rest.substr(0, at)).append(detail);
        rest.remove_prefix(at + 2);
    }
    out.append(rest);
}

}  // namespace

// ---- the window ----

// Reads a chunk more of the file into the window after what it holds, first
// moving that to its start, and growing the window when the chunk does not
// fit. The reads are whole chunks: stdio passes a read of a multiple of its
// buffer straight to the file, and splits any other into two reads and a
// copy.
void PemReader::read_more() {
    if (eof_) return;
    const std::size_t held = at_hand();
    std::memmove(chunk_.data(), chunk_.data() + chunk_at_, held);
    chunk_at_ = 0;
    chunk_end_ = held;
    if (chunk_.size() - held < chunk_size) {
        const std::size_t capacity = chunk_.empty() ? chunk_size : 2 * chunk_.size();
        if (capacity < chunk_.size() || capacity > chunk_.max_size()) throw std::bad_alloc();
        chunk_.resize(capacity);
    }
    const std::size_t read = std::fread(chunk_.data() + chunk_end_, 1, chunk_size, in_);
    chunk_end_ += read;
    if (read < chunk_size) {
        eof_ = true;
        if (std::ferror(in_) != 0) read_error_ = std::error_code(errno, std::generic_category());
    }
}

// At least n octets at hand, unless the file ends first.
inline void PemReader::ensure(std::size_t n) {
    while (at_hand() < n && !eof_) read_more();
}

// The next byte, or -1 at the end of the file or on a read error.
inline int PemReader::next_byte() {
    if (chunk_at_ == chunk_end_) {
        read_more();
        if (chunk_at_ == chunk_end_) return -1;
    }
    const int c = chunk_[chunk_at_++];
    if (c == '\n') lines_read_++;
    return c;
}

// The byte read next, or -1 as next_byte.
inline int PemReader::peek() {
    ensure(1);
    return at_hand() > 0 ? chunk_[chunk_at_] : -1;
}

// Passes over n octets at hand, counting their line feeds.
inline void PemReader::advance(std::size_t n) {
    const unsigned char *p = chunk_.data() + chunk_at_;
    const unsigned char *const end = p + n;
    while ((p = static_cast<const unsigned char *>(
                std::memchr(p, '\n', static_cast<std::size_t>(end - p)))) != nullptr) {
        lines_read_++;
        p++;
    }
    chunk_at_ += n;
}

inline void PemReader::skip_line() {
    int c = 0;
    while ((c = next_byte()) >= 0 && c != '\n') {
    }
}

// ---- boundary lines ----

// The boundary at the window's position, "-----BEGIN LABEL-----" or
// "-----END LABEL-----" (a label of at most max_pem_label bytes, none a line
// end or NUL), read up to its closing dashes, its label into label; or
// Boundary::none, nothing read.
PemReader::Boundary PemReader::read_boundary(Label &label) {
    ensure(begin_mark.size() + max_pem_label + 1 + dashes.size());
    const unsigned char *const p = chunk_.data() + chunk_at_;
    const std::size_t have = at_hand();
    Boundary kind = Boundary::none;
    std::size_t mark = 0;
    if (starts_with(p, have, begin_mark)) {
        kind = Boundary::begin;
        mark = begin_mark.size();
    } else if (starts_with(p, have, end_mark)) {
        kind = Boundary::end;
        mark = end_mark.size();
    } else {
        return Boundary::none;
    }
    const unsigned char *const l = p + mark;
    const std::size_t after = have - mark;
    for (std::size_t n = 0; n <= max_pem_label && n < after; n++) {
        if (starts_with(l + n, after - n, dashes)) {
            std::memcpy(label.bytes.data(), l, n);
            label.size = n;
            chunk_at_ += mark + n + dashes.size();  // no line feed among them
            return kind;
        }
        if (l[n] == '\n' || l[n] == '\r' || l[n] == '\0') break;
    }
    return Boundary::none;
}

// After a BEGIN line's dashes: blanks, then the line's end. Returns true
// when so; else passes over the rest of the line and returns false.
inline bool PemReader::begin_line_ends() {
    int c = 0;
    while ((c = peek()) >= 0 && is_blank(c)) chunk_at_++;
    if (c < 0) return true;
    skip_line();
    return c == '\n';
}

// Passes over the rest of a block, from a line's start: to its END line
// (of any label; what follows its dashes is text between blocks), or to a
// BEGIN line, which starts the next block, or to the file's end.
void PemReader::skip_block() {
    for (;;) {
        int c = 0;
        while ((c = peek()) >= 0 && is_blank(c)) chunk_at_++;
        if (c < 0) return;
        if (c == '-') {
            const unsigned long boundary_line = lines_read_ + 1;
            Label begun;
            switch (read_boundary(begun)) {
                case Boundary::end: return;
                case Boundary::begin: pending_ = PendingBlock{begun, boundary_line}; return;
                case Boundary::none: break;
            }
        }
        skip_line();
    }
}

void PemReader::note_passed_label(std::string_view label) {
    if (passed_count_ > max_passed_labels) return;
    // each label once: look for it between the separators
    for (std::string_view rest = passed_; !rest.empty();) {
        const std::size_t comma = rest.find(", ");
        if (rest.substr(0, comma) == label) return;
        rest = comma == std::string_view::npos ? std::string_view() : rest.substr(comma + 2);
    }
    if (passed_count_ == max_passed_labels) {
        passed_ += ", ...";
    } else {
        if (passed_count_ > 0) passed_ += ", ";
        passed_ += label;
    }
    passed_count_++;
}

// ---- blocks ----

PemFound PemReader::bad(Failure why, std::initializer_list<std::string_view> details) {
    failure_ = why;
    write_phrase(message_, why, details);
    return PemFound::bad_block;
}

// A block that cannot be read, found inside its body at line: why, and the
// rest of the block passed over.
PemFound PemReader::bad_body(Failure why, unsigned long line, std::string_view what) {
    skip_line();
    char digits[24];
    const auto written = std::to_chars(std::begin(digits), std::end(digits), line);
    const std::string_view number(digits, static_cast<std::size_t>(written.ptr - digits));
    const PemFound found = what.empty() ? bad(why, {number}) : bad(why, {what, number});
    skip_block();
    return found;
}

PemFound PemReader::note(unsigned long line, Failure why) {
    line_ = line;
    failure_ = why;
    write_phrase(message_, why, {});
    return PemFound::note;
}

// Room for length more octets of DER. Inline: the decoding loop asks at
// every line of a block.
inline void PemReader::der_reserve(std::size_t length) {
    if (der_.size() - der_length_ < length) grow_der(length);
}

void PemReader::grow_der(std::size_t length) {
    std::size_t capacity = der_.empty() ? first_der_capacity : der_.size();
    while (capacity - der_length_ < length) {
        if (capacity > der_.max_size() / 2) throw std::bad_alloc();
        capacity *= 2;
    }
    der_.resize(capacity);
}

inline void PemReader::der_append(const unsigned char *bytes, std::size_t length) {
    der_reserve(length);
    if (length > 0) std::memcpy(der_.data() + der_length_, bytes, length);
    der_length_ += length;
}

// Decodes the body of a block whose BEGIN line named label_text_, up to and
// including its END line's dashes; the BEGIN line went on after its own
// dashes when begin_trailed.
PemFound PemReader::read_block(bool begin_trailed) {
    der_length_ = 0;
    unsigned long quantum = 0;
    int digits = 0, padding = 0;
    bool done = false, line_start = true;
    const unsigned char *const base64 = base64_.data();
    for (;;) {
        // The run of base64 digits in the chunk, decoded in place; anything
        // else goes byte by byte below.
        if (padding == 0 && !done && chunk_at_ < chunk_end_) {
            der_reserve((chunk_end_ - chunk_at_) / 4 * 3 + 3);
            const unsigned char *p = chunk_.data() + chunk_at_;
            const unsigned char *const end = chunk_.data() + chunk_end_;
            unsigned char *const first = der_.data();
            unsigned char *out = first + der_length_;
            // Whole quanta four characters a step; a quantum split by a
            // line end is finished by the byte loop after it.
            if (digits == 0) {
                for (; end - p >= 4; p += 4) {
                    const unsigned a = base64[p[0]], b = base64[p[1]], c = base64[p[2]],
                                   d = base64[p[3]];
                    if ((a | b | c | d) > 63) break;
                    const unsigned long q =
                        static_cast<unsigned long>(a) << 18 | b << 12 | c << 6 | d;
                    out[0] = static_cast<unsigned char>(q >> 16);
                    out[1] = static_cast<unsigned char>(q >> 8);
                    out[2] = static_cast<unsigned char>(q);
                    out += 3;
                }
            }
            for (; p < end; p++) {
                const unsigned value = base64[*p];
                if (value > 63) break;
                quantum |= static_cast<unsigned long>(value) << (18 - 6 * digits);
                if (++digits == 4) {
                    out[0] = static_cast<unsigned char>(quantum >> 16);
                    out[1] = static_cast<unsigned char>(quantum >> 8);
                    out[2] = static_cast<unsigned char>(quantum);
                    out += 3;
                    quantum = 0;
                    digits = 0;
                }
            }
            if (p != chunk_.data() + chunk_at_) line_start = false;
            der_length_ = static_cast<std::size_t>(out - first);
            chunk_at_ = static_cast<std::size_t>(p - chunk_.data());
        }
        const unsigned long byte_line = lines_read_ + 1;  // of the byte read next
        const int c = next_byte();
        if (c < 0) {
            if (read_error_) return PemFound::read_error;
            return bad(Failure::no_end_line);
        }
        if (c == '\n') {
            line_start = true;
            continue;
        }
        if (is_blank(c)) continue;
        if (c == '-' && line_start) {
            Label found;
            chunk_at_--;  // the dash, read again as the boundary's
            switch (read_boundary(found)) {
                case Boundary::end: break;
                case Boundary::begin:
                    pending_ = PendingBlock{found, byte_line};
                    return bad(Failure::no_end_line_before_begin);
                case Boundary::none: return bad_body(Failure::dashes_not_end_line, byte_line);
            }
            if (found.view() != label_text_) {
                // at most 40 bytes of the label found, which may be any
                return bad(Failure::end_label_differs, {found.view().substr(0, 40), label_text_});
            }
            if (begin_trailed) return bad(Failure::begin_line_trailed);
            if (digits != 0) return bad(Failure::base64_cut_in_quantum);
            if (der_length_ == 0) return bad(Failure::empty_block);
            return PemFound::object;
        }
        line_start = false;
        if (c == '=') {
            if (digits < 2) return bad_body(Failure::padding_for_digit, byte_line);
            padding++;
        } else {
            const int value = base64_value(c);
            if (value < 0) {
                if (c > 0x20 && c < 0x7f) {
                    const char character = static_cast<char>(c);
                    return bad_body(Failure::not_base64_character, byte_line, {&character, 1});
                }
                static constexpr char hex[] = "0123456789abcdef";
                const char byte[2] = {hex[c >> 4], hex[c & 0x0f]};
                return bad_body(Failure::not_base64_byte, byte_line, {byte, 2});
            }
            if (padding > 0 || done) return bad_body(Failure::base64_after_padding, byte_line);
            quantum |= static_cast<unsigned long>(value) << (18 - 6 * digits);
        }
        if (++digits < 4) continue;
        const unsigned char octets[3] = {static_cast<unsigned char>(quantum >> 16),
                                         static_cast<unsigned char>(quantum >> 8),
                                         static_cast<unsigned char>(quantum)};
        const auto kept = static_cast<std::size_t>(3 - padding);
        for (std::size_t i = kept; i < 3; i++) {
            if (octets[i] != 0) return bad_body(Failure::nonzero_bits_after_octets, byte_line);
        }
        der_append(octets, kept);
        done = padding > 0;
        quantum = 0;
        digits = 0;
    }
}

// The block whose BEGIN line, at `line`, was read up to its dashes: read
// when its label is one the tool reads, else passed over (nothing found).
std::optional<PemFound> PemReader::begin_block(const Label &label, unsigned long line) {
    const bool trailed = !begin_line_ends();
    noted_binary_ = false;
    const std::optional<PemLabel> kind = known_label(label.view());
    if (!kind) {
        note_passed_label(label.view());
        skip_block();
        return std::nullopt;
    }
    label_ = *kind;
    line_ = line;
    label_text_.assign(label.view());
    return read_block(trailed);
}

// ---- DER objects ----

// The octets of the BER element at the window's position, reading on as far
// as it goes; nothing when the file ends first or they are not one.
// Among text, an element that would reach over a BEGIN line is none, so that
// reading on for it stops there, and no block is taken for its content.
std::optional<std::size_t> PemReader::der_extent(bool among_text) {
    std::size_t looked = 0;  // octets looked through for a BEGIN line
    for (std::size_t want = first_der_look;; want = want > SIZE_MAX / 2 ? SIZE_MAX : 2 * want) {
        ensure(want);
        const der::Outcome<der::BerTlv> element = der::read_ber(window());
        // the octets that lie inside the element: all those at hand while
        // it goes on past them
        const std::size_t inside = element ? element->tlv.element.size() : at_hand();
        if (among_text && looked < inside &&
            holds_begin_line(chunk_.data() + chunk_at_ + looked, inside - looked)) {
            return std::nullopt;
        }
        if (element) return inside;
        if (!der::is_cut_short(element.failure()) || at_hand() < want) return std::nullopt;
        looked = inside > begin_mark.size() ? inside - begin_mark.size() : 0;
    }
}

// Whether a DER object may start at the window's position: on a line that
// is not text from there on, a SEQUENCE (or in a DER file a SET too, for
// the caller to refuse) whose header reads. One among text must also be all
// there (whole_der_among_text).
bool PemReader::starts_der(bool sequence) {
    ensure(line_look);
    const unsigned char *p = chunk_.data() + chunk_at_;
    const std::size_t have = at_hand();
    if (have == 0 || (p[0] != sequence_octet && (sequence || p[0] != set_octet)) ||
        line_is_text(p, std::min(have, line_look))) {
        return false;
    }
    const der::Outcome<der::BerTlv> element =
        der::read_ber(window().first(std::min(have, first_der_look)));
    return element || der::is_cut_short(element.failure());
}

// Whether the rest of the file, from the window's position, is one BER
// element, a SEQUENCE or SET, to its last octet: a DER object even when its
// first line is text, as a short one's is ("0\n" opens a SEQUENCE of 10
// octets). The element is read to its end and one octet more at most.
bool PemReader::rest_is_one_element() {
    ensure(1);
    if (at_hand() == 0) return false;
    const unsigned char first = chunk_[chunk_at_];
    if (first != sequence_octet && first != set_octet) return false;
    const std::optional<std::size_t> size = der_extent(false);
    if (!size) return false;
    ensure(*size + 1);
    return at_hand() == *size;
}

// Offers the n octets at the window's position as a DER object; they are
// passed over by the next call, unless rejected.
PemFound PemReader::offer_der(std::size_t n, bool among_text) {
    label_ = PemLabel::der;
    label_text_.clear();
    line_ = among_text ? lines_read_ + 1 : 0;
    der_among_text_ = among_text;
    der_length_ = 0;
    der_append(chunk_.data() + chunk_at_, n);
    der_offered_ = n;
    rejected_ = false;
    return PemFound::object;
}

// The next object of a DER file: all the octets to the file's end when
// they are no BER element, for the caller to say why.
PemFound PemReader::next_der_file_object() {
    std::optional<std::size_t> size = der_extent(false);
    if (!size) {
        ensure(SIZE_MAX);
        size = at_hand();
    }
    if (read_error_) return PemFound::read_error;
    return offer_der(*size, false);
}

// Passes over the DER object offered last: the whole of it, or its first
// octet, to read the rest as text, when it was rejected.
void PemReader::pass_offered() {
    if (der_offered_ == 0) return;
    const bool rejected = rejected_;
    advance(rejected ? 1 : der_offered_);
    der_offered_ = 0;
    if (rejected) return;
    noted_binary_ = false;
    if (in_der_file_) in_der_file_ = der_file_goes_on();
}

// ---- the file ----

void PemReader::start() {
    static constexpr unsigned char byte_order_mark[] = {0xef, 0xbb, 0xbf};
    started_ = true;
    // The window holds two chunks from the first read that keeps octets at
    // hand, and the DER of a block as much: room for both at once, so that
    // neither moves as it grows there.
    base64_ = base64_digits;
    chunk_.reserve(2 * chunk_size);
    chunk_.resize(chunk_size);
    der_.reserve(2 * chunk_size);
    message_.reserve(message_room);
    label_text_.reserve(max_pem_label);
    ensure(line_look);
    empty_ = at_hand() == 0;
    if (at_hand() >= sizeof byte_order_mark &&
        std::memcmp(chunk_.data(), byte_order_mark, sizeof byte_order_mark) == 0) {
        chunk_at_ += sizeof byte_order_mark;
    }
    in_der_file_ = der_file_goes_on();
}

PemFound PemReader::read_next() {
    if (!started_) {
        start();
        if (read_error_) return PemFound::read_error;
    }
    pass_offered();
    for (;;) {
        if (pending_) {
            const PendingBlock pending = *pending_;
            pending_.reset();
            if (const std::optional<PemFound> found = begin_block(pending.label, pending.line)) {
                return *found;
            }
            continue;
        }
        if (in_der_file_) return next_der_file_object();
        const int c = peek();
        if (c < 0) return read_error_ ? PemFound::read_error : PemFound::end;
        const unsigned long at_line = lines_read_ + 1;
        if (c == '-') {
            Label begun;
            switch (read_boundary(begun)) {
                case Boundary::begin:
                    if (const std::optional<PemFound> found = begin_block(begun, at_line)) {
                        return *found;
                    }
                    continue;
                case Boundary::end: return note(at_line, Failure::end_line_without_begin);
                case Boundary::none: break;
            }
        }
        if (c == sequence_octet) {
            if (const std::optional<std::size_t> size = whole_der_among_text()) {
                return offer_der(*size, true);
            }
        }
        ensure(4);
        bool text = false;
        const std::size_t length = text_char(chunk_.data() + chunk_at_, at_hand(), text);
        advance(length);
        if (!text && !noted_binary_) {
            noted_binary_ = true;
            return note(at_line, Failure::not_text_between_blocks);
        }
    }
}

PemFound PemReader::next() {
    if (ended_) return end_;
    PemFound found = PemFound::no_memory;
    try {
        found = read_next();
    } catch (const std::bad_alloc &) {
        // where the reading stood is unknown: it ends here
        found = PemFound::no_memory;
    }
    if (found == PemFound::end || found == PemFound::read_error || found == PemFound::no_memory) {
        ended_ = true;
        end_ = found;
    }
    return found;
}

}  // namespace bitnames::x509
