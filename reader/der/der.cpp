// The BER header reader declared in der.h; the DER one is inline, in
// header.h.
#include "der/der.h"

namespace bitnames::der {
namespace {

// The octets of content of the indefinite length whose content is at the
// front of in, up to the end-of-contents octets that close it: after the
// elements nested in it, each passed over by its length or, when indefinite
// too, by its own end-of-contents octets.
Outcome<std::size_t> find_end_of_contents(std::span<const unsigned char> in) {
    std::size_t at = 0;
    std::size_t open = 1;  // indefinite lengths not yet closed
    while (at != in.size()) {
        if (in[at] == octet(Tag::end_of_contents)) {
            if (in.size() - at < 2) return Failure::no_end_of_contents;
            if (in[at + 1] != 0) return Failure::end_of_contents_with_content;
            if (--open == 0) return at;
            at += 2;
            continue;
        }
        const unsigned char *p = in.data() + at;
        detail::Header h;
        detail::BerForm ber;
        if (const std::optional<Failure> why =
                detail::read_header(p, in.data() + in.size(), h, &ber)) {
            return *why;
        }
        at = static_cast<std::size_t>(p - in.data());
        if (ber.indefinite) {
            if (++open > max_depth) return Failure::indefinite_too_deep;
        } else if (h.length > in.size() - at) {
            return Failure::past_end;
        } else {
            at += h.length;
        }
    }
    return Failure::no_end_of_contents;
}

}  // namespace

Outcome<BerTlv> read_ber(std::span<const unsigned char> in) {
    const unsigned char *p = in.data();
    detail::Header h;
    detail::BerForm ber;
    if (const std::optional<Failure> why = detail::read_header(p, p + in.size(), h, &ber)) {
        return *why;
    }
    const std::size_t header = static_cast<std::size_t>(p - in.data());
    const std::span<const unsigned char> after = in.subspan(header);
    std::size_t length = h.length, trailer = 0;
    if (ber.indefinite) {
        const Outcome<std::size_t> end = find_end_of_contents(after);
        if (!end) return end.failure();
        length = *end;
        trailer = 2;
    } else if (length > after.size()) {
        return Failure::past_end;
    }
    const Tlv tlv{h.identifier, h.number, in.first(header + length + trailer), after.first(length)};
    return BerTlv{tlv, ber.form};
}

}  // namespace bitnames::der
