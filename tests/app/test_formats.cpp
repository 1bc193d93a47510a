// Dates, money and the highlight colour: the rules that need no window.

#include "state/highlight_colour.h"
#include "widgets/colour.h"
#include "format/formats.h"
#include "report/form_text.h"

#include <QtTest>

class FormatsTest : public QObject {
    Q_OBJECT

private Q_SLOTS:
    void dateUnderCLocale();
    void fourDigitYear();
    void money_data();
    void money();
    void moneyRegionalSeparators();
    void numbersFollowTheLocale_data();
    void numbersFollowTheLocale();
    void messagesNameTheCaption();
    void readableDateForm();
    void highlightColour_data();
    void highlightColour();
};

// The tests run under LC_ALL=C.UTF-8: the system sets no date form, so day.month.year.
void FormatsTest::dateUnderCLocale() {
    QCOMPARE(format::shortDateFormat(), QStringLiteral("dd.MM.yyyy"));
    QCOMPARE(format::formatDate(QDate(2012, 3, 5)), QStringLiteral("05.03.2012"));
    QCOMPARE(format::formatDate(QDate()), QString());
    QCOMPARE(format::parseDate(QStringLiteral("05.03.2012")), QDate(2012, 3, 5));
    QCOMPARE(format::parseDate(QStringLiteral("5.3.2012")), QDate(2012, 3, 5));
    QVERIFY(!format::parseDate(QString()).isValid());
    QVERIFY(!format::parseDate(QStringLiteral("  .  .    ")).isValid());
    QVERIFY(!format::parseDate(QStringLiteral("31.02.2012")).isValid());
}

// Where the system does set a date form, its year is always shown with four digits.
void FormatsTest::fourDigitYear() {
    QCOMPARE(format::shortDateFormatOf(QLocale(QLocale::English, QLocale::UnitedStates)), QStringLiteral("M/d/yyyy"));
    QCOMPARE(format::shortDateFormatOf(QLocale(QLocale::German, QLocale::Germany)), QStringLiteral("dd.MM.yyyy"));
    QCOMPARE(format::shortDateFormatOf(QLocale(QLocale::Russian, QLocale::Russia)), QStringLiteral("dd.MM.yyyy"));
}

void FormatsTest::money_data() {
    QTest::addColumn<QString>("value");
    QTest::addColumn<QString>("mask");
    QTest::addColumn<QString>("shown");
    const QString mask = QStringLiteral("### ### ### ###.##");
    const QString totalMask = QStringLiteral("# ### ### ###.##");
    QTest::newRow("zero") << "0" << mask << "              0.00";
    QTest::newRow("millions") << "1234567.5" << mask << "      1 234 567.50";
    QTest::newRow("negative kopecks") << "-0.05" << mask << "             -0.05";
    QTest::newRow("negative thousands") << "-1234.567" << mask << "         -1 234.57";
    // The sign stands right before the first digit, whatever the digit count.
    QTest::newRow("negative hundreds") << "-150.5" << mask << "           -150.50";
    QTest::newRow("negative millions") << "-1234567.89" << mask << "     -1 234 567.89";
    // Twelve digits and the sign: the sign goes in front of the mask, never stars.
    QTest::newRow("negative full width") << "-999999999999.99" << mask << "-999 999 999 999.99";
    QTest::newRow("full width") << "123456789012.34" << mask << "123 456 789 012.34";
    QTest::newRow("too wide") << "1234567890123" << mask << "*** *** *** ***.**";
    QTest::newRow("total mask") << "1234567.5" << totalMask << "    1 234 567.50";
    QTest::newRow("total mask full") << "1234567890" << totalMask << "1 234 567 890.00";
}

void FormatsTest::money() {
    QFETCH(QString, value);
    QFETCH(QString, mask);
    QFETCH(QString, shown);
    const auto decimal = data::Decimal::parse(value);
    QVERIFY(decimal.has_value());
    QCOMPARE(format::formatMoney(*decimal, mask), shown);
}

// Under ru_RU the regional separators show: a no-break blank between groups, a comma
// before the kopecks; and they read back.
void FormatsTest::moneyRegionalSeparators() {
    const format::MoneySeparators russian = format::moneySeparatorsOf(QLocale(QLocale::Russian, QLocale::Russia));
    QCOMPARE(russian.decimal, QLatin1Char(','));
    QVERIFY(russian.group.isSpace() || russian.group == QChar(0x00A0));
    const QString mask = QStringLiteral("### ### ### ###.##");
    const QString shown = format::formatMoney(data::Decimal(1180000, 2), mask, russian);
    QCOMPARE(shown.trimmed(), QString(QStringLiteral("11") + russian.group + QStringLiteral("800,00")));
    QCOMPARE(format::parseMoney(shown, russian), std::optional<data::Decimal>(data::Decimal(1180000, 2)));
    QCOMPARE(format::parseMoney(QStringLiteral("11 800.5"), russian), std::optional<data::Decimal>(data::Decimal(1180050, 2)));
    // A locale that groups with a comma reads it as a group separator.
    const format::MoneySeparators english = format::moneySeparatorsOf(QLocale(QLocale::English, QLocale::UnitedStates));
    QCOMPARE(format::parseMoney(QStringLiteral("1,234.50"), english), std::optional<data::Decimal>(data::Decimal(123450, 2)));
    // The C locale the tests run under keeps the blank and the point.
    QCOMPARE(format::formatMoney(data::Decimal(1180000, 2)).trimmed(), QStringLiteral("11 800.00"));
}

// Quantities and prices use the separator money uses under the program's locale (QLocale's
// default), and read back with either separator.
void FormatsTest::numbersFollowTheLocale_data() {
    QTest::addColumn<QLocale>("locale");
    QTest::addColumn<QString>("quantity");  // 1.500 shown
    QTest::addColumn<QString>("money");     // 11800.00 shown
    QTest::newRow("ru_RU") << QLocale(QLocale::Russian, QLocale::Russia) << "1,500" << QString(QStringLiteral("11") + QLocale(QLocale::Russian, QLocale::Russia).groupSeparator() + QStringLiteral("800,00"));
    QTest::newRow("C") << QLocale::c() << "1.500" << "11 800.00";
    QTest::newRow("en_US") << QLocale(QLocale::English, QLocale::UnitedStates) << "1.500" << "11,800.00";
}

void FormatsTest::numbersFollowTheLocale() {
    QFETCH(QLocale, locale);
    QFETCH(QString, quantity);
    QFETCH(QString, money);
    QLocale::setDefault(locale);
    const auto restore = qScopeGuard([] { QLocale::setDefault(QLocale::system()); });
    QCOMPARE(format::formatNumber(data::Decimal(1500, 3)), quantity);
    QCOMPARE(format::formatNumber(data::Decimal(-25, 2)), QString(quantity.at(1) == u',' ? "-0,25" : "-0.25"));
    QCOMPARE(format::formatMoney(data::Decimal(1180000, 2)).trimmed(), money);
    // The printed forms show a quantity without its trailing zeros, with the same separator
    // as the amounts beside it.
    QCOMPARE(report::quantityText(data::Decimal(2500, 3)), QString(quantity.at(1) == u',' ? "2,5" : "2.5"));
    QCOMPARE(report::quantityText(data::Decimal(3000, 3)), QStringLiteral("3"));
    QCOMPARE(format::parseNumber(quantity), std::optional<data::Decimal>(data::Decimal(1500, 3)));
    QCOMPARE(format::parseMoney(money), std::optional<data::Decimal>(data::Decimal(1180000, 2)));
    // Either separator, blanks, a sign; empty text is zero; two separators or letters are no number.
    QCOMPARE(format::parseNumber(QStringLiteral("2,5")), std::optional<data::Decimal>(data::Decimal(25, 1)));
    QCOMPARE(format::parseNumber(QStringLiteral("2.5")), std::optional<data::Decimal>(data::Decimal(25, 1)));
    QCOMPARE(format::parseNumber(QStringLiteral(" -1 234,5 ")), std::optional<data::Decimal>(data::Decimal(-12345, 1)));
    QCOMPARE(format::parseNumber(QString()), std::optional<data::Decimal>(data::Decimal(0, 0)));
    QCOMPARE(format::parseNumber(QStringLiteral("1,2.3")), std::nullopt);
    QCOMPARE(format::parseNumber(QStringLiteral("12a")), std::nullopt);
    // Money shows groups: a comma reads as the decimals unless the locale groups with it.
    const bool commaGroups = money.contains(u',') && !money.endsWith(QStringLiteral(",00"));
    QCOMPARE(format::parseMoney(QStringLiteral("7,5")), std::optional<data::Decimal>(data::Decimal(commaGroups ? 7500 : 750, 2)));
}

void FormatsTest::messagesNameTheCaption() {
    QCOMPARE(format::withCaption(QStringLiteral("Число 1234 не помещается в поле cena"), QStringLiteral("cena"), QStringLiteral("Цена")),
             QStringLiteral("Число 1234 не помещается в поле «Цена»"));
    QCOMPARE(format::withCaption(QStringLiteral("Поле postav: символы «€» не входят в кодовую страницу 866"), QStringLiteral("postav"),
                             QStringLiteral("Поставщик")),
             QStringLiteral("Поле «Поставщик»: символы «€» не входят в кодовую страницу 866"));
    // Another field whose name begins the same, and the name outside "поле", stay.
    QCOMPARE(format::withCaption(QStringLiteral("«cena» не является числом (поле cenaopt)"), QStringLiteral("cena"), QStringLiteral("Цена")),
             QStringLiteral("«cena» не является числом (поле cenaopt)"));
}

void FormatsTest::readableDateForm() {
    QCOMPARE(format::readableDateFormat(QStringLiteral("dd.MM.yyyy")), QStringLiteral("ДД.ММ.ГГГГ"));
    QCOMPARE(format::readableDateFormat(QStringLiteral("M/d/yyyy")), QStringLiteral("М/Д/ГГГГ"));
}

void FormatsTest::highlightColour_data() {
    QTest::addColumn<QString>("svet");
    QTest::addColumn<QColor>("colour");
    QTest::newRow("green") << "Зеленый" << QColor(0, 255, 0);
    QTest::newRow("yellow, blanks around") << "  Желтый   " << QColor(255, 255, 0);
    QTest::newRow("red with more text") << "Красный цвет" << QColor(255, 0, 0);
    QTest::newRow("grey") << "Серый" << QColor(196, 196, 196);
    QTest::newRow("empty") << "" << QColor(0, 255, 0);
    QTest::newRow("other") << "Синий" << QColor(0, 255, 0);
    QTest::newRow("only a prefix of the name") << "Сер" << QColor(0, 255, 0);
    QTest::newRow("lower case") << "серый" << QColor(0, 255, 0);
}

void FormatsTest::highlightColour() {
    QFETCH(QString, svet);
    QFETCH(QColor, colour);
    QCOMPARE(ui::toQColor(state::highlightColour(svet)), colour);
}

QTEST_GUILESS_MAIN(FormatsTest)
#include "test_formats.moc"
