// Differential fuzzer of the module over the stand-in host. Each input builds
// a bit-name table, a bit string and a stream (memory, capped memory, null, a
// file, or a file on a full device), then runs a sequence of operations on
// them: the module's three, the host's bit and stream operations, and
// allocation failures switched on and off at points the input chooses. Every
// result, octet and byte of output is compared with the model in model.h;
// an operation during which an allocation was refused may instead have been
// refused whole, changing nothing.

#include <limits.h>
#include <stddef.h>
#include <stdint.h>
#include <stdio.h>
#include <stdlib.h>
#include <string.h>
#include <unistd.h>

#include <algorithm>
#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "asn1.h"
#include "bitnames_host/bit_string.h"
#include "bitnames_host/stream.h"
#include "expect.h"
#include "failing_allocator.h"
#include "model.h"

namespace {

// Reads the input front to back; once it runs out, every read gives zero.
class Input {
  public:
    Input(const uint8_t *data, size_t size) : data_(data), size_(size) {}

    bool empty() const { return at_ >= size_; }

    uint8_t byte() { return at_ < size_ ? data_[at_++] : 0; }

    int32_t word() {
        uint32_t word = 0;
        for (int i = 0; i < 4; ++i) word = word << 8 | byte();
        return static_cast<int32_t>(word);
    }

    // Up to max_length bytes, none of them NUL: names are C strings.
    std::string text(size_t max_length, uint8_t high_bits = 0) {
        std::string text(byte() % (max_length + 1), '\0');
        for (char &c : text) {
            const auto b = static_cast<uint8_t>(byte() | high_bits);
            c = static_cast<char>(b == 0 ? 'a' : b);
        }
        return text;
    }

  private:
    const uint8_t *data_;
    size_t size_;
    size_t at_ = 0;
};

constexpr size_t kMaxEntries = 16;
constexpr int kMaxOperations = 12;

struct Table {
    std::vector<std::string> names;  // owns every name; reserved, never reallocates
    std::vector<BIT_STRING_BITNAME> entries;
};

// A name one small edit away from s: case flipped, a byte changed, added or
// dropped, or cut to a prefix.
std::string near(std::string s, Input &in) {
    const size_t at = s.empty() ? 0 : in.byte() % s.size();
    switch (in.byte() % 5) {
        case 0:
            if (!s.empty()) s[at] = static_cast<char>(s[at] ^ 0x20);
            break;
        case 1:
            if (!s.empty()) s[at] = static_cast<char>(s[at] == '\x01' ? 2 : s[at] - 1);
            break;
        case 2: s += static_cast<char>(in.byte() | 1); break;
        case 3:
            if (!s.empty()) s.pop_back();
            break;
        default: s.resize(at); break;
    }
    std::replace(s.begin(), s.end(), '\0', 'a');
    return s;
}

const std::string &existing(const Table &t, Input &in) {
    return t.names[in.byte() % t.names.size()];
}

const char *new_name(Table &t, Input &in) {
    std::string name;
    switch (t.names.empty() ? in.byte() % 4 : in.byte() % 8) {
        case 0: break;  // empty
        case 1:
        case 2: name = in.text(12); break;
        case 3: name = in.text(6, 0x80); break;  // bytes above 127
        case 4:
        case 5: name = existing(t, in); break;  // duplicated
        default: name = near(existing(t, in), in); break;
    }
    t.names.push_back(std::move(name));
    return t.names.back().c_str();
}

// Bit numbers the stand-in can set without holding more than 8 KiB, and
// negative ones, which it refuses.
int new_bitnum(const Table &t, Input &in) {
    switch (in.byte() % 8) {
        case 0: return 0;
        case 1:
        case 2: return in.byte() % 32;
        case 3: return -1 - in.byte() % 8;
        case 4: return INT_MIN;
        case 5: return in.byte() % 16 == 0 ? in.word() & 0xffff : in.word() & 0x3ff;
        case 6: {
            // An entry's, but never the terminator's, which may be anything.
            const size_t named =
                t.entries.size() - (t.entries.empty() || t.entries.back().lname != nullptr ? 0 : 1);
            return named == 0 ? 1 : t.entries[in.byte() % named].bitnum;
        }
        default: return in.byte() % 16;
    }
}

Table new_table(Input &in) {
    Table t;
    const size_t entries = in.byte() % (kMaxEntries + 1);
    t.names.reserve(2 * entries + 2);
    for (size_t i = 0; i < entries; ++i) {
        const int bitnum = new_bitnum(t, in);
        const char *lname = new_name(t, in);
        const char *sname = in.byte() % 16 == 0 ? nullptr : new_name(t, in);
        t.entries.push_back({bitnum, lname, sname});
    }
    // The terminator's other fields must never be read: give them content.
    t.entries.push_back({in.word(), nullptr, (in.byte() & 1) != 0 ? new_name(t, in) : nullptr});
    return t;
}

std::string lookup_name(const Table &t, Input &in) {
    const uint8_t choice = in.byte();
    if (t.names.empty() || choice % 4 == 2) return in.text(12);
    if (choice % 4 == 3) return near(existing(t, in), in);
    return existing(t, in);
}

int new_value(Input &in) { return in.byte() % 3 == 0 ? in.word() : in.byte() % 2; }

// Files are opened once and reused, since opening one per input would cost
// more than the rest of the run.
FILE *scratch_file() {
    static FILE *const fp = tmpfile();
    return fp;
}

FILE *full_file() {
    static FILE *const fp = [] {
        FILE *full = fopen("/dev/full", "w");
        if (full != nullptr) setvbuf(full, nullptr, _IONBF, 0);  // every write fails at once
        return full;
    }();
    return fp;
}

FILE *file_for(model::Kind kind) {
    FILE *fp = kind == model::Kind::kFile ? scratch_file() : full_file();
    if (fp == nullptr) abort();
    clearerr(fp);
    if (kind == model::Kind::kFile &&
        (ftruncate(fileno(fp), 0) != 0 || fseek(fp, 0, SEEK_SET) != 0)) {
        abort();
    }
    return fp;
}

std::string file_contents(FILE *fp) {
    fflush(fp);
    rewind(fp);
    std::string contents;
    char buffer[4096];
    for (size_t n; (n = fread(buffer, 1, sizeof buffer, fp)) > 0;) contents.append(buffer, n);
    return contents;
}

// Compared in place, and only after the operations that write bits: a copy
// or a comparison after every operation would cost more than the rest.
bool same_octets(const ASN1_BIT_STRING *bs, const std::vector<unsigned char> &octets) {
    return static_cast<size_t>(ASN1_BIT_STRING_length(bs)) == octets.size() &&
           (octets.empty() ||
            memcmp(ASN1_BIT_STRING_octets(bs), octets.data(), octets.size()) == 0);
}

std::string_view memory_contents(const BIO *out) {
    const char *data = nullptr;
    size_t length = 0;
    if (BIO_mem_contents(out, &data, &length) != 1) return {};
    return {data, length};
}

// An indentation: mostly small, some long enough to cross any buffer the
// stream keeps inside, and the extremes, where the stream can refuse or
// discard them cheaply.
int new_indent(Input &in, const model::Stream &out) {
    switch (in.byte() % 8) {
        case 6: return in.word() & 2047;
        case 7: {
            const bool cheap = out.kind == model::Kind::kNull ||
                               out.kind == model::Kind::kFullFile || out.cap < 4096;
            if (in.byte() % 2 == 0) return INT_MIN;
            return cheap ? INT_MAX : -1 - 8 * in.byte();
        }
        default: return in.byte() % 40 - 8;
    }
}

// What printf makes of "%*s" with a non-empty string.
std::string padded(const std::string &text, int width) {
    const size_t size = static_cast<size_t>(width < 0 ? -width : width);
    if (text.size() >= size) return text;
    std::string line(size, ' ');
    line.replace(width < 0 ? 0 : size - text.size(), text.size(), text);
    return line;
}

// One input's objects and their models; the allocator is armed and disarmed
// as the input says. The model does not say which operations allocate: an
// operation during which an allocation was refused may have been refused
// itself, with nothing changed, and every other one must give the model's
// result exactly. The model allocates all through the run, as the harness's
// own (HarnessAllocations); only what the calls made through tested()
// allocate is counted and failed.
struct Run {
    HarnessAllocations modelling;
    Table table;
    std::optional<FailingAllocations> failing;
    bool only_one = false;
    size_t allowed = 0;
    model::BitString model_bs;
    model::Stream model_out;
    ASN1_BIT_STRING *bs = nullptr;
    BIO *out = nullptr;
    FILE *fp = nullptr;

    void arm(size_t first_failed, bool just_that_one) {
        failing.reset();
        failing.emplace(first_failed, just_that_one ? FailingAllocations::Mode::kOnlyThatOne
                                                    : FailingAllocations::Mode::kFromThenOn);
        only_one = just_that_one;
        allowed = first_failed;
    }

    void disarm() { failing.reset(); }

    // A call of the module or the host that may allocate: what it allocates
    // is counted, and failed if the allocator is armed.
    template <typename Call>
    static auto tested(const Call &call) {
        const TestedAllocations tested;
        return call();
    }

    size_t attempts() const { return failing ? FailingAllocations::count() : 0; }

    // Whether an allocation attempted since `before` was refused.
    bool refused_since(size_t before) const {
        if (!failing) return false;
        return FailingAllocations::count() > allowed && (!only_one || before <= allowed);
    }

    void check_stream(const char *what) const {
        if (model_out.kind == model::Kind::kMemory) {
            expect(memory_contents(out) == model_out.contents, what);
        }
    }

    // One write: the model's result, or, if memory was refused during it,
    // the write refused whole. A write only appends to the model and may
    // fail it, so it is undone by cutting back, without a copy.
    void write(const std::function<int(BIO *)> &call, const std::function<int(model::Stream &)> &op,
               const char *what) {
        const size_t before = attempts();
        const int result = tested([&] { return call(out); });
        const bool refused = refused_since(before);
        const size_t length = model_out.contents.size();
        const bool failed = model_out.failed;
        if (result == op(model_out)) return;
        if (!refused || result != -1 || !model::may_need_memory(model_out)) mismatch(what);
        model_out.contents.resize(length);
        model_out.failed = failed;
        model::refuse(model_out);
    }

    void puts(const std::string &text) {
        write([&text](BIO *b) { return BIO_puts(b, text.c_str()); },
              [&text](model::Stream &m) { return model::write(m, text); }, "puts");
    }

    // What the stream holds now, read back from the file for a file stream.
    std::string observed() const {
        switch (model_out.kind) {
            case model::Kind::kMemory: return std::string(memory_contents(out));
            case model::Kind::kFile: {
                std::string contents = file_contents(fp);
                if (fseek(fp, 0, SEEK_END) != 0) abort();
                return contents;
            }
            default: return {};
        }
    }

    // A listing: the indentation and each piece as the model writes them,
    // or, if memory was refused during it, each piece written or refused.
    void listing(BIT_STRING_BITNAME *tbl, const std::vector<BIT_STRING_BITNAME> &entries,
                 int indent) {
        const size_t before = attempts();
        expect(tested([&] { return ASN1_BIT_STRING_name_print(out, bs, tbl, indent); }) == 1,
               "name_print result");
        const std::vector<std::string_view> pieces = model::listing(model_bs, entries);
        if (!refused_since(before) || !model::may_need_memory(model_out)) {
            model::pad(model_out, indent);
            for (std::string_view piece : pieces) model::write(model_out, piece);
            return;
        }
        const std::string seen = observed();
        const auto fits = [&seen](const model::Stream &m) {
            return m.kind == model::Kind::kFullFile || seen.starts_with(m.contents);
        };
        std::vector<model::Stream> outcomes = {model_out};
        const auto step = [&](const std::function<int(model::Stream &)> &op) {
            std::vector<model::Stream> next;
            for (const model::Stream &m : outcomes) {
                model::Stream done = m, refused = m;
                op(done);
                model::refuse(refused);
                for (model::Stream *s : {&done, &refused}) {
                    const bool known = std::any_of(next.begin(), next.end(), [s](const auto &n) {
                        return n.contents.size() == s->contents.size() && n.failed == s->failed;
                    });
                    if (fits(*s) && !known) next.push_back(std::move(*s));
                }
            }
            outcomes = std::move(next);
        };
        step([indent](model::Stream &m) { return model::pad(m, indent); });
        for (std::string_view piece : pieces) {
            step([piece](model::Stream &m) { return model::write(m, piece); });
        }
        const bool failed =
            model::is_file(model_out) && tested([this] { return BIO_flush(out); }) == -1;
        const auto outcome = std::find_if(outcomes.begin(), outcomes.end(), [&](const auto &m) {
            return (m.kind == model::Kind::kFullFile || m.contents == seen) &&
                   (!model::is_file(m) || m.failed == failed);
        });
        expect(outcome != outcomes.end(), "listing under allocation failure");
        model_out = *outcome;
    }

    void printf_op(Input &in) {
        switch (in.byte() % 5) {
            case 0: {
                const std::string text = in.text(40);
                write([&text](BIO *b) { return BIO_printf(b, "%s", text.c_str()); },
                      [&text](model::Stream &m) { return model::write(m, text); }, "printf %s");
                break;
            }
            case 1: {
                const int value = in.word();
                write([value](BIO *b) { return BIO_printf(b, "%d", value); },
                      [value](model::Stream &m) { return model::write(m, std::to_string(value)); },
                      "printf %d");
                break;
            }
            case 2: {
                std::string text = in.text(8);
                if (text.empty()) text = "x";
                const int width = static_cast<int>(in.word() % 1400);
                write([&text, width](BIO *b) { return BIO_printf(b, "%*s", width, text.c_str()); },
                      [&text, width](model::Stream &m) {
                          return model::write(m, padded(text, width));
                      },
                      "printf %*s");
                break;
            }
            case 3: {
                const int width = new_indent(in, model_out);
                write([width](BIO *b) { return BIO_printf(b, "%*s", width, ""); },
                      [width](model::Stream &m) { return model::pad(m, width); }, "padding");
                break;
            }
            default: {
                const auto c = static_cast<char>(in.byte());
                write([c](BIO *b) { return BIO_printf(b, "%c", c); },
                      [c](model::Stream &m) { return model::write(m, std::string(1, c)); },
                      "printf %c");
                break;
            }
        }
    }

    // A bit written by ASN1_BIT_STRING_set_bit, directly or through
    // set_asc: the model's result and octets, or, if memory was refused
    // during a write that grows the string, 0 and the octets unchanged.
    void bit_written(int result, int expected, model::BitString &&done, bool may_be_refused,
                     const char *what) {
        if (result == expected && same_octets(bs, done.octets)) {
            model_bs = std::move(done);
        } else if (!(may_be_refused && result == 0 && same_octets(bs, model_bs.octets))) {
            mismatch(what);
        }
    }

    // Writes part of the memory stream's own contents back to it, from an
    // offset up to a NUL that the contents hold.
    void puts_own(Input &in) {
        if (model_out.kind != model::Kind::kMemory || model_out.contents.empty()) return;
        const size_t offset = in.byte() % model_out.contents.size();
        const size_t end = model_out.contents.find('\0', offset);
        if (end == std::string::npos) return;
        const char *data = nullptr;
        size_t length = 0;
        BIO_mem_contents(out, &data, &length);
        const std::string piece = model_out.contents.substr(offset, end - offset);
        write([data, offset](BIO *b) { return BIO_puts(b, data + offset); },
              [&piece](model::Stream &m) { return model::write(m, piece); },
              "puts of own contents");
    }

    // The NULL rules: the module finds nothing in a NULL table or for a NULL
    // name, and the host refuses NULL or reads it as empty.
    void null_op(Input &in) {
        std::string name = lookup_name(table, in);
        switch (in.byte() % 6) {
            case 0:
                expect(ASN1_BIT_STRING_num_asc(nullptr, table.entries.data()) == -1,
                       "num_asc NULL");
                expect(ASN1_BIT_STRING_num_asc(name.data(), nullptr) == -1, "num_asc NULL table");
                break;
            case 1:
                expect(ASN1_BIT_STRING_set_asc(bs, nullptr, 1, table.entries.data()) == 0,
                       "set_asc NULL name");
                expect(ASN1_BIT_STRING_set_asc(bs, name.data(), 1, nullptr) == 0,
                       "set_asc NULL table");
                break;
            case 2: {
                const int indent = new_indent(in, model_out);
                listing(nullptr, {{0, nullptr, nullptr}}, indent);
                break;
            }
            case 3:
                expect(ASN1_BIT_STRING_get_bit(nullptr, in.byte()) == 0 &&
                           ASN1_BIT_STRING_set_bit(nullptr, in.byte(), 1) == 0 &&
                           ASN1_BIT_STRING_length(nullptr) == 0 &&
                           ASN1_BIT_STRING_octets(nullptr) == nullptr &&
                           ASN1_BIT_STRING_from_octets(nullptr, 1) == nullptr,
                       "bit string NULL");
                break;
            case 4:
                expect(BIO_puts(nullptr, "x") == -1 && BIO_puts(out, nullptr) == -1 &&
                           BIO_printf(nullptr, "%s", "x") == -1 && BIO_flush(nullptr) == -1,
                       "stream writes NULL");
                break;
            default: {
                const char *data = nullptr;
                size_t length = 0;
                expect(BIO_set_mem_cap(nullptr, 1) == 0 && BIO_reset(nullptr) == 0 &&
                           BIO_mem_contents(nullptr, &data, &length) == 0 &&
                           BIO_mem_contents(out, nullptr, &length) == 0 &&
                           BIO_mem_contents(out, &data, nullptr) == 0 &&
                           BIO_new_fp(nullptr) == nullptr,
                       "stream NULL");
                break;
            }
        }
    }

    void operation(Input &in) {
        switch (in.byte() % 14) {
            case 0: {
                std::string name = lookup_name(table, in);
                expect(ASN1_BIT_STRING_num_asc(name.data(), table.entries.data()) ==
                           model::num_asc(table.entries, name),
                       "num_asc");
                break;
            }
            case 1:
            case 2: {
                std::string name = lookup_name(table, in);
                const bool with_bs = in.byte() % 4 != 0;
                const int value = new_value(in);
                const int bitnum = model::num_asc(table.entries, name);
                model::BitString done = model_bs;
                int expected = bitnum < 0 ? 0 : 1;
                if (bitnum >= 0 && with_bs) expected = model::set_bit(done, bitnum, value);
                const size_t before = attempts();
                const int result = tested([&] {
                    return ASN1_BIT_STRING_set_asc(with_bs ? bs : nullptr, name.data(), value,
                                                   table.entries.data());
                });
                const bool may_be_refused =
                    with_bs && refused_since(before) && model::grows(model_bs, bitnum, value);
                bit_written(result, expected, std::move(done), may_be_refused, "set_asc");
                break;
            }
            case 3:
            case 4: {
                listing(table.entries.data(), table.entries, new_indent(in, model_out));
                break;
            }
            case 5: {
                const int n = new_bitnum(table, in);
                const int value = new_value(in);
                model::BitString done = model_bs;
                const int expected = model::set_bit(done, n, value);
                const size_t before = attempts();
                const int result = tested([&] { return ASN1_BIT_STRING_set_bit(bs, n, value); });
                const bool may_be_refused =
                    refused_since(before) && model::grows(model_bs, n, value);
                bit_written(result, expected, std::move(done), may_be_refused, "set_bit");
                break;
            }
            case 6: {
                const int n = in.byte() % 8 == 0 ? INT_MAX : new_bitnum(table, in);
                expect((ASN1_BIT_STRING_get_bit(bs, n) != 0) == model::get_bit(model_bs, n),
                       "get_bit");
                break;
            }
            case 7: puts(in.text(40)); break;
            case 8: printf_op(in); break;
            case 9:
                check_stream("stream contents before reset");
                expect(tested([this] { return BIO_reset(out); }) == model::reset(model_out),
                       "reset");
                if (model_out.kind == model::Kind::kFile && in.byte() % 2 == 0) {
                    expect(tested([this] { return BIO_flush(out); }) == model::flush(model_out),
                           "flush");
                }
                break;
            case 10: {
                const size_t cap =
                    model_out.contents.size() + static_cast<size_t>(in.byte() % 600) - 100;
                expect(tested([&] { return BIO_set_mem_cap(out, cap); }) ==
                           model::set_cap(model_out, cap),
                       "set_mem_cap");
                break;
            }
            case 11: {
                const uint8_t how = in.byte();
                if (how % 4 == 0) {
                    disarm();
                } else {
                    arm(in.byte() % 8, how % 4 == 1);
                }
                break;
            }
            case 12: puts_own(in); break;
            default: null_op(in); break;
        }
    }
};

model::Kind new_kind(Input &in) {
    switch (in.byte() % 8) {
        case 0: return model::Kind::kNull;
        case 1: return model::Kind::kFile;
        case 2: return model::Kind::kFullFile;
        default: return model::Kind::kMemory;
    }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size);

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size) {
    Input in(data, size);
    Run run;
    run.table = new_table(in);
    run.model_out.kind = new_kind(in);
    std::vector<unsigned char> octets(in.byte() % 17);
    std::generate(octets.begin(), octets.end(), [&in] { return in.byte(); });
    if (run.model_out.kind == model::Kind::kFile || run.model_out.kind == model::Kind::kFullFile) {
        run.fp = file_for(run.model_out.kind);
    }
    if (in.byte() % 8 == 0) run.arm(in.byte() % 4, in.byte() % 2 == 0);  // creation may fail

    // Creation needs memory: under an injected failure it may give NULL.
    size_t before = run.attempts();
    const bool empty = octets.empty() && in.byte() % 2 == 0;
    run.bs = Run::tested([&] {
        return empty ? ASN1_BIT_STRING_new()
                     : ASN1_BIT_STRING_from_octets(octets.data(), static_cast<int>(octets.size()));
    });
    expect(run.bs != nullptr || run.refused_since(before), "bit string creation");
    run.model_bs = model::create(octets);
    before = run.attempts();
    run.out = Run::tested([&run] {
        switch (run.model_out.kind) {
            case model::Kind::kMemory: return BIO_new_mem();
            case model::Kind::kNull: return BIO_new_null();
            default: return BIO_new_fp(run.fp);
        }
    });
    expect(run.out != nullptr || run.refused_since(before), "stream creation");

    if (run.bs != nullptr && run.out != nullptr) {
        expect(same_octets(run.bs, run.model_bs.octets), "octets on creation");
        for (int i = 0; i < kMaxOperations && !in.empty(); ++i) run.operation(in);
        run.disarm();
        run.check_stream("stream contents");
        expect(BIO_flush(run.out) == model::flush(run.model_out), "final flush");
        if (run.model_out.kind == model::Kind::kFile) {
            expect(file_contents(run.fp) == run.model_out.contents, "file contents");
        }
    }
    run.disarm();
    BIO_free(run.out);
    ASN1_BIT_STRING_free(run.bs);
    return 0;
}
