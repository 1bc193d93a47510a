/*
 * Tries the trimmed name against a short list of prefixes in order; the first match gives the
 * colour.
 */
#include "state/highlight_colour.h"

namespace state {

Rgb highlightColour(const QString& svet) {
    const QString name = svet.trimmed();
    struct Named {
        const char16_t* prefix;
        Rgb colour;
    };
    static const Named colours[] = {
        {u"Зеленый", {0, 255, 0}},
        {u"Желтый", {255, 255, 0}},
        {u"Красный", {255, 0, 0}},
        {u"Серый", {196, 196, 196}},
    };
    for (const Named& named : colours) {
        // The match is case-sensitive: "красный" in small letters falls through to green.
        if (name.startsWith(QString::fromUtf16(named.prefix))) return named.colour;
    }
    return {0, 255, 0};
}

}  // namespace state
