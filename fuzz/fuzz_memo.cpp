// libFuzzer target: memo reads from a whole memo file image, at block numbers taken from
// the input itself (its next-free field, the unused header bytes 8-23) and the first
// block after the header.
#include "data/memo_file.h"

#include <cstddef>
#include <cstdint>
#include <vector>

namespace {
std::uint32_t be32(const std::uint8_t* p) {
    return (std::uint32_t(p[0]) << 24) | (std::uint32_t(p[1]) << 16) | (std::uint32_t(p[2]) << 8) | std::uint32_t(p[3]);
}
}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const QByteArray image(reinterpret_cast<const char*>(data), qsizetype(size));
    std::vector<std::uint32_t> blocks = {0, 1, 8, 16};
    for (std::size_t at : {std::size_t(0), std::size_t(8), std::size_t(12), std::size_t(16), std::size_t(20)}) {
        if (at + 4 <= size) blocks.push_back(be32(data + at));
    }
    for (std::uint32_t block : blocks) {
        auto memo = data::MemoFile::readFromImage(image, block);
        if (memo.ok() && memo->size() > qsizetype(size)) __builtin_trap();
    }
    return 0;
}
