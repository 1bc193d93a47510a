// The long-text field of `help` and its memo file: texts of any length survive rewriting
// and reopening; a text edited keystroke by keystroke keeps the file's size bounded without
// touching another record's text; a memo file that points outside itself is refused.
#include "data/memo_file.h"
#include "data/table.h"

#include "support/temp_folder.h"

#include <QtTest>

using namespace data;

class MemoTest : public QObject {
    Q_OBJECT

private Q_SLOTS:
    void longTextSurvivesRewriteAndReopen() {
        testing_support::TempFolder folder;
        const QString path = folder.file("help.dbf");
        QVERIFY(Table::create(path, {{"nn", 'M', 4, 0}}, {}, "journal.dbc"));
        const QString shortText = QStringLiteral("Справка");
        const QString longText = QStringLiteral("Строка справки с буквой ё.\n").repeated(200);
        {
            auto t = Table::open(path, Table::Options{});
            QVERIFY(t);
            QVERIFY((*t)->header().hasMemo());
            QVERIFY((*t)->append());
            QVERIFY((*t)->setValue(u"nn", shortText));
            QCOMPARE((*t)->text(u"nn"), shortText);
            QVERIFY((*t)->setValue(u"nn", longText));
            QVERIFY((*t)->append());  // a second record with no memo reads as empty text
        }
        auto t = Table::open(path, Table::Options{});
        QVERIFY(t);
        (*t)->go(1);
        QCOMPARE((*t)->text(u"nn"), longText);
        (*t)->go(2);
        QCOMPARE((*t)->text(u"nn"), QString());
        // The memo file's header: next free block (big-endian) and block size 64.
        QFile f(folder.file("help.fpt"));
        QVERIFY(f.open(QIODevice::ReadOnly));
        const QByteArray image = f.readAll();
        QCOMPARE(image.mid(6, 2), QByteArray::fromHex("0040"));
        const quint32 next = quint32(quint8(image[0])) << 24 | quint32(quint8(image[1])) << 16 |
                             quint32(quint8(image[2])) << 8 | quint8(image[3]);
        QCOMPARE(qint64(next) * 64, image.size());
        // The long text took the short one's place, the last memo of the file, in code page 1251.
        const QByteArray stored = MemoFile::readFromImage(image, 8).value();
        QCOMPARE(stored.size(), longText.size());
        QVERIFY(stored.startsWith("\xD1\xF2\xF0\xEE\xEA\xE0 "));  // "Строка "
    }

    // The help box stores each keystroke. A text that still fits its blocks, or whose memo
    // ends the file, is written over in place; one that outgrows blocks in the middle of the
    // file moves to new ones and the record after it keeps its text.
    void editedTextsKeepTheFileBounded() {
        testing_support::TempFolder folder;
        const QString path = folder.file("help.dbf");
        QVERIFY(Table::create(path, {{"nn", 'M', 4, 0}}, {}, "journal.dbc"));
        const auto fileSize = [&] { return QFileInfo(folder.file("help.fpt")).size(); };
        QString typed;
        {
            auto t = Table::open(path, Table::Options{});
            QVERIFY(t);
            QVERIFY((*t)->append());
            for (int i = 0; i < 400; ++i) {
                typed += QChar(u'а' + i % 32);
                QVERIFY((*t)->setValue(u"nn", typed));
            }
            // One copy of the text in 64-byte blocks after the 512-byte header.
            QCOMPARE(fileSize(), 512 + (8 + 400 + 63) / 64 * 64);
            typed.chop(100);  // a shorter text stays in the blocks it had
            QVERIFY((*t)->setValue(u"nn", typed));
            QCOMPARE(fileSize(), 512 + (8 + 400 + 63) / 64 * 64);

            // A second record's text after the first: the first, grown past its blocks,
            // takes new ones; the second is not written over.
            QVERIFY((*t)->append());
            QVERIFY((*t)->setValue(u"nn", QStringLiteral("вторая")));
            (*t)->go(1);
            typed += QStringLiteral("ж").repeated(200);
            QVERIFY((*t)->setValue(u"nn", typed));
        }
        auto t = Table::open(path, Table::Options{});
        QVERIFY(t);
        (*t)->go(1);
        QCOMPARE((*t)->text(u"nn"), typed);
        (*t)->go(2);
        QCOMPARE((*t)->text(u"nn"), QStringLiteral("вторая"));
    }

    void hostileImagesAreRefused_data() {
        QTest::addColumn<QByteArray>("image");
        QTest::addColumn<quint32>("block");
        QByteArray head(512, '\0');
        head[3] = 9;
        head[7] = 64;
        // 512 + 8 + 56 bytes make nine whole blocks, matching the next free block 9, so only the
        // length field is wrong.
        QByteArray longLength = head + QByteArray::fromHex("00000001" "7fffffff") + QByteArray(56, 'x');
        QTest::newRow("length past the end") << longLength << quint32(8);
        QTest::newRow("block past the end") << head << quint32(1000000);
        QTest::newRow("block inside the header") << longLength << quint32(1);
        QTest::newRow("shorter than a header") << QByteArray(100, '\0') << quint32(8);
    }
    void hostileImagesAreRefused() {
        QFETCH(QByteArray, image);
        QFETCH(quint32, block);
        QVERIFY(!MemoFile::readFromImage(image, block).ok());
    }
};

QTEST_GUILESS_MAIN(MemoTest)
#include "test_memo.moc"
