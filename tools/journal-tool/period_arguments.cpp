/*
 * Checks command-line text against a strict pattern before converting it, and prints the message
 * for what does not fit.
 */
#include "period_arguments.h"

#include "output.h"

#include <QRegularExpression>

#include <utility>

namespace tool {

QDate parseDay(const QString& text) {
    static const QRegularExpression form(QStringLiteral("^\\d{2}\\.\\d{2}\\.\\d{4}$"));
    // The pattern fixes the shape and fromString the calendar: 5.3.2012 fails here, while
    // 31.02.2012 passes and then gives an invalid date.
    if (!form.match(text).hasMatch()) return {};
    return QDate::fromString(text, QStringLiteral("dd.MM.yyyy"));
}

bool readPeriod(const QString& from, const QString& to, QDate& ddd1, QDate& ddd2) {
    ddd1 = parseDay(from);
    ddd2 = parseDay(to);
    // Both days are already parsed; the loop only picks the first bad one to name. Whether FROM
    // precedes TO is not checked.
    for (const auto& [text, date] : {std::pair{from, ddd1}, std::pair{to, ddd2}}) {
        if (!date.isValid()) {
            printLine(stderr, QStringLiteral("Неверная дата «%1»: нужна дата в виде ДД.ММ.ГГГГ, например 05.03.2012.").arg(text));
            return false;
        }
    }
    return true;
}

bool readInvoiceNumber(const QString& text, data::Decimal& nomer) {
    static const QRegularExpression whole(QStringLiteral("^\\d{1,10}$"));
    if (!whole.match(text).hasMatch()) {
        printLine(stderr, QStringLiteral("Неверный номер счета-фактуры «%1»: нужно целое число от 0 до 9999999999.").arg(text));
        return false;
    }
    // Ten digits exceed 32 bits but always fit a 64-bit integer, so the conversion cannot
    // overflow; 007 becomes 7.
    nomer = data::Decimal::fromInt(text.toLongLong());
    return true;
}

}  // namespace tool
