#pragma once
// The core's colour values as the windows draw them.

#include "state/highlight_colour.h"

#include <QColor>

namespace ui {

inline QColor toQColor(const state::Rgb& rgb) { return QColor(rgb.red, rgb.green, rgb.blue); }

}  // namespace ui
