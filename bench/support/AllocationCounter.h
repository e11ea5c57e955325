#pragma once
// Replaces the global allocator of the benchmark binary that includes this header (include it in
// exactly one source of a binary) and counts every heap allocation.
#include <atomic>
#include <cstdlib>
#include <new>

namespace zumbra::bench {
inline std::atomic<long> allocations{0};
}  // namespace zumbra::bench

// Counted allocation through the C heap; every delete below frees from the same heap.
void* operator new(std::size_t n) {
    zumbra::bench::allocations.fetch_add(1, std::memory_order_relaxed);
    if (void* p = std::malloc(n ? n : 1)) return p;
    throw std::bad_alloc();
}
#pragma GCC diagnostic ignored "-Wmismatched-new-delete"
void* operator new[](std::size_t n) { return operator new(n); }
void operator delete(void* p) noexcept { std::free(p); }
void operator delete[](void* p) noexcept { std::free(p); }
void operator delete(void* p, std::size_t) noexcept { std::free(p); }
void operator delete[](void* p, std::size_t) noexcept { std::free(p); }
