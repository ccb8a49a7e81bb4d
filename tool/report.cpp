// The statuses and messages declared in report.h.
#include "report.h"

#include <cerrno>
#include <cstring>

#include "text/text.h"

namespace bitnames::tool {

namespace {

// Longest piece of outside bytes quoted back in a message.
constexpr std::size_t quoted_max = 60;

// bytes escaped, cut to quoted_max bytes.
void append_cut(std::string &out, std::string_view bytes) {
    text::append_escaped(out, bytes.substr(0, quoted_max));
    if (bytes.size() > quoted_max) out += "...";
}

}  // namespace

void append_quoted(std::string &out, std::string_view bytes) {
    out += '"';
    append_cut(out, bytes);
    out += '"';
}

std::string &Report::begin(const Where &at) {
    std::string &m = message_;
    m.clear();
    m += "bitnames: ";
    const std::size_t start = m.size();
    if (at.word) {
        append_cut(m, *at.word);
    } else if (at.arg) {
        m += "arg ";
        text::append_decimal(m, static_cast<unsigned long long>(*at.arg));
    } else if (at.file) {
        text::append_escaped(m, *at.file);
        if (at.line) {
            m += ':';
            text::append_decimal(m, *at.line);
            if (at.column) {
                m += ':';
                text::append_decimal(m, *at.column);
            }
        }
    }
    if (at.object) {
        if (m.size() > start) m += ": ";
        m += "object ";
        text::append_decimal(m, *at.object);
    }
    if (m.size() > start) m += ": ";
    return m;
}

void Report::end(Status status) {
    message_ += '\n';
    send(status);
}

// Writes the message built; standard error that fails is a failed write.
void Report::send(Status status) {
    if (std::fwrite(message_.data(), 1, message_.size(), stderr) != message_.size()) {
        stop();  // nowhere left to say so
        return;
    }
    merge(status);
}

// A failed write, or a lack of memory: the run ends.
void Report::stop() {
    merge(Status::failed);
    stopped_ = true;
}

void Report::say(const Where &at, Status status, std::string_view what) {
    message(at, status, [&](std::string &m) { m += what; });
}

void Report::bad(const Where &at, std::string_view what, std::string_view input,
                 std::string_view why) {
    message(at, Status::bad_input, [&](std::string &m) {
        m += what;
        m += ' ';
        append_quoted(m, input);
        m += ": ";
        m += why;
    });
}

void Report::no_memory(const Where &at) {
    try {
        begin(at) += "out of memory\n";
        send(Status::failed);
    } catch (const std::bad_alloc &) {
        // Not even this found memory: said without its place.
        std::fputs("bitnames: out of memory\n", stderr);
    }
    stop();
}

void Report::file_failed(const Where &at, int error) {
    say(at, error == ENOENT ? Status::bad_input : Status::failed, std::strerror(error));
}

// The output could not be written, errno being error: said once.
void Report::output_failed(int error) {
    if (!wrote_failure_) {
        wrote_failure_ = true;
        message({}, Status::failed, [&](std::string &m) {
            m += "cannot write the output: ";
            m += std::strerror(error);
        });
    }
    stop();
}

bool Report::write(std::FILE *out, std::string_view bytes) {
    if (stopped_) return false;
    if (bytes.empty() || std::fwrite(bytes.data(), 1, bytes.size(), out) == bytes.size()) {
        return true;
    }
    output_failed(errno);
    return false;
}

bool Report::flush(std::FILE *out) {
    if (std::fflush(out) == 0 && std::ferror(out) == 0) return true;
    output_failed(errno);
    return false;
}

int Report::finish() {
    if (!wrote_failure_) flush(stdout);
    if (std::fclose(stdout) != 0) output_failed(errno);
    return static_cast<int>(status_);
}

}  // namespace bitnames::tool
