// libFuzzer target: the compound index reader on arbitrary bytes.
#include "data/cdx_file.h"

#include <cstddef>
#include <cstdint>

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const QByteArray image(reinterpret_cast<const char*>(data), qsizetype(size));
    // Both fillers: the character and the binary reading of every tag.
    auto asText = data::cdx::parse(image, QStringLiteral("fuzz.cdx"));
    auto asBinary = data::cdx::parse(image, QStringLiteral("fuzz.cdx"), [](const data::CdxTag&) { return false; });
    if (asText.ok() != asBinary.ok()) __builtin_trap();
    return 0;
}
