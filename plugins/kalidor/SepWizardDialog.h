#pragma once
// The separation wizard (resource 16030): the hue, lightness and saturation histograms
// of the image one above the other, with OK and Cancel. The histograms come from the
// image's histogram filter, given at construction; without one the dialog does not open.
// No command of the plug-in opens it.

#include "framework/panes/BaseADMDialog.h"

#include <cstdint>

class CImageFilter;
class SepHistogramPane;

class SepWizardDialog : public BaseADMDialog
{
public:
    static constexpr int32_t kDialogID = 16030;
    static constexpr int32_t kRefused = -1;
    enum Item : int32_t { kOK = 1, kCancel = 2, kHue = 4, kLightness = 5, kSaturation = 6 };

    // The filter whose result (THistogramHSLB) the panes show; not owned, may be null.
    explicit SepWizardDialog(CImageFilter* histogramSource);
    ~SepWizardDialog() override;

    // kRefused without a histogram source.
    int32_t Init() override;
    void Notify(jovADMNotifier* notifier) override;
    void OnDestroy() override;
    // Refuses (kRefused) without opening the dialog when there is no histogram source.
    int32_t Modal(SPPlugin* plugin, const char* name, int32_t dialogID, int32_t style, int32_t options,
                  wxDialog* parent) override;

    SepHistogramPane* Pane(int32_t index) const { return m_panes[index]; }

private:
    void DeletePanes();

    CImageFilter* m_source;
    SepHistogramPane* m_panes[3] = {};
};
