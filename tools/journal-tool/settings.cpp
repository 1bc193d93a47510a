/*
 * Shows the settings held in the first record of `nast`, or switches the current-law one. Showing
 * goes straight to the table file through the read-only file system and takes no lock, so it can
 * run beside the program; switching goes through the fully opened database and its lock. Both
 * print the current-law line with the same wording.
 */
#include "settings.h"

#include "check.h"
#include "open_database.h"
#include "locate.h"
#include "output.h"
#include "readonly_fs.h"

#include "data/database.h"
#include "data/schema.h"
#include "data/table.h"
#include "law/current_law.h"

namespace tool {
namespace {

QString yesNo(bool v) { return v ? QStringLiteral("да") : QStringLiteral("нет"); }

}  // namespace

int runSettings(const QString& workingFolder, std::FILE* out) {
    DatabaseFolder db;
    QString error;
    // Only the files are located here; openDatabaseForWriting would take the lock and be refused
    // while the program runs.
    if (!locateDatabase(workingFolder, &db, &error)) {
        printLine(stderr, error);
        return kExitUsage;
    }
    const QString path = db.find(QStringLiteral("nast.dbf"));
    if (path.isEmpty()) {
        printLine(stderr, QStringLiteral("nast.dbf: файл таблицы не найден"));
        return kExitUsage;
    }
    ReadOnlyFileSystem fs;
    data::Table::Options options;
    options.fields = data::schema::find(u"nast")->fields;
    options.fs = &fs;
    options.readOnly = true;
    auto nast = data::Table::open(path, options);
    if (!nast) {
        printLine(stderr, nast.message());
        return kExitUsage;
    }
    const data::Table& t = **nast;
    const bool any = t.recordCount() > 0;
    // Record 1 is touched only when the table has one, so with an empty table these settings read
    // as false and print as "нет".
    auto logical = [&](QStringView field) { return any && t.record(1).logical(field); };
    // A table may lack this column; the line then adds that switching the setting on will create
    // it.
    const bool hasField = t.fieldIndex(QLatin1String(law::kField)) >= 0;
    printLine(out, QStringLiteral("Отключить заставку: %1").arg(yesNo(logical(u"kl"))));
    // The field is stored in the negative: true prints "да" and means that the password login is
    // off.
    printLine(out, QStringLiteral("Отключить вход по паролю: %1").arg(yesNo(logical(u"kl1"))));
    printLine(out, QStringLiteral("Цвет курсора в журнале: %1").arg(any ? t.record(1).text(u"svet").trimmed() : QString()));
    printLine(out, QStringLiteral("Ставки НДС и бланки по действующему закону: %1%2")
                       .arg(yesNo(law::currentLawIn(t)),
                            hasField ? QString()
                                     : QStringLiteral(" (в таблице nast нет поля %1: оно добавится при включении)")
                                           .arg(QLatin1String(law::kField))));
    return kExitOk;
}

int runSetCurrentLaw(const QString& workingFolder, const QString& value, std::FILE* out) {
    // Tested before the open, so a wrong word neither takes the lock nor touches the database.
    // Past this point anything but "on" can only be "off".
    if (value != QLatin1String("on") && value != QLatin1String("off")) return kExitUsage;
    const bool on = value == QLatin1String("on");
    int code = kExitOk;
    const std::unique_ptr<data::Database> db = openDatabaseForWriting(workingFolder, code);
    if (!db) return code;
    if (const data::Status s = law::setCurrentLaw(*db, on); !s) {
        printLine(stderr, s.message());
        return kExitFaults;
    }
    // Reached only after the value is stored, so it reports the new state without reading it back.
    printLine(out, QStringLiteral("Ставки НДС и бланки по действующему закону: %1").arg(yesNo(on)));
    return kExitOk;
}

}  // namespace tool
