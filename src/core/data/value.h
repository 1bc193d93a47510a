#pragma once
// One field value as the program sees it. Character and memo fields are text, N/F/I/Y
// are exact decimals, D is a date (an invalid QDate is the empty date), L is a logical,
// T is a date and time, B is a double (only in tables of earlier installations), and
// binary memo fields are bytes.

#include "data/decimal.h"

#include <QByteArray>
#include <QDate>
#include <QDateTime>
#include <QString>

#include <variant>

namespace data {

using ValueBase = std::variant<QString, Decimal, QDate, bool, QDateTime, double, QByteArray>;

struct Value : ValueBase {
    using ValueBase::ValueBase;
    Value() : ValueBase(QString()) {}
    Value(const char* text) : ValueBase(QString::fromUtf8(text)) {}  // NOLINT
    Value(int whole) : ValueBase(Decimal::fromInt(whole)) {}        // NOLINT

    bool isText() const { return std::holds_alternative<QString>(*this); }
    bool isNumber() const { return std::holds_alternative<Decimal>(*this) || std::holds_alternative<double>(*this); }
    bool isDate() const { return std::holds_alternative<QDate>(*this); }
    bool isLogical() const { return std::holds_alternative<bool>(*this); }

    // Conversions used when a value goes into a field of another kind (appending from a
    // table of an earlier installation): numbers from text, text from numbers and dates.
    QString toText() const;
    Decimal toDecimal(int scale) const;
    QDate toDate() const;
    bool toBool() const;
    QDateTime toDateTime() const;
};

// The date as the table file stores it: "YYYYMMDD", or eight blanks for the empty date.
QByteArray dateToDbf(const QDate& date);
QDate dateFromDbf(const char* bytes);  // 8 bytes

}  // namespace data
