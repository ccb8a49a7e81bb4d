#include "failing_allocator.h"

#include <stdlib.h>

extern "C" {
void *__real_malloc(size_t size);
void *__real_realloc(void *p, size_t size);
void *__real_calloc(size_t count, size_t size);
void *__wrap_malloc(size_t size);
void *__wrap_realloc(void *p, size_t size);
void *__wrap_calloc(size_t count, size_t size);
}

namespace {

struct Budget {
    bool armed = false;
    size_t allowed = 0;
    size_t attempts = 0;
};

thread_local Budget budget;

bool allocation_fails() {
    if (!budget.armed) return false;
    return budget.attempts++ >= budget.allowed;
}

}  // namespace

FailingAllocations::FailingAllocations(size_t allowed) { budget = {true, allowed, 0}; }

FailingAllocations::~FailingAllocations() { budget = {}; }

size_t FailingAllocations::count() { return budget.attempts; }

extern "C" {

void *__wrap_malloc(size_t size) { return allocation_fails() ? nullptr : __real_malloc(size); }

void *__wrap_realloc(void *p, size_t size) {
    return allocation_fails() ? nullptr : __real_realloc(p, size);
}

void *__wrap_calloc(size_t count, size_t size) {
    return allocation_fails() ? nullptr : __real_calloc(count, size);
}

}  // extern "C"
