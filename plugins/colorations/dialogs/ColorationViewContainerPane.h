#pragma once
// The channels of one coloration as a list view: one row per channel, drawn from the
// owner's row layout. A double-click edits the channel (the options dialog, or with Ctrl
// the colour or texture chooser) once the coloration's and the channel's locks allow it,
// as one undo step kept only when the edit is accepted; holding a row shows that channel
// alone until the release; the left and right arrows, Ctrl+digit and Ctrl+Shift+plus or
// minus move the marks; a library colour (command 17900) goes onto the marked unlocked
// channels; drops are refused on locked targets and a Ctrl-drag inside the view swaps two
// channels; 17111 with 8 runs the hue, saturation and lightness dialog over the marked
// channels; and showing a coloration announces its proofing (17321 on, 17322 off).
//
// The marked set, the layout, the filler and the settings holder are the owner's and must
// outlive the view. The dialogs it runs come through replaceable procedures: the channel
// options dialog (16020, with the document's repeat and resolution of SetDocumentMeasures),
// the colour chooser (ChannelChangeColor) and the texture chooser (ChannelChangeTexture),
// whose changes the view hears while they run.

#include "framework/panes/ViewContainerPaneDD.h"
#include "libs/utilities/CCommander.h"
#include "plugins/colorations/dialogs/ColorationEditLock.h"

#include <array>
#include <cstdint>
#include <functional>
#include <string>
#include <vector>

class CLayoutFillFromNColoration;
class ColorationHSLDialog;
class NColoration;
class NColorationCommonMarked;
class NColorationItem;
class NColorationSettingsFolder;

class ColorationViewContainerPane : public ViewContainerPaneDD, public CCommander
{
public:
    enum Message : int32_t {
        kColorationCommand = 17111,
        kSelectRow = 17114,
        kClearRows = 17115,
        kCurrentColoration = 17116,
        kRedraw = 17120,
        kColorationChanged = 17123,
        kRowMarked = 17312,
        kRowUnmarked = 17313,
        kCellEdit = 17314,
        kLockChanged = 17315,
        kChannelChanged = 17318,
        kUndone = 17319,
        kProofingOn = 17321,
        kProofingOff = 17322,
        kRefreshPreview = 18100,
    };
    // Commands: the library colour to apply, and the library browser's request for it.
    static constexpr uint16_t kApplyLibraryColor = 17900, kLibraryColorRequest = 17901;
    static constexpr uint16_t kLeftArrow = 28, kRightArrow = 29, kDownArrow = 31;
    static constexpr uint32_t kShift = 0x20, kCtrl = 0x40, kAdvance = 0x80;
    // The codes of 17111 the view sends or takes.
    static constexpr int32_t kDuplicateCommand = 1, kHueCommand = 8;
    static constexpr int32_t kOptionsDialogID = 16020;
    static constexpr int32_t kTextureMethod = 6;

    ColorationViewContainerPane(wxControl* item, CMemoryController* controller,
                                NColorationCommonMarked* marked, CLayout* layout,
                                CLayoutFillFromNColoration* filler, const std::array<int32_t, 5>& context);
    ~ColorationViewContainerPane() override;

    // The row of the main window's preview: a title "Channel" over a 15 x 15 cell holding
    // one colour chip "Color" of 13 x 13 at (1, 1).
    static const std::string& PreviewRowLayoutText();

    int32_t Init() override;
    void ListenToMessage(int32_t message, void* parameter) override;
    bool ObeyCommand(uint32_t command, void* parameter) override;
    bool ReceiveDrop(DragAndDropADMPane* source, CDataContainer* dragData, int32_t modifiers,
                     int32_t point) override;
    // A double-click: the channel edit.
    void BroadcastItemEdit(ViewCellRecord& record) override;
    // A right-click on a row: that row alone marked and offered to the library browser.
    void BroadcastCellContext(ViewCellRecord& record) override;
    // The base changed rows: 17318 with the channel of the row (none for -1).
    void BroadcastCellChanged(ViewCellRecord& record) override;
    // Held for the hold time: only that channel visible; released: every channel's
    // visibility back. A release without a hold changes nothing.
    void BroadcastHeld(int32_t cell) override;
    void BroadcastHoldReleased(int32_t cell) override;

    // The coloration shown (the marked set's), and its channel at a row.
    NColoration* Shown() const;
    NColorationItem* ChannelAt(int32_t row) const;
    // Shows the coloration (none is allowed) and announces its proofing.
    void ShowColoration(NColoration* coloration);
    // The library record onto the channel of the row; 0 or the reader's error.
    virtual int16_t ApplyLibraryColorToRow(int32_t row, CDataContainer& record);
    // Command 17900 with its modifier bits: false when nothing is shown.
    bool ApplyLibraryColor(CDataContainer* record, uint32_t modifiers);
    // 17111 with 8.
    void RunHueSaturationLightness();

    void SetSettingsHolder(NColorationSettingsFolder* holder) { m_settings = holder; }
    void SetAdvanceAfterApply(bool on) { m_advance = on; }
    bool GetAdvanceAfterApply() const { return m_advance; }
    const std::array<int32_t, 5>& GetContext() const { return m_context; }
    // Whether a hold is in force (its visibility saved).
    bool IsSoloShown() const { return m_solo; }

    // The editors of a double-click and the HSL dialog (the result: 0 for a chooser that
    // changed the channel, 1 for an accepted dialog).
    using ChannelEditor = std::function<int32_t(ColorationViewContainerPane& view, NColoration& coloration,
                                                NColorationItem& channel, int32_t modifiers)>;
    using OptionsEditor =
        std::function<int32_t(ColorationViewContainerPane& view, NColoration& coloration,
                              NColorationItem& channel, const std::vector<NColorationItem*>& all)>;
    using HSLRunner = std::function<int32_t(ColorationViewContainerPane& view, ColorationHSLDialog& dialog)>;
    void SetColorChooser(ChannelEditor editor) { m_colorChooser = std::move(editor); }
    void SetTextureChooser(ChannelEditor editor) { m_textureChooser = std::move(editor); }
    void SetOptionsDialog(OptionsEditor editor) { m_optionsDialog = std::move(editor); }
    void SetHSLRunner(HSLRunner runner) { m_hslRunner = std::move(runner); }
    // The document's repeat in pixels and its resolution in pixels per inch, which the
    // channel options dialog converts texture origins with (72 and no repeat until set).
    struct DocumentMeasures
    {
        double repeatWidth = 0, repeatHeight = 0, resolution = 72;
    };
    void SetDocumentMeasures(const DocumentMeasures& measures) { m_measures = measures; }
    void SetLockQuestions(ColorationLockQuestions questions) { m_questions = std::move(questions); }

protected:
    void Redraw();
    int32_t RowCount() const;
    int32_t FirstMarked() const;
    int32_t LastMarked() const;
    // The arrows' move: the row marked alone (or added with Shift), announced, shown.
    void StepTo(int32_t row, bool extend);
    // Ctrl+digit and Ctrl+Shift+plus/minus: the first marked row unmarked, the row marked.
    void MoveFirstMarkTo(int32_t row);
    void AnnounceProofing();
    // The Ctrl-drag inside the view.
    bool SwapChannels(CDataContainer* dragData);
    // Gives every channel its visibility back (and "CopySource"); announced on request.
    void EndSolo(bool announce);

private:
    NColorationCommonMarked* Marked() const;

    CLayoutFillFromNColoration* m_fill;
    std::array<int32_t, 5> m_context;
    NColorationSettingsFolder* m_settings = nullptr;
    bool m_advance = true;
    // The visibility of every channel while a row is held, and whether "CopySource" was
    // switched off for it.
    bool m_solo = false;
    NColoration* m_soloColoration = nullptr;
    std::vector<bool> m_savedVisible;
    bool m_savedCopySource = false;
    ChannelEditor m_colorChooser;
    ChannelEditor m_textureChooser;
    OptionsEditor m_optionsDialog;
    DocumentMeasures m_measures;
    HSLRunner m_hslRunner;
    ColorationLockQuestions m_questions;
};
