/* The iterator over the objects of a file declared in objects.h. */
#include "x509/objects.h"

#include <new>

#include "x509/tsp.h"

namespace bitnames::x509 {

namespace {

using enum Failure;

bool label_fits(PemLabel label, Kind kind) {
    switch (label) {
        case PemLabel::certificate: return kind == Kind::certificate;
        case PemLabel::crl: return kind == Kind::crl;
        case PemLabel::request: return kind == Kind::request;
        case PemLabel::pkcs7: return kind == Kind::pkcs7;
        case PemLabel::der: return true;
    }
    return false;
}

// The members' elements are walks of their own: not noted in record.
void quiet_members(der::Record &record, const Members &members) {
    for (std::size_t i = 0; i < members.lists.size(); i++)
        record.quiet[i] = members.lists[i].rest();
}

void end_quiet(der::Record &record) { record.quiet = {}; }

}  // namespace

Objects::Objects(std::FILE *in, bool strict) : strict_(strict), pem_(in) {}

Found Objects::end_file(Found how) {
    ended_ = how;
    return how;
}

/* A new item at the reader's position: numbered next in the file unless
 * it is a note. */
Item &Objects::next_item(bool numbered) {
    item_ = Item{};
    if (numbered) item_.index = ++count_;
    item_.line = pem_.line();
    item_.label = pem_.label();
    item_.label_text = pem_.label_text();
    return item_;
}

// What the reader said of a bad block or the file, into the item.
void Objects::said(Item &item) const {
    item.failure = pem_.failure();
    item.why = pem_.message();
}

/* The item is the element der of the block's DER, walked into record. */
void Objects::set_object(der::Record &record, Octets der) {
    item_.der = der;
    item_.block = block();
    item_.offset = static_cast<std::size_t>(der.data() - block().data());
    item_.record = &record;
}

// A refusal: under strict, of the first note if there is one.
Found Objects::refused(der::Record &record) const {
    if (strict_) refuse_notes(record);
    return Found::refused;
}

Found Objects::walked(const Checked &checked) {
    return walk(checked, strict_, item_.object) == Walked::ok ? Found::object : Found::refused;
}

/* A certificate or CRL of a PKCS #7 or of a timestamp response's token: an
 * object of its own, whose offsets count in the PKCS #7 or the response,
 * with the notes about the PKCS #7 first (a response has its own). The
 * first is the item the PKCS #7's block began. */
Found Objects::read_member(const der::Tlv &member, bool first) {
    if (!first) next_item(true);
    set_object(member_, member.element);
    std::optional<Checked> checked = check(member_, block(), member.element);
    if (in_pkcs7_ && !block_.notes().empty())
        member_.notes_first(block_.notes(), block_.notes_lost());
    if (!checked) return refused(member_);
    item_.kind = checked->kind;
    if (checked->kind == Kind::pkcs7 || checked->kind == Kind::timestamp) {
        checked->object.fail(checked->kind == Kind::pkcs7 ? pkcs7_inside_pkcs7
                                                          : timestamp_inside_pkcs7);
        return refused(member_);
    }
    return walked(*checked);
}

/* Opens the PKCS #7 that checked holds. When its check noted anything, it
 * is checked again with its members quiet, so that its record keeps the
 * notes about the PKCS #7 around them alone: each member notes its own. */
bool Objects::open_pkcs7_quietly(Checked &checked) {
    members_ = open_pkcs7(checked);
    if (!members_) return false;
    if (block_.notes().empty()) return true;
    quiet_members(block_, *members_);
    std::optional<Checked> again = check(block_, block(), block());
    members_ = again ? open_pkcs7(*again) : std::nullopt;
    if (again) checked = *again;
    end_quiet(block_);
    return members_.has_value();
}

/* A timestamp response, an object of its own; the members of its token
 * follow it. When its check noted anything and the token has members, it
 * is checked and walked again with them quiet, so that its record keeps its
 * own notes alone: each member notes its own. The token's lists then read
 * on in a record of their own, so that the members are given also when the
 * response is refused after its walk opened the token (--strict, at a
 * note): they are objects of their own. */
Found Objects::read_timestamp(Checked &checked, bool from_text) {
    Object &o = item_.object;
    members_ = Members::none_at(checked.object);
    Walked result = walk_timestamp(checked, strict_, o, *members_);
    if (!members_->empty() && (!block_.notes().empty() || block_.notes_lost() > 0)) {
        quiet_members(block_, *members_);
        o = Object{};
        if (std::optional<Checked> again = check(block_, block(), block())) {
            checked = *again;
            if (from_text) checked.object.note(block().data(), der_among_text);
            result = walk_timestamp(checked, strict_, o, *members_);
        }
        end_quiet(block_);
    }
    if (!members_->empty()) {
        // each list anew, over the same octets, in the token's record
        // cppcheck-suppress useStlAlgorithm ; each cursor replaced in place
        for (der::Cursor &list : members_->lists) list = token_.start(block(), list.rest());
        in_token_ = true;
    }
    return result == Walked::ok ? Found::object : Found::refused;
}

/* The object of a block or DER object; a PKCS #7 gives its first member.
 * Gives no item for a DER object among text that is none: not one whose
 * headers check and whose kind is found, or a PKCS #7 that does not open. */
std::optional<Found> Objects::read_block() {
    const bool from_text = pem_.label() == PemLabel::der && pem_.der_among_text();
    std::optional<Checked> checked = check(block_, block(), block());
    const bool pkcs7 =
        checked && checked->kind == Kind::pkcs7 && label_fits(pem_.label(), Kind::pkcs7);
    const bool opens = pkcs7 && open_pkcs7_quietly(*checked);
    if (from_text && (!checked || (pkcs7 && !opens))) {
        pem_.reject();
        return std::nullopt;
    }
    Item &given = next_item(true);
    set_object(block_, block());
    if (!checked) return refused(block_);
    given.kind = checked->kind;
    if (from_text) checked->object.note(block().data(), der_among_text);
    if (!label_fits(given.label, checked->kind)) return Found::mislabeled;
    if (checked->kind == Kind::timestamp) return read_timestamp(*checked, from_text);
    if (!pkcs7) return walked(*checked);
    if (!opens || (strict_ && refuse_notes(block_))) return refused(block_);
    const std::optional<der::Tlv> member = members_->next();
    if (!member) return Found::empty_pkcs7;
    in_pkcs7_ = true;
    return read_member(*member, true);
}

Found Objects::read_next() {
    if (in_pkcs7_ || in_token_) {
        if (const std::optional<der::Tlv> member = members_->next()) {
            return read_member(*member, false);
        }
    }
    in_pkcs7_ = in_token_ = false;
    for (;;) {
        switch (pem_.next()) {
            case PemFound::object:
                if (const std::optional<Found> found = read_block()) return *found;
                continue;
            case PemFound::bad_block: said(next_item(true)); return Found::bad_block;
            case PemFound::note: said(next_item(false)); return Found::note;
            case PemFound::end: break;
            case PemFound::read_error:
                item_.read_error = pem_.read_error();
                return end_file(Found::file_read_error);
            case PemFound::no_memory: return end_file(Found::file_no_memory);
        }
        break;
    }
    if (count_ > 0) return end_file(Found::file_end);
    if (pem_.empty()) return end_file(Found::file_empty);
    item_.passed = pem_.passed();
    return end_file(Found::file_nothing);
}

Found Objects::next() {
    if (ended_) return *ended_;
    try {
        return read_next();
    } catch (const std::bad_alloc &) {
        // as every walk's lack of memory: the file ends there
        return end_file(Found::file_no_memory);
    }
}

}  // namespace bitnames::x509
