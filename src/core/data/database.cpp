#include "data/database.h"

#include "data/container.h"

#include <QDir>
#include <QFileInfo>

#include <algorithm>

namespace data {
namespace {

const char kHelpText[] =
    "Журнал счетов-фактур\n\n"
    "Программа ведёт журнал выставленных счетов-фактур: шапку каждого счёта-фактуры и его "
    "строки с товарами, расчёт НДС по ставке 18 % сверху или 18/118 в том числе, итоги и "
    "сумму прописью, печать бланка счёта-фактуры, журнал учёта за период и книгу продаж.\n\n"
    "Главное окно показывает счета-фактуры выбранного месяца. Щелчок по заголовку столбца "
    "упорядочивает список по этому полю. Кнопка «Новый документ» заводит счёт-фактуру под "
    "новым номером, «Копировать» — копию шапки текущего, «Удалить» удаляет его вместе со "
    "строками.\n\n"
    "В меню «Сервис» находятся справочник поставщиков, настройка интерфейса, пользователи и "
    "пароли, архивирование и загрузка базы и переиндексация.\n\n"
    "Все изменения записываются сразу; сохранять ничего не нужно.";

QString containerFileName() { return QString::fromLatin1(schema::kDatabaseName) + QStringLiteral(".dbc"); }

// The file in `dir` whose name matches `name` without regard to letter case (tables of an
// earlier installation may have upper-case names), or an empty string.
QString findInFolder(const QString& dir, const QString& name) {
    const QString exact = dir + QLatin1Char('/') + name;
    if (QFileInfo::exists(exact)) return exact;
    const QDir d(dir);
    if (!d.exists()) return {};
    const QStringList entries = d.entryList(QDir::Files | QDir::Hidden);
    for (const QString& e : entries) {
        if (e.compare(name, Qt::CaseInsensitive) == 0) return d.filePath(e);
    }
    return {};
}

QString databaseSubfolder(const QString& folder) {
    const QDir d(folder);
    for (const QString& e : d.entryList(QDir::Dirs | QDir::NoDotAndDotDot)) {
        if (e.compare(QLatin1String("DATABASE"), Qt::CaseInsensitive) == 0) return d.filePath(e);
    }
    return {};
}

std::vector<ContainerTable> containerTables() {
    std::vector<ContainerTable> out;
    for (const TableSchema& t : schema::tables()) out.push_back({QString::fromLatin1(t.name), t.fields, t.orders});
    return out;
}

// Gives a one-record table its record when it has none (a new table, or one whose first
// start was cut short between creating the file and writing the record).
Status fillOneRecordTable(const TableSchema& t, const QString& path, FileSystem* fs) {
    Table::Options options;
    options.fs = fs;
    auto table = Table::open(path, options);
    if (!table) return table.status();
    if ((*table)->recordCount() > 0) return (*table)->close();
    if (Status s = (*table)->append(); !s) return s;
    const QString name = QString::fromLatin1(t.name);
    Status s;
    if (name == QLatin1String("nast")) {
        // A new database has no users: the password login is off, nobody is locked out.
        s = (*table)->setValues({{QStringLiteral("kl"), false}, {QStringLiteral("kl1"), true},
                                 {QStringLiteral("svet"), QStringLiteral("Зеленый")}});
    } else if (name == QLatin1String("help")) {
        s = (*table)->setValue(u"nn", QString::fromUtf8(kHelpText));
    }
    if (!s) return s;
    return (*table)->close();
}

}  // namespace

bool Database::existsIn(const QString& workingFolder) {
    if (!findInFolder(workingFolder, containerFileName()).isEmpty()) return true;
    const QString sub = databaseSubfolder(workingFolder);
    return !sub.isEmpty() && !findInFolder(sub, containerFileName()).isEmpty();
}

Status Database::create(const QString& folder, FileSystem* fs) {
    FileSystem& files = fs ? *fs : FileSystem::real();
    const QByteArray backlink = containerFileName().toLatin1();
    for (const TableSchema& t : schema::tables()) {
        const QString fileName = QString::fromLatin1(t.name) + QStringLiteral(".dbf");
        if (!findInFolder(folder, fileName).isEmpty()) continue;  // never overwrite a table
        const QString path = folder + QLatin1Char('/') + fileName;
        if (Status s = Table::create(path, t.fields, t.orders, backlink, &files); !s) return s;
        if (t.oneRecord) {
            if (Status s = fillOneRecordTable(t, path, &files); !s) return s;
        }
    }
    // The container comes last: once it exists, the database is complete.
    return container::create(files, folder, QString::fromLatin1(schema::kDatabaseName), containerTables());
}

Result<std::unique_ptr<Database>> Database::open(const QString& workingFolder, const Options& options) {
    std::unique_ptr<Database> db(new Database());
    db->options_ = options;
    db->fs_ = options.fs ? options.fs : &FileSystem::real();
    QString folder = QDir(workingFolder).absolutePath();
    QString dbc = findInFolder(folder, containerFileName());
    if (dbc.isEmpty()) {
        const QString sub = databaseSubfolder(folder);
        if (!sub.isEmpty()) {
            const QString inSub = findInFolder(sub, containerFileName());
            if (!inSub.isEmpty()) {
                dbc = inSub;
                folder = sub;
            }
        }
    }
    if (dbc.isEmpty()) {
        if (!options.createIfMissing)
            return Status::failure(QStringLiteral("В папке %1 нет базы данных journal (journal.dbc)").arg(QDir::toNativeSeparators(folder)));
        if (Status s = create(folder, db->fs_); !s) return s;
        dbc = folder + QLatin1Char('/') + containerFileName();
    }
    db->folder_ = folder;
    db->workingFolder_ = QDir(workingFolder).absolutePath();
    if (options.lockContainer) {
        {
            auto probe = db->fs_->open(dbc, FileSystem::Access::ReadOnly);
            if (!probe) return probe.status();
            if (!(*probe)->lock(LockMode::Exclusive))
                return Status::failure(QStringLiteral("База данных journal в папке %1 уже используется другой копией программы. "
                                                      "Закройте её и запустите программу снова.")
                                           .arg(QDir::toNativeSeparators(folder)));
        }
        Table::Options to;
        to.mode = OpenMode::Exclusive;
        to.fs = db->fs_;
        auto container = Table::open(dbc, to);
        if (!container) return container.status();
        db->container_ = std::move(*container);
    }
    // Tables that a new version of the program added are created beside the old ones.
    for (const TableSchema& t : (options.readOnly || !options.createIfMissing) ? std::vector<TableSchema>{} : schema::tables()) {
        const QString path = db->filePath(QString::fromLatin1(t.name));
        if (!QFileInfo::exists(path)) {
            if (Status s = Table::create(path, t.fields, t.orders, containerFileName().toLatin1(), db->fs_); !s) return s;
        }
    }
    if (!options.readOnly && options.createIfMissing) {
        for (const TableSchema& t : schema::tables()) {
            if (!t.oneRecord) continue;
            if (Status s = fillOneRecordTable(t, db->filePath(QString::fromLatin1(t.name)), db->fs_); !s) return s;
        }
    }
    return db;
}

Database::~Database() {
    closeAllTables();
    if (container_) container_->close();
}

QString Database::filePath(const QString& table, const QString& extension) const {
    // The working folder first, then its DATABASE sub-folder; a file in neither belongs
    // beside the container.
    const QString name = table.toLower() + QLatin1Char('.') + extension;
    QString found = findInFolder(workingFolder_, name);
    if (found.isEmpty()) {
        const QString sub = databaseSubfolder(workingFolder_);
        if (!sub.isEmpty()) found = findInFolder(sub, name);
    }
    return found.isEmpty() ? folder_ + QLatin1Char('/') + name : found;
}

Table::Options Database::tableOptions(const TableSchema& schema, OpenMode mode) const {
    Table::Options o;
    o.mode = mode;
    o.durability = options_.durability;
    o.orders = schema.orders;
    o.fs = fs_;
    o.readOnly = options_.readOnly;
    return o;
}

Table* Database::table(QStringView name, QString* error) {
    auto it = tables_.find(name.toString().toLower());
    if (it != tables_.end()) return it->second.get();
    auto opened = openTable(name, OpenMode::Shared);
    if (!opened) {
        if (error) *error = opened.message();
        return nullptr;
    }
    return *opened;
}

Result<Table*> Database::openTable(QStringView name, OpenMode mode) {
    const QString key = name.toString().toLower();
    const TableSchema* schema = schema::find(key);
    if (!schema) return Status::failure(QStringLiteral("В базе данных нет таблицы %1").arg(key));
    auto it = tables_.find(key);
    if (it != tables_.end()) {
        if (it->second->mode() == mode) return it->second.get();
        if (Status s = it->second->close(); !s) return s;
        tables_.erase(it);
    }
    auto table = Table::open(filePath(key), tableOptions(*schema, mode));
    if (!table) return table.status();
    Table* raw = table->get();
    tables_[key] = std::move(*table);
    return raw;
}

bool Database::isOpen(QStringView name) const { return tables_.count(name.toString().toLower()) > 0; }

Status Database::closeTable(QStringView name) {
    auto it = tables_.find(name.toString().toLower());
    if (it == tables_.end()) return {};
    Status s = it->second->close();
    tables_.erase(it);
    return s;
}

Status Database::closeAllTables() {
    Status result;
    for (auto& [name, table] : tables_) {
        if (Status s = table->close(); !s && result.ok()) result = s;
    }
    tables_.clear();
    return result;
}

Result<ReggiView> Database::openReggi() {
    QString error;
    Table* regist = table(u"regist", &error);
    if (!regist) return Status::failure(error);
    ReggiView view;
    view.table_ = regist;
    const int kkll = regist->fieldIndex(u"kkll");
    const int dats = regist->fieldIndex(u"dats");
    const int nomer = regist->fieldIndex(u"nomer");
    struct Row {
        std::string_view date;
        Decimal number;
        std::uint32_t position;
    };
    std::vector<Row> rows;
    const std::uint32_t n = regist->recordCount();
    const int markOffset = kkll >= 0 ? regist->fields()[std::size_t(kkll)].offset : 0;
    for (std::uint32_t p = 1; p <= n; ++p) {
        // The records are far apart: the marks of one a few steps ahead are asked for early.
        if (p + 16 <= n) {
            __builtin_prefetch(regist->recordBytes(p + 16));
            __builtin_prefetch(regist->recordBytes(p + 16) + markOffset);
        }
        const Record r = regist->record(p);
        if (r.isDeleted()) continue;
        const std::string_view mark = r.raw(kkll);
        if (mark.empty() || (mark[0] != 'T' && mark[0] != 't' && mark[0] != 'Y' && mark[0] != 'y')) continue;
        rows.push_back({r.raw(dats), r.value(nomer).toDecimal(0), p});
    }
    // By invoice date (the empty date first, as in the date order), then number.
    std::stable_sort(rows.begin(), rows.end(), [](const Row& a, const Row& b) {
        if (a.date != b.date) return a.date < b.date;
        if (a.number != b.number) return a.number < b.number;
        return a.position < b.position;
    });
    for (const Row& r : rows) view.rows_.push_back(r.position);
    return view;
}

}  // namespace data
