#pragma once
// "Channels" (dialog 16009): switches, channel by channel, whether a channel takes part in
// the rendering of a coloration ("Coloration") and whether its colour sample is shown
// ("Samples"), live on the set of the card page set-up. The flags live in each item's
// run-time user tag: bit 0x100 set = disabled in the coloration, bit 0x200 set = sample
// disabled (a box is checked while its bit is clear); other bits are kept. Every change,
// and the undo of "Cancel", broadcasts 16009 with a null parameter.
//
// One row per item of the listed coloration, at most 56: the rows' items are numbered
// first + 4i (chip) to first + 4i + 3 ("Samples"), first being one past the resource's
// items; the dialog grows by 16 per row beyond the first. Positions 56 and beyond are
// neither listed nor changed, "All" included. "All" (item 3) applies the flags to every
// coloration of the set by position; its state is process-wide and survives the dialog.
// "Cancel" puts back every item tag of the set as it was at opening.

#include "framework/panes/BaseADMDialog.h"
#include "libs/adm/ADMRecords.h"
#include "libs/utilities/CBroadcaster.h"
#include "platform/psapi/ImageModes.h"

#include <array>
#include <cstdint>
#include <memory>

class CheckBoxPane;
class ColorPane;
class NColoration;
class NColorations;
class PushButtonPane;
class StaticTextPane;

inline constexpr int32_t kEnableChannelsDialogID = 16009;
inline constexpr int32_t kChannelsChangedMessage = 16009;
inline constexpr char kEnableChannelsPositionKey[] = "Interface.DialogPosition.EnableChannels";
inline constexpr size_t kEnableChannelsRows = size_t(psapi::kMaxDocumentChannels);
inline constexpr int32_t kColorationDisabledBit = 0x100;
inline constexpr int32_t kSampleDisabledBit = 0x200;

class ColorationEnableChannelsDialog : public BaseADMDialog, public CBroadcaster
{
public:
    enum Item : int32_t {
        kOk = 1,
        kCancel = 2,
        kAll = 3,
        kChipTemplate = 5,
        kNameTemplate = 6,
        kColorationTemplate = 7,
        kSamplesTemplate = 8,
        kSeparator = 9,
        kFocusHolder = 10,
    };

    ColorationEnableChannelsDialog(NColorations* set, NColoration* listed);
    ~ColorationEnableChannelsDialog() override;

    int32_t Init() override;
    void Notify(jovADMNotifier* notifier) override;
    void OnDestroy() override;

    // The process-wide "All" state (off when the plug-in loads).
    static bool AllFlag();
    static void SetAllFlag(bool on);

    int32_t FirstRowItemID() const { return m_firstRow; }
    // The coloration whose channels the dialog lists.
    NColoration* Listed() const { return m_listed; }
    const std::array<uint8_t, kEnableChannelsRows>& ColorationFlags() const { return m_colorationFlags; }
    const std::array<uint8_t, kEnableChannelsRows>& SampleFlags() const { return m_sampleFlags; }

private:
    void ApplyFlags(NColoration& coloration);
    void ApplyFlagsToAll();
    void RestoreItemTags();
    void ApplyAndTell();
    void MakeRow(size_t row, const std::array<_t_ADMRect, 4>& cells);
    void DeletePanes();

    NColorations* m_set;
    NColoration* m_listed;
    int32_t m_firstRow = 0;
    size_t m_rows = 0;
    std::array<uint8_t, kEnableChannelsRows> m_colorationFlags{};
    std::array<uint8_t, kEnableChannelsRows> m_sampleFlags{};
    std::array<ColorPane*, kEnableChannelsRows> m_chips{};
    std::array<StaticTextPane*, kEnableChannelsRows> m_names{};
    std::array<CheckBoxPane*, kEnableChannelsRows> m_colorationBoxes{};
    std::array<CheckBoxPane*, kEnableChannelsRows> m_sampleBoxes{};
    std::unique_ptr<NColorations> m_snapshot;
    PushButtonPane* m_okPane = nullptr;
    PushButtonPane* m_cancelPane = nullptr;
    CheckBoxPane* m_allPane = nullptr;
};
