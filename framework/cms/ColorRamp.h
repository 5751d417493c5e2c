#pragma once
// Colour ramps: N entries of 4 bytes of one colour type (ColorType.h codes 0..6) running
// from a key colour at entry 0 to a final colour (usually the type's white) at entry
// N - 1, through further key entries marked in a byte array beside the ramp. The entries
// between keys are filled by the process-wide ramp mode: 1 linear, 2 HSB, 4 curved (HSV
// or LCh curve with exponent RampCurvePower); any other mode fills nothing. Modes 2 and 4
// convert through the process-wide converter (ColorConversion.h); a refused conversion
// leaves the working colour as it was and the fill continues.
//
// Ramps longer than 256 entries are refused (false, nothing written): step numbers are
// kept in bytes. Rounding is half away from zero throughout.

#include <cstdint>

constexpr int32_t kMaxRampEntries = 256;

// The process-wide ramp mode (initially 1) and curve power (initially 1.0), read at every
// build. Change them only on the host's thread (CRampModeScope for one build).
int16_t GetRampMode();
void SetRampMode(int16_t mode);
double GetRampCurvePower();
void SetRampCurvePower(double power);

// Marks entries 0 and n - 1 with 255 and clears entries 1..n - 2 (nothing cleared below 3).
void InitRampMarks(uint8_t* marks, int32_t n);
// The first index after position, up to n - 1, whose mark is non-zero; position if none.
int32_t NextRampMark(const uint8_t* marks, int32_t n, int32_t position);
// One colour on the line between two colours: each component is
// second - round((second - first) / (n - 1) x step); step 0 gives second, n - 1 first.
void InterpolateColor4(const uint8_t first[4], const uint8_t second[4], int32_t step, uint8_t output[4],
                       int32_t n);

// Fills every entry between key entries (marks non-zero) by the ramp mode. Key entries are
// never changed. false when refused (null arrays, n above 256).
bool BuildColorRamp(uint8_t* ramp, const uint8_t* marks, int32_t n, int16_t colorType);
// Brings the entries marked 255 from sourceType into rampType (a near-white source entry
// becomes the ramp type's white) and then builds the ramp in rampType.
bool BuildMarkedColorRamp(uint8_t* ramp, const uint8_t* marks, int32_t n, int16_t sourceType,
                          int16_t rampType, const char* sourceProfile, const char* destinationProfile,
                          int16_t intent, int8_t blackPoint);
// A new ramp from the part of a source ramp that begins at start: source keys after start
// move to round(n / (n - start) x (j - start)); output entry 0 is source entry start,
// entry n - 1 is source entry n - 1. false (nothing written) for start outside 0..n - 1.
bool RescaleColorRamp(const uint8_t* sourceRamp, const uint8_t* sourceMarks, int32_t start, uint8_t* ramp,
                      uint8_t* marks, int32_t n, int16_t colorType);
// Fills entries 1..n - 2 from entries 0 and n - 1 alone, ignoring marks.
bool BuildColorRampBetweenEnds(uint8_t* ramp, int32_t n, int16_t colorType);

// The white a ramp of the colour type ends in (false for types above 6).
bool RampWhite(int16_t colorType, uint8_t white[4]);
