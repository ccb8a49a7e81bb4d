// Makes the stand-in host's allocations fail on demand, and counts the blocks
// it holds. The test binary is linked with --wrap for malloc, calloc, realloc
// and free (the optimiser may turn one allocation call into another), so
// every such call of the code linked into it passes through here;
// allocations made by the C++ runtime (operator new) do not.
#ifndef BITNAMES_TESTS_FAILING_ALLOCATOR_H
#define BITNAMES_TESTS_FAILING_ALLOCATOR_H

#include <stddef.h>

// While alive, the calling thread's first `allowed` allocations succeed; then
// either every later one fails (kFromThenOn) or only the next one does
// (kOnlyThatOne), so that recovery after one failure is seen too. count()
// tells how many were attempted.
class FailingAllocations {
  public:
    enum class Mode { kFromThenOn, kOnlyThatOne };

    explicit FailingAllocations(size_t allowed, Mode mode = Mode::kFromThenOn);
    ~FailingAllocations();
    FailingAllocations(const FailingAllocations &) = delete;
    FailingAllocations &operator=(const FailingAllocations &) = delete;

    static size_t count();  // of the calling thread, while armed
};

// Blocks that the calling thread has allocated and not freed; the difference
// across a scenario is what it leaked (a block freed on another thread than
// its own shows there, not here).
long outstanding_blocks();

#endif  // BITNAMES_TESTS_FAILING_ALLOCATOR_H
