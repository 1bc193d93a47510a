#pragma once
// The highlight colour of the current row, from the colour name kept in the settings
// (`svet` of `nast`): green unless the name, trimmed, begins with another colour's name.

#include <QColor>
#include <QString>

namespace app {

QColor highlightColour(const QString& svet);

}  // namespace app
