/*
 * Splits a date into day, genitive month name and year, once for the invoice date and once for the
 * correction date. For an invalid date both splitters hand back the month name they were given.
 */
#include "invoice/date_words.h"

#include <array>

namespace invoice {

QString genitiveMonth(int month) {
    static constexpr std::array<const char*, 12> kNames = {"января", "февраля", "марта",    "апреля",  "мая",    "июня",
                                                           "июля",   "августа", "сентября", "октября", "ноября", "декабря"};
    // Checked before the lookup, because 0 or 13 would index outside the array.
    if (month < 1 || month > 12) return {};
    return QString::fromUtf8(kNames[std::size_t(month - 1)]);
}

InvoiceDateParts mes(const QDate& dats, const QString& nmes) {
    if (!dats.isValid()) return {dats, 0, nmes, 0};
    return {dats, dats.day(), genitiveMonth(dats.month()), dats.year()};
}

CorrectionDateParts mes111(const QDate& dats1, const QString& nmes1) {
    if (!dats1.isValid()) return {dats1, 0, nmes1, 0};
    return {dats1, dats1.day(), genitiveMonth(dats1.month()), dats1.year()};
}

}  // namespace invoice
