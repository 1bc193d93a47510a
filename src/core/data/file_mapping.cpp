// The table files' read-only mappings, and the one bus error handler that keeps a file
// shortened under its mapping from ending the process.
#include "data/file_mapping.h"

#include <algorithm>
#include <array>
#include <csignal>
#include <cstdint>
#include <mutex>

#include <sys/mman.h>
#include <unistd.h>

namespace data {

namespace {

// The mappings the handler may mend: fixed slots, read by the handler without a lock.
struct Slot {
    std::atomic<bool> taken{false};
    std::atomic<std::uintptr_t> begin{0};
    std::atomic<std::uintptr_t> end{0};
    std::atomic<bool> cut{false};
};

constexpr int kSlots = 256;
std::array<Slot, kSlots> slots;
struct sigaction previousAction {};

std::uintptr_t pageSize() {
    static const auto size = std::uintptr_t(::sysconf(_SC_PAGESIZE));
    return size;
}

void onBusError(int signal, siginfo_t* info, void* context) {
    const auto address = reinterpret_cast<std::uintptr_t>(info->si_addr);
    for (Slot& slot : slots) {
        const std::uintptr_t begin = slot.begin.load(std::memory_order_acquire);
        const std::uintptr_t end = slot.end.load(std::memory_order_acquire);
        if (begin == 0 || address < begin || address >= end) continue;
        // A page past the file's end: it and the rest of the mapping become zero pages, and
        // the access that faulted is made again on them.
        const std::uintptr_t page = address & ~(pageSize() - 1);
        void* mended = ::mmap(reinterpret_cast<void*>(page), end - page, PROT_READ, MAP_PRIVATE | MAP_ANONYMOUS | MAP_FIXED, -1, 0);
        if (mended == MAP_FAILED) break;
        slot.cut.store(true, std::memory_order_release);
        return;
    }
    // Not one of ours: whoever handled it before, or the default action (the fault comes
    // again once this returns, and ends the process as it would have).
    if ((previousAction.sa_flags & SA_SIGINFO) && previousAction.sa_sigaction) {
        previousAction.sa_sigaction(signal, info, context);
    } else if (previousAction.sa_handler != SIG_DFL && previousAction.sa_handler != SIG_IGN) {
        previousAction.sa_handler(signal);
    } else {
        struct sigaction fallback {};
        fallback.sa_handler = SIG_DFL;
        sigemptyset(&fallback.sa_mask);
        ::sigaction(SIGBUS, &fallback, nullptr);
    }
}

// Installs the handler, again when someone else has put theirs in its place since (it is
// then called for the faults that are not ours).
bool installHandler() {
    static std::mutex mutex;
    const std::lock_guard lock(mutex);
    struct sigaction current {};
    if (::sigaction(SIGBUS, nullptr, &current) != 0) return false;
    if ((current.sa_flags & SA_SIGINFO) && current.sa_sigaction == onBusError) return true;
    struct sigaction action {};
    action.sa_sigaction = onBusError;
    action.sa_flags = SA_SIGINFO | SA_ONSTACK;
    sigemptyset(&action.sa_mask);
    return ::sigaction(SIGBUS, &action, &previousAction) == 0;
}

int takeSlot() {
    for (int i = 0; i < kSlots; ++i) {
        bool expected = false;
        if (slots[std::size_t(i)].taken.compare_exchange_strong(expected, true)) return i;
    }
    return -1;
}

// Room beyond the file's bytes, so that appends seldom need a new mapping.
std::size_t lengthFor(std::size_t bytes) {
    const std::size_t room = std::max<std::size_t>(bytes / 2, std::size_t(1) << 20);
    const std::size_t page = pageSize();
    return (bytes + room + page - 1) / page * page;
}

}  // namespace

bool FileMapping::map(int descriptor, std::size_t bytes) {
    unmap();
    if (descriptor < 0 || !installHandler()) return false;
    const int slot = takeSlot();
    if (slot < 0) return false;
    const std::size_t length = lengthFor(bytes);
    void* p = ::mmap(nullptr, length, PROT_READ, MAP_SHARED, descriptor, 0);
    if (p == MAP_FAILED) {
        slots[std::size_t(slot)].taken.store(false);
        return false;
    }
    descriptor_ = descriptor;
    base_ = static_cast<const char*>(p);
    length_ = length;
    slot_ = slot;
    Slot& s = slots[std::size_t(slot)];
    s.cut.store(false);
    s.end.store(reinterpret_cast<std::uintptr_t>(base_) + length_, std::memory_order_release);
    s.begin.store(reinterpret_cast<std::uintptr_t>(base_), std::memory_order_release);
    return true;
}

bool FileMapping::cover(std::size_t bytes) {
    if (!base_) return false;
    if (bytes <= length_) return true;
    const bool wasCut = cut();
    const int descriptor = descriptor_;
    unmap();
    if (!map(descriptor, bytes)) return false;
    if (wasCut) slots[std::size_t(slot_)].cut.store(true);
    return true;
}

void FileMapping::unmap() {
    if (!base_) return;
    Slot& s = slots[std::size_t(slot_)];
    s.begin.store(0, std::memory_order_release);
    s.end.store(0, std::memory_order_release);
    ::munmap(const_cast<char*>(base_), length_);
    s.taken.store(false);
    base_ = nullptr;
    length_ = 0;
    slot_ = -1;
    descriptor_ = -1;
}

void FileMapping::releasePages() const {
    if (base_) ::madvise(const_cast<char*>(base_), length_, MADV_DONTNEED);
}

bool FileMapping::cut() const { return base_ && slots[std::size_t(slot_)].cut.load(std::memory_order_acquire); }

}  // namespace data
