/*
 * Maps a colour name to a QColor by the first listed prefix that the trimmed name starts with.
 */
#include "app/highlight_colour.h"

namespace app {

QColor highlightColour(const QString& svet) {
    const QString name = svet.trimmed();
    struct Named {
        const char16_t* prefix;
        QColor colour;
    };
    static const Named colours[] = {
        {u"Зеленый", QColor(0, 255, 0)},
        {u"Желтый", QColor(255, 255, 0)},
        {u"Красный", QColor(255, 0, 0)},
        {u"Серый", QColor(196, 196, 196)},
    };
    for (const Named& named : colours) {
        // Text after the prefix is ignored: "Серый 2" still gives 196, 196, 196.
        if (name.startsWith(QString::fromUtf16(named.prefix))) return named.colour;
    }
    return QColor(0, 255, 0);
}

}  // namespace app
