// libFuzzer target: the table header parser on a whole file image, then every field of
// every record that lies inside the image.
#include "data/dbf_format.h"

#include <cstddef>
#include <cstdint>

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const QByteArray image(reinterpret_cast<const char*>(data), qsizetype(size));
    auto header = data::dbf::parseHeader(image, std::int64_t(size), QStringLiteral("fuzz.dbf"));
    if (!header) return 0;
    for (std::uint32_t position = 1; position <= header->recordCount; ++position) {
        const std::int64_t at = header->dataOffset(position);
        if (at < 0 || at + header->recordLength > std::int64_t(size)) break;
        const char* record = image.constData() + at;
        for (const data::Field& field : header->fields) {
            const data::Value value = data::dbf::decode(*header, field, record, nullptr);
            (void)value.toText();
        }
    }
    return 0;
}
