/*
 * Keeps the settings and the help text in the first record of their tables, and puts the splash
 * picture on disk. The table functions go through one helper that moves the caller's cursor, so a
 * read changes the table's position just as a write does. A table without records gives defaults
 * when read and a failure when written.
 */
#include "settings/settings.h"

#include <QDir>
#include <QFile>

namespace settings {
namespace {

// Being at the end straight after first() means the table holds no record; callers must not touch
// a field then.
bool toFirst(data::Table& table) {
    table.first();
    return !table.atEnd();
}

}  // namespace

Settings read(data::Table& nast) {
    Settings s;
    if (!toFirst(nast)) return s;
    s.splashOff = nast.logical(u"kl");
    s.loginOff = nast.logical(u"kl1");
    s.svet = nast.text(u"svet").trimmed();
    return s;
}

// The list is a function-local static, so the returned reference stays good between calls.
const std::vector<Switch>& switches() {
    static const std::vector<Switch> all{
        {"kl", u"Отключить заставку"},
        {"kl1", u"Отключить вход по паролю"},
    };
    return all;
}

data::Status setSwitch(data::Table& nast, const char* field, bool on) {
    if (!toFirst(nast)) return data::Status::failure(QStringLiteral("В таблице nast нет записи настроек; настройка не записана."));
    return nast.setValue(QLatin1String(field), on);
}

QStringList colourNames() {
    return {QStringLiteral("Зеленый"), QStringLiteral("Желтый"), QStringLiteral("Красный"), QStringLiteral("Серый")};
}

// The match is case-sensitive and by prefix: " Желтый 2" is trimmed and gives the colour of
// "Желтый", while "желтый" gives none. The lookup receives the listed name, not the caller's text.
std::optional<state::Rgb> namedColour(const QString& text) {
    const QString trimmed = text.trimmed();
    for (const QString& name : colourNames()) {
        if (trimmed.startsWith(name)) return state::highlightColour(name);
    }
    return std::nullopt;
}

// `svt1` is set before the record is looked for, so it holds the new colour even when a failure is
// returned. A text that names no colour is still stored.
data::Status setColourName(data::Table& nast, const QString& value, state::Rgb& svt1) {
    if (const std::optional<state::Rgb> colour = namedColour(value)) svt1 = *colour;
    if (!toFirst(nast)) return data::Status::failure(QStringLiteral("В таблице nast нет записи настроек; цвет не записан."));
    return nast.setValue(u"svet", value.trimmed());
}

QString helpText(data::Table& help) { return toFirst(help) ? help.text(u"nn") : QString(); }

data::Status setHelpText(data::Table& help, const QString& text) {
    if (!toFirst(help)) return data::Status::failure(QStringLiteral("В таблице help нет записи; текст справки не записан."));
    return help.setValue(u"nn", text);
}

QString splashFileName() { return QStringLiteral("zastav.jpg"); }

// An empty array means the resource could not be opened; installSplashPicture() relies on that to
// report it.
QByteArray splashPicture() {
    QFile picture(QStringLiteral(":/splash/zastav.jpg"));
    return picture.open(QIODevice::ReadOnly) ? picture.readAll() : QByteArray();
}

data::Status installSplashPicture(const QString& folder, data::FileSystem& files) {
    const QString path = QDir(folder).filePath(splashFileName());
    // This test comes before the file is created, so a picture already in the folder is kept and
    // counts as success.
    if (files.exists(path)) return {};
    const QByteArray bytes = splashPicture();
    if (bytes.isEmpty()) return data::Status::failure(QStringLiteral("Картинка заставки не найдена в программе."));
    auto file = files.open(path, data::FileSystem::Access::Create);
    if (!file) return file.status();
    if (data::Status s = (*file)->writeAt(0, bytes.constData(), std::size_t(bytes.size())); !s) return s;
    // The status of the sync is the result, so success is reported only after both the write and
    // the sync succeeded.
    return (*file)->sync();
}

}  // namespace settings
