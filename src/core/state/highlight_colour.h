#pragma once
// The highlight colour of the current row, from the colour name kept in the settings
// (`svet` of `nast`): green unless the name, trimmed, begins with another colour's name.
// The core holds it as plain red, green and blue; the windows turn it into their colour.

#include <QString>

namespace state {

struct Rgb {
    int red = 0;
    int green = 0;
    int blue = 0;
    friend bool operator==(const Rgb&, const Rgb&) = default;
};

Rgb highlightColour(const QString& svet);

}  // namespace state
