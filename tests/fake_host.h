// A recording host for testing the module alone: it provides the four host
// operations, logs every call with its arguments, and lets a test script the
// answers of ASN1_BIT_STRING_get_bit and ASN1_BIT_STRING_set_bit and make a
// stream reject every write.
#ifndef BITNAMES_TESTS_FAKE_HOST_H
#define BITNAMES_TESTS_FAKE_HOST_H

#include <map>
#include <ostream>
#include <string>
#include <vector>

#include "asn1.h"

struct asn1_string_st {
    std::map<int, int> get_bit_answers;  // bit number -> answer; others 0
    int set_bit_answer = 1;
};

struct bio_st {
    bool reject_writes = false;
    std::string text;  // what was accepted
};

struct HostCall {
    enum class Op { kGetBit, kSetBit, kPrintf, kPuts };
    Op op;
    const void *object;  // the bit string or the stream
    int number = 0;      // bit number, or printf's field width
    int value = 0;       // set_bit's value
    std::string text;    // printf's format then its string, or puts' string

    bool operator==(const HostCall &) const = default;
};

HostCall GetBit(const ASN1_BIT_STRING *bs, int n);
HostCall SetBit(const ASN1_BIT_STRING *bs, int n, int value);
HostCall Indent(const BIO *out, int width);  // BIO_printf(out, "%*s", width, "")
HostCall Puts(const BIO *out, std::string s);
void PrintTo(const HostCall &call, std::ostream *os);

// Every host call made since the last clear, in order.
std::vector<HostCall> &host_calls();

#endif  // BITNAMES_TESTS_FAKE_HOST_H
