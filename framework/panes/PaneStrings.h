#pragma once
// The numbers under which the framework's texts stand in every plug-in's string
// table (resources/module.strings of this folder, added to each module.strings).

#include <cstdint>

constexpr int32_t kStringUnits = 17000;            // + unit 0-6: "píxeles" .. "repeticiones"
constexpr int32_t kStringResolutionUnits = 17010;  // + 0, 1: "píxeles/pulgada", "píxeles/cm"
constexpr int32_t kStringCornerDirections = 17020; // + 0-3
constexpr int32_t kStringBlendModes = 17030;       // + 0, 1: "Normal", "Multiplicar"
constexpr int32_t kStringYes = 17045;
constexpr int32_t kStringNo = 17046;
constexpr int32_t kStringCtrl = 17150;
constexpr int32_t kStringAlt = 17151;
constexpr int32_t kStringShift = 17152;
