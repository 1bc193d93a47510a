// The directory windows through the real windows, driven by a table of the windows: the
// search, the choice (button, double-click, Enter, nothing current), deletion answered both
// ways, the header orders, the seller and buyer sequences, the upkeep window, the
// supplements window that does not make its caller wait, and the service list's bar.
#include "app/main_window.h"
#include "app/startup.h"
#include "data/database.h"
#include "data/schema.h"
#include "directories/directory_choices.h"
#include "directories/directory_search.h"
#include "directories/directory_window.h"
#include "app/modal_helper.h"
#include "invoice/invoice_window.h"
#include "support/heard_messages.h"
#include "support/typing.h"
#include "support/journal_database.h"

#include <QAction>
#include <QApplication>
#include <QContextMenuEvent>
#include <QHeaderView>
#include <QLineEdit>
#include <QMenu>
#include <QPushButton>
#include <QStyle>
#include <QtTest>

#include <map>
#include <memory>
#include <vector>

using directories::DirectoryWindow;
using testing_support::Await;
using testing_support::whenShown;

using testing_support::typeText;

namespace {

struct Pair {
    const char* target;
    const char* source;
};

// What each choice writes, target from source, as the invoice expects it.
const std::vector<Pair> kSeller = {{"kpostav", "kod"}, {"postav", "namep"},   {"adpost", "adres"}, {"telpost", "telef"},
                                   {"innpost", "inn"}, {"kpppost", "kpp"},     {"dir", "dir"},       {"bux", "bux"},
                                   {"kpost", "knam"},  {"okpo1", "okpo"},      {"kgrusoot", "kod"},  {"grusoot", "namep"},
                                   {"adgrusoot", "adres"}};
const std::vector<Pair> kConsignor = {{"kgrusoot", "kod"}, {"grusoot", "namep"}, {"adgrusoot", "adres"}};
const std::vector<Pair> kBuyer = {{"kpokup", "kod"},     {"pokup", "namep"},    {"adpokup", "adres"}, {"telpokup", "telef"},
                                  {"innpokup", "inn"},   {"kpppokup", "kpp"},   {"kgrusopol", "kod"}, {"grusopol", "namep"},
                                  {"adgrusopol", "adres"}, {"okpo2", "okpo"}};
const std::vector<Pair> kConsignee = {{"kgrusopol", "kod"}, {"grusopol", "namep"}, {"adgrusopol", "adres"}};
const std::vector<Pair> kGoods = {{"kodtov", "kod"}, {"tovar", "namtovar"}, {"cena", "price"}};
const std::vector<Pair> kSupplement = {{"dopoln", "dopoln"}};

// A window of the table: its directory, the field its search compares, a text field the
// search must not look at, the order tag it searches in, whether it opens on the first
// record, and what its choice writes into which table (none: the upkeep window).
struct WindowCase {
    const char* name;
    const char* table;
    const char* searchField;
    const char* otherField;
    const char* searchOrder;
    const char* openingOrder;  // order 1 of the table in every window
    bool movesToFirst;
    const char* target;
    const std::vector<Pair>* pairs;
};

const std::vector<WindowCase>& windows() {
    static const std::vector<WindowCase> w = {
        {"post", "post", "namep", "knam", "NAMEP", "NAMEP", true, "regist", &kSeller},
        {"postq", "post", "namep", "knam", "NAMEP", "NAMEP", true, "regist", &kSeller},
        {"post2", "post", "namep", "knam", "NAMEP", "NAMEP", true, "regist", &kConsignor},
        {"post2q", "post", "namep", "knam", "NAMEP", "NAMEP", true, "regist", &kConsignor},
        {"post1", "post", "namep", "knam", "NAMEP", "NAMEP", true, nullptr, nullptr},
        {"post1q", "post", "namep", "knam", "NAMEP", "NAMEP", true, nullptr, nullptr},
        {"pol", "pol", "kname", "namep", "KNAME", "KNAME", true, "regist", &kBuyer},
        {"polq", "pol", "kname", "namep", "KNAME", "KNAME", true, "regist", &kBuyer},
        {"pol2", "pol", "kname", "namep", "KNAME", "KNAME", true, "regist", &kConsignee},
        {"pol2q", "pol", "kname", "namep", "KNAME", "KNAME", true, "regist", &kConsignee},
        {"tovq", "tovar", "namtovar", "kod", "NAMTOVAR", "NAMTOVAR", true, "scheta", &kGoods},
        {"dop", "dopol", "dopoln", "ndop", "DOPOLN", "NDOP", false, "regist", &kSupplement},
        {"dopq", "dopol", "dopoln", "ndop", "DOPOLN", "NDOP", false, "regist", &kSupplement},
    };
    return w;
}

const WindowCase& windowCase(const QByteArray& name) {
    for (const WindowCase& w : windows())
        if (name == w.name) return w;
    qFatal("no window case %s", name.constData());
}

void addWindowRows(bool choosingOnly) {
    QTest::addColumn<QByteArray>("window");
    for (const WindowCase& w : windows()) {
        if (choosingOnly && !w.pairs) continue;
        QTest::newRow(w.name) << QByteArray(w.name);
    }
}

// What every text field of the invoices and lines holds before a choice (short enough for
// the narrowest field).
const QString kMark = QStringLiteral("бы");

// A value for a field of a directory record labelled `label`, short enough for every width.
QString valueOf(const QString& label, const QString& field) { return label + QLatin1Char(':') + field.left(4); }
QString valueOf(const QString& label, const char* field) { return valueOf(label, QString::fromLatin1(field)); }

// The tests' folders lie in memory where the system has such a folder: the store syncs
// its files when it creates and closes them, and these tests open and close many.
QString tempRoot() {
    const QString shm = QStringLiteral("/dev/shm");
    return QFileInfo(shm).isDir() && QFileInfo(shm).isWritable() ? shm + QStringLiteral("/directories-XXXXXX")
                                                                  : QDir::tempPath() + QStringLiteral("/directories-XXXXXX");
}

// A new database is made once and copied for each test.
void copyFreshDatabase(const QString& to) {
    static QTemporaryDir made(tempRoot());
    static const bool ok = [] {
        auto db = data::Database::open(made.path());
        return db.ok() && (*db)->closeAllTables().ok();
    }();
    if (!ok) qFatal("no database made");
    for (const QFileInfo& file : QDir(made.path()).entryInfoList(QDir::Files))
        if (!QFile::copy(file.filePath(), to + QLatin1Char('/') + file.fileName())) qFatal("copy %s", qPrintable(file.fileName()));
}

class Fixture {
public:
    Fixture() {
        copyFreshDatabase(folder.path());
        // Each write handed to the system, not synced: the tests write many fields.
        data::Database::Options options;
        options.durability = data::Durability::Flush;
        state.session.database = testing_support::openDatabase(folder.path(), options);
        state.session.workingFolder = folder.path();
        regist = state.session.database->table(u"regist");
        scheta = state.session.database->table(u"scheta");
        // Two invoices with a line each; the first is current. Every text field holds a
        // mark that a choice must leave alone unless it writes the field.
        for (int n : {1, 2}) {
            check(regist->append());
            check(regist->setValue(u"nomer", n));
            for (const data::Field& f : regist->fields())
                if (f.type == 'C') check(regist->setValue(f.name, kMark));
            check(scheta->append());
            for (const data::Field& f : scheta->fields())
                if (f.type == 'C') check(scheta->setValue(f.name, kMark));
            check(scheta->setValues({{QStringLiteral("schfakt"), n},
                                     {QStringLiteral("kolvo"), QStringLiteral("3")}, {QStringLiteral("cena"), QStringLiteral("9.99")},
                                     {QStringLiteral("stoim"), QStringLiteral("29.97")}}));
        }
        regist->go(1);
        scheta->go(1);
    }
    static void check(const data::Status& s) {
        if (!s.ok()) qFatal("%s", qPrintable(s.message()));
    }

    data::TableLease table(const char* name) { return state.session.database->table(QString::fromLatin1(name)); }

    // Appends a directory record whose text fields read valueOf(label, field), with
    // `searchValue` in the search field; returns its position.
    std::uint32_t addRecord(const WindowCase& w, const QString& label, const QString& searchValue, const QString& price = {}) {
        data::TableLease t = table(w.table);
        check(t->append());
        for (const data::Field& f : t->fields())
            if (f.type == 'C') check(t->setValue(f.name, valueOf(label, f.name)));
        check(t->setValue(QLatin1String(w.searchField), searchValue));
        if (t->fieldIndex(u"price") >= 0) check(t->setValue(u"price", price.isEmpty() ? QStringLiteral("1.50") : price));
        return t->position();
    }

    std::unique_ptr<DirectoryWindow> open(const char* name) {
        auto w = std::make_unique<DirectoryWindow>(state, directories::directoryDescription(name));
        w->show();
        if (!QTest::qWaitForWindowExposed(w.get())) qWarning("window not exposed");
        return w;
    }

    struct Folder {
        QTemporaryDir dir{tempRoot()};
        QString path() const { return dir.path(); }
    } folder;
    AppState state;
    data::TableLease regist;
    data::TableLease scheta;
    ui::Answer answer = ui::Answer::No;
    QStringList questions;
    std::vector<ui::Answer> defaults;
    std::vector<std::pair<QString, int>> notices;
    QStringList errors;
    // Last: it stops listening before what it fills goes.
    testing_support::HeardMessages heard{[this](const QString& text, int ms) { notices.emplace_back(text, ms); },
                                         [this](const QString& text, const QString&, ui::Answer defaultAnswer) {
                                             questions.push_back(text);
                                             defaults.push_back(defaultAnswer);
                                             return answer;
                                         },
                                         [this](const QString& message) { errors.push_back(message); }};
};

// The row of a storage position in the window's grid.
int rowOf(DirectoryWindow& w, std::uint32_t position) {
    for (int row = 0; row < w.grid()->model()->rowCount(); ++row)
        if (w.grid()->gridModel()->positionAt(row) == position) return row;
    return -1;
}

QPoint cellCentre(DirectoryWindow& w, int row, int column = 0) {
    w.grid()->scrollTo(w.grid()->model()->index(row, column));
    return w.grid()->visualRect(w.grid()->model()->index(row, column)).center();
}

// The grid's current row shows the table's current record, or no row is current at the end.
bool gridFollowsCursor(DirectoryWindow& w) {
    const data::TableLease t = w.table();
    const QModelIndex current = w.grid()->currentIndex();
    if (t->atEnd()) return !current.isValid();
    return current.isValid() && w.grid()->gridModel()->positionAt(current.row()) == t->position();
}

void searchFor(DirectoryWindow& w, const QString& text) {
    w.searchBox()->clear();
    typeText(w.searchBox(), text);
    QTest::mouseClick(w.searchButton(), Qt::LeftButton);
}

// The target fields of a choice: as the source record has them (or empty), and every
// other text field of the target as it was.
void verifyChoice(Fixture& f, const WindowCase& w, const QString& label, bool empty, bool othersAsBefore = true) {
    data::TableLease target = f.table(w.target);
    std::map<QString, QString> expected;
    for (const Pair& p : *w.pairs) {
        QString value;
        if (!empty) value = QLatin1String(p.source) == QLatin1String(w.searchField) ? QString() : valueOf(label, p.source);
        expected[QLatin1String(p.target)] = value;
    }
    for (const data::Field& field : target->fields()) {
        const QString name = field.name;
        const auto it = expected.find(name);
        if (name == QLatin1String("cena")) {
            QCOMPARE(target->number(u"cena").toQString(), empty ? QStringLiteral("0.00") : QStringLiteral("1.50"));
        } else if (field.type != 'C') {
            continue;
        } else if (it == expected.end()) {
            if (othersAsBefore) QVERIFY2(target->text(name) == kMark, qPrintable(name));
        } else if (!it->second.isNull() || empty) {
            QVERIFY2(target->text(name).trimmed() == it->second, qPrintable(name + QLatin1String(": ") + target->text(name)));
        }
    }
}

}  // namespace

class DirectoryWindowsTest : public QObject {
    Q_OBJECT

private Q_SLOTS:
    void search_data() { addWindowRows(false); }
    void search() {
        QFETCH(QByteArray, window);
        const WindowCase& c = windowCase(window);
        Fixture f;
        const std::uint32_t padded = f.addRecord(c, QStringLiteral("A"), QStringLiteral("   Альфа"));
        const std::uint32_t lower = f.addRecord(c, QStringLiteral("B"), QStringLiteral("альфа-2"));
        f.addRecord(c, QStringLiteral("C"), QStringLiteral("Ал"));
        const std::uint32_t empty = f.addRecord(c, QStringLiteral("D"), QString());
        // Two names alike in their first eight letters (more than the order's keys hold).
        const std::uint32_t first = f.addRecord(c, QStringLiteral("E"), QStringLiteral("Поставщик Один"));
        const std::uint32_t second = f.addRecord(c, QStringLiteral("F"), QStringLiteral("Поставщик Два"));
        // The field the search does not compare holds the text looked for.
        f.table(c.table)->go(empty);
        Fixture::check(f.table(c.table)->setValue(QLatin1String(c.otherField), QStringLiteral("Гамма")));
        f.table(c.table)->go(lower);
        auto w = f.open(c.name);

        const struct {
            QString text;
            std::uint32_t found;  // 0: nothing
        } cases[] = {
            {QStringLiteral("Аль"), padded},          // leading blanks of the field do not count
            {QStringLiteral("  альф "), lower},       // nor those of the box; letter case does
            {QStringLiteral("АЛЬ"), 0},
            {QStringLiteral("Алф"), 0},
            {QStringLiteral("Альфа-длиннее"), 0},     // a field shorter than the text
            {QStringLiteral("Гамма"), 0},             // the other field is not searched
            {QStringLiteral("Поставщик Один"), first},  // past the eighth letter the whole text counts
            {QStringLiteral("Поставщик Д"), second},
            {QStringLiteral("Поставщик Т"), 0},
            {QString(), empty},                       // the first record in the search order
        };
        for (const auto& s : cases) {
            f.notices.clear();
            searchFor(*w, s.text);
            const QString text = directories::searchText(s.text);
            const auto& vv = c.table == QByteArray("pol") ? f.state.searches.vvpol : c.table == QByteArray("tovar") ? f.state.searches.vvtov : f.state.searches.vvpost;
            const int nzn = c.table == QByteArray("pol") ? f.state.searches.nznpol : c.table == QByteArray("tovar") ? f.state.searches.nzntov : f.state.searches.nznpost;
            QCOMPARE(vv, text);
            QCOMPARE(nzn, int(text.size()));
            QCOMPARE(f.table(c.table)->orderTag(), QString::fromLatin1(c.searchOrder));
            QVERIFY2(f.table(c.table)->position() == s.found, qPrintable(s.text));
            QVERIFY(gridFollowsCursor(*w));
            QVERIFY(w->grid()->hasFocus());
            if (s.found) {
                QVERIFY(f.notices.empty());
            } else {
                QCOMPARE(f.notices.size(), std::size_t(1));
                QCOMPARE(f.notices[0].first, QStringLiteral("Нету тут такого"));
                QCOMPARE(f.notices[0].second, 1000);
                QVERIFY(w->isVisible());
            }
        }
        // Enter in the box searches as the button does.
        w->searchBox()->clear();
        typeText(w->searchBox(), QStringLiteral("альф"));
        QTest::keyClick(w->searchBox(), Qt::Key_Return);
        QCOMPARE(f.table(c.table)->position(), lower);
        // Typing alone searches nothing.
        f.table(c.table)->go(padded);
        typeText(w->searchBox(), QStringLiteral("альф"));
        QCOMPARE(f.table(c.table)->position(), padded);
        QVERIFY(f.errors.empty());
    }

    void opening_data() { addWindowRows(false); }
    void opening() {
        QFETCH(QByteArray, window);
        const WindowCase& c = windowCase(window);
        Fixture f;
        f.addRecord(c, QStringLiteral("B"), QStringLiteral("Бета"));
        const std::uint32_t second = f.addRecord(c, QStringLiteral("A"), QStringLiteral("Альфа"));
        f.state.searches.vvpost = f.state.searches.vvpol = f.state.searches.vvtov = QStringLiteral("старое");
        data::TableLease t = f.table(c.table);
        t->setOrder(0);
        t->go(1);
        auto w = f.open(c.name);
        const QString opening = QString::fromLatin1(c.openingOrder);
        QCOMPARE(t->orderTag(), opening);
        // Opens on the first record of the order, or stays where the table stood.
        QCOMPARE(t->position(), c.movesToFirst && opening == t->orderTag() && opening != QLatin1String("NDOP") ? second : 1u);
        QVERIFY(gridFollowsCursor(*w));
        QVERIFY(w->searchBox()->text().isEmpty());
        // The focus starts in the search box: keys typed at once go there and into no record.
        QTRY_VERIFY(w->searchBox()->hasFocus());
        const std::uint32_t current = t->position();
        const auto bytes = [t, current] {
            std::string all;
            for (int i = 0; i < int(t->fields().size()); ++i) all += t->record(current).raw(i);
            return all;
        };
        const std::string before = bytes();
        QTest::keyClicks(QApplication::focusWidget(), "Alf");
        QCOMPARE(w->searchBox()->text(), QStringLiteral("Alf"));
        QCOMPARE(t->position(), current);
        QCOMPARE(bytes(), before);
        QTest::keyClick(w->searchBox(), Qt::Key_Backspace);
        QTest::keyClick(w->searchBox(), Qt::Key_Backspace);
        QTest::keyClick(w->searchBox(), Qt::Key_Backspace);
        QVERIFY((c.table == QByteArray("pol") ? f.state.searches.vvpol : c.table == QByteArray("tovar") ? f.state.searches.vvtov : f.state.searches.vvpost).isEmpty());
        QCOMPARE(w->isModal(), c.table != QByteArray("dopol"));
        QCOMPARE(w->chooseButton() != nullptr, c.pairs != nullptr);
        QCOMPARE(w->exitButton() != nullptr, c.pairs == nullptr);
        QCOMPARE(w->addButton()->text(), QStringLiteral("Добавить пункт"));
        QCOMPARE(w->deleteButton()->text(), QStringLiteral("Удалить пункт"));
        if (w->chooseButton()) QCOMPARE(w->chooseButton()->text(), QStringLiteral("Ввод"));
        // The current record's row, and it alone, stands out in the selection colours; the
        // others are black on white.
        const auto highlightedRows = [window = w.get()] {
            QList<int> rows;
            const QAbstractItemModel* model = window->grid()->model();
            for (int row = 0; row < model->rowCount(); ++row) {
                const QColor background = model->index(row, 1).data(Qt::BackgroundRole).value<QBrush>().color();
                const QColor text = model->index(row, 1).data(Qt::ForegroundRole).value<QBrush>().color();
                if (background == QColor(Qt::white)) {
                    if (text != QColor(Qt::black)) return QList<int>{-1};
                    continue;
                }
                if (background != window->palette().color(QPalette::Active, QPalette::Highlight) ||
                    text != window->palette().color(QPalette::Active, QPalette::HighlightedText))
                    return QList<int>{-2};
                rows << row;
            }
            return rows;
        };
        QCOMPARE(highlightedRows(), QList<int>{t->rowOf(t->position())});
        QAbstractItemModelTester tester(w->grid()->model(), QAbstractItemModelTester::FailureReportingMode::QtTest);
        // Two adds, the second by the keyboard alone (Tab from the grid, Space): two
        // empty records, the last one current.
        const int rows = w->grid()->model()->rowCount();
        QTest::mouseClick(w->addButton(), Qt::LeftButton);
        QTRY_VERIFY(w->grid()->hasFocus());
        QTest::keyClick(w->grid(), Qt::Key_Tab);
        QVERIFY(w->addButton()->hasFocus());
        QTest::keyClick(w->addButton(), Qt::Key_Space);
        QCOMPARE(w->grid()->model()->rowCount(), rows + 2);
        QCOMPARE(t->position(), t->recordCount());
        QCOMPARE(highlightedRows(), QList<int>{t->rowOf(t->position())});
        QVERIFY(t->text(QLatin1String(c.searchField)).isEmpty());
        QVERIFY(gridFollowsCursor(*w));
        QVERIFY(w->grid()->hasFocus());
    }

    // The captions, the columns and where the edit shortcut menu is missing.
    void screens_data() {
        QTest::addColumn<QByteArray>("window");
        QTest::addColumn<QString>("caption");
        QTest::addColumn<QStringList>("fields");
        QTest::addColumn<QString>("searchCaption");
        QTest::addColumn<QStringList>("noEditMenu");
        QTest::addColumn<bool>("searchBoxMenu");
        const QStringList post = {"kod", "namep", "knam", "nambank", "schet", "korschet", "adres", "bik",
                                  "inn", "kpp", "okpo", "okonh", "telef", "dir", "bux"};
        QStringList post2 = post, post1 = post;
        post2.removeAll("knam");
        post2.removeAll("dir");
        post2.removeAll("bux");
        post1.removeAll("knam");
        const QStringList pol = {"kod", "namep", "kname", "nambank", "schet", "korschet", "adres",
                                 "bik", "inn",   "kpp",   "okpo",    "okonh", "telef"};
        const QString suppliers = QStringLiteral("Справочник поставщиков");
        const QString buyers = QStringLiteral("Справочник получателей");
        for (const char* name : {"post", "postq"})
            QTest::newRow(name) << QByteArray(name) << suppliers << post << QStringLiteral("Поиск по наименованию") << QStringList{"knam"} << false;
        for (const char* name : {"post2", "post2q"})
            QTest::newRow(name) << QByteArray(name) << suppliers << post2 << QStringLiteral("Поиск по наименованию") << QStringList{} << true;
        for (const char* name : {"post1", "post1q"})
            QTest::newRow(name) << QByteArray(name) << suppliers << post1 << QStringLiteral("Поиск по наименованию") << QStringList{"dir", "bux"} << true;
        for (const char* name : {"pol", "polq"})
            QTest::newRow(name) << QByteArray(name) << buyers << pol << QStringLiteral("Поиск по кр. наименованию") << QStringList{} << false;
        for (const char* name : {"pol2", "pol2q"})
            QTest::newRow(name) << QByteArray(name) << buyers << pol << QStringLiteral("Поиск по кр. наименованию") << QStringList{} << true;
        QTest::newRow("tovq") << QByteArray("tovq") << QStringLiteral("Справочник товаров") << QStringList{"kod", "namtovar", "price"}
                              << QStringLiteral("Поиск по наименованию") << QStringList{} << true;
        for (const char* name : {"dop", "dopq"})
            QTest::newRow(name) << QByteArray(name) << QStringLiteral("Справочник дополнений") << QStringList{"ndop", "dopoln"}
                                << QStringLiteral("Поиск по дополнению") << QStringList{} << true;
    }
    void screens() {
        QFETCH(QByteArray, window);
        QFETCH(QString, caption);
        QFETCH(QStringList, fields);
        QFETCH(QString, searchCaption);
        QFETCH(QStringList, noEditMenu);
        QFETCH(bool, searchBoxMenu);
        Fixture f;
        auto w = f.open(window.constData());
        QCOMPARE(w->objectName(), QString::fromLatin1(window));
        QCOMPARE(w->windowTitle(), caption);
        QCOMPARE(w->searchButton()->text(), searchCaption);
        const ui::GridModel* model = w->grid()->gridModel();
        QStringList shown, withoutMenu;
        for (int c = 0; c < model->columnCount(); ++c) {
            shown << QLatin1String(model->column(c).field);
            if (!model->column(c).editMenu) withoutMenu << QLatin1String(model->column(c).field);
            QVERIFY(model->column(c).editable);
        }
        QCOMPARE(shown, fields);
        QCOMPARE(withoutMenu, noEditMenu);
        QCOMPARE(w->searchBox()->contextMenuPolicy() != Qt::NoContextMenu, searchBoxMenu);
    }

    // At the program's font the account numbers and the codes of a supplier or a buyer show
    // whole in their columns, every digit their fields hold, in both layouts.
    void codesShowWhole_data() {
        QTest::addColumn<QByteArray>("window");
        for (const char* name : {"post", "postq", "post1", "post1q", "post2", "post2q", "pol", "polq", "pol2", "pol2q"})
            QTest::newRow(name) << QByteArray(name);
    }
    void codesShowWhole() {
        QFETCH(QByteArray, window);
        const QFont desktop = QApplication::font();
        QApplication::setFont(app::programFont());
        const auto restore = qScopeGuard([desktop] { QApplication::setFont(desktop); });
        Fixture f;
        const WindowCase& c = windowCase(window);
        const std::map<QString, QString> codes = {
            {QStringLiteral("schet"), QStringLiteral("40702810900000012345")},
            {QStringLiteral("korschet"), QStringLiteral("30101810400000000225")},
            {QStringLiteral("bik"), QStringLiteral("044525225")},
            {QStringLiteral("inn"), QStringLiteral("770123456789")},
            {QStringLiteral("kpp"), QStringLiteral("770101001")},
            {QStringLiteral("okpo"), QStringLiteral("0012345678")},
            {QStringLiteral("okonh"), QStringLiteral("7110000000")}};
        f.addRecord(c, QStringLiteral("а"), QStringLiteral("Альфа"));
        data::TableLease t = f.table(c.table);
        for (const auto& [field, value] : codes) Fixture::check(t->setValue(field, value));
        auto w = f.open(window.constData());
        ui::GridView* grid = w->grid();
        const ui::GridModel* model = grid->gridModel();
        // The room the item view gives a cell's text: the cell less a margin on each side.
        const int margin = grid->style()->pixelMetric(QStyle::PM_FocusFrameHMargin, nullptr, grid) + 1;
        for (const auto& [field, value] : codes) {
            const int column = model->columnOf(field.toLatin1().constData());
            QVERIFY2(column >= 0, qPrintable(field));
            const QModelIndex cell = model->index(0, column);
            QCOMPARE(cell.data().toString().trimmed(), value);
            const int room = grid->columnWidth(column) - 2 * margin;
            QVERIFY2(grid->fontMetrics().elidedText(value, Qt::ElideRight, room) == value,
                     qPrintable(QStringLiteral("%1: %2 px in %3 px").arg(field).arg(grid->fontMetrics().horizontalAdvance(value)).arg(room)));
        }
    }

    void choice_data() {
        QTest::addColumn<QByteArray>("window");
        QTest::addColumn<QString>("how");
        for (const WindowCase& w : windows()) {
            if (!w.pairs) continue;
            for (const char* how : {"button", "double-click", "enter", "nothing current"})
                QTest::newRow(qPrintable(QStringLiteral("%1 %2").arg(QLatin1String(w.name), QLatin1String(how))))
                    << QByteArray(w.name) << QString::fromLatin1(how);
        }
    }
    void choice() {
        QFETCH(QByteArray, window);
        QFETCH(QString, how);
        const WindowCase& c = windowCase(window);
        Fixture f;
        const std::uint32_t a = f.addRecord(c, QStringLiteral("A"), QStringLiteral("Альфа"));
        const std::uint32_t b = f.addRecord(c, QStringLiteral("B"), QStringLiteral("Бета"));
        f.addRecord(c, QStringLiteral("C"), QStringLiteral("Вега"));
        data::TableLease t = f.table(c.table);
        t->go(a);
        auto w = f.open(c.name);
        // Writes go to the invoice (or line) current now: the second one.
        f.table(c.target)->go(2);
        QString label;
        bool empty = false;
        if (how == QLatin1String("button")) {
            QCOMPARE(t->position(), a);
            label = QStringLiteral("A");
            QTest::mouseClick(w->chooseButton(), Qt::LeftButton);
        } else if (how == QLatin1String("double-click")) {
            QCOMPARE(t->position(), a);
            const int row = rowOf(*w, b);
            QVERIFY(row >= 0);
            label = QStringLiteral("B");
            const QPoint cell = cellCentre(*w, row, w->grid()->model()->columnCount() - 1);
            QTest::mouseClick(w->grid()->viewport(), Qt::LeftButton, {}, cell);
            QTest::mouseDClick(w->grid()->viewport(), Qt::LeftButton, {}, cell);
        } else if (how == QLatin1String("enter")) {
            // The keyboard alone: down one row, Enter.
            w->grid()->setFocus();
            QTest::keyClick(w->grid(), Qt::Key_Down);
            QCOMPARE(t->position(), b);
            label = QStringLiteral("B");
            QTest::keyClick(w->grid(), Qt::Key_Return);
        } else {
            searchFor(*w, QStringLiteral("Нет такого"));
            QVERIFY(t->atEnd());
            empty = true;
            QTest::mouseClick(w->chooseButton(), Qt::LeftButton);
        }
        QVERIFY(!w->isVisible());
        QVERIFY(f.errors.empty());
        verifyChoice(f, c, label, empty);
        const data::TableLease target = f.table(c.target);
        const QString searched = empty ? QString() : label == QLatin1String("A") ? QStringLiteral("Альфа") : QStringLiteral("Бета");
        for (const Pair& p : *c.pairs)
            if (QLatin1String(p.source) == QLatin1String(c.searchField)) QCOMPARE(target->text(QLatin1String(p.target)), searched);
        if (c.target == QByteArray("scheta")) {
            // Goods change code, name and price, never the cost.
            QCOMPARE(target->number(u"stoim").toQString(), QStringLiteral("29.97"));
            QCOMPARE(target->number(u"kolvo").toQString(), QStringLiteral("3.000"));
        }
        // The first invoice and line are untouched.
        f.regist->go(1);
        f.scheta->go(1);
        for (const Pair& p : *c.pairs)
            if (QLatin1String(p.target) != QLatin1String("cena")) QCOMPARE(f.table(c.target)->text(QLatin1String(p.target)), kMark);
    }

    void deletion_data() { addWindowRows(false); }
    void deletion() {
        QFETCH(QByteArray, window);
        const WindowCase& c = windowCase(window);
        Fixture f;
        std::vector<std::uint32_t> r;
        for (const char* name : {"А1", "Б2", "В3", "Г4"}) r.push_back(f.addRecord(c, QString::fromUtf8(name), QString::fromUtf8(name)));
        data::TableLease t = f.table(c.table);
        t->go(r[0]);
        auto w = f.open(c.name);
        // dop opens in code order, the others in the order of the search field: both list
        // the records as appended.
        QCOMPARE(rowOf(*w, r[3]), 3);
        const struct {
            std::uint32_t on;  // 0: no current record
            ui::Answer answer;
            std::uint32_t deleted;  // 0: nothing
            std::uint32_t after;
        } steps[] = {
            {r[1], ui::Answer::No, 0, r[2]},      // the middle row, No: one row down
            {r[2], ui::Answer::Yes, r[2], r[3]},  // the middle row, Yes
            {r[3], ui::Answer::No, 0, r[3]},      // the last row, No: stays
            {r[3], ui::Answer::Yes, r[3], r[1]},  // the last row, Yes: the new last
            {0, ui::Answer::Yes, 0, r[1]},        // nothing current: nothing deleted, the last
        };
        std::uint32_t visible = 4;
        for (const auto& s : steps) {
            if (s.on) {
                QTest::mouseClick(w->grid()->viewport(), Qt::LeftButton, {}, cellCentre(*w, rowOf(*w, s.on)));
            } else {
                searchFor(*w, QStringLiteral("нет"));
            }
            QCOMPARE(t->position(), s.on);
            f.answer = s.answer;
            f.questions.clear();
            QTest::mouseClick(w->deleteButton(), Qt::LeftButton);
            QCOMPARE(f.questions, QStringList{QStringLiteral("Удалить эту запись?")});
            QCOMPARE(f.defaults.back(), ui::Answer::No);
            if (s.deleted) {
                --visible;
                QVERIFY(t->record(s.deleted).isDeleted());
                QCOMPARE(rowOf(*w, s.deleted), -1);
            }
            QCOMPARE(std::uint32_t(w->grid()->model()->rowCount()), visible);
            QCOMPARE(t->position(), s.after);
            QVERIFY(gridFollowsCursor(*w));
            QVERIFY(w->grid()->hasFocus());
        }
        // The last two go: an empty grid.
        f.answer = ui::Answer::Yes;
        QTest::mouseClick(w->deleteButton(), Qt::LeftButton);
        QTest::mouseClick(w->deleteButton(), Qt::LeftButton);
        QCOMPARE(w->grid()->model()->rowCount(), 0);
        QVERIFY(t->atEnd());
        QVERIFY(f.errors.empty());
    }

    void headers_data() {
        QTest::addColumn<QByteArray>("window");
        QTest::addColumn<QString>("caption");
        QTest::addColumn<bool>("right");
        QTest::addColumn<QString>("order");  // empty: the order is not changed
        const struct {
            const char* window;
            const char* caption;
            const char* left;
            const char* right;
        } rows[] = {
            {"post", "Наименование поставщика", "NAMEP", "NAMEP"},
            {"post", "Код", "", ""},
            {"post1q", "Наименование поставщика", "NAMEP", "NAMEP"},
            {"post2", "Наименование поставщика", "NAMEP", "NAMEP"},
            {"pol", "Краткое наим. получ.", "KNAME", "KNAME"},
            {"pol", "Наименование получателя", "NAMEP", ""},
            {"polq", "Наименование получателя", "NAMEP", ""},
            {"pol2", "Краткое наим. получ.", "KNAME", "KNAME"},
            {"pol2", "Наименование получателя", "", ""},
            {"pol2q", "Наименование получателя", "", ""},
            {"tovq", "Код товара", "KOD", "KOD"},
            {"tovq", "Наименование товара", "NAMTOVAR", "NAMTOVAR"},
            {"tovq", "Цена товара", "KOD", "KOD"},
            {"dop", "Код дополнения", "NDOP", "NDOP"},
            {"dop", "Дополнение", "DOPOLN", "DOPOLN"},
            {"dopq", "Дополнение", "DOPOLN", "DOPOLN"},
        };
        for (const auto& r : rows) {
            const QString caption = QString::fromUtf8(r.caption);
            QTest::newRow(qPrintable(QStringLiteral("%1 %2 left").arg(QLatin1String(r.window), caption)))
                << QByteArray(r.window) << caption << false << QString::fromLatin1(r.left);
            QTest::newRow(qPrintable(QStringLiteral("%1 %2 right").arg(QLatin1String(r.window), caption)))
                << QByteArray(r.window) << caption << true << QString::fromLatin1(r.right);
        }
    }
    void headers() {
        QFETCH(QByteArray, window);
        QFETCH(QString, caption);
        QFETCH(bool, right);
        QFETCH(QString, order);
        const WindowCase& c = windowCase(window);
        Fixture f;
        // Search field and code run in opposite directions, so every order lists them differently.
        const std::uint32_t a = f.addRecord(c, QStringLiteral("B"), QStringLiteral("Альфа"));
        f.addRecord(c, QStringLiteral("A"), QStringLiteral("Бета"));
        const std::uint32_t middle = f.addRecord(c, QStringLiteral("C"), QStringLiteral("Вега"));
        data::TableLease t = f.table(c.table);
        if (t->fieldIndex(u"price") >= 0) {
            t->go(a);
            Fixture::check(t->setValue(u"price", QStringLiteral("99.00")));
        }
        auto w = f.open(c.name);
        // From storage order, on the last record.
        t->setOrder(0);
        t->go(middle);
        const ui::GridModel* model = w->grid()->gridModel();
        int column = -1;
        for (int i = 0; i < model->columnCount(); ++i)
            if (model->column(i).caption == caption) column = i;
        QVERIFY(column >= 0);
        QHeaderView* header = w->grid()->horizontalHeader();
        w->grid()->scrollTo(model->index(0, column));
        testing_support::clickHeaderSection(header, column, right);
        QCOMPARE(t->orderTag(), order);
        QCOMPARE(t->position(), middle);  // the current record stays
        QCoreApplication::processEvents();
        QVERIFY(gridFollowsCursor(*w));
        if (!order.isEmpty()) {
            // The grid lists the records in the new order.
            for (int row = 0; row < model->rowCount(); ++row) QCOMPARE(model->positionAt(row), t->visibleAt(row));
            QCOMPARE(rowOf(*w, t->orderPositions(t->order()).front()), 0);
        }
    }

    // With no invoice (or line) current the choice writes nowhere and says so; with the
    // invoice table closed as well.
    void choiceWithoutInvoice() {
        Fixture f;
        const WindowCase& seller = windowCase("post");
        f.addRecord(seller, QStringLiteral("A"), QStringLiteral("Альфа"));
        f.regist->go(0);
        auto w = f.open("post");
        QTest::mouseClick(w->chooseButton(), Qt::LeftButton);
        QCOMPARE(f.errors, QStringList{QStringLiteral("Нет текущего счета-фактуры: выбор никуда не записан.")});
        QVERIFY(!w->isVisible());
        for (std::uint32_t p : {1u, 2u}) QCOMPARE(f.regist->record(p).text(u"postav"), kMark);

        f.errors.clear();
        f.scheta->go(0);
        f.addRecord(windowCase("tovq"), QStringLiteral("T"), QStringLiteral("Товар"));
        auto goods = f.open("tovq");
        QTest::mouseClick(goods->chooseButton(), Qt::LeftButton);
        QCOMPARE(f.errors, QStringList{QStringLiteral("Нет текущей строки счета-фактуры: выбор никуда не записан.")});
        for (std::uint32_t p : {1u, 2u}) QCOMPARE(f.scheta->record(p).text(u"tovar"), kMark);

        f.errors.clear();
        f.regist.reset();
        Fixture::check(f.state.session.database->closeTable(u"regist"));
        auto buyer = f.open("pol");
        QTest::mouseClick(buyer->chooseButton(), Qt::LeftButton);
        QCOMPARE(f.errors, QStringList{QStringLiteral("Счет-фактура не открыт: выбор никуда не записан.")});
        QVERIFY(!f.state.session.database->isOpen(u"regist"));
    }

    // Seller, then consignor: the consignor changes alone; seller again: the consignor is
    // the seller's firm. The buyer and consignee in the wide layout, the same way.
    void sequences_data() {
        QTest::addColumn<bool>("buyers");
        QTest::addColumn<bool>("wide");
        QTest::newRow("seller, consignor") << false << false;
        QTest::newRow("seller, consignor, wide") << false << true;
        QTest::newRow("buyer, consignee") << true << false;
        QTest::newRow("buyer, consignee, wide") << true << true;
    }
    void sequences() {
        QFETCH(bool, buyers);
        QFETCH(bool, wide);
        const WindowCase& whole = windowCase(buyers ? "pol" : "post");
        const WindowCase& part = windowCase(buyers ? "pol2" : "post2");
        Fixture f;
        const std::uint32_t a = f.addRecord(whole, QStringLiteral("A"), QStringLiteral("Альфа"));
        const std::uint32_t b = f.addRecord(whole, QStringLiteral("B"), QStringLiteral("Бета"));
        const ui::ScreenLayout invoiceLayout{wide ? ui::LayoutKind::Wide : ui::LayoutKind::Normal, wide ? "schfakq" : "schfak", {}, 4};
        QStringList opened;
        // Chooses the record at `position` in the directory window once it is shown.
        const auto chooseIn = [&](std::uint32_t position) {
            whenShown(Await::ModalDialog, [&opened, position](QWidget* shown) {
                auto* w = qobject_cast<DirectoryWindow*>(shown);
                if (!w) return;
                opened << w->objectName();
                w->table()->go(position);
                w->choose();
            });
        };
        chooseIn(a);
        (buyers ? directories::openBuyerChoice : directories::openSellerChoice)(f.state, nullptr, invoiceLayout);
        verifyChoice(f, whole, QStringLiteral("A"), false);
        chooseIn(b);
        (buyers ? directories::openConsigneeChoice : directories::openConsignorChoice)(f.state, nullptr, invoiceLayout);
        verifyChoice(f, part, QStringLiteral("B"), false, false);
        // The rest of the whole mapping still holds A.
        const QString name = QLatin1String(buyers ? "pokup" : "postav");
        const QString code = QLatin1String(buyers ? "kpokup" : "kpostav");
        QCOMPARE(f.regist->text(name), buyers ? valueOf(QStringLiteral("A"), "namep") : QStringLiteral("Альфа"));
        QCOMPARE(f.regist->text(code), valueOf(QStringLiteral("A"), "kod"));
        chooseIn(a);
        (buyers ? directories::openBuyerChoice : directories::openSellerChoice)(f.state, nullptr, invoiceLayout);
        verifyChoice(f, whole, QStringLiteral("A"), false, false);
        const QString suffix = wide ? QStringLiteral("q") : QString();
        const QString first = QLatin1String(buyers ? "pol" : "post") + suffix;
        const QString second = QLatin1String(buyers ? "pol2" : "post2") + suffix;
        QCOMPARE(opened, (QStringList{first, second, first}));
        QVERIFY(f.errors.empty());
    }

    // The upkeep window writes into no invoice whatever is clicked or pressed; "Выход"
    // and Escape close it. The service list's bar opens it in each layout.
    void upkeep_data() {
        QTest::addColumn<bool>("wide");
        QTest::newRow("post1") << false;
        QTest::newRow("post1q") << true;
    }
    void upkeep() {
        QFETCH(bool, wide);
        const WindowCase& c = windowCase(wide ? "post1q" : "post1");
        Fixture f;
        f.addRecord(c, QStringLiteral("A"), QStringLiteral("Альфа"));
        f.addRecord(c, QStringLiteral("B"), QStringLiteral("Бета"));
        const auto invoiceUnchanged = [&f] {
            for (std::uint32_t p : {1u, 2u}) {
                for (const data::Field& field : f.regist->fields()) {
                    if (field.type != 'C') continue;
                    if (f.regist->record(p).text(field.name) != kMark) return false;
                }
            }
            return true;
        };
        Fixture::check(f.state.session.database->closeTable(u"post"));
        app::MainWindow main(f.state, app::MainWindow::screenLayoutFor(wide));
        main.installMenu();
        QString opened;
        bool exitClosed = false;
        whenShown(Await::ModalDialog, [&](QWidget* shown) {
            auto* w = qobject_cast<DirectoryWindow*>(shown);
            if (!w) return;
            opened = w->objectName();
            const QPoint cell = cellCentre(*w, 1, 1);
            QTest::mouseClick(w->grid()->viewport(), Qt::LeftButton, {}, cell);
            QTest::mouseDClick(w->grid()->viewport(), Qt::LeftButton, {}, cell);
            w->grid()->setFocus();
            QTest::keyClick(w->grid(), Qt::Key_Return);
            QTest::keyClick(w->grid(), Qt::Key_Enter);
            QVERIFY(w->isVisible());
            QTest::mouseClick(w->exitButton(), Qt::LeftButton);
            exitClosed = !w->isVisible();
        });
        main.serviceAction(app::MainWindow::ServiceBar::SupplierDirectory)->trigger();
        QCOMPARE(opened, QString::fromLatin1(c.name));
        QVERIFY(exitClosed);
        QVERIFY(invoiceUnchanged());
        // The table the window opened is closed again.
        QVERIFY(!f.state.session.database->isOpen(u"post"));

        auto w = f.open(c.name);
        QTest::keyClick(w.get(), Qt::Key_Escape);
        QVERIFY(!w->isVisible());
        QVERIFY(invoiceUnchanged());
        QVERIFY(f.errors.empty());
    }

    // The supplements window does not make its caller wait; its choice goes to the invoice
    // current at the moment of the choice, replacing the text, and it opens on the table's
    // current record.
    void supplementsWindowIsModeless_data() {
        QTest::addColumn<bool>("wide");
        QTest::newRow("dop") << false;
        QTest::newRow("dopq") << true;
    }
    void supplementsWindowIsModeless() {
        QFETCH(bool, wide);
        const WindowCase& c = windowCase(wide ? "dopq" : "dop");
        Fixture f;
        f.addRecord(c, QStringLiteral("A"), QStringLiteral("Первое"));
        const std::uint32_t b = f.addRecord(c, QStringLiteral("B"), QStringLiteral("Второе"));
        data::TableLease dopol = f.table("dopol");
        dopol->go(b);
        QWidget invoice;
        invoice.show();
        const ui::ScreenLayout invoiceLayout{wide ? ui::LayoutKind::Wide : ui::LayoutKind::Normal, "schfak", {}, 4};
        QPointer<DirectoryWindow> w = directories::openSupplementChoice(f.state, &invoice, invoiceLayout);
        QVERIFY(w && w->isVisible());
        QCOMPARE(w->objectName(), QString::fromLatin1(c.name));
        QVERIFY(!w->isModal());
        QCOMPARE(dopol->position(), b);
        QVERIFY(gridFollowsCursor(*w));
        // The invoice window moves on to the second invoice while the window is open.
        f.regist->go(2);
        QTest::mouseClick(w->chooseButton(), Qt::LeftButton);
        QTRY_VERIFY(w.isNull());  // closed and gone
        QCOMPARE(f.regist->text(u"dopoln"), QStringLiteral("Второе"));
        QCOMPARE(f.regist->record(1).text(u"dopoln"), kMark);
        QVERIFY(f.errors.empty());
    }

    // The supplements window belongs to the invoice window it was opened from. Once that
    // window has closed, the invoice table cannot be reopened under it, another invoice
    // window opens (as printing does), and a choice in the supplements window writes
    // nothing anywhere. The windows going let go of the table: the first to open it closes
    // it only when nobody else holds it, without an error box.
    void supplementsLetGoOfAClosedInvoiceWindow() {
        const WindowCase& c = windowCase("dop");
        Fixture f;
        f.addRecord(c, QStringLiteral("A"), QStringLiteral("Первое"));
        // The invoice window opens the invoice tables itself.
        f.regist.reset();
        f.scheta.reset();
        Fixture::check(f.state.session.database->closeTable(u"regist"));
        Fixture::check(f.state.session.database->closeTable(u"scheta"));
        QPointer<DirectoryWindow> supplements;
        invoice::InvoiceHooks hooks;
        hooks.openSupplements = [&](QWidget* parent, const ui::ScreenLayout& layout) {
            supplements = directories::openSupplementChoice(f.state, parent, layout);
        };
        f.state.journal.poz1 = 1;
        f.state.journal.regnomer = data::Decimal::fromInt(1);
        auto* first = new invoice::InvoiceWindow(f.state, invoice::invoiceLayout(false), hooks);
        first->show();
        QTest::mouseDClick(first->box("dopoln"), Qt::LeftButton);
        QVERIFY(supplements && supplements->isVisible());
        QCOMPARE(supplements->owner(), first);

        first->close();
        QVERIFY(supplements);  // its deletion is only scheduled
        QVERIFY(!supplements->isVisible());
        QVERIFY(!supplements->owner());
        const auto exclusive = f.state.session.database->openTable(u"regist", data::OpenMode::Exclusive);
        QVERIFY(!exclusive);
        QVERIFY2(exclusive.message().contains(QStringLiteral("Таблица regist занята")), qPrintable(exclusive.message()));
        f.state.journal.poz1 = 2;
        f.state.journal.regnomer = data::Decimal::fromInt(2);
        auto* second = new invoice::InvoiceWindow(f.state, invoice::invoiceLayout(false), hooks);
        second->show();
        supplements->choose();
        const data::TableLease regist = f.table("regist");
        QCOMPARE(regist->position(), 2u);
        for (std::uint32_t p : {1u, 2u}) QCOMPARE(regist->record(p).text(u"dopoln"), kMark);

        delete first;  // it opened the table, but the second window and this test still hold it
        QVERIFY(supplements.isNull());
        QVERIFY(f.state.session.database->isOpen(u"regist"));
        delete second;
        QVERIFY(f.errors.empty());
        QCOMPARE(f.state.session.database->holders(u"regist"), 1);
    }
};

QTEST_MAIN(DirectoryWindowsTest)
#include "test_directory_windows.moc"
