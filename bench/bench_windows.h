#pragma once
// The frame of the benchmarks that open the program's windows: the offscreen platform
// without its size-hint warnings, Google Benchmark's arguments, the preparation, the
// benchmarks and the summary printed after them.

#include <QApplication>
#include <QElapsedTimer>
#include <QEvent>
#include <QObject>
#include <QByteArray>
#include <QString>

#include <benchmark/benchmark.h>

#include <functional>

namespace bench {

inline QtMessageHandler& previousMessageHandler() {
    static QtMessageHandler handler = nullptr;
    return handler;
}

// The offscreen platform says, for each window shown, that it cannot pass size hints on.
inline void quietMessageHandler(QtMsgType type, const QMessageLogContext& context, const QString& message) {
    if (message.contains(QLatin1String("propagateSizeHints"))) return;
    if (previousMessageHandler()) previousMessageHandler()(type, context, message);
}

// Counts the paints of a widget.
class PaintCounter : public QObject {
public:
    bool eventFilter(QObject* watched, QEvent* event) override {
        if (event->type() == QEvent::Paint) ++count;
        return QObject::eventFilter(watched, event);
    }
    int count = 0;
};

// Processes events until the counter has seen a paint after `before` (at most two
// seconds), then once more for what the paint left queued. False: no paint came.
inline bool processUntilPainted(const PaintCounter& counter, int before) {
    QElapsedTimer timer;
    timer.start();
    while (counter.count == before && timer.elapsed() < 2000) QCoreApplication::processEvents(QEventLoop::AllEvents);
    QCoreApplication::processEvents(QEventLoop::AllEvents);
    return counter.count != before;
}

// Runs the benchmarks between `prepare` (false: nothing runs, exit status 1) and `summary`;
// `finish` runs while the application object still exists (the program state and its
// database go before it).
inline int runWindowBenchmarks(int argc, char** argv, const std::function<bool()>& prepare,
                               const std::function<void()>& summary, const std::function<void()>& finish) {
    qputenv("QT_QPA_PLATFORM", "offscreen");
    previousMessageHandler() = qInstallMessageHandler(quietMessageHandler);
    QApplication app(argc, argv);
    benchmark::Initialize(&argc, argv);
    if (benchmark::ReportUnrecognizedArguments(argc, argv)) return 1;
    if (!prepare()) return 1;
    benchmark::RunSpecifiedBenchmarks();
    summary();
    benchmark::Shutdown();
    finish();
    return 0;
}

}  // namespace bench
