/*
 * Keeps one process-wide day that, while valid, replaces the system date in today().
 */
#include "format/today.h"

namespace format {
namespace {
QDate& setDay() {
    static QDate day;
    return day;
}
}  // namespace

QDate today() { return setDay().isValid() ? setDay() : QDate::currentDate(); }

void setToday(const QDate& day) { setDay() = day; }

}  // namespace format
