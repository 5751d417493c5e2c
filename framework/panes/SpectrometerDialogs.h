#pragma once
// The dialogs that drive the module's spectrophotometer (framework/cms CStSpectrometer):
// calibration (17900), the choice between single and triple readings (17901), spot
// readings one patch at a time (17902) and strip readings in one pass (17903). Each
// entry routine creates its dialog, runs it modally and answers a result code. A
// reading starts from the dialog's Read button or from the instrument's own button,
// which the dialogs poll every 100 ms. The entry routines are defined in
// SpectrometerDialogRuns.cpp; the dialogs include this file for its codes.
//
// Colour buffers hold entries of 4 bytes (depth 8, every colour packed by the Lab rule
// L x 255 / 100, a + 128, b + 128 whatever its space; the fourth byte is kept) or four
// floats (depth 32).

#include "framework/cms/CStSpectrometer.h"

#include <cstdint>

struct SPPlugin;

// Result codes beside 0 (success) and the instrument's own error codes (-1 without an
// instrument).
constexpr int16_t kSpectrometerCancelled = -9999;
constexpr int16_t kSpectrometerConversionFailed = -9998;
constexpr int16_t kSpectrometerTooFewColors = -9997;
constexpr int16_t kSpectrometerBadParameter = -50;

// Dialog resources, and the string lists of the status line (entry 1 of each).
constexpr int32_t kCalibrateSpectrometerDialogID = 17900;
constexpr int32_t kConfigureSpotDialogID = 17901;
constexpr int32_t kMeasureSpotDialogID = 17902;
constexpr int32_t kMeasureScanDialogID = 17903;
constexpr int32_t kReadingFailedStrings = 17900;
constexpr int32_t kUnsupportedSpaceStrings = 17901;
constexpr int32_t kWrongColorCountStrings = 17902;

// The most colours one strip reading holds.
constexpr int32_t kMaxScanColors = 64;

int16_t CalibrateSpectrometer(SPPlugin* parent);
int16_t MeasureSpotColors(SPPlugin* parent, void* colors, int32_t depth, int32_t colorCount,
                          int16_t requestedSpace, int32_t readingsPerColor, bool start);
// The spot readings the configuration dialog runs: the result of a run that ends with
// 1, -9999 for one that ends with 2, `unchanged` for any other end, -148 when the
// dialog cannot be made.
int16_t RunSpotMeasurement(SPPlugin* parent, void* colors, int32_t depth, int32_t colorCount,
                           int16_t requestedSpace, int32_t readingsPerColor, int16_t unchanged);
int16_t ConfigureSpotMeasurement(SPPlugin* parent, void* colors, int32_t depth, int32_t colorCount,
                                 int16_t requestedSpace, int32_t readingsMode);
// An expected count above kMaxScanColors is refused with -50 before anything is read.
int16_t MeasureScanColors(SPPlugin* parent, void* colors, int32_t depth, int32_t expectedCount,
                          int16_t requestedSpace, int32_t readingsPerColor, bool start,
                          int64_t scanParameter);

// Whether one of the dialogs is open: a count of the open ones, since the configuration
// dialog opens the spot dialog while it runs itself. The colour picker's own polling
// waits while it is above 0.
int32_t GetSpectrometerDialogOpen();
bool IsSpectrometerDialogOpen();

// The instrument's measuring mode (GetSpectrometerMeasuringMode, framework/cms) is
// passed to every instrument call of the dialogs; the calibration offers its white-base
// choice in mode 2 only.
