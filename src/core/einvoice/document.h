#pragma once
// The electronic invoice (the tax service's exchange file of the seller, format 5.03,
// function СЧФ) as the program fills it: what the writer puts into each element, already
// checked, with the program's own choices where the tables hold less than the file needs.

#include "data/decimal.h"

#include <QDate>
#include <QString>
#include <QTime>

#include <optional>
#include <vector>

namespace einvoice {

// Surname, given name and patronymic (empty when there is none).
struct PersonName {
    QString surname, name, patronymic;
};

// A participant (seller, consignor, consignee, buyer): an organization (ИНН of 10 digits,
// `СвЮЛУч`) or an individual entrepreneur (ИНН of 12 digits, `СвИП` with the name split).
// The address is kept as one text, written as `АдрИнф` with the country code 643.
struct Party {
    bool entrepreneur = false;
    QString name;        // the organization's name
    PersonName person;   // the entrepreneur's name
    QString inn, kpp;    // kpp empty for an entrepreneur
    QString address;
};

// One line of the table. Amounts left out are empty (an advance invoice's quantity, price
// and value without VAT; a line with no quantity).
struct Line {
    int number = 0;
    QString name;
    QString okei, unit;
    std::optional<data::Decimal> quantity, price, withoutVat;
    QString rate;                        // one of the format's values of `НалСт`
    std::optional<data::Decimal> excise; // empty: «без акциза»
    std::optional<data::Decimal> vat;    // empty: «без НДС»
    data::Decimal withVat;
    QString countryCode, countryName, declaration;
};

struct Signer {
    QString position;
    PersonName person;
};

struct Document {
    QString fileId;
    QString program;     // ВерсПрог
    QDate formedOn;
    QTime formedAt;

    QString number;      // the invoice number as text
    QDate date;
    std::optional<int> correction;  // the correction's number (line 1а) and date
    QDate correctionDate;

    Party seller;
    bool consignorIsSeller = false;  // «он же»
    std::optional<Party> consignor;
    std::optional<Party> consignee;
    QString paymentNumber;           // line 5: the payment document
    QDate paymentDate;
    bool advance = false;            // an advance invoice (no shipment document, СпОбстФСЧФ 2)
    // Line 5а: the shipment document. The tables hold none, so a shipment invoice names
    // itself: "Счет-фактура", its number and date.
    QString shipmentName, shipmentNumber;
    QDate shipmentDate;
    Party buyer;
    QString currencyCode, currencyName;

    std::vector<Line> lines;
    std::optional<data::Decimal> totalWithoutVat;  // empty on an advance invoice
    data::Decimal totalWithVat;
    std::optional<data::Decimal> totalVat;         // empty when every line is «без НДС»

    std::vector<Signer> signers;
};

}  // namespace einvoice
