#pragma once
// The trapping parameters dialog (resource 16001): the set as a matrix of cells, one per
// pair of a target channel (row, an item of the set) and a source channel (column, an
// element of that item), built at run time from the resource's hidden template items
// 4 to 13. Each row of cells is drawn by one pane; one set of cell controls stands over
// the cell the user picks and edits its element in place; with Show on
// every change is passed on at once through the main dialog's broadcaster (16152 to
// 16155), so the trapping stage and the preview follow; Cancel puts the set back from a
// copy made when the dialog opened. The position is kept under
// "Interface.DialogPosition.Trapping".

#include "framework/panes/BaseADMDialog.h"
#include "framework/panes/DialogPlacement.h"
#include "framework/panes/GlobalsADMItem.h"
#include "libs/adm/ADMRecords.h"
#include "libs/utilities/CBroadcaster.h"
#include "libs/utilities/CListener.h"
#include "platform/psapi/ImageModes.h"

#include <array>
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

class CTrapping;
class CTrappingItemElement;
class CheckBoxPane;
class ChannelColorPane;
class ChannelFillMenuButtonPane;
class ChannelHardnessSTextPane;
class ChannelHardnessSliderPane;
class ChannelMethodMenuButtonPane;
class ChannelShapeMenuButtonPane;
class ChannelSizeETextPane;
class NColoration;
class NColorationItem;
class PopupPane;
class PushButtonPane;
class TrappingMatrixRowPane;
class UserFramePane;
class wxControl;

namespace trapping_messages {
inline constexpr int32_t kShowTraps = 16152;
} // namespace trapping_messages

// A channel's display colour: its gradient's colour at level 0 as 8-bit components (CMYK
// inverted first), the colour mode of its space (RGB 0, CMYK 2, Lab 3, grey 4) and the
// profile name (the gradient's own when it has one or there is no coloration, else the
// coloration's).
void GetChannelDisplayColor(NColoration* coloration, NColorationItem& item, uint8_t color[4], int16_t& mode,
                            std::string& profileName);
// The display colour in RGB (converted from its mode with its profile when it is not RGB).
void GetChannelDisplayRGB(NColoration* coloration, NColorationItem& item, uint8_t rgb[4]);

class TrappingParamsDialog : public BaseADMDialog, public CBroadcaster, public CListener
{
public:
    static constexpr int32_t kDialogID = 16001;
    static constexpr int32_t kMaxChannels = psapi::kMaxDocumentChannels;
    static constexpr const char* kPositionKey = "Interface.DialogPosition.Trapping";
    enum Item : int32_t {
        kOK = 1,
        kCancel = 2,
        kShow = 3,
        kColumnColor = 4,
        kRowColor = 5,
        kRowName = 6,
        kSize = 7,
        kHardness = 8,
        kShape = 9,
        kMethod = 10,
        kFill = 11,
        kHardnessText = 12,
        kCellFrame = 13,
        kUnits = 14,
        kUnitsLabel = 15
    };

    // set, the channels' coloration (may be null) and the main dialog's listener and
    // broadcaster (may be null) are the caller's and outlive the run.
    TrappingParamsDialog(SPPlugin* plugin, CTrapping* set, NColoration* coloration, int32_t units,
                         double resolution, CListener* mainListener, CBroadcaster* mainBroadcaster);
    ~TrappingParamsDialog() override;

    // Runs the dialog modally on its resource; the closing item.
    int32_t Run(wxDialog* parent = nullptr);

    int32_t Init() override;
    // Tab in the size field lays the cell controls over the next cell with an element
    // (row by row, Shift the one before, round the matrix), as the tab order of a size
    // field per cell would.
    int32_t Track(jovADMTracker* tracker) override;
    void Notify(jovADMNotifier* notifier) override;
    void OnDestroy() override;
    void ListenToMessage(int32_t message, void* parameter) override;

    bool ShowFlag() const { return m_show; }

    // The cell controls: a frame with the size field, hardness slider and text, shape,
    // method and fill buttons, laid over the cell being edited. Null parts when the set
    // has no element to edit.
    struct Cell
    {
        std::unique_ptr<UserFramePane> frame;
        std::unique_ptr<ChannelSizeETextPane> size;
        std::unique_ptr<ChannelHardnessSliderPane> hardness;
        std::unique_ptr<ChannelHardnessSTextPane> hardnessText;
        std::unique_ptr<ChannelShapeMenuButtonPane> shape;
        std::unique_ptr<ChannelMethodMenuButtonPane> method;
        std::unique_ptr<ChannelFillMenuButtonPane> fill;
        Cell();
        Cell(Cell&&) noexcept;
        ~Cell();
    };
    // Lays the cell controls over the cell of row t and column s and gives them its
    // element, as a press in the cell does; null (the controls stay) for a cell without
    // an element.
    const Cell* Edit(int32_t row, int32_t column);
    const Cell& Editor() const { return m_editor; }
    // The row and column the cell controls stand over; -1 before any.
    int32_t EditedRow() const { return m_editRow; }
    int32_t EditedColumn() const { return m_editColumn; }
    // The pane that draws row t; null outside the matrix.
    TrappingMatrixRowPane* Row(int32_t row) const;
    // The element of a cell (null on the diagonal, without one and outside the matrix),
    // its frame's state (18 on the diagonal, 1 elsewhere, 0 outside) and its frame's
    // bounds in the dialog.
    CTrappingItemElement* ElementAt(int32_t row, int32_t column) const;
    int32_t CellState(int32_t row, int32_t column) const;
    _t_ADMRect CellBounds(int32_t row, int32_t column) const;
    const ChannelColorPane* ColumnHeader(int32_t channel) const;
    const ChannelColorPane* RowHeader(int32_t channel) const;
    int32_t ChannelCount() const { return m_count; }

private:
    void MakeHeaders(const std::array<_t_ADMRect, 16>& templates);
    void MakeRows(const std::array<_t_ADMRect, 16>& templates);
    void MakeEditor(const std::array<_t_ADMRect, 16>& templates);
    // A size typed and not yet entered is stored in the cell it was typed in; then the
    // controls are laid over the cell and the size field takes the focus.
    void EditFromUser(int32_t row, int32_t column);
    void SetEditorElement(CTrappingItemElement* element);
    void ToMain(int32_t message, void* parameter);
    // What the closing buttons and the Show box do; their panes tell them as messages.
    void Close(int32_t item);
    void FlipShow();

    // Hears one control's pane and acts for the dialog.
    class ControlListener : public CListener
    {
    public:
        ControlListener(TrappingParamsDialog& dialog, int32_t item);
        void ListenToMessage(int32_t message, void* parameter) override;

    private:
        TrappingParamsDialog& m_dialog;
        int32_t m_itemID;
    };
    void DeletePanes();

    // What any fill button says, passed on to the panes of every filled cell.
    class FillRelay : public CBroadcaster, public CListener
    {
    public:
        FillRelay();
        void ListenToMessage(int32_t message, void* parameter) override;
    };

    // The panel's colours and brightness, read while the dialog is set up, stay valid
    // for its life.
    GlobalsADMItem m_globals;
    SPPlugin* m_plugin;
    CTrapping* m_set;
    NColoration* m_coloration;
    int32_t m_units;
    double m_resolution;
    CListener* m_mainListener;
    CBroadcaster* m_mainBroadcaster;

    int32_t m_count = 0;
    int32_t m_nextID = 0;
    int32_t m_pictureOffset = 0;
    int32_t m_columnStep = 0;
    int32_t m_rowStep = 0;
    std::vector<std::unique_ptr<ChannelColorPane>> m_columnHeaders;
    std::vector<std::unique_ptr<ChannelColorPane>> m_rowHeaders;
    std::vector<wxControl*> m_rowNames;
    FillRelay m_fillRelay;
    std::vector<std::unique_ptr<TrappingMatrixRowPane>> m_rows;
    Cell m_editor;
    int32_t m_editRow = -1;
    int32_t m_editColumn = -1;
    _t_ADMRect m_firstCell{}; // the frame of the cell in row 0 and column 0
    std::unique_ptr<CTrapping> m_backup;
    bool m_show = true;
    std::unique_ptr<PushButtonPane> m_okPane;
    std::unique_ptr<PushButtonPane> m_cancelPane;
    std::unique_ptr<CheckBoxPane> m_showPane;
    std::unique_ptr<PopupPane> m_unitsPane;
    ControlListener m_okListener{*this, kOK};
    ControlListener m_cancelListener{*this, kCancel};
    ControlListener m_showListener{*this, kShow};
};
