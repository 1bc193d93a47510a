/*
 * Builds, reads and edits compound index files: B-trees of 512-byte pages, one per tag, listed in
 * a directory tree whose record numbers are the offsets of the tag headers. cdx::build lays a
 * whole file out in memory, keys first and offsets after, and cdx::parse reads one back through
 * Reader, which checks structure on the way. CdxFile keeps the file as an image in memory and
 * changes single pages: each edit alters the image, writes that stretch out, and switches to new
 * pages with one write. beginWrite and endWrite are separate calls that bracket a caller's edits
 * with a mark in the first page.
 */
#include "data/cdx_file.h"
#include "data/parallel.h"

#include <QFileInfo>

#include <algorithm>
#include <bit>
#include <cstring>
#include <numeric>
#include <string>

namespace data {
namespace {

constexpr int kPage = 512;
// Two pages: the first holds the numeric fields, the second the text pool with the key and FOR
// expressions.
constexpr int kHeaderSize = 1024;
constexpr int kLeafHead = 24;       // leaf bytes before the entries
constexpr int kInteriorHead = 12;   // interior node bytes before the entries
// Two interior entries of this length still fit a page: (512 - 12) / (240 + 8) = 2. That is what
// makes each level above the leaves smaller than the one below.
constexpr int kMaxKeyLength = 240;
constexpr int kDirectoryKeyLength = 10;
constexpr std::uint32_t kNone = 0xFFFFFFFFu;

constexpr std::uint16_t kAttrRoot = 0x01;
constexpr std::uint16_t kAttrLeaf = 0x02;

constexpr std::uint8_t kOptUnique = 0x01;
constexpr std::uint8_t kOptFor = 0x08;
constexpr std::uint8_t kOptCompact = 0x20;
constexpr std::uint8_t kOptCompound = 0x40;
constexpr std::uint8_t kOptDirectory = 0x80;

// The directory header's reserved bytes 488–495 name the record whose write is under way
// (a signature, then the record number); see CdxFile::beginWrite.
constexpr int kInFlightAt = 488;
// Bytes 488 to 495 lie below the first field writeHeader sets near the end of the page (502), so
// setting or clearing the mark leaves the header's own fields alone.
constexpr char kInFlightSignature[4] = {'E', 'D', 'I', 'T'};

// ---- little helpers on raw bytes

void put16(char* p, std::uint16_t v) { p[0] = char(v & 0xFF); p[1] = char(v >> 8); }
// Little-endian, the order of page links, header fields and the leaf's record mask. Record numbers
// and child pointers in interior nodes are big-endian and go through putBe32.
void put32(char* p, std::uint32_t v) {
    for (int i = 0; i < 4; ++i) p[i] = char((v >> (8 * i)) & 0xFF);
}
void putBe32(char* p, std::uint32_t v) {
    for (int i = 0; i < 4; ++i) p[i] = char((v >> (24 - 8 * i)) & 0xFF);
}
std::uint16_t get16(const char* p) { return std::uint16_t(std::uint8_t(p[0]) | (std::uint8_t(p[1]) << 8)); }
std::uint32_t get32(const char* p) {
    std::uint32_t v = 0;
    for (int i = 3; i >= 0; --i) v = (v << 8) | std::uint8_t(p[i]);
    return v;
}
std::uint32_t getBe32(const char* p) {
    std::uint32_t v = 0;
    for (int i = 0; i < 4; ++i) v = (v << 8) | std::uint8_t(p[i]);
    return v;
}

// Bits needed to store the values 0 to v: 10 needs 4, 240 needs 8.
int bitLength(unsigned v) { return v == 0 ? 0 : int(std::bit_width(v)); }

// ---- building

// Bit widths of the leaf entries of one tree.
struct Widths {
    // The three widths below divide up the 8 * bytes bits of one entry, so changing one of them
    // changes the room left for the others.
    int bytes = 3;   // R
    int rec = 16;    // RN
    int dup = 4;     // DC
    int trail = 4;   // TC
};

// The head of a leaf page: its attributes, key count, neighbours and the bit widths of its
// packed entries.
void putLeafHead(char* page, bool root, std::size_t count, std::uint32_t left, std::uint32_t right, const Widths& w) {
    // Bytes 12 and 13, the free space, are left to the caller, who knows them only after the keys
    // are packed.
    put16(page, std::uint16_t(kAttrLeaf | (root ? kAttrRoot : 0)));
    put16(page + 2, std::uint16_t(count));
    put32(page + 4, left);
    put32(page + 8, right);
    // The shift is done in 64 bits because a record width of 32 would overflow a 32-bit shift; the
    // result for 32 is a mask of all ones.
    put32(page + 14, std::uint32_t((std::uint64_t(1) << w.rec) - 1));
    page[18] = char((1u << w.dup) - 1);
    page[19] = char((1u << w.trail) - 1);
    page[20] = char(w.rec);
    page[21] = char(w.dup);
    page[22] = char(w.trail);
    page[23] = char(w.bytes);
}

// Picks the smallest entry that holds the two compression counts and the largest record number.
// For 10-byte keys the counts take 4 bits each, so 3 bytes leave 24 - 8 = 16 bits for the record.
// A record of 70000 does not fit 16 bits, so the entry grows to 4 bytes and the record to 24 bits.
Widths widthsFor(int keyLength, std::uint32_t maxRecord) {
    Widths w;
    // A count can be as large as the key length itself (a key that is all filler), so the width
    // comes from the length and not from the length less one.
    w.dup = w.trail = bitLength(unsigned(keyLength));
    w.bytes = w.dup <= 8 ? 3 : (w.dup <= 12 ? 4 : 5);
    w.rec = 8 * w.bytes - 2 * w.dup;
    while (w.rec < 32 && (std::uint64_t(maxRecord) >> w.rec) != 0) {
        ++w.bytes;
        w.rec += 8;
    }
    return w;
}

// The keys of one tree, normalised to the key length, with the compression figures of
// every key: its trailing filler and the bytes it shares with the key before it.
struct TreeKeys {
    int keyLength = 0;
    char filler = ' ';
    // Pointers into the caller's key arrays or into `storage`, not copies: both must outlive this
    // structure and stay unchanged while it is used.
    std::vector<const char*> key;          // keyLength bytes each
    std::vector<std::uint32_t> record;
    std::vector<std::uint16_t> trail;
    std::vector<std::uint16_t> shared;     // with the previous key; 0 for the first
    std::vector<QByteArray> storage;       // keys that had to be padded or cut
};

// From this many keys in all, the tags are laid out and written on threads.
constexpr std::size_t kThreadedKeys = 40000;

// The bytes at the end of the key that are the filler. Text keys are mostly blanks at
// their end, so eight bytes are compared at a time.
int trailOf(const char* k, int len, char filler) {
    // Eight copies of the filler compare equal to eight filler bytes in either byte order, so this
    // path needs no endianness test. On a mismatch the byte loop below finds the exact end: "AB"
    // with eight blanks gives 8 from one word compare, then stops at the B.
    std::uint64_t pattern;
    std::memset(&pattern, filler, sizeof pattern);
    int tr = 0;
    for (; tr + 8 <= len; tr += 8) {
        std::uint64_t w;
        std::memcpy(&w, k + len - tr - 8, sizeof w);
        if (w != pattern) break;
    }
    while (tr < len && k[len - 1 - tr] == filler) ++tr;
    return tr;
}

// The bytes two keys share from their start, eight bytes compared at a time.
int sharedOf(const char* a, const char* b, int len) {
    int sh = 0;
    if constexpr (std::endian::native == std::endian::little) {
        for (; sh + 8 <= len; sh += 8) {
            std::uint64_t x, y;
            std::memcpy(&x, a + sh, sizeof x);
            std::memcpy(&y, b + sh, sizeof y);
            // On a little-endian machine the lowest set bit of the XOR lies in the first byte that
            // differs. If that is byte 3, the bit is one of 24 to 31, and dividing by 8 gives 3.
            if (x != y) return sh + std::countr_zero(x ^ y) / 8;
        }
    }
    while (sh < len && a[sh] == b[sh]) ++sh;
    return sh;
}

// Fills `t` from the caller's keys in walk order: wrong lengths are padded or cut, the order is
// checked, then each key gets its trailing and shared counts against its new neighbour. keyLength
// and filler must be set beforehand. Keys of the right length are only pointed at, so `keys` must
// stay alive as long as `t`.
void prepare(TreeKeys& t, const std::vector<std::pair<QByteArray, std::uint32_t>>& keys) {
    const int len = t.keyLength;
    const std::size_t n = keys.size();
    std::vector<const char*> byInput(n);
    std::size_t wrong = 0;
    for (const auto& k : keys) wrong += k.first.size() != len ? 1 : 0;
    // Reserving the exact number keeps `storage` from reallocating while pointers to its entries
    // are being collected.
    t.storage.reserve(wrong);
    for (std::size_t i = 0; i < n; ++i) {
        if (keys[i].first.size() == len) {
            byInput[i] = keys[i].first.constData();
            continue;
        }
        QByteArray fixed = keys[i].first.left(len);
        fixed.append(QByteArray(len - fixed.size(), t.filler));
        t.storage.push_back(fixed);
        byInput[i] = t.storage.back().constData();
    }
    // Walk order is the caller's promise; put it right when it is broken.
    std::vector<std::size_t> order(n);
    std::iota(order.begin(), order.end(), std::size_t(0));
    auto less = [&](std::size_t a, std::size_t b) {
        // memcmp orders bytes as unsigned values, the same order the reader checks. Equal keys are
        // ordered by record number, so a duplicated key still has one definite place.
        const int c = std::memcmp(byInput[a], byInput[b], std::size_t(len));
        return c != 0 ? c < 0 : keys[a].second < keys[b].second;
    };
    if (!std::is_sorted(order.begin(), order.end(), less)) std::sort(order.begin(), order.end(), less);

    t.key.resize(n);
    t.record.resize(n);
    t.trail.resize(n);
    t.shared.resize(n);
    for (std::size_t i = 0; i < n; ++i) {
        const std::size_t src = order[i];
        const char* k = byInput[src];
        t.key[i] = k;
        t.record[i] = keys[src].second;
        t.trail[i] = std::uint16_t(trailOf(k, len, t.filler));
        // Measured against the previous key of the sorted order, not of the input; dupOf later
        // limits it and drops it at the start of a page.
        t.shared[i] = std::uint16_t(i > 0 ? sharedOf(t.key[i - 1], k, len) : 0);
    }
}

// The leaf layout and page count of one tree.
struct TreePlan {
    Widths widths;
    // With the extra end entry, leaf l holds the keys from leafStart[l] up to but not including
    // leafStart[l + 1], the last leaf included.
    std::vector<std::size_t> leafStart;  // index of each leaf's first key; one extra at the end
    std::vector<std::size_t> levelSize;  // nodes per interior level, bottom up
    int maxInterior = 0;
    // Pages the tree takes in the file, without its header. With 10-byte keys and 30 leaves there
    // are two interior nodes and a root above them, 33 pages in all.
    std::size_t pages() const {
        std::size_t p = std::max<std::size_t>(1, leafStart.size() - 1);
        for (std::size_t s : levelSize) p += s;
        return p;
    }
};

// The shared bytes an entry may really claim. The first key of a page has none, since a reader
// decodes each leaf without knowing the one before it.
int dupOf(const TreeKeys& t, std::size_t i, bool firstInPage) {
    if (firstInPage) return 0;
    // Shared bytes must stop where the filler of either key begins, or they would be counted
    // twice. Two equal keys "AB" of length 10 share 10 bytes and trail 8; the limit 10 - 8 = 2
    // gives dup 2, trail 8 and no new text, where an uncapped 10 would make the new text negative.
    const int limit = t.keyLength - std::max<int>(t.trail[i], t.trail[i - 1]);
    return std::min<int>(t.shared[i], std::max(0, limit));
}

// Lays the keys out without writing anything: leaves are filled greedily in walk order, then the
// sizes of the interior levels follow. writeTree must take the same decisions, which is why both
// get their shared count from dupOf.
TreePlan plan(const TreeKeys& t, std::uint32_t maxRecord) {
    TreePlan p;
    p.widths = widthsFor(t.keyLength, maxRecord);
    const int r = p.widths.bytes;
    const std::size_t n = t.key.size();
    p.leafStart.push_back(0);
    int used = 0;
    bool first = true;
    for (std::size_t i = 0; i < n; ++i) {
        // An entry costs its packed bytes plus the text that is neither shared nor filler. With
        // 3-byte entries and 10-byte keys, a key sharing 4 bytes and trailing 2 costs 3 + 10 - 4 -
        // 2 = 7 of the 488 bytes available.
        int cost = r + t.keyLength - dupOf(t, i, first) - t.trail[i];
        if (!first && used + cost > kPage - kLeafHead) {
            p.leafStart.push_back(i);
            used = 0;
            first = true;
            // At the head of the new page the key loses its shared bytes, so its cost is worked
            // out again without them.
            cost = r + t.keyLength - t.trail[i];
        }
        used += cost;
        first = false;
    }
    p.leafStart.push_back(n);
    if (n == 0) p.leafStart.assign({0, 0});  // one empty root leaf
    // An entry is the key plus two 4-byte numbers, record and child. For 10-byte keys that gives
    // 500 / 18 = 27 children per node.
    p.maxInterior = (kPage - kInteriorHead) / (t.keyLength + 8);
    std::size_t count = p.leafStart.size() - 1;
    while (count > 1) {
        // Rounds up, so that a partly filled last node counts: 28 leaves at 27 per node need 2
        // nodes, and those need 1 root. A tree with one leaf gets no interior level, and the leaf
        // is the root.
        count = (count + std::size_t(p.maxInterior) - 1) / std::size_t(p.maxInterior);
        p.levelSize.push_back(count);
    }
    return p;
}

// Writes the pages of a planned tree at `base` (an offset in `out`); returns the root.
std::uint32_t writeTree(char* out, std::uint32_t base, const TreeKeys& t, const TreePlan& p) {
    // Pages go out leaves first, then each interior level upwards, so a page's index alone gives
    // its offset and sibling links can be written before the neighbour exists. The target area
    // must be zeroed already, because the gap between entries and text is not written.
    const Widths& w = p.widths;
    const int len = t.keyLength;
    const std::size_t leaves = p.leafStart.size() - 1;
    const bool leafIsRoot = leaves == 1;
    auto pageAt = [&](std::size_t index) { return base + std::uint32_t(index * kPage); };

    // The child list of the level being built: page offset and index of its last key.
    std::vector<std::pair<std::uint32_t, std::size_t>> children;
    children.reserve(leaves);
    for (std::size_t l = 0; l < leaves; ++l) {
        char* page = out + pageAt(l);
        const std::size_t from = p.leafStart[l], to = p.leafStart[l + 1];
        putLeafHead(page, leafIsRoot, to - from, l == 0 ? kNone : pageAt(l - 1), l + 1 == leaves ? kNone : pageAt(l + 1), w);
        char* entry = page + kLeafHead;
        // Entries grow up from the head while key text grows down from the page end. The first
        // key's text therefore lies last in the page, and the reader has to consume it in the same
        // direction.
        int textEnd = kPage;
        for (std::size_t i = from; i < to; ++i) {
            const int dup = dupOf(t, i, i == from);
            const int trail = t.trail[i];
            const int fresh = len - dup - trail;
            // Record in the low bits, then the shared count, then the trailing count. With widths
            // 16, 4 and 4, record 5, shared 2 and trailing 7 pack to 0x720005, stored as the bytes
            // 05 00 72.
            const std::uint64_t v = std::uint64_t(t.record[i]) | (std::uint64_t(dup) << w.rec) |
                                    (std::uint64_t(trail) << (w.rec + w.dup));
            for (int b = 0; b < w.bytes; ++b) entry[b] = char((v >> (8 * b)) & 0xFF);
            entry += w.bytes;
            textEnd -= fresh;
            std::memcpy(page + textEnd, t.key[i] + dup, std::size_t(fresh));
        }
        put16(page + 12, std::uint16_t(textEnd - int(entry - page)));
        // An empty leaf has no last key to name, so it is not listed as a child. This arises only
        // for a tree without keys, where the leaf is also the root.
        if (to > from) children.emplace_back(pageAt(l), to - 1);
    }

    std::size_t next = leaves;
    for (std::size_t level = 0; level < p.levelSize.size(); ++level) {
        const std::size_t nodes = p.levelSize[level];
        const bool root = level + 1 == p.levelSize.size();
        std::vector<std::pair<std::uint32_t, std::size_t>> parents;
        parents.reserve(nodes);
        const std::size_t per = std::size_t(p.maxInterior);
        for (std::size_t k = 0; k < nodes; ++k) {
            const std::size_t index = next + k;
            char* page = out + pageAt(index);
            // Nodes take `per` children each in order and the last node takes the rest, which
            // matches the rounding-up in plan.
            const std::size_t from = k * per, to = std::min(children.size(), from + per);
            put16(page, root ? kAttrRoot : 0);
            put16(page + 2, std::uint16_t(to - from));
            put32(page + 4, k == 0 ? kNone : pageAt(index - 1));
            put32(page + 8, k + 1 == nodes ? kNone : pageAt(index + 1));
            char* entry = page + kInteriorHead;
            for (std::size_t c = from; c < to; ++c) {
                const std::size_t keyIndex = children[c].second;
                std::memcpy(entry, t.key[keyIndex], std::size_t(len));
                putBe32(entry + len, t.record[keyIndex]);
                putBe32(entry + len + 4, children[c].first);
                entry += len + 8;
            }
            // A node is represented one level up by the last key of its last child, so the
            // separator remains the greatest key of the whole subtree.
            parents.emplace_back(pageAt(index), children[to - 1].second);
        }
        next += nodes;
        children.swap(parents);
    }
    // With no children listed the tree is the single empty leaf at its base. Otherwise the last
    // level built has one node, the root.
    return children.empty() ? pageAt(0) : children.front().first;
}

// Fills the two pages of a header. It counts on `h` being zeroed: the NULs that end the two
// expressions and the unused bytes are not written here.
void writeHeader(char* h, std::uint32_t root, int keyLength, std::uint8_t options, bool descending,
                 const QByteArray& expression, const QByteArray& forExpression) {
    put32(h, root);
    // Head of the tag's free page list, 0 for none. CdxFile::allocate takes pages from it and
    // CdxFile::edit puts them back.
    put32(h + 4, 0);
    put32(h + 8, 0);
    put16(h + 12, std::uint16_t(keyLength));
    h[14] = char(options);
    h[15] = 0x01;
    put16(h + 502, descending ? 1 : 0);
    // The pool: key expression, NUL, FOR expression, NUL; both cut to fit the 512 bytes.
    const QByteArray key = expression.left(kPage - 2);
    // Two bytes are kept for the NULs. A key expression of 510 bytes uses up the pool and leaves
    // the condition empty.
    const QByteArray cond = forExpression.left(kPage - 2 - key.size());
    std::memcpy(h + kPage, key.constData(), std::size_t(key.size()));
    std::memcpy(h + kPage + key.size() + 1, cond.constData(), std::size_t(cond.size()));
    // Offsets count from the start of the pool and lengths include the NUL. A 6-byte key
    // expression has offset 0 and length 7, and the condition starts at 7.
    put16(h + 504, std::uint16_t(key.size() + 1));
    put16(h + 506, std::uint16_t(cond.size() + 1));
    put16(h + 508, 0);
    put16(h + 510, std::uint16_t(key.size() + 1));
}

QByteArray paddedName(const QByteArray& name) {
    // Names longer than ten bytes are cut, so two that agree in the first ten get the same
    // directory key and differ only by their header offset.
    QByteArray n = name.toUpper().left(kDirectoryKeyLength);
    n.append(QByteArray(kDirectoryKeyLength - n.size(), ' '));
    return n;
}

// ---- reading

class Reader {
public:
    // The image is held by reference and must outlive the reader. One reader is meant to serve a
    // whole file: its table of used pages is what exposes a page shared by two trees.
    Reader(const QByteArray& image, const QString& fileName)
        : image_(image), name_(QFileInfo(fileName).fileName()), visited_(std::size_t(image.size() / kPage), 0) {
        // A page edit cut short by a crash may leave the sibling links of the nodes beside
        // the edited one pointing at the pages they had before (they are set right after
        // the new tree is in place). The tree itself, read through its child pointers, is
        // sound; the file names the write in flight, and opening rebuilds it.
        writeInFlight_ = image.size() >= kPage && std::memcmp(image.constData() + kInFlightAt, kInFlightSignature, 4) == 0 &&
                         get32(image.constData() + kInFlightAt + 4) != 0;
    }

    Status fail(const QString& what) const {
        return Status::failure(QStringLiteral("%1: повреждён индексный файл: %2").arg(name_, what));
    }
    // A page (or `pages` consecutive pages) at `offset` that no other structure has used.
    Status claim(std::uint32_t offset, int pages, const char* what) {
        if (offset % kPage != 0)
            return fail(QStringLiteral("%1 по смещению %2 не на границе страницы").arg(QString::fromUtf8(what)).arg(offset));
        // Summed in 64 bits, since an offset near the top of 32 bits would wrap and pass the test.
        if (std::int64_t(offset) + std::int64_t(pages) * kPage > image_.size())
            return fail(QStringLiteral("%1 по смещению %2 за концом файла").arg(QString::fromUtf8(what)).arg(offset));
        for (int i = 0; i < pages; ++i) {
            // Pages stay marked for the reader's lifetime, so a second visit means a loop, or a
            // page that belongs to two trees or to a tree and a header.
            char& seen = visited_[offset / kPage + std::size_t(i)];
            if (seen)
                return fail(QStringLiteral("страница по смещению %1 используется дважды (петля в дереве)").arg(offset + std::uint32_t(i * kPage)));
            seen = 1;
        }
        return {};
    }
    const char* at(std::uint32_t offset) const { return image_.constData() + offset; }

    // Reads a tree into `out` in walk order. Besides the pages themselves it checks that
    // every interior entry holds the last key of its child, that all leaves lie at one
    // depth and that the sibling links of each level run through its nodes in walk order.
    // With `leaves` set, the leaves are listed (page, key count) and their keys not decoded.
    Status readTree(std::uint32_t root, int keyLength, char filler,
                    std::vector<std::pair<QByteArray, std::uint32_t>>& out,
                    std::vector<std::pair<std::uint32_t, int>>* leaves = nullptr) {
        // State left from the previous tree is reset, but the used pages are kept so that trees
        // are checked against each other too.
        keyLength_ = keyLength;
        filler_ = filler;
        leaves_ = leaves;
        lastAtDepth_.clear();
        leafDepth_ = -1;
        if (Status s = readNode(root, 0, true, out); !s) return s;
        // linkSiblings compares each node with the one before it, which leaves the right link of
        // the last node on each level to be checked here.
        for (std::size_t d = 0; d < lastAtDepth_.size() && !writeInFlight_; ++d) {
            if (get32(at(lastAtDepth_[d]) + 8) != kNone)
                return fail(QStringLiteral("у последнего узла уровня по смещению %1 есть правый сосед").arg(lastAtDepth_[d]));
        }
        return {};
    }

private:
    // Nodes of one depth are reached from left to right, so the last one seen at this depth must
    // be the left neighbour. For the first node the remembered value is kNone, which its left link
    // must equal as well.
    Status linkSiblings(std::uint32_t offset, const char* page, int depth) {
        if (lastAtDepth_.size() <= std::size_t(depth)) lastAtDepth_.resize(std::size_t(depth) + 1, kNone);
        const std::uint32_t previous = lastAtDepth_[std::size_t(depth)];
        lastAtDepth_[std::size_t(depth)] = offset;
        if (writeInFlight_) return {};
        if (get32(page + 4) != previous)
            return fail(QStringLiteral("неверный левый сосед узла по смещению %1").arg(offset));
        if (previous != kNone && get32(at(previous) + 8) != offset)
            return fail(QStringLiteral("неверный правый сосед узла по смещению %1").arg(previous));
        return {};
    }

    Status readNode(std::uint32_t offset, int depth, bool isRoot, std::vector<std::pair<QByteArray, std::uint32_t>>& out) {
        // Bounds the recursion on damaged files; claim below stops true loops, this stops a long
        // chain of distinct pages.
        if (depth > 32) return fail(QStringLiteral("слишком глубокое дерево"));
        if (Status s = claim(offset, 1, "узел"); !s) return s;
        const char* page = at(offset);
        const std::uint16_t attr = get16(page);
        const int count = get16(page + 2);
        if (isRoot != ((attr & kAttrRoot) != 0))
            return fail(QStringLiteral("неверный признак корня узла по смещению %1").arg(offset));
        if (Status s = linkSiblings(offset, page, depth); !s) return s;
        if (attr & kAttrLeaf) {
            // The first leaf reached fixes the depth for the whole tree.
            if (leafDepth_ >= 0 && leafDepth_ != depth)
                return fail(QStringLiteral("лист по смещению %1 на другой глубине, чем остальные").arg(offset));
            leafDepth_ = depth;
            return readLeaf(offset, page, count, out);
        }
        const int entry = keyLength_ + 8;
        // An interior node without children has no last key to compare, and a count beyond the
        // page would read entries outside it. For 10-byte keys the limit is 27.
        if (count == 0 || count * entry > kPage - kInteriorHead)
            return fail(QStringLiteral("неверное число ключей (%1) во внутреннем узле по смещению %2").arg(count).arg(offset));
        for (int i = 0; i < count; ++i) {
            const char* e = page + kInteriorHead + i * entry;
            // The child is read first, so that lastKey_ and lastRecord_ then hold the last key of
            // its subtree, ready for the comparison below.
            if (Status s = readNode(getBe32(e + keyLength_ + 4), depth + 1, false, out); !s) return s;
            const std::uint32_t rec = getBe32(e + keyLength_);
            if (leaves_) continue;  // keys not decoded: nothing to compare
            if (lastKey_.size() != keyLength_ || std::memcmp(lastKey_.constData(), e, std::size_t(keyLength_)) != 0 || lastRecord_ != rec)
                return fail(QStringLiteral("ключ %1 внутреннего узла по смещению %2 не равен последнему ключу его потомка").arg(i + 1).arg(offset));
        }
        return {};
    }

    Status readLeaf(std::uint32_t offset, const char* page, int count, std::vector<std::pair<QByteArray, std::uint32_t>>& out) {
        // When only listing leaves, just the entry table is checked to fit the page; the keys and
        // their compression are checked when the leaf is decoded later.
        if (!leaves_) return decodeLeaf(offset, page, count, &out);
        const int r = std::uint8_t(page[23]);
        if (r < 1 || r > 8 || kLeafHead + count * r > kPage)
            return fail(QStringLiteral("число ключей (%1) не помещается в лист по смещению %2").arg(count).arg(offset));
        leaves_->emplace_back(offset, count);
        return {};
    }

public:
    // The keys of one leaf appended to `out`.
    Status decodeLeaf(std::uint32_t offset, const char* page, int count, std::vector<std::pair<QByteArray, std::uint32_t>>* out) {
        // Without `out` the leaf is still fully checked and its last key remembered, but no keys
        // are kept.
        if (!out) return decodeLeafInto(offset, page, count, [](const char*, std::uint32_t) {});
        return decodeLeafInto(offset, page, count,
                              [&](const char* key, std::uint32_t rec) { out->emplace_back(QByteArray(key, keyLength_), rec); });
    }
    // The same, handing each key (keyLength bytes, valid for the call) and its record to
    // `each`, with no memory taken per key.
    template <typename Each>
    Status decodeLeafInto(std::uint32_t offset, const char* page, int count, const Each& each) {
        // The widths come from the page itself, so leaves of one tree may differ in them;
        // CdxFile::edit relies on this when it rewrites a single leaf.
        const int rn = std::uint8_t(page[20]), dc = std::uint8_t(page[21]), tc = std::uint8_t(page[22]);
        const int r = std::uint8_t(page[23]);
        // These limits keep the shifts and masks below within 64 bits and make the three fields
        // fit inside one entry.
        if (r < 1 || r > 8 || rn < 1 || rn > 32 || dc > 16 || tc > 16 || rn + dc + tc > 8 * r)
            return fail(QStringLiteral("неверные размеры полей записи (%1/%2/%3, %4 байт) в листе по смещению %5")
                            .arg(rn).arg(dc).arg(tc).arg(r).arg(offset));
        if (kLeafHead + count * r > kPage)
            return fail(QStringLiteral("число ключей (%1) не помещается в лист по смещению %2").arg(count).arg(offset));
        const std::uint64_t recMask = (std::uint64_t(1) << rn) - 1;
        const std::uint64_t dupMask = (std::uint64_t(1) << dc) - 1;
        const std::uint64_t trlMask = (std::uint64_t(1) << tc) - 1;
        const int len = keyLength_;
        const int entriesEnd = kLeafHead + count * r;
        int textEnd = kPage;
        // Both buffers have the full key length from the start, so the copies below need no
        // resizing.
        std::string previous(std::size_t(len), filler_);
        std::string key(std::size_t(len), filler_);
        for (int i = 0; i < count; ++i) {
            const char* e = page + kLeafHead + i * r;
            std::uint64_t v = 0;
            for (int b = r - 1; b >= 0; --b) v = (v << 8) | std::uint8_t(e[b]);
            const std::uint32_t rec = std::uint32_t(v & recMask);
            const int dup = int((v >> rn) & dupMask);
            const int trail = int((v >> (rn + dc)) & trlMask);
            // Ensures that the new text has no negative length, and that the first key does not
            // refer to a key before it.
            if (dup + trail > len || (i == 0 && dup != 0))
                return fail(QStringLiteral("неверное сжатие ключа %1 в листе по смещению %2").arg(i + 1).arg(offset));
            const int fresh = len - dup - trail;
            // Key text may come down to the end of the entry table but not run into it.
            if (textEnd - fresh < entriesEnd)
                return fail(QStringLiteral("текст ключей не помещается в лист по смещению %1").arg(offset));
            textEnd -= fresh;
            // The three pieces together cover all `len` bytes, so whatever the swap left in `key`
            // from an earlier round is fully overwritten.
            if (dup > 0) std::memcpy(key.data(), previous.data(), std::size_t(dup));
            std::memcpy(key.data() + dup, page + textEnd, std::size_t(fresh));
            std::memset(key.data() + dup + fresh, filler_, std::size_t(trail));
            if (i > 0) {
                // Within a leaf, key and record together must strictly increase: an equal key
                // needs a greater record number, and a repeated pair is refused.
                const int c = std::memcmp(previous.data(), key.data(), std::size_t(len));
                if (c > 0 || (c == 0 && lastRecord_ >= rec))
                    return fail(QStringLiteral("ключи листа по смещению %1 не по порядку").arg(offset));
            }
            // Keys are handed over as they are decoded, so a caller may already have received some
            // when a later entry makes the call fail.
            each(key.data(), rec);
            previous.swap(key);
            lastRecord_ = rec;
        }
        // After the swap the last key is in `previous`. readNode compares this copy with the entry
        // in the parent.
        if (count > 0) lastKey_ = QByteArray(previous.data(), len);
        return {};
    }
    // Needed before decoding a leaf on a reader that has not run readTree, since the key length
    // starts at 0.
    void setKey(int keyLength, char filler) {
        keyLength_ = keyLength;
        filler_ = filler;
    }

private:
    const QByteArray& image_;
    QString name_;
    // One flag per whole page of the image. claim tests the bounds first, so the index stays
    // inside.
    std::vector<char> visited_;
    int keyLength_ = 0;
    char filler_ = ' ';
    std::vector<std::pair<std::uint32_t, int>>* leaves_ = nullptr;
    std::vector<std::uint32_t> lastAtDepth_;
    int leafDepth_ = -1;
    QByteArray lastKey_;            // the last key read, and its record
    std::uint32_t lastRecord_ = 0;
    bool writeInFlight_ = false;  // the file names a write cut short: sibling links may lag
};


// The directory and every tag's header (name, expressions, key length, flags; no keys),
// in creation order, with the offsets of the headers.
Status readTagHeaders(Reader& reader, const QByteArray& image, const std::function<bool(const CdxTag&)>& characterKey,
                      std::vector<CdxTag>& tags, std::vector<std::uint32_t>& headerAt) {
    // The least possible file is the two header pages and one page of directory tree, 1536 bytes.
    if (image.size() < kHeaderSize + kPage)
        return reader.fail(QStringLiteral("файл короче заголовка (%1 байт)").arg(image.size()));
    if (Status s = reader.claim(0, 2, "заголовок"); !s) return s;
    const char* head = reader.at(0);
    const int directoryKeyLength = get16(head + 12);
    if (directoryKeyLength < 1 || directoryKeyLength > kMaxKeyLength)
        return reader.fail(QStringLiteral("неверная длина ключа каталога тегов (%1)").arg(directoryKeyLength));
    std::vector<std::pair<QByteArray, std::uint32_t>> entries;
    if (Status s = reader.readTree(get32(head), directoryKeyLength, ' ', entries); !s) return s;
    // The directory tree is ordered by name. Sorting by header offset gives creation order,
    // because build places the headers in the order of its tags.
    std::sort(entries.begin(), entries.end(), [](const auto& a, const auto& b) { return a.second < b.second; });

    tags.reserve(entries.size());
    for (const auto& [nameKey, headerOffset] : entries) {
        CdxTag tag;
        QByteArray name = nameKey;
        while (!name.isEmpty() && (name.back() == ' ' || name.back() == '\0')) name.chop(1);
        tag.name = name;
        if (Status s = reader.claim(headerOffset, 2, "заголовок тега"); !s) return s;
        const char* h = reader.at(headerOffset);
        tag.keyLength = get16(h + 12);
        if (tag.keyLength < 1 || tag.keyLength > kMaxKeyLength)
            return reader.fail(QStringLiteral("неверная длина ключа (%1) тега %2").arg(tag.keyLength).arg(QString::fromLatin1(name)));
        const std::uint8_t options = std::uint8_t(h[14]);
        tag.unique = (options & kOptUnique) != 0;
        tag.descending = get16(h + 502) != 0;
        // Offset and length are checked against the 512-byte pool, and the text is cut at its
        // first NUL, so the stored length may include the terminator.
        auto poolText = [&](int offsetField, int lengthField, QByteArray& text) {
            const int from = get16(h + offsetField), length = get16(h + lengthField);
            if (from + length > kPage) return false;
            text = QByteArray(h + kPage + from, length);
            const qsizetype nul = text.indexOf('\0');
            if (nul >= 0) text.truncate(nul);
            return true;
        };
        if (!poolText(508, 510, tag.expression) || !poolText(504, 506, tag.forExpression))
            return reader.fail(QStringLiteral("выражение тега %1 выходит за пределы заголовка").arg(QString::fromLatin1(name)));
        // The flag decides, not the text: a condition left in the pool without the flag is
        // ignored.
        if (!(options & kOptFor)) tag.forExpression.clear();
        // Asked last, when name, expressions, key length and flags are filled in, so the callback
        // can judge by them; the keys are not read yet. Without a callback a tag counts as
        // character, which makes its filler a blank.
        tag.characterKey = characterKey ? characterKey(tag) : true;
        tags.push_back(std::move(tag));
        headerAt.push_back(headerOffset);
    }
    return {};
}

}  // namespace

namespace cdx {

// Works in three steps: each tag's keys are prepared and its pages counted, the directory is laid
// out until its size agrees with the header offsets it stores, then everything is written into one
// zeroed buffer. `tags` must stay unchanged throughout, as the prepared keys point into it.
QByteArray build(const std::vector<CdxTag>& tags) {
    // Every tag's keys and layout first: the offsets follow from the page counts.
    // The tags of a large index are laid out and written a tag to a thread: each has its
    // own keys and its own stretch of the file.
    std::size_t keyCount = 0;
    for (const CdxTag& tag : tags) keyCount += tag.keys.size();
    const bool spread = keyCount >= kThreadedKeys;
    std::vector<TreeKeys> trees(tags.size());
    std::vector<TreePlan> plans(tags.size());
    parallel::runEach(tags.size(), spread, [&](std::size_t i) {
        // Each call touches only element i of the two vectors, which were sized beforehand, so the
        // calls need no lock.
        trees[i].keyLength = std::clamp(tags[i].keyLength, 1, kMaxKeyLength);
        trees[i].filler = tags[i].characterKey ? ' ' : '\0';
        prepare(trees[i], tags[i].keys);
        std::uint32_t maxRecord = 0;
        for (std::uint32_t rec : trees[i].record) maxRecord = std::max(maxRecord, rec);
        plans[i] = plan(trees[i], maxRecord);
    });

    // The directory: its record numbers are the tags' header offsets, which depend on
    // the directory's own size; a couple of rounds settle it.
    std::vector<std::pair<QByteArray, std::uint32_t>> directoryKeys(tags.size());
    TreeKeys directory;
    directory.keyLength = kDirectoryKeyLength;
    directory.filler = ' ';
    TreePlan directoryPlan;
    std::vector<std::uint32_t> headerAt(tags.size());
    std::size_t directoryPages = 1;
    // Larger offsets can widen the directory's entries and add a page, which in turn moves every
    // header. With one tag of one page nothing moves: the directory takes one page, the header
    // lies at 1024 + 512 = 1536, its tree at 2560, and the file ends at 3072.
    for (int round = 0; round < 8; ++round) {
        std::uint64_t offset = kHeaderSize + std::uint64_t(directoryPages) * kPage;
        std::uint32_t maxRecord = 0;
        for (std::size_t i = 0; i < tags.size(); ++i) {
            headerAt[i] = std::uint32_t(offset);
            maxRecord = std::max(maxRecord, headerAt[i]);
            offset += kHeaderSize + std::uint64_t(plans[i].pages()) * kPage;
        }
        for (std::size_t i = 0; i < tags.size(); ++i) directoryKeys[i] = {paddedName(tags[i].name), headerAt[i]};
        // Started afresh each round, since the old pointers refer to directory keys that were just
        // replaced.
        directory = TreeKeys();
        directory.keyLength = kDirectoryKeyLength;
        directory.filler = ' ';
        prepare(directory, directoryKeys);
        directoryPlan = plan(directory, maxRecord);
        // The offsets were computed for `directoryPages` pages; they are right only if the layout
        // comes out at that same number.
        if (directoryPlan.pages() == directoryPages) break;
        directoryPages = directoryPlan.pages();
    }

    std::uint64_t total = kHeaderSize + std::uint64_t(directoryPages) * kPage;
    for (const TreePlan& p : plans) total += kHeaderSize + std::uint64_t(p.pages()) * kPage;
    // Zero fill is needed: neither writeTree nor writeHeader writes its gaps or the NULs after the
    // expressions.
    QByteArray out(qsizetype(total), '\0');
    // Taken once, before the threads start, so that all of them write through one pointer into
    // separate stretches of the same buffer.
    char* base = out.data();

    const std::uint32_t directoryRoot = writeTree(base, kHeaderSize, directory, directoryPlan);
    writeHeader(base, directoryRoot, kDirectoryKeyLength, kOptDirectory | kOptCompound | kOptCompact, false, {}, {});
    parallel::runEach(tags.size(), spread, [&](std::size_t i) {
        const CdxTag& tag = tags[i];
        const std::uint32_t root = writeTree(base, headerAt[i] + kHeaderSize, trees[i], plans[i]);
        std::uint8_t options = kOptCompound | kOptCompact;
        // The FOR flag is set only for a condition with text; on reading, readTagHeaders drops the
        // condition when the flag is off.
        if (!tag.forExpression.isEmpty()) options |= kOptFor;
        if (tag.unique) options |= kOptUnique;
        writeHeader(base + headerAt[i], root, trees[i].keyLength, options, tag.descending, tag.expression, tag.forExpression);
    });
    return out;
}

Result<std::vector<CdxTag>> parse(const QByteArray& image, const QString& fileName,
                                  const std::function<bool(const CdxTag&)>& characterKey) {
    // One reader for the directory and all trees, so a page used by two tags is reported as used
    // twice.
    Reader reader(image, fileName);
    std::vector<CdxTag> tags;
    std::vector<std::uint32_t> headerAt;
    if (Status s = readTagHeaders(reader, image, characterKey, tags, headerAt); !s) return s;
    for (std::size_t i = 0; i < tags.size(); ++i) {
        CdxTag& tag = tags[i];
        if (Status s = reader.readTree(get32(reader.at(headerAt[i])), tag.keyLength, tag.characterKey ? ' ' : '\0', tag.keys); !s) return s;
    }
    return tags;
}

// Returns the record named by beginWrite, or 0 when the mark is missing or the image is shorter
// than a page. Record 0 cannot be told from no write at all.
std::uint32_t inFlightRecord(const QByteArray& image) {
    if (image.size() < kPage) return 0;
    if (std::memcmp(image.constData() + kInFlightAt, kInFlightSignature, 4) != 0) return 0;
    return get32(image.constData() + kInFlightAt + 4);
}

// Turns a double into 8 bytes that memcmp orders like the numbers. Flipping the sign bit puts
// positives above negatives; inverting all bits of a negative reverses its order, as a larger
// magnitude must sort lower. So -2 gives 3F FF.., -1 gives 40 0F.., 0 gives 80 00.. and 1 gives BF
// F0...
QByteArray numericKey(double value) {
    if (value == 0) value = 0.0;  // -0 sorts as +0
    std::uint64_t bits = std::bit_cast<std::uint64_t>(value);
    if (value >= 0)
        bits ^= std::uint64_t(1) << 63;
    else
        bits = ~bits;
    QByteArray key(8, '\0');
    // Most significant byte first, since memcmp decides on the first byte that differs.
    for (int i = 0; i < 8; ++i) key[i] = char((bits >> (56 - 8 * i)) & 0xFF);
    return key;
}

// Dates share the number encoding, so they sort by day number.
QByteArray dateKey(int julianDay) { return numericKey(double(julianDay)); }

// Flipping the sign bit makes signed order match byte order: -1 becomes 7F FF FF FF, 0 becomes 80
// 00 00 00 and 1 becomes 80 00 00 01.
QByteArray integerKey(std::int32_t value) {
    QByteArray key(4, '\0');
    putBe32(key.data(), std::uint32_t(value) ^ 0x80000000u);
    return key;
}

}  // namespace cdx

// ---------------------------------------------------------------- page-level updates

namespace {

using Key = CdxFile::Key;

int trailOf(const QByteArray& key, char filler) {
    int tr = 0;
    const int len = int(key.size());
    while (tr < len && key[len - 1 - tr] == filler) ++tr;
    return tr;
}

int sharedOf(const QByteArray& a, const QByteArray& b) {
    int sh = 0;
    const int len = int(std::min(a.size(), b.size()));
    while (sh < len && a[sh] == b[sh]) ++sh;
    return sh;
}

// Leaf pages for `keys` (walk order), filled one after another: the start of each.
std::vector<std::size_t> packLeaves(const std::vector<Key>& keys, int len, char filler, const Widths& w) {
    // Same greedy filling and costs as plan, but for the keys of one leaf under edit and with the
    // widths given. No keys give no starts, which edit takes as a leaf that disappears.
    std::vector<std::size_t> starts;
    int used = 0;
    for (std::size_t i = 0; i < keys.size(); ++i) {
        const int trail = trailOf(keys[i].first, filler);
        int dup = 0;
        if (!starts.empty() && starts.back() != i) {
            // The same cap as in dupOf. encodeLeaf repeats it, and the two must agree or a leaf
            // could be given more text than was counted.
            const int limit = len - std::max(trail, trailOf(keys[i - 1].first, filler));
            dup = std::min(sharedOf(keys[i - 1].first, keys[i].first), std::max(0, limit));
        }
        int cost = w.bytes + len - dup - trail;
        if (starts.empty() || used + cost > kPage - kLeafHead) {
            starts.push_back(i);
            used = 0;
            cost = w.bytes + len - trail;
        }
        used += cost;
    }
    return starts;
}

void encodeLeaf(char* page, const Key* keys, std::size_t n, int len, char filler, const Widths& w, bool root,
                std::uint32_t left, std::uint32_t right) {
    // Clears what the page held before, so no old text stays in the gap. The caller must have made
    // sure with packLeaves that the keys fit.
    std::memset(page, 0, kPage);
    putLeafHead(page, root, n, left, right, w);
    char* entry = page + kLeafHead;
    int textEnd = kPage;
    for (std::size_t i = 0; i < n; ++i) {
        const QByteArray& k = keys[i].first;
        const int trail = trailOf(k, filler);
        int dup = 0;
        if (i > 0) {
            const int limit = len - std::max(trail, trailOf(keys[i - 1].first, filler));
            dup = std::min(sharedOf(keys[i - 1].first, k), std::max(0, limit));
        }
        const int fresh = len - dup - trail;
        const std::uint64_t v = std::uint64_t(keys[i].second) | (std::uint64_t(dup) << w.rec) |
                                (std::uint64_t(trail) << (w.rec + w.dup));
        for (int b = 0; b < w.bytes; ++b) entry[b] = char((v >> (8 * b)) & 0xFF);
        entry += w.bytes;
        textEnd -= fresh;
        std::memcpy(page + textEnd, k.constData() + dup, std::size_t(fresh));
    }
    put16(page + 12, std::uint16_t(textEnd - int(entry - page)));
}

// One entry of an interior node in decoded form. The key is a copy, so it stays valid when the
// image is moved or the page overwritten.
struct Branch {
    Key last;  // the last key of the child, and its record
    std::uint32_t child = 0;
};

void encodeInterior(char* page, const Branch* entries, std::size_t n, int len, bool root, std::uint32_t left,
                    std::uint32_t right) {
    // The page is wiped first, so links needed from its old content must be read by the caller
    // before the call.
    std::memset(page, 0, kPage);
    put16(page, root ? kAttrRoot : 0);
    put16(page + 2, std::uint16_t(n));
    put32(page + 4, left);
    put32(page + 8, right);
    char* e = page + kInteriorHead;
    for (std::size_t i = 0; i < n; ++i) {
        std::memcpy(e, entries[i].last.first.constData(), std::size_t(len));
        putBe32(e + len, entries[i].last.second);
        putBe32(e + len + 4, entries[i].child);
        e += len + 8;
    }
}

std::vector<Branch> decodeInterior(const char* page, int len) {
    // The count is used as it stands; edit has checked it against the page size on its way down.
    const int count = get16(page + 2);
    std::vector<Branch> out(static_cast<std::size_t>(count));
    for (int i = 0; i < count; ++i) {
        const char* e = page + kInteriorHead + i * (len + 8);
        out[std::size_t(i)] = {{QByteArray(e, len), getBe32(e + len)}, getBe32(e + len + 4)};
    }
    return out;
}

}  // namespace

Status CdxFile::broken(const QString& what) const {
    return Status::failure(QStringLiteral("%1: повреждён индексный файл: %2").arg(name_, what));
}

// Loads the whole file into the image, checks the headers and trees, and lists each tag's leaves
// with their key counts. The keys themselves are decoded later, by keyAt, walk or edit, which
// makes opening cheaper than cdx::parse.
Result<std::unique_ptr<CdxFile>> CdxFile::open(FileSystem& fs, const QString& path,
                                               const std::function<bool(const CdxTag&)>& characterKey) {
    std::unique_ptr<CdxFile> f(new CdxFile());
    f->name_ = QFileInfo(path).fileName();
    auto file = fs.open(path, FileSystem::Access::ReadWrite);
    if (!file) return file.status();
    f->file_ = std::move(*file);
    auto size = f->file_->size();
    if (!size) return size.status();
    // Page offsets are 32-bit values, so the size is limited before any of them is used.
    if (*size > std::int64_t(1) << 31) return f->broken(QStringLiteral("файл больше 2 ГБ"));
    f->image_ = QByteArray(qsizetype(*size), '\0');
    if (*size > 0) {
        if (Status s = f->file_->readAt(0, f->image_.data(), std::size_t(*size)); !s) return s;
    }
    // The image is kept a whole number of pages long; a torn tail page is not used.
    f->image_.truncate(f->image_.size() / kPage * kPage);
    Reader reader(f->image_, path);
    std::vector<std::uint32_t> headerAt;
    if (Status s = readTagHeaders(reader, f->image_, characterKey, f->tags_, headerAt); !s) return s;
    for (std::size_t i = 0; i < f->tags_.size(); ++i) {
        const CdxTag& tag = f->tags_[i];
        TagPlace place{headerAt[i], tag.keyLength, tag.characterKey ? ' ' : '\0'};
        std::vector<std::pair<QByteArray, std::uint32_t>> none;
        std::vector<std::pair<std::uint32_t, int>> leaves;
        // `none` stays empty: passing `leaves` makes readTree list pages instead of decoding keys.
        if (Status s = reader.readTree(get32(reader.at(place.header)), tag.keyLength, place.filler, none, &leaves); !s) return s;
        std::uint64_t count = 0;
        for (const auto& leaf : leaves) count += std::uint64_t(leaf.second);
        f->places_.push_back(place);
        f->keyCounts_.push_back(count);
        f->leaves_.push_back(std::move(leaves));
    }
    return f;
}

// Finds a key by its place in walk order, counted from 0, by skipping whole leaves on their counts
// and decoding only the one needed. With leaves of 40 and 35 keys, rank 50 is key 10 of the
// second. The leaf list comes from open and edit empties it; with an empty list every rank ends in
// the failure.
Result<CdxFile::Key> CdxFile::keyAt(int tag, std::uint64_t rank) {
    const TagPlace& place = places_[std::size_t(tag)];
    for (const auto& [offset, count] : leaves_[std::size_t(tag)]) {
        if (rank >= std::uint64_t(count)) {
            rank -= std::uint64_t(count);
            continue;
        }
        Reader reader(image_, name_);
        reader.setKey(place.keyLength, place.filler);
        std::vector<std::pair<QByteArray, std::uint32_t>> keys;
        if (Status s = reader.decodeLeaf(offset, image_.constData() + offset, count, &keys); !s) return s;
        // In range, because a successful decode yields exactly `count` keys and rank is below
        // that.
        return keys[std::size_t(rank)];
    }
    return broken(QStringLiteral("нет ключа с номером %1").arg(rank + 1));
}

// Hands over the keys in walk order, leaf by leaf. The key pointer is valid only during the call,
// and a damaged leaf stops the walk after earlier keys were delivered. It uses the same leaf list
// as keyAt, so it covers nothing once edit has emptied that list.
Status CdxFile::walk(int tag, const std::function<void(const char* key, std::uint32_t record)>& each) const {
    const TagPlace& place = places_[std::size_t(tag)];
    Reader reader(image_, name_);
    reader.setKey(place.keyLength, place.filler);
    for (const auto& [offset, count] : leaves_[std::size_t(tag)]) {
        if (Status s = reader.decodeLeafInto(offset, image_.constData() + offset, count, each); !s) return s;
    }
    return {};
}

// Copies a stretch of the image to the same offset in the file. The image has to be changed first,
// and after a failed write it is ahead of the file.
Status CdxFile::writeBytes(std::uint32_t offset, std::size_t n) {
    return file_->writeAt(offset, image_.constData() + offset, n);
}

// Gives a page for new content, from the tag's free list or else from the end of the image.
// Appending may move the image's memory, so pointers taken into it earlier must not be used after
// this call.
Result<std::uint32_t> CdxFile::allocate(const TagPlace& place) {
    char* h = image_.data() + place.header;
    const std::uint32_t head = get32(h + 4);
    // A list head that is 0, misaligned, inside the file header or past the end is not followed;
    // the page then comes from the end.
    if (head != 0 && head != kNone && head % kPage == 0 && head >= std::uint32_t(kHeaderSize) &&
        std::int64_t(head) + kPage <= image_.size()) {
        // Off the free list first, so that a page in use is never listed as free.
        put32(h + 4, get32(image_.constData() + head));
        if (Status s = writeBytes(place.header + 4, 4); !s) return s;
        return head;
    }
    // Only the image grows here; the file follows when the caller writes the page.
    const std::uint32_t at = std::uint32_t(image_.size());
    image_.append(QByteArray(kPage, '\0'));
    return at;
}

// The pair of key and record is what counts. Inserting one that is present succeeds without a
// write, while removing one that is absent is a failure.
Status CdxFile::insert(int tag, const QByteArray& key, std::uint32_t record) { return edit(tag, {key, record}, true); }
Status CdxFile::remove(int tag, const QByteArray& key, std::uint32_t record) { return edit(tag, {key, record}, false); }

// Changes one leaf and carries the effect up the tree. Where a node cannot be rewritten in place,
// its new version goes to fresh pages and the old one stays untouched, until a single write higher
// up switches over. Only then are neighbours' links corrected and old pages freed. The in-flight
// mark is not set here; the caller does that with beginWrite.
Status CdxFile::edit(int tag, const Key& wanted, bool insert) {
    const TagPlace& place = places_[std::size_t(tag)];
    const int len = place.keyLength;
    Key target = wanted;
    // Brought to the stored form, cut or padded with the tag's filler, so that memcmp over the
    // full length is valid.
    target.first = target.first.left(len);
    target.first.append(QByteArray(len - target.first.size(), place.filler));
    leaves_[std::size_t(tag)].clear();  // the walk taken at open no longer holds
    auto validPage = [&](std::uint32_t p) { return p % kPage == 0 && std::int64_t(p) + kPage <= image_.size() && p >= std::uint32_t(kHeaderSize); };

    // Down from the root to the leaf that holds (or is to hold) the key.
    struct Step {
        std::uint32_t page;
        int child;
    };
    std::vector<Step> path;
    std::uint32_t page = get32(image_.constData() + place.header);
    for (;;) {
        // Checked before each page is touched; the depth limit also ends a descent caught in a
        // loop.
        if (path.size() > 32 || !validPage(page)) return broken(QStringLiteral("неверная ссылка на узел (%1)").arg(page));
        const char* p = image_.constData() + page;
        if (get16(p) & kAttrLeaf) break;
        const int count = get16(p + 2);
        if (count == 0 || count * (len + 8) > kPage - kInteriorHead)
            return broken(QStringLiteral("неверное число ключей во внутреннем узле по смещению %1").arg(page));
        // Takes the first child whose last key is not below the target. A target beyond all of
        // them goes to the last child: with last keys 10, 20 and 30, both 25 and 35 lead to the
        // third.
        int chosen = count - 1;
        for (int i = 0; i < count; ++i) {
            const char* e = p + kInteriorHead + i * (len + 8);
            const int c = std::memcmp(e, target.first.constData(), std::size_t(len));
            if (c > 0 || (c == 0 && getBe32(e + len) >= target.second)) {
                chosen = i;
                break;
            }
        }
        path.push_back({page, chosen});
        page = getBe32(p + kInteriorHead + chosen * (len + 8) + len + 4);
    }
    const std::uint32_t leafPage = page;
    std::vector<Key> keys;
    {
        Reader reader(image_, name_);
        reader.setKey(len, place.filler);
        if (Status s = reader.decodeLeaf(leafPage, image_.constData() + leafPage, get16(image_.constData() + leafPage + 2), &keys); !s)
            return s;
    }
    // Kept from before the change, to tell later whether the parent's entry for this leaf still
    // holds.
    const Key oldLeafMax = keys.empty() ? Key() : keys.back();
    auto at = std::lower_bound(keys.begin(), keys.end(), target);
    // Noted as an index now, because inserting or erasing invalidates the iterator.
    const std::size_t changedAt = std::size_t(at - keys.begin());
    if (insert) {
        if (at != keys.end() && *at == target) return {};
        keys.insert(at, target);
    } else {
        if (at == keys.end() || *at != target)
            return broken(QStringLiteral("в теге %1 нет ключа записи %2").arg(QString::fromLatin1(tags_[std::size_t(tag)].name)).arg(target.second));
        keys.erase(at);
    }

    // Widths are fitted to this leaf's own records, so they may differ from those of its
    // neighbours.
    std::uint32_t maxRecord = 0;
    for (const Key& k : keys) maxRecord = std::max(maxRecord, k.second);
    const Widths widths = widthsFor(len, maxRecord);
    const std::size_t perInterior = std::size_t((kPage - kInteriorHead) / (len + 8));

    struct Fixup {
        std::uint32_t page;
        int at;  // 4: left link, 8: right link
        std::uint32_t value;
    };
    // Collected on the way up and carried out only after the switch, like the list of freed pages,
    // so the old tree stays whole until then.
    std::vector<Fixup> fixups;
    std::vector<std::uint32_t> freed;
    std::vector<Branch> replacement;  // what stands for the node of the level below
    std::vector<Branch> entries;      // an interior level's entries after the change
    bool committed = false;

    // Goes from the leaf, one level past the end of `path`, towards the root. It stops at the
    // first node that can be rewritten in place, or at the root.
    for (int level = int(path.size()); level >= 0 && !committed; --level) {
        const bool leaf = level == int(path.size());
        const bool isRoot = level == 0;
        const std::uint32_t oldPage = leaf ? leafPage : path[std::size_t(level)].page;
        char* old = image_.data() + oldPage;
        Key oldMax;
        std::vector<std::size_t> starts;
        if (leaf) {
            oldMax = oldLeafMax;
            starts = packLeaves(keys, len, place.filler, widths);
            if (starts.size() == 2 && changedAt + 1 < keys.size()) {
                // Split in the middle rather than full-and-rest, unless keys come at the
                // end (new invoices), so that the next key beside this one finds room.
                std::vector<Key> right(keys.begin() + std::ptrdiff_t(keys.size() / 2), keys.end());
                // For 41 keys the left page gets 20 and the right 21. Halving by count does not
                // guarantee halves by bytes, hence the test that each part fits one page;
                // otherwise the greedy layout stands.
                std::vector<Key> left(keys.begin(), keys.begin() + std::ptrdiff_t(keys.size() / 2));
                if (packLeaves(left, len, place.filler, widths).size() == 1 &&
                    packLeaves(right, len, place.filler, widths).size() == 1)
                    starts = {0, keys.size() / 2};
            }
        } else {
            entries = decodeInterior(old, len);
            oldMax = entries.back().last;
            // The child that was descended into is replaced by none, one or several entries,
            // depending on what the level below left in `replacement`.
            const std::size_t child = std::size_t(path[std::size_t(level)].child);
            entries.erase(entries.begin() + std::ptrdiff_t(child));
            entries.insert(entries.begin() + std::ptrdiff_t(child), replacement.begin(), replacement.end());
            // Full nodes and the rest when the change is at the end; else even shares.
            const std::size_t n = entries.size();
            const std::size_t parts = (n + perInterior - 1) / perInterior;
            // With room for 27 entries, 28 of them split as 27 and 1 when the change is at the
            // end, and as 14 and 14 otherwise. No entries at all give no starts, and the node
            // disappears.
            if (child + replacement.size() >= n || parts <= 1) {
                for (std::size_t i = 0; i < n; i += perInterior) starts.push_back(i);
            } else {
                for (std::size_t k = 0; k < parts; ++k) starts.push_back(k * n / parts);
            }
        }
        const std::size_t total = leaf ? keys.size() : entries.size();
        const std::size_t groups = starts.size();
        auto groupEnd = [&](std::size_t g) { return g + 1 < groups ? starts[g + 1] : total; };
        auto groupMax = [&](std::size_t g) { return leaf ? keys[groupEnd(g) - 1] : entries[groupEnd(g) - 1].last; };
        auto encode = [&](std::size_t g, char* into, bool root, std::uint32_t left, std::uint32_t right) {
            const std::size_t from = g < groups ? starts[g] : 0, to = g < groups ? groupEnd(g) : 0;
            if (leaf || groups == 0)
                encodeLeaf(into, keys.data() + from, leaf ? to - from : 0, len, place.filler, widths, root, left, right);
            else
                encodeInterior(into, entries.data() + from, to - from, len, root, left, right);
        };

        if (groups == 0 && isRoot) {
            // The tree is empty: its root becomes an empty leaf, in place.
            encode(0, old, true, kNone, kNone);
            if (Status s = writeBytes(oldPage, kPage); !s) return s;
            committed = true;
            break;
        }
        // The parent stores this node's last key, so a rewrite in place will do only while that
        // key is unchanged or there is no parent. When the level below went to new pages, this one
        // write also makes them part of the tree.
        if (groups == 1 && (isRoot || groupMax(0) == oldMax)) {
            // Nothing above this node changes: rewriting it in place is the switch.
            encode(0, old, isRoot, get32(old + 4), get32(old + 8));
            if (Status s = writeBytes(oldPage, kPage); !s) return s;
            committed = true;
            break;
        }
        // Read before allocate, which may move the image and leave `old` pointing at released
        // memory.
        const std::uint32_t oldLeft = get32(old + 4), oldRight = get32(old + 8);
        std::vector<std::uint32_t> pages(groups);
        for (std::uint32_t& p : pages) {
            auto fresh = allocate(place);
            if (!fresh) return fresh.status();
            p = *fresh;
        }
        for (std::size_t g = 0; g < groups; ++g) {
            // Without the root flag even when the root itself split, since a new root is then put
            // above these pages.
            encode(g, image_.data() + pages[g], false, g == 0 ? oldLeft : pages[g - 1], g + 1 == groups ? oldRight : pages[g + 1]);
            if (Status s = writeBytes(pages[g], kPage); !s) return s;
        }
        // If the node vanished, its two neighbours are linked to each other; otherwise they get
        // the first and the last of the new pages.
        if (oldLeft != kNone) fixups.push_back({oldLeft, 8, groups ? pages.front() : oldRight});
        if (oldRight != kNone) fixups.push_back({oldRight, 4, groups ? pages.back() : oldLeft});
        freed.push_back(oldPage);
        replacement.clear();
        for (std::size_t g = 0; g < groups; ++g) replacement.push_back({groupMax(g), pages[g]});
        // The parent handles `replacement` in the next round; below this point the node is the
        // root, and it has split into at least two.
        if (!isRoot) continue;

        // The root split: new levels on top until one node holds them all, then the tag
        // header's root pointer is the switch.
        while (replacement.size() > 1) {
            std::vector<Branch> level2;
            // Shrinks each round, as a node holds at least two entries. The level that comes out
            // as one node gets the root flag.
            const std::size_t n = (replacement.size() + perInterior - 1) / perInterior;
            std::vector<std::uint32_t> upper(n);
            for (std::uint32_t& p : upper) {
                auto fresh = allocate(place);
                if (!fresh) return fresh.status();
                p = *fresh;
            }
            for (std::size_t k = 0; k < n; ++k) {
                const std::size_t from = k * perInterior, to = std::min(replacement.size(), from + perInterior);
                encodeInterior(image_.data() + upper[k], replacement.data() + from, to - from, len, n == 1,
                               k == 0 ? kNone : upper[k - 1], k + 1 == n ? kNone : upper[k + 1]);
                if (Status s = writeBytes(upper[k], kPage); !s) return s;
                level2.push_back({replacement[to - 1].last, upper[k]});
            }
            replacement.swap(level2);
        }
        // All new pages are written by now, so these four bytes change the tree from the old root
        // to the new one.
        put32(image_.data() + place.header, replacement.front().child);
        if (Status s = writeBytes(place.header, 4); !s) return s;
        committed = true;
    }

    // From here on the change is in place; an error returned below concerns only sibling links or
    // the free list.
    for (const Fixup& f : fixups) {
        if (!validPage(f.page)) continue;
        put32(image_.data() + f.page + f.at, f.value);
        if (Status s = writeBytes(f.page + std::uint32_t(f.at), 4); !s) return s;
    }
    if (!freed.empty()) {
        char* h = image_.data() + place.header;
        std::uint32_t head = get32(h + 4);
        if (head == kNone) head = 0;
        for (std::uint32_t p : freed) {
            // The freed page is wiped, its first four bytes name the next free page, and it is
            // written before the header points at it, so the list does not lead to a page with old
            // content.
            std::memset(image_.data() + p, 0, kPage);
            put32(image_.data() + p, head);
            if (Status s = writeBytes(p, kPage); !s) return s;
            head = p;
        }
        put32(h + 4, head);
        if (Status s = writeBytes(place.header + 4, 4); !s) return s;
    }
    return {};
}

// Marks the write of a record in the first page, to be called before the edits that belong to it.
// While the mark stands, Reader does not insist on sibling links, and inFlightRecord reports the
// record. It should not be 0, which reads as no write.
Status CdxFile::beginWrite(std::uint32_t record) {
    char* h = image_.data();
    std::memcpy(h + kInFlightAt, kInFlightSignature, 4);
    put32(h + kInFlightAt + 4, record);
    return writeBytes(kInFlightAt, 8);
}

// To be called after the last edit of the record. The mark is removed last, so a stop before that
// leaves the file still naming the record.
Status CdxFile::endWrite() {
    char* h = image_.data();
    std::memset(h + kInFlightAt, 0, 8);
    // A counter of finished writes, big-endian unlike the root and free list fields beside it.
    putBe32(h + 8, getBe32(h + 8) + 1);
    if (Status s = writeBytes(8, 4); !s) return s;
    return writeBytes(kInFlightAt, 8);
}

}  // namespace data
