// The names command declared in commands.h: a value's set bits, by name.
#include <cstring>
#include <vector>

#include "commands.h"
#include "lines.h"
#include "listing.h"
#include "text/text.h"
#include "text_bridge.h"
#include "value/bits.h"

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
    char why[BITNAMES_WHY_SIZE];
    std::size_t octets_length = 0;
    const unsigned char *bits = nullptr;
    std::size_t bits_length = 0;
    const std::span<const unsigned char> named = listing_.named();
    bitnames_status status = bitnames_read_hex(text.data(), text.size(), octets_.data(),
                                               &octets_length, why, sizeof why);
    if (status == BITNAMES_OK) {
        status = bitnames_read_value_sized(octets_.data(), octets_length, o_.form,
                                           o_.strict ? 1 : 0, o_.type->min_bits, named.data(),
                                           named.size(), &bits, &bits_length, why, sizeof why);
    }
    if (status != BITNAMES_OK) {
        refuse(at, text, why);
        return;
    }
    if (o_.json) {
        start_json(at, text);
        line_ += ",\"bits\":[";
        append_through_text(line_,
                            [&](struct text *t) { bits_append_numbers(t, bits, bits_length); });
        line_ += "],\"names\":[";
        append_through_text(line_, [&](struct text *t) {
            bits_append_json_names(t, bits, bits_length, o_.type->printing);
        });
        line_ += "]}\n";
        report_.write(stdout, line_);
        return;
    }
    if (!report_.write(stdout, listing_.print({bits, bits_length}))) return;
    line_.clear();
    append_through_text(line_, [&](struct text *t) {
        bits_describe_unnamed(t, bits, bits_length, named.data(), named.size(),
                              BITS_UNNAMED_RANGES);
    });
    if (!line_.empty()) report_.say(at, Status::done, line_);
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
