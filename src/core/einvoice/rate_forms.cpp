/*
 * Brings a rate's text to one fixed spelling: the tax agent's phrase is matched first, then the
 * kind and percent from law::parseRate choose from a closed list, and a rate outside it yields
 * nothing.
 */
#include "einvoice/rate_forms.h"

namespace einvoice {

std::optional<RateForm> rateForm(const QString& stnds) {
    const QString text = stnds.trimmed();
    if (text.compare(QStringLiteral("НДС исчисляется налоговым агентом"), Qt::CaseInsensitive) == 0)
        return RateForm{QStringLiteral("НДС исчисляется налоговым агентом"), law::Rate::Kind::None};
    const law::Rate rate = law::parseRate(text);
    using Kind = law::Rate::Kind;
    if (rate.kind == Kind::Exempt) return RateForm{QStringLiteral("без НДС"), Kind::Exempt};
    if (rate.kind == Kind::None) return std::nullopt;
    // Two decimals turn the percent into an integer to switch on: 16.67 becomes 1667 and 22
    // becomes 2200.
    const data::Decimal percent = rate.percent.rescaled(2);
    const std::int64_t hundredths = percent.units();
    if (rate.kind == Kind::OnTop) {
        switch (hundredths) {
        case 0: return RateForm{QStringLiteral("0%"), Kind::OnTop};
        case 909: return RateForm{QStringLiteral("9,09%"), Kind::OnTop};
        case 1667: return RateForm{QStringLiteral("16,67%"), Kind::OnTop};
        case 1803: return RateForm{QStringLiteral("18,03%"), Kind::OnTop};
        default: break;
        }
    }
    // The computed rates are accepted for OnTop only, so an Included 16.67 ends here.
    if (hundredths % 100 != 0) return std::nullopt;
    const int whole = int(hundredths / 100);
    switch (whole) {
    case 5: case 7: case 10: case 18: case 20: case 22: break;
    default: return std::nullopt;
    }
    if (rate.kind == Kind::OnTop) return RateForm{QStringLiteral("%1%").arg(whole), Kind::OnTop};
    // Included 20 gives "20/120"; zero never gets this far, as the list above lacks it.
    return RateForm{QStringLiteral("%1/%2").arg(whole).arg(100 + whole), Kind::Included};
}

}  // namespace einvoice
