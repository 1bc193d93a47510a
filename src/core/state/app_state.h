#pragma once
// The program-wide values through which the screens pass the current invoice, the chosen
// month and period, the highlight colour and the outcomes of dialogs, in slices. Each slice
// belongs to the module that sets its values; a window is handed the slices it works with
// and no others (its constructor names them). AppState holds one of each: start-up creates
// it, the main window and the invoice sequence hand its slices out; nothing else in the
// program is global. It lies below the screens: windows include it, it includes no window.
// The values keep the program's names (`regnomer`, `poz1`, `ddd1`, `vvv`, …).

#include "data/database.h"
#include "data/decimal.h"
#include "state/highlight_colour.h"
#include "state/last_print.h"

#include <QDate>
#include <QString>

#include <cstdint>
#include <memory>

namespace state {

// The session: the working folder, its database, the screen and the login. Start-up sets
// it; every screen that opens a table reads the database from here.
struct Session {
    QString workingFolder;                     // the folder the program works in
    std::unique_ptr<data::Database> database;  // open from start-up to exit, except during maintenance
    int h1 = 0;                    // screen width in pixels, measured once; 1024 or more: wide layout
    Rgb svt1{0, 255, 0};           // highlight colour of the current row (journal list, invoice lines)
    int nal = 0;                   // login outcome: 1 accepted, 0 not
    bool currentLaw = false;       // VAT rates and invoice forms by the current law (nast, law/current_law.h)

    bool wide() const { return h1 >= 1024; }
};

// The journal's month and its current invoice: set by the journal window and the numbering,
// read by the invoice window, the correction window and printing.
struct JournalPlace {
    QString g;                     // chosen year, decimal digits without blanks
    QString m;                     // chosen month, "1".."12"
    data::Decimal regnomer;        // number of the invoice the invoice window shows
    std::uint32_t poz1 = 0;        // storage position of that invoice's record
    std::uint32_t aa = 0;          // storage position of the highlighted row (journal list, invoice lines)
};

// The copied header: values of the invoice being copied (the numbering skips 22), set by
// "Копировать", written into the copy by the numbering; state/copied_header.h maps each to
// its field of `regist`.
struct CopiedHeader {
    QString a1;                    // kpostav, seller's code
    QString a2;                    // postav, seller
    QString a3;                    // adpost, seller's address
    QString a4;                    // telpost, seller's telephone
    QString a5;                    // innpost, seller's INN
    QString a6;                    // kgrusoot, consignor's code
    QString a7;                    // grusoot, consignor
    QString a8;                    // adgrusoot, consignor's address
    QString a9;                    // kpokup, buyer's code
    QString a10;                   // pokup, buyer
    QString a11;                   // adpokup, buyer's address
    QString a12;                   // telpokup, buyer's telephone
    QString a13;                   // innpokup, buyer's INN
    QString a14;                   // kgrusopol, consignee's code
    QString a15;                   // grusopol, consignee
    QString a16;                   // adgrusopol, consignee's address
    QString a17;                   // kdok, payment document
    QDate a18;                     // datkdok, date of the payment document
    QString a19;                   // dopoln, supplements
    QString a20;                   // kpppost, seller's KPP
    QString a21;                   // kpppokup, buyer's KPP
    QString a23;                   // dir, director
    QString a24;                   // bux, chief accountant
    QString aaa20;                 // kpost, seller's short name
};

// The period and its totals: set by the period dialog and the period reports.
struct Period {
    QDate ddd1;                    // first day of the chosen period
    QDate ddd2;                    // last day of the chosen period (inclusive)
    data::Decimal jjj;             // period total with VAT
    data::Decimal iii;             // period VAT
    data::Decimal hhh;             // without VAT, over the invoices with VAT
    data::Decimal zzz;             // without VAT, over the invoices without VAT
    int periodHolds = 0;           // > 0: a period report runs; the journal keeps its restriction
};

// The search text of the directory windows and its length.
struct DirectorySearches {
    QString vvpost;                // supplier and supplement windows
    int nznpost = 0;
    QString vvpol;                 // buyer and consignee windows
    int nznpol = 0;
    QString vvtov;                 // goods window
    int nzntov = 0;
};

// The outcomes of dialogs, read by the code that opened the dialog once it has closed.
struct DialogOutcomes {
    int vvv = 0;                   // period dialog: 1 confirmed, 0 not
    int ee = 0;                    // backup folder dialog: 1 after "Далее"
    int vipp = 0;                  // load folder dialog: 1 after "Далее"
    QString aaFolder;              // the other role of aa: the backup or load folder, ending in a separator
};

}  // namespace state

struct AppState {
    state::Session session;
    state::JournalPlace journal;
    state::CopiedHeader copied;
    state::Period period;
    state::PrintValues print;      // what the last printing left, computed by invoice::printValues
    state::DirectorySearches searches;
    state::DialogOutcomes dialogs;
};
