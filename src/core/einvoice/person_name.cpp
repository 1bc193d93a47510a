/*
 * Splits a name by the position of its words, telling initials by length and final point. Text
 * that may open with "ИП" has to pass entrepreneurName before splitPersonName, or the prefix would
 * become the surname.
 */
#include "einvoice/person_name.h"

#include <QRegularExpression>
#include <QStringList>

namespace einvoice {
namespace {

bool isInitial(const QString& word) { return word.size() <= 2 && word.endsWith(QLatin1Char('.')); }

}  // namespace

std::optional<PersonName> splitPersonName(const QString& text) {
    // "И.И." holds two words: a point followed by a letter starts a new one.
    QString spaced = text;
    // The lookahead leaves the letter in place, and the Unicode option lets \w match Cyrillic;
    // without it "И.И." would stay one word.
    static const QRegularExpression afterPoint(QStringLiteral("\\.(?=\\w)"), QRegularExpression::UseUnicodePropertiesOption);
    spaced.replace(afterPoint, QStringLiteral(". "));
    const QStringList words = spaced.simplified().split(QLatin1Char(' '), Qt::SkipEmptyParts);
    if (words.size() < 2) return std::nullopt;
    PersonName person;
    // "И.И. Иванов" gives "И.", "И.", "Иванов": the last is the surname, the middle the
    // patronymic.
    if (isInitial(words.front()) && !isInitial(words.back())) {  // initials first, the surname last
        person.surname = words.back();
        person.name = words.front();
        if (words.size() > 2) person.patronymic = words.mid(1, words.size() - 2).join(QLatin1Char(' '));
        return person;
    }
    person.surname = words[0];
    person.name = words[1];
    if (words.size() > 2) person.patronymic = words.mid(2).join(QLatin1Char(' '));
    return person;
}

QString entrepreneurName(const QString& text) {
    // The blank or end required after the prefix keeps a surname such as "Ипатов" whole.
    static const QRegularExpression prefix(QStringLiteral("^\\s*(индивидуальный\\s+предприниматель|ип)(\\s+|$)"),
                                           QRegularExpression::CaseInsensitiveOption |
                                               QRegularExpression::UseUnicodePropertiesOption);
    QString name = text;
    name.remove(prefix);
    return name.trimmed();
}

}  // namespace einvoice
