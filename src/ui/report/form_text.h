#pragma once
// How the forms write values: money through the program's money format without the mask's
// leading blanks, quantities without trailing zeros (with the same decimal separator), dates in the program's date form.

#include "data/decimal.h"

#include <QDate>
#include <QString>

namespace report {

QString moneyText(const data::Decimal& value);
QString quantityText(const data::Decimal& value);
QString dateText(const QDate& date);
// "5 марта 2012 г." from the date parts; empty when the year is 0 (an empty date).
QString longDateText(int day, const QString& monthGenitive, int year);
// Whether a text is an amount or another figure: digits with an optional leading minus,
// group separators (blanks) between them and one decimal separator, as moneyText and
// quantityText write them. Such a text is one word on a form.
bool isAmountText(const QString& text);
// "a/b", or empty when both are blank.
QString pairText(const QString& a, const QString& b, const QString& separator = QStringLiteral("/"));

}  // namespace report
