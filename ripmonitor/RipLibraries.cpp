/*
 * Loads the engine and utilities libraries at run time and converts text at their boundary. A bind
 * loads the library, looks up its functions into a local table, and publishes table, library
 * object and loaded flag only when nothing is missing. Callers test the flag, then call through
 * the shared table. The flags are atomic but the tables have no lock, so binding and releasing
 * must not overlap with threads that use them.
 */
#include "ripmonitor/RipLibraries.h"

#include <QCoreApplication>
#include <QDir>
#include <QFileInfo>
#include <QLibrary>

#include <atomic>
#include <cstring>
#include <memory>

namespace {

RipEngineFunctions g_engine;
UtilitiesFunctions g_utilities;
std::atomic<bool> g_engineLoaded{false};
std::atomic<bool> g_utilitiesLoaded{false};
// The library objects live until exit (the engine's until ReleaseRipEngine).
std::unique_ptr<QLibrary> g_engineLibrary;
std::unique_ptr<QLibrary> g_utilitiesLibrary;

QString ProgramFolder()
{
    // applicationDirPath() needs the application object. Without one, the link to the running
    // executable is resolved and its last part dropped: /opt/rip/monitor gives /opt/rip.
    if (QCoreApplication::instance())
        return QCoreApplication::applicationDirPath();
    return QFileInfo(QStringLiteral("/proc/self/exe")).canonicalFilePath().section(QLatin1Char('/'), 0, -2);
}

// Loads the library from the program's folder, then by its name through the system
// loader. A dlopen issued from QtCore does not search our executable's RUNPATH, so
// the program's folder is tried explicitly, as the Windows loader would.
std::unique_ptr<QLibrary> LoadRuntimeLibrary(const QString& libraryName, QString& errorText)
{
    // A name with a slash is already a path, so the program's folder is not tried. For a bare name
    // QLibrary adds the platform's prefix and suffix itself.
    if (!libraryName.contains(QLatin1Char('/'))) {
        auto local = std::make_unique<QLibrary>(QDir(ProgramFolder()).filePath(libraryName));
        if (local->load())
            return local;
    }
    auto plain = std::make_unique<QLibrary>(libraryName);
    if (plain->load())
        return plain;
    // Only the second attempt's error is reported; a failure in the program's folder is passed
    // over.
    errorText = plain->errorString();
    if (errorText.isEmpty())
        errorText = QStringLiteral("Cannot load library %1").arg(libraryName);
    return nullptr;
}

// Looks `name` up into `slot`; a missing function is a load failure, because a
// later call through a null pointer would crash.
template <typename Fn> bool Resolve(QLibrary& library, const char* name, Fn& slot, QString& missing)
{
    slot = reinterpret_cast<Fn>(library.resolve(name));
    // Keeps the first missing name. The binders look up the whole table and then test this text,
    // not the single return values.
    if (!slot && missing.isEmpty())
        missing = QString::fromLatin1(name);
    return slot != nullptr;
}

QString MissingFunctionText(const QLibrary& library, const QString& function)
{
    return QStringLiteral("The library %1 lacks the function %2.").arg(library.fileName(), function);
}

} // namespace

// Takes the symbol's text and the table member from the same word, so the two cannot differ. It
// expects locals named library and missing where it is used.
#define RIP_RESOLVE(table, name) Resolve(*library, #name, table.name, missing)

const RipEngineFunctions& RipEngine()
{
    // Returned whether bound or not; before a bind its pointers are null, so ask
    // IsRipEngineLoaded() first.
    return g_engine;
}

const UtilitiesFunctions& Utilities()
{
    return g_utilities;
}

bool BindRipEngineLibrary(const QString& libraryName, QString& errorText)
{
    std::unique_ptr<QLibrary> library = LoadRuntimeLibrary(libraryName, errorText);
    if (!library)
        return false;
    // Filled aside, so a library that lacks a function leaves the shared table untouched. A
    // function added to the struct needs its line below too, or its pointer stays null without an
    // error.
    RipEngineFunctions table;
    QString missing;
    RIP_RESOLVE(table, jovRE_InitLibraryWithCache);
    RIP_RESOLVE(table, jovRE_SetActiveThreads);
    RIP_RESOLVE(table, jovRE_CreateJob);
    RIP_RESOLVE(table, jovRE_SetProgressCB);
    RIP_RESOLVE(table, jovRE_SetPageProgressCB);
    RIP_RESOLVE(table, jovRE_ExportToDisk);
    RIP_RESOLVE(table, jovRE_CloseJob);
    RIP_RESOLVE(table, jovRE_Abort);
    RIP_RESOLVE(table, jovRE_GetJobOutputFileName);
    RIP_RESOLVE(table, jovRE_GetJobFormat);
    RIP_RESOLVE(table, jovRE_PreviewToDiskEx);
    RIP_RESOLVE(table, jovRE_DoneLibrary);
    RIP_RESOLVE(table, jovRE_VersionLibrary);
    RIP_RESOLVE(table, jovRE_InitLibrary);
    RIP_RESOLVE(table, jovRE_GetImageInfo);
    RIP_RESOLVE(table, jovRE_GetIsSupportedWriteEncoder);
    RIP_RESOLVE(table, jovRE_GetJobInfo);
    if (!missing.isEmpty()) {
        errorText = MissingFunctionText(*library, missing);
        return false; // the QLibrary object goes; the library stays mapped, harmless
    }
    g_engine = table;
    g_engineLibrary = std::move(library);
    // Raised last, when the table it vouches for is complete.
    g_engineLoaded = true;
    return true;
}

bool BindUtilitiesLibrary(const QString& libraryName, QString& errorText)
{
    std::unique_ptr<QLibrary> library = LoadRuntimeLibrary(libraryName, errorText);
    if (!library)
        return false;
    // Same order as for the engine: a local table first, publication only when complete.
    UtilitiesFunctions table;
    QString missing;
    RIP_RESOLVE(table, jovUT_CreateHotFolder);
    RIP_RESOLVE(table, jovUT_ActivateHotFolder);
    RIP_RESOLVE(table, jovUT_DisposeHotFolder);
    RIP_RESOLVE(table, jovUT_DeleteFileFromHotFolder);
    RIP_RESOLVE(table, jovUT_CreateLog);
    RIP_RESOLVE(table, jovUT_LogMessage);
    RIP_RESOLVE(table, jovUT_DeleteLog);
    if (!missing.isEmpty()) {
        errorText = MissingFunctionText(*library, missing);
        return false;
    }
    g_utilities = table;
    g_utilitiesLibrary = std::move(library);
    g_utilitiesLoaded = true;
    return true;
}

#undef RIP_RESOLVE

bool BindRipEngine(QString& errorText)
{
    return BindRipEngineLibrary(QStringLiteral("jovRipEngine"), errorText);
}

bool BindUtilities(QString& errorText)
{
    return BindUtilitiesLibrary(QStringLiteral("jovUtilities"), errorText);
}

bool IsRipEngineLoaded()
{
    return g_engineLoaded;
}

bool IsUtilitiesLoaded()
{
    return g_utilitiesLoaded;
}

void ReleaseRipEngine()
{
    // Lowered before the table is emptied, so the flag does not promise functions that are already
    // gone. References from RipEngine() see the emptied table, so jobs must have ended by now.
    g_engineLoaded = false;
    g_engine = RipEngineFunctions{};
    // Deleting the QLibrary object leaves the library mapped until exit, so that a
    // static destructor of the engine still finds its code then.
    g_engineLibrary.reset();
}

QByteArray ToEnginePath(const QString& path)
{
    // The mark is added on each call, so an already encoded path must not be passed through again.
    // The path /a/b becomes 7 bytes: three for the mark and four for the text.
    QByteArray encoded("\xEF\xBB\xBF");
    encoded += QDir::toNativeSeparators(path).toUtf8();
    return encoded; // QByteArray keeps a zero after its data
}

QString FromEngineText(const char* buffer, std::size_t bufferSize)
{
    if (!buffer || bufferSize == 0)
        return QString();
    const auto* bytes = reinterpret_cast<const unsigned char*>(buffer);
    // The marks are tested by unsigned value, since a plain char may be negative and would then
    // not equal 0xFF.
    if (bufferSize >= 2 && bytes[0] == 0xFF && bytes[1] == 0xFE) {
        // Whole 16-bit units after the mark; an odd last byte is ignored, so 7 bytes give 2 units.
        const std::size_t units = (bufferSize - 2) / 2;
        QString text;
        text.reserve(static_cast<int>(units));
        for (std::size_t i = 0; i < units; ++i) {
            // Low byte first, whatever the machine's own byte order: 41 00 gives U+0041.
            const char16_t unit = static_cast<char16_t>(bytes[2 + 2 * i] | (bytes[3 + 2 * i] << 8));
            if (unit == 0)
                break;
            text.append(QChar(unit));
        }
        return text;
    }
    std::size_t start = 0;
    if (bufferSize >= 3 && bytes[0] == 0xEF && bytes[1] == 0xBB && bytes[2] == 0xBF)
        start = 3;
    // The search starts after the mark and stays inside the buffer. For EF BB BF 61 00 start is 3
    // and end is 4, which leaves one byte, the letter a. Without a zero the text runs to the
    // buffer's end.
    const void* zero = std::memchr(buffer + start, 0, bufferSize - start);
    const std::size_t end =
        zero ? static_cast<std::size_t>(static_cast<const char*>(zero) - buffer) : bufferSize;
    return QString::fromUtf8(buffer + start, static_cast<int>(end - start));
}

QByteArray ToUtilitiesText(const QString& text)
{
    // The caller must hold the returned array for as long as its constData() is in use.
    return text.toUtf8();
}
