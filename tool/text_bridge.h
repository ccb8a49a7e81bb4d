/*
 * being retired: the port of reader/text and reader/value gives the tool
 * functions that append to a std::string; until then, the old ones that
 * append to a struct text, their result appended to a std::string. A text
 * that ran out of memory throws std::bad_alloc, as a std::string does.
 */
#ifndef BITNAMES_TOOL_TEXT_BRIDGE_H
#define BITNAMES_TOOL_TEXT_BRIDGE_H

#include <charconv>
#include <iterator>
#include <new>
#include <string>
#include <string_view>

#include "text/text.h"

namespace bitnames::tool {

// Appends what write(struct text *) appends to a text of its own.
template <class Write>
void append_through_text(std::string &out, Write &&write) {
    struct text t = {};
    write(&t);
    const bool failed = text_failed(&t) != 0;
    if (!failed && t.length > 0) out.append(t.data, t.length);
    text_free(&t);
    if (failed) throw std::bad_alloc();
}

inline void append_escaped(std::string &out, std::string_view bytes) {
    append_through_text(out, [&](struct text *t) { text_escaped(t, bytes.data(), bytes.size()); });
}

inline void append_json_string(std::string &out, std::string_view bytes) {
    append_through_text(out,
                        [&](struct text *t) { text_json_string(t, bytes.data(), bytes.size()); });
}

inline void append_decimal(std::string &out, unsigned long long number) {
    char digits[20];
    const auto written = std::to_chars(std::begin(digits), std::end(digits), number);
    out.append(std::begin(digits), written.ptr);
}

}  // namespace bitnames::tool

#endif  // BITNAMES_TOOL_TEXT_BRIDGE_H
