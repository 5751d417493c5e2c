#pragma once
// The output origin of a render pass: the corner of the current cell in the
// destination image, in template units. Process-wide; 0 at start. The root sets it
// and the items that write pixels read it.

#include <cstdint>

void SetOutputOrigin(double resolution, int32_t h, int32_t v, double scale);
void SetOutputOriginUnits(double h, double v, double scale);
int32_t GetOutputOriginH(double resolution, double scale);
int32_t GetOutputOriginV(double resolution, double scale);
double GetOutputOriginHUnits(double scale);
double GetOutputOriginVUnits(double scale);
