/*
 * Answers the module's four host calls from scripted values and logs each one in a single shared
 * list. Every operation records its call before it answers, so rejected writes are logged too.
 * Tests build their expected entries with the same helpers and compare them with the list, which
 * they must clear between scenarios.
 */
#include "fake_host.h"

#include <stdarg.h>
#include <stdio.h>

#include <utility>

std::vector<HostCall> &host_calls() {
    static std::vector<HostCall> calls;
    return calls;
}

HostCall GetBit(const ASN1_BIT_STRING *bs, int n) { return {HostCall::Op::kGetBit, bs, n, 0, ""}; }

HostCall SetBit(const ASN1_BIT_STRING *bs, int n, int value) {
    return {HostCall::Op::kSetBit, bs, n, value, ""};
}

HostCall Indent(const BIO *out, int width) {
    // Matches what BIO_printf logs for an empty string argument: the format, the bar and nothing
    // after it.
    return {HostCall::Op::kPrintf, out, width, 0, std::string("%*s") + '|'};
}

HostCall Puts(const BIO *out, std::string s) {
    return {HostCall::Op::kPuts, out, 0, 0, std::move(s)};
}

void PrintTo(const HostCall &call, std::ostream *os) {
    // Indexed by the value of Op, so the names must keep the order of its enumerators.
    static const char *const names[] = {"get_bit", "set_bit", "printf", "puts"};
    *os << names[static_cast<int>(call.op)] << "(" << call.object << ", " << call.number << ", "
        << call.value << ", \"" << call.text << "\")";
}

namespace {

int accept(BIO *out, const std::string &text) {
    if (out->reject_writes) return -1;
    out->text += text;
    return static_cast<int>(text.size());
}

}  // namespace

extern "C" {

int ASN1_BIT_STRING_get_bit(const ASN1_BIT_STRING *bs, int n) {
    host_calls().push_back(GetBit(bs, n));
    auto answer = bs->get_bit_answers.find(n);
    return answer == bs->get_bit_answers.end() ? 0 : answer->second;
}

int ASN1_BIT_STRING_set_bit(ASN1_BIT_STRING *bs, int n, int value) {
    host_calls().push_back(SetBit(bs, n, value));
    // The write is only logged; later get_bit answers do not change.
    return bs->set_bit_answer;
}

// Only the indentation format is expected; the call records the format and
// the string argument, joined by '|', and the width exactly as passed.
int BIO_printf(BIO *out, const char *format, ...) {
    va_list args;
    va_start(args, format);
    // The arguments must be read in the order "%*s" takes them, the int width and then the string.
    const int width = va_arg(args, int);
    const char *s = va_arg(args, const char *);
    va_end(args);
    host_calls().push_back({HostCall::Op::kPrintf, out, width, 0, std::string(format) + '|' + s});
    // Returning before the padding is built lets a test pass INT_MAX without allocating that many
    // spaces.
    if (out->reject_writes) return -1;
    // Widened before negating, because -INT_MIN does not fit an int; it gives 2147483648 here.
    const long long pad = width < 0 ? -static_cast<long long>(width) : width;
    return accept(out, std::string(static_cast<size_t>(pad), ' ') + s);
}

int BIO_puts(BIO *out, const char *s) {
    host_calls().push_back(Puts(out, s));
    return accept(out, s);
}

}  // extern "C"
