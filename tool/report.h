/*
 * How every command of the tool reports: the only writer of messages and of
 * the exit status.
 *
 * Status. Each thing that goes wrong has a status, and the run exits with
 * the worst, in this order: 1 beats 2 beats 0.
 *   2  bad input (a value, a name, a line, an object of a file), a usage
 *      error, a file that does not exist. The run goes on with the rest.
 *   1  a file that exists but cannot be read (no permission, a directory, an
 *      I/O error): the rest of that file is not read, the run goes on. A
 *      failed write, or a lack of memory: the run ends (stopped() is true),
 *      and every later write is refused.
 *
 * Messages go to standard error, one whole line each, in GNU's form, which
 * editors and CI logs link to the place:
 *   bitnames: PLACE: what is wrong
 * PLACE (see Where) being a word of the command line, "arg N" for the N-th
 * value operand, or FILE:LINE, FILE:LINE:COLUMN (a fault in a table's
 * definition, --table), or FILE alone, and for show the object after it:
 * "bundle.pem:45: object 2", "cert.der: object 1". A message that belongs to
 * no place has none ("bitnames: out of memory"). Bytes that came from
 * outside (file names, words, input, labels) are written escaped for a
 * terminal; the tool's own words as they are.
 *
 * Out of memory: whatever builds a message may throw std::bad_alloc; the
 * report catches it and says "out of memory" at the message's place instead.
 */
#ifndef BITNAMES_TOOL_REPORT_H
#define BITNAMES_TOOL_REPORT_H

#include <algorithm>
#include <cstdio>
#include <iterator>
#include <new>
#include <optional>
#include <string>
#include <string_view>

namespace bitnames::tool {

// The exit status of a run, and of each thing that goes wrong in it.
enum class Status { done = 0, failed = 1, bad_input = 2 };

// The statuses, the worst first: of two, the run keeps the one that comes
// first here. A file that cannot be read (1) outranks bad input (2).
inline constexpr Status worst_first[] = {Status::failed, Status::bad_input, Status::done};

constexpr Status worse(Status a, Status b) {
    return *std::find_if(std::begin(worst_first), std::end(worst_first),
                         [&](Status status) { return status == a || status == b; });
}
static_assert(worse(Status::bad_input, Status::failed) == Status::failed);
static_assert(worse(Status::done, Status::bad_input) == Status::bad_input);

/*
 * Where something went wrong, for PLACE: the first of word, arg and file
 * that is there (a file with its line, and column, when there), then object
 * when there. Nothing at all for no place.
 */
struct Where {
    // a usage error: the word of the command line, as typed
    std::optional<std::string_view> word{};
    // a value operand, counted among the values from 1
    std::optional<int> arg{};
    // a path as given; "-" for standard input
    std::optional<std::string_view> file{};
    // of file, from 1: a value's line, a PEM object's BEGIN line
    std::optional<unsigned long> line{};
    // of line, from 1 (in bytes: a tab is one)
    std::optional<unsigned long> column{};
    // show: the object's number in file, from 1
    std::optional<unsigned long> object{};
};

// Appends bytes in double quotes, escaped, cut to 60 bytes of input and
// marked "..." where cut.
void append_quoted(std::string &out, std::string_view bytes);

class Report {
  public:
    Report() = default;
    Report(const Report &) = delete;
    Report &operator=(const Report &) = delete;

    // Merges status into the run's, the worse winning.
    void merge(Status status) { status_ = worse(status_, status); }

    // Whether the run has ended: a write failed or memory ran out.
    bool stopped() const { return stopped_; }

    /*
     * The message "bitnames: PLACE: " at `at`, then what build(std::string &)
     * appends (the tool's words as they are, bytes from outside escaped or
     * through append_quoted), sent with status (Status::done for a note that
     * changes nothing). A message that runs out of memory is sent as
     * no_memory's; one that cannot be written is a failed write.
     */
    template <class Build>
    void message(const Where &at, Status status, Build &&build) {
        try {
            build(begin(at));
            end(status);
        } catch (const std::bad_alloc &) {
            no_memory(at);
        }
    }

    // The message "bitnames: PLACE: WHAT", with status.
    void say(const Where &at, Status status, std::string_view what);

    // Bad input, "bitnames: PLACE: WHAT \"INPUT\": WHY" (status 2), the
    // input quoted as append_quoted does.
    void bad(const Where &at, std::string_view what, std::string_view input, std::string_view why);

    // Memory ran out: "bitnames: PLACE: out of memory", status 1, the run ends.
    void no_memory(const Where &at = {});

    // The file at `at` cannot be opened or read, errno being error:
    // "bitnames: FILE: the system's reason", status 2 when it does not exist
    // and 1 otherwise. The caller reads no more of it; the run goes on.
    void file_failed(const Where &at, int error);

    // Writes bytes to out as one piece. A failure is reported once,
    // "bitnames: cannot write the output: REASON", with status 1, and ends
    // the run. Returns true when written, false when not (or when the run
    // has ended).
    bool write(std::FILE *out, std::string_view bytes);

    // Flushes out, a failure reported as write does. Returns true when
    // everything reached it.
    bool flush(std::FILE *out);

    // Ends the run: closes standard output (a failure reported as write
    // does), and returns the exit status.
    [[nodiscard]] int finish();

  private:
    std::string &begin(const Where &at);
    void end(Status status);
    void send(Status status);
    void stop();
    void output_failed(int error);

    Status status_ = Status::done;  // the worst so far
    bool stopped_ = false;
    bool wrote_failure_ = false;  // the failed write of the output was reported
    std::string message_;         // the message being built, its memory kept for the next
};

}  // namespace bitnames::tool

#endif /* BITNAMES_TOOL_REPORT_H */
