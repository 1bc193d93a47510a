// The compound index file: byte layout of a small file, round trips through single-leaf
// and multi-level trees, the key encodings, and hostile images.

#include "data/cdx_file.h"

#include "support/temp_folder.h"

#include <QRandomGenerator>
#include <QtTest>

#include <algorithm>
#include <set>
#include <cstring>

using namespace data;

namespace {

// Reads the low byte first. The casts to an unsigned byte matter where char is signed: 0xE0 would
// otherwise widen to a negative number and spoil the high byte.
std::uint16_t u16(const QByteArray& b, qsizetype at) {
    return std::uint16_t(std::uint8_t(b[at]) | (std::uint8_t(b[at + 1]) << 8));
}
std::uint32_t u32(const QByteArray& b, qsizetype at) {
    return std::uint32_t(u16(b, at)) | (std::uint32_t(u16(b, at + 2)) << 16);
}
// Reads the high byte first. Interior entries keep record numbers and child pointers this way,
// unlike the node headers, so the two readers are not interchangeable.
std::uint32_t be32(const QByteArray& b, qsizetype at) {
    std::uint32_t v = 0;
    for (int i = 0; i < 4; ++i) v = (v << 8) | std::uint8_t(b[at + i]);
    return v;
}
void setU16(QByteArray& b, qsizetype at, std::uint16_t v) { b[at] = char(v & 0xFF); b[at + 1] = char(v >> 8); }
void setU32(QByteArray& b, qsizetype at, std::uint32_t v) {
    for (int i = 0; i < 4; ++i) b[at + i] = char((v >> (8 * i)) & 0xFF);
}
void setBe32(QByteArray& b, qsizetype at, std::uint32_t v) {
    for (int i = 0; i < 4; ++i) b[at + i] = char((v >> (24 - 8 * i)) & 0xFF);
}

// Text beyond the length is cut first, so the filler count cannot go negative. padded("A", 10)
// gives A and nine blanks.
QByteArray padded(const QByteArray& text, int length, char filler = ' ') {
    QByteArray k = text.left(length);
    return k + QByteArray(length - k.size(), filler);
}

// The expression is just the name in lower case; tests that check expressions set their own
// afterwards.
CdxTag tag(const char* name, int keyLength, bool character = true) {
    CdxTag t;
    t.name = name;
    t.expression = QByteArray(name).toLower();
    t.keyLength = keyLength;
    t.characterKey = character;
    return t;
}

// Pairs compare by key bytes and then by record number, so equal keys end up in record order, the
// order in which the trees hold them.
void sortKeys(CdxTag& t) { std::sort(t.keys.begin(), t.keys.end()); }

// Character keys of length 200 with long shared prefixes, many blanks and equal keys.
CdxTag longCharacterTag(int count) {
    CdxTag t = tag("NAMEP", 200);
    // A fixed seed gives the same keys on every run, so a failure can be repeated.
    QRandomGenerator rng(7);
    for (int i = 0; i < count; ++i) {
        // About a third as many numbers as keys, so many keys repeat: for 100000 keys the number
        // runs from 0 to 33333.
        QByteArray text = "ОБЩЕСТВО С ОГРАНИЧЕННОЙ ОТВЕТСТВЕННОСТЬЮ " + QByteArray::number(rng.bounded(count / 3 + 1));
        if (i % 5 == 0) text += QByteArray(int(rng.bounded(100)), 'x');  // some long keys
        if (i % 97 == 0) text.clear();                                  // all blanks
        t.keys.emplace_back(padded(text, 200), std::uint32_t(i + 1));
    }
    sortKeys(t);
    return t;
}

CdxTag numericTag(int count) {
    CdxTag t = tag("SUMMA", 8, false);
    QRandomGenerator rng(11);
    for (int i = 0; i < count; ++i) {
        // Gives amounts from -10000.00 to 9999.99 in steps of a hundredth, so both signs occur.
        const double v = (double(rng.bounded(2000000)) - 1000000.0) / 100.0;
        // Every tenth key is zero, which makes a long run of equal keys.
        t.keys.emplace_back(cdx::numericKey(i % 10 == 0 ? 0.0 : v), std::uint32_t(i + 1));
    }
    sortKeys(t);
    return t;
}

// The predicate tells the reader which tags have character keys: here all but SUMMA and NOMER, the
// numeric tags these tests build.
Result<std::vector<CdxTag>> parseTyped(const QByteArray& image) {
    return cdx::parse(image, QStringLiteral("/tmp/regist.cdx"), [](const CdxTag& t) { return t.name != "SUMMA" && t.name != "NOMER"; });
}

// Walks one tree by its sibling links: down the first children to the leftmost leaf,
// then right; returns the number of keys met, or -1 on a broken link.
int keysAlongLeafChain(const QByteArray& image, std::uint32_t root, int keyLength) {
    std::uint32_t page = root;
    // Bit 2 of the node's first word marks a leaf. The depth limit ends the descent when damaged
    // child pointers form a loop.
    for (int depth = 0; !(u16(image, page) & 2); ++depth) {
        if (depth > 40) return -1;
        // Entries start at byte 12 and hold the key, a 4-byte record number and a 4-byte child
        // pointer, so the first child lies keyLength + 4 bytes into the first entry.
        page = be32(image, page + 12 + keyLength + 4);
    }
    // All ones means no neighbour, which must hold on the left of the leftmost leaf.
    if (u32(image, page + 4) != 0xFFFFFFFFu) return -1;
    int total = 0;
    std::uint32_t previous = 0xFFFFFFFFu;
    for (int n = 0; page != 0xFFFFFFFFu; ++n) {
        // Each leaf has to point back to the one just left. The cap on steps is a second stop
        // against a chain that never ends.
        if (n > 1000000 || u32(image, page + 4) != previous) return -1;
        total += u16(image, page + 2);
        previous = page;
        page = u32(image, page + 8);
    }
    return total;
}

}  // namespace

class CdxTest : public QObject {
    Q_OBJECT

private Q_SLOTS:
    void smallFileLayout();
    void roundTrip_data();
    void roundTrip();
    void multiLevelStructure();
    void keyEncodings();
    void numericKeysSortAsNumbers();
    void hostileImages_data();
    void hostileImages();
    void randomDamageNeverCrashes();
    void pageEditsKeepTreesInStep();
    void siblingLinksMayLagAWriteInFlight();
};

// Pins the bytes at fixed offsets, so a change in the writer that its own reader would also accept
// still fails here.
void CdxTest::smallFileLayout() {
    // The name is given in lower case but stored and read back as PID.
    CdxTag pid = tag("pid", 4, false);
    pid.expression = "pid";
    pid.keys = {{cdx::integerKey(1), 1}, {cdx::integerKey(2), 2}};
    CdxTag name = tag("OBJECTNAME", 148);
    name.expression = "STR(parentid)+objecttype+LOWER(objectname)";
    name.forExpression = ".NOT.DELETED()";
    name.unique = true;
    const QByteArray image = cdx::build({pid, name});

    QCOMPARE(image.size() % 512, 0);
    // The directory header and its leaf take 1536 bytes, and each of the two tags another 1536 for
    // a header and one leaf: 4608 in all.
    QCOMPARE(image.size(), 1024 + 512 + 2 * (1024 + 512));
    // Directory header.
    QCOMPARE(u32(image, 0), 1024u);
    QCOMPARE(u32(image, 4), 0u);
    QCOMPARE(u16(image, 12), 10);
    QCOMPARE(std::uint8_t(image[14]), std::uint8_t(0xE0));
    QCOMPARE(std::uint8_t(image[15]), std::uint8_t(0x01));
    QCOMPARE(u16(image, 504), 1);
    QCOMPARE(u16(image, 506), 1);
    QCOMPARE(u16(image, 508), 0);
    QCOMPARE(u16(image, 510), 1);
    // Directory root leaf: widths 16/4/4 in 3 bytes; "OBJECTNAME" sorts before "PID".
    QCOMPARE(u16(image, 1024), 3);
    QCOMPARE(u16(image, 1026), 2);
    QCOMPARE(u32(image, 1028), 0xFFFFFFFFu);
    QCOMPARE(u32(image, 1032), 0xFFFFFFFFu);
    QCOMPARE(image.mid(1024 + 20, 4).toHex(), QByteArray("10040403"));
    // The mask for a record number of 16 bits, matching the first width.
    QCOMPARE(u32(image, 1024 + 14), 0xFFFFu);
    // Entry 1: OBJECTNAME at 3072, no dup, no trail; entry 2: "PID" at 1536, trail 7.
    QCOMPARE(image.mid(1024 + 24, 3).toHex(), QByteArray("000c00"));
    // The low 16 bits are 0x0600, which is 1536. In the last byte, 0x70, the low half is the
    // duplicate count 0 and the high half the trailing count 7, the blanks that bring PID to 10
    // bytes.
    QCOMPARE(image.mid(1024 + 27, 3).toHex(), QByteArray("000670"));
    // Key bytes fill the page from its end backwards, while the entries grow forwards from byte
    // 24.
    QCOMPARE(image.mid(1024 + 512 - 10, 10), QByteArray("OBJECTNAME"));
    QCOMPARE(image.mid(1024 + 512 - 13, 3), QByteArray("PID"));
    // A leaf has 512 - 24 = 488 bytes for entries and keys. Two 3-byte entries and 13 key bytes
    // leave 469 free.
    QCOMPARE(u16(image, 1024 + 12), 488 - 2 * 3 - 10 - 3);

    // Tag headers in creation order.
    QCOMPARE(u32(image, 1536), 2560u);
    QCOMPARE(u16(image, 1536 + 12), 4);
    QCOMPARE(std::uint8_t(image[1536 + 14]), std::uint8_t(0x60));
    QCOMPARE(std::uint8_t(image[1536 + 15]), std::uint8_t(0x01));
    // The expression pool follows 512 bytes into the tag header: the key expression, then the FOR
    // expression, each ended by a zero byte. Without a FOR only its zero byte remains.
    QCOMPARE(image.mid(1536 + 512, 5), QByteArray("pid\0\0", 5));
    QCOMPARE(u16(image, 1536 + 504), 4);
    QCOMPARE(u16(image, 1536 + 506), 1);
    QCOMPARE(u16(image, 1536 + 510), 4);
    // Its root leaf: integer keys 80000001 and 80000002; the second shares 3 bytes.
    QCOMPARE(u16(image, 2560), 3);
    // The first key stores 4 bytes and the second only the one that differs, so 477 bytes stay
    // free.
    QCOMPARE(u16(image, 2560 + 12), 488 - 2 * 3 - 4 - 1);
    QCOMPARE(image.mid(2560 + 512 - 4, 4).toHex(), QByteArray("80000001"));
    QCOMPARE(image.mid(2560 + 512 - 5, 1).toHex(), QByteArray("02"));

    QCOMPARE(u32(image, 3072), 4096u);
    QCOMPARE(u16(image, 3072 + 12), 148);
    // 0x69 against 0x60 for the plain tag: the extra bits come from the FOR expression and the
    // unique flag.
    QCOMPARE(std::uint8_t(image[3072 + 14]), std::uint8_t(0x69));
    // Lengths count the closing zero byte: the key expression takes 42 + 1 = 43 bytes, and the FOR
    // expression starts at 43 and takes 14 + 1 = 15. Together they make the 58 bytes compared
    // below.
    QCOMPARE(u16(image, 3072 + 504), 43);
    QCOMPARE(u16(image, 3072 + 506), 15);
    QCOMPARE(u16(image, 3072 + 508), 0);
    QCOMPARE(u16(image, 3072 + 510), 43);
    QCOMPARE(image.mid(3072 + 512, 58), QByteArray("STR(parentid)+objecttype+LOWER(objectname)\0.NOT.DELETED()\0", 58));
    // An empty tag: one empty root leaf, widths 8/8/8 for key length 148.
    QCOMPARE(u16(image, 4096), 3);
    QCOMPARE(u16(image, 4096 + 2), 0);
    QCOMPARE(u16(image, 4096 + 12), 488);
    // Counts up to 148 need 8 bits, where the directory's 10-byte names needed 4. With 8 bits for
    // the record number an entry still fits in 3 bytes.
    QCOMPARE(image.mid(4096 + 20, 4).toHex(), QByteArray("08080803"));

    auto parsed = cdx::parse(image, QStringLiteral("x.cdx"), [](const CdxTag& t) { return t.name != "PID"; });
    QVERIFY2(parsed.ok(), qPrintable(parsed.message()));
    QCOMPARE(parsed->size(), std::size_t(2));
    // Tags come back in the order they were created, although the directory sorts OBJECTNAME
    // first.
    QCOMPARE((*parsed)[0].name, QByteArray("PID"));
    QCOMPARE((*parsed)[0].keys, pid.keys);
    QCOMPARE((*parsed)[1].name, QByteArray("OBJECTNAME"));
    QCOMPARE((*parsed)[1].expression, name.expression);
    QCOMPARE((*parsed)[1].forExpression, name.forExpression);
    QVERIFY((*parsed)[1].unique);
    QVERIFY((*parsed)[1].keys.empty());
}

void CdxTest::roundTrip_data() {
    QTest::addColumn<int>("shape");
    QTest::newRow("single leaf, equal keys by record") << 0;
    QTest::newRow("100000 character keys of length 200") << 1;
    QTest::newRow("numeric keys with negatives") << 2;
    QTest::newRow("several tags, descending, all-blank keys") << 3;
}

void CdxTest::roundTrip() {
    QFETCH(int, shape);
    std::vector<CdxTag> tags;
    if (shape == 0) {
        CdxTag t = tag("NOMER", 8, false);
        // Records are added out of order; after sorting, key -1 comes first and then 42 with
        // records 1, 3 and 5.
        for (std::uint32_t r : {5u, 1u, 3u}) t.keys.emplace_back(cdx::numericKey(42), r);
        t.keys.emplace_back(cdx::numericKey(-1), 9);
        sortKeys(t);
        tags.push_back(t);
    } else if (shape == 1) {
        tags.push_back(longCharacterTag(100000));
    } else if (shape == 2) {
        tags.push_back(numericTag(30000));
    } else {
        CdxTag a = tag("POSTAV", 30);
        // Descending is only a flag on the tag: the keys are still handed over, and come back, in
        // ascending order.
        a.descending = true;
        // Every third key is all blanks, so the reader must rebuild 1000 keys that hold nothing
        // but filler. The rest draw on at most 50 names.
        for (int i = 0; i < 3000; ++i)
            a.keys.emplace_back(padded(i % 3 ? QByteArray("ООО ") + QByteArray::number(i % 50) : QByteArray(), 30), std::uint32_t(i + 1));
        sortKeys(a);
        CdxTag b = tag("EMPTY", 12);
        CdxTag c = tag("KOD", 20);
        c.forExpression = ".NOT.DELETED()";
        // A record number of 1000000 does not fit in 16 bits, so the leaf has to choose a wider
        // record field.
        c.keys.emplace_back(padded("A", 20), 1000000);
        tags = {a, b, c};
    }
    const QByteArray image = cdx::build(tags);
    QCOMPARE(image.size() % 512, 0);
    auto parsed = parseTyped(image);
    QVERIFY2(parsed.ok(), qPrintable(parsed.message()));
    QCOMPARE(parsed->size(), tags.size());
    for (std::size_t i = 0; i < tags.size(); ++i) {
        const CdxTag& got = (*parsed)[i];
        QCOMPARE(got.name, tags[i].name);
        QCOMPARE(got.keyLength, tags[i].keyLength);
        QCOMPARE(got.descending, tags[i].descending);
        QCOMPARE(got.forExpression, tags[i].forExpression);
        QCOMPARE(got.keys.size(), tags[i].keys.size());
        QVERIFY(got.keys == tags[i].keys);
    }
}

void CdxTest::multiLevelStructure() {
    const CdxTag t = longCharacterTag(100000);
    const QByteArray image = cdx::build({t});
    // With one tag the directory takes 1024 + 512 bytes, and the tag's header follows at 1536.
    const std::uint32_t header = 1536;
    const std::uint32_t root = u32(image, header);
    QCOMPARE(root % 512, 0u);
    QCOMPARE(u16(image, root) & 3, 1);  // an interior root
    // The last entry of the root holds the greatest key and its record.
    const int n = u16(image, root + 2);
    // An entry is 200 + 4 + 4 = 208 bytes and an interior page has 512 - 12 = 500 for them, so at
    // most two fit. That makes the tree deep.
    QVERIFY(n >= 1 && n <= 500 / 208);
    const qsizetype last = root + 12 + (n - 1) * 208;
    QCOMPARE(image.mid(last, 200), t.keys.back().first);
    QCOMPARE(be32(image, last + 200), t.keys.back().second);
    QCOMPARE(keysAlongLeafChain(image, root, 200), 100000);
    // Leaves: entries fit, free-bytes arithmetic holds for every leaf on the chain.
    std::uint32_t page = root;
    while (!(u16(image, page) & 2)) page = be32(image, page + 12 + 204);
    int leaves = 0;
    for (; page != 0xFFFFFFFFu; page = u32(image, page + 8), ++leaves) {
        // Byte 23 holds the size of one entry, which depends on the widths chosen for that leaf.
        const int count = u16(image, page + 2), r = std::uint8_t(image[page + 23]);
        // These leaves carry the leaf bit without the root bit.
        QCOMPARE(u16(image, page) & 3, 2);
        QVERIFY(count >= 1);
        // Sum the new bytes of every entry and compare with the free-bytes field.
        const int rn = std::uint8_t(image[page + 20]), dc = std::uint8_t(image[page + 21]);
        int fresh = 0;
        for (int i = 0; i < count; ++i) {
            std::uint64_t v = 0;
            // Assembles the entry low byte first; the record number sits in the low rn bits.
            for (int b = r - 1; b >= 0; --b) v = (v << 8) | std::uint8_t(image[page + 24 + i * r + b]);
            // Above the record number come dc bits of duplicate count, then the trailing count in
            // what is left.
            const int dup = int((v >> rn) & ((1u << dc) - 1)), trail = int(v >> (rn + dc));
            QVERIFY(dup + trail <= 200);
            // Bytes shared with the previous key and trailing filler are not stored, so only the
            // rest takes room in the page.
            fresh += 200 - dup - trail;
        }
        QCOMPARE(int(u16(image, page + 12)), 488 - count * r - fresh);
    }
    QVERIFY(leaves > 100);
}

void CdxTest::keyEncodings() {
    QCOMPARE(cdx::integerKey(1).toHex(), QByteArray("80000001"));
    // -2068 is FFFFF7EC in two's complement. Flipping the top bit gives 7FFFF7EC, which sorts
    // below the key of any number from 0 up.
    QCOMPARE(cdx::integerKey(-2068).toHex(), QByteArray("7ffff7ec"));
    // A negative double has all its bits inverted, so that a larger magnitude sorts earlier. For
    // 1.0 only the sign bit is set: 3FF0... becomes BFF0...
    QCOMPARE(cdx::numericKey(-48705457.77).toHex(), QByteArray("3e78c68271d70a3c"));
    QCOMPARE(cdx::numericKey(0.0).toHex(), QByteArray("8000000000000000"));
    // Negative zero has its sign bit set, so plain inversion would give it a key of its own; both
    // zeros must find the same entries.
    QCOMPARE(cdx::numericKey(-0.0), cdx::numericKey(0.0));
    QCOMPARE(cdx::numericKey(1.0).toHex(), QByteArray("bff0000000000000"));
    QCOMPARE(cdx::dateKey(0), cdx::numericKey(0.0));
    QCOMPARE(cdx::dateKey(2460311), cdx::numericKey(2460311.0));
}

// Trees compare keys as bytes, so byte order has to agree with number order, also across zero and
// between very large and very small values.
void CdxTest::numericKeysSortAsNumbers() {
    const std::vector<double> values = {-1e300, -48705457.77, -1, -0.5, -1e-300, 0, 1e-300, 0.25, 1, 2, 1e15, 1e300};
    for (std::size_t i = 1; i < values.size(); ++i)
        QVERIFY2(cdx::numericKey(values[i - 1]) < cdx::numericKey(values[i]), qPrintable(QString::number(values[i])));
    QVERIFY(cdx::integerKey(-1) < cdx::integerKey(0));
    QVERIFY(cdx::integerKey(INT32_MIN) < cdx::integerKey(INT32_MAX));
}

void CdxTest::hostileImages_data() {
    QTest::addColumn<int>("fault");
    QTest::newRow("shorter than a header") << 0;
    QTest::newRow("cut inside the tree") << 1;
    QTest::newRow("root pointer off a page boundary") << 2;
    QTest::newRow("root pointer past the end") << 3;
    QTest::newRow("child pointer loops to the root") << 4;
    QTest::newRow("leaf points back to its parent level") << 5;
    QTest::newRow("bad bit widths") << 6;
    QTest::newRow("zero record bits") << 7;
    QTest::newRow("leaf count too large") << 8;
    QTest::newRow("interior count too large") << 9;
    QTest::newRow("duplicate plus trail beyond key length") << 10;
    QTest::newRow("directory names the same header twice") << 11;
    QTest::newRow("key length zero") << 12;
    QTest::newRow("expression pool overrun") << 13;
}

// Builds one good image and spoils one thing in it per row. Each row must end in a reported error.
void CdxTest::hostileImages() {
    QFETCH(int, fault);
    CdxTag big = tag("NAMEP", 200);
    // Long digit strings share little with their neighbours, so 50 keys are enough to give the
    // tree an interior root.
    for (int i = 0; i < 50; ++i) big.keys.emplace_back(padded(QByteArray::number(i * 7919).repeated(40), 200), std::uint32_t(i + 1));
    sortKeys(big);
    CdxTag small = tag("KOD", 10);
    small.keys.emplace_back(padded("A", 10), 1);
    QByteArray image = cdx::build({big, small});
    const std::uint32_t bigHeader = 1536;
    const std::uint32_t root = u32(image, bigHeader);
    // Faults 4, 5 and 9 edit entries of an interior root and would mean nothing on a leaf.
    QVERIFY(!(u16(image, root) & 2));
    const std::uint32_t firstChild = be32(image, root + 12 + 204);
    std::uint32_t leaf = firstChild;
    while (!(u16(image, leaf) & 2)) leaf = be32(image, leaf + 12 + 204);
    // The image is good before the damage, so the error below comes from the fault alone.
    QVERIFY(cdx::parse(image, QStringLiteral("regist.cdx")).ok());
    switch (fault) {
    case 0: image.truncate(700); break;
    case 1: image.truncate(image.size() - 512 * 3); break;
    case 2: setU32(image, bigHeader, root + 100); break;
    // The image ends on a page boundary, so this pointer is aligned and only the range check can
    // catch it.
    case 3: setU32(image, bigHeader, std::uint32_t(image.size())); break;
    case 4: setBe32(image, root + 12 + 204, root); break;
    // The 208 steps over the first entry, so the second one now leads to the page the first
    // already covers.
    case 5: setBe32(image, root + 12 + 208 + 204, firstChild); break;  // two entries, one child
    // A 40-bit record number alone is more than a 3-byte entry can hold.
    case 6: image[leaf + 20] = char(40); break;  // RN+DC+TC > 8R
    case 7: image[leaf + 20] = 0; break;
    // 200 entries of 3 bytes need 600 bytes, more than the 488 a leaf has.
    case 8: setU16(image, leaf + 2, 200); break;
    // Three entries of 208 bytes need 624, more than the 500 in the page.
    case 9: setU16(image, root + 2, 3); break;
    // In the second entry the duplicate count becomes 0x20 = 32 and the trailing count 0xF0 = 240;
    // together 272 exceeds the key length of 200.
    case 10: image[leaf + 24 + 3 + 2] = char(0xF0); image[leaf + 24 + 3 + 1] = char(0x20); break;
    // KOD sorts first in the directory. Its entry gets offset 0x0600 = 1536, the header of NAMEP,
    // and keeps the trailing count 7. The mask saves the fourth byte, which belongs to the next
    // entry.
    case 11: setU32(image, 1024 + 24, 0x700600u | (u32(image, 1024 + 24) & 0xFF000000u)); break;
    case 12: setU16(image, bigHeader + 12, 0); break;
    // The pool has only 512 bytes, so an expression of 600 runs past it.
    case 13: setU16(image, bigHeader + 510, 600); break;
    }
    auto parsed = cdx::parse(image, QStringLiteral("/work/db/regist.cdx"));
    QVERIFY(!parsed.ok());
    // Messages begin with the bare file name, without the folders.
    QVERIFY2(parsed.message().startsWith(QStringLiteral("regist.cdx: ")), qPrintable(parsed.message()));
}

// The reader may accept or refuse a damaged image, since a changed key byte can still make a valid
// file. What counts is that it returns, and that a refusal names the file.
void CdxTest::randomDamageNeverCrashes() {
    CdxTag big = tag("NAMEP", 60);
    for (int i = 0; i < 400; ++i) big.keys.emplace_back(padded("k" + QByteArray::number(i * 31 % 977), 60), std::uint32_t(i + 1));
    sortKeys(big);
    const QByteArray good = cdx::build({big, numericTag(300)});
    QRandomGenerator rng(3);
    int failures = 0;
    for (int round = 0; round < 3000; ++round) {
        QByteArray bad = good;
        const int hits = 1 + int(rng.bounded(8));
        for (int h = 0; h < hits; ++h) bad[qsizetype(rng.bounded(quint32(bad.size())))] = char(rng.bounded(256));
        // Every tenth round also cuts the file at a random length, possibly to nothing.
        if (round % 10 == 0) bad.truncate(qsizetype(rng.bounded(quint32(bad.size()))));
        auto parsed = cdx::parse(bad, QStringLiteral("x.cdx"));
        if (!parsed.ok()) {
            ++failures;
            QVERIFY(parsed.message().startsWith(QStringLiteral("x.cdx: ")));
        }
    }
    // Guards the test itself: with no failures at all the damage would not be reaching anything
    // the reader checks.
    QVERIFY(failures > 0);
}

// Random inserts and deletes through CdxFile on two tags (long character keys, which split
// and grow levels quickly, and numbers), read back from the file after each stretch by
// the strict reader (interior keys, sibling links, leaf depth) and by the leaf chain.
void CdxTest::pageEditsKeepTreesInStep() {
    testing_support::TempFolder folder;
    const QString path = folder.file(QStringLiteral("t.cdx"));
    CdxTag names = tag("NAMEP", 200);
    CdxTag sums = tag("SUMMA", 8, false);
    // Forty records share seven names, so equal keys are told apart by record number from the
    // start.
    for (std::uint32_t r = 1; r <= 40; ++r) {
        names.keys.emplace_back(padded("НАЧАЛО " + QByteArray::number(r % 7), 200), r);
        sums.keys.emplace_back(cdx::numericKey(double(r)), r);
    }
    sortKeys(names);
    sortKeys(sums);
    testing_support::writeFile(path, cdx::build({names, sums}));
    // The expected contents of each tree. The set orders by key bytes and then record, the same
    // order the file keeps, so the two can be compared in sequence.
    std::set<CdxFile::Key> model[2] = {{names.keys.begin(), names.keys.end()}, {sums.keys.begin(), sums.keys.end()}};
    auto characterKey = [](const CdxTag& t) { return t.name != "SUMMA"; };
    auto opened = CdxFile::open(FileSystem::real(), path, characterKey);
    QVERIFY2(opened, qPrintable(opened.message()));
    // Reads the file afresh from disk, so it sees what the edits really wrote and not what the
    // open object holds in memory.
    auto compare = [&](const char* when) {
        const QByteArray image = testing_support::readFile(path);
        auto parsed = cdx::parse(image, path, characterKey);
        QVERIFY2(parsed, qPrintable(QStringLiteral("%1: %2").arg(QLatin1String(when), parsed.message())));
        for (int t = 0; t < 2; ++t) {
            const auto& keys = (*parsed)[std::size_t(t)].keys;
            QVERIFY2(std::equal(keys.begin(), keys.end(), model[t].begin(), model[t].end()), when);
        }
    };
    QRandomGenerator rng(5);
    std::uint32_t nextRecord = 41;
    qint64 emptied = 0;  // the file's size once the trees were emptied
    for (int stretch = 0; stretch < 12; ++stretch) {
        // Stretches that mostly append (ascending, as new invoices come), mostly delete,
        // or mix; the last ones empty the trees and fill them again.
        const int kind = stretch < 10 ? stretch % 3 : 3 + stretch - 10;
        // Stretch 10 is kind 3 and does one removal per key, which empties both trees. Stretch 11
        // is kind 4, which never removes, and adds 300 keys.
        const int ops = kind == 3 ? int(model[0].size()) : 300;
        for (int op = 0; op < ops; ++op) {
            // Kind 1 removes in three of four operations and kind 2 in half of them. Kinds 0 and 4
            // only insert.
            const bool remove = kind == 1 ? rng.bounded(4) != 0 : (kind == 2 ? rng.bounded(2) == 0 : kind == 3);
            // With nothing left to remove, a removal in kinds 1 and 2 turns into an insert.
            if (remove && !model[0].empty()) {
                for (int t = 0; t < 2; ++t) {
                    auto it = model[t].begin();
                    // Each tree picks its own victim, so the removals fall at unrelated places in
                    // the two.
                    std::advance(it, rng.bounded(int(model[t].size())));
                    QVERIFY2((*opened)->remove(t, it->first, it->second), "remove");
                    model[t].erase(it);
                }
                continue;
            }
            if (kind == 3) break;
            // Kind 0 takes new record numbers in rising order; the other kinds draw from 1 to
            // 4999, so a record may appear under several keys.
            const std::uint32_t r = kind == 0 ? nextRecord++ : rng.bounded(1u, 5000u);
            // Up to 119 trailing letters make keys that compress badly, so pages fill and split
            // often.
            const QByteArray name = padded(kind == 0 ? "ПОЗЖЕ " + QByteArray::number(r) : "ООО " + QByteArray::number(rng.bounded(50)) + QByteArray(int(rng.bounded(120)), 'z'), 200);
            const QByteArray sum = cdx::numericKey(kind == 0 ? double(r) : double(rng.bounded(100000)) - 50000.0);
            { const Status s = (*opened)->insert(0, name, r); QVERIFY2(s, qPrintable(s.message())); }
            QVERIFY((*opened)->insert(1, sum, r));
            model[0].insert({name, r});
            model[1].insert({sum, r});
        }
        compare(qPrintable(QStringLiteral("stretch %1").arg(stretch)));
        const QByteArray image = testing_support::readFile(path);
        QCOMPARE(image.size() % 512, 0);
        // A finished edit leaves no write-in-flight mark in the file.
        QVERIFY(cdx::inFlightRecord(image) == 0);
        // The baseline for the growth check at the end, taken before stretch 11 fills the trees
        // again.
        if (stretch == 10) emptied = image.size();
    }
    // The 300 keys are exactly those of the last stretch, as the one before left nothing.
    QCOMPARE(model[0].size(), std::size_t(300));
    // Removing a key that is not there reports the file out of step.
    QVERIFY(!(*opened)->remove(1, cdx::numericKey(-1e9), 77));

    // Opened anew: the key counts and keys by rank agree with the model, and the pages
    // freed when the trees emptied were used again rather than the file growing.
    const qint64 size = QFileInfo(path).size();
    // Closes the first object, so the second has to learn the counts and free pages from the file.
    opened->reset();
    auto again = CdxFile::open(FileSystem::real(), path, characterKey);
    QVERIFY2(again, qPrintable(again.message()));
    for (int t = 0; t < 2; ++t) {
        QCOMPARE((*again)->keyCount(t), std::uint64_t(model[t].size()));
        std::uint64_t rank = 0;
        for (const auto& k : model[t]) {
            // Looks up every 37th rank and also the last one: with 300 keys that is 0, 37 and so
            // on to 296, then 299.
            if (rank % 37 == 0 || rank + 1 == model[t].size()) {
                auto key = (*again)->keyAt(t, rank);
                QVERIFY(key);
                QCOMPARE(*key, k);
            }
            ++rank;
        }
    }
    QVERIFY((*again)->beginWrite(12));
    // The mark has to be in the file as soon as beginWrite returns, or a write cut short would
    // leave no trace.
    QCOMPARE(cdx::inFlightRecord(testing_support::readFile(path)), 12u);
    QVERIFY((*again)->endWrite());
    QCOMPARE(cdx::inFlightRecord(testing_support::readFile(path)), 0u);
    CdxTag refilled[2] = {tag("NAMEP", 200), tag("SUMMA", 8, false)};
    for (int t = 0; t < 2; ++t) refilled[t].keys.assign(model[t].begin(), model[t].end());
    const qint64 fresh = cdx::build({refilled[0], refilled[1]}).size();
    // Had the freed pages been left unused, the file would have grown by about the size of a
    // freshly built one; less than a quarter of that is allowed.
    QVERIFY2(size - emptied < fresh / 4, qPrintable(QStringLiteral("grew %1 for keys that fill %2").arg(size - emptied).arg(fresh)));
}

// A page edit cut short leaves the nodes beside the edited one linked to the pages they had
// before: the reader accepts that while the file names a write in flight (opening rebuilds
// such a file), and reports it as damage otherwise.
void CdxTest::siblingLinksMayLagAWriteInFlight() {
    QByteArray image = cdx::build({longCharacterTag(2000)});
    const std::uint32_t root = u32(image, 1536);
    std::uint32_t leaf = root;
    while (!(u16(image, leaf) & 2)) leaf = be32(image, leaf + 12 + 200 + 4);
    // The leaf needs a right neighbour, or cutting the link would change nothing.
    QVERIFY(u32(image, leaf + 8) != 0xFFFFFFFFu);
    setU32(image, leaf + 8, 0xFFFFFFFFu);  // the leftmost leaf loses its right neighbour
    auto damaged = cdx::parse(image, QStringLiteral("t.cdx"));
    QVERIFY(!damaged);
    // The text must mention the neighbour, so that the refusal comes from the link check and not
    // from another one.
    QVERIFY2(damaged.message().contains(QStringLiteral("сосед")), qPrintable(damaged.message()));

    // Writes the mark by hand into the directory header: four letters at 488 and the record
    // number, low byte first, at 492.
    image.replace(488, 4, "EDIT");
    setU32(image, 492, 5);
    QCOMPARE(cdx::inFlightRecord(image), 5u);
    auto inFlight = cdx::parse(image, QStringLiteral("t.cdx"));
    QVERIFY2(inFlight, qPrintable(inFlight.message()));
    // All 2000 keys arrive although the leaf chain now ends after the first leaf, so the reader
    // cannot depend on the right links to find them.
    QCOMPARE(inFlight->front().keys.size(), std::size_t(2000));
}

QTEST_GUILESS_MAIN(CdxTest)
#include "test_cdx.moc"
