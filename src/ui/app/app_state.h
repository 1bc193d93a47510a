#pragma once
// The program-wide values through which the screens pass the current invoice, the chosen
// month and period, the highlight colour and the outcomes of dialogs. One object, created
// by start-up and handed to every window; nothing else in the program is global.

#include "data/database.h"
#include "data/decimal.h"

#include <QColor>
#include <QDate>
#include <QString>

#include <cstdint>
#include <memory>

struct AppState {
    // The working folder and its open database (the database stays open from start-up to
    // exit, except while maintenance works on its files).
    QString workingFolder;
    std::unique_ptr<data::Database> database;

    int h1 = 0;                        // screen width in pixels, measured once
    QColor svt1 = QColor(0, 255, 0);   // highlight colour of the current row
    int nal = 0;                       // login outcome: 1 accepted
    QString g;                         // chosen year, digits
    QString m;                         // chosen month, "1".."12"
    data::Decimal regnomer;            // number of the invoice the invoice window shows
    std::uint32_t poz1 = 0;            // storage position of that invoice
    std::uint32_t aa = 0;              // storage position of the highlighted row
    QString aaFolder;                  // the other role of aa: the backup or load folder

    // Header values of the invoice being copied (the numbering skips 22).
    QString a1, a2, a3, a4, a5, a6, a7, a8, a9, a10, a11, a12, a13, a14, a15, a16, a17;
    QDate a18;
    QString a19, a20, a21, a23, a24, aaa20;

    int vvv = 0;                       // period dialog outcome: 1 confirmed
    QDate ddd1, ddd2;                  // the chosen period
    int periodHolds = 0;               // > 0: a period report runs; the journal keeps its restriction
    data::Decimal jjj, iii, hhh, zzz;  // period totals
    int ee = 0;                        // backup folder dialog outcome
    int vipp = 0;                      // load folder dialog outcome

    bool wide() const { return h1 >= 1024; }
};
