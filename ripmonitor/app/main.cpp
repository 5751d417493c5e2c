// The jovRipMonitor program. Everything but the application object lives in
// the library, where the tests reach it.
#include "ripmonitor/QNSingleApplication.h"
#include "ripmonitor/RipMonitorStartup.h"

int main(int argc, char** argv)
{
    // The message is made of the words as given: the application takes out the
    // words it reads itself (such as -style), which would otherwise be lost.
    QStringList words;
    for (int i = 1; i < argc; ++i)
        words << QString::fromLocal8Bit(argv[i]);

    QNSingleApplication app(QStringLiteral("jovRipMonitor"), argc, argv);
    return RunRipMonitor(app.Guard(), words);
}
