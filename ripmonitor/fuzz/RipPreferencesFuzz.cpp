// The preferences file may be edited by hand and a second start's message comes from
// whoever starts the program: reading either must answer any bytes, give the engine a
// thread count and a cache within the dialog's ranges, and a file read and saved must
// read back to the same values.
#include "ripmonitor/QRmPreferences.h"
#include "ripmonitor/RipMonitorStartup.h"
#include "ripmonitor/jovRipMonitorMainWindow.h"
#include "ripmonitor/tests/PrivateHome.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>

#include <cstddef>
#include <cstdint>
#include <cstdlib>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    static PrivateHome home;
    const QByteArray bytes(reinterpret_cast<const char*>(data), static_cast<int>(size));

    // As a second start's message.
    const QString message = QString::fromUtf8(bytes);
    const int cpuOption = CpuOptionFromMessage(message);
    const int threads = EngineThreadCount(cpuOption, 0);
    if (threads < 2 || threads > kMaxEngineThreads)
        std::abort();
    (void)jovRipMonitorMainWindow::ParseMessage(message);
    (void)WithAbsolutePaths(message.split(QLatin1Char('|')), QDir(home.Home()));

    // As the preferences file.
    const QFileInfo file(home.Scratch(QStringLiteral("preferences.xml")));
    {
        QFile out(file.absoluteFilePath());
        if (!out.open(QIODevice::WriteOnly | QIODevice::Truncate))
            return 0;
        out.write(bytes);
    }
    QRmPreferences preferences;
    if (preferences.Load(file) != 0)
        return 0;
    if (preferences.ReadValues() != 0)
        return 0;
    const int cpu = EngineThreadCount(cpuOption, preferences.GetCpu());
    const int cache = EngineCacheMegabytes(preferences.GetMaxMemory());
    if (cpu < 2 || cpu > kMaxEngineThreads || cache < 1 || cache > kMaxEngineCacheMegabytes)
        std::abort();
    if (preferences.Save(file) != 0)
        return 0;
    QRmPreferences again;
    if (again.Load(file) != 0 || again.ReadValues() != 0 || again.GetCpu() != preferences.GetCpu() ||
        again.GetMaxMemory() != preferences.GetMaxMemory() ||
        again.IsHotFolderActive() != preferences.IsHotFolderActive())
        std::abort(); // the saved file reads back as another
    return 0;
}
