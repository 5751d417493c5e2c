#include "ripmonitor/QNSingleApplication.h"

QNSingleApplication::QNSingleApplication(const QString& applicationId, int& argc, char** argv)
    : QApplication(argc, argv)
{
    m_guard = new QNInstanceGuard(applicationId, this);
    connect(m_guard, &QNInstanceGuard::messageReceived, this, &QNSingleApplication::messageReceived);
}

QNSingleApplication::~QNSingleApplication()
{
    // The guard goes before the application: it deletes the lock file of a clean instance.
    delete m_guard;
    m_guard = nullptr;
}
