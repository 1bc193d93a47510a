#pragma once
// Events of the table store that nobody has to answer but that belong in the program's
// log (an index file found out of step and rebuilt at open, an index update that failed
// and is left to the next rebuild). The window layer points the sink at journal.log, the
// same file its error handler writes; without a sink the events are dropped.

#include <QString>

#include <functional>

namespace data {

void setStoreLog(std::function<void(const QString& message)> sink);
void storeLog(const QString& message);

}  // namespace data
