#pragma once
// Failures of the storage layer are values: a Status (ok or a Russian message naming the
// file and what is wrong) or a Result<T> (a value or such a message). The windows turn them
// into messages; nothing here shows anything.

#include <QString>

#include <optional>
#include <utility>

namespace data {

// What kind of failure a Status reports, for callers that act on it rather than show it.
enum class Fault {
    Other,
    InUse,     // the file is locked by another program
    ReadOnly,  // no right to write, or a read-only disk
    NotFound,  // no such file or folder
    Damaged,   // the file's contents do not hold together (shorter than its header says, ...)
    NoSpace,   // the disk or the quota is full
};

class Status {
public:
    Status() = default;
    static Status failure(QString message, Fault kind = Fault::Other) {
        Status s;
        s.message_ = std::move(message);
        s.failed_ = true;
        s.kind_ = kind;
        return s;
    }
    // A success that the user should hear about (characters a field could not hold).
    static Status succeededWithNote(QString note) { Status s; s.note_ = std::move(note); return s; }
    bool ok() const { return !failed_; }
    explicit operator bool() const { return ok(); }
    const QString& message() const { return message_; }
    const QString& note() const { return note_; }
    // Fault::Other for a success.
    Fault kind() const { return kind_; }

private:
    QString message_;
    QString note_;
    bool failed_ = false;
    Fault kind_ = Fault::Other;
};

template <typename T>
class Result {
public:
    Result(T value) : value_(std::move(value)) {}  // NOLINT(google-explicit-constructor)
    Result(Status failure) : status_(std::move(failure)) {}  // NOLINT(google-explicit-constructor)
    bool ok() const { return value_.has_value(); }
    explicit operator bool() const { return ok(); }
    T& value() { return *value_; }
    const T& value() const { return *value_; }
    T& operator*() { return *value_; }
    T* operator->() { return &*value_; }
    const QString& message() const { return status_.message(); }
    Status status() const { return ok() ? Status() : status_; }

private:
    std::optional<T> value_;
    Status status_;
};

}  // namespace data
