// The binding of a field to a box or a grid column: a number read and shown in the
// locale's separators, a value too wide for its field refused whole with the caption in
// the message, a read-only binding that never writes, and a value stored through a
// function that shows nothing of what it stored.

#include "data/database.h"
#include "support/journal_database.h"
#include "support/temp_folder.h"
#include "widgets/binding.h"
#include "widgets/grid.h"

#include <QCryptographicHash>
#include <QLineEdit>
#include <QLocale>
#include <QSignalSpy>
#include <QValidator>
#include <QtTest>

#include <memory>

namespace {

// One invoice line with a quantity of 2 and the goods "Гвозди".
struct Line {
    Line() {
        database = testing_support::openDatabase(folder.path());
        scheta = database->table(u"scheta");
        testing_support::appendRecord(*scheta, {{QStringLiteral("kolvo"), data::Decimal(2000, 3)}, {QStringLiteral("tovar"), QStringLiteral("Гвозди")}});
    }
    data::Decimal kolvo() const { return scheta->record(1).number(u"kolvo"); }
    QString tovar() const { return scheta->record(1).text(u"tovar"); }

    testing_support::TempFolder folder;
    std::unique_ptr<data::Database> database;
    data::TableLease scheta;
};

const ui::FieldBinding kQuantity{.field = "kolvo", .caption = QStringLiteral("К-во"), .kind = ui::FieldKind::Number};

// A password-like column: shows nothing, stores the text's hash in the field.
ui::FieldBinding hashed(bool storeFails = false) {
    return {.field = "tovar",
            .caption = QStringLiteral("Пароль"),
            .storage = ui::Storage::Through,
            .show = [](const data::Record&) { return QString(); },
            .store = [storeFails](data::Table& table, const QString& text) {
                if (storeFails) return data::Status::failure(QStringLiteral("Хранилище отказало"));
                const QByteArray hash = QCryptographicHash::hash(text.toUtf8(), QCryptographicHash::Sha1).toHex();
                return table.setValue(u"tovar", QString::fromLatin1(hash));
            }};
}

class LocaleScope {
public:
    explicit LocaleScope(const QLocale& locale) { QLocale::setDefault(locale); }
    ~LocaleScope() { QLocale::setDefault(QLocale::system()); }
};

}  // namespace

class BindingTest : public QObject {
    Q_OBJECT
private Q_SLOTS:
    // A numeric column takes a point or a comma under either locale, shows the field's
    // decimals with the locale's separator, and its editor accepts only what can be a number.
    void numberColumnFollowsTheLocale_data() {
        QTest::addColumn<QString>("locale");
        QTest::addColumn<QString>("typed");
        QTest::addColumn<QString>("shown");
        QTest::newRow("ru_RU, comma") << "ru_RU" << "1,5" << "1,500";
        QTest::newRow("ru_RU, point") << "ru_RU" << "12.25" << "12,250";
        QTest::newRow("C, point") << "C" << "1.5" << "1.500";
        QTest::newRow("C, comma") << "C" << "-3,125" << "-3.125";
    }
    void numberColumnFollowsTheLocale() {
        QFETCH(QString, locale);
        QFETCH(QString, typed);
        QFETCH(QString, shown);
        const LocaleScope scope{QLocale(locale)};
        Line l;
        ui::GridModel model(l.scheta, {{kQuantity, {}}});
        QVERIFY(model.setData(model.index(0, 0), typed));
        QCOMPARE(model.index(0, 0).data().toString(), shown);
        QCOMPARE(ui::editText(kQuantity, l.scheta->record(1)), shown);

        QLineEdit edit;
        ui::prepareEditor(kQuantity, &edit, l.scheta.get(), ui::EditorPlace::Cell);
        QCOMPARE(edit.alignment() & Qt::AlignHorizontal_Mask, Qt::AlignRight);
        for (QString text : {typed, QStringLiteral("1 000,5")}) {
            int at = 0;
            QCOMPARE(edit.validator()->validate(text, at), QValidator::Acceptable);
        }
        for (QString text : {QStringLiteral("1a"), QStringLiteral("1,2,3")}) {
            int at = 0;
            QCOMPARE(edit.validator()->validate(text, at), QValidator::Invalid);
        }
    }

    // A figure wider than its field (16 places with 3 decimals: 11 digits before the
    // separator and a sign) writes nothing, in a cell and in a box alike; the error names
    // the caption and the separator of the locale, and the box shows the stored value again.
    void aTooWideValueIsRefusedWhole_data() {
        QTest::addColumn<QString>("locale");
        QTest::addColumn<QString>("typed");
        QTest::addColumn<QString>("separator");
        QTest::newRow("ru_RU") << "ru_RU" << "1234567890123,5" << "до запятой";
        QTest::newRow("C") << "C" << "1234567890123.5" << "до точки";
    }
    void aTooWideValueIsRefusedWhole() {
        QFETCH(QString, locale);
        QFETCH(QString, typed);
        QFETCH(QString, separator);
        const LocaleScope scope{QLocale(locale)};
        Line l;

        const ui::WriteBack direct = ui::writeBack(kQuantity, *l.scheta, typed);
        QCOMPARE(direct.kind, ui::WriteBack::Failed);
        QVERIFY2(direct.message.contains(QStringLiteral("«К-во»")) && direct.message.contains(separator) &&
                     direct.message.contains(QStringLiteral("не более 11 цифр")),
                 qPrintable(direct.message));
        QCOMPARE(l.kolvo(), data::Decimal(2000, 3));

        ui::GridModel model(l.scheta, {{kQuantity, {}}});
        QSignalSpy failed(&model, &ui::GridModel::writeFailed);
        QVERIFY(!model.setData(model.index(0, 0), typed));
        QCOMPARE(failed.size(), 1);
        QCOMPARE(failed.first().first().toString(), direct.message);
        QCOMPARE(l.kolvo(), data::Decimal(2000, 3));

        QWidget window;
        QStringList errors, notices;
        ui::BoxGroup boxes(&window, [&] { return l.scheta.get(); },
                           {[&](const QString& m) { notices << m; }, [&](const QString& m) { errors << m; }, {}});
        QLineEdit* box = boxes.add(kQuantity);
        boxes.readAll();
        const QString stored = box->text();
        box->setText(typed);
        box->setModified(true);
        boxes.writeAll();
        QCOMPARE(errors, QStringList{direct.message});
        QVERIFY(notices.isEmpty());
        QCOMPARE(box->text(), stored);
        QCOMPARE(l.kolvo(), data::Decimal(2000, 3));
    }

    // A text that is no number is refused with a notice naming the caption; nothing is
    // written.
    void aTextThatIsNoNumberIsRefused() {
        Line l;
        const ui::WriteBack refused = ui::writeBack(kQuantity, *l.scheta, QStringLiteral("1-2"));
        QCOMPARE(refused.kind, ui::WriteBack::Refused);
        QVERIFY2(refused.message.startsWith(QStringLiteral("Неверное число в поле «К-во»")), qPrintable(refused.message));
        QCOMPARE(l.kolvo(), data::Decimal(2000, 3));
    }

    // A read-only binding is shown but never written: its box cannot be typed into, its
    // cell cannot be edited, and a write-back leaves the field as it is.
    void aReadOnlyBindingNeverWrites() {
        Line l;
        ui::FieldBinding readOnly = kQuantity;
        readOnly.editable = false;
        QCOMPARE(ui::writeBack(readOnly, *l.scheta, QStringLiteral("7")).kind, ui::WriteBack::Unchanged);
        QCOMPARE(l.kolvo(), data::Decimal(2000, 3));

        QWidget window;
        QStringList messages;
        const auto tell = [&](const QString& m) { messages << m; };
        ui::BoxGroup boxes(&window, [&] { return l.scheta.get(); }, {tell, tell, {}});
        QLineEdit* box = boxes.add(readOnly);
        boxes.readAll();
        QVERIFY(box->isReadOnly());
        QCOMPARE(box->text(), QStringLiteral("2.000"));
        box->setText(QStringLiteral("7"));
        box->setModified(true);
        Q_EMIT box->editingFinished();
        QCOMPARE(l.kolvo(), data::Decimal(2000, 3));
        QVERIFY(messages.isEmpty());

        ui::GridModel model(l.scheta, {{readOnly, {}}});
        QVERIFY(!(model.flags(model.index(0, 0)) & Qt::ItemIsEditable));
        QVERIFY(!model.setData(model.index(0, 0), QStringLiteral("7")));
        QCOMPARE(l.kolvo(), data::Decimal(2000, 3));
    }

    // A value stored through a function: the field holds what the function made of the
    // text, the box and the cell show nothing of it; when the function fails nothing is
    // written and the error names the caption's value.
    void aValueStoredThroughAFunction() {
        Line l;
        const QString hash =
            QString::fromLatin1(QCryptographicHash::hash(QByteArrayLiteral("секрет"), QCryptographicHash::Sha1).toHex());
        const QString secret = QStringLiteral("секрет");

        QWidget window;
        QStringList errors;
        ui::BoxGroup boxes(&window, [&] { return l.scheta.get(); }, {{}, [&](const QString& m) { errors << m; }, {}});
        QLineEdit* box = boxes.add(hashed());
        box->setText(secret);
        box->setModified(true);
        Q_EMIT box->editingFinished();
        QVERIFY(errors.isEmpty());
        QCOMPARE(l.tovar(), hash);
        boxes.readAll();
        QCOMPARE(box->text(), QString());

        ui::GridModel model(l.scheta, {{hashed(), {}}});
        QCOMPARE(model.index(0, 0).data().toString(), QString());
        QVERIFY(model.setData(model.index(0, 0), QStringLiteral("другой")));
        QVERIFY(l.tovar() != hash && l.tovar().size() == hash.size());

        const QString before = l.tovar();
        const ui::WriteBack failed = ui::writeBack(hashed(true), *l.scheta, secret);
        QCOMPARE(failed.kind, ui::WriteBack::Failed);
        QCOMPARE(failed.message, QStringLiteral("Хранилище отказало"));
        QCOMPARE(l.tovar(), before);
    }

    // A value bound to no field (the excise box): read and shown again through its mask,
    // never written; a text that is no amount is refused and the box emptied.
    void aValueBoundToNoFieldIsOnlyShown() {
        Line l;
        const ui::FieldBinding excise{.caption = QStringLiteral("В т.ч. акциз"), .kind = ui::FieldKind::Money,
                                      .storage = ui::Storage::Never};
        QWidget window;
        QStringList notices;
        ui::BoxGroup boxes(&window, [&] { return l.scheta.get(); }, {[&](const QString& m) { notices << m; }, {}, {}});
        QLineEdit* box = boxes.add(excise, QStringLiteral("exciseBox"));
        box->setText(QStringLiteral("1234.5"));
        box->setModified(true);
        Q_EMIT box->editingFinished();
        QCOMPARE(box->text(), QStringLiteral("1 234.50"));
        boxes.readAll();  // keeps what it shows
        QCOMPARE(box->text(), QStringLiteral("1 234.50"));
        box->setText(QStringLiteral("12.345"));
        box->setModified(true);
        Q_EMIT box->editingFinished();
        QCOMPARE(box->text(), QString());
        QCOMPARE(notices.size(), 1);
        QVERIFY(notices.first().startsWith(QStringLiteral("Неверная сумма в поле «В т.ч. акциз»")));
        QCOMPARE(l.kolvo(), data::Decimal(2000, 3));
        QCOMPARE(l.tovar(), QStringLiteral("Гвозди"));
    }
};

QTEST_MAIN(BindingTest)
#include "test_binding.moc"
