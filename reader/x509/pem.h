/*
 * A reader of the objects in one file, so that none is lost: PEM blocks
 * (RFC 7468, read laxly as to whitespace, line ends and line length) with
 * any text around them, and DER objects, a file of them or one among the
 * text. What it meets, in the file's order:
 *
 *   - a block, wherever its BEGIN line stands on its line (what comes before
 *     it is passed over as text between blocks is; blanks may follow the
 *     closing dashes): its DER, or why it cannot be read (bad_block), the
 *     rest of a bad block being passed over to its END line. A block with no
 *     END line is refused, and a BEGIN line met in it starts the next block.
 *     After an END line's dashes, the line is text between blocks.
 *   - a DER object. The file is DER when it starts (after a UTF-8 byte-order
 *     mark, which is skipped) with a SEQUENCE or SET whose header reads,
 *     lengths in BER's forms too, and its first line is not text; or when
 *     it is one BER element, a SEQUENCE or SET, to its last octet, whatever
 *     its first line (a short object's, `30 0a` and ten octets, is "0"). A
 *     first line of text makes no other file DER. A DER file holds DER
 *     objects one after another, for as long as one starts so where the
 *     last ended, or the rest of the file is one such element (one that is
 *     none is given all the octets to the file's end, for the caller to
 *     refuse); what follows is read as text. Among text and blocks, a
 *     SEQUENCE on a line that is not text from there on, whose element is
 *     all there, is offered as a DER object (der_among_text), which the
 *     caller checks: one it rejects (reject) is read as text.
 *   - a note at file level, with its line: bytes between blocks that are not
 *     text (text is UTF-8 without control characters other than tab, CR and
 *     LF), said once between two blocks; an END line with no BEGIN line.
 *
 * The file is read in chunks into a window that grows only to hold the
 * largest DER object, and each block is decoded as it goes, so memory grows
 * with the largest object, never with the file. Blocks whose label is not
 * one the tool reads (keys, parameters) are passed over unread to their END
 * line, and only their labels are kept, for the message of a file that
 * holds nothing else.
 */
#ifndef BITNAMES_READER_PEM_H
#define BITNAMES_READER_PEM_H

#include <array>
#include <cstddef>
#include <cstdio>
#include <initializer_list>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <system_error>
#include <vector>

#include "failure/failure.h"

namespace bitnames::x509 {

// What a block's label says it holds; der for a DER object.
enum class PemLabel : unsigned char { certificate, crl, request, pkcs7, der };

// The longest label a BEGIN or END line may have: a longer one makes no
// boundary line, and its block is text.
inline constexpr std::size_t max_pem_label = 64;

// What PemReader::next met.
enum class PemFound : unsigned char {
    object,      // der() holds the decoded block or the DER object
    bad_block,   // a block that cannot be read: failure() and message() say why
    note,        // a note about the file at line(): failure() and message() say it
    end,         // no more blocks
    read_error,  // reading failed: read_error() says why
    no_memory,
};

class PemReader {
  public:
    // Reads `in`, which stays the caller's to close.
    explicit PemReader(std::FILE *in) : in_(in) {}
    // One reading of a file: moved, never copied.
    PemReader(const PemReader &) = delete;
    PemReader &operator=(const PemReader &) = delete;
    PemReader(PemReader &&) = default;
    PemReader &operator=(PemReader &&) = default;
    ~PemReader() = default;

    // Reads the next block, DER object or note of the file. After bad_block
    // the next call goes on after the bad block; after end, read_error or
    // no_memory every later call returns the same.
    PemFound next();

    // Says that the DER object just given among text (der_among_text) is
    // none: its octets are read again as text by the next call.
    void reject() { rejected_ = true; }

    // What the last call met, valid until the next call.
    PemLabel label() const { return label_; }
    // A block's label as its BEGIN line has it; "" for DER. Its data() ends
    // in a NUL, for the callers that keep it as a C string.
    std::string_view label_text() const { return label_text_; }
    // Of the BEGIN line, of a DER object among text, or of a note; 0 for the
    // objects of a DER file.
    unsigned long line() const { return line_; }
    std::span<const unsigned char> der() const { return {der_.data(), der_length_}; }
    bool der_among_text() const { return der_among_text_; }
    // Why a block is bad, or the note: the failure, and the message written
    // of it (its phrase with its details: what is at fault, and the line of
    // it inside a block); message().data() ends in a NUL.
    Failure failure() const { return failure_; }
    std::string_view message() const { return message_; }
    // Why reading failed (read_error), taken from errno as the read failed.
    std::optional<std::error_code> read_error() const { return read_error_; }

    // Of the whole file: whether it holds no byte at all, and the labels
    // passed over, ", "-separated, each once (eight at most, then "...");
    // passed().data() ends in a NUL.
    bool empty() const { return empty_; }
    std::string_view passed() const { return passed_; }

  private:
    enum class Boundary : unsigned char { none, begin, end };

    // A label read from a boundary line, kept without allocating.
    struct Label {
        std::array<char, max_pem_label> bytes{};
        std::size_t size = 0;
        std::string_view view() const { return {bytes.data(), size}; }
    };

    PemFound read_next();
    void start();
    // the window
    void read_more();
    std::size_t at_hand() const { return chunk_end_ - chunk_at_; }
    std::span<const unsigned char> window() const { return {chunk_.data() + chunk_at_, at_hand()}; }
    void ensure(std::size_t n);
    int next_byte();
    int peek();
    void advance(std::size_t n);
    void skip_line();
    // blocks
    Boundary read_boundary(Label &label);
    bool begin_line_ends();
    void skip_block();
    void note_passed_label(std::string_view label);
    void der_reserve(std::size_t length);
    void grow_der(std::size_t length);
    void der_append(const unsigned char *bytes, std::size_t length);
    PemFound read_block(bool begin_trailed);
    std::optional<PemFound> begin_block(const Label &label, unsigned long line);
    PemFound bad(Failure why, std::initializer_list<std::string_view> details = {});
    PemFound bad_body(Failure why, unsigned long line, std::string_view what = {});
    PemFound note(unsigned long line, Failure why);
    // DER objects
    std::optional<std::size_t> der_extent(bool among_text);
    bool starts_der(bool sequence);
    bool rest_is_one_element();
    bool der_file_goes_on() { return starts_der(false) || rest_is_one_element(); }
    std::optional<std::size_t> whole_der_among_text() {
        return starts_der(true) ? der_extent(true) : std::nullopt;
    }
    PemFound offer_der(std::size_t n, bool among_text);
    PemFound next_der_file_object();
    void pass_offered();

    std::FILE *in_;
    // the result of the last next()
    PemLabel label_ = PemLabel::der;
    std::string label_text_;
    unsigned long line_ = 0;
    std::vector<unsigned char> der_;  // its first der_length_ octets hold the object
    std::size_t der_length_ = 0;
    bool der_among_text_ = false;
    Failure failure_ = Failure::no_memory;
    std::string message_;
    std::optional<std::error_code> read_error_;
    bool empty_ = false;
    std::string passed_;
    unsigned passed_count_ = 0;

    // the window: the file's octets from chunk_at_ to chunk_end_
    std::vector<unsigned char> chunk_;
    std::size_t chunk_at_ = 0, chunk_end_ = 0;
    unsigned long lines_read_ = 0;  // line feeds consumed
    bool started_ = false, eof_ = false, ended_ = false;
    bool in_der_file_ = false;      // DER objects follow one another from the file's start
    std::size_t der_offered_ = 0;   // octets of the DER object last given, still in the window
    bool rejected_ = false;         // reject() was called on it
    bool noted_binary_ = false;     // bytes that are not text were noted since the last block
    PemFound end_ = PemFound::end;  // what every call returns once ended
    // a BEGIN line met where another block's END line belonged, read next
    struct PendingBlock {
        Label label;
        unsigned long line;
    };
    std::optional<PendingBlock> pending_;
    // Each byte's base64 digit value, or 0xff: a copy of pem.cpp's table in
    // the reader, which the decoding loop reaches from the reader's address,
    // held in a register already, with no register more for the table's.
    std::array<unsigned char, 256> base64_{};
};

}  // namespace bitnames::x509

#endif  // BITNAMES_READER_PEM_H
