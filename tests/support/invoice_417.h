#pragma once
// Invoice 417 of 5 March 2012 (buyer «ЗАО «Василек»», correction 2 of 10 April 2012, one
// line "Насос центробежный", total 1 180.00) as the tests that print it write it: the texts
// its printed form must show.

#include <QString>
#include <QStringList>

namespace testing_support {

inline QStringList invoice417PrintedTexts() {
    return {QStringLiteral("СЧЕТ-ФАКТУРА № 417 от 5 марта 2012 г."), QStringLiteral("ИСПРАВЛЕНИЕ № 2 от 10 апреля 2012 г."),
            QStringLiteral("ЗАО «Василек»"), QStringLiteral("Насос центробежный"), QStringLiteral("1 180.00"),
            QStringLiteral("Одна тысяча сто восемьдесят рублей 00 копеек")};
}

}  // namespace testing_support
