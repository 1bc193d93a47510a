#pragma once
// Single-byte code pages of the table files. Text inside the program is UTF-16 (QString);
// the files hold Windows-1251 or DOS 866, as the header's code-page mark says.

#include <QString>

#include <array>
#include <cstdint>
#include <string_view>

namespace data {

class Codepage {
public:
    enum Id { Cp1251 = 1251, Cp866 = 866 };

    static const Codepage& get(Id id);
    // The code page that a header's mark names: 0x65 (and 0x26) is 866, everything else,
    // no mark included, is 1251.
    static const Codepage& fromMark(std::uint8_t mark);
    static std::uint8_t markOf(Id id) { return id == Cp866 ? 0x65 : 0xC9; }

    Id id() const { return id_; }
    QString decode(std::string_view bytes) const;
    // Characters the code page cannot hold become '?' (and are added to `lost` when given).
    // Writes at most `width` bytes into `out` and pads the rest with blanks.
    void encodePadded(const QString& text, char* out, std::size_t width, QString* lost = nullptr) const;
    QByteArray encode(const QString& text, QString* lost = nullptr) const;

private:
    explicit Codepage(Id id);
    Id id_;
    std::array<char16_t, 256> toUnicode_{};
    std::array<std::uint8_t, 65536> fromUnicode_{};  // 0 = not representable (except U+0000)
};

}  // namespace data
