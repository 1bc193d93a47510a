/*
 * Does decimal arithmetic by widening 64-bit unit counts to 128 bits, so that products and powers
 * of ten stay exact until the result is narrowed again. Narrowing has two forms: the arithmetic
 * operators return an empty optional when a result does not fit, while rescaled() saturates at the
 * 64-bit limits. Doubles enter through their decimal text and share parse() with typed input.
 * Values of different scales are brought to the larger scale before they are added, subtracted or
 * compared.
 */
#include "data/decimal.h"

#include <cmath>
#include <cstdlib>

namespace data {
namespace {

__extension__ typedef __int128 i128;

// Exact up to n = 38, since 10^38 is still below 2^127; n of zero or less gives 1.
i128 pow10(int n) {
    i128 r = 1;
    for (int i = 0; i < n; ++i) r *= 10;
    return r;
}

// Divides with rounding half away from zero.
i128 divRound(i128 num, i128 den) {
    // The sign is taken off first because integer division truncates toward zero: for -25 / 10 the
    // magnitudes give q = 2, r = 5, the half rounds q up to 3, and the result is -3.
    if (den < 0) { num = -num; den = -den; }
    const bool neg = num < 0;
    i128 a = neg ? -num : num;
    i128 q = a / den;
    const i128 r = a % den;
    if (r * 2 >= den) ++q;
    return neg ? -q : q;
}

bool fitsI64(i128 v) { return v >= i128(INT64_MIN) && v <= i128(INT64_MAX); }

std::optional<Decimal> checkedI64(i128 v, int scale) {
    if (!fitsI64(v)) return std::nullopt;
    return Decimal(static_cast<std::int64_t>(v), scale);
}

// Saturates instead of failing, for callers such as rescaled() that have no way to report an
// overflow.
std::int64_t clampToI64(i128 v) {
    constexpr i128 hi = INT64_MAX;
    constexpr i128 lo = INT64_MIN;
    if (v > hi) return INT64_MAX;
    if (v < lo) return INT64_MIN;
    return static_cast<std::int64_t>(v);
}

}  // namespace

// Builds the units digit by digit, counting a decimal place for each digit taken after the point:
// "1 234.50" ends with units 123450 and scale 2. The scale therefore follows the text, and
// trailing zeros count.
std::optional<Decimal> Decimal::parse(std::string_view text) {
    std::size_t i = 0;
    const std::size_t n = text.size();
    auto skipBlanks = [&] { while (i < n && (text[i] == ' ' || text[i] == '\t')) ++i; };
    skipBlanks();
    bool neg = false;
    if (i < n && (text[i] == '-' || text[i] == '+')) { neg = text[i] == '-'; ++i; }
    skipBlanks();
    i128 units = 0;
    int scale = 0;
    bool point = false;
    bool digits = false;
    for (; i < n; ++i) {
        const char c = text[i];
        if (c >= '0' && c <= '9') {
            digits = true;
            const i128 next = units * 10 + (c - '0');
            if (point) {
                // A dropped decimal must leave scale alone too, or the units would be read as ten
                // times too small.
                if (scale >= kMaxScale || next > i128(INT64_MAX)) continue;  // decimals past 64 bits are cut
                ++scale;
            } else if (next > i128(INT64_MAX)) {
                return std::nullopt;
            }
            units = next;
        } else if ((c == '.' || c == ',') && !point) {
            point = true;
        } else if (c == ' ' && !point) {
            // blanks between digit groups: only when a digit follows
            if (i + 1 >= n || text[i + 1] < '0' || text[i + 1] > '9') break;
        } else {
            break;
        }
    }
    skipBlanks();
    // Whatever stopped the loop early, such as a letter or a second separator in "1,234.50", is
    // still unread here.
    if (i != n) return std::nullopt;
    // Blank text passes as zero, but a lone "-" or "." does not.
    if (!digits && (neg || point)) return std::nullopt;
    return Decimal(static_cast<std::int64_t>(neg ? -units : units), scale);
}

std::optional<Decimal> Decimal::parse(const QString& text) {
    // Non-breaking and other Unicode blanks become plain blanks first.
    QString t = text;
    for (QChar& c : t) {
        if (c.isSpace()) c = QLatin1Char(' ');
    }
    // The blanks are replaced before this conversion because some of them, such as the narrow
    // no-break space, do not exist in Latin-1.
    return parse(std::string_view(t.toLatin1().constData()));
}

// 2.675 is stored in binary slightly below that value, yet prints as "2.675", so at scale 2 it
// becomes 268 units rather than 267. Infinities and NaN give zero.
Decimal Decimal::fromDouble(double value, int scale) {
    if (!std::isfinite(value)) return Decimal(0, scale);
    // Go through the shortest decimal text of the double, so that 0.1 is 0.1 and not
    // 0.1000000000000000055...
    char buf[64];
    std::snprintf(buf, sizeof buf, "%.15g", value);
    std::string s(buf);
    // %g switches to exponent form for very small and very large values, which parse() does not
    // read; 0.00001 is therefore printed again in fixed notation.
    if (s.find_first_of("eE") != std::string::npos) {
        std::snprintf(buf, sizeof buf, "%.*f", kMaxScale, value);
        s = buf;
    }
    const auto parsed = parse(std::string_view(s));
    if (!parsed) return Decimal(clampToI64(i128(std::llround(value * double(pow10(scale))))), scale);
    return parsed->rescaled(scale);
}

Decimal Decimal::rescaled(int scale) const {
    if (scale == scale_) return *this;
    if (scale > scale_) return Decimal(clampToI64(i128(units_) * pow10(scale - scale_)), scale);
    // Scaling down drops digits through divRound: 1.25 at scale 1 is 125 / 10, which gives 13
    // units, or 1.3.
    return Decimal(clampToI64(divRound(units_, pow10(scale_ - scale))), scale);
}

std::int64_t Decimal::wholePart() const { return static_cast<std::int64_t>(i128(units_) / pow10(scale_)); }

double Decimal::toDouble() const { return double(units_) / double(pow10(scale_)); }

// Only scaling up can overflow, so scaling down is left to rescaled(), whose clamp is then never
// reached.
std::optional<Decimal> Decimal::tryRescaled(int scale) const {
    if (scale <= scale_) return rescaled(scale);
    const i128 v = i128(units_) * pow10(scale - scale_);
    if (v > i128(INT64_MAX) || v < i128(INT64_MIN)) return std::nullopt;
    return Decimal(static_cast<std::int64_t>(v), scale);
}

std::string Decimal::toString() const {
    const bool neg = units_ < 0;
    i128 a = units_;
    // Negated in 128 bits, because the smallest 64-bit value has no positive 64-bit counterpart.
    if (neg) a = -a;
    const i128 p = pow10(scale_);
    i128 whole = a / p;
    i128 frac = a % p;
    std::string w;
    // Runs at least once, so that a whole part of zero still prints: -5 units at scale 2 become
    // "-0.05".
    do {
        w.insert(w.begin(), char('0' + int(whole % 10)));
        whole /= 10;
    } while (whole > 0);
    std::string out = neg ? "-" + w : w;
    if (scale_ > 0) {
        // Filled from the right over zeros, which keeps the leading zeros of the fraction.
        std::string f(std::size_t(scale_), '0');
        for (int k = scale_ - 1; k >= 0; --k) {
            f[std::size_t(k)] = char('0' + int(frac % 10));
            frac /= 10;
        }
        out += '.';
        out += f;
    }
    return out;
}

std::optional<Decimal> operator+(const Decimal& a, const Decimal& b) {
    // 1.5 + 0.25 is worked out at scale 2 as 150 + 25 = 175 units. An operand that does not fit at
    // the common scale makes the result empty, even if the sum itself would fit.
    const int s = std::max(a.scale(), b.scale());
    const auto x = a.tryRescaled(s);
    const auto y = b.tryRescaled(s);
    if (!x || !y) return std::nullopt;
    return checkedI64(i128(x->units()) + y->units(), s);
}

std::optional<Decimal> operator-(const Decimal& a, const Decimal& b) {
    const int s = std::max(a.scale(), b.scale());
    const auto x = a.tryRescaled(s);
    const auto y = b.tryRescaled(s);
    if (!x || !y) return std::nullopt;
    return checkedI64(i128(x->units()) - y->units(), s);
}

// The raw product carries the sum of both scales: 1.25 * 0.5 is 625 units at scale 3, and at scale
// 2 it rounds to 63 units, or 0.63.
std::optional<Decimal> Decimal::multiply(const Decimal& a, const Decimal& b, int scale) {
    const i128 prod = i128(a.units_) * b.units_;  // at most 2^126 in magnitude: always fits
    const int have = a.scale_ + b.scale_;
    if (have <= scale) {
        // Scaling up only grows the magnitude, so a product past 64 bits stays past them.
        if (!fitsI64(prod)) return std::nullopt;
        return checkedI64(prod * pow10(scale - have), scale);
    }
    return checkedI64(divRound(prod, pow10(have - scale)), scale);
}

// For 2 / 3 at scale 2, e is 2 and q starts at 0 with r = 2; the two steps give 6 and then 66,
// each leaving r = 2, and the final rounding makes 67 units, or 0.67.
std::optional<Decimal> Decimal::divide(const Decimal& a, const Decimal& b, int scale) {
    if (b.units_ == 0) return std::nullopt;
    // a/b = (ua/10^sa) / (ub/10^sb); result units = ua * 10^(scale + sb - sa) / ub
    const int e = scale + b.scale_ - a.scale_;
    const bool neg = (a.units_ < 0) != (b.units_ < 0);
    i128 num = a.units_ < 0 ? -i128(a.units_) : i128(a.units_);
    i128 den = b.units_ < 0 ? -i128(b.units_) : i128(b.units_);
    if (e < 0) den *= pow10(-e);  // -e is at most kMaxScale: fits
    // Long division, one decimal digit of the power of ten at a time, so that no
    // intermediate value can leave 128 bits; the remainder stays below den.
    i128 q = num / den;
    i128 r = num % den;
    const i128 limit = i128(INT64_MAX) + 1;  // the magnitude of the smallest 64-bit value
    for (int k = 0; k < e; ++k) {
        // Tested before the multiplication, so q * 10 cannot overflow; the bound is one above
        // INT64_MAX because a negative result may reach that magnitude.
        if (q > limit) return std::nullopt;  // every further digit only makes it larger
        q = q * 10 + (r * 10) / den;
        r = (r * 10) % den;
    }
    if (r * 2 >= den) ++q;
    return checkedI64(neg ? -q : q, scale);
}

// Compares values, not representations: 1.5 and 1.50 are equal. The widened products are exact, so
// no rounding can make two different values look the same.
std::strong_ordering operator<=>(const Decimal& a, const Decimal& b) {
    const int s = std::max(a.scale_, b.scale_);
    const i128 x = i128(a.units_) * pow10(s - a.scale_);
    const i128 y = i128(b.units_) * pow10(s - b.scale_);
    return x < y ? std::strong_ordering::less : (x > y ? std::strong_ordering::greater : std::strong_ordering::equal);
}

}  // namespace data
