#pragma once
// "HSL" (dialog 16025): shifts the hue (-180 to 180 degrees), saturation and lightness
// (-100 to 100 percent) of the channel colours of one coloration, live. The dialog
// changes the coloration itself and broadcasts 17123 with it after every change and
// every restore; "Cancel" puts every channel back from the snapshot Init takes.
//
// Which items change: all with "All" on; else the single item when the opener set one;
// else the items whose position has its channel flag set. The flags cover the first 56
// positions: items at 56 and beyond change only with "All" or as the single item.
//
// The coloration always equals the snapshot with the current values applied ("Show" on)
// or the snapshot itself ("Show" off); values never accumulate.

#include "framework/panes/BaseADMDialog.h"
#include "libs/utilities/CBroadcaster.h"
#include "platform/psapi/ImageModes.h"

#include <array>
#include <cstdint>
#include <memory>

class CheckBoxPane;
class NColoration;
class NColorationItem;
class PushButtonPane;
class SliderPane;

inline constexpr int32_t kHSLDialogID = 16025;
inline constexpr int32_t kColorationChangedMessage = 17123;
inline constexpr char kHSLDialogPositionKey[] = "Interface.DialogPosition.HSL";
inline constexpr size_t kColorationChannelFlags = size_t(psapi::kMaxDocumentChannels);

class ColorationHSLDialog : public BaseADMDialog, public CBroadcaster
{
public:
    enum Item : int32_t {
        kOk = 1,
        kCancel = 2,
        kHueSlider = 3,
        kSaturationSlider = 4,
        kLightnessSlider = 5,
        kHueText = 6,
        kSaturationText = 7,
        kLightnessText = 8,
        kHueLabel = 9,
        kSaturationLabel = 10,
        kLightnessLabel = 11,
        kAll = 15,
        kShow = 16,
    };

    ColorationHSLDialog();
    ~ColorationHSLDialog() override;

    int32_t Init() override;
    void Notify(jovADMNotifier* notifier) override;
    void OnDestroy() override;

    // Every item of the coloration takes the content of the snapshot's first item with
    // the same "ChannelNo"; items without one stay.
    virtual void RestoreFromSnapshot();
    // Restores, shifts the chosen items when a value is not 0, and broadcasts 17123.
    virtual void ApplyAdjustment();

    // Set by the opener.
    NColoration* coloration = nullptr;
    NColorationItem* singleItem = nullptr;
    std::array<uint8_t, kColorationChannelFlags> channelFlags{};
    uint8_t initialAll = 0;

    int32_t hue = 0;
    int32_t saturation = 0;
    int32_t lightness = 0;
    uint8_t all = 0;
    uint8_t show = 1;

private:
    void AdjustItem(NColorationItem& item);
    void DeletePanes();
    // The value item's partner (slider to text, text to slider) and its stored value.
    int32_t* ValueOf(int32_t id);

    std::unique_ptr<NColoration> m_snapshot;
    PushButtonPane* m_okPane = nullptr;
    PushButtonPane* m_cancelPane = nullptr;
    std::array<SliderPane*, 3> m_sliders{};
    CheckBoxPane* m_allBox = nullptr;
    CheckBoxPane* m_showBox = nullptr;
};
