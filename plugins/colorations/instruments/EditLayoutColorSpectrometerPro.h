#pragma once
// The layout colour editor of list cells with one difference: a cell edited with Alt
// (modifier bit 0x80) while the current instrument is connected takes its colour, or the
// selected gradient level, from a spot measurement instead of the colour picker.
//
// The reading replaces the colour (a gradient level becomes a stop; with Shift (0x20) the
// levels after it down to the last are ramped again), the cell's ink information is
// dropped and the edited answer is broadcast. A failed calibration or reading shows
// "Error <code>" and the instrument's message (nothing for -9999, the user's cancel) and
// leaves the cell as it was, with change flags 0 and no answer. An HSB gradient is measured
// as RGB and converted to HSB. Cells of other kinds go to the picker as before.

#include "framework/panes/EditLayoutColor.h"

#include <cstdint>

struct SPPlugin;

class EditLayoutColorSpectrometerPro : public EditLayoutColor
{
public:
    // The plug-in the calibration and measuring dialogs run for.
    explicit EditLayoutColorSpectrometerPro(SPPlugin* plugin);
    ~EditLayoutColorSpectrometerPro() override;

    EditLayoutColor* Clone() override;
    void CopyFrom(const EditLayoutColor& other) override;
    void ListenToMessage(int32_t message, void* parameter) override;

    SPPlugin* GetPlugin() const { return m_plugin; }

private:
    void Measure(bool gradient);

    SPPlugin* m_plugin = nullptr;
};
