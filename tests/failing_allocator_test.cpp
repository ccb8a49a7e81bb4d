// The failing allocator takes the C++ runtime's allocations as it takes
// malloc's: every form of operator new is counted and can be made to fail,
// so that a sweep fails each allocation of C++ code in turn; what the harness
// allocates as its own is not.

#include <stddef.h>
#include <stdint.h>

#include <functional>
#include <new>
#include <string>

#include <gtest/gtest.h>

#include "failing_allocator.h"

namespace {

using Mode = FailingAllocations::Mode;

class FailingAllocator : public ::testing::Test {
  protected:
    void SetUp() override {
#ifdef BITNAMES_NEW_REPLACED_BY_EMULATOR
        GTEST_SKIP() << "valgrind's operator new takes the place of the replacement";
#endif
#if !BITNAMES_OPERATOR_NEW_REPLACED
        GTEST_SKIP() << "ThreadSanitizer's operator new takes the place of the replacement";
#endif
    }
};

// Where each block goes, so that the optimiser keeps every new-expression.
void *volatile sink = nullptr;

struct alignas(64) Aligned {
    unsigned char bytes[64];
};

struct Form {
    const char *name;
    bool nothrow;
    size_t alignment;
    std::function<void *()> allocate;
    std::function<void(void *)> release;
};

TEST_F(FailingAllocator, CountsAndFailsEveryFormOfOperatorNew) {
    const Form forms[] = {
        {"new", false, alignof(int), [] { return static_cast<void *>(new int); },
         [](void *p) { delete static_cast<int *>(p); }},
        {"new[]", false, alignof(int), [] { return static_cast<void *>(new int[4]); },
         [](void *p) { delete[] static_cast<int *>(p); }},
        {"nothrow new", true, alignof(int),
         [] { return static_cast<void *>(new (std::nothrow) int); },
         [](void *p) { delete static_cast<int *>(p); }},
        {"nothrow new[]", true, alignof(int),
         [] { return static_cast<void *>(new (std::nothrow) int[4]); },
         [](void *p) { delete[] static_cast<int *>(p); }},
        {"aligned new", false, alignof(Aligned), [] { return static_cast<void *>(new Aligned); },
         [](void *p) { delete static_cast<Aligned *>(p); }},
        {"aligned new[]", false, alignof(Aligned),
         [] { return static_cast<void *>(new Aligned[2]); },
         [](void *p) { delete[] static_cast<Aligned *>(p); }},
        {"aligned nothrow new", true, alignof(Aligned),
         [] { return static_cast<void *>(new (std::nothrow) Aligned); },
         [](void *p) { delete static_cast<Aligned *>(p); }},
        {"aligned nothrow new[]", true, alignof(Aligned),
         [] { return static_cast<void *>(new (std::nothrow) Aligned[2]); },
         [](void *p) { delete[] static_cast<Aligned *>(p); }},
    };
    for (const Form &form : forms) {
        SCOPED_TRACE(form.name);
        const long blocks = outstanding_blocks();
        void *block = nullptr;
        size_t attempts = 0;
        {
            const FailingAllocations counting(SIZE_MAX);
            block = form.allocate();
            sink = block;
            attempts = FailingAllocations::count();
        }
        EXPECT_EQ(attempts, 1u);
        ASSERT_NE(block, nullptr);
        EXPECT_EQ(reinterpret_cast<uintptr_t>(block) % form.alignment, 0u);
        EXPECT_EQ(outstanding_blocks(), blocks + 1);
        form.release(block);
        EXPECT_EQ(outstanding_blocks(), blocks);

        bool threw = false;
        {
            const FailingAllocations failing(0);
            try {
                block = form.allocate();
                sink = block;
            } catch (const std::bad_alloc &) {
                threw = true;
            }
            attempts = FailingAllocations::count();
        }
        EXPECT_EQ(attempts, 1u);
        if (form.nothrow) {
            EXPECT_FALSE(threw);
            EXPECT_EQ(block, nullptr);
        } else {
            EXPECT_TRUE(threw) << "std::bad_alloc";
        }
        EXPECT_EQ(outstanding_blocks(), blocks);
    }
}

// What a string growing to 1000 characters allocates, failed one at a time
// both ways, as fail_each_allocation and the reading sweeps fail the code
// they test: each failure is a std::bad_alloc at that allocation, and every
// block comes back.
TEST_F(FailingAllocator, SweepsAStringGrowingAllocationByAllocation) {
    const auto grow = [] {
        std::string grown;
        for (int i = 0; i < 1000; ++i) grown += 'x';
        sink = grown.data();
        return grown.size();
    };
    size_t total = 0;
    {
        const FailingAllocations counting(SIZE_MAX);
        grow();
        total = FailingAllocations::count();
    }
    ASSERT_GT(total, 1u) << "the string grows in more than one step";
    for (const Mode mode : {Mode::kFromThenOn, Mode::kOnlyThatOne}) {
        for (size_t failed = 0; failed <= total; ++failed) {
            SCOPED_TRACE(failed);
            const long blocks = outstanding_blocks();
            bool threw = false;
            size_t attempts = 0;
            {
                const FailingAllocations failing(failed, mode);
                try {
                    grow();
                } catch (const std::bad_alloc &) {
                    threw = true;
                }
                attempts = FailingAllocations::count();
            }
            EXPECT_EQ(threw, failed < total);
            EXPECT_EQ(attempts, threw ? failed + 1 : total);
            EXPECT_EQ(outstanding_blocks(), blocks) << "blocks leaked";
        }
    }
}

// Inside a scenario, the harness's own allocations are neither counted nor
// failed, and the code under test's are, even in the midst of them; out of
// every scenario nothing is counted or failed.
TEST_F(FailingAllocator, TheHarnessAllocatesAsItsOwn) {
    bool harness_threw = false, tested_threw = false;
    size_t attempts = 0;
    {
        const FailingAllocations failing(0);
        {
            const HarnessAllocations harness;
            try {
                sink = std::string(100, 'h').data();
                {
                    const TestedAllocations tested;
                    try {
                        sink = std::string(100, 't').data();
                    } catch (const std::bad_alloc &) {
                        tested_threw = true;
                    }
                }
                sink = std::string(100, 'h').data();
            } catch (const std::bad_alloc &) {
                harness_threw = true;
            }
        }
        attempts = FailingAllocations::count();
    }
    EXPECT_FALSE(harness_threw);
    EXPECT_TRUE(tested_threw);
    EXPECT_EQ(attempts, 1u) << "the tested one alone";

    sink = std::string(100, 'o').data();
    EXPECT_EQ(FailingAllocations::count(), 0u) << "counted out of every scenario";
}

// A failed attempt calls the new handler, and operator new tries again, as
// the standard's do: one that fails only once then succeeds.
TEST_F(FailingAllocator, TheNewHandlerIsCalledBetweenAttempts) {
    static int handler_calls = 0;
    handler_calls = 0;
    const std::new_handler before = std::set_new_handler([] { ++handler_calls; });
    void *block = nullptr;
    size_t attempts = 0;
    {
        const FailingAllocations failing(0, Mode::kOnlyThatOne);
        block = new int;
        sink = block;
        attempts = FailingAllocations::count();
    }
    std::set_new_handler(before);
    EXPECT_NE(block, nullptr);
    EXPECT_EQ(handler_calls, 1);
    EXPECT_EQ(attempts, 2u);
    delete static_cast<int *>(block);
}

}  // namespace
