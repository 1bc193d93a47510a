#pragma once
// Runs the command-line companion journal-tool and keeps what it said.

#include <QProcess>
#include <QProcessEnvironment>
#include <QString>
#include <QStringList>

namespace testing_support {

struct ToolRun {
    int exitCode = -1;  // -1: it crashed or did not finish in time
    QString out;
    QString err;
};

// `args` as given, in `environment` (this process's by default); a run that takes longer
// than `timeoutMs` is killed.
inline ToolRun runJournalTool(const QStringList& args,
                              const QProcessEnvironment& environment = QProcessEnvironment::systemEnvironment(),
                              int timeoutMs = 120000) {
    QProcess p;
    p.setProcessEnvironment(environment);
    p.setProgram(QStringLiteral(JOURNAL_TOOL_PATH));
    p.setArguments(args);
    p.start();
    if (!p.waitForFinished(timeoutMs)) p.kill();
    p.waitForFinished(5000);
    ToolRun r;
    r.exitCode = p.exitStatus() == QProcess::NormalExit ? p.exitCode() : -1;
    r.out = QString::fromUtf8(p.readAllStandardOutput());
    r.err = QString::fromUtf8(p.readAllStandardError());
    return r;
}

}  // namespace testing_support
