#pragma once
// Lines of UTF-8 text on the standard output and error streams.

#include <QString>

#include <cstdio>

namespace tool {

inline void printLine(std::FILE* stream, const QString& line) {
    const QByteArray bytes = line.toUtf8();
    std::fwrite(bytes.constData(), 1, std::size_t(bytes.size()), stream);
    std::fputc('\n', stream);
}

}  // namespace tool
