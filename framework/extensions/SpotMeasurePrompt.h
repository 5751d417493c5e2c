#pragma once
// One colour measured with the current spectrophotometer through alert boxes: a white
// reference when the instrument is not ready, then one or three readings, converted to
// the colour mode asked for. Status: 0; -9999 cancelled (the Cancel button, or a box
// closed without a button); -9998 the reading cannot be converted to the mode; or the
// instrument's status (without an instrument its calls answer -1).
//
// The measuring type is the process-wide measuring mode (GetSpectrometerMeasuringMode).
// suite: the host's user-interface suite whose cursor call shows "Photoshop Cursor
// Watch" before each instrument operation; may be null.

#include <cstdint>
#include <string>

struct PSUIHooksSuite1;

// The texts of the measuring questions, process-wide: the plug-in that owns the instrument
// fills them in its language for each run; the English ones until then. Each keeps at
// most its capacity less the terminator (32 bytes for the buttons, 255 for the
// questions), cut where no UTF-8 character is split.
struct SpotMeasureTexts
{
    std::string absolute = "Absolute";
    std::string surface = "Surface";
    std::string simple = "Simple";
    std::string triple = "Triple";
    std::string whiteReference = "White reference";
    std::string measureColor = "Measure color";
    std::string cancel = "Cancel";
};
inline constexpr size_t kSpotMeasureButtonBytes = 33;
inline constexpr size_t kSpotMeasureQuestionBytes = 256;
const SpotMeasureTexts& GetSpotMeasureTexts();
void SetSpotMeasureTexts(const SpotMeasureTexts& texts);

int16_t PromptMeasureColor(const PSUIHooksSuite1* suite, float color[4], int16_t mode);
// The same into four bytes (ColorFloatToBytes in the mode) when it succeeds.
int16_t PromptMeasureColorBytes(const PSUIHooksSuite1* suite, uint8_t color[4], int16_t mode);
