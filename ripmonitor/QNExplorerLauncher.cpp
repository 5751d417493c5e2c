#include "ripmonitor/QNExplorerLauncher.h"

#include "platform/process/FileBrowserLauncher.h"

#include <QFile>

bool QNExplorerLauncher::Launch(const QString& parameter)
{
    // On Linux the desktop's opener stands in for the explorer; it is looked up on
    // the system's PATH by the platform launcher.
    const std::string text = QFile::encodeName(parameter).toStdString();
    return process::FileBrowserLauncher::Launch(text) != process::FileBrowserLauncher::Result::NotFound;
}
