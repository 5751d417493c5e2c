// Looking a program up in the folders of the PATH variable, the way the monitor
// looks for the Windows file explorer: PATH is split at ';' and ".exe" is
// appended to the name. Pure functions over an explicit environment map.
#pragma once

#include <QMap>
#include <QString>
#include <QStringList>

// Variable name (upper case) to value.
using EnvironmentMap = QMap<QString, QString>;

// The process environment as a map (through EnvironmentFromList).
EnvironmentMap SystemEnvironment();

// NAME=value entries in order: the name is the part before the first '=' in
// upper case; an entry without '=' is skipped; a later name replaces an earlier one.
EnvironmentMap EnvironmentFromList(const QStringList& entries);

// The value of PATH (empty when missing) split at every ';', empty parts kept.
QStringList SearchPathList(const EnvironmentMap& environment);

// The absolute path of `program`, or an empty text when it is not found. An
// absolute path of an existing file is returned as given; otherwise ".exe" is
// appended unless the name ends with it (case-sensitive) and "<entry>/<name>"
// is tried for every search-path entry in order.
QString FindProgramInPath(const EnvironmentMap& environment, const QString& program);
