#pragma once

#include <QString>

// Starts the file explorer on a job's file for the list's "Open folder". The
// parameter is the explorer's command line: a folder, or "/select," and a file.
// Tests replace it to see the parameter without starting anything.
class QNExplorerLauncher
{
public:
    virtual ~QNExplorerLauncher() = default;

    // Starts the explorer detached with `parameter`; false when there is no
    // explorer to start. Whether a started explorer succeeds is not known.
    virtual bool Launch(const QString& parameter);
};
