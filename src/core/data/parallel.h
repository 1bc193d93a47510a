#pragma once
// Runs independent pieces of one bulk step (an order each, a tag each) on threads of
// their own. Each piece touches only what is its own; everything is joined before the
// call returns, and an exception thrown by a piece (such as std::bad_alloc) is thrown
// again on the calling thread.

#include <cstddef>
#include <exception>
#include <system_error>
#include <thread>
#include <vector>

namespace data::parallel {

// Calls `piece(i)` for every i in [0, count): on `count` threads (the calling one
// included) when `spread` is true and there is more than one piece, else one after the
// other on the calling thread.
template <typename Piece>
void runEach(std::size_t count, bool spread, const Piece& piece) {
    if (!spread || count < 2 || std::thread::hardware_concurrency() < 2) {
        for (std::size_t i = 0; i < count; ++i) piece(i);
        return;
    }
    std::vector<std::exception_ptr> failures(count);
    const auto guarded = [&](std::size_t i) {
        try {
            piece(i);
        } catch (...) {
            failures[i] = std::current_exception();
        }
    };
    std::vector<std::thread> threads;
    threads.reserve(count - 1);
    std::size_t started = 1;
    try {
        for (; started < count; ++started) threads.emplace_back(guarded, started);
    } catch (const std::system_error&) {
        // No thread to be had: the pieces left run here.
    }
    for (std::size_t i = started; i < count; ++i) guarded(i);
    guarded(0);
    for (std::thread& t : threads) t.join();
    for (const std::exception_ptr& f : failures) {
        if (f) std::rethrow_exception(f);
    }
}

}  // namespace data::parallel
