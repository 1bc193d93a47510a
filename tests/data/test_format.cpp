// Exact decimals, the field kinds' encodings, code pages, and the checks that refuse a
// table file that cannot be read.
#include "data/codepage.h"
#include "data/dbf_format.h"
#include "data/decimal.h"
#include "data/table.h"

#include "support/temp_folder.h"

#include <QtTest>

#include <cstdint>
#include <type_traits>

using namespace data;

namespace {

using testing_support::readFile;
using testing_support::writeFile;

// Stores the low 16 bits with the low byte first, the order the header's length fields use: 60000
// is 0xEA60 and becomes the bytes 60 EA. It writes in place, so the array must already reach past
// at + 1.
void put16(QByteArray& b, int at, int v) { b[at] = char(v & 0xFF); b[at + 1] = char((v >> 8) & 0xFF); }
// Same byte order over four bytes: 1000000 is 0x000F4240 and becomes 40 42 0F 00. Taking the value
// as unsigned keeps the shifts free of sign extension.
void put32(QByteArray& b, int at, quint32 v) { for (int i = 0; i < 4; ++i) b[at + i] = char((v >> (8 * i)) & 0xFF); }

// A header of the dialect with the given descriptors (name, type, length, decimals).
QByteArray headerWith(const QList<std::tuple<QByteArray, char, int, int>>& fields, quint32 records, int recordLength) {
    // 32 fixed bytes, 32 per descriptor, one terminator and 263 backlink bytes: two fields give 32
    // + 64 + 1 + 263 = 360. The record length comes from the caller and is not derived from the
    // fields, so a test can state one that contradicts them.
    const int headerLength = 32 + 32 * int(fields.size()) + 1 + 263;
    QByteArray h(headerLength, '\0');
    h[0] = 0x30;
    h[1] = 24; h[2] = 1; h[3] = 2;
    put32(h, 4, records);
    put16(h, 8, headerLength);
    put16(h, 10, recordLength);
    // Byte 29 is the code page mark; tableWithMarkOf866ReadsCyrillic overwrites it to get the
    // other page.
    h[29] = char(0xC9);
    // Field offsets start at 1 because byte 0 of a record is its deletion flag. NAME with 4 bytes
    // then sits at 1 and a following N with 5 bytes at 5, which makes a record of 10.
    int at = 32, offset = 1;
    for (const auto& [name, type, length, decimals] : fields) {
        // Replaces as many bytes as the name has, so the header keeps its size and the rest of the
        // name slot stays zero. A name must fit in the 11 bytes before the type, or the type byte
        // overwrites its tail.
        h.replace(at, int(name.size()), name);
        h[at + 11] = type;
        put32(h, at + 12, quint32(offset));
        h[at + 16] = char(length);
        h[at + 17] = char(decimals);
        offset += length;
        at += 32;
    }
    // After the loop, at stands just behind the last descriptor, where the terminator belongs. The
    // backlink bytes after it stay zero.
    h[at] = 0x0D;
    return h;
}

// A double never turns into a Decimal by the integer constructor.
static_assert(!std::is_constructible_v<Decimal, double, int>);
// Without this refusal a float would convert implicitly to the integer argument and silently lose
// its fraction.
static_assert(!std::is_constructible_v<Decimal, float, int>);
// Keeps the two refusals meaningful: a class that lacked the two-argument constructor altogether
// would pass them as well.
static_assert(std::is_constructible_v<Decimal, int, int>);

}  // namespace

// Qt Test runs the private slots one by one, and a slot whose name ends in _data supplies the rows
// for the slot without that ending. The tests share no members: decimals, encodings and code pages
// are checked in memory, and the table tests write hand-built bytes into a temporary folder of
// their own before opening them.
class FormatTest : public QObject {
    Q_OBJECT

private Q_SLOTS:
    // Each row gives two factors, the scale to round the product to, and the exact text expected.
    // 0.25 × 0.18 is 0.0450, a tie at two decimals, so it shows the rounding rule: 0.05, and -0.05
    // for the negative factor. The text also fixes trailing zeros, as in 3858.00.
    void decimalsParseRoundAndMultiplyExactly_data() {
        QTest::addColumn<QString>("a");
        QTest::addColumn<QString>("b");
        QTest::addColumn<int>("scale");
        QTest::addColumn<QString>("product");
        QTest::newRow("vat of 0.25") << "0.25" << "0.18" << 2 << "0.05";
        QTest::newRow("half away from zero, negative") << "-0.25" << "0.18" << 2 << "-0.05";
        QTest::newRow("money times quantity") << "1234.56" << "3.125" << 2 << "3858.00";
        QTest::newRow("large amount") << "999999999999.99" << "1" << 2 << "999999999999.99";
        QTest::newRow("blanks between groups") << "1 234 567.10" << "2" << 2 << "2469134.20";
        QTest::newRow("comma as point") << "10,5" << "10" << 0 << "105";
    }
    void decimalsParseRoundAndMultiplyExactly() {
        QFETCH(QString, a);
        QFETCH(QString, b);
        QFETCH(int, scale);
        QFETCH(QString, product);
        const auto x = Decimal::parse(a);
        const auto y = Decimal::parse(b);
        // A failed parse yields an empty result, so both must be checked before they are
        // dereferenced below; QVERIFY leaves the test on failure.
        QVERIFY(x && y);
        const auto p = Decimal::multiply(*x, *y, scale);
        QVERIFY(p);
        QCOMPARE(p->toQString(), product);
    }

    void decimalEdges() {
        QVERIFY(!Decimal::parse(QStringLiteral("12a")));
        QVERIFY(!Decimal::parse(QStringLiteral("-")));
        // Blank text counts as zero, unlike a lone minus sign, which is refused above.
        QCOMPARE(Decimal::parse(QStringLiteral("   "))->units(), 0);
        // 1005 units at scale 3 are 1.005, a tie at two decimals, which goes to 1.01 or 101 units.
        // The negative case below mirrors it.
        QCOMPARE(Decimal(1005, 3).rescaled(2), Decimal(101, 2));
        QCOMPARE(Decimal(-1005, 3).rescaled(2), Decimal(-101, 2));
        QCOMPARE(Decimal::divide(Decimal(11800, 2), Decimal(118, 0), 2), std::optional(Decimal(100, 2)));
        QCOMPARE(Decimal::divide(Decimal(100, 0), Decimal(3, 0), 2), std::optional(Decimal(3333, 2)));
        // The double sum lies slightly above 0.3; rounding to two decimals removes that error and
        // leaves 30 units.
        QCOMPARE(Decimal::fromDouble(0.1 + 0.2, 2), Decimal(30, 2));
        // Equality compares values across scales, so comparing two decimals does not prove their
        // scales match. Checks that care about the scale compare the text, as the next one does:
        // 1.0 + 0.05 takes the larger scale and prints 1.05.
        QVERIFY(Decimal(10, 1) == Decimal(1, 0));
        QCOMPARE((Decimal(10, 1) + Decimal(5, 2))->toString(), std::string("1.05"));
        // Many decimals: kept as far as 64 bits hold them, never read or written wrongly.
        QCOMPARE(Decimal::parse(QStringLiteral("12345.123456789012345"))->toString(), std::string("12345.12345678901234"));
        // 12345 at scale 15 would need about 1.2 × 10^19 units, above the 64-bit limit of about
        // 9.2 × 10^18.
        QVERIFY(!Decimal(12345, 0).tryRescaled(15));
        QCOMPARE(Decimal(12345, 15).toDouble(), 1.2345e-11);
    }

    // Results outside 64 bits must come back empty, never wrapped or pinned to the limit. The
    // cases stand on both sides of the limits, so a check that is too strict fails here just like
    // one that is too loose.
    void decimalArithmeticIsCheckedNotClamped() {
        const Decimal big(INT64_MAX, 0);
        const Decimal small(INT64_MIN, 0);
        const Decimal one(1, 0);
        QVERIFY(!(big + one));
        QVERIFY(!(small - one));
        QVERIFY(!(small + Decimal(-1, 2)));                     // fits at scale 0, not once rescaled to 2
        QCOMPARE(big + Decimal(-1, 0), std::optional(Decimal(INT64_MAX - 1, 0)));
        QCOMPARE(small + Decimal(0, 0), std::optional(small));
        QVERIFY(!Decimal::multiply(big, Decimal(2, 0), 0));
        // The product is 4 × (2^62 - 1) = 2^64 - 4, which plain 64-bit arithmetic would wrap to a
        // harmless-looking -4.
        QVERIFY(!Decimal::multiply(Decimal(4, 0), Decimal(INT64_MAX / 2, 0), 0));
        QVERIFY(!Decimal::multiply(Decimal(10, 0), Decimal(1, 0), 18));  // 10^19 units
        QCOMPARE(Decimal::multiply(big, Decimal(1, 0), 0), std::optional(big));
        // Multiplying by 5 units at scale 1 passes 64 bits before the scale is reduced, yet half
        // of the maximum fits. The overflow check must therefore look at the final result, not at
        // the intermediate product.
        QCOMPARE(Decimal::multiply(big, Decimal(5, 1), 0), std::optional(Decimal(INT64_MAX / 2 + 1, 0)));
        // A zero divisor is refused whatever its scale, and 0 / 0 below gets no special value.
        QVERIFY(!Decimal::divide(one, Decimal(0, 2), 2));
        QVERIFY(!Decimal::divide(Decimal(0, 0), Decimal(0, 0), 0));
        QVERIFY(!Decimal::divide(big, Decimal(1, 1), 0));              // big / 0.1
        QVERIFY(!Decimal::divide(Decimal(10, 0), Decimal(1, 0), 18));  // 10^19 units
        // The scaled numerator, 20 × 10^18, exceeds 64 bits although the quotient fits, so the
        // division needs a wider intermediate.
        QCOMPARE(Decimal::divide(Decimal(20, 0), Decimal(3, 0), 18), std::optional(Decimal(6666666666666666667LL, 18)));
        QCOMPARE(Decimal::divide(Decimal(-2, 0), Decimal(3, 0), 2), std::optional(Decimal(-67, 2)));
        QCOMPARE(Decimal::divide(Decimal(5, 0), Decimal(-2, 0), 0), std::optional(Decimal(-3, 0)));  // half away from zero
        QCOMPARE(Decimal::divide(small, Decimal(1, 0), 0), std::optional(small));
        // Negating the smallest 64-bit value gives 2^63, one more than the largest.
        QVERIFY(!Decimal::divide(small, Decimal(-1, 0), 0));
    }

    void fieldKindsRoundTrip() {
        const DbfHeader h = dbf::makeHeader({{"c", 'C', 12}, {"n", 'N', 15, 2}, {"d", 'D', 8}, {"l", 'L', 1}, {"i", 'I', 4},
                                             {"y", 'Y', 8}, {"t", 'T', 8}, {"b", 'B', 8}},
                                            0, "journal.dbc");
        // The leading 1 is the deletion flag; the sum is 65 bytes.
        QCOMPARE(h.recordLength, std::uint16_t(1 + 12 + 15 + 8 + 1 + 4 + 8 + 8 + 8));
        QCOMPARE(h.headerLength, std::uint16_t(32 + 8 * 32 + 1 + 263));
        QByteArray rec = dbf::blankRecord(h);
        const QDateTime when(QDate(2024, 1, 1), QTime(15, 25, 24));
        // Values stand in the order of the fields above, since the loops below pair them by index.
        const std::vector<Value> values = {QStringLiteral("Счёт №1"), Decimal(-6928956732LL, 2), QDate(2012, 10, 1), true,
                                           Decimal(-2068, 0), Decimal(123456789, 4), when, 2.5};
        for (std::size_t i = 0; i < values.size(); ++i) QVERIFY(dbf::encode(h, h.fields[i], values[i], rec.data(), nullptr));
        // Decoding starts after all fields are written, so an encoder running past its own width
        // would damage a neighbour and show up here.
        for (std::size_t i = 0; i < values.size(); ++i) QCOMPARE(dbf::decode(h, h.fields[i], rec.constData(), nullptr), values[i]);
        // Byte forms as other readers expect them.
        QCOMPARE(rec.mid(h.fields[1].offset, 15), QByteArray("   -69289567.32"));
        QCOMPARE(rec.mid(h.fields[2].offset, 8), QByteArray("20121001"));
        QCOMPARE(rec.mid(h.fields[3].offset, 1), QByteArray("T"));
        // -2068 is 0xFFFFF7EC in two's complement, stored low byte first.
        QCOMPARE(rec.mid(h.fields[4].offset, 4), QByteArray::fromHex("ecf7ffff"));
        // Two little-endian 32-bit numbers: the Julian day 2460311 for 1 January 2024, then the
        // milliseconds since midnight, 55524 seconds × 1000 for 15:25:24.
        QCOMPARE(rec.mid(h.fields[6].offset, 8), QByteArray::fromHex("978a2500a03a4f03"));
        // The literal is split because a hex escape takes all hex digits that follow, so the 1
        // would otherwise join \xB9. The text is seven single-byte characters, padded with five
        // blanks to the field's 12.
        QCOMPARE(rec.mid(h.fields[0].offset, 12), QByteArray("\xD1\xF7\xB8\xF2 \xB9" "1     "));
        // Empty values: blank date, blank number, blank logical.
        const QByteArray blank = dbf::blankRecord(h);
        QVERIFY(!dbf::decode(h, h.fields[2], blank.constData(), nullptr).toDate().isValid());
        QCOMPARE(dbf::decode(h, h.fields[1], blank.constData(), nullptr), Value(Decimal(0, 2)));
        QCOMPARE(dbf::decode(h, h.fields[3], blank.constData(), nullptr), Value(false));
        // A number with more decimals than 64 bits hold at the field's scale is refused.
        const DbfHeader wideScale = dbf::makeHeader({{"x", 'N', 20, 15}}, 0, "");
        QByteArray wideRec = dbf::blankRecord(wideScale);
        QVERIFY(!dbf::encode(wideScale, wideScale.fields[0], Decimal(12345, 0), wideRec.data(), nullptr).ok());
        QVERIFY(dbf::encode(wideScale, wideScale.fields[0], Decimal(1234, 3), wideRec.data(), nullptr));
        // 1.234 is brought to the field's scale: 1234 × 10^12 units, which still fit, unlike the
        // refused 12345.
        QCOMPARE(dbf::decode(wideScale, wideScale.fields[0], wideRec.constData(), nullptr), Value(Decimal(1234000000000000LL, 15)));
        // A number too wide for the field is refused and the bytes stay.
        QVERIFY(!dbf::encode(h, h.fields[1], Decimal(1000000000000000LL, 0), rec.data(), nullptr).ok());
        // The refused number would need 19 characters, 16 digits plus ".00", in a field of 15. The
        // earlier amount must survive, so the encoder may not write before it knows that the text
        // fits.
        QCOMPARE(rec.mid(h.fields[1].offset, 15), QByteArray("   -69289567.32"));
    }

    void codePageMarkDecides() {
        const QString text = QStringLiteral("Ёлка ООО \"Рога и копыта\" №5");
        for (auto id : {Codepage::Cp1251, Codepage::Cp866}) {
            const Codepage& cp = Codepage::get(id);
            QCOMPARE(cp.decode(cp.encode(text).toStdString()), text);
            // Compares addresses, not contents: the mark must lead back to the very same shared
            // object.
            QCOMPARE(&Codepage::fromMark(Codepage::markOf(id)), &cp);
        }
        QCOMPARE(Codepage::get(Codepage::Cp866).encode(QStringLiteral("А")), QByteArray("\x80"));
        QCOMPARE(Codepage::get(Codepage::Cp1251).encode(QStringLiteral("А")), QByteArray("\xC0"));
        QCOMPARE(Codepage::fromMark(0x00).id(), Codepage::Cp1251);  // no mark: 1251
        QCOMPARE(Codepage::fromMark(0x26).id(), Codepage::Cp866);
        QString lost;
        // The euro sign exists in this page as 0x88; the other three characters become question
        // marks. The repeated one is reported once in lost, in order of first appearance.
        QCOMPARE(Codepage::get(Codepage::Cp1251).encode(QStringLiteral("€漢✓漢"), &lost), QByteArray("\x88???"));
        QCOMPARE(lost, QStringLiteral("漢✓"));
    }

    void tableWithMarkOf866ReadsCyrillic() {
        testing_support::TempFolder folder;
        const QString path = folder.file("old.dbf");
        QByteArray h = headerWith({{"NAME", 'C', 6, 0}}, 1, 7);
        h[29] = 0x65;
        // The record is a blank deletion flag and six bytes of page 866 text, followed by the 0x1A
        // end mark. The explicit length matches the record length of 7 given to the header.
        writeFile(path, h + QByteArray(" \x8F\xE0\xA8\xA2\xA5\xE2", 7) + "\x1A");
        auto t = Table::open(path, Table::Options{});
        QVERIFY2(t, qPrintable(t.message()));
        QCOMPARE((*t)->text(u"name"), QStringLiteral("Привет"));
    }

    void unreadableFilesAreRefusedAndLeftAlone_data() {
        QTest::addColumn<QByteArray>("bytes");
        QTest::addColumn<QString>("expected");
        // The sound starting point: two records of 1 + 4 + 5 = 10 bytes. The rows below spoil one
        // thing at a time, so the expected text shows which check refused the file.
        const QByteArray good = headerWith({{"NAME", 'C', 4, 0}, {"N", 'N', 5, 0}}, 2, 10);
        const QByteArray records = QByteArray(" abcd    1 efgh    2") + "\x1A";
        QTest::newRow("shorter than a header") << QByteArray("\x30\x01\x02") << "короче заголовка";
        // Twelve bytes hold one whole record and two bytes of the second, while the header still
        // promises two.
        QTest::newRow("truncated records") << good + records.left(12) << "файл вмещает только 1";
        QByteArray manyRecords = good + records;
        put32(manyRecords, 4, 1000000);
        QTest::newRow("count beyond the file") << manyRecords << "1000000";
        QByteArray longHeader = good + records;
        put16(longHeader, 8, 60000);
        QTest::newRow("header length beyond the file") << longHeader << "длина заголовка";
        QByteArray unknownKind = headerWith({{"NAME", 'C', 4, 0}, {"X", 'Z', 5, 0}}, 2, 10) + records;
        QTest::newRow("unknown field kind") << unknownKind << "неизвестного типа";
        // N starts at offset 5 and would end at 14, past the stated record length of 10.
        QByteArray outside = headerWith({{"NAME", 'C', 4, 0}, {"N", 'N', 9, 0}}, 2, 10) + records;
        QTest::newRow("field past the record") << outside << "за пределы записи";
        QByteArray badDate = headerWith({{"D", 'D', 5, 0}}, 0, 6);
        QTest::newRow("date of wrong width") << badDate << "недопустимую длину";
        QByteArray version = good + records;
        version[0] = char(0x99);
        QTest::newRow("unknown version") << version << "неизвестный тип таблицы";
        // The terminator lost: the backlink behind it must not be read as a field.
        QByteArray unterminated = good + records;
        // The terminator stands at 32 + 2 × 32 = 96. Overwriting 12 bytes in place keeps all
        // lengths right, so the missing terminator is the sole error.
        unterminated.replace(32 + 2 * 32, 12, QByteArray("\x20journal.dbc", 12));
        QTest::newRow("no field terminator") << unterminated << "нет признака конца описаний полей";
        // A header length a byte off would read every record shifted by that byte.
        for (const int shift : {1, -1}) {
            QByteArray shifted = good + records;
            put16(shifted, 8, good.size() + shift);
            QTest::newRow(shift > 0 ? "header length a byte too long" : "header length a byte too short")
                << shifted << QStringLiteral("длина заголовка (%1 байт) не согласуется с описаниями полей").arg(good.size() + shift);
        }
        QByteArray flag = good + records;
        // The first record takes 10 bytes after the header, so this is the flag byte of the
        // second. A blank or an asterisk is expected there; 'x' is 0x78.
        flag[good.size() + 10] = 'x';
        QTest::newRow("record without a deletion flag") << flag << "запись 2 начинается с байта 0x78";
    }

    // The header lengths other writers give a table: the container dialect's with the
    // backlink, the plain dialect's with or without a byte after the terminator. The records
    // are read from there.
    void headerLengthsOfOtherWritersOpen_data() {
        QTest::addColumn<int>("version");
        QTest::addColumn<int>("backlink");  // bytes after the terminator
        QTest::newRow("container dialect") << 0x30 << 263;
        QTest::newRow("plain dialect") << 0x03 << 0;
        QTest::newRow("plain dialect, a pad byte") << 0x03 << 1;
    }
    void headerLengthsOfOtherWritersOpen() {
        QFETCH(int, version);
        QFETCH(int, backlink);
        QByteArray header = headerWith({{"NAME", 'C', 4, 0}, {"N", 'N', 5, 0}}, 2, 10);
        // Cuts the backlink down to the row's size: 97 bytes, 98 with the pad byte, or the full
        // 360. The stored header length has to be rewritten afterwards, because headerWith put 360
        // there.
        header.truncate(32 + 2 * 32 + 1 + backlink);
        header[0] = char(version);
        put16(header, 8, header.size());
        testing_support::TempFolder folder;
        const QString path = folder.file("t.dbf");
        writeFile(path, header + QByteArray(" abcd    1*efgh    2") + "\x1A");
        auto t = Table::open(path, Table::Options{});
        QVERIFY2(t, qPrintable(t.message()));
        QCOMPARE((*t)->recordCount(), 2u);
        QCOMPARE((*t)->text(u"name"), QStringLiteral("abcd"));
        // The asterisk before efgh marks the record deleted; it still counts in recordCount.
        QVERIFY((*t)->record(2).isDeleted());
    }
    void unreadableFilesAreRefusedAndLeftAlone() {
        QFETCH(QByteArray, bytes);
        QFETCH(QString, expected);
        testing_support::TempFolder folder;
        const QString path = folder.file("regist.dbf");
        writeFile(path, bytes);
        auto t = Table::open(path, Table::Options{OpenMode::Shared, Durability::Flush, {{"NAME", "name"}}, nullptr});
        QVERIFY(!t);
        QVERIFY2(t.message().contains(QStringLiteral("regist.dbf")), qPrintable(t.message()));
        QVERIFY2(t.message().contains(expected), qPrintable(t.message()));
        // Refusal must have no side effects: the bytes are compared with what was written, and no
        // index file may appear beside the table.
        QCOMPARE(readFile(path), bytes);
        QVERIFY(!QFile::exists(folder.file("regist.cdx")));
    }

    void emptyTableWithoutEndMarkOpens() {
        testing_support::TempFolder folder;
        const QString path = folder.file("e.dbf");
        writeFile(path, headerWith({{"NAME", 'C', 4, 0}}, 0, 5));
        auto t = Table::open(path, Table::Options{});
        QVERIFY2(t, qPrintable(t.message()));
        QVERIFY((*t)->atEnd());
        QVERIFY((*t)->append());
        QVERIFY((*t)->setValue(u"name", QStringLiteral("abc")));
        // Closes the table before the file is measured. The size then is the 328-byte header, one
        // record of 5 bytes and the end mark that the original file lacked.
        t->reset();
        QCOMPARE(readFile(path).size(), 32 + 32 + 1 + 263 + 5 + 1);
    }
};

QTEST_GUILESS_MAIN(FormatTest)
#include "test_format.moc"
