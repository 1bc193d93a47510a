#include "format/today.h"

namespace ui {
namespace {
QDate& setDay() {
    static QDate day;
    return day;
}
}  // namespace

QDate today() { return setDay().isValid() ? setDay() : QDate::currentDate(); }

void setToday(const QDate& day) { setDay() = day; }

}  // namespace ui
