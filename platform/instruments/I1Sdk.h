/* The i1 spectrophotometer SDK as the drivers call it: a device list, per-device and
 * global options set and read as texts, calibration, triggered measurements and their
 * samples, and a device event handler. Every call answers 0 on success, else an error
 * number whose text the global options "LastErrorText" and "LastErrorNumber" hold.
 *
 * C linkage; compiles as C. Callers bind the library at run time (dlopen, dlsym) and call
 * through the pointer types below. */
#ifndef TVRK_PLATFORM_INSTRUMENTS_I1SDK_H
#define TVRK_PLATFORM_INSTRUMENTS_I1SDK_H

#include <stdint.h>

#ifdef __cplusplus
extern "C" {
#endif

typedef void* I1_DeviceHandle;
typedef int32_t I1_Result;

/* Called by the SDK, possibly on a thread of its own, for each device event; event 1 is
 * the instrument's button. */
typedef void (*I1_DeviceEventHandler)(I1_DeviceHandle device, int32_t event, void* context);

enum {
    I1_SUCCESS = 0,
    I1_EVENT_BUTTON_PRESSED = 1,
    /* Samples of one I1_GetSpectrum call. */
    I1_SPECTRUM_SIZE = 36,
    /* Values of one I1_GetTriStimulus call. */
    I1_TRISTIMULUS_SIZE = 3
};

/* The connected devices: *devices points to *count handles owned by the SDK. */
I1_Result I1_GetDevices(I1_DeviceHandle** devices, int32_t* count);
I1_Result I1_OpenDevice(I1_DeviceHandle device);
I1_Result I1_CloseDevice(I1_DeviceHandle device);
/* One handler for all devices; a null handler removes it. */
I1_Result I1_RegisterDeviceEventHandler(I1_DeviceEventHandler handler, void* context);
/* Options are zero-terminated texts. A read copies the value with its terminating zero
 * into buffer; *size holds the buffer's capacity and receives the value's length. A value
 * that does not fit is cut (always zero-terminated) and the call fails. */
I1_Result I1_SetOption(I1_DeviceHandle device, const char* key, const char* value);
I1_Result I1_GetOption(I1_DeviceHandle device, const char* key, char* buffer, uint32_t* size);
I1_Result I1_SetGlobalOption(const char* key, const char* value);
I1_Result I1_GetGlobalOption(const char* key, char* buffer, uint32_t* size);
I1_Result I1_Calibrate(I1_DeviceHandle device);
I1_Result I1_TriggerMeasurement(I1_DeviceHandle device);
/* The spectrum of sample index of the last measurement. */
I1_Result I1_GetSpectrum(I1_DeviceHandle device, float spectrum[I1_SPECTRUM_SIZE], int32_t index);
/* Three values of sample index of the last measurement, in the option
 * "ColorSpaceDescription.Type". */
I1_Result I1_GetTriStimulus(I1_DeviceHandle device, float values[I1_TRISTIMULUS_SIZE], int32_t index);
I1_Result I1_GetNumberOfAvailableSamples(I1_DeviceHandle device, int32_t* count);
/* The paper's spectrum, for measurements relative to the paper. */
I1_Result I1_SetSubstrate(I1_DeviceHandle device, const float spectrum[I1_SPECTRUM_SIZE]);

typedef I1_Result (*I1_GetDevicesProc)(I1_DeviceHandle** devices, int32_t* count);
typedef I1_Result (*I1_OpenDeviceProc)(I1_DeviceHandle device);
typedef I1_Result (*I1_CloseDeviceProc)(I1_DeviceHandle device);
typedef I1_Result (*I1_RegisterDeviceEventHandlerProc)(I1_DeviceEventHandler handler, void* context);
typedef I1_Result (*I1_SetOptionProc)(I1_DeviceHandle device, const char* key, const char* value);
typedef I1_Result (*I1_GetOptionProc)(I1_DeviceHandle device, const char* key, char* buffer, uint32_t* size);
typedef I1_Result (*I1_SetGlobalOptionProc)(const char* key, const char* value);
typedef I1_Result (*I1_GetGlobalOptionProc)(const char* key, char* buffer, uint32_t* size);
typedef I1_Result (*I1_CalibrateProc)(I1_DeviceHandle device);
typedef I1_Result (*I1_TriggerMeasurementProc)(I1_DeviceHandle device);
typedef I1_Result (*I1_GetSpectrumProc)(I1_DeviceHandle device, float* spectrum, int32_t index);
typedef I1_Result (*I1_GetTriStimulusProc)(I1_DeviceHandle device, float* values, int32_t index);
typedef I1_Result (*I1_GetNumberOfAvailableSamplesProc)(I1_DeviceHandle device, int32_t* count);
typedef I1_Result (*I1_SetSubstrateProc)(I1_DeviceHandle device, const float* spectrum);

#ifdef __cplusplus
}
#endif

#endif
