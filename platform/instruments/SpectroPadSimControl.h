/* Test control of the simulated SpectroPad library (libSpeclib64.so built here). A test
 * or a user without hardware scripts what the instrument prints and measures; the library
 * calls then behave as described in platform/instruments/README.md.
 *
 * C linkage; compiles as C. Texts handed back stay valid until the next control call. */
#ifndef TVRK_PLATFORM_INSTRUMENTS_SPECLIBSIMCONTROL_H
#define TVRK_PLATFORM_INSTRUMENTS_SPECLIBSIMCONTROL_H

#include "platform/instruments/SpectroPadLibrary.h"

#include <stdint.h>

#ifdef __cplusplus
extern "C" {
#endif

/* Back to the start: nothing received, every answer successful, no patch results, no
 * error, empty logs, no procedures. The script of JOVSP_SIM_SCRIPT is not read again. */
void jovSPSim_Reset(void);
/* Characters the instrument prints, delivered one per read. */
void jovSPSim_QueueReceived(const char* bytes, int32_t count);
/* What opening, confirming settings and running a job answer (nonzero: success). */
void jovSPSim_SetAnswers(int32_t open, int32_t confirm, int32_t runJob);
/* L, a, b of the patches a job measures (lab holds 3 x count doubles); patches past
 * count measure 0, 0, 0. */
void jovSPSim_SetPatchResults(const double* lab, int32_t count);
/* What the error state answers until the next reset or call of this function. */
void jovSPSim_SetErrorState(int32_t state);
/* A message of the library: handed to the message procedure by the next operation that
 * has one installed (asking the error state or running a job). */
void jovSPSim_SendMessage(const char* text);
/* Every command received since the reset, concatenated as sent (each ends in "\r"). */
const char* jovSPSim_CommandLog(void);
/* The target-definition file as it was when the last load read it (its bytes up to the
 * first zero), or an empty text. */
const char* jovSPSim_TargetFileCopy(void);
/* The path the last load was given, or an empty text. */
const char* jovSPSim_TargetPath(void);
/* The working folder last set, or an empty text. */
const char* jovSPSim_WorkingFolder(void);
/* The job record the caller last handed to a load or a run, or null. */
const SpeclibJob* jovSPSim_LastJob(void);
/* Whether the instrument is open (1) or closed (0). */
int32_t jovSPSim_IsOpen(void);

#ifdef __cplusplus
}
#endif

#endif
