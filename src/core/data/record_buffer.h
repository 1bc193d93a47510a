#pragma once
// The memory that holds a table's records. A table's records are read from its file
// straight after they are allocated, so the allocator leaves new bytes as they come
// (std::vector would first fill them with zeros), and large blocks come from the system
// in huge pages where it offers them, so that touching them costs fewer page faults.

#include <cstddef>
#include <new>
#include <utility>
#include <vector>

namespace data {

namespace record_memory {
void* allocate(std::size_t bytes);
void release(void* p, std::size_t bytes) noexcept;
}  // namespace record_memory

template <typename T>
struct UninitializedAllocator {
    using value_type = T;
    UninitializedAllocator() = default;
    template <typename U>
    UninitializedAllocator(const UninitializedAllocator<U>&) {}

    T* allocate(std::size_t n) { return static_cast<T*>(record_memory::allocate(n * sizeof(T))); }
    void deallocate(T* p, std::size_t n) noexcept { record_memory::release(p, n * sizeof(T)); }

    // Value-initialisation (what resize() asks for) leaves the bytes as they are.
    template <typename U, typename... Args>
    void construct(U* p, Args&&... args) {
        if constexpr (sizeof...(Args) == 0) ::new (static_cast<void*>(p)) U;
        else ::new (static_cast<void*>(p)) U(std::forward<Args>(args)...);
    }

    template <typename U>
    bool operator==(const UninitializedAllocator<U>&) const { return true; }
};

using RecordBytes = std::vector<char, UninitializedAllocator<char>>;

}  // namespace data
