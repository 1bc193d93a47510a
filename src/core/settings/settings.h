#pragma once
// The settings in the first record of `nast` (`kl`: no splash at start-up, `kl1`: no login
// at start-up, `svet`: the highlight colour's name), the help text in the first record of
// `help` (`nn`), and the splash picture a new working folder gets.

#include "data/file_io.h"
#include "data/result.h"
#include "data/table.h"
#include "state/highlight_colour.h"

#include <QString>
#include <QStringList>

#include <optional>

namespace settings {

struct Settings {
    bool splashOff = false;  // kl
    bool loginOff = false;   // kl1
    QString svet;            // trimmed
};

// The first record of `nast` (the cursor moves to it); all false and empty without one.
Settings read(data::Table& nast);

// The check boxes of the settings window: each a logical field of the first record and its
// caption, in the order the window shows them.
struct Switch {
    const char* field;
    const char16_t* caption;
};
const std::vector<Switch>& switches();

// Writes a logical field of the first record of `nast` at once.
data::Status setSwitch(data::Table& nast, const char* field, bool on);

// The four colour names of the colour box, in its order.
QStringList colourNames();
// The colour of the name that `text`, trimmed, begins with; none for another text.
std::optional<state::Rgb> namedColour(const QString& text);

// A change of the colour box: `svet` := the value trimmed, at once; when it begins with a
// colour's name, `svt1` := that colour, else `svt1` keeps its value.
data::Status setColourName(data::Table& nast, const QString& value, state::Rgb& svt1);

// The help text (`nn` of the first record of `help`) and a change of it, stored at once.
QString helpText(data::Table& help);
data::Status setHelpText(data::Table& help, const QString& text);

// The splash picture's file name in the working folder.
QString splashFileName();
// The program's own splash picture, as it ships.
QByteArray splashPicture();
// Writes the splash picture into `folder` unless a file of that name is there already.
data::Status installSplashPicture(const QString& folder, data::FileSystem& files);

}  // namespace settings
