// The module allocates nothing: every malloc, calloc and realloc and every
// operator new of the code linked into this binary is counted while the
// operations run. (The fake host records its calls and writes its output in
// a vector and a string reserved beforehand, so that what is counted is the
// module's; the module cannot reach operator new, as the check of its
// object's symbols shows.)

#include <stdint.h>

#include <string>

#include <gtest/gtest.h>

#include "asn1.h"
#include "failing_allocator.h"
#include "fake_host.h"

namespace {

TEST(NoAllocation, NoOperationAllocates) {
    BIT_STRING_BITNAME table[] = {{0, "Zero", "zero"}, {1, "One", "one"}, {0, nullptr, nullptr}};
    std::string known = "one", unknown = "two";
    ASN1_BIT_STRING bs;
    bs.get_bit_answers = {{0, 1}, {1, 1}};
    BIO out;
    out.text.reserve(64);
    host_calls().reserve(16);

    FailingAllocations counted(SIZE_MAX);
    EXPECT_EQ(ASN1_BIT_STRING_num_asc(known.data(), table), 1);
    EXPECT_EQ(ASN1_BIT_STRING_num_asc(unknown.data(), table), -1);
    EXPECT_EQ(ASN1_BIT_STRING_set_asc(&bs, known.data(), 1, table), 1);
    EXPECT_EQ(ASN1_BIT_STRING_set_asc(nullptr, known.data(), 1, table), 1);
    EXPECT_EQ(ASN1_BIT_STRING_set_asc(&bs, unknown.data(), 1, table), 0);
    EXPECT_EQ(ASN1_BIT_STRING_name_print(&out, &bs, table, 3), 1);
    EXPECT_EQ(FailingAllocations::count(), 0u);
}

}  // namespace
