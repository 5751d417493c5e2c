/*
 * Builds a map keyed by upper-cased names, so PATH is found however its entry spelled it, then
 * probes its folders in order until one holds the file.
 */
#include "ripmonitor/ProgramLookup.h"

#include <QFileInfo>
#include <QProcessEnvironment>

EnvironmentMap SystemEnvironment()
{
    return EnvironmentFromList(QProcessEnvironment::systemEnvironment().toStringList());
}

EnvironmentMap EnvironmentFromList(const QStringList& entries)
{
    EnvironmentMap environment;
    for (const QString& entry : entries) {
        // Only the first '=' splits: "Path=a=b" is stored as PATH with the value "a=b".
        const int equals = entry.indexOf(QLatin1Char('='));
        if (equals < 0)
            continue;
        environment.insert(entry.left(equals).toUpper(), entry.mid(equals + 1));
    }
    return environment;
}

QStringList SearchPathList(const EnvironmentMap& environment)
{
    return environment.value(QStringLiteral("PATH")).split(QLatin1Char(';'), Qt::KeepEmptyParts);
}

QString FindProgramInPath(const EnvironmentMap& environment, const QString& program)
{
    if (program.isEmpty())
        return QString();
    const QFileInfo given(program);
    // A missing absolute path or a folder falls through to the search below.
    if (given.isAbsolute() && given.exists() && !given.isDir())
        return program;

    QString name = program;
    if (!name.endsWith(QStringLiteral(".exe"), Qt::CaseSensitive))
        name += QStringLiteral(".exe");
    for (const QString& entry : SearchPathList(environment)) {
        const QFileInfo candidate(entry + QLatin1Char('/') + name);
        // A relative PATH entry resolves against the current directory, yet the result is
        // absolute.
        if (candidate.exists())
            return candidate.absoluteFilePath();
    }
    return QString();
}
