#pragma once
// The structural compound index file (.cdx; .dcx beside a container): 512-byte pages, a
// tag directory (a compact index of tag names whose record numbers are the offsets of the
// tags' headers), then for every tag a 1024-byte header and its own compact B-tree whose
// leaves hold prefix- and trailing-compressed keys. Keys are written physically ascending
// by (key bytes, record number).

#include "data/file_io.h"
#include "data/result.h"

#include <QByteArray>
#include <QString>

#include <cstdint>
#include <functional>
#include <memory>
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

// The record whose write was under way when the file was last written (CdxFile's
// beginWrite without its endWrite), kBulkWrite for a rebuild under way, 0 for none.
constexpr std::uint32_t kBulkWrite = 0xFFFFFFFFu;
std::uint32_t inFlightRecord(const QByteArray& image);

// Key encodings of the compound index.
QByteArray numericKey(double value);          // 8 bytes, sortable as unsigned bytes
QByteArray dateKey(int julianDay);            // 8 bytes; the empty date is day 0
QByteArray integerKey(std::int32_t value);    // 4 bytes

}  // namespace cdx

// An index file open for page-level updates. The file's image is held in memory; every
// insert or delete of a key rewrites only the pages it changes and writes them at once.
// Pages that change below the highest changed node go to fresh pages (from the tag's
// free list or the end of the file); that node is then rewritten in place (or the tag
// header's root pointer, when the root splits), which is the one write that switches a
// walk from the parents down from the old tree to the new one. Sibling links are mended
// and the old pages go to the free list after it. A process killed between any two of
// these writes leaves a tree that reads whole, holding the key either before or after the
// change, with at most some unreferenced pages.
class CdxFile {
public:
    using Key = std::pair<QByteArray, std::uint32_t>;

    // Reads the file and checks the structure of every tree (pages, links, key counts)
    // without decoding the keys. `characterKey` as for cdx::parse.
    static Result<std::unique_ptr<CdxFile>> open(FileSystem& fs, const QString& path,
                                                 const std::function<bool(const CdxTag&)>& characterKey);

    // The tags in creation order: names, expressions, key lengths, flags; no keys.
    const std::vector<CdxTag>& tags() const { return tags_; }
    // The keys of a tag, and the key at a rank in walk order, as the file was opened
    // (before the first change).
    std::uint64_t keyCount(int tag) const { return keyCounts_[std::size_t(tag)]; }
    Result<Key> keyAt(int tag, std::uint64_t rank);
    // Every key of a tag in walk order, as the file was opened: `each` gets the key's bytes
    // (keyLength of them, valid for the call) and its record. Safe on several threads at
    // once, a tag each.
    Status walk(int tag, const std::function<void(const char* key, std::uint32_t record)>& each) const;
    std::uint32_t inFlight() const { return cdx::inFlightRecord(image_); }

    // Adds or removes one key of a tag (0-based, creation order). Removing a key that is
    // not there is an error: the file is out of step.
    Status insert(int tag, const QByteArray& key, std::uint32_t record);
    Status remove(int tag, const QByteArray& key, std::uint32_t record);

    // Around the writes of one record: the record's number is written into the file
    // before its table record and keys change, and cleared after, so that a reader of the
    // file after a crash knows which record's keys may be behind (kBulkWrite: all of them,
    // until the file is rebuilt). endWrite also advances the change counter.
    Status beginWrite(std::uint32_t record);
    Status endWrite();
    Status sync() { return file_->sync(); }

private:
    struct TagPlace {
        std::uint32_t header = 0;
        int keyLength = 0;
        char filler = ' ';
    };
    CdxFile() = default;
    Status edit(int tag, const Key& target, bool insert);
    Status writeBytes(std::uint32_t offset, std::size_t n);
    Result<std::uint32_t> allocate(const TagPlace& place);
    Status broken(const QString& what) const;

    std::unique_ptr<File> file_;
    QString name_;
    QByteArray image_;
    std::vector<CdxTag> tags_;
    std::vector<TagPlace> places_;
    std::vector<std::uint64_t> keyCounts_;
    std::vector<std::vector<std::pair<std::uint32_t, int>>> leaves_;  // as opened
};

}  // namespace data
