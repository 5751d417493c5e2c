#pragma once
// The contrast dialog of a separation item (resource 16011, "Separation contrast"): the
// contrast in per cent (1..100) and the plain-ink flag. Every change is applied to the
// item at once and announced through the target pane with the message, so the previews
// follow while the dialog is open; the caller restores the item on Cancel. Its position
// is kept under "Interface.Contrast.PositionDLOG".

#include "framework/panes/BaseADMDialog.h"
#include "plugins/kalidor/KalidorMessages.h"

#include <cstdint>

class CSeparationItem;
class CheckBoxPane;
class ItemPane;
class PushButtonPane;
class SliderPane;

class SeparationContrastDialog : public BaseADMDialog
{
public:
    static constexpr int32_t kDialogID = 16011;
    static constexpr int32_t kChangedMessage = KalidorMessages::kSepItemLevel;
    static constexpr const char* kPositionKey = "Interface.Contrast.PositionDLOG";
    enum Item : int32_t {
        kOK = 1,
        kCancel = 2,
        kSlider = 3,
        kField = 4,
        kLabel = 5,
        kPercent = 6,
        kPlainInk = 7
    };

    SeparationContrastDialog() = default;
    ~SeparationContrastDialog() override;

    int32_t Init() override;
    void Notify(jovADMNotifier* notifier) override;
    void OnDestroy() override;
    // The item takes the level of the contrast and the plain-ink flag; the target
    // announces the item, not hearing itself.
    virtual void Apply();

    // Set by the caller before the dialog opens.
    int32_t contrast = 100;
    int32_t plainInk = 0;
    CSeparationItem* item = nullptr;
    ItemPane* target = nullptr;
    int32_t message = kChangedMessage;

private:
    void DeletePanes();
    void EnableContrast(bool enable);

    PushButtonPane* m_okPane = nullptr;
    PushButtonPane* m_cancelPane = nullptr;
    SliderPane* m_sliderPane = nullptr;
    CheckBoxPane* m_plainInkPane = nullptr;
};
