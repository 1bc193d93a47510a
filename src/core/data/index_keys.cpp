// The keys of a table's orders collected record by record, and the index file made of them.
#include "data/index_keys.h"

#include "data/cdx_file.h"
#include "data/parallel.h"
#include "data/table_detail.h"

#include <algorithm>
#include <cstring>
#include <numeric>
#include <string_view>
#include <unordered_map>
#include <utility>

namespace data {

using namespace table_detail;

// Collects the index keys of a table's orders while its records are written, then turns them into
// the image of an index file. start() resolves each order's field once and fixes its key length
// and kind; a missing field fails the whole call. add() appends one fixed-width entry per tag, so
// the key of record p lies at (p - 1) * keyLength, and image() sorts record positions by those
// entries before cdx::build lays them out. The header is held by pointer and must outlive every
// add().
Result<IndexKeys> IndexKeys::start(const DbfHeader& header, const std::vector<OrderDefinition>& orders, std::uint32_t expected) {
    IndexKeys keys;
    keys.header_ = &header;
    for (const OrderDefinition& o : orders) {
        const int fi = header.fieldIndex(QLatin1String(o.field));
        if (fi < 0) return Status::failure(QStringLiteral("нет поля %1").arg(QLatin1String(o.field)));
        Tag tag;
        tag.name = QByteArray(o.tag);
        tag.field = header.fields[std::size_t(fi)];
        tag.keyLength = keyLengthOf(tag.field);
        tag.numeric = numericKind(tag.field.type);
        // For a character field the sort bytes are also the index key, so keyBytes stays empty and
        // image() takes the keys from sortBytes.
        tag.rawKey = tag.field.type == 'C';
        if (tag.numeric) tag.sortKeys.reserve(expected);
        else tag.sortBytes.reserve(std::size_t(expected) * std::size_t(tag.keyLength));
        if (!tag.rawKey) tag.keyBytes.reserve(std::size_t(expected) * std::size_t(tag.keyLength));
        keys.tags_.push_back(std::move(tag));
    }
    return keys;
}

void IndexKeys::add(const char* record) {
    ++count_;
    for (Tag& tag : tags_) {
        if (tag.numeric) tag.sortKeys.push_back(Orders::numericSortKeyOf(*header_, tag.field, record));
        else tag.sortBytes.append(record + tag.field.offset, std::size_t(tag.keyLength));
        if (!tag.rawKey) {
            // The write address is computed after the resize, because growing the string may move
            // its buffer.
            const std::size_t at = tag.keyBytes.size();
            tag.keyBytes.resize(at + std::size_t(tag.keyLength));
            Orders::indexKeyInto(*header_, tag.field, record, tag.keyBytes.data() + at);
        }
    }
}

QByteArray IndexKeys::image() const {
    std::vector<CdxTag> tags(tags_.size());
    // Threads need no lock here: piece i writes only tags[i], and tags_ is only read.
    const bool spread = count_ >= kThreadedOrderRecords;
    parallel::runEach(tags_.size(), spread, [&](std::size_t i) {
        const Tag& t = tags_[i];
        CdxTag& tag = tags[i];
        tag.name = t.name;
        tag.expression = t.field.name.toUpper().toLatin1();
        tag.keyLength = t.keyLength;
        tag.characterKey = t.field.type == 'C';
        // Ascending by key, ties in storage order, as the table's orders sort.
        const std::size_t length = std::size_t(t.keyLength);
        std::vector<std::uint32_t> sorted(count_);
        if (t.numeric) {
            // Pairing the key with the position makes equal keys compare by position, which keeps
            // storage order although std::sort is not stable.
            std::vector<std::pair<std::uint64_t, std::uint32_t>> pairs(count_);
            for (std::uint32_t p = 1; p <= count_; ++p) pairs[p - 1] = {t.sortKeys[p - 1], p};
            std::sort(pairs.begin(), pairs.end());
            for (std::size_t k = 0; k < pairs.size(); ++k) sorted[k] = pairs[k].second;
        } else {
            // Each distinct text gets an id as it is met; the few distinct texts are sorted,
            // and the records are counted out by their text's rank, in storage order.
            const char* bytes = t.sortBytes.data();
            std::unordered_map<std::string_view, std::uint32_t> idOf;
            std::vector<std::uint32_t> ids(count_);
            std::vector<std::string_view> texts;
            for (std::uint32_t p = 0; p < count_; ++p) {
                const std::string_view text(bytes + std::size_t(p) * length, length);
                const auto [it, added] = idOf.try_emplace(text, std::uint32_t(texts.size()));
                if (added) texts.push_back(text);
                ids[p] = it->second;
            }
            std::vector<std::uint32_t> byText(texts.size());
            std::iota(byText.begin(), byText.end(), 0u);
            // string_view compares bytes as unsigned, so bytes from 0x80 up sort after ASCII.
            std::sort(byText.begin(), byText.end(), [&](std::uint32_t a, std::uint32_t b) { return texts[a] < texts[b]; });
            // A counting sort: start[r] becomes the first slot of rank r. For records B, A, B the
            // ids are 0, 1, 0 and the ranks 1, 0, 1; the counts 0, 1, 2 sum to 0, 1, 3, and the
            // last loop fills sorted with 2, 1, 3.
            std::vector<std::uint32_t> start(texts.size() + 1, 0);
            std::vector<std::uint32_t> rank(texts.size());
            for (std::uint32_t r = 0; r < byText.size(); ++r) rank[byText[r]] = r;
            for (const std::uint32_t id : ids) ++start[rank[id] + 1];
            for (std::size_t r = 1; r < start.size(); ++r) start[r] += start[r - 1];
            for (std::uint32_t p = 1; p <= count_; ++p) sorted[start[rank[ids[p - 1]]]++] = p;
        }
        // The keys point into the bytes collected, which outlive the image.
        const char* keys = t.rawKey ? t.sortBytes.data() : t.keyBytes.data();
        tag.keys.reserve(sorted.size());
        for (const std::uint32_t p : sorted)
            tag.keys.emplace_back(QByteArray::fromRawData(keys + std::size_t(p - 1) * length, qsizetype(length)), p);
    });
    // The keys in tags still borrow the buffers of tags_, so the image has to be built before
    // another add() can move them.
    return cdx::build(tags);
}

}  // namespace data
