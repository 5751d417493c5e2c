// The RIP monitor's start-up and shutdown: one instance per user, the engine
// initialised from the preferences and "-cpu", the main window, the event loop,
// and the engine shut down after the window.
#pragma once

#include <QDir>
#include <QString>
#include <QStringList>

class QNInstanceGuard;
class jovRipMonitorMainWindow;

struct RipMonitorStartOptions
{
    // The libraries bound at start-up, by name (tests name missing ones).
    QString engineLibrary = QStringLiteral("jovRipEngine");
    QString utilitiesLibrary = QStringLiteral("jovUtilities");
};

// The command-line words after the program path joined with "|".
QString BuildMessage(const QStringList& words);

// The words with the job file (the first word) and the values of "-p" and "-o" made
// absolute against base, the folder the command was given in: the running instance
// that gets them, and the queue that keeps them across starts, work from other
// folders. Words that are empty, already absolute, or options themselves stay as
// they are, so the message reads as the words did.
QStringList WithAbsolutePaths(const QStringList& words, const QDir& base);

// The engine thread count "-cpu" asks for in a message; 0 when absent or not a
// number. The first word (the job file) is never an option; a "-cpu" that is
// the last word has no value and is ignored.
int CpuOptionFromMessage(const QString& message);

// The largest thread count and cache the preferences dialog offers; a message or a
// hand-edited preferences file asks for no more than these.
constexpr int kMaxEngineThreads = 99;
constexpr int kMaxEngineCacheMegabytes = 9999;

// Threads for the engine: the "-cpu" value unless it is 0, else the preference,
// at least 2 and at most kMaxEngineThreads.
int EngineThreadCount(int cpuOption, int preferenceCpu);
// Cache for the engine in megabytes: the preference, at most
// kMaxEngineCacheMegabytes, or 1024 when it is 0 or below.
int EngineCacheMegabytes(int preferenceMaxMemory);

// Binds both libraries and initialises the engine from the preferences and the
// "-cpu" value. False with the loader's error text when a library cannot be bound.
bool StartRipEngine(int cpuOption, const RipMonitorStartOptions& options, QString& errorText);

// Creates ~/<application>/ and its "Preferences" folder when missing.
void EnsurePreferencesFolder();

// How long a stop by a signal waits for the engine to end the cancelled job.
constexpr int kSignalStopWaitMs = 5000;

// The message a job cancelled by a stop on that signal keeps.
QString SignalStopReason(int signalNumber);

// The stop on a signal (SIGTERM, SIGINT, SIGHUP), which asks nothing: the running job
// is cancelled and marked so, the queue saved, and the event loops left with 0, so
// that the window, the engine and the guard (lock and socket) end in order. When the
// engine keeps the job past waitMs, the guard is released and the process ends at
// once with 0, the queue saved with the job cancelled.
void StopOnSignal(jovRipMonitorMainWindow& window, QNInstanceGuard& guard, int signalNumber, int waitMs);

// Everything after the application is made: a second start hands its message
// to the running instance and returns 0; a library that cannot be bound shows
// the loader's error and returns -1; otherwise the window runs until it closes
// and the event loop's exit code is returned after an orderly shutdown.
// `words` are the command-line words after the program path.
int RunRipMonitor(QNInstanceGuard& guard, const QStringList& words,
                  const RipMonitorStartOptions& options = RipMonitorStartOptions());
