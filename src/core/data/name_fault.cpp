/*
 * Keeps one process-wide handler for name faults and falls back to a critical log entry when none
 * is installed.
 */
#include "data/name_fault.h"

#include <QtGlobal>

#include <utility>

namespace data {
namespace {

// Created on first use, so it is ready even during static initialisation.
NameFaultHandler& installed() {
    static NameFaultHandler handler;
    return handler;
}

}  // namespace

NameFaultHandler setNameFaultHandler(NameFaultHandler handler) {
    return std::exchange(installed(), std::move(handler));
}

void reportNameFault(const QString& message) {
    if (const NameFaultHandler& handler = installed()) {
        handler(message);
    } else {
        qCritical("%s", qPrintable(message));
    }
}

}  // namespace data
