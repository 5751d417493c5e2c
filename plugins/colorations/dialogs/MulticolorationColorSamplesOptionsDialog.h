#pragma once
// "Options" (dialog 16042) of the multicoloration page set-up: where the colour samples
// of each cell go (Location: top, bottom, left, right), their justification along that
// side, their scale factor (5 to 995 %), and whether inactive channels and the background
// channel are left out. Every change is broadcast at once as 16042 with the dialog's copy
// of the samples block; the opener copies it into its record and redraws the sheet.
//
// RunColorSamplesOptions is the opener's side: it runs the dialog over a copy of the
// record's block and, on any close but OK, puts the block back as it was and asks the
// sheet to refresh.

#include "framework/panes/BaseADMDialog.h"
#include "libs/utilities/CBroadcaster.h"
#include "plugins/colorations/dialogs/MulticolorationSheetSettings.h"

#include <array>
#include <cstdint>
#include <functional>

class CListener;
class CheckBoxPane;
class PopupPane;
class PushButtonPane;
struct SPPlugin;

inline constexpr int32_t kColorSamplesOptionsDialogID = 16042;
inline constexpr int32_t kColorSamplesOptionsMessage = 16042;
inline constexpr char kColorSamplesOptionsPositionKey[] =
    "Interface.DialogPosition.Multicoloration.ColorSamples";
// Location entries, and the justification entries along a top or bottom strip and along
// a left or right one.
inline constexpr int32_t kSamplesLocationStrings = 17085;
inline constexpr int32_t kSamplesAcrossStrings = 17090;
inline constexpr int32_t kSamplesDownStrings = 17095;

// The colour-samples part of the sheet record, from exportSamples to backOutOfSamples.
struct SheetSamplesBlock
{
    bool exportSamples = false;
    std::array<uint8_t, kSheetSettingsReservedBytes> reserved{};
    double scale = 1;
    int16_t position = 3;
    int16_t justification = 1;
    int16_t compactSamples = 0;
    int16_t backOutOfSamples = 0;

    bool operator==(const SheetSamplesBlock&) const = default;

    static SheetSamplesBlock Of(const MulticolorationSheetSettings& settings);
    void StoreInto(MulticolorationSheetSettings& settings) const;
};

class MulticolorationColorSamplesOptionsDialog : public BaseADMDialog, public CBroadcaster
{
public:
    enum Item : int32_t {
        kOk = 1,
        kCancel = 2,
        kLocation = 3,
        kJustification = 4,
        kFactor = 5,
        kHideInactive = 6,
        kLocationLabel = 7,
        kJustificationLabel = 8,
        kFactorLabel = 9,
        kSeparator = 11,
        kHideBackground = 12,
        kHiddenEdit = 13,
    };

    MulticolorationColorSamplesOptionsDialog();
    ~MulticolorationColorSamplesOptionsDialog() override;

    int32_t Init() override;
    void Notify(jovADMNotifier* notifier) override;
    void OnDestroy() override;

    // 16042 with the block.
    virtual void BroadcastOptions();

    // Set by the opener.
    SheetSamplesBlock block;
    // False when the colorations keep their background: "Hide background channel" then
    // shows checked and cannot be changed.
    bool allowBackground = true;

private:
    void FillJustification();
    void DeletePanes();

    PushButtonPane* m_okPane = nullptr;
    PushButtonPane* m_cancelPane = nullptr;
    PopupPane* m_location = nullptr;
    PopupPane* m_justification = nullptr;
    CheckBoxPane* m_hideInactive = nullptr;
    CheckBoxPane* m_hideBackground = nullptr;
};

// The opener's run: the listener (the page set-up dialog) hears every 16042; the result is
// the item that closed the dialog. On anything but 1 the record's block is put back and
// refresh runs (FitSamplesScale, LayoutCells, PlaceSamples, UpdatePreviewPage, then the
// dialog's own texts and preview).
int32_t RunColorSamplesOptions(SPPlugin* plugin, MulticolorationSheetSettings& record, bool allowBackground,
                               CListener* listener, const std::function<void()>& refresh);
