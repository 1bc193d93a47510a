#pragma once
// The error handler `err`: shows a failure in a Russian message box, writes it with date
// and time to the log file of the working folder, and returns so that the guarded stretch
// goes on with its next step.

#include "data/result.h"

#include <QString>

#include <exception>
#include <functional>

class QWidget;

namespace ui {

// The log file is `<folder>/journal.log`; until set, failures are only shown.
void setErrorLogFolder(const QString& folder);
void err(QWidget* parent, const QString& message);
// The log file's path; empty until a folder is set.
QString errorLogPath();

// A step of a guarded stretch that reports its failure as a value: a failed status goes to
// err(). Returns whether the step succeeded; the stretch goes on either way.
bool check(QWidget* parent, const data::Status& status);

// Runs one step of a guarded stretch: an exception thrown by the step goes to err() and
// guard() returns, so the caller goes on with its next step.
template <typename Step>
void guard(QWidget* parent, Step&& step) {
    try {
        step();
    } catch (const std::exception& e) {
        err(parent, QString::fromLocal8Bit(e.what()));
    } catch (...) {
        err(parent, QStringLiteral("Непредвиденная ошибка"));
    }
}

// Tests: when a listener is set, err() hands it the message instead of showing a box (the
// log is still written).
void setErrorListener(std::function<void(const QString& message)> listener);

}  // namespace ui
