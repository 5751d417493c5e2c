/* The functions of the RIP engine library ("jovRipEngine", prefix jovRE_) and of
 * the utilities library ("jovUtilities", prefix jovUT_) as the RIP monitor calls
 * them, with the callback types both sides use.
 *
 * The monitor never links these libraries: it loads them by name at start-up and
 * looks every function up by the exact names declared here, through the pointer
 * types (the *_fn typedefs). The libraries define the functions with C linkage.
 *
 * Conventions:
 * - Texts passed to the engine are UTF-8 with the byte-order mark EF BB BF in front;
 *   texts the engine returns in buffers start with EF BB BF (UTF-8), FF FE
 *   (UTF-16LE) or no mark (UTF-8). Texts passed to the utilities library are plain
 *   UTF-8 without a mark.
 * - Handles are opaque pointers; a null handle means failure.
 * - Every callback returns an int, 0 unless said otherwise.
 */
#ifndef JOV_RIP_API_H
#define JOV_RIP_API_H

#ifdef __cplusplus
extern "C" {
#endif

#if defined(JOVRIP_BUILDING_LIBRARY)
#define JOVRIP_API __attribute__((visibility("default")))
#else
#define JOVRIP_API
#endif

/* ---- callbacks ---------------------------------------------------------- */

/* An error of a job: engine code, zero-terminated UTF-8 text, user pointer. */
typedef int (*jovRE_ErrorCallback)(int code, const char* text, void* user);
/* Export progress of the current page, 0 to 100. */
typedef int (*jovRE_ProgressCallback)(double percent, void* user);
/* The export moved to page `page` (counted from 0) of `pageCount`. */
typedef int (*jovRE_PageCallback)(int page, int pageCount, void* user);
/* A file in the watched folder: zero-terminated UTF-8 path, a second argument
 * the receiver ignores, user pointer. Called on the library's own thread. */
typedef int (*jovUT_FileCallback)(const char* path, void* reserved, void* user);

/* ---- RIP engine: functions the monitor calls ----------------------------- */

/* The three leading arguments are reserved (the monitor passes null, null, 0). */
JOVRIP_API int jovRE_InitLibraryWithCache(const char* reserved1, const char* reserved2, int reserved3,
                                          int cacheMegabytes);
JOVRIP_API int jovRE_SetActiveThreads(int threadCount);
/* Opens a job; null when it cannot be opened (the error callback, when given,
 * has then been called with the reason). The error callback gets `user`. */
JOVRIP_API void* jovRE_CreateJob(const char* jobPath, const char* settingsPath, int reserved3, int reserved4,
                                 jovRE_ErrorCallback onError, void* reserved6, void* reserved7, void* user);
JOVRIP_API int jovRE_SetProgressCB(void* job, jovRE_ProgressCallback onProgress, void* user);
JOVRIP_API int jovRE_SetPageProgressCB(void* job, jovRE_PageCallback onPage, void* user);
/* Runs the job and writes the output; blocks until done. 0 for success, any
 * other value is the engine's error code. Progress and page callbacks arrive on
 * the calling thread during the call. */
JOVRIP_API int jovRE_ExportToDisk(void* job, const char* outputPath, int arg3, int arg4);
/* Releases the job and sets the caller's handle to null. */
JOVRIP_API int jovRE_CloseJob(void** job);
/* Asks the running export of the job to stop; called from another thread. */
JOVRIP_API int jovRE_Abort(void* job);
/* Fills name (512 bytes), folder (512 bytes) and extension (32 bytes) with
 * zero-terminated texts, each possibly empty; 0 when they were filled. */
JOVRIP_API int jovRE_GetJobOutputFileName(void* job, char* name512, char* folder512, char* extension32);
/* A format code for the job file; 0 and 1 are jobs the monitor can run. */
JOVRIP_API int jovRE_GetJobFormat(const char* jobPath);
/* Writes a preview image of width x height pixels to imagePath. */
JOVRIP_API int jovRE_PreviewToDiskEx(void* job, int width, int height, const char* imagePath, int arg5,
                                     int arg6);
JOVRIP_API int jovRE_DoneLibrary(void);
/* Zero-terminated version text, owned by the library. */
JOVRIP_API const char* jovRE_VersionLibrary(void);

/* ---- RIP engine: looked up, never called by the monitor ------------------ */

JOVRIP_API int jovRE_InitLibrary(void);
JOVRIP_API int jovRE_GetImageInfo(const char* imagePath, void* info);
JOVRIP_API int jovRE_GetIsSupportedWriteEncoder(const char* extension);
JOVRIP_API int jovRE_GetJobInfo(void* job, void* info);

/* ---- utilities library: hot folder --------------------------------------- */

/* Starts watching `folderPath` (plain UTF-8) every periodMs; its new and changed
 * files are reported to onFile only while the hot folder is active (it starts
 * paused). */
JOVRIP_API void* jovUT_CreateHotFolder(const char* folderPath, int periodMs, int arg3, int arg4,
                                       jovUT_FileCallback onFile, void* user);
/* 1 to watch, 0 to pause. */
JOVRIP_API int jovUT_ActivateHotFolder(void* hotFolder, unsigned char active);
/* Ends the watch; no callback runs after it returns. The handle is gone. */
JOVRIP_API int jovUT_DisposeHotFolder(void* hotFolder);

/* ---- utilities library: looked up, never called by the monitor ----------- */

JOVRIP_API int jovUT_DeleteFileFromHotFolder(void* hotFolder, const char* filePath);
JOVRIP_API void* jovUT_CreateLog(const char* logPath);
JOVRIP_API int jovUT_LogMessage(void* log, const char* message);
JOVRIP_API int jovUT_DeleteLog(void* log);

/* ---- pointer types for the look-up by name ------------------------------- */

typedef int (*jovRE_InitLibraryWithCache_fn)(const char*, const char*, int, int);
typedef int (*jovRE_SetActiveThreads_fn)(int);
typedef void* (*jovRE_CreateJob_fn)(const char*, const char*, int, int, jovRE_ErrorCallback, void*, void*,
                                    void*);
typedef int (*jovRE_SetProgressCB_fn)(void*, jovRE_ProgressCallback, void*);
typedef int (*jovRE_SetPageProgressCB_fn)(void*, jovRE_PageCallback, void*);
typedef int (*jovRE_ExportToDisk_fn)(void*, const char*, int, int);
typedef int (*jovRE_CloseJob_fn)(void**);
typedef int (*jovRE_Abort_fn)(void*);
typedef int (*jovRE_GetJobOutputFileName_fn)(void*, char*, char*, char*);
typedef int (*jovRE_GetJobFormat_fn)(const char*);
typedef int (*jovRE_PreviewToDiskEx_fn)(void*, int, int, const char*, int, int);
typedef int (*jovRE_DoneLibrary_fn)(void);
typedef const char* (*jovRE_VersionLibrary_fn)(void);
typedef int (*jovRE_InitLibrary_fn)(void);
typedef int (*jovRE_GetImageInfo_fn)(const char*, void*);
typedef int (*jovRE_GetIsSupportedWriteEncoder_fn)(const char*);
typedef int (*jovRE_GetJobInfo_fn)(void*, void*);

typedef void* (*jovUT_CreateHotFolder_fn)(const char*, int, int, int, jovUT_FileCallback, void*);
typedef int (*jovUT_ActivateHotFolder_fn)(void*, unsigned char);
typedef int (*jovUT_DisposeHotFolder_fn)(void*);
typedef int (*jovUT_DeleteFileFromHotFolder_fn)(void*, const char*);
typedef void* (*jovUT_CreateLog_fn)(const char*);
typedef int (*jovUT_LogMessage_fn)(void*, const char*);
typedef int (*jovUT_DeleteLog_fn)(void*);

/* Sizes of the buffers jovRE_GetJobOutputFileName fills, terminator included. */
enum { JOVRE_OUTPUT_NAME_SIZE = 512, JOVRE_OUTPUT_FOLDER_SIZE = 512, JOVRE_OUTPUT_EXTENSION_SIZE = 32 };

#ifdef __cplusplus
}
#endif

#endif /* JOV_RIP_API_H */
