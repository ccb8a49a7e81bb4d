/*
 * The lines of standard input, as names and value read them when they are
 * given no operands: each line one value or one list of names.
 */
#ifndef BITNAMES_TOOL_LINES_H
#define BITNAMES_TOOL_LINES_H

#include <optional>
#include <string>
#include <string_view>

#include "report.h"

namespace bitnames::tool {

// A line read: its place ("-:LINE") and its text, valid until the next read.
struct Line {
    Where at;
    std::string_view text;
};

/*
 * Standard input, a line at a time, each without its line end (LF, or CR
 * LF) and, the first, without a byte order mark, until the input ends or
 * the run stops. A line that cannot be read is reported (file_failed, or
 * no_memory at its place) and ends the input. When standard input is a
 * terminal, standard output is flushed before each line after the first is
 * read, so that each is answered as it is typed.
 */
class Lines {
  public:
    explicit Lines(Report &report);

    // The next line, or nothing when the input has ended.
    std::optional<Line> next();

  private:
    Report &report_;
    bool interactive_;
    unsigned long number_ = 0;  // of the line last read
    std::string line_;          // its bytes, its memory kept for the next
};

// Whether text holds only blanks (spaces and tabs), or nothing.
inline bool blank(std::string_view text) { return text.find_first_not_of(" \t") == text.npos; }

}  // namespace bitnames::tool

#endif  // BITNAMES_TOOL_LINES_H
