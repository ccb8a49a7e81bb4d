// The reading of standard input declared in lines.h.
#include "lines.h"

#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <cstring>

namespace bitnames::tool {

namespace {

constexpr std::string_view byte_order_mark = "\xef\xbb\xbf";

// What a read asks for at least: stdio's buffer for a file of its own.
constexpr std::size_t read_size = 4096;

}  // namespace

Lines::Lines(Report &report) : report_(report), interactive_(isatty(STDIN_FILENO) != 0) {}

bool Lines::fill() {
    if (ended_) return false;
    // What is not yet a line moves to the front, and the buffer grows when
    // that leaves too little room after it (a line longer than it).
    buffer_.erase(0, start_);
    end_ -= start_;
    start_ = 0;
    if (buffer_.size() - end_ < read_size)
        buffer_.resize(std::max(2 * buffer_.size(), 2 * read_size));
    for (;;) {
        const ssize_t got = read(STDIN_FILENO, buffer_.data() + end_, buffer_.size() - end_);
        if (got > 0) {
            end_ += static_cast<std::size_t>(got);
            return true;
        }
        if (got < 0 && errno == EINTR) continue;
        if (got < 0) read_error_ = errno;
        ended_ = true;
        return false;
    }
}

std::optional<Line> Lines::next() {
    if (report_.stopped()) return std::nullopt;
    if (number_ > 0 && interactive_ && !report_.flush(stdout)) return std::nullopt;
    const Where at{.file = "-", .line = number_ + 1};
    std::size_t scanned = start_;  // bytes known to hold no line feed
    const char *line_feed = nullptr;
    try {
        for (;;) {
            line_feed = static_cast<const char *>(
                std::memchr(buffer_.data() + scanned, '\n', end_ - scanned));
            if (line_feed != nullptr) break;
            scanned = end_ - start_;  // after fill, which moves the line to the front
            if (!fill()) break;
        }
    } catch (const std::bad_alloc &) {
        report_.no_memory(at);
        return std::nullopt;
    }
    const std::size_t line_end =
        line_feed != nullptr ? static_cast<std::size_t>(line_feed - buffer_.data()) : end_;
    if (line_end == start_ && line_feed == nullptr) {
        if (read_error_) report_.file_failed(Where{.file = "-"}, *read_error_);
        read_error_.reset();
        return std::nullopt;
    }
    number_++;
    std::string_view text(buffer_.data() + start_, line_end - start_);
    start_ = line_feed != nullptr ? line_end + 1 : line_end;
    if (text.ends_with('\r')) text.remove_suffix(1);
    if (number_ == 1 && text.starts_with(byte_order_mark))
        text.remove_prefix(byte_order_mark.size());
    return Line{at, text};
}

}  // namespace bitnames::tool
