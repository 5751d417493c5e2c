#pragma once
// The choice between single and triple (averaged) readings before a spot run (dialog
// 17901); Start runs the spot readings with that choice.

#include "framework/panes/BaseADMDialog.h"

class RadioButtonPane;

class UPSMeasureSpotConfigSpectrometerDialog : public BaseADMDialog
{
public:
    // A readings mode of 0 counts as single.
    UPSMeasureSpotConfigSpectrometerDialog(SPPlugin* parent, void* colors, int32_t depth, int32_t colorCount,
                                           int16_t requestedSpace, int32_t readingsMode);
    ~UPSMeasureSpotConfigSpectrometerDialog() override;

    int32_t Init() override;
    void Notify(jovADMNotifier* notifier) override;
    void OnDestroy() override;

    int16_t GetResult() const { return m_result; }
    int32_t GetReadingsMode() const { return m_readingsMode; }

protected:
    void SetReadingsMode(int32_t mode);

    SPPlugin* m_parent;
    int32_t m_readingsMode;
    void* m_colors;
    int32_t m_depth;
    int32_t m_colorCount;
    int16_t m_requestedSpace;
    RadioButtonPane* m_radios[2] = {};
    int16_t m_result = 0;
};
