#pragma once

#include <QByteArray>
#include <QString>
#include <QTemporaryDir>

// A fresh HOME and TMPDIR for one test, restored when it ends, so that the
// queue file and the preferences file of one test never meet another's.
// Also names the application as shipped ("jovRipMonitor").
class PrivateHome
{
public:
    PrivateHome();
    ~PrivateHome();
    PrivateHome(const PrivateHome&) = delete;
    PrivateHome& operator=(const PrivateHome&) = delete;

    bool IsValid() const { return m_home.isValid() && m_temp.isValid(); }
    QString Home() const { return m_home.path(); }
    QString Temp() const { return m_temp.path(); }
    // A path inside the test's own scratch folder (neither HOME nor TMPDIR).
    QString Scratch(const QString& name) const;

private:
    QTemporaryDir m_home;
    QTemporaryDir m_temp;
    QTemporaryDir m_scratch;
    QByteArray m_oldHome;
    QByteArray m_oldTemp;
    bool m_hadHome;
    bool m_hadTemp;
    QString m_oldAppName;
};
