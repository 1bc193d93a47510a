#pragma once
// Exact decimal numbers: a signed integer count of units of 10^-scale. Money, quantities
// and invoice numbers are held this way; binary floating point never touches them.
// Rounding is half away from zero. Sums, differences, products and quotients are checked:
// a result that does not fit 64 bits, or a division by zero, is an empty optional that the
// caller must handle; nothing is clamped.

#include <QString>

#include <compare>
#include <concepts>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

namespace data {

class Decimal {
public:
    static constexpr int kMaxScale = 18;

    constexpr Decimal() = default;
    constexpr Decimal(std::int64_t units, int scale) : units_(units), scale_(scale) {}
    // Decimal(0.18, 2) would silently become 0.00 through the integer constructor.
    template <std::floating_point F>
    Decimal(F, int) = delete;
    static Decimal fromInt(std::int64_t whole) { return Decimal(whole, 0); }

    // Accepts blanks around, a leading '-' or '+', digits, one '.' or ',' and digits;
    // blanks between digit groups are allowed ("1 234.50"). An empty text is zero.
    // Decimals beyond what 64 bits hold are dropped; a whole part too large is refused.
    static std::optional<Decimal> parse(std::string_view text);
    static std::optional<Decimal> parse(const QString& text);
    // The nearest decimal with the given number of decimals (half away from zero).
    static Decimal fromDouble(double value, int scale);

    std::int64_t units() const { return units_; }
    int scale() const { return scale_; }
    bool isZero() const { return units_ == 0; }
    bool isNegative() const { return units_ < 0; }

    // The same value with another number of decimals, rounded half away from zero; a value
    // too large for the new scale is clamped (tryRescaled says so instead).
    Decimal rescaled(int scale) const;
    std::optional<Decimal> tryRescaled(int scale) const;
    // The whole part, truncated toward zero.
    std::int64_t wholePart() const;
    double toDouble() const;

    // "-1234.50": no blanks, exactly scale() decimals.
    std::string toString() const;
    QString toQString() const { return QString::fromLatin1(toString()); }

    Decimal operator-() const { return Decimal(-units_, scale_); }
    // The exact product, rounded to `scale` decimals half away from zero; empty when the
    // result does not fit.
    [[nodiscard]] static std::optional<Decimal> multiply(const Decimal& a, const Decimal& b, int scale);
    // a / b rounded to `scale` decimals half away from zero; empty when b is zero or the
    // result does not fit.
    [[nodiscard]] static std::optional<Decimal> divide(const Decimal& a, const Decimal& b, int scale);

    friend std::strong_ordering operator<=>(const Decimal& a, const Decimal& b);
    friend bool operator==(const Decimal& a, const Decimal& b) { return (a <=> b) == 0; }

private:
    std::int64_t units_ = 0;
    int scale_ = 0;
};

// Exact, with the larger of the two scales; empty when the result does not fit.
[[nodiscard]] std::optional<Decimal> operator+(const Decimal& a, const Decimal& b);
[[nodiscard]] std::optional<Decimal> operator-(const Decimal& a, const Decimal& b);

}  // namespace data
