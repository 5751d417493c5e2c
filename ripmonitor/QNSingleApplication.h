#pragma once

#include "ripmonitor/QNInstanceGuard.h"

#include <QApplication>

// The widgets application of a program that runs once per user: a later start
// finds the running one (isRunning) and hands it its command line
// (sendMessage), which arrives there as messageReceived. The work is done by a
// QNInstanceGuard made with the application.
class QNSingleApplication : public QApplication
{
    Q_OBJECT

public:
    QNSingleApplication(const QString& applicationId, int& argc, char** argv);
    ~QNSingleApplication() override;

    bool isRunning() const { return m_guard->IsRunning(); }
    bool sendMessage(const QString& message, int timeout = 5000) const
    {
        return m_guard->SendMessage(message, timeout);
    }
    bool isCleanStart() const { return m_guard->IsCleanStart(); }
    void setActivationWindow(QWidget* window, bool activateOnMessage = true)
    {
        m_guard->SetActivationWindow(window, activateOnMessage);
    }
    QWidget* activationWindow() const { return m_guard->ActivationWindow(); }

    QNInstanceGuard& Guard() { return *m_guard; }

signals:
    void messageReceived(const QString& message);

private:
    QNInstanceGuard* m_guard = nullptr;
};
