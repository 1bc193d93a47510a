/*
 * Provides memory for record buffers: small requests use the heap, while those of 1 MiB or more
 * get their own mapping aligned for huge pages. No record of the choice is kept, so release() must
 * be given the same byte count as allocate().
 */
#include "data/record_buffer.h"

#include <sys/mman.h>

#include <cstdint>

namespace data::record_memory {
namespace {

constexpr std::size_t kHugePage = std::size_t(2) << 20;
// Below this, the ordinary heap serves.
constexpr std::size_t kMapped = std::size_t(1) << 20;

std::size_t roundUp(std::size_t n, std::size_t to) { return (n + to - 1) / to * to; }

}  // namespace

void* allocate(std::size_t bytes) {
    if (bytes < kMapped) return ::operator new(bytes);
    // Mapped with room to start on a huge-page boundary; the slack on both sides goes back.
    const std::size_t size = roundUp(bytes, kHugePage);
    // The extra 2 MiB guarantees an aligned stretch inside: 3 MiB is rounded up to 4, and 6 are
    // mapped.
    const std::size_t mapped = size + kHugePage;
    void* p = ::mmap(nullptr, mapped, PROT_READ | PROT_WRITE, MAP_PRIVATE | MAP_ANONYMOUS, -1, 0);
    if (p == MAP_FAILED) throw std::bad_alloc();
    const auto start = reinterpret_cast<std::uintptr_t>(p);
    const std::uintptr_t aligned = roundUp(start, kHugePage);
    if (aligned > start) ::munmap(p, aligned - start);
    const std::uintptr_t end = start + mapped;
    if (end > aligned + size) ::munmap(reinterpret_cast<void*>(aligned + size), end - (aligned + size));
#ifdef MADV_HUGEPAGE
    ::madvise(reinterpret_cast<void*>(aligned), size, MADV_HUGEPAGE);
#endif
    return reinterpret_cast<void*>(aligned);
}

void release(void* p, std::size_t bytes) noexcept {
    if (!p) return;
    // Repeats the size test from allocate() to pick the matching way to free.
    if (bytes < kMapped) {
        ::operator delete(p);
        return;
    }
    ::munmap(p, roundUp(bytes, kHugePage));
}

}  // namespace data::record_memory
