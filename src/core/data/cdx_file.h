#pragma once
// The structural compound index file (.cdx; .dcx beside a container): 512-byte pages, a
// tag directory (a compact index of tag names whose record numbers are the offsets of the
// tags' headers), then for every tag a 1024-byte header and its own compact B-tree whose
// leaves hold prefix- and trailing-compressed keys. Keys are written physically ascending
// by (key bytes, record number).

#include "data/result.h"

#include <QByteArray>
#include <QString>

#include <cstdint>
#include <functional>
#include <utility>
#include <vector>

namespace data {

struct CdxTag {
    QByteArray name;           // upper case, at most 10 characters
    QByteArray expression;     // key expression source text, e.g. "NOMER"
    QByteArray forExpression;  // empty: none
    int keyLength = 0;
    bool characterKey = true;  // trailing filler: blank for character keys, NUL otherwise
    bool descending = false;
    bool unique = false;
    // Keys in walk order (ascending by bytes, then record number), each keyLength bytes.
    std::vector<std::pair<QByteArray, std::uint32_t>> keys;
};

namespace cdx {

// The whole index file for the tags, in the tags' creation order (which is the order of
// their header offsets, and so the order another engine numbers them in).
QByteArray build(const std::vector<CdxTag>& tags);

// Reads an index file image: the tags in creation order, each with its keys in walk
// order. Any structural fault (a pointer outside the file or not on a page boundary, a
// loop, a key count that does not fit the page, bad bit widths) gives an error naming
// `fileName`; the reader never reads outside `image`.
// The file does not say whether a tag's trailing filler is a blank or a NUL (that comes
// from the type of the key expression): `characterKey` is asked for each tag (name,
// expressions, key length and flags filled in, no keys yet); without it every tag is
// read as a character tag.
Result<std::vector<CdxTag>> parse(const QByteArray& image, const QString& fileName,
                                  const std::function<bool(const CdxTag&)>& characterKey = {});

// Key encodings of the compound index.
QByteArray numericKey(double value);          // 8 bytes, sortable as unsigned bytes
QByteArray dateKey(int julianDay);            // 8 bytes; the empty date is day 0
QByteArray integerKey(std::int32_t value);    // 4 bytes

}  // namespace cdx
}  // namespace data
