// The monitor's side of the boundary to the RIP engine and utilities libraries:
// binding by name at start-up, the process-wide function tables, and the text
// conventions at the engine boundary.
#pragma once

#include "platform/rip/jovRipApi.h"

#include <QByteArray>
#include <QString>

#include <cstddef>

// Every engine function, looked up by its exact name. Filled by BindRipEngine;
// all null while the engine is not loaded.
struct RipEngineFunctions
{
    jovRE_InitLibraryWithCache_fn jovRE_InitLibraryWithCache = nullptr;
    jovRE_SetActiveThreads_fn jovRE_SetActiveThreads = nullptr;
    jovRE_CreateJob_fn jovRE_CreateJob = nullptr;
    jovRE_SetProgressCB_fn jovRE_SetProgressCB = nullptr;
    jovRE_SetPageProgressCB_fn jovRE_SetPageProgressCB = nullptr;
    jovRE_ExportToDisk_fn jovRE_ExportToDisk = nullptr;
    jovRE_CloseJob_fn jovRE_CloseJob = nullptr;
    jovRE_Abort_fn jovRE_Abort = nullptr;
    jovRE_GetJobOutputFileName_fn jovRE_GetJobOutputFileName = nullptr;
    jovRE_GetJobFormat_fn jovRE_GetJobFormat = nullptr;
    jovRE_PreviewToDiskEx_fn jovRE_PreviewToDiskEx = nullptr;
    jovRE_DoneLibrary_fn jovRE_DoneLibrary = nullptr;
    jovRE_VersionLibrary_fn jovRE_VersionLibrary = nullptr;
    jovRE_InitLibrary_fn jovRE_InitLibrary = nullptr;
    jovRE_GetImageInfo_fn jovRE_GetImageInfo = nullptr;
    jovRE_GetIsSupportedWriteEncoder_fn jovRE_GetIsSupportedWriteEncoder = nullptr;
    jovRE_GetJobInfo_fn jovRE_GetJobInfo = nullptr;
};

// Every utilities function, looked up by its exact name. Filled by BindUtilities.
struct UtilitiesFunctions
{
    jovUT_CreateHotFolder_fn jovUT_CreateHotFolder = nullptr;
    jovUT_ActivateHotFolder_fn jovUT_ActivateHotFolder = nullptr;
    jovUT_DisposeHotFolder_fn jovUT_DisposeHotFolder = nullptr;
    jovUT_DeleteFileFromHotFolder_fn jovUT_DeleteFileFromHotFolder = nullptr;
    jovUT_CreateLog_fn jovUT_CreateLog = nullptr;
    jovUT_LogMessage_fn jovUT_LogMessage = nullptr;
    jovUT_DeleteLog_fn jovUT_DeleteLog = nullptr;
};

// The process-wide tables. Bound on the GUI thread at start-up, before any other
// thread runs; read from every thread afterwards.
const RipEngineFunctions& RipEngine();
const UtilitiesFunctions& Utilities();

// Loads "jovRipEngine" / "jovUtilities" and looks up every function of its table.
// The library is tried first in the program's own folder, then by its plain name
// through the system loader. On failure returns false with the loader's error
// text, or with a text naming the first function the library lacks; a failed
// bind leaves the previous binding as it was. Binding again replaces it.
bool BindRipEngine(QString& errorText);
bool BindUtilities(QString& errorText);

// The same for a library of another name (libraryName without "lib" and ".so",
// or a path to the library file).
bool BindRipEngineLibrary(const QString& libraryName, QString& errorText);
bool BindUtilitiesLibrary(const QString& libraryName, QString& errorText);

// Whether the engine's table is bound (the worker asks before running a job).
bool IsRipEngineLoaded();
bool IsUtilitiesLoaded();

// Releases the engine's library object and empties its table; called after
// jovRE_DoneLibrary at shutdown. The utilities library stays until exit.
void ReleaseRipEngine();

// Engine path encoding: native separators, UTF-8, with EF BB BF in front.
// constData() is zero-terminated; size() counts the bytes without the terminator,
// so a copy into a fixed buffer needs size() + 1 bytes.
QByteArray ToEnginePath(const QString& path);

// Engine text decoding of a buffer of bufferSize bytes: EF BB BF means UTF-8 after
// the mark, FF FE UTF-16LE after the mark up to the first 16-bit zero, anything else
// UTF-8 up to the first zero byte. Never reads past bufferSize, also when the text
// has no terminator. A null buffer gives an empty text.
QString FromEngineText(const char* buffer, std::size_t bufferSize);

// Texts for the utilities library: plain UTF-8 without a mark, zero-terminated.
QByteArray ToUtilitiesText(const QString& text);
