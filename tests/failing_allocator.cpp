#include "failing_allocator.h"

#include <stdlib.h>

#include <new>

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
thread_local int harness_scopes = 0;

bool allocation_fails() {
    if (!budget.armed || harness_scopes > 0) return false;
    const size_t attempt = budget.attempts++;
    return budget.mode == FailingAllocations::Mode::kFromThenOn ? attempt >= budget.allowed
                                                                : attempt == budget.allowed;
}

void *counted(void *block) {
    if (block != nullptr) ++blocks;
    return block;
}

#if BITNAMES_OPERATOR_NEW_REPLACED
// One attempt of operator new: through the budget, as malloc is, so that
// operator delete (free) gives the block back to the same count.
void *one_attempt(size_t size, std::align_val_t alignment) {
    if (size == 0) size = 1;  // a distinct block even for no bytes
    const auto align = static_cast<size_t>(alignment);
    if (align <= __STDCPP_DEFAULT_NEW_ALIGNMENT__) return __wrap_malloc(size);
    if (allocation_fails()) return nullptr;
    void *block = nullptr;
    const size_t at_least = align < sizeof(void *) ? sizeof(void *) : align;
    return posix_memalign(&block, at_least, size) == 0 ? counted(block) : nullptr;
}

// What the throwing forms do: attempt, and call the new handler between
// attempts while one is installed; without one, throw.
void *new_or_throw(size_t size, std::align_val_t alignment) {
    for (;;) {
        if (void *block = one_attempt(size, alignment)) return block;
        const std::new_handler handler = std::get_new_handler();
        if (handler == nullptr) throw std::bad_alloc();
        handler();
    }
}

// What the nothrow forms do: the throwing form's result, or nullptr where it
// (or the new handler) throws.
void *new_or_null(size_t size, std::align_val_t alignment) noexcept {
    try {
        return new_or_throw(size, alignment);
    } catch (const std::bad_alloc &) {
        return nullptr;
    }
}

constexpr auto kDefaultAlignment = std::align_val_t{__STDCPP_DEFAULT_NEW_ALIGNMENT__};
#endif  // BITNAMES_OPERATOR_NEW_REPLACED

}  // namespace

FailingAllocations::FailingAllocations(size_t allowed, Mode mode) {
    budget = {true, mode, allowed, 0};
}

// Budgets do not nest: destroying an inner object disarms the outer one as well, and count() then
// reads 0.
FailingAllocations::~FailingAllocations() { budget = {}; }

size_t FailingAllocations::count() { return budget.attempts; }

HarnessAllocations::HarnessAllocations() { ++harness_scopes; }

HarnessAllocations::~HarnessAllocations() { --harness_scopes; }

TestedAllocations::TestedAllocations() : harness_scopes_(harness_scopes) { harness_scopes = 0; }

TestedAllocations::~TestedAllocations() { harness_scopes = harness_scopes_; }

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

#if BITNAMES_OPERATOR_NEW_REPLACED
// Every replaceable form of the global operator new and operator delete.
// The array forms and the nothrow forms are replaced too, not left to the
// runtime's defaults: a sanitizer's runtime defines each form by itself
// rather than over operator new(size_t), and the aligned ones (for types
// aligned beyond __STDCPP_DEFAULT_NEW_ALIGNMENT__) would otherwise take
// their memory from aligned_alloc, past the count.
void *operator new(size_t size) { return new_or_throw(size, kDefaultAlignment); }
void *operator new[](size_t size) { return new_or_throw(size, kDefaultAlignment); }
void *operator new(size_t size, std::align_val_t alignment) {
    return new_or_throw(size, alignment);
}
void *operator new[](size_t size, std::align_val_t alignment) {
    return new_or_throw(size, alignment);
}
void *operator new(size_t size, const std::nothrow_t & /*tag*/) noexcept {
    return new_or_null(size, kDefaultAlignment);
}
void *operator new[](size_t size, const std::nothrow_t & /*tag*/) noexcept {
    return new_or_null(size, kDefaultAlignment);
}
void *operator new(size_t size, std::align_val_t alignment,
                   const std::nothrow_t & /*tag*/) noexcept {
    return new_or_null(size, alignment);
}
void *operator new[](size_t size, std::align_val_t alignment,
                     const std::nothrow_t & /*tag*/) noexcept {
    return new_or_null(size, alignment);
}

void operator delete(void *block) noexcept { __wrap_free(block); }
void operator delete[](void *block) noexcept { __wrap_free(block); }
void operator delete(void *block, size_t /*size*/) noexcept { __wrap_free(block); }
void operator delete[](void *block, size_t /*size*/) noexcept { __wrap_free(block); }
void operator delete(void *block, std::align_val_t /*alignment*/) noexcept { __wrap_free(block); }
void operator delete[](void *block, std::align_val_t /*alignment*/) noexcept { __wrap_free(block); }
void operator delete(void *block, size_t /*size*/, std::align_val_t /*alignment*/) noexcept {
    __wrap_free(block);
}
void operator delete[](void *block, size_t /*size*/, std::align_val_t /*alignment*/) noexcept {
    __wrap_free(block);
}
void operator delete(void *block, const std::nothrow_t & /*tag*/) noexcept { __wrap_free(block); }
void operator delete[](void *block, const std::nothrow_t & /*tag*/) noexcept { __wrap_free(block); }
void operator delete(void *block, std::align_val_t /*alignment*/,
                     const std::nothrow_t & /*tag*/) noexcept {
    __wrap_free(block);
}
void operator delete[](void *block, std::align_val_t /*alignment*/,
                       const std::nothrow_t & /*tag*/) noexcept {
    __wrap_free(block);
}
#endif  // BITNAMES_OPERATOR_NEW_REPLACED
