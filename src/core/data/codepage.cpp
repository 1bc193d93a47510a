/*
 * Translates between the single bytes of the table files and UTF-16 with two lookup tables, filled
 * when a code page is built. iconv supplies the bytes from 0x80 up; after that, decoding and
 * encoding only index the arrays. Both directions go one byte to one UTF-16 unit.
 */
#include "data/codepage.h"

#include <iconv.h>

#include <cstring>
#include <stdexcept>

namespace data {

Codepage::Codepage(Id id) : id_(id) {
    const char* name = id == Cp866 ? "CP866" : "CP1251";
    iconv_t cd = iconv_open("UTF-16LE", name);
    for (int b = 0; b < 256; ++b) {
        char16_t result = 0;
        if (b < 0x80) {
            result = char16_t(b);
        } else if (cd != reinterpret_cast<iconv_t>(-1)) {
            char in[1] = {char(b)};
            char out[4] = {};
            char* ip = in;
            char* op = out;
            std::size_t il = 1, ol = sizeof out;
            if (iconv(cd, &ip, &il, &op, &ol) != std::size_t(-1) && ol <= 2) {
                result = char16_t(std::uint8_t(out[0]) | (std::uint8_t(out[1]) << 8));
            } else {
                // A failed conversion can leave the descriptor in a half-way state; this call
                // resets it before the next byte.
                iconv(cd, nullptr, nullptr, nullptr, nullptr);
                result = u'?';
            }
        }
        toUnicode_[std::size_t(b)] = result;
    }
    if (cd != reinterpret_cast<iconv_t>(-1)) iconv_close(cd);
    // Counting down lets the lowest byte win when several bytes decode to one character. Byte 0 is
    // left out because 0 in fromUnicode_ means "no mapping".
    for (int b = 255; b >= 1; --b) {
        const char16_t u = toUnicode_[std::size_t(b)];
        if (u != u'?' || b == '?') fromUnicode_[u] = std::uint8_t(b);
    }
}

const Codepage& Codepage::get(Id id) {
    // Both pages are built on the first call and last until the program ends, so the returned
    // references stay valid.
    static const Codepage cp1251(Cp1251);
    static const Codepage cp866(Cp866);
    return id == Cp866 ? cp866 : cp1251;
}

const Codepage& Codepage::fromMark(std::uint8_t mark) {
    return (mark == 0x65 || mark == 0x26) ? get(Cp866) : get(Cp1251);
}

QString Codepage::decode(std::string_view bytes) const {
    QString s(qsizetype(bytes.size()), Qt::Uninitialized);
    QChar* d = s.data();
    for (std::size_t i = 0; i < bytes.size(); ++i) d[i] = QChar(toUnicode_[std::uint8_t(bytes[i])]);
    return s;
}

void Codepage::encodePadded(const QString& text, char* out, std::size_t width, QString* lost) const {
    std::size_t n = 0;
    for (QChar c : text) {
        if (n >= width) break;
        const char16_t u = c.unicode();
        std::uint8_t b = fromUnicode_[u];
        // U+0000 also lands here: it becomes a blank and is not reported as lost.
        if (b == 0) {
            b = u == 0 ? 0x20 : std::uint8_t('?');
            if (lost && u != 0 && !lost->contains(c)) lost->append(c);
        }
        out[n++] = char(b);
    }
    if (n < width) std::memset(out + n, ' ', width - n);
}

QByteArray Codepage::encode(const QString& text, QString* lost) const {
    QByteArray out(text.size(), Qt::Uninitialized);
    encodePadded(text, out.data(), std::size_t(out.size()), lost);
    return out;
}

}  // namespace data
