#pragma once
// A read-only shared mapping of a table file: the records are read where they lie, in the
// operating system's page cache, and are not copied into the process. Writes go through
// the file (pwrite), and the mapping shows them at once.
//
// Another program may shorten the file while it is mapped. Touching a mapped page past the
// new end would end the process (SIGBUS); instead such a page, and every page after it,
// reads as zeros from then on and cut() tells that it happened, so that the table can say
// the file changed under it.

#include <atomic>
#include <cstddef>

namespace data {

class FileMapping {
public:
    FileMapping() = default;
    ~FileMapping() { unmap(); }
    FileMapping(const FileMapping&) = delete;
    FileMapping& operator=(const FileMapping&) = delete;

    // Maps the file open on `descriptor` from its start so that its first `bytes` bytes are
    // reachable, with room for the file to grow. False when the system refuses: the caller
    // reads the file instead.
    bool map(int descriptor, std::size_t bytes);
    // Makes the first `bytes` bytes reachable after the file has grown, mapping it again
    // with more room when needed (earlier pointers into the mapping are then stale).
    bool cover(std::size_t bytes);
    void unmap();
    // Lets go of the pages read through the mapping so far: what is read later comes again
    // from the page cache (a page past a cut end reads as zeros, as before).
    void releasePages() const;

    bool mapped() const { return base_ != nullptr; }
    const char* data() const { return base_; }
    // True once a page past the file's end was touched (the file was shortened under the
    // mapping); those pages read as zeros.
    bool cut() const;

private:
    int descriptor_ = -1;
    const char* base_ = nullptr;
    std::size_t length_ = 0;
    int slot_ = -1;  // this mapping's place among those the bus error handler knows
};

}  // namespace data
