#include "ripmonitor/tests/StandIn.h"

#include "ripmonitor/RipLibraries.h"

#include <QFile>

bool BindStandInEngine()
{
    QString error;
    return IsRipEngineLoaded() || BindRipEngine(error);
}

bool WriteJob(const QString& path, const QString& attributes)
{
    QFile f(path);
    const QByteArray text = "<Job " + attributes.toUtf8() + "/>\n";
    return f.open(QIODevice::WriteOnly) && f.write(text) == text.size();
}
