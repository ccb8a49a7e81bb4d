// Makes the stand-in host's allocations fail on demand. The test binary is
// linked with --wrap for malloc, calloc and realloc (the optimiser may turn
// one into another), so every such call of the code linked into it passes
// through here; allocations made by the C++ runtime (operator new) do not.
#ifndef BITNAMES_TESTS_FAILING_ALLOCATOR_H
#define BITNAMES_TESTS_FAILING_ALLOCATOR_H

#include <stddef.h>

// While alive, the calling thread's first `allowed` allocations succeed and
// every later one fails; count() tells how many were attempted.
class FailingAllocations {
  public:
    explicit FailingAllocations(size_t allowed);
    ~FailingAllocations();
    FailingAllocations(const FailingAllocations &) = delete;
    FailingAllocations &operator=(const FailingAllocations &) = delete;

    static size_t count();  // of the calling thread, while armed
};

#endif  // BITNAMES_TESTS_FAILING_ALLOCATOR_H
