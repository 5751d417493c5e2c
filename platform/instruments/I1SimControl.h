/* Test control of the simulated i1 SDK (libi1Pro64.so built here). A test or a user
 * without hardware scripts what the instrument answers; the SDK calls then behave as
 * described in platform/instruments/README.md.
 *
 * C linkage; compiles as C. Texts handed back stay valid until the next control call. */
#ifndef TVRK_PLATFORM_INSTRUMENTS_I1SIMCONTROL_H
#define TVRK_PLATFORM_INSTRUMENTS_I1SIMCONTROL_H

#include <stdint.h>

#ifdef __cplusplus
extern "C" {
#endif

/* Back to the start: one device of hardware revision "E", nothing queued, no failure
 * armed, empty logs, no handler. The script of JOVI1_SIM_SCRIPT is not read again. */
void jovI1Sim_Reset(void);
/* How many devices I1_GetDevices lists (0 to 4). */
void jovI1Sim_SetDeviceCount(int32_t count);
/* A device option as the instrument reports it (e.g. "HWRevision"). */
void jovI1Sim_SetOption(const char* key, const char* value);
/* One spot reading: the three values the next measurement delivers. */
void jovI1Sim_QueueSpot(float first, float second, float third);
/* One scan: count samples of three values each (values holds 3 x count floats). */
void jovI1Sim_QueueScan(const float* values, int32_t count);
/* The instrument's button: the registered handler is called with event 1 on a thread of
 * the simulation; the call returns when the handler has returned. */
void jovI1Sim_PressButton(void);
/* The next call of the SDK function named (e.g. "I1_Calibrate") fails with code, and
 * text becomes the last error text. */
void jovI1Sim_FailNext(const char* function, int32_t code, const char* text);
/* Every option received since the reset, in order, one "key=value" line each; global
 * options as "global key=value". */
const char* jovI1Sim_OptionLog(void);
/* The SDK functions called since the reset, in order, one name a line. */
const char* jovI1Sim_CallLog(void);
/* The last substrate spectrum set, or null. */
const float* jovI1Sim_Substrate(void);

#ifdef __cplusplus
}
#endif

#endif
