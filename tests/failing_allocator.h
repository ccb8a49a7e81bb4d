// Makes the allocations of the code under test fail on demand, and counts the
// blocks it holds. The test binary is linked with --wrap for malloc, calloc,
// realloc and free (the optimiser may turn one allocation call into another),
// and failing_allocator.cpp replaces every replaceable form of the global
// operator new and operator delete with one that takes its memory the same
// way: every such call of the code linked into the binary passes through
// here, and so do the C++ runtime's own calls of operator new (a container's
// growth, a string's copy). A failed operator new throws std::bad_alloc; its
// nothrow forms give nullptr. (Valgrind puts its own operator new in the
// place of this one, unless run with --soname-synonyms=somalloc=nouserintercepts.)
//
// ThreadSanitizer's runtime defines every form of operator new and operator
// delete in one object that the compiler always links, so that a second
// definition cannot link: under it the runtime's forms stand, and operator
// new passes the count by (BITNAMES_OPERATOR_NEW_REPLACED is 0).
#ifndef BITNAMES_TESTS_FAILING_ALLOCATOR_H
#define BITNAMES_TESTS_FAILING_ALLOCATOR_H

#if defined(__SANITIZE_THREAD__)
#define BITNAMES_OPERATOR_NEW_REPLACED 0
#elif defined(__has_feature)
#if __has_feature(thread_sanitizer)
#define BITNAMES_OPERATOR_NEW_REPLACED 0
#endif
#endif
#ifndef BITNAMES_OPERATOR_NEW_REPLACED
#define BITNAMES_OPERATOR_NEW_REPLACED 1
#endif

#include <stddef.h>

// While alive, the calling thread's first `allowed` allocations succeed; then
// either every later one fails (kFromThenOn) or only the next one does
// (kOnlyThatOne), so that recovery after one failure is seen too. count()
// tells how many were attempted. Every allocation of the thread is the code's
// under test unless HarnessAllocations says otherwise, gtest's included: an
// assertion that fails inside the scope builds its message there (counted,
// or failing as std::bad_alloc, which gtest reports in its place), so checks
// go after the scope or under HarnessAllocations.
class FailingAllocations {
  public:
    enum class Mode { kFromThenOn, kOnlyThatOne };

    explicit FailingAllocations(size_t allowed, Mode mode = Mode::kFromThenOn);
    ~FailingAllocations();
    FailingAllocations(const FailingAllocations &) = delete;
    FailingAllocations &operator=(const FailingAllocations &) = delete;

    static size_t count();  // of the calling thread, while armed
};

// While alive, the calling thread's allocations are the test's own, not the
// code's under test: inside a FailingAllocations scope they are neither
// counted nor failed (their blocks still count in outstanding_blocks). A
// scenario holds one around what it builds between the calls it tests: the
// texts it expects, its transcript, its model, its checks.
class HarnessAllocations {
  public:
    HarnessAllocations();
    ~HarnessAllocations();
    HarnessAllocations(const HarnessAllocations &) = delete;
    HarnessAllocations &operator=(const HarnessAllocations &) = delete;
};

// While alive, inside HarnessAllocations scopes, the calling thread's
// allocations are the code's under test again: for a call of that code that
// the harness makes in the midst of its own work (a check that writes a name
// with the reader, a model run beside the host).
class TestedAllocations {
  public:
    TestedAllocations();
    ~TestedAllocations();
    TestedAllocations(const TestedAllocations &) = delete;
    TestedAllocations &operator=(const TestedAllocations &) = delete;

  private:
    int harness_scopes_;  // those it lifted, put back when it ends
};

// Blocks that the calling thread has allocated and not freed; the difference
// across a scenario is what it leaked (a block freed on another thread than
// its own shows there, not here).
long outstanding_blocks();

#endif  // BITNAMES_TESTS_FAILING_ALLOCATOR_H
