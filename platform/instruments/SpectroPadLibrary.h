/* The SpectroPad instrument library as the driver calls it: the instrument's connection,
 * its command lines and the characters it prints, and measurement jobs loaded from a
 * target-definition file. Callbacks let the caller stop, idle and receive the library's
 * messages while an operation runs.
 *
 * C linkage; compiles as C. Callers bind the library at run time (dlopen, dlsym) and call
 * through the pointer types below. */
#ifndef TVRK_PLATFORM_INSTRUMENTS_SPECLIB_H
#define TVRK_PLATFORM_INSTRUMENTS_SPECLIB_H

#include <stddef.h>
#include <stdint.h>

#ifdef __cplusplus
extern "C" {
#endif

/* A patch's result: 987 doubles, of which L, a and b sit at these indexes. */
enum { SPECLIB_RESULT_DOUBLES = 987, SPECLIB_RESULT_L = 6, SPECLIB_RESULT_A = 9, SPECLIB_RESULT_B = 10 };

/* A measurement job. The library owns its layout; callers touch only the named fields
 * (32-bit integers unless stated). */
typedef struct SpeclibJob
{
    unsigned char reserved0[0x20];
    int32_t patchCount; /* patches measured by the last run */
    unsigned char reserved1[0x2C - 0x24];
    int32_t measureReady; /* set to 1 by the caller after a load */
    int32_t outputReady;  /* set to 1 by the caller after a load */
    unsigned char reserved2[0x398 - 0x34];
    double* results; /* patchCount records of SPECLIB_RESULT_DOUBLES, owned by the library */
    unsigned char reserved3[0x4EC - 0x3A0];
    int32_t illuminant; /* instrument illuminant code */
    int32_t observer;   /* 1 ten degrees, 0 two degrees */
    unsigned char reserved4[0x1ACC - 0x4F4];
    int32_t condition; /* 2 M2 (UV cut), 0 M0 */
    unsigned char reserved5[0x1B00 - 0x1AD0];
} SpeclibJob;

#ifdef __cplusplus
#define SPECLIB_STATIC_ASSERT(condition, text) static_assert(condition, text)
#else
#define SPECLIB_STATIC_ASSERT(condition, text) _Static_assert(condition, text)
#endif
SPECLIB_STATIC_ASSERT(offsetof(SpeclibJob, patchCount) == 0x20, "patch count at 0x20");
SPECLIB_STATIC_ASSERT(offsetof(SpeclibJob, measureReady) == 0x2C, "flag at 0x2C");
SPECLIB_STATIC_ASSERT(offsetof(SpeclibJob, outputReady) == 0x30, "flag at 0x30");
SPECLIB_STATIC_ASSERT(offsetof(SpeclibJob, results) == 0x398, "results at 0x398");
SPECLIB_STATIC_ASSERT(offsetof(SpeclibJob, illuminant) == 0x4EC, "illuminant at 0x4EC");
SPECLIB_STATIC_ASSERT(offsetof(SpeclibJob, observer) == 0x4F0, "observer at 0x4F0");
SPECLIB_STATIC_ASSERT(offsetof(SpeclibJob, condition) == 0x1ACC, "condition at 0x1ACC");

/* Callbacks: 0 from the abort or idle procedure asks the running operation to stop. */
typedef int32_t (*SpeclibAbortProc)(void);
typedef int32_t (*SpeclibIdleProc)(void);
typedef int32_t (*SpeclibMessageProc)(const char* text);

/* Folder the library works in (UTF-8). */
void Speclib_SetWorkingFolder(const char* folder);
/* Nonzero when the instrument answers. Both arguments are 0. */
int32_t Speclib_Open(int32_t port, int32_t options);
void Speclib_Close(void);
/* A zero-terminated command line ending in a carriage return. */
void Speclib_SendCommand(const char* command);
/* Nonzero when the instrument accepted the settings sent. */
int32_t Speclib_ConfirmSettings(void);
/* Nonzero while a received character was delivered into *character; *waiting receives
 * the number of characters still waiting. */
int32_t Speclib_ReadChar(char* character, int32_t* waiting);
void Speclib_SetAbortProc(SpeclibAbortProc procedure);
void Speclib_SetIdleProc(SpeclibIdleProc procedure);
void Speclib_SetMessageProc(SpeclibMessageProc procedure);
/* Nonzero when the last operation failed. */
int32_t Speclib_GetErrorState(void);
/* 1 stops the running operation; 0 clears the request. */
void Speclib_SetAbortFlag(int32_t abort);
/* Nonzero when the target-definition file at path (UTF-8) was loaded into job. */
int32_t Speclib_LoadTarget(SpeclibJob* job, const char* path);
/* Nonzero when the job measured; options is 0. */
int32_t Speclib_RunJob(SpeclibJob* job, int32_t options);
void Speclib_ReleaseJob(SpeclibJob* job);

typedef void (*Speclib_SetWorkingFolderProc)(const char* folder);
typedef int32_t (*Speclib_OpenProc)(int32_t port, int32_t options);
typedef void (*Speclib_CloseProc)(void);
typedef void (*Speclib_SendCommandProc)(const char* command);
typedef int32_t (*Speclib_ConfirmSettingsProc)(void);
typedef int32_t (*Speclib_ReadCharProc)(char* character, int32_t* waiting);
typedef void (*Speclib_SetAbortProcProc)(SpeclibAbortProc procedure);
typedef void (*Speclib_SetIdleProcProc)(SpeclibIdleProc procedure);
typedef void (*Speclib_SetMessageProcProc)(SpeclibMessageProc procedure);
typedef int32_t (*Speclib_GetErrorStateProc)(void);
typedef void (*Speclib_SetAbortFlagProc)(int32_t abort);
typedef int32_t (*Speclib_LoadTargetProc)(SpeclibJob* job, const char* path);
typedef int32_t (*Speclib_RunJobProc)(SpeclibJob* job, int32_t options);
typedef void (*Speclib_ReleaseJobProc)(SpeclibJob* job);

#ifdef __cplusplus
}
#endif

#endif
