// The reading of standard input declared in lines.h.
#include "lines.h"

#include <unistd.h>

#include <cerrno>
#include <cstdio>

namespace bitnames::tool {

namespace {

constexpr std::string_view byte_order_mark = "\xef\xbb\xbf";

}  // namespace

Lines::Lines(Report &report) : report_(report), interactive_(isatty(STDIN_FILENO) != 0) {}

std::optional<Line> Lines::next() {
    if (report_.stopped()) return std::nullopt;
    if (number_ > 0 && interactive_ && !report_.flush(stdout)) return std::nullopt;
    const Where at{.file = "-", .line = number_ + 1};
    line_.clear();
    errno = 0;
    int c = 0;
    try {
        // getc, as a line may hold NUL bytes, which the messages quote.
        while ((c = getc_unlocked(stdin)) != EOF) {
            line_ += static_cast<char>(c);
            if (c == '\n') break;
        }
    } catch (const std::bad_alloc &) {
        report_.no_memory(at);
        return std::nullopt;
    }
    if (c == EOF && line_.empty()) {
        if (std::ferror(stdin) != 0) report_.file_failed(Where{.file = "-"}, errno);
        return std::nullopt;
    }
    number_++;
    std::string_view text = line_;
    if (text.ends_with('\n')) text.remove_suffix(1);
    if (text.ends_with('\r')) text.remove_suffix(1);
    if (number_ == 1 && text.starts_with(byte_order_mark))
        text.remove_prefix(byte_order_mark.size());
    return Line{at, text};
}

}  // namespace bitnames::tool
