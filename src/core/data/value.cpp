/*
 * Converts a field value to the kind a caller asks for, and dates to and from eight stored bytes.
 * Each conversion tests the kinds it knows in turn and returns at the first that matches. Content
 * it has no rule for or cannot read gives empty text, zero, an invalid date or false, so the
 * result alone does not tell it from an empty field.
 */
#include "data/value.h"

namespace data {

QString Value::toText() const {
    if (auto s = std::get_if<QString>(this)) return *s;
    if (auto d = std::get_if<Decimal>(this)) return d->toQString();
    if (auto dt = std::get_if<QDate>(this)) return dt->isValid() ? dt->toString(QStringLiteral("dd.MM.yyyy")) : QString();
    if (auto b = std::get_if<bool>(this)) return *b ? QStringLiteral("T") : QStringLiteral("F");
    if (auto t = std::get_if<QDateTime>(this)) return t->isValid() ? t->toString(QStringLiteral("dd.MM.yyyy HH:mm:ss")) : QString();
    // Fifteen significant digits survive in a double, so 0.1 prints as 0.1 without binary noise.
    if (auto f = std::get_if<double>(this)) return QString::number(*f, 'g', 15);
    if (auto y = std::get_if<QByteArray>(this)) return QString::fromLatin1(*y);
    return {};
}

Decimal Value::toDecimal(int scale) const {
    if (auto d = std::get_if<Decimal>(this)) return d->rescaled(scale);
    if (auto f = std::get_if<double>(this)) return Decimal::fromDouble(*f, scale);
    if (auto s = std::get_if<QString>(this)) {
        const auto parsed = Decimal::parse(*s);
        return parsed ? parsed->rescaled(scale) : Decimal(0, scale);
    }
    // Built at scale 0 so that the unit means one; at scale 2 directly, true would become 0.01.
    if (auto b = std::get_if<bool>(this)) return Decimal(*b ? 1 : 0, 0).rescaled(scale);
    return Decimal(0, scale);
}

QDate Value::toDate() const {
    if (auto d = std::get_if<QDate>(this)) return *d;
    if (auto t = std::get_if<QDateTime>(this)) return t->date();
    if (auto s = std::get_if<QString>(this)) {
        const QString t = s->trimmed();
        QDate d = QDate::fromString(t, QStringLiteral("dd.MM.yyyy"));
        // Each form is tried only if the one before failed: 20240305 is read here, 2024-03-05 by
        // the ISO form below.
        if (!d.isValid()) d = QDate::fromString(t, QStringLiteral("yyyyMMdd"));
        if (!d.isValid()) d = QDate::fromString(t, Qt::ISODate);
        return d;
    }
    return {};
}

bool Value::toBool() const {
    if (auto b = std::get_if<bool>(this)) return *b;
    if (auto d = std::get_if<Decimal>(this)) return !d->isZero();
    if (auto s = std::get_if<QString>(this)) {
        // Only these three spellings are true, in either case; the word "true" or "1" gives false.
        const QString t = s->trimmed().toUpper();
        return t == QLatin1String("T") || t == QLatin1String("Y") || t == QLatin1String(".T.");
    }
    return false;
}

QDateTime Value::toDateTime() const {
    if (auto t = std::get_if<QDateTime>(this)) return *t;
    if (auto d = std::get_if<QDate>(this)) return d->isValid() ? QDateTime(*d, QTime(0, 0)) : QDateTime();
    return {};
}

QByteArray dateToDbf(const QDate& date) {
    // The year limits keep the result at eight bytes; year 10000 would make nine.
    if (!date.isValid() || date.year() < 1 || date.year() > 9999) return QByteArray(8, ' ');
    return QByteArray::number(date.year()).rightJustified(4, '0') +
           QByteArray::number(date.month()).rightJustified(2, '0') +
           QByteArray::number(date.day()).rightJustified(2, '0');
}

QDate dateFromDbf(const char* b) {
    int v[8];
    for (int i = 0; i < 8; ++i) {
        // The first byte that is no digit ends the reading, so eight blanks come back as the empty
        // date.
        if (b[i] < '0' || b[i] > '9') return {};
        v[i] = b[i] - '0';
    }
    const int y = v[0] * 1000 + v[1] * 100 + v[2] * 10 + v[3];
    const int m = v[4] * 10 + v[5];
    const int d = v[6] * 10 + v[7];
    return QDate(y, m, d);  // invalid (empty) when the digits name no day
}

}  // namespace data
