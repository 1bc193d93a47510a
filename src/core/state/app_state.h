#pragma once
// The program-wide values through which the screens pass the current invoice, the chosen
// month and period, the highlight colour and the outcomes of dialogs. One object, created
// by start-up and handed to every window; nothing else in the program is global. It lies
// below the screens: windows include it, it includes no window.

#include "data/database.h"
#include "data/decimal.h"
#include "state/highlight_colour.h"

#include <QDate>
#include <QString>

#include <cstdint>
#include <memory>

struct AppState {
    // ---- the working folder and its database
    QString workingFolder;                     // the folder the program works in
    std::unique_ptr<data::Database> database;  // open from start-up to exit, except during maintenance

    // ---- start-up and the screen
    int h1 = 0;                    // screen width in pixels, measured once; 1024 or more: wide layout
    state::Rgb svt1{0, 255, 0};    // highlight colour of the current row (journal list, invoice lines)
    int nal = 0;                   // login outcome: 1 accepted, 0 not

    // ---- the journal's month and its current invoice
    QString g;                     // chosen year, decimal digits without blanks
    QString m;                     // chosen month, "1".."12"
    data::Decimal regnomer;        // number of the invoice the invoice window shows
    std::uint32_t poz1 = 0;        // storage position of that invoice's record
    std::uint32_t aa = 0;          // storage position of the highlighted row (journal list, invoice lines)
    QString aaFolder;              // the other role of aa: the backup or load folder, ending in a separator

    // ---- the copied header: values of the invoice being copied (the numbering skips 22);
    // state/copied_header.h maps each to its field of `regist`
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

    // ---- the period and its totals
    QDate ddd1;                    // first day of the chosen period
    QDate ddd2;                    // last day of the chosen period (inclusive)
    data::Decimal jjj;             // period total with VAT
    data::Decimal iii;             // period VAT
    data::Decimal hhh;             // without VAT, over the invoices with VAT
    data::Decimal zzz;             // without VAT, over the invoices without VAT
    int periodHolds = 0;           // > 0: a period report runs; the journal keeps its restriction

    // ---- the print values: what printing leaves for the invoice forms
    data::Decimal chislo;          // the printed invoice's total with VAT, the amount in words
    data::Decimal nads;            // the printed invoice's VAT total
    QDate dddd;                    // the date last split: the correction date when printing starts
    int nday = 0;                  // day of the invoice date (0 for an empty date)
    QString nmes;                  // month of the invoice date, genitive name (empty for an empty date)
    int nyear = 0;                 // year of the invoice date (0 for an empty date)
    int nday1 = 0;                 // day of the correction date
    QString nmes1;                 // month of the correction date, genitive name
    int nyear1 = 0;                // year of the correction date
    QString itog;                  // the amount in words as composed (leading blank, first letter small)
    QString itog1;                 // the amount in words, finished
    QString kop;                   // the kopeck figure without leading zero and the kopeck word
    QString minuss;                // "Минус" for a negative amount, else empty

    // ---- dialog outcomes
    int vvv = 0;                   // period dialog: 1 confirmed, 0 not
    int ee = 0;                    // backup folder dialog: 1 after "Далее"
    int vipp = 0;                  // load folder dialog: 1 after "Далее"

    bool wide() const { return h1 >= 1024; }
};
