#pragma once
// Memory for the run objects of the flowing-text pages. A page of kerned
// text makes thousands of runs of one size and drops them all when the next
// page begins; the blocks dropped are kept for the next page's runs rather
// than handed back to the general allocator, each thread keeping its own.
// Under AddressSanitizer every block comes from the general allocator, so a
// run used after its end is still caught.

#include <cstddef>
#include <memory>
#include <new>

namespace qvflow_pool {

/// A block of at least `bytes`, aligned for any object new gives.
void* allocate(std::size_t bytes);
/// Takes back a block of `allocate(bytes)`, from any thread.
void deallocate(void* block, std::size_t bytes) noexcept;

template <class T> struct Allocator {
    using value_type = T;
    Allocator() noexcept = default;
    template <class U> Allocator(const Allocator<U>&) noexcept {}
    T* allocate(std::size_t n) {
        static_assert(alignof(T) <= __STDCPP_DEFAULT_NEW_ALIGNMENT__);
        if (n > static_cast<std::size_t>(-1) / sizeof(T))
            throw std::bad_array_new_length();
        return static_cast<T*>(qvflow_pool::allocate(n * sizeof(T)));
    }
    void deallocate(T* p, std::size_t n) noexcept { qvflow_pool::deallocate(p, n * sizeof(T)); }
    template <class U> bool operator==(const Allocator<U>&) const noexcept { return true; }
};

/// A new T (value-initialised from no arguments) held with its count in one pooled block.
template <class T> std::shared_ptr<T> makeShared() {
    return std::allocate_shared<T>(Allocator<T>());
}

} // namespace qvflow_pool
