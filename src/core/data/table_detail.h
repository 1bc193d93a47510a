#pragma once
// Helpers shared by the files that make up Table; not for use outside the table store.

#include "data/dbf_format.h"
#include "data/file_io.h"

#include <QFileInfo>
#include <QString>

#include <algorithm>
#include <cstdint>

namespace data::table_detail {

constexpr int kMaxKeyLength = 240;
constexpr char kDeletedMark = '*';
constexpr char kEndOfFile = 0x1A;
// From this many records on, rebuilding the orders and writing the index file spread
// their orders and tags over threads.
constexpr std::uint32_t kThreadedOrderRecords = 20000;

inline QString fileNameOf(const QString& path) { return QFileInfo(path).fileName(); }

inline QString siblingPath(const QString& path, const char* ext) { return companionPath(path, ext); }

inline bool isContainerFile(const QString& path) { return QFileInfo(path).suffix().compare(QLatin1String("dbc"), Qt::CaseInsensitive) == 0; }

inline bool numericKind(char t) { return t == 'N' || t == 'F' || t == 'I' || t == 'Y' || t == 'D' || t == 'B'; }

inline int keyLengthOf(const Field& f) {
    if (f.type == 'C') return std::min(f.length, kMaxKeyLength);
    if (f.type == 'L') return 1;
    if (f.type == 'I') return 4;
    return 8;
}

}  // namespace data::table_detail
