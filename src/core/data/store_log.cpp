/*
 * Holds one process-wide sink for store messages: setting it replaces the previous one, and
 * logging calls it directly.
 */
#include "data/store_log.h"

namespace data {
namespace {

std::function<void(const QString&)>& sink() {
    static std::function<void(const QString&)> s;
    return s;
}

}  // namespace

void setStoreLog(std::function<void(const QString& message)> s) { sink() = std::move(s); }

void storeLog(const QString& message) {
    if (sink()) sink()(message);
}

}  // namespace data
