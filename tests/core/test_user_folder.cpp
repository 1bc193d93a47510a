// The working folder a run from the desktop menu takes: the configured `workingFolder`,
// else "Журнал счетов-фактур" in the documents folder.
#include "settings/user_folder.h"

#include "support/temp_folder.h"

#include <QtTest>

// Checks how the working folder is chosen, one data row at a time. A row gives the bytes of a
// configuration file, the documents folder and the folder expected; the test body writes the file
// and passes both paths to settings::userWorkingFolder with /home/anna as the home folder. Each
// row runs in a temporary folder of its own, so no configuration carries over to the next.
class UserFolderTest : public QObject {
    Q_OBJECT

private Q_SLOTS:
    void folderFromTheConfiguration_data() {
        QTest::addColumn<QByteArray>("config");  // the file's bytes; "-" for no file
        QTest::addColumn<QString>("documents");
        QTest::addColumn<QString>("expected");
        const QString docs = QStringLiteral("/home/anna/Документы");
        const QString journal = QStringLiteral("/home/anna/Документы/Журнал счетов-фактур");
        QTest::newRow("no file") << QByteArray("-") << docs << journal;
        // With no documents folder the default name goes under the home folder instead.
        QTest::newRow("no documents folder") << QByteArray("-") << QString()
                                             << QStringLiteral("/home/anna/Журнал счетов-фактур");
        QTest::newRow("other keys only") << QByteArray("[main]\ncolour=green\n") << docs << journal;
        QTest::newRow("blank value") << QByteArray("workingFolder=   \n") << docs << journal;
        // Blanks around the key and the value are dropped, while the comma and the blank inside
        // the path stay part of it.
        QTest::newRow("absolute, with a comma and blanks")
            << QByteArray("# the office's folder\n  workingFolder = /srv/Бухгалтерия, 2027/журнал  \n") << docs
            << QStringLiteral("/srv/Бухгалтерия, 2027/журнал");
        QTest::newRow("from the home folder") << QByteArray("workingFolder=~/Счета\n") << docs
                                              << QStringLiteral("/home/anna/Счета");
        // Taken from the home folder and tidied: the step into Работа and back out vanishes, and
        // so does the last slash.
        QTest::newRow("relative") << QByteArray("workingFolder=Работа/../Счета/\n") << docs
                                  << QStringLiteral("/home/anna/Счета");
        // The carriage return must go with the line end, or the result would be "/b\r".
        QTest::newRow("the last line counts") << QByteArray("workingFolder=/a\r\nworkingFolder=/b\r\n") << docs
                                              << QStringLiteral("/b");
        // Neither line sets the folder: the key has to match whole, and a leading semicolon puts a
        // line out of use.
        QTest::newRow("a similar key") << QByteArray("workingFolders=/a\n;workingFolder=/b\n") << docs << journal;
    }

    void folderFromTheConfiguration() {
        QFETCH(QByteArray, config);
        QFETCH(QString, documents);
        QFETCH(QString, expected);
        testing_support::TempFolder folder;
        const QString file = folder.file(QStringLiteral("invoice-journal.conf"));
        if (config != "-") testing_support::writeFile(file, config);
        QCOMPARE(settings::userWorkingFolder(file, documents, QStringLiteral("/home/anna")), expected);
    }
};

QTEST_GUILESS_MAIN(UserFolderTest)
#include "test_user_folder.moc"
