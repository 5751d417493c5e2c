#pragma once

#include <QObject>
#include <QPointer>

class QSocketNotifier;
class QWidget;

// Turns SIGTERM and SIGINT into a close of the main window, as if the user had
// closed it, so that a stop from the desktop, a service manager or a terminal
// shuts down in order: the queue is saved and the lock file removed. The signal
// handler only writes a byte to a pipe; the close happens in the event loop.
// One object at a time; the previous handlers come back when it goes.
class QNTerminationSignals : public QObject
{
    Q_OBJECT

public:
    // The window may come later (SetWindow): a signal that arrives before it
    // waits in the pipe until the event loop runs.
    explicit QNTerminationSignals(QWidget* window = nullptr, QObject* parent = nullptr);
    ~QNTerminationSignals() override;

    void SetWindow(QWidget* window) { m_window = window; }

    bool IsInstalled() const { return m_notifier != nullptr; }

private slots:
    void OnSignal();

private:
    QPointer<QWidget> m_window;
    QSocketNotifier* m_notifier = nullptr;
};
