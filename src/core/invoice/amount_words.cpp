#include "invoice/amount_words.h"

#include <array>

namespace invoice {
namespace {

__extension__ typedef __int128 i128;

// The three forms of a counted noun: for 1, for 2 to 4, for 0 and 5 to 9 (and the teens).
struct Noun {
    const char* one;
    const char* few;
    const char* many;
    bool feminine;
};

// Groups of three digits from the right: roubles, thousands, millions and so on.
constexpr std::array<Noun, 7> kGroups = {{
    {"рубль", "рубля", "рублей", false},
    {"тысяча", "тысячи", "тысяч", true},
    {"миллион", "миллиона", "миллионов", false},
    {"миллиард", "миллиарда", "миллиардов", false},
    {"триллион", "триллиона", "триллионов", false},
    {"квадриллион", "квадриллиона", "квадриллионов", false},
    {"квинтиллион", "квинтиллиона", "квинтиллионов", false},
}};

constexpr std::array<const char*, 10> kHundreds = {
    "", "сто", "двести", "триста", "четыреста", "пятьсот", "шестьсот", "семьсот", "восемьсот", "девятьсот"};
constexpr std::array<const char*, 10> kTens = {
    "", "", "двадцать", "тридцать", "сорок", "пятьдесят", "шестьдесят", "семьдесят", "восемьдесят", "девяносто"};
constexpr std::array<const char*, 10> kTeens = {"десять",     "одиннадцать", "двенадцать",  "тринадцать",   "четырнадцать",
                                                "пятнадцать", "шестнадцать", "семнадцать", "восемнадцать", "девятнадцать"};
constexpr std::array<const char*, 10> kUnits = {
    "", "один", "два", "три", "четыре", "пять", "шесть", "семь", "восемь", "девять"};

const char* formFor(const Noun& noun, int units) {
    if (units == 1) return noun.one;
    if (units >= 2 && units <= 4) return noun.few;
    return noun.many;
}

QString word(const char* text) { return QLatin1Char(' ') + QString::fromUtf8(text); }

// The words of one group of three digits, each with one blank in front.
QString groupWords(int value, std::size_t group) {
    const Noun& noun = kGroups[group];
    const int h = value / 100, t = value / 10 % 10, u = value % 10;
    QString out;
    if (h > 0) out += word(kHundreds[std::size_t(h)]);
    if (t >= 2) out += word(kTens[std::size_t(t)]);
    if (t == 1) {
        out += word(kTeens[std::size_t(u)]) + QLatin1Char(' ') + QString::fromUtf8(noun.many);
    } else if (u > 0) {
        const char* unit = kUnits[std::size_t(u)];
        if (noun.feminine && u == 1) unit = "одна";
        if (noun.feminine && u == 2) unit = "две";
        out += word(unit) + QLatin1Char(' ') + QString::fromUtf8(formFor(noun, u));
    } else if (group == 0 || h > 0 || t > 0) {
        // A group that ends in 0 still names itself, except a higher group that is all zeros;
        // the roubles always do, so that an amount below one rouble reads "рублей".
        out += word(noun.many);
    }
    return out;
}

i128 divRound(i128 num, i128 den) {
    const bool neg = num < 0;
    const i128 a = neg ? -num : num;
    i128 q = a / den;
    if ((a % den) * 2 >= den) ++q;
    return neg ? -q : q;
}

}  // namespace

AmountInWords retrans(const data::Decimal& chislo) {
    i128 kopecks = chislo.units();
    if (chislo.scale() <= 2) {
        for (int i = chislo.scale(); i < 2; ++i) kopecks *= 10;
    } else {
        i128 den = 1;
        for (int i = 2; i < chislo.scale(); ++i) den *= 10;
        kopecks = divRound(kopecks, den);
    }
    AmountInWords out;
    if (kopecks < 0) {
        out.minuss = QStringLiteral("Минус");
        kopecks = -kopecks;
    }
    const int k = int(kopecks % 100);
    i128 roubles = kopecks / 100;

    const char* kopWord = "копеек";
    if (k / 10 != 1) {
        if (k % 10 == 1) kopWord = "копейка";
        else if (k % 10 >= 2 && k % 10 <= 4) kopWord = "копейки";
    }
    out.kop = QString::number(k) + QLatin1Char(' ') + QString::fromUtf8(kopWord);

    // Groups of three digits, lowest first; the roubles' group is there even for 0.
    std::array<int, kGroups.size()> groups{};
    std::size_t count = 0;
    do {
        groups[count++] = int(roubles % 1000);
        roubles /= 1000;
    } while (roubles > 0 && count < groups.size());

    QString words;
    for (std::size_t g = count; g-- > 0;) words += groupWords(groups[g], g);

    out.itog = out.minuss + words + QLatin1Char(' ') + (k < 10 ? QStringLiteral("0") : QString()) + out.kop;
    out.itog1 = out.itog.startsWith(QLatin1Char(' ')) ? out.itog.mid(1) : out.itog;
    if (!out.itog1.isEmpty()) out.itog1[0] = out.itog1[0].toUpper();
    return out;
}

}  // namespace invoice
