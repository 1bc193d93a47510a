#include "data/cdx_file.h"

#include <QFileInfo>

#include <algorithm>
#include <bit>
#include <cstring>
#include <numeric>

namespace data {
namespace {

constexpr int kPage = 512;
constexpr int kHeaderSize = 1024;
constexpr int kLeafHead = 24;       // leaf bytes before the entries
constexpr int kInteriorHead = 12;   // interior node bytes before the entries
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

// ---- little helpers on raw bytes

void put16(char* p, std::uint16_t v) { p[0] = char(v & 0xFF); p[1] = char(v >> 8); }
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

int bitLength(unsigned v) { return v == 0 ? 0 : int(std::bit_width(v)); }

// ---- building

// Bit widths of the leaf entries of one tree.
struct Widths {
    int bytes = 3;   // R
    int rec = 16;    // RN
    int dup = 4;     // DC
    int trail = 4;   // TC
};

Widths widthsFor(int keyLength, std::uint32_t maxRecord) {
    Widths w;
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
    std::vector<const char*> key;          // keyLength bytes each
    std::vector<std::uint32_t> record;
    std::vector<std::uint16_t> trail;
    std::vector<std::uint16_t> shared;     // with the previous key; 0 for the first
    std::vector<QByteArray> storage;       // keys that had to be padded or cut
};

void prepare(TreeKeys& t, const std::vector<std::pair<QByteArray, std::uint32_t>>& keys) {
    const int len = t.keyLength;
    const std::size_t n = keys.size();
    std::vector<const char*> byInput(n);
    std::size_t wrong = 0;
    for (const auto& k : keys) wrong += k.first.size() != len ? 1 : 0;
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
        int tr = 0;
        while (tr < len && k[len - 1 - tr] == t.filler) ++tr;
        t.trail[i] = std::uint16_t(tr);
        int sh = 0;
        if (i > 0) {
            const char* p = t.key[i - 1];
            while (sh < len && p[sh] == k[sh]) ++sh;
        }
        t.shared[i] = std::uint16_t(sh);
    }
}

// The leaf layout and page count of one tree.
struct TreePlan {
    Widths widths;
    std::vector<std::size_t> leafStart;  // index of each leaf's first key; one extra at the end
    std::vector<std::size_t> levelSize;  // nodes per interior level, bottom up
    int maxInterior = 0;
    std::size_t pages() const {
        std::size_t p = std::max<std::size_t>(1, leafStart.size() - 1);
        for (std::size_t s : levelSize) p += s;
        return p;
    }
};

int dupOf(const TreeKeys& t, std::size_t i, bool firstInPage) {
    if (firstInPage) return 0;
    const int limit = t.keyLength - std::max<int>(t.trail[i], t.trail[i - 1]);
    return std::min<int>(t.shared[i], std::max(0, limit));
}

TreePlan plan(const TreeKeys& t, std::uint32_t maxRecord) {
    TreePlan p;
    p.widths = widthsFor(t.keyLength, maxRecord);
    const int r = p.widths.bytes;
    const std::size_t n = t.key.size();
    p.leafStart.push_back(0);
    int used = 0;
    bool first = true;
    for (std::size_t i = 0; i < n; ++i) {
        int cost = r + t.keyLength - dupOf(t, i, first) - t.trail[i];
        if (!first && used + cost > kPage - kLeafHead) {
            p.leafStart.push_back(i);
            used = 0;
            first = true;
            cost = r + t.keyLength - t.trail[i];
        }
        used += cost;
        first = false;
    }
    p.leafStart.push_back(n);
    if (n == 0) p.leafStart.assign({0, 0});  // one empty root leaf
    p.maxInterior = (kPage - kInteriorHead) / (t.keyLength + 8);
    std::size_t count = p.leafStart.size() - 1;
    while (count > 1) {
        count = (count + std::size_t(p.maxInterior) - 1) / std::size_t(p.maxInterior);
        p.levelSize.push_back(count);
    }
    return p;
}

// Writes the pages of a planned tree at `base` (an offset in `out`); returns the root.
std::uint32_t writeTree(char* out, std::uint32_t base, const TreeKeys& t, const TreePlan& p) {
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
        put16(page, std::uint16_t(kAttrLeaf | (leafIsRoot ? kAttrRoot : 0)));
        put16(page + 2, std::uint16_t(to - from));
        put32(page + 4, l == 0 ? kNone : pageAt(l - 1));
        put32(page + 8, l + 1 == leaves ? kNone : pageAt(l + 1));
        put32(page + 14, std::uint32_t((std::uint64_t(1) << w.rec) - 1));
        page[18] = char((1u << w.dup) - 1);
        page[19] = char((1u << w.trail) - 1);
        page[20] = char(w.rec);
        page[21] = char(w.dup);
        page[22] = char(w.trail);
        page[23] = char(w.bytes);
        char* entry = page + kLeafHead;
        int textEnd = kPage;
        for (std::size_t i = from; i < to; ++i) {
            const int dup = dupOf(t, i, i == from);
            const int trail = t.trail[i];
            const int fresh = len - dup - trail;
            const std::uint64_t v = std::uint64_t(t.record[i]) | (std::uint64_t(dup) << w.rec) |
                                    (std::uint64_t(trail) << (w.rec + w.dup));
            for (int b = 0; b < w.bytes; ++b) entry[b] = char((v >> (8 * b)) & 0xFF);
            entry += w.bytes;
            textEnd -= fresh;
            std::memcpy(page + textEnd, t.key[i] + dup, std::size_t(fresh));
        }
        put16(page + 12, std::uint16_t(textEnd - int(entry - page)));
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
            parents.emplace_back(pageAt(index), children[to - 1].second);
        }
        next += nodes;
        children.swap(parents);
    }
    return children.empty() ? pageAt(0) : children.front().first;
}

void writeHeader(char* h, std::uint32_t root, int keyLength, std::uint8_t options, bool descending,
                 const QByteArray& expression, const QByteArray& forExpression) {
    put32(h, root);
    put32(h + 4, 0);
    put32(h + 8, 0);
    put16(h + 12, std::uint16_t(keyLength));
    h[14] = char(options);
    h[15] = 0x01;
    put16(h + 502, descending ? 1 : 0);
    // The pool: key expression, NUL, FOR expression, NUL; both cut to fit the 512 bytes.
    const QByteArray key = expression.left(kPage - 2);
    const QByteArray cond = forExpression.left(kPage - 2 - key.size());
    std::memcpy(h + kPage, key.constData(), std::size_t(key.size()));
    std::memcpy(h + kPage + key.size() + 1, cond.constData(), std::size_t(cond.size()));
    put16(h + 504, std::uint16_t(key.size() + 1));
    put16(h + 506, std::uint16_t(cond.size() + 1));
    put16(h + 508, 0);
    put16(h + 510, std::uint16_t(key.size() + 1));
}

QByteArray paddedName(const QByteArray& name) {
    QByteArray n = name.toUpper().left(kDirectoryKeyLength);
    n.append(QByteArray(kDirectoryKeyLength - n.size(), ' '));
    return n;
}

// ---- reading

class Reader {
public:
    Reader(const QByteArray& image, const QString& fileName)
        : image_(image), name_(QFileInfo(fileName).fileName()), visited_(std::size_t(image.size() / kPage), 0) {}

    Status fail(const QString& what) const {
        return Status::failure(QStringLiteral("%1: повреждён индексный файл: %2").arg(name_, what));
    }
    // A page (or `pages` consecutive pages) at `offset` that no other structure has used.
    Status claim(std::uint32_t offset, int pages, const char* what) {
        if (offset % kPage != 0)
            return fail(QStringLiteral("%1 по смещению %2 не на границе страницы").arg(QString::fromUtf8(what)).arg(offset));
        if (std::int64_t(offset) + std::int64_t(pages) * kPage > image_.size())
            return fail(QStringLiteral("%1 по смещению %2 за концом файла").arg(QString::fromUtf8(what)).arg(offset));
        for (int i = 0; i < pages; ++i) {
            char& seen = visited_[offset / kPage + std::size_t(i)];
            if (seen)
                return fail(QStringLiteral("страница по смещению %1 используется дважды (петля в дереве)").arg(offset + std::uint32_t(i * kPage)));
            seen = 1;
        }
        return {};
    }
    const char* at(std::uint32_t offset) const { return image_.constData() + offset; }

    // Reads a tree into `out` in walk order.
    Status readTree(std::uint32_t root, int keyLength, char filler,
                    std::vector<std::pair<QByteArray, std::uint32_t>>& out) {
        keyLength_ = keyLength;
        filler_ = filler;
        return readNode(root, 0, true, out);
    }

private:
    Status readNode(std::uint32_t offset, int depth, bool isRoot, std::vector<std::pair<QByteArray, std::uint32_t>>& out) {
        if (depth > 32) return fail(QStringLiteral("слишком глубокое дерево"));
        if (Status s = claim(offset, 1, "узел"); !s) return s;
        const char* page = at(offset);
        const std::uint16_t attr = get16(page);
        const int count = get16(page + 2);
        if (isRoot != ((attr & kAttrRoot) != 0))
            return fail(QStringLiteral("неверный признак корня узла по смещению %1").arg(offset));
        if (attr & kAttrLeaf) return readLeaf(offset, page, count, out);
        const int entry = keyLength_ + 8;
        if (count == 0 || count * entry > kPage - kInteriorHead)
            return fail(QStringLiteral("неверное число ключей (%1) во внутреннем узле по смещению %2").arg(count).arg(offset));
        for (int i = 0; i < count; ++i) {
            const char* e = page + kInteriorHead + i * entry;
            if (Status s = readNode(getBe32(e + keyLength_ + 4), depth + 1, false, out); !s) return s;
        }
        return {};
    }

    Status readLeaf(std::uint32_t offset, const char* page, int count, std::vector<std::pair<QByteArray, std::uint32_t>>& out) {
        const int rn = std::uint8_t(page[20]), dc = std::uint8_t(page[21]), tc = std::uint8_t(page[22]);
        const int r = std::uint8_t(page[23]);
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
        QByteArray previous;
        for (int i = 0; i < count; ++i) {
            const char* e = page + kLeafHead + i * r;
            std::uint64_t v = 0;
            for (int b = r - 1; b >= 0; --b) v = (v << 8) | std::uint8_t(e[b]);
            const std::uint32_t rec = std::uint32_t(v & recMask);
            const int dup = int((v >> rn) & dupMask);
            const int trail = int((v >> (rn + dc)) & trlMask);
            if (dup + trail > len || (i == 0 && dup != 0))
                return fail(QStringLiteral("неверное сжатие ключа %1 в листе по смещению %2").arg(i + 1).arg(offset));
            const int fresh = len - dup - trail;
            if (textEnd - fresh < entriesEnd)
                return fail(QStringLiteral("текст ключей не помещается в лист по смещению %1").arg(offset));
            textEnd -= fresh;
            QByteArray key(len, filler_);
            if (dup > 0) std::memcpy(key.data(), previous.constData(), std::size_t(dup));
            std::memcpy(key.data() + dup, page + textEnd, std::size_t(fresh));
            out.emplace_back(key, rec);
            previous = key;
        }
        return {};
    }

    const QByteArray& image_;
    QString name_;
    std::vector<char> visited_;
    int keyLength_ = 0;
    char filler_ = ' ';
};

}  // namespace

namespace cdx {

QByteArray build(const std::vector<CdxTag>& tags) {
    // Every tag's keys and layout first: the offsets follow from the page counts.
    std::vector<TreeKeys> trees(tags.size());
    std::vector<TreePlan> plans(tags.size());
    for (std::size_t i = 0; i < tags.size(); ++i) {
        trees[i].keyLength = std::clamp(tags[i].keyLength, 1, kMaxKeyLength);
        trees[i].filler = tags[i].characterKey ? ' ' : '\0';
        prepare(trees[i], tags[i].keys);
        std::uint32_t maxRecord = 0;
        for (std::uint32_t rec : trees[i].record) maxRecord = std::max(maxRecord, rec);
        plans[i] = plan(trees[i], maxRecord);
    }

    // The directory: its record numbers are the tags' header offsets, which depend on
    // the directory's own size; a couple of rounds settle it.
    std::vector<std::pair<QByteArray, std::uint32_t>> directoryKeys(tags.size());
    TreeKeys directory;
    directory.keyLength = kDirectoryKeyLength;
    directory.filler = ' ';
    TreePlan directoryPlan;
    std::vector<std::uint32_t> headerAt(tags.size());
    std::size_t directoryPages = 1;
    for (int round = 0; round < 8; ++round) {
        std::uint64_t offset = kHeaderSize + std::uint64_t(directoryPages) * kPage;
        std::uint32_t maxRecord = 0;
        for (std::size_t i = 0; i < tags.size(); ++i) {
            headerAt[i] = std::uint32_t(offset);
            maxRecord = std::max(maxRecord, headerAt[i]);
            offset += kHeaderSize + std::uint64_t(plans[i].pages()) * kPage;
        }
        for (std::size_t i = 0; i < tags.size(); ++i) directoryKeys[i] = {paddedName(tags[i].name), headerAt[i]};
        directory = TreeKeys();
        directory.keyLength = kDirectoryKeyLength;
        directory.filler = ' ';
        prepare(directory, directoryKeys);
        directoryPlan = plan(directory, maxRecord);
        if (directoryPlan.pages() == directoryPages) break;
        directoryPages = directoryPlan.pages();
    }

    std::uint64_t total = kHeaderSize + std::uint64_t(directoryPages) * kPage;
    for (const TreePlan& p : plans) total += kHeaderSize + std::uint64_t(p.pages()) * kPage;
    QByteArray out(qsizetype(total), '\0');
    char* base = out.data();

    const std::uint32_t directoryRoot = writeTree(base, kHeaderSize, directory, directoryPlan);
    writeHeader(base, directoryRoot, kDirectoryKeyLength, kOptDirectory | kOptCompound | kOptCompact, false, {}, {});
    for (std::size_t i = 0; i < tags.size(); ++i) {
        const CdxTag& tag = tags[i];
        const std::uint32_t root = writeTree(base, headerAt[i] + kHeaderSize, trees[i], plans[i]);
        std::uint8_t options = kOptCompound | kOptCompact;
        if (!tag.forExpression.isEmpty()) options |= kOptFor;
        if (tag.unique) options |= kOptUnique;
        writeHeader(base + headerAt[i], root, trees[i].keyLength, options, tag.descending, tag.expression, tag.forExpression);
    }
    return out;
}

Result<std::vector<CdxTag>> parse(const QByteArray& image, const QString& fileName,
                                  const std::function<bool(const CdxTag&)>& characterKey) {
    Reader reader(image, fileName);
    if (image.size() < kHeaderSize + kPage)
        return reader.fail(QStringLiteral("файл короче заголовка (%1 байт)").arg(image.size()));
    if (Status s = reader.claim(0, 2, "заголовок"); !s) return s;
    const char* head = reader.at(0);
    const int directoryKeyLength = get16(head + 12);
    if (directoryKeyLength < 1 || directoryKeyLength > kMaxKeyLength)
        return reader.fail(QStringLiteral("неверная длина ключа каталога тегов (%1)").arg(directoryKeyLength));
    std::vector<std::pair<QByteArray, std::uint32_t>> entries;
    if (Status s = reader.readTree(get32(head), directoryKeyLength, ' ', entries); !s) return s;
    std::sort(entries.begin(), entries.end(), [](const auto& a, const auto& b) { return a.second < b.second; });

    std::vector<CdxTag> tags;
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
        if (!(options & kOptFor)) tag.forExpression.clear();
        tag.characterKey = characterKey ? characterKey(tag) : true;
        if (Status s = reader.readTree(get32(h), tag.keyLength, tag.characterKey ? ' ' : '\0', tag.keys); !s) return s;
        tags.push_back(std::move(tag));
    }
    return tags;
}

QByteArray numericKey(double value) {
    if (value == 0) value = 0.0;  // -0 sorts as +0
    std::uint64_t bits = std::bit_cast<std::uint64_t>(value);
    if (value >= 0)
        bits ^= std::uint64_t(1) << 63;
    else
        bits = ~bits;
    QByteArray key(8, '\0');
    for (int i = 0; i < 8; ++i) key[i] = char((bits >> (56 - 8 * i)) & 0xFF);
    return key;
}

QByteArray dateKey(int julianDay) { return numericKey(double(julianDay)); }

QByteArray integerKey(std::int32_t value) {
    QByteArray key(4, '\0');
    putBe32(key.data(), std::uint32_t(value) ^ 0x80000000u);
    return key;
}

}  // namespace cdx
}  // namespace data
