/*
 * The lines of standard input, as names and value read them when they are
 * given no operands: each line one value or one list of names.
 */
#ifndef BITNAMES_TOOL_LINES_H
#define BITNAMES_TOOL_LINES_H

#include <cstddef>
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
 * the run stops. A line may hold any byte, NUL included. A read that fails
 * is reported (file_failed, after the line it cut short), and a line that
 * finds no memory is reported at its place (no_memory); either ends the
 * input. When standard input is a terminal, standard output is flushed
 * before each line after the first is read, so that each is answered as it
 * is typed.
 *
 * Standard input is read with read(2), not stdio, whatever else reads it.
 */
class Lines {
  public:
    explicit Lines(Report &report);

    // The next line, or nothing when the input has ended.
    std::optional<Line> next();

  private:
    // Reads more of the input after what the buffer holds; false at its end.
    bool fill();

    Report &report_;
    bool interactive_;
    unsigned long number_ = 0;  // of the line last read
    std::string buffer_;        // the input read, of which [start_, end_) is not yet a line
    std::size_t start_ = 0;
    std::size_t end_ = 0;
    bool ended_ = false;             // read to its end, or to a failed read
    std::optional<int> read_error_;  // the errno of the read that failed, until reported
};

// Whether text holds only blanks (spaces and tabs), or nothing.
inline bool blank(std::string_view text) {
    return text.find_first_not_of(" \t") == std::string_view::npos;
}

}  // namespace bitnames::tool

#endif  // BITNAMES_TOOL_LINES_H
