#pragma once
// "Coloration channel profile" (dialog 16081): resolves the channels of a coloration whose
// profiles cannot be used as they are. At opening a channel without a profile keeps the
// working profile (recorded "Assign"), a channel whose profile is not installed is
// converted to sRGB at once (recorded "Convert"). The user then assigns another profile
// of the selected channel's colour mode, or converts it, for that channel or, with "All
// channels", for every channel; each choice starts again from the channel as it was at
// opening, and the document preview shows the coloration. Every channel's information
// record keeps the old and new profile names, the method and the date. There is no
// Cancel: closing the window keeps the coloration as last shown.

#include "framework/panes/BaseADMDialog.h"
#include "libs/utilities/CListener.h"
#include "plugins/colorations/dialogs/ColorationPreviewChain.h"

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

class BaseADMItem;
class CLayout;
class CLayoutFillFromNColoration;
class ColorationViewContainerPane;
class NColoration;
class NColorationCommonMarked;
class NColorationItem;
class ScrollBarVPane;
struct DuplicatePreviewDocument;

inline constexpr int32_t kChannelProfileDialogID = 16081;

// What the dialog shows at opening, recorded in every channel of the coloration: the
// working profile or its installed profile kept ("Assign"), a profile that is not
// installed converted to sRGB at once ("Convert"), with the old and new names and the
// date. A run that has nobody to ask keeps exactly this.
void StartChannelProfileChoices(NColoration& coloration, SPPlugin* plugin);

class ChannelAssignProfileDialog : public BaseADMDialog, public CListener
{
public:
    enum Item : int32_t {
        kOk = 1,
        kName = 2,
        kAssign = 3,
        kConvert = 4,
        kProfile = 5,
        kAllChannels = 6,
        kPreview = 7,
        kSpace = 8,
        kCurrent = 9,
        kTarget = 10,
        kMessage = 11,
        kSpaceLabel = 12,
        kProfileLabel = 13,
        kChannels = 14,
        kChannelsBar = 15,
        kOldTitle = 16,
        kNewTitle = 17,
        kTitle = 18,
        kTitleLine = 19,
        kButtonsLine = 20,
        kFocusHolder = 21,
    };
    static constexpr int32_t kRowSelected = 17312, kRowsCleared = 17313;

    ChannelAssignProfileDialog(NColoration& coloration, const std::string& message);
    ~ChannelAssignProfileDialog() override;

    // One row of the channel list: the channel's chip and its old and new profile names.
    static const std::string& RowLayoutText();

    int32_t Modal(SPPlugin* plugin, const char* name, int32_t dialogID, int32_t style, int32_t options,
                  wxDialog* parent) override;
    int32_t Init() override;
    void Notify(jovADMNotifier* notifier) override;
    void OnDestroy() override;
    void ListenToMessage(int32_t message, void* parameter) override;

    virtual void ConvertChannel(int32_t index);
    virtual void AssignChannel(int32_t index);
    virtual void SelectChannel(int32_t index);

    // Filled by the opener: the document the preview shows (null: no preview).
    const DuplicatePreviewDocument* preview = nullptr;

    int32_t SelectedIndex() const { return m_selected; }
    int32_t SelectedMode() const { return m_selectedMode; }
    PreviewPane* Preview() const { return m_preview.pane; }

private:
    NColorationItem* Channel(int32_t index) const;
    NColorationItem* Original(int32_t index) const;
    std::string DefaultProfileText(int16_t mode) const;
    // Restores the channel from the coloration as it was and records its old name.
    void Restore(NColorationItem& channel, const NColorationItem& original);
    void ForEachChannel(void (ChannelAssignProfileDialog::*apply)(int32_t));
    void Changed();

    NColoration& m_coloration;
    std::unique_ptr<NColoration> m_snapshot;
    std::string m_message;
    bool m_allChannels = false;
    int32_t m_selected = -1;
    int32_t m_selectedMode = -1;
    SPPlugin* m_plugin = nullptr;
    std::unique_ptr<NColorationCommonMarked> m_marked;
    std::unique_ptr<CLayoutFillFromNColoration> m_filler;
    std::unique_ptr<CLayout> m_rowLayout;
    std::unique_ptr<ColorationViewContainerPane> m_list;
    std::unique_ptr<ScrollBarVPane> m_scrollBar;
    ColorationPreviewChain m_preview;
    std::vector<std::unique_ptr<BaseADMItem>> m_panes;
};
