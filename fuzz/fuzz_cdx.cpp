// libFuzzer target: the compound index reader on arbitrary bytes.
#include "data/cdx_file.h"

#include <cstddef>
#include <cstdint>

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const QByteArray image(reinterpret_cast<const char*>(data), qsizetype(size));
    // Both fillers: the character and the binary reading of every tag. The reader checks the
    // order of the keys it expands, so the two readings may rightly disagree on whether the
    // file is sound (a number tag read as text expands its trailing zeros as blanks); what
    // must hold is that neither crashes nor reads out of bounds.
    auto asText = data::cdx::parse(image, QStringLiteral("fuzz.cdx"));
    auto asBinary = data::cdx::parse(image, QStringLiteral("fuzz.cdx"), [](const data::CdxTag&) { return false; });
    (void)asText;
    (void)asBinary;
    return 0;
}
