/*
 * Decides for each wrapped allocation call whether it fails, and keeps a running count of the
 * blocks held. The wrappers ask the calling thread's budget first and reach the real allocator
 * only when it lets them. A FailingAllocations object arms that budget for its lifetime, while the
 * block count runs on whether armed or not.
 */
#include "failing_allocator.h"

#include <stdlib.h>

extern "C" {
void *__real_malloc(size_t size);
void *__real_realloc(void *p, size_t size);
void *__real_calloc(size_t count, size_t size);
void __real_free(void *p);
void *__wrap_malloc(size_t size);
void *__wrap_realloc(void *p, size_t size);
void *__wrap_calloc(size_t count, size_t size);
void __wrap_free(void *p);
}

namespace {

struct Budget {
    bool armed = false;
    FailingAllocations::Mode mode = FailingAllocations::Mode::kFromThenOn;
    size_t allowed = 0;
    size_t attempts = 0;
};

thread_local Budget budget;
thread_local long blocks = 0;

bool allocation_fails() {
    if (!budget.armed) return false;
    // Attempts are numbered from 0. With allowed = 2, attempts 0 and 1 succeed and 2 fails;
    // attempt 3 fails too under kFromThenOn but succeeds under kOnlyThatOne.
    const size_t attempt = budget.attempts++;
    return budget.mode == FailingAllocations::Mode::kFromThenOn ? attempt >= budget.allowed
                                                                : attempt == budget.allowed;
}

void *counted(void *block) {
    if (block != nullptr) ++blocks;
    return block;
}

}  // namespace

FailingAllocations::FailingAllocations(size_t allowed, Mode mode) {
    budget = {true, mode, allowed, 0};
}

// Budgets do not nest: destroying an inner object disarms the outer one as well, and count() then
// reads 0.
FailingAllocations::~FailingAllocations() { budget = {}; }

size_t FailingAllocations::count() { return budget.attempts; }

long outstanding_blocks() { return blocks; }

extern "C" {

void *__wrap_malloc(size_t size) {
    return allocation_fails() ? nullptr : counted(__real_malloc(size));
}

void *__wrap_realloc(void *p, size_t size) {
    if (allocation_fails()) return nullptr;
    // Reallocating null creates a block, so only this case is counted.
    if (p == nullptr) return counted(__real_realloc(p, size));
    return __real_realloc(p, size);  // the block stays one block
}

void *__wrap_calloc(size_t count, size_t size) {
    return allocation_fails() ? nullptr : counted(__real_calloc(count, size));
}

void __wrap_free(void *p) {
    if (p != nullptr) --blocks;
    __real_free(p);
}

}  // extern "C"
