/*
 * The objects of one file, in turn: every certificate, request, CRL and
 * timestamp response of its PEM blocks and DER objects (pem.h says where
 * they are found), the members of a PKCS #7 included, each checked (every
 * header), its kind found and compared with its PEM label, and walked
 * (x509.h, tsp.h) -- or refused with why; the notes about the file between
 * them; then what became of the file. A caller's loop is a loop over
 * next():
 *
 *     Objects objects(in, strict);
 *     Found found;
 *     while (!ended(found = objects.next())) ... objects.item() ...
 *     ... found: Found::file_end, or what ended the file ...
 *
 * Nothing in the file is lost: each object is given or refused with why,
 * and what is not an object (bytes that are not text, a stray END line) is a
 * note. An object's notes (x509.h) are in item().record: notes[0..note_count),
 * and notes_lost more that did not fit. A DER object found among PEM blocks
 * or text is read with a note that says so; the members of a PKCS #7 each
 * carry the notes about the PKCS #7 around them (its wrapper), which the
 * PKCS #7 is not given for. A timestamp response is an object, numbered
 * before the certificates and CRLs of its token, which follow it as objects
 * of their own (offsets counted in the response, as a PKCS #7 member's are
 * in the PKCS #7, and with their own notes alone: the response has its
 * own); they are given when the response's walk opened its token, also when
 * the response is then refused. No PEM label is a response's: a response is
 * read from DER (a file, or among text); in a block of a label read here it
 * is mislabeled, and other labels are passed over. Under strict, an object
 * with a note is refused at its first (refuse_notes); notes about the
 * file stay notes.
 *
 * Memory grows with the largest object, never with the file (pem.h).
 */
#ifndef BITNAMES_READER_OBJECTS_H
#define BITNAMES_READER_OBJECTS_H

#include <cstddef>
#include <cstdio>
#include <optional>
#include <string_view>
#include <system_error>

#include "der/cursor.h"
#include "x509/pem.h"
#include "x509/pkcs7.h"
#include "x509/x509.h"

namespace bitnames::x509 {

enum class Found {
    // an item of the file, in item()
    object,       // a certificate, request, CRL or timestamp response, walked: item().object
    refused,      // an object or a PKCS #7 that is not DER, none of the kinds, or whose walk
                  // failed: item().record->failure
    mislabeled,   // an object whose PEM label (item().label) says another kind
    empty_pkcs7,  // a PKCS #7 with no certificate and no CRL
    bad_block,    // a PEM block that cannot be read: item().why
    note,         // a note about the file at item().line, item().why; no index
    // what became of the file; each call after it returns the same
    file_end,         // after at least one item
    file_empty,       // no byte at all
    file_nothing,     // no object, refusal or bad block: blocks of other labels at most
                      // (item().passed), and notes
    file_read_error,  // item().read_error says why
    file_no_memory,
};

constexpr bool ended(Found found) { return found >= Found::file_end; }

struct Item {
    // in the file, from 1; a bad block counts, a PKCS #7 as its members, a
    // note not (0)
    unsigned long index = 0;
    // of the BEGIN line of its block, of a DER object's first octet among
    // text, or of a note; 0 for a DER file's objects
    unsigned long line = 0;
    PemLabel label = PemLabel::der;
    std::string_view label_text;  // the block's label as written (pem.h); "" for DER
    std::optional<Kind> kind;     // as found, once found
    // the object (for a bad block, nothing), the DER of its block or file
    // that holds it (a PKCS #7 member's is the PKCS #7), and the offset of
    // its first octet there, from where the offsets of its walk count too
    Octets der, block;
    std::size_t offset = 0;
    Object object;                        // Found::object
    const der::Record *record = nullptr;  // the walk's failure and notes; none for a bad block
    // Found::bad_block, Found::note: the reader's reason (pem.h), and its
    // message (its data() ends in a NUL)
    std::optional<Failure> failure;
    std::string_view why;
    // Found::file_nothing: the labels passed over, ", "-separated
    std::string_view passed;
    std::optional<std::error_code> read_error;  // Found::file_read_error
};

class Objects {
  public:
    // Starts reading `in`, which stays the caller's to close; strictly
    // (x509.h) when asked.
    Objects(std::FILE *in, bool strict);
    ~Objects() = default;
    Objects(const Objects &) = delete;
    Objects &operator=(const Objects &) = delete;

    // The next item, or what became of the file.
    Found next();
    // The item next() gave, valid until the next call.
    const Item &item() const { return item_; }

  private:
    Found read_next();
    Found end_file(Found how);
    Octets block() const { return pem_.der(); }
    void said(Item &item) const;
    Item &next_item(bool numbered);
    void set_object(der::Record &record, Octets der);
    Found refused(der::Record &record) const;
    Found walked(const Checked &checked);
    Found read_member(const der::Tlv &member, bool first);
    bool open_pkcs7_quietly(Checked &checked);
    Found read_timestamp(Checked &checked, bool from_text);
    std::optional<Found> read_block();

    Item item_;
    bool strict_;
    PemReader pem_;
    der::Record block_, member_;      // the walks of the block's DER and of a PKCS #7 member
    std::optional<Members> members_;  // of the PKCS #7 or token being read
    bool in_pkcs7_ = false;           // members of a PKCS #7 are given before the next block
    bool in_token_ = false;           // or members of a timestamp response's token,
    der::Record token_;               // whose lists read on in this record
    unsigned long count_ = 0;         // items numbered so far
    std::optional<Found> ended_;
};

}  // namespace bitnames::x509

#endif /* BITNAMES_READER_OBJECTS_H */
