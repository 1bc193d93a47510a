// libFuzzer target: the compound index reader on arbitrary bytes.
#include "data/cdx_file.h"

#include <cstddef>
#include <cstdint>

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const QByteArray image(reinterpret_cast<const char*>(data), qsizetype(size));
    // Both fillers: the character and the binary reading of every tag. The two readings
    // need not agree: the reader checks the order of the keys, and a tag read with the
    // other filler (blanks for NULs) is legitimately out of order, so a sound index file
    // of binary tags fails as text and one of character tags fails as binary. What must
    // hold is that neither reading crashes or reads outside the image (the sanitizers).
    (void)data::cdx::parse(image, QStringLiteral("fuzz.cdx"));
    (void)data::cdx::parse(image, QStringLiteral("fuzz.cdx"), [](const data::CdxTag&) { return false; });
    return 0;
}
