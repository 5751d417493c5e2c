// The monitor's fuzz targets need an application object but no screen: a core
// application keeps the platform plug-in (and what it holds until exit) out of the
// leak checks. It lives until the process ends.
#include <QCoreApplication>

extern "C" int LLVMFuzzerInitialize(int* argc, char*** argv)
{
    static QCoreApplication* app = new QCoreApplication(*argc, *argv);
    (void)app;
    return 0;
}
