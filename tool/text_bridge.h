/*
 * being retired: the port of reader/value and reader/x509 gives the tool
 * functions that append to a std::string; until then, the old ones that
 * append to a struct text, their result appended to a std::string. A text
 * that ran out of memory throws std::bad_alloc, as a std::string does.
 */
#ifndef BITNAMES_TOOL_TEXT_BRIDGE_H
#define BITNAMES_TOOL_TEXT_BRIDGE_H

#include <new>
#include <string>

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

}  // namespace bitnames::tool

#endif  // BITNAMES_TOOL_TEXT_BRIDGE_H
