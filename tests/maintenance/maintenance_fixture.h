/*
 * Fills an empty journal database with a known set of records and turns tables into plain text, so
 * a test can fill two databases, back one up, load it into the other and compare the texts.
 * fillJournal() takes its password hash from adminHash(), and dataTables() gives the names to pass
 * to recordsOf(). The tables must be empty before the fill, because it marks records deleted by
 * their position.
 */
#pragma once
// A small journal database for the maintenance tests: invoices with their lines (one
// invoice and one line marked deleted), every directory, users and the fils table; and the
// records of a table as text, to compare two databases table by table.

#include "support/journal_database.h"

#include "data/database.h"
#include "data/table.h"
#include "users/passwords.h"

#include <QDate>
#include <QStringList>

namespace testing_support {

// The hash of the fixture's user's password, made once per run.
inline const QString& adminHash() {
    // Initialised on the first call and shared afterwards, so the login record that fillJournal()
    // writes can be compared with this text literally.
    static const QString hash = users::hashPassword(QStringLiteral("пароль"));
    return hash;
}

// Needs at least two invoices: position 2 of regist and position 3 of scheta must exist to be
// marked. The default 3 leaves 2 live invoices and 5 live lines; 5 leaves 4 and 9. A failed check
// returns from this function alone, and the calling test goes on.
inline void fillJournal(data::Database& db, int invoices = 3) {
    using data::Decimal;
    auto regist = db.table(u"regist");
    auto scheta = db.table(u"scheta");
    for (int n = 1; n <= invoices; ++n) {
        appendRecord(*regist, {{QStringLiteral("nomer"), n},
                               {QStringLiteral("dats"), QDate(2012, 3, n)},
                               {QStringLiteral("postav"), QStringLiteral("ООО «Ромашка»")},
                               {QStringLiteral("pokup"), QStringLiteral("Покупатель %1").arg(n)},
                               {QStringLiteral("summands"), *Decimal::parse(std::string_view("118.00"))},
                               {QStringLiteral("avans"), n % 2 == 0},
                               {QStringLiteral("kkll"), true}});
        for (int k = 1; k <= 2; ++k) {
            appendRecord(*scheta, {{QStringLiteral("schfakt"), n},
                                   {QStringLiteral("tovar"), QStringLiteral("Товар %1.%2").arg(n).arg(k)},
                                   {QStringLiteral("kolvo"), *Decimal::parse(std::string_view("1.500"))},
                                   {QStringLiteral("cena"), *Decimal::parse(std::string_view("100.00"))},
                                   {QStringLiteral("stnds"), QStringLiteral("18.00")}});
        }
    }
    regist->go(2);
    QVERIFY(regist->markDeleted());
    // Each invoice has two lines, so line k of invoice n sits at (n - 1) * 2 + k: position 3 is
    // the first line of invoice 2, whose other line stays live.
    scheta->go(3);
    QVERIFY(scheta->markDeleted());
    auto post = db.table(u"post");
    appendRecord(*post, {{QStringLiteral("kod"), QStringLiteral("1")}, {QStringLiteral("namep"), QStringLiteral("ООО «Ромашка»")},
                         {QStringLiteral("inn"), QStringLiteral("7701000000")}});
    auto pol = db.table(u"pol");
    appendRecord(*pol, {{QStringLiteral("kod"), QStringLiteral("7")}, {QStringLiteral("kname"), QStringLiteral("Ёж")},
                        {QStringLiteral("namep"), QStringLiteral("ЗАО «Ёж»")}});
    appendRecord(*pol, {{QStringLiteral("kod"), QStringLiteral("8")}, {QStringLiteral("kname"), QStringLiteral("Альфа")}});
    auto tovar = db.table(u"tovar");
    appendRecord(*tovar, {{QStringLiteral("kod"), QStringLiteral("T1")}, {QStringLiteral("namtovar"), QStringLiteral("Гвозди")},
                          {QStringLiteral("price"), 12}});
    auto dopol = db.table(u"dopol");
    appendRecord(*dopol, {{QStringLiteral("ndop"), QStringLiteral("1")}, {QStringLiteral("dopoln"), QStringLiteral("По договору №5")}});
    auto login = db.table(u"login");
    appendRecord(*login, {{QStringLiteral("userid"), QStringLiteral("admin")}, {QStringLiteral("pwhash"), adminHash()},
                          {QStringLiteral("level"), QStringLiteral("1")}});
    auto fils = db.table(u"fils");
    appendRecord(*fils, {{QStringLiteral("fname"), QStringLiteral("a.txt")}, {QStringLiteral("fdate"), QDate(2011, 1, 1)}});
}

// The records not marked deleted, one line each: the fields' values as text.
inline QStringList recordsOf(data::Database& db, const QString& name) {
    // A table that does not open gives one marker line, so it is not mistaken for an empty one.
    // Leaving deleted records out lets a database be compared with its loaded copy, which holds
    // live records alone.
    QStringList out;
    auto t = db.table(name);
    if (!t) return {QStringLiteral("<не открыта>")};
    for (std::uint32_t p = 1; p <= t->recordCount(); ++p) {
        const data::Record r = t->record(p);
        if (r.isDeleted()) continue;
        QStringList values;
        for (std::size_t i = 0; i < t->fields().size(); ++i) values << r.value(int(i)).toText().trimmed();
        out << values.join(QLatin1Char('|'));
    }
    return out;
}

inline const QStringList& dataTables() {
    static const QStringList t{QStringLiteral("fils"), QStringLiteral("regist"), QStringLiteral("login"), QStringLiteral("pol"),
                               QStringLiteral("post"), QStringLiteral("scheta"), QStringLiteral("tovar"), QStringLiteral("dopol")};
    return t;
}

}  // namespace testing_support
