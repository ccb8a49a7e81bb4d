// The names command declared in commands.h: a value's set bits, by name.
#include <cstring>
#include <vector>

#include "commands.h"
#include "lines.h"
#include "listing.h"
#include "text/text.h"
#include "value/bits.h"
#include "value/content.h"

namespace bitnames::tool {

namespace {

// A run of names: its options, and buffers reused from value to value.
class NamesRun {
  public:
    NamesRun(const RunOptions &o, Report &report)
        : o_(o), report_(report), listing_(o.type->printing) {}

    // One value, at its place; a lack of memory is reported there.
    void read(const Where &at, std::string_view text);

  private:
    void answer(const Where &at, std::string_view text);
    void refuse(const Where &at, std::string_view text, std::string_view why);
    void start_json(const Where &at, std::string_view value);

    const RunOptions &o_;
    Report &report_;
    Listing listing_;  // of the type's printing table
    std::string line_;
    std::vector<unsigned char> octets_;
};

// Starts a JSON line: the value's place ("arg" or "line") and the value.
void NamesRun::start_json(const Where &at, std::string_view value) {
    line_.clear();
    if (at.arg) {
        line_ += "{\"arg\":";
        text::append_decimal(line_, static_cast<unsigned long long>(*at.arg));
    } else {
        line_ += "{\"line\":";
        text::append_decimal(line_, at.line.value_or(0));
    }
    line_ += ",\"value\":";
    text::append_json_string(line_, value);
}

// A value refused: its message, and with --json its line.
void NamesRun::refuse(const Where &at, std::string_view text, std::string_view why) {
    if (blank(text)) {
        report_.say(at, Status::bad_input, why);
    } else {
        report_.bad(at, "value", text, why);
    }
    if (!o_.json || report_.stopped()) return;
    start_json(at, text);
    line_ += ",\"error\":";
    text::append_json_string(line_, why);
    line_ += "}\n";
    report_.write(stdout, line_);
}

void NamesRun::read(const Where &at, std::string_view text) {
    try {
        answer(at, text);
    } catch (const std::bad_alloc &) {
        report_.no_memory(at);
    }
}

void NamesRun::answer(const Where &at, std::string_view text) {
    if (blank(text)) {
        // A blank line is no value; an operand is one, and wrong.
        if (at.arg) refuse(at, text, "an empty value");
        return;
    }
    if (text.size() / 2 > octets_.size()) octets_.resize(text.size() / 2);
    const Result<std::span<const unsigned char>> octets = value::read_hex(text, octets_);
    if (!octets) {
        refuse(at, text, octets.problem().message());
        return;
    }
    const Result<value::Bits> bits = value::read_value(
        *octets, o_.form, {.strict = o_.strict, .min_bits = o_.type->min_bits}, listing_.named());
    if (!bits) {
        refuse(at, text, bits.problem().message());
        return;
    }
    if (o_.json) {
        start_json(at, text);
        line_ += ",\"bits\":[";
        value::append_numbers(line_, *bits);
        line_ += "],\"names\":[";
        value::append_json_names(line_, *bits, o_.type->printing);
        line_ += "]}\n";
        report_.write(stdout, line_);
        return;
    }
    if (!report_.write(stdout, listing_.print(*bits))) return;
    line_.clear();
    if (value::describe_unnamed(line_, *bits, listing_.named(), value::unnamed_ranges) > 0) {
        report_.say(at, Status::done, line_);
    }
}

}  // namespace

void run_names(const RunOptions &o, Report &report, Operands operands) {
    try {
        NamesRun run(o, report);
        if (operands.empty()) {
            Lines lines(report);
            while (const std::optional<Line> line = lines.next()) run.read(line->at, line->text);
        }
        for (std::size_t i = 0; i < operands.size() && !report.stopped(); i++) {
            run.read(Where{.arg = static_cast<int>(i + 1)}, operands[i]);
        }
    } catch (const std::bad_alloc &) {
        report.no_memory();
    }
}

}  // namespace bitnames::tool
