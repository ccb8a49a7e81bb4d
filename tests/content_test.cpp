// The tool's decoding of values, function by function: each row says the
// rule it checks.

#include <algorithm>
#include <cstring>
#include <memory>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "der_builder.h"
#include "value/content.h"

namespace {

using bitnames::value::Encoding;
using bitnames::value::Form;
using Bytes = std::vector<unsigned char>;

// The octets arrive in a std::string that may hold zero octets, so they are copied by its
// iterators, which go by length and do not stop at a NUL.
Bytes bytes_of(const std::string &hex) {
    const std::string octets = der_builder::hex(hex);
    return {octets.begin(), octets.end()};
}

// A DER header of tag for length octets, then that many octets of fill.
Bytes element(unsigned char tag, size_t length, unsigned char fill = 0) {
    // The length is that of the content alone. The result is longer by the header: 2 octets up to
    // a length of 127, 3 up to 255, and 4 at 256, which the rows for unwrap_der rely on.
    const std::string der = der_builder::tlv(tag, std::string(length, static_cast<char>(fill)));
    return {der.begin(), der.end()};
}

// Blanks may stand around the value and separators between octets, but not between the two digits
// of one octet. A leading 0x is skipped once, so in "0x0x05" the second 0 is a digit and the x
// after it is refused. The message names the first bad byte: for c3 a9 that is c3.
TEST(ReadHex, TextAsPeopleCopyIt) {
    const struct {
        const char *rule;
        // A std::string and not a C string, because one row holds a NUL in the middle: its length
        // of 5 is given explicitly, or the text would end after "05".
        std::string text;
        const char *octets;  // hex of what is read; nullptr when refused
        // Empty by default so that rows which are accepted can leave it out; it is compared when
        // octets is nullptr.
        const char *why = "";
    } cases[] = {
        {"two digits an octet", "05a0", "05a0"},
        {"either case", "05A0", "05a0"},
        {"0x leads", "0x05a0", "05a0"},
        {"0X leads", "0X05a0", "05a0"},
        {"blanks around the value", " \t05a0 \t", "05a0"},
        {"blanks before 0x", "  0x05a0", "05a0"},
        {"spaces between octets", "05 a0", "05a0"},
        {"colons between octets", "05:a0", "05a0"},
        {"tabs between octets", "05\ta0", "05a0"},
        {"a separator splits an octet", "0 5a0", nullptr, "a separator splits an octet"},
        {"an odd count", "5a0", nullptr, "an odd number of hex digits"},
        {"nothing", "", nullptr, "no hex digits"},
        {"blanks only", "  ", nullptr, "no hex digits"},
        {"0x alone", "0x", nullptr, "no hex digits"},
        {"a lone zero, where 0x could start", "0", nullptr, "an odd number of hex digits"},
        {"a zero after blanks", "  0", nullptr, "an odd number of hex digits"},
        {"0x after a digit", "050x", nullptr, "'x' is not a hex digit"},
        {"two 0x", "0x0x05", nullptr, "'x' is not a hex digit"},
        {"a letter past f", "05g0", nullptr, "'g' is not a hex digit"},
        {"a NUL inside", std::string("05\0a0", 5), nullptr, "'\\x00' is not a hex digit"},
        {"a control byte, escaped", "05\x1b", nullptr, "'\\x1b' is not a hex digit"},
        {"DEL, escaped", "05\x7f", nullptr, "'\\x7f' is not a hex digit"},
        {"the last printable byte as it is", "05~", nullptr, "'~' is not a hex digit"},
        {"the first printable byte as it is", "05!", nullptr, "'!' is not a hex digit"},
        {"a backslash, escaped", "05\\", nullptr, "'\\x5c' is not a hex digit"},
        {"a byte above ASCII, escaped", "05\xc3\xa9", nullptr, "'\\xc3' is not a hex digit"},
        {"a carriage return is no blank", "05a0\r", nullptr, "'\\x0d' is not a hex digit"},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.rule);
        // The text alone in a block of its length, no NUL after it: a read
        // past its end is caught under ASan and valgrind.
        const auto text = std::make_unique<char[]>(c.text.size());
        std::copy(c.text.begin(), c.text.end(), text.get());
        // Two digits make an octet, so half the text's length is enough room for what it can hold.
        // The fill of 0xee makes an octet that was never written differ from the zero a row might
        // expect.
        std::vector<unsigned char> octets(c.text.size() / 2 + 1, 0xee);
        const auto read = bitnames::value::read_hex({text.get(), c.text.size()}, octets);
        if (c.octets == nullptr) {
            // ASSERT leaves the whole test at the first failure, so the rows after it do not run.
            // It is needed here because the next line asks for the problem, which a successful
            // read does not have.
            ASSERT_FALSE(read);
            EXPECT_EQ(read.problem().message(), c.why);
            continue;
        }
        ASSERT_TRUE(read) << read.problem().message();
        // What is returned is a view of the caller's buffer, starting at its first octet, and not
        // storage of its own. It is therefore valid just as long as octets is.
        EXPECT_EQ(read->data(), octets.data());
        EXPECT_EQ(Bytes(read->begin(), read->end()), bytes_of(c.octets));
    }
}

// Accepts a BIT STRING, or one OCTET STRING around it, and gives the content after the headers. In
// 04 04 03 02 05 a0 that skips 4 octets and leaves 05 a0. The wrapping is opened once: an OCTET
// STRING inside another is refused. The content itself is not judged here, which is why the long
// rows can be filled with zeros.
TEST(UnwrapDer, TheEncodingOrTheExtensionsOctetString) {
    const struct {
        const char *rule;
        Bytes der;
        // Also tells where the content must start. It is 0 in the rows that are refused, where it
        // is not looked at.
        size_t header;      // octets before the content, when accepted
        const char *error;  // nullptr when accepted
    } cases[] = {
        {"a BIT STRING", bytes_of("030205a0"), 2, nullptr},
        {"an OCTET STRING holding one", bytes_of("0404030205a0"), 4, nullptr},
        {"length 127, short form", element(0x03, 127), 2, nullptr},
        {"length 128, long form", element(0x03, 128), 3, nullptr},
        {"length 255, one length octet", element(0x03, 255), 3, nullptr},
        {"length 256, two length octets", element(0x03, 256), 4, nullptr},
        {"127 in the long form",
         [] {
             // Built by hand because element() gives 127 its short form. The 3 header octets and
             // 127 of content agree with the length stated, so the form of the length is the one
             // thing wrong.
             Bytes b{0x03, 0x81, 0x7f};
             b.resize(3 + 127);
             return b;
         }(),
         0, "a length below 128 in the long form"},
        {"a cut-short long length", bytes_of("0382"), 0, "the length is cut short"},
        {"a long length cut short by one", bytes_of("038201"), 0, "the length is cut short"},
        {"a leading zero length octet", bytes_of("0382000205a0"), 0,
         "a length with a leading zero octet"},
        {"indefinite", bytes_of("038005a00000"), 0, "an indefinite length"},
        {"length one too long", bytes_of("030305a0"), 0, "a length past the end of what holds it"},
        {"length one too short", bytes_of("030105a0"), 0, "the length says 1 octet but 2 follow"},
        {"octets after it", bytes_of("030205a000"), 0, "the length says 2 octets but 3 follow"},
        {"one octet after nothing", bytes_of("030005"), 0,
         "the length says 0 octets but 1 follows"},
        {"no length", bytes_of("03"), 0, "the length is missing"},
        {"nothing", Bytes{}, 0, "an element is missing"},
        {"another tag", bytes_of("020205a0"), 0, "tag 02, not a BIT STRING (03)"},
        {"constructed", bytes_of("230205a0"), 0,
         "a constructed BIT STRING, which DER does not allow"},
        {"an OCTET STRING of something else", bytes_of("0404020205a0"), 0,
         "the OCTET STRING holds tag 02, not a BIT STRING (03)"},
        {"an OCTET STRING with more after", bytes_of("0405030205a000"), 0,
         "in the OCTET STRING: 1 octet after the BIT STRING"},
        {"an OCTET STRING with two more after", bytes_of("0406030205a00000"), 0,
         "in the OCTET STRING: 2 octets after the BIT STRING"},
        {"an OCTET STRING cut short inside", bytes_of("0403030205"), 0,
         "in the OCTET STRING: a length past the end of what holds it"},
        {"an OCTET STRING of an OCTET STRING", bytes_of("04060404030205a0"), 0,
         "the OCTET STRING holds tag 04, not a BIT STRING (03)"},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.rule);
        const auto content = bitnames::value::unwrap_der(c.der);
        if (c.error != nullptr) {
            ASSERT_FALSE(content);
            EXPECT_EQ(content.problem().message(), c.error);
            continue;
        }
        ASSERT_TRUE(content) << content.problem().message();
        // The content must be a view into the input, from just after the headers to the very end;
        // a copy with equal octets would fail. The view must not outlive c.der.
        EXPECT_EQ(content->data(), c.der.data() + c.header);
        EXPECT_EQ(content->size(), c.der.size() - c.header);
    }
}

// The first octet of the content says how many low bits of the last octet are unused. Those must
// be zero even when not strict: 07 81 fails because the low 7 bits of 81 are 0000001. Strict
// reading also wants the shortest form: 80 ends in 7 zero bits, so 06 80 is refused and 07 80 is
// accepted.
TEST(ContentBits, UnusedBitsPaddingAndTheStrictRules) {
    const struct {
        const char *rule;
        const char *content;
        // The two columns differ just where the content is readable but not minimal. Where the
        // content is malformed, both hold the same message.
        const char *lenient;  // why it is refused, or nullptr when accepted
        const char *strict;
    } cases[] = {
        {"no bits", "00", nullptr, nullptr},
        {"one bit, minimal", "0780", nullptr, nullptr},
        {"nine bits, minimal", "07ff80", nullptr, nullptr},
        {"no bits but a zero octet", "0000", nullptr,
         "a trailing zero octet, which DER leaves out"},
        {"a trailing zero octet", "070600", nullptr, "a trailing zero octet, which DER leaves out"},
        {"fewer unused bits than trailing zeros", "0680", nullptr, "6 unused bits where DER has 7"},
        {"no unused bits, a trailing zero bit", "0002", nullptr, "0 unused bits where DER has 1"},
        {"empty", "", "empty: no unused-bits octet", "empty: no unused-bits octet"},
        {"8 unused bits", "08ff", "8 unused bits (at most 7)", "8 unused bits (at most 7)"},
        {"unused bits without octets", "05", "5 unused bits but no bit octets",
         "5 unused bits but no bit octets"},
        {"one unused bit without octets", "01", "1 unused bit but no bit octets",
         "1 unused bit but no bit octets"},
        {"one unused bit, two trailing zeros", "0104", nullptr, "1 unused bit where DER has 2"},
        {"padding not zero", "0781", "the 7 unused bits are not zero",
         "the 7 unused bits are not zero"},
        {"padding of the last octet only", "018001", "the 1 unused bit is not zero",
         "the 1 unused bit is not zero"},
    };
    for (const auto &c : cases) {
        for (const bool strict : {false, true}) {
            SCOPED_TRACE(std::string(c.rule) + (strict ? ", strict" : ""));
            const Bytes content = bytes_of(c.content);
            const char *expected = strict ? c.strict : c.lenient;
            // A minimum of 0 bits means that no size rule applies, so strict reading here checks
            // the named-bit rule alone.
            const auto bits = bitnames::value::content_bits(content, {strict, 0});
            if (expected != nullptr) {
                ASSERT_FALSE(bits);
                EXPECT_EQ(bits.problem().message(), expected);
                continue;
            }
            ASSERT_TRUE(bits) << bits.problem().message();
            // The view starts after the unused-bits octet and runs to the end of the content.
            // Lenient reading trims nothing: 07 06 00 gives the two octets 06 00. For the content
            // 00 the view is empty.
            EXPECT_EQ(bits->data(), content.data() + 1);
            EXPECT_EQ(bits->size(), content.size() - 1);
        }
    }
}

// The size rule of a type with a minimum bit count: at least that many bits,
// and no trailing zero bit past them, when strict.
TEST(ContentBits, SizeRuleOfAMinimumBitCount) {
    // The number of bits is 8 times the bit octets, less the unused ones: 07 00 00 00 00 80 has 5
    // * 8 - 7 = 33. Zero bits within the minimum are required and not padding to be trimmed, so 00
    // 40 00 00 00 is right for 32. Past the minimum the last bit must be set: with a minimum of 5,
    // 02 04 ends in bit 5 set and passes, while 02 08 ends in bit 5 clear and is refused.
    const struct {
        const char *rule;
        size_t min_bits;
        const char *content;
        const char *strict;  // why it is refused, or nullptr when accepted
    } cases[] = {
        {"32 bits, one set", 32, "0040000000", nullptr},
        {"32 bits, none set", 32, "0000000000", nullptr},
        {"32 bits, the last set", 32, "0000000001", nullptr},
        {"33 bits, the last set", 32, "070000000080", nullptr},
        {"39 bits, the last set", 32, "0100000000fe", nullptr},
        {"1 bit", 32, "0780", "1 bit where the type has at least 32"},
        {"24 bits", 32, "00400000", "24 bits where the type has at least 32"},
        {"31 bits", 32, "0100000002", "31 bits where the type has at least 32"},
        {"no bits", 32, "00", "0 bits where the type has at least 32"},
        {"a trailing zero octet past 32", 32, "004000000000",
         "trailing zero bits past the type's first 32, which DER leaves out"},
        {"33 bits, the last zero", 32, "070000000000",
         "trailing zero bits past the type's first 32, which DER leaves out"},
        {"5 bits, none set", 5, "0300", nullptr},
        {"5 bits, the last set", 5, "0308", nullptr},
        {"6 bits, the last set", 5, "0204", nullptr},
        {"4 bits", 5, "0410", "4 bits where the type has at least 5"},
        {"6 bits, the last zero", 5, "0208",
         "trailing zero bits past the type's first 5, which DER leaves out"},
        {"no minimum: DER's rule", 0, "0000", "a trailing zero octet, which DER leaves out"},
    };
    for (const auto &c : cases) {
        for (const bool strict : {false, true}) {
            SCOPED_TRACE(std::string(c.rule) + (strict ? ", strict" : ""));
            const Bytes content = bytes_of(c.content);
            // When not strict, the size rule is not applied at all, so the same rows must be
            // accepted whether they are too short or too long.
            const char *expected = strict ? c.strict : nullptr;
            const auto bits = bitnames::value::content_bits(content, {strict, c.min_bits});
            if (expected != nullptr) {
                ASSERT_FALSE(bits);
                EXPECT_EQ(bits.problem().message(), expected);
                continue;
            }
            ASSERT_TRUE(bits) << bits.problem().message();
            EXPECT_EQ(bits->data(), content.data() + 1);
            EXPECT_EQ(bits->size(), content.size() - 1);
        }
    }
    // The rules every content keeps still hold.
    const unsigned char padding_set[] = {0x07, 0x81};
    // This content has just 1 bit where the minimum is 32, but lenient reading passes over that,
    // and the refusal comes from the unused bits.
    const auto bits = bitnames::value::content_bits(padding_set, {false, 32});
    ASSERT_FALSE(bits);
    EXPECT_EQ(bits.problem().message(), "the 7 unused bits are not zero");
}

// A first octet of 03 or 04 can be a DER tag or a count of unused bits. Form::either tries DER
// first, so 03 02 05 a0 gives a0, although it could also be read as content with 3 unused bits.
// When DER fails, the octets are taken as content just if they are minimal and set named bits
// alone; otherwise the refusal gives the reason DER failed. Form::content and Form::der skip the
// choice.
TEST(ReadValue, EitherFormByItsRule) {
    const unsigned char key_usage[] = {0xff, 0x80};  // bits 0 to 8 named
    const struct {
        const char *rule;
        const char *octets;
        Form form;
        // Does not loosen the choice between the forms: 03 60 is refused with strict off, because
        // 60 ends in 5 zero bits and not 3, so it is too doubtful to pass as content.
        bool strict;
        const char *bits;   // hex of the bit octets read, or nullptr
        // In 03 00 00 08 the DER length of 0 does not match the 2 octets that follow. Read as
        // content, 08 in the third bit octet is bit 20, which key_usage does not name, so that
        // reading is refused too.
        const char *error;  // a fragment of why, when refused
    } cases[] = {
        {"content octets", "05a0", Form::either, false, "a0", nullptr},
        {"a DER encoding", "030205a0", Form::either, false, "a0", nullptr},
        {"the extension's OCTET STRING", "0404030205a0", Form::either, false, "a0", nullptr},
        {"the empty encoding is no bits", "030100", Form::either, false, "", nullptr},
        {"a non-minimal encoding, accepted", "0303070600", Form::either, false, "0600", nullptr},
        {"a non-minimal encoding, strict", "0303070600", Form::either, true, nullptr,
         "a trailing zero octet"},
        {"a mistyped length is not content", "030305a0", Form::either, false, nullptr,
         "not DER: a length past the end of what holds it (for content octets, use --content)"},
        {"a short length is not content", "030105a0", Form::either, false, nullptr,
         "not DER: the length says 1 octet but 2 follow"},
        {"03 content, minimal and named", "0308", Form::either, false, "08", nullptr},
        {"04 content, minimal and named", "0410", Form::either, false, "10", nullptr},
        {"03 content, not minimal", "0360", Form::either, false, nullptr, "not DER"},
        {"03 content, an unnamed bit", "03000008", Form::either, false, nullptr, "not DER"},
        {"bad DER content falls to content, refused", "03020581", Form::either, false, nullptr,
         "not DER: the 5 unused bits are not zero"},
        {"--content reads 03 as content", "0360", Form::content, false, "60", nullptr},
        {"--content reads an encoding as content", "030100", Form::content, false, "0100", nullptr},
        {"--der refuses content", "05a0", Form::der, false, nullptr,
         "tag 05, not a BIT STRING (03)"},
        {"--der reads the OCTET STRING", "0404030205a0", Form::der, false, "a0", nullptr},
        {"--der with bad content", "03020581", Form::der, false, nullptr,
         "the 5 unused bits are not zero"},
        {"other content, strict", "0680", Form::either, true, nullptr, "6 unused bits where"},
        {"other content, lenient", "0680", Form::either, false, "80", nullptr},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.rule);
        const Bytes octets = bytes_of(c.octets);
        const auto bits = bitnames::value::read_value(octets, c.form, {c.strict, 0}, key_usage);
        if (c.bits == nullptr) {
            ASSERT_FALSE(bits);
            // Looks for the fragment anywhere in the message, since Form::either puts "not DER: "
            // before the reason and can add a hint after it.
            EXPECT_NE(bits.problem().message().find(c.error), std::string::npos)
                << bits.problem().message();
            continue;
        }
        ASSERT_TRUE(bits) << bits.problem().message();
        // Compares the octets and not the address, because where the view starts depends on the
        // form: 1 octet in for content, 3 for a BIT STRING and 5 for one in an OCTET STRING.
        EXPECT_EQ(Bytes(bits->begin(), bits->end()), bytes_of(c.bits));
    }
}

// A value under a size rule: the DER check, the content check and the
// reading of content that starts like an encoding all apply it.
TEST(ReadValue, UnderASizeRule) {
    const unsigned char ticket_flags[] = {0xff, 0xfc};  // bits 0 to 13
    const unsigned char five_bits[] = {0xf8};           // bits 0 to 4
    // The minimum also decides what counts as minimal content after DER has failed. With a minimum
    // of 5, 03 00 is a BIT STRING without content, but as content it has 8 - 3 = 5 bits and is
    // accepted with none set. 04 10 has 4 bits and is refused even with strict off, although the
    // same octets pass in the test above, where the minimum is 0.
    const struct {
        const char *rule;
        const char *octets;
        Form form;
        bool strict;
        size_t min_bits;
        const unsigned char *named;
        const char *bits;   // hex of the bit octets read, or nullptr
        const char *error;  // a fragment of why, when refused
    } cases[] = {
        {"32-bit content", "0040000000", Form::either, true, 32, ticket_flags, "40000000", nullptr},
        {"32-bit DER", "03050040000000", Form::either, true, 32, ticket_flags, "40000000", nullptr},
        {"short content, strict", "0640", Form::either, true, 32, ticket_flags, nullptr,
         "2 bits where the type has at least 32"},
        {"short DER, strict", "03020640", Form::der, true, 32, ticket_flags, nullptr,
         "2 bits where the type has at least 32"},
        {"short content, lenient", "0640", Form::either, false, 32, ticket_flags, "40", nullptr},
        {"short DER, lenient", "03020640", Form::either, false, 32, ticket_flags, "40", nullptr},
        {"--content, strict", "004000000000", Form::content, true, 32, ticket_flags, nullptr,
         "trailing zero bits past the type's first 32"},
        {"03 content of exactly 5 bits", "0300", Form::either, false, 5, five_bits, "00", nullptr},
        {"03 content, 4 bits", "0410", Form::either, false, 5, five_bits, nullptr, "not DER"},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.rule);
        const Bytes octets = bytes_of(c.octets);
        // A row holds a bare pointer, which has lost the array's size, so the length is found from
        // which array it points to. A row with a third array would get the length of five_bits
        // unless a case is added here.
        const size_t named_length =
            c.named == ticket_flags ? sizeof ticket_flags : sizeof five_bits;
        const auto bits = bitnames::value::read_value(octets, c.form, {c.strict, c.min_bits},
                                                      {c.named, named_length});
        if (c.bits == nullptr) {
            ASSERT_FALSE(bits);
            EXPECT_NE(bits.problem().message().find(c.error), std::string::npos)
                << bits.problem().message();
            continue;
        }
        ASSERT_TRUE(bits) << bits.problem().message();
        EXPECT_EQ(Bytes(bits->begin(), bits->end()), bytes_of(c.bits));
    }
}

// Trailing zero octets are dropped first, then the unused bits are counted from the last octet
// left: a0 00 00 becomes a0, which ends in 5 zero bits, giving 05 a0. When nothing is left, the
// content is the single octet 00, so its DER is 03 01 00 and not an empty element.
TEST(WriteHex, MinimalContentAndItsEncoding) {
    const struct {
        const char *rule;
        const char *bits;
        const char *content;
        const char *der;
    } cases[] = {
        {"no bits", "", "00", "030100"},
        {"zero octets are no bits", "0000", "00", "030100"},
        {"one bit", "80", "0780", "03020780"},
        {"unused bits from the last octet", "a0", "05a0", "030205a0"},
        {"trailing zero octets dropped", "a00000", "05a0", "030205a0"},
        {"a second octet", "0080", "070080", "0303070080"},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.rule);
        const Bytes bits = bytes_of(c.bits);
        for (const Encoding encoding : {Encoding::content, Encoding::der}) {
            // Appended after what the output holds, here longer than a value.
            const std::string before(64, 'x');
            std::string hex = before;
            bitnames::value::write_hex(hex, bits, 0, encoding);
            EXPECT_EQ(hex, before + (encoding == Encoding::der ? c.der : c.content));
        }
    }
    // Lengths across the short and long forms: 126 bit octets are 127 of
    // content (short), 127 are 128 (81 80), 254 are 255, 255 are 256 (82).
    const struct {
        // The number of bit octets; the DER length is one more, for the unused-bits octet. That is
        // why the step to the long form falls between 126 and 127 here.
        size_t bits;
        const char *header;
    } lengths[] = {{126, "037f"}, {127, "038180"}, {254, "0381ff"}, {255, "03820100"}};
    for (const auto &l : lengths) {
        SCOPED_TRACE(l.bits);
        // With all bits set, no octet is dropped as a trailing zero and no bit is unused, so the
        // size of the content is known to be l.bits + 1.
        const Bytes bits(l.bits, 0xff);
        std::string hex;
        bitnames::value::write_hex(hex, bits, 0, Encoding::der);
        EXPECT_EQ(hex.substr(0, strlen(l.header)), l.header);
        // Two digits for each octet of content, after the header's digits. Together with the
        // prefix above, this checks that the stated length matches what is really written.
        EXPECT_EQ(hex.size(), strlen(l.header) + 2 * (l.bits + 1));
    }
}

// Under a size rule: exactly the minimum of bits when no bit past it is set,
// else the named-bit rule.
TEST(WriteHex, UnderASizeRule) {
    // Once trailing zero octets are gone, the value is filled up to the minimum or, if a later bit
    // is set, ends at its last set bit. With a minimum of 12, bit 11 gives 00 10 with 16 - 12 = 4
    // unused bits; bit 12 makes 13 bits, so 00 08 has 3. With a minimum of 5, no bits at all still
    // gives one octet: 03 00.
    const struct {
        const char *rule;
        size_t min_bits;
        const char *bits;
        const char *content;
    } cases[] = {
        {"32: no bits", 32, "", "0000000000"},
        {"32: forwardable", 32, "40", "0040000000"},
        {"32: trailing zero octets dropped first", 32, "4000000000", "0040000000"},
        {"32: bit 31", 32, "00000001", "0000000001"},
        {"32: bit 32", 32, "0000000080", "070000000080"},
        {"5: no bits", 5, "", "0300"},
        {"5: bit 0", 5, "80", "0380"},
        {"5: bit 4", 5, "08", "0308"},
        {"5: bit 5", 5, "04", "0204"},
        {"12: bit 11", 12, "0010", "040010"},
        {"12: bit 12", 12, "0008", "030008"},
        {"0: the named-bit rule", 0, "4000", "0640"},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.rule);
        const Bytes bits = bytes_of(c.bits);
        for (const Encoding encoding : {Encoding::content, Encoding::der}) {
            std::string hex = "x:";
            bitnames::value::write_hex(hex, bits, c.min_bits, encoding);
            const std::string content = c.content;
            char header[24];
            // One length octet in the short form is right just because the contents in this table
            // are at most 6 octets. A row of 128 octets or more would need the long form, which
            // this header does not build.
            snprintf(header, sizeof header, "03%02zx", content.size() / 2);
            EXPECT_EQ(hex, "x:" + (encoding == Encoding::der ? header + content : content));
        }
    }
}

}  // namespace
