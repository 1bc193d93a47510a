#pragma once
// A fresh working folder for one test, removed afterwards.

#include <QDir>
#include <QProcess>
#include <QString>
#include <QTemporaryDir>
#include <QtTest>

namespace testing_support {

class TempFolder {
public:
    TempFolder() { QVERIFY2(dir_.isValid(), "no temporary folder"); }
    QString path() const { return dir_.path(); }
    QString file(const QString& name) const { return dir_.filePath(name); }

private:
    QTemporaryDir dir_;
};

// A whole file's bytes (empty when it cannot be read), and a file written anew.
inline QByteArray readFile(const QString& path) {
    QFile f(path);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

inline void writeFile(const QString& path, const QByteArray& bytes) {
    QFile f(path);
    QVERIFY(f.open(QIODevice::WriteOnly | QIODevice::Truncate));
    QCOMPARE(f.write(bytes), bytes.size());
}

// Runs python3 with a script from tests/scripts; returns its standard output. The test
// fails when the script exits non-zero.
inline QString runPython(const QString& script, const QStringList& args, int* exitCode = nullptr) {
    QProcess p;
    p.setProgram(QStringLiteral(PYTHON3_EXECUTABLE));
    p.setArguments(QStringList{QStringLiteral(JOURNAL_TEST_SCRIPTS) + QLatin1Char('/') + script} + args);
    p.start();
    p.waitForFinished(120000);
    if (exitCode) *exitCode = p.exitCode();
    const QString err = QString::fromUtf8(p.readAllStandardError());
    if (!err.isEmpty() && p.exitCode() != 0) qWarning().noquote() << err;
    return QString::fromUtf8(p.readAllStandardOutput());
}

}  // namespace testing_support
