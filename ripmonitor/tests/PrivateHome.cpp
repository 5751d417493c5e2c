/*
 * Points HOME and TMPDIR at new folders and sets the application name for the life of one object,
 * saving the old values in the initialiser list and putting them back in the destructor.
 */
#include "ripmonitor/tests/PrivateHome.h"

#include <QCoreApplication>
#include <QFile>

PrivateHome::PrivateHome()
    : m_oldHome(qgetenv("HOME")), m_oldTemp(qgetenv("TMPDIR")), m_hadHome(qEnvironmentVariableIsSet("HOME")),
      m_hadTemp(qEnvironmentVariableIsSet("TMPDIR")), m_oldAppName(QCoreApplication::applicationName())
{
    // The folders are made before the variables change, in the caller's temporary folder.
    qputenv("HOME", QFile::encodeName(m_home.path()));
    qputenv("TMPDIR", QFile::encodeName(m_temp.path()));
    QCoreApplication::setApplicationName(QStringLiteral("jovRipMonitor"));
}

PrivateHome::~PrivateHome()
{
    // An empty saved value cannot tell unset from set to nothing, so the flag decides.
    if (m_hadHome)
        qputenv("HOME", m_oldHome);
    else
        qunsetenv("HOME");
    if (m_hadTemp)
        qputenv("TMPDIR", m_oldTemp);
    else
        qunsetenv("TMPDIR");
    QCoreApplication::setApplicationName(m_oldAppName);
}

QString PrivateHome::Scratch(const QString& name) const
{
    return m_scratch.filePath(name);
}
