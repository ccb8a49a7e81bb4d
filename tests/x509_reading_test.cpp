// The reader of PEM and DER files and the walk to the named-bit fields, as
// functions, with allocations that fail: what show reads, short of memory.

#include <stdio.h>

#include <fstream>
#include <sstream>
#include <string>

#include <gtest/gtest.h>

#include "failing_allocator.h"
#include "x509/pem.h"
#include "x509/x509_fields.h"

namespace {

std::string slurp(const std::string &path) {
    std::ifstream in(path, std::ios::binary);
    std::ostringstream text;
    text << in.rdbuf();
    return text.str();
}

std::string fixture(const std::string &name) {
    return slurp(std::string(BITNAMES_SHOW_FIXTURES) + "/" + name);
}

struct Reading {
    std::string transcript;  // what was read, object by object
    bool out_of_memory = false;
};

// Appends the fields of one certificate, request or CRL; false when memory
// ran out.
bool describe_object(const unsigned char *der, size_t length, std::string &out) {
    x509_kind kind = X509_CERTIFICATE;
    const char *why = nullptr;
    size_t offset = 0;
    if (x509_check(der, length, &kind, &why, &offset) != X509_OK || kind == X509_PKCS7) {
        out += std::string("bad: ") + (why != nullptr ? why : "PKCS #7 inside") + "\n";
        return true;
    }
    x509_object o{};
    const x509_result result = x509_walk(der, length, kind, &o, &why, &offset);
    if (result == X509_OK) {
        out += x509_kind_label(kind);
        for (size_t i = 0; i < o.count; i++) {
            const x509_field &f = o.fields[i];
            out += std::string(" ") + x509_field_label(f.name) + "/" + std::to_string(f.point) +
                   (f.critical != 0 ? "!" : "") + "=" +
                   std::string(reinterpret_cast<const char *>(f.content), f.length);
        }
        out += "\n";
    }
    x509_object_free(&o);
    return result != X509_NO_MEMORY;
}

// The same for a block, which may be a PKCS #7 of several objects.
bool describe(const unsigned char *der, size_t length, std::string &out) {
    x509_kind kind = X509_CERTIFICATE;
    const char *why = nullptr;
    size_t offset = 0;
    x509_pkcs7 p;
    if (x509_check(der, length, &kind, &why, &offset) != X509_OK || kind != X509_PKCS7 ||
        x509_pkcs7_open(der, length, &p, &why, &offset) != X509_OK) {
        return describe_object(der, length, out);
    }
    const unsigned char *object = nullptr;
    size_t size = 0;
    while (x509_pkcs7_next(&p, &object, &size) != 0) {
        if (!describe_object(object, size, out)) return false;
    }
    return true;
}

Reading read_all(const std::string &file) {
    Reading reading;
    FILE *in = fmemopen(const_cast<char *>(file.data()), file.size(), "rb");
    if (in == nullptr) return reading;
    pem_reader r{};
    r.in = in;
    for (;;) {
        const pem_result result = pem_next(&r);
        if (result == PEM_END || result == PEM_READ_ERROR) break;
        if (result == PEM_NO_MEMORY ||
            (result == PEM_OBJECT && !describe(r.der, r.der_length, reading.transcript))) {
            reading.out_of_memory = true;
            break;
        }
        if (result == PEM_BAD) reading.transcript += std::string("bad block: ") + r.why + "\n";
    }
    pem_free(&r);
    fclose(in);
    return reading;
}

TEST(X509Reading, RunningOutOfMemoryAnywhereStopsCleanlyAfterWhatWasRead) {
    const std::string file = fixture("good/bundle.pem") + fixture("good/certs.p7b") +
                             "-----BEGIN X509 CRL-----\nMII!\n-----END X509 CRL-----\n" +
                             fixture("good/random.pem").substr(0, 20000);
    const Reading whole = read_all(file);
    ASSERT_FALSE(whole.out_of_memory);
    ASSERT_NE(whole.transcript.find("bad block"), std::string::npos);
    for (const auto mode :
         {FailingAllocations::Mode::kFromThenOn, FailingAllocations::Mode::kOnlyThatOne}) {
        for (size_t allowed = 0;; allowed++) {
            SCOPED_TRACE(allowed);
            const long before = outstanding_blocks();
            Reading reading;
            size_t attempted = 0;
            {
                const FailingAllocations failing(allowed, mode);
                reading = read_all(file);
                attempted = FailingAllocations::count();
            }
            EXPECT_EQ(outstanding_blocks(), before);
            if (attempted <= allowed) {
                EXPECT_FALSE(reading.out_of_memory);
                EXPECT_EQ(reading.transcript, whole.transcript);
                break;
            }
            EXPECT_TRUE(reading.out_of_memory);
            EXPECT_EQ(whole.transcript.compare(0, reading.transcript.size(), reading.transcript), 0)
                << "what was read before memory ran out is what a whole reading gives";
        }
    }
}

TEST(X509Reading, TheEndOfAFileAndALackOfMemoryLast) {
    const std::string file = fixture("good/full.pem");
    FILE *in = fmemopen(const_cast<char *>(file.data()), file.size(), "rb");
    ASSERT_NE(in, nullptr);
    pem_reader r{};
    r.in = in;
    EXPECT_EQ(pem_next(&r), PEM_OBJECT);
    EXPECT_EQ(pem_next(&r), PEM_END);
    EXPECT_EQ(pem_next(&r), PEM_END);
    pem_free(&r);
    rewind(in);
    pem_reader starved{};
    starved.in = in;
    {
        const FailingAllocations failing(0);
        EXPECT_EQ(pem_next(&starved), PEM_NO_MEMORY);
    }
    EXPECT_EQ(pem_next(&starved), PEM_NO_MEMORY) << "no reading on from an unknown place";
    pem_free(&starved);
    fclose(in);
}

}  // namespace
