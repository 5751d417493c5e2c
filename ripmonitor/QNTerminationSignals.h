#pragma once

#include <QObject>
#include <QString>

#include <functional>

class QSocketNotifier;

// Turns SIGTERM, SIGINT and SIGHUP into a stop handled in the event loop, so that
// a stop from the desktop, a service manager, a terminal or a logout shuts down
// in order: a signal is never a question. The signal handler only writes a byte
// to a pipe; the stop handler runs in whatever event loop turns (a modal dialog's
// too). Without a handler the event loops are left with 0. SIGINT and SIGHUP that
// the program was started with ignored (nohup, a background job) stay ignored.
// One object at a time; the previous handlers come back when it goes.
class QNTerminationSignals : public QObject
{
    Q_OBJECT

public:
    using StopHandler = std::function<void(int signalNumber)>;

    explicit QNTerminationSignals(QObject* parent = nullptr);
    ~QNTerminationSignals() override;

    // The handler may come later: a signal that arrives before it waits in the
    // pipe until the event loop runs. An empty handler restores the default.
    void SetStopHandler(StopHandler handler) { m_handler = std::move(handler); }

    bool IsInstalled() const { return m_notifier != nullptr; }

    // "SIGTERM", "SIGINT", "SIGHUP"; "signal N" for any other.
    static QString SignalName(int signalNumber);

private slots:
    void OnSignal();

private:
    StopHandler m_handler;
    QSocketNotifier* m_notifier = nullptr;
};
