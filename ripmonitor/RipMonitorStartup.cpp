#include "ripmonitor/RipMonitorStartup.h"

#include "ripmonitor/QNInstanceGuard.h"
#include "ripmonitor/QNTerminationSignals.h"
#include "ripmonitor/QRmPreferences.h"
#include "ripmonitor/RipLibraries.h"
#include "ripmonitor/jovRipMonitorMainWindow.h"

#include <QApplication>
#include <QDir>
#include <QMessageBox>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <memory>

namespace {

constexpr int kMessageDeliveryMs = 5000;

} // namespace

QString SignalStopReason(int signalNumber)
{
    return QCoreApplication::translate("RipMonitorStartup", "Cancelled: the monitor was stopped by %1")
        .arg(QNTerminationSignals::SignalName(signalNumber));
}

void StopOnSignal(jovRipMonitorMainWindow& window, QNInstanceGuard& guard, int signalNumber, int waitMs)
{
    if (!window.StopWithoutAsking(SignalStopReason(signalNumber), waitMs)) {
        // The engine kept the job past the bound. The queue is saved with the job
        // cancelled; waiting on would leave the stop to a SIGKILL, which saves
        // nothing, and the engine cannot be shut down under a job it still runs.
        guard.Release();
        std::fflush(nullptr);
        std::_Exit(0);
    }
    window.close();
    // Also ends the loop of a modal dialog or question shown at the time.
    QCoreApplication::exit(0);
}

QString BuildMessage(const QStringList& words)
{
    return words.join(QLatin1Char('|'));
}

QStringList WithAbsolutePaths(const QStringList& words, const QDir& base)
{
    const auto isOption = [](const QString& word) {
        return word == QLatin1String("-p") || word == QLatin1String("-o") || word == QLatin1String("-f") ||
               word == QLatin1String("-cpu");
    };
    const auto absolute = [&](const QString& word) {
        return word.isEmpty() || isOption(word) || !QDir::isRelativePath(word) ? word
                                                                               : base.absoluteFilePath(word);
    };
    QStringList result = words;
    if (!result.isEmpty())
        result[0] = absolute(words.at(0));
    for (int i = 1; i + 1 < words.size(); ++i)
        if (words.at(i) == QLatin1String("-p") || words.at(i) == QLatin1String("-o"))
            result[i + 1] = absolute(words.at(i + 1));
    return result;
}

int CpuOptionFromMessage(const QString& message)
{
    const QStringList words = message.split(QLatin1Char('|'), Qt::KeepEmptyParts);
    int cpu = 0;
    for (int i = 1; i + 1 < words.size(); ++i) {
        if (words.at(i) == QLatin1String("-cpu"))
            cpu = words.at(i + 1).toInt(); // 0 when it is no number
    }
    return cpu;
}

int EngineThreadCount(int cpuOption, int preferenceCpu)
{
    return std::clamp(cpuOption != 0 ? cpuOption : preferenceCpu, 2, kMaxEngineThreads);
}

int EngineCacheMegabytes(int preferenceMaxMemory)
{
    if (preferenceMaxMemory <= 0)
        return 1024;
    return std::min(preferenceMaxMemory, kMaxEngineCacheMegabytes);
}

bool StartRipEngine(int cpuOption, const RipMonitorStartOptions& options, QString& errorText)
{
    QRmPreferences preferences;
    if (!BindRipEngineLibrary(options.engineLibrary, errorText))
        return false;
    if (!BindUtilitiesLibrary(options.utilitiesLibrary, errorText))
        return false;

    int cpu = 2;
    int maxMemory = 0;
    if (preferences.Load(QRmPreferences::PreferencesFile()) == 0) {
        preferences.ReadValues();
        cpu = preferences.GetCpu();
        maxMemory = preferences.GetMaxMemory();
    }
    RipEngine().jovRE_InitLibraryWithCache(nullptr, nullptr, 0, EngineCacheMegabytes(maxMemory));
    RipEngine().jovRE_SetActiveThreads(EngineThreadCount(cpuOption, cpu));
    return true;
}

void EnsurePreferencesFolder()
{
    QDir home(QDir::homePath());
    const QString application = QCoreApplication::applicationName();
    if (!home.exists(application))
        home.mkdir(application);
    QDir folder(home.filePath(application));
    if (!folder.exists(QStringLiteral("Preferences")))
        folder.mkdir(QStringLiteral("Preferences"));
}

int RunRipMonitor(QNInstanceGuard& guard, const QStringList& words, const RipMonitorStartOptions& options)
{
    const QString message = BuildMessage(WithAbsolutePaths(words, QDir::current()));
    if (guard.IsRunning()) {
        // Whether the running instance got it is not looked at.
        guard.SendMessage(message, kMessageDeliveryMs);
        return 0;
    }

    // From here on a stop from outside waits in the pipe for the window, which stops without asking.
    QNTerminationSignals termination;

    QString errorText;
    if (!StartRipEngine(CpuOptionFromMessage(message), options, errorText)) {
        QMessageBox::critical(nullptr, QCoreApplication::applicationName(), errorText, QMessageBox::Ok);
        return -1;
    }
    // After the engine: the first start of a user reads no preferences file.
    EnsurePreferencesFolder();

    int exitCode = 0;
    {
        auto window = std::make_unique<jovRipMonitorMainWindow>(guard.IsCleanStart());
        window->setWindowTitle(QStringLiteral("jovRipMonitor"));
        window->OnHandleMessage(message);
        QObject::connect(&guard, &QNInstanceGuard::messageReceived, window.get(),
                         &jovRipMonitorMainWindow::OnHandleMessage);
        // A forwarded message neither raises nor activates the window.
        guard.SetActivationWindow(window.get(), false);
        termination.SetStopHandler([&window, &guard](int signalNumber) {
            StopOnSignal(*window, guard, signalNumber, kSignalStopWaitMs);
        });
        window->show();
        exitCode = QApplication::exec();
        guard.SetActivationWindow(nullptr, false);
        termination.SetStopHandler(nullptr);
        // The window's destruction stops and deletes the queue and disposes of the hot folder.
        window.reset();
    }
    if (RipEngine().jovRE_DoneLibrary)
        RipEngine().jovRE_DoneLibrary();
    ReleaseRipEngine();
    return exitCode;
}
