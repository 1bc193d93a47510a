#pragma once
// A journal database in a temp folder with helpers that write invoices and lines, and the
// text of a PDF read back with pdftotext, page by page.

#include "data/database.h"
#include "support/decimals.h"
#include "support/journal_database.h"
#include "support/temp_folder.h"

#include <QProcess>
#include <QStringList>
#include <QtTest>

#include <memory>
#include <utility>
#include <vector>

namespace report_testing {

using Fields = testing_support::Fields;

using testing_support::dec;

class Database {
public:
    Database() {
        database = testing_support::openDatabase(folder.path());
        regist = database->table(u"regist");
        scheta = database->table(u"scheta");
    }
    std::uint32_t add(const data::TableLease& table, const Fields& fields) { return testing_support::appendRecord(*table, fields); }
    std::uint32_t invoice(int nomer, const QDate& dats, const Fields& more = {}) {
        Fields f = {{QStringLiteral("nomer"), nomer}, {QStringLiteral("dats"), dats}};
        f.insert(f.end(), more.begin(), more.end());
        return add(regist, f);
    }
    std::uint32_t line(int schfakt, const QString& tovar, const Fields& more = {}) {
        Fields f = {{QStringLiteral("schfakt"), schfakt}, {QStringLiteral("tovar"), tovar}};
        f.insert(f.end(), more.begin(), more.end());
        return add(scheta, f);
    }

    testing_support::TempFolder folder;
    std::unique_ptr<data::Database> database;
    data::TableLease regist;
    data::TableLease scheta;
};

// The text of each page of a PDF (pdftotext separates pages with a form feed). In the
// physical layout a table row is one line of text; otherwise a text wrapped in a cell
// reads as one run.
enum class TextMode { Reading, Physical };
inline QStringList pdfPages(const QString& path, TextMode mode = TextMode::Reading) {
    QProcess p;
    QStringList args = {QStringLiteral("-enc"), QStringLiteral("UTF-8"), path, QStringLiteral("-")};
    if (mode == TextMode::Physical) args.prepend(QStringLiteral("-layout"));
    p.start(QStringLiteral("pdftotext"), args);
    if (!p.waitForFinished(60000) || p.exitCode() != 0) {
        qWarning() << "pdftotext failed:" << p.readAllStandardError();
        return {};
    }
    QStringList pages = QString::fromUtf8(p.readAllStandardOutput()).split(QLatin1Char('\f'));
    if (!pages.isEmpty() && pages.last().trimmed().isEmpty()) pages.removeLast();
    return pages;
}

// Line breaks and runs of blanks become one blank, so wrapped texts can be found whole.
inline QString flat(const QString& text) { return text.simplified(); }

// The lines of a page, each with its runs of blanks made one.
inline QStringList flatLines(const QString& page) {
    QStringList lines;
    for (const QString& line : page.split(QLatin1Char('\n'))) lines << line.simplified();
    return lines;
}

}  // namespace report_testing
