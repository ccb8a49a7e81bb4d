/*
 * A reader of DER tags and lengths (X.690 8.1 with the rules of 10.1),
 * through which the reading code takes every TLV header from outside
 * octets: the cursor of cursor.h and its tree check, the BIT STRING values of
 * value/, the names of x509/name_string and the DER objects of x509/pem, in a
 * file of them or among text.
 *
 * read checks the header alone: tag and length in their shortest forms, a
 * definite length, and content that lies inside the octets given. What the
 * content means is the caller's to check. read_ber reads the same headers
 * and the forms BER allows a length besides, and says which it met, for a
 * reader that notes them and reads on.
 *
 * Both read from the front of a span and keep nothing: the element read is
 * tlv.element, the first tlv.element.size() octets of the span, and the
 * caller reads on from in.subspan(tlv.element.size()).
 */
#ifndef BITNAMES_READER_DER_H
#define BITNAMES_READER_DER_H

#include <cstddef>
#include <optional>
#include <span>

#include "failure/failure.h"

namespace bitnames::der {

// The identifier octet (class, form and a tag number below 31) of the
// elements the reader reads, as it is written: Tag::sequence is 0x30,
// constructed. Any other octet is a Tag too (context(n), an element read).
enum class Tag : unsigned char {
    end_of_contents = 0x00,
    boolean = 0x01,
    integer = 0x02,
    bit_string = 0x03,
    octet_string = 0x04,
    null = 0x05,
    oid = 0x06,
    utf8_string = 0x0c,
    numeric_string = 0x12,
    printable_string = 0x13,
    t61_string = 0x14,
    ia5_string = 0x16,
    utc_time = 0x17,
    generalized_time = 0x18,
    visible_string = 0x1a,
    universal_string = 0x1c,
    bmp_string = 0x1e,
    external = 0x28,
    embedded_pdv = 0x2b,
    sequence = 0x30,
    set = 0x31,
};

// The bits of an identifier octet: its class, and the constructed form.
inline constexpr unsigned char class_bits = 0xc0;
inline constexpr unsigned char universal_class = 0x00;
inline constexpr unsigned char context_class = 0x80;
inline constexpr unsigned char constructed_bit = 0x20;

constexpr unsigned char octet(Tag tag) { return static_cast<unsigned char>(tag); }
constexpr bool is_constructed(Tag tag) { return (octet(tag) & constructed_bit) != 0; }
constexpr bool is_universal(Tag tag) { return (octet(tag) & class_bits) == universal_class; }

// [n] in the primitive form: an implicit tag on a simple type. n < 31.
constexpr Tag context(unsigned n) { return static_cast<Tag>(context_class | n); }
// [n] in the constructed form: explicit tags, and SEQUENCE or SET types under
// an implicit one. n < 31.
constexpr Tag constructed_context(unsigned n) {
    return static_cast<Tag>(context_class | constructed_bit | n);
}

// Levels of constructed elements that the tree check (cursor.h) walks, and
// of indefinite lengths that read_ber looks through for an end.
inline constexpr std::size_t max_depth = 32;

// The octets of a header: an identifier of tag number 0x1f has the number
// after it in base-128 digits, each but the last with 0x80 set; a first
// length octet above 0x80 counts the length octets after it. A tag number of
// more than max_tag_octets digits is refused: no structure the reader reads
// has one, and it keeps the number in range.
inline constexpr unsigned char high_tag = 0x1f;
inline constexpr unsigned char more_digits = 0x80;
inline constexpr unsigned char long_form = 0x80;
inline constexpr int max_tag_octets = 4;

// An element read: its octets and where its content lies among them.
struct Tlv {
    Tag identifier{};          // the first octet: class, form, and a low tag number
    unsigned long number = 0;  // the tag number, also when it takes more octets
    // every octet of the element: header, content and trailer (the
    // end-of-contents octets 00 00 of an indefinite length, which only
    // read_ber reads)
    std::span<const unsigned char> element;
    std::span<const unsigned char> content;

    std::size_t header_size() const {
        return static_cast<std::size_t>(content.data() - element.data());
    }
    std::size_t trailer_size() const { return element.size() - header_size() - content.size(); }
};

// A value read, or the Failure that says why there is none. Trivially copied
// and free of strings, unlike a Result: the header reader is on every walk's
// hot path.
template <class T>
class [[nodiscard]] Outcome {
  public:
    // implicit, so that a reader returns its value or its failure as it is
    // cppcheck-suppress noExplicitConstructor
    constexpr Outcome(T value) : value_(value), read_(true) {}
    // cppcheck-suppress noExplicitConstructor
    constexpr Outcome(Failure why) : why_(why) {}

    constexpr explicit operator bool() const { return read_; }
    constexpr const T &operator*() const { return value_; }
    constexpr const T *operator->() const { return &value_; }
    // Why there is no value; meaningful only when there is none.
    constexpr Failure failure() const { return why_; }

  private:
    T value_{};
    Failure why_ = Failure::missing_element;
    bool read_ = false;
};

/*
 * The element at the front of `in`, which must hold all of it; or why its
 * header is not DER, or its content goes past the end of `in`: one of the
 * failures of der/ from missing_element to past_end (see is_cut_short).
 * Inline (header.h): every read of a walk goes through it.
 */
Outcome<Tlv> read(std::span<const unsigned char> in);

// An element read as BER, and the BER form its length was in.
struct BerTlv {
    Tlv tlv;
    // ber_long_form, ber_leading_zero or ber_indefinite; none when the header
    // is DER. Both forms of one length are one failure (ber_leading_zero).
    std::optional<Failure> form;
};

/*
 * As read, and also a length in the forms BER has besides DER's (X.690
 * 8.1.3; DER's rule is 10.1): the long form for a length below 128, leading
 * zero octets, and the indefinite form of a constructed element, whose
 * content ends at its end-of-contents octets 00 00, found past the elements
 * nested in it (through max_depth levels of indefinite lengths at most;
 * those elements' own headers are read as here, and left to the caller to
 * note). Its failures are read's but the three of BER's forms, and
 * indefinite_primitive, no_end_of_contents, end_of_contents_with_content and
 * indefinite_too_deep.
 */
Outcome<BerTlv> read_ber(std::span<const unsigned char> in);

/*
 * Whether a failure of read or read_ber says only that the element goes on
 * past the end of the octets given: with more octets after them, the same
 * octets might read.
 */
constexpr bool is_cut_short(Failure why) {
    switch (why) {
        case Failure::missing_element:
        case Failure::tag_cut_short:
        case Failure::missing_length:
        case Failure::length_cut_short:
        case Failure::past_end:
        case Failure::no_end_of_contents: return true;
        default: return false;
    }
}

}  // namespace bitnames::der

#include "der/header.h"

#endif  // BITNAMES_READER_DER_H
