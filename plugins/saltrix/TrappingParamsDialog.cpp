/*
 * Shows a trapping set as a matrix of cells and edits it in place with one group of controls that
 * is moved from cell to cell. Init copies the set, reads the hidden template items and builds
 * headers, rows and editor in that order, since the editor is placed with what the rows leave
 * behind. A change in a control comes back through ListenToMessage, which passes it to the main
 * dialog while Show is on. Close either keeps the edited set or copies the backup over it, and
 * DeletePanes takes the panes down in child-before-frame order.
 */
#include "plugins/saltrix/TrappingParamsDialog.h"

#include "framework/cms/ColorConversion.h"
#include "framework/host/module/ADMSuiteObjects.h"
#include "framework/host/module/GlobalDataController.h"
#include "framework/panes/CheckBoxPane.h"
#include "framework/panes/DialogPlacement.h"
#include "framework/panes/GlobalsADMItem.h"
#include "framework/panes/PaneMessages.h"
#include "framework/panes/PaneText.h"
#include "framework/panes/PanelDialogLook.h"
#include "framework/panes/PopupFunctions.h"
#include "framework/panes/PopupPane.h"
#include "framework/panes/PushButtonPane.h"
#include "libs/adm/ADMPluginFiles.h"
#include "libs/adm/jovADMBasicSuite4.h"
#include "libs/adm/jovADMNotifier.h"
#include "libs/adm/jovADMNotifierSuite2.h"
#include "libs/adm/jovADMTracker.h"
#include "libs/adm/jovADMTrackerSuite.h"
#include "libs/color/ColorSpaces.h"
#include "libs/color/NColor.h"
#include "libs/color/NColoration.h"
#include "libs/color/NColorationItem.h"
#include "libs/color/NGradient.h"
#include "libs/color/NProfile.h"
#include "plugins/saltrix/CTrapping.h"
#include "plugins/saltrix/TrappingCellPanes.h"

#include <algorithm>
#include <filesystem>
#include <string>
#include <system_error>
#include <wx/control.h>
#include <wx/dialog.h>

namespace msg = trapping_messages;

namespace {

constexpr uint32_t kPanelText = 29;
constexpr uint32_t kPanelBack = 1;
constexpr int32_t kRightJustify = 2;
constexpr int32_t kDialogFont = 2;

_t_ADMRect Moved(const _t_ADMRect& r, int32_t dh, int32_t dv)
{
    return {r.left + dh, r.top + dv, r.right + dh, r.bottom + dv};
}

_t_ADMRect RelativeTo(const _t_ADMRect& r, const _t_ADMRect& frame)
{
    // Subtracting the frame's corner gives coordinates inside the frame: a left edge of 110 in a
    // frame starting at 100 becomes 10.
    return Moved(r, -frame.left, -frame.top);
}

void SetBack(wxControl* item)
{
    // Item creation can fail, so a null item is accepted and skipped.
    if (item)
        sADMItem.SetItemBackgroundColour(item, *GetPanelColor(kPanelBack));
}

// The listener switched off while the broadcaster sends, so that a pane or dialog that
// hears its own message does not answer it.
void SendQuietly(CBroadcaster* broadcaster, CListener* own, int32_t message, void* parameter)
{
    if (!broadcaster)
        return;
    // The earlier state is kept and put back rather than simply set to true, so a send nested in
    // another one leaves the listener off until the outer send has finished.
    const bool was = own ? own->listening : false;
    if (own)
        own->listening = false;
    broadcaster->BroadcastMessage(message, parameter);
    if (own)
        own->listening = was;
}

} // namespace

void GetChannelDisplayColor(NColoration* coloration, NColorationItem& item, uint8_t color[4], int16_t& mode,
                            std::string& profileName)
{
    NGradient& gradient = item.GetGradient();
    NColor at = gradient.GetColorAt(0);
    NString name;
    NProfile own = gradient.GetProfile();
    // The gradient's own profile wins when it has a handle. Without a coloration there is nothing
    // to fall back on, so the name is asked of the own profile either way.
    if (!coloration || own.GetHandle(false))
        own.GetProfileName(name);
    else
        coloration->GetProfile().GetProfileName(name);
    profileName = name.GetUtf8();
    mode = int16_t(SpaceToColorMode(at.GetSpace()));
    // Mode 2 is CMYK. The inversion has to come before GetBytes, which takes the components as
    // they stand.
    if (mode == 2)
        at.Invert();
    at.GetBytes(4, color);
}

void GetChannelDisplayRGB(NColoration* coloration, NColorationItem& item, uint8_t rgb[4])
{
    int16_t mode = 0;
    std::string profile;
    // The caller's buffer first takes the raw components, up to four for CMYK, and is then
    // converted in place. That is why it needs four bytes although the result is RGB.
    GetChannelDisplayColor(coloration, item, rgb, mode, profile);
    if (mode != 0) {
        ColorConversionArgs args(mode, 0);
        // The arguments hold a pointer into the local string, so the string must stay alive and
        // unchanged until the conversion returns. An empty name is passed as null.
        args.m_sourceProfile = profile.empty() ? nullptr : profile.c_str();
        StConvertColor8(rgb, args);
    }
}

// Defined here and not in the header, because the header only declares the pane classes and
// unique_ptr needs the complete types to destroy them.
TrappingParamsDialog::Cell::Cell() = default;
TrappingParamsDialog::Cell::Cell(Cell&&) noexcept = default;
TrappingParamsDialog::Cell::~Cell() = default;

TrappingParamsDialog::TrappingParamsDialog(SPPlugin* plugin, CTrapping* set, NColoration* coloration,
                                           int32_t units, double resolution, CListener* mainListener,
                                           CBroadcaster* mainBroadcaster)
    : CBroadcaster(GetGlobalDataController()), CListener(GetGlobalDataController()), m_plugin(plugin),
      m_set(set), m_coloration(coloration), m_units(units), m_resolution(resolution),
      m_mainListener(mainListener), m_mainBroadcaster(mainBroadcaster)
{
}

TrappingParamsDialog::~TrappingParamsDialog()
{
    // OnDestroy may already have done this. A second pass finds empty pointers and vectors and
    // does nothing.
    DeletePanes();
}

int32_t TrappingParamsDialog::Run(wxDialog* parent)
{
    return Modal(m_plugin, nullptr, kDialogID, 0, 8, parent);
}

TrappingMatrixRowPane* TrappingParamsDialog::Row(int32_t row) const
{
    // The sign is tested before the cast, since a negative row would turn into a huge size_t. A
    // row whose item could not be created is a null entry and also gives null.
    return row >= 0 && size_t(row) < m_rows.size() ? m_rows[size_t(row)].get() : nullptr;
}

CTrappingItemElement* TrappingParamsDialog::ElementAt(int32_t row, int32_t column) const
{
    const TrappingMatrixRowPane* pane = Row(row);
    return pane ? pane->ElementAt(column) : nullptr;
}

int32_t TrappingParamsDialog::CellState(int32_t row, int32_t column) const
{
    const TrappingMatrixRowPane* pane = Row(row);
    return pane ? pane->CellState(column) : 0;
}

_t_ADMRect TrappingParamsDialog::CellBounds(int32_t row, int32_t column) const
{
    // Computed from the first cell and the steps, so it gives a result for any indices and checks
    // no range. With a column step of 59, column 2 starts 118 to the right of the first cell.
    return Moved(m_firstCell, column * m_columnStep, row * m_rowStep);
}

const ChannelColorPane* TrappingParamsDialog::ColumnHeader(int32_t channel) const
{
    return channel >= 0 && size_t(channel) < m_columnHeaders.size() ? m_columnHeaders[size_t(channel)].get()
                                                                    : nullptr;
}

const ChannelColorPane* TrappingParamsDialog::RowHeader(int32_t channel) const
{
    return channel >= 0 && size_t(channel) < m_rowHeaders.size() ? m_rowHeaders[size_t(channel)].get()
                                                                 : nullptr;
}

int32_t TrappingParamsDialog::Init()
{
    // Without a set no panes are made and m_count stays 0, so the lookups by row or channel return
    // null.
    if (!m_set)
        return BaseADMDialog::Init();
    // Taken before any control exists, so that it holds the set as it was before the first edit.
    // Close copies it back on Cancel.
    m_backup = std::make_unique<CTrapping>(*m_set, m_set->GetContext());
    m_show = true;

    ScaleDialogToScreen(m_dialog);
    StyleDialogItems(m_dialog);
    int32_t items = 0;
    for (wxControl* item = sADMDialog.GetItem(m_dialog, 1); item;
         item = sADMDialog.GetNextItem(m_dialog, item))
        ++items;
    // New items are numbered after the larger of the item count and the last known ID: 15 items
    // give 16 as the first new ID, 20 items give 21.
    m_nextID = std::max<int32_t>(items, kUnitsLabel) + 1;
    // Under a dark panel the pictures 1000 higher, when there are any.
    if (GetPanelBrightness() == 2 || GetPanelBrightness() == 3)
        m_pictureOffset = AvailablePicture(m_plugin, 17150, 16150) - 16150;

    // Indexed directly by item ID, hence 16 entries for IDs up to 15. A template the resource
    // lacks keeps an empty rectangle. The templates are hidden because only their bounds are used
    // from here on.
    std::array<_t_ADMRect, 16> templates{};
    for (int32_t id = kColumnColor; id <= kCellFrame; ++id) {
        if (wxControl* item = sADMDialog.GetItem(m_dialog, id)) {
            sADMItem.GetBoundsRect(item, &templates[size_t(id)]);
            sADMItem.Show(item, 0);
        }
    }
    // Adjusted before MakeRows and MakeEditor read it, so the drawn hardness text and the edited
    // one sit at the same place.
    _t_ADMRect& text = templates[kHardnessText];
    text.top += 1;
    text.bottom += 1;
    text.right -= 3;
    const _t_ADMRect& frame = templates[kCellFrame];
    // One less than the frame's width, so neighbouring cells share a border line: frames 60 wide
    // stand 59 apart. The row step does the same for the height.
    m_columnStep = (frame.right - frame.left) - 1;
    m_rowStep = (frame.bottom - frame.top) - 1;

    // More items than a multichannel document has channels are not shown.
    m_count = std::min<int32_t>(m_set->GetItemCount(), kMaxChannels);
    // The order matters: MakeRows sets m_firstCell and fills m_rows, and MakeEditor finds and
    // places its first cell through both.
    MakeHeaders(templates);
    MakeRows(templates);
    MakeEditor(templates);

    // Grow by the added columns and rows, centred in the workspace.
    const int32_t addW = int16_t((m_count > 0 ? m_count - 1 : 0) * m_columnStep);
    // The resource already has room for one cell, so only m_count - 1 are added: 4 channels with a
    // row step of 39 add 117. An empty set adds nothing rather than a negative size.
    const int32_t addH = int16_t((m_count > 0 ? m_count - 1 : 0) * m_rowStep);
    _t_ADMRect bounds{};
    sADMDialog.GetBoundsRect(m_dialog, &bounds);
    const int16_t width = int16_t(bounds.right - bounds.left + addW);
    const int16_t height = int16_t(bounds.bottom - bounds.top + addH);
    sADMDialog.Size(m_dialog, width, height);
    _t_ADMRect workspace{};
    if (QueryWorkspaceBounds(workspace)) {
        // Half of the space left over goes before the dialog: in a workspace from 0 to 1920, a
        // width of 800 puts the left edge at 560.
        const int16_t h = int16_t(workspace.left + (workspace.right - workspace.left - width) / 2);
        const int16_t v = int16_t(workspace.top + (workspace.bottom - workspace.top - height) / 2);
        sADMDialog.Move(m_dialog, h, v);
    }
    // Reads the item's present bounds each time, so shifts add up; the units popup may be moved
    // twice below. An item that is not there is skipped.
    const auto moveBy = [this](int32_t id, int32_t dh, int32_t dv) {
        if (wxControl* item = sADMDialog.GetItem(m_dialog, id)) {
            _t_ADMRect r{};
            sADMItem.GetBoundsRect(item, &r);
            sADMItem.Move(item, r.left + dh, r.top + dv);
        }
    };
    moveBy(kShow, 0, addH);
    moveBy(kUnits, 0, addH);
    moveBy(kUnitsLabel, 0, addH);
    moveBy(kOK, addW, addH);
    moveBy(kCancel, addW, addH);
    // With at most two columns the units label is hidden and the popup moves left by its own width
    // plus 2, so a popup 60 wide moves 62.
    if (m_count < 3) {
        if (wxControl* label = sADMDialog.GetItem(m_dialog, kUnitsLabel))
            sADMItem.Show(label, 0);
        if (wxControl* units = sADMDialog.GetItem(m_dialog, kUnits)) {
            _t_ADMRect r{};
            sADMItem.GetBoundsRect(units, &r);
            moveBy(kUnits, -((r.right - r.left) + 2), 0);
        }
    }

    if (wxControl* show = sADMDialog.GetItem(m_dialog, kShow)) {
        m_showPane = std::make_unique<CheckBoxPane>(show, uint8_t(m_show ? 1 : 0), nullptr);
        m_showPane->AddListener(&m_showListener);
    }
    if (wxControl* units = sADMDialog.GetItem(m_dialog, kUnits)) {
        FillUnitsPopup(units, 0);
        m_unitsPane = std::make_unique<PopupPane>(units, m_units, nullptr);
        // The popup keeps its notifications: its chosen entry comes as a message.
        m_unitsPane->AddListener(this);
    }
    if (wxControl* ok = sADMDialog.GetItem(m_dialog, kOK)) {
        m_okPane = std::make_unique<PushButtonPane>(ok, nullptr);
        m_okPane->AddListener(&m_okListener);
    }
    if (wxControl* cancel = sADMDialog.GetItem(m_dialog, kCancel)) {
        m_cancelPane = std::make_unique<PushButtonPane>(cancel, nullptr);
        m_cancelPane->AddListener(&m_cancelListener);
    }

    if (m_editor.size) {
        // The size field is the only item in the tab order. Going from cell to cell with Tab is
        // done in Track, by moving this one field.
        const int32_t tabOrder[] = {sADMItem.GetID(m_editor.size->GetItem())};
        sADMDialog.SetTabOrder(m_dialog, tabOrder, 1);
    }
    sADMDialog.SetDefaultItemID(m_dialog, kOK);
    sADMDialog.SetCancelItemID(m_dialog, kCancel);

    // Comes after the sizing and centring above, so a restored position has the last word.
    RestoreDialogBounds(m_dialog, kPositionKey);
    SetPanelBackground(m_dialog);
    return BaseADMDialog::Init();
}

void TrappingParamsDialog::MakeHeaders(const std::array<_t_ADMRect, 16>& templates)
{
    for (int32_t i = 0; i < m_count; ++i) {
        const _t_ADMRect column = Moved(templates[kColumnColor], i * m_columnStep, 0);
        const _t_ADMRect row = Moved(templates[kRowColor], 0, i * m_rowStep);
        const _t_ADMRect name = Moved(templates[kRowName], 0, i * m_rowStep);
        // The ID is used up even when creation fails, so later items never receive a number twice.
        wxControl* columnItem =
            sADMDialog.CreateItem(m_dialog, m_nextID++, "ADM User Type", &column, nullptr, nullptr, 0);
        wxControl* rowItem =
            sADMDialog.CreateItem(m_dialog, m_nextID++, "ADM User Type", &row, nullptr, nullptr, 0);
        wxControl* nameItem =
            sADMDialog.CreateItem(m_dialog, m_nextID++, "ADM Text Static Type", &name, nullptr, nullptr, 0);
        // A failed item still pushes a null entry, which keeps the vector index equal to the
        // channel number that ColumnHeader and RowHeader look up.
        m_columnHeaders.push_back(columnItem ? std::make_unique<ChannelColorPane>(columnItem) : nullptr);
        m_rowHeaders.push_back(rowItem ? std::make_unique<ChannelColorPane>(rowItem) : nullptr);
        m_rowNames.push_back(nameItem);

        CTrappingItem* item = m_set->GetItem(i);
        // The coloration may be null or hold fewer channels than the set. Such a channel keeps its
        // header items but gets neither colour nor name.
        NColorationItem* channel =
            m_coloration && size_t(i) < m_coloration->GetItemCount() ? m_coloration->GetItemAt(i) : nullptr;
        if (!item || !channel)
            continue;
        uint8_t color[4] = {};
        GetChannelDisplayRGB(m_coloration, *channel, color);
        // Widens 8-bit components to the 16-bit ones of the record: 255 becomes 65280 and 128
        // becomes 32768.
        const _t_ADMRGBColor rgb{uint16_t(color[0] * 256), uint16_t(color[1] * 256),
                                 uint16_t(color[2] * 256)};
        if (m_columnHeaders.back())
            m_columnHeaders.back()->SetColor(rgb);
        if (m_rowHeaders.back())
            m_rowHeaders.back()->SetColor(rgb);
        if (nameItem) {
            sADMItem.SetText(nameItem, "");
            sADMItem.SetFont(nameItem, ADMFont(kDialogFont));
            sADMItem.SetJustify(nameItem, ADMJustify(kRightJustify));
            sADMItem.SetItemForegroundColour(nameItem, *GetPanelColor(kPanelText));
            SetItemTextUTF8(nameItem, item->GetName());
        }
    }
}

void TrappingParamsDialog::MakeRows(const std::array<_t_ADMRect, 16>& templates)
{
    const _t_ADMRect& frame = templates[kCellFrame];
    m_firstCell = frame;
    // The part rectangles are made relative to the cell frame, so one layout serves each column of
    // each row.
    TrappingMatrixRowPane::Layout layout;
    layout.columnStep = m_columnStep;
    layout.frameWidth = frame.right - frame.left;
    layout.frameHeight = frame.bottom - frame.top;
    layout.size = RelativeTo(templates[kSize], frame);
    layout.hardness = RelativeTo(templates[kHardness], frame);
    layout.hardnessText = RelativeTo(templates[kHardnessText], frame);
    layout.shape = RelativeTo(templates[kShape], frame);
    layout.method = RelativeTo(templates[kMethod], frame);
    layout.fill = RelativeTo(templates[kFill], frame);
    if (wxControl* sizeTemplate = sADMDialog.GetItem(m_dialog, kSize))
        layout.sizePrecision = sADMItem.GetPrecision(sizeTemplate);
    for (int32_t t = 0; t < m_count; ++t) {
        const _t_ADMRect first = CellBounds(t, 0);
        // One item spans the whole row. As the steps overlap by a border line, the width is the
        // steps plus one full frame: 4 columns with step 59 and frame 60 give 3 * 59 + 60 = 237.
        const _t_ADMRect rowRect{first.left, first.top,
                                 first.left + (m_count - 1) * m_columnStep + layout.frameWidth, first.bottom};
        wxControl* rowItem =
            sADMDialog.CreateItem(m_dialog, m_nextID++, "ADM User Type", &rowRect, nullptr, nullptr, 0);
        if (!rowItem) {
            // The null entry keeps later rows at their own index; Row and ElementAt then report
            // nothing for this one.
            m_rows.push_back(nullptr);
            continue;
        }
        auto row = std::make_unique<TrappingMatrixRowPane>(rowItem, m_set, t, m_count, layout, m_units,
                                                           m_resolution, m_pictureOffset);
        // A pick goes through EditFromUser and not Edit, so that a size still being typed is
        // stored before the controls move away.
        row->SetPickProc([this](int32_t r, int32_t c, _t_ADMPoint) { EditFromUser(r, c); });
        // The row hears the dialog for unit changes and the relay for fills. Both keep the plain
        // pointer, which stays good after the move below because only the owning pointer moves,
        // not the pane.
        AddListener(row.get());
        m_fillRelay.AddListener(row.get());
        m_rows.push_back(std::move(row));
    }
}

void TrappingParamsDialog::MakeEditor(const std::array<_t_ADMRect, 16>& templates)
{
    // The controls are made once, over the first cell that has an element.
    int32_t row = -1, column = -1;
    // The outer loop stops as soon as row is set. Diagonal cells have no element, so the earliest
    // possible hit is row 0, column 1; a set of one channel finds none and gets no editor.
    for (int32_t t = 0; t < m_count && row < 0; ++t)
        for (int32_t s = 0; s < m_count; ++s)
            if (ElementAt(t, s)) {
                row = t;
                column = s;
                break;
            }
    if (row < 0)
        return;
    Cell& cell = m_editor;
    const _t_ADMRect frameRect = CellBounds(row, column);
    wxControl* frame =
        sADMDialog.CreateItem(m_dialog, m_nextID++, "ADM User Type", &frameRect, nullptr, nullptr, 0);
    if (!frame)
        return;
    cell.frame = std::make_unique<UserFramePane>(frame);
    cell.frame->SetState(1);
    // The parts are children of the frame with bounds relative to it. Moving the frame in Edit
    // therefore carries them all along.
    const auto make = [&](int32_t templateID, const char* type) {
        const _t_ADMRect r = RelativeTo(templates[size_t(templateID)], templates[kCellFrame]);
        wxControl* part = sADMDialog.CreateItem(m_dialog, m_nextID++, type, &r, nullptr, nullptr, 0, frame);
        if (part)
            StyleDialogItem(part);
        return part;
    };
    if (wxControl* part = make(kSize, "ADM Text Edit Type")) {
        cell.size = std::make_unique<ChannelSizeETextPane>(part, m_units, m_resolution);
        sADMItem.SetFont(part, ADMFont(kDialogFont));
        // The two connect both ways: the field reports its changes to the dialog, and the dialog
        // sends the field the unit chosen in the popup.
        cell.size->AddListener(this);
        AddListener(cell.size.get());
    }
    if (wxControl* part = make(kHardnessText, "ADM Text Static Type")) {
        cell.hardnessText = std::make_unique<ChannelHardnessSTextPane>(part);
        sADMItem.SetFont(part, ADMFont(kDialogFont));
        SetBack(part);
    }
    if (wxControl* part = make(kHardness, "ADM Slider Type")) {
        cell.hardness = std::make_unique<ChannelHardnessSliderPane>(part);
        SetBack(part);
        cell.hardness->AddListener(this);
        // The text also hears the slider directly, so it can follow the slider even while Show is
        // off and the dialog passes nothing on.
        if (cell.hardnessText)
            cell.hardness->AddListener(cell.hardnessText.get());
    }
    if (wxControl* part = make(kShape, "ADM Picture Push Button Type")) {
        cell.shape = std::make_unique<ChannelShapeMenuButtonPane>(part, m_pictureOffset);
        cell.shape->BuildMenu();
        SetBack(part);
        cell.shape->AddListener(this);
    }
    if (wxControl* part = make(kMethod, "ADM Picture Push Button Type")) {
        cell.method = std::make_unique<ChannelMethodMenuButtonPane>(part, m_pictureOffset);
        cell.method->BuildMenu();
        SetBack(part);
        cell.method->AddListener(this);
    }
    if (wxControl* part = make(kFill, "ADM Picture Push Button Type")) {
        cell.fill = std::make_unique<ChannelFillMenuButtonPane>(part, m_plugin, m_pictureOffset);
        SetBack(part);
        cell.fill->AddListener(this);
        // The dialog hears the fill button in order to inform the main dialog. The relay hears it
        // in order to reach the row panes and the other controls.
        cell.fill->AddListener(&m_fillRelay);
    }
    // These controls listen to the size field as well as to the relay. The fill button is not in
    // the list, so the relay does not send its own message back to it.
    for (CListener* part : std::initializer_list<CListener*>{cell.hardnessText.get(), cell.hardness.get(),
                                                             cell.shape.get(), cell.method.get()}) {
        if (!part)
            continue;
        if (cell.size)
            cell.size->AddListener(part);
        // A fill shows in the cell being edited as in every drawn one.
        m_fillRelay.AddListener(part);
    }
    if (cell.size)
        m_fillRelay.AddListener(cell.size.get());
    // Over the rows, which were made before it.
    frame->Raise();
    // Edit and not EditFromUser: during setup there is no typed size to store, and the focus is
    // left alone.
    Edit(row, column);
}

// Null is a valid argument and makes the controls let go of their element, which Close needs
// before it replaces the set. Each part is tested because its item may not have been created.
void TrappingParamsDialog::SetEditorElement(CTrappingItemElement* element)
{
    if (m_editor.size)
        m_editor.size->SetElement(element);
    if (m_editor.hardnessText)
        m_editor.hardnessText->SetElement(element);
    if (m_editor.hardness)
        m_editor.hardness->SetElement(element);
    if (m_editor.shape)
        m_editor.shape->SetElement(element);
    if (m_editor.method)
        m_editor.method->SetElement(element);
    if (m_editor.fill)
        m_editor.fill->SetElement(element);
}

void TrappingParamsDialog::EditFromUser(int32_t row, int32_t column)
{
    if (!ElementAt(row, column) || !m_editor.size)
        return;
    // Must come before Edit. The notification makes the field handle its text while it still holds
    // the old cell's element; afterwards the typed size would belong to the new cell.
    if (sADMItem.IsActive(m_editor.size->GetItem()))
        sADMItem.SendNotify(m_editor.size->GetItem(), kADMUserChangedNotifier);
    if (Edit(row, column))
        sADMItem.Activate(m_editor.size->GetItem(), 1);
}

int32_t TrappingParamsDialog::Track(jovADMTracker* tracker)
{
    jovADMTrackerSuite trackers;
    constexpr uint16_t kTabKey = 9;
    if (trackers.GetAction(tracker) == kADMKeyDownAction && trackers.GetVirtualKey(tracker) == kTabKey &&
        m_editor.size && m_editRow >= 0 && sADMItem.IsActive(m_editor.size->GetItem())) {
        const int32_t step = (trackers.GetModifiers(tracker) & kADMShiftKeyModifier) != 0 ? -1 : 1;
        const int32_t cells = m_count * m_count;
        const int32_t from = m_editRow * m_count + m_editColumn;
        // Cells are numbered row by row, and k stops short of the full count so that the present
        // cell is not tried again. With 4 channels, Tab from row 1, column 3 (cell 7) goes to cell
        // 8, which is row 2, column 0.
        for (int32_t k = 1; k < cells; ++k) {
            // The remainder of a negative number is negative in C++, hence the added count and
            // second remainder. Shift+Tab from cell 1 of 16 tries 0, then -1, which becomes 15;
            // both are on the diagonal, so it settles on 14.
            const int32_t at = ((from + step * k) % cells + cells) % cells;
            if (ElementAt(at / m_count, at % m_count)) {
                EditFromUser(at / m_count, at % m_count);
                break;
            }
        }
        // The key counts as handled even when no other cell has an element, so the base dialog
        // does not act on it too.
        return 1;
    }
    return BaseADMDialog::Track(tracker);
}

const TrappingParamsDialog::Cell* TrappingParamsDialog::Edit(int32_t row, int32_t column)
{
    CTrappingItemElement* element = ElementAt(row, column);
    if (!element || !m_editor.frame)
        return nullptr;
    // The row being left is told first that none of its cells is covered. This also works when old
    // and new cell share a row, since the new column is set at the end. m_editRow needs no range
    // test: it is set only after ElementAt has found the row, and DeletePanes resets it when it
    // clears the rows.
    if (TrappingMatrixRowPane* old = m_editRow >= 0 ? m_rows[size_t(m_editRow)].get() : nullptr)
        old->SetCovered(-1);
    m_editRow = row;
    m_editColumn = column;
    const _t_ADMRect r = CellBounds(row, column);
    sADMItem.Move(m_editor.frame->GetItem(), r.left, r.top);
    SetEditorElement(element);
    if (TrappingMatrixRowPane* pane = m_rows[size_t(row)].get())
        pane->SetCovered(column);
    return &m_editor;
}

TrappingParamsDialog::FillRelay::FillRelay()
    : CBroadcaster(GetGlobalDataController()), CListener(GetGlobalDataController())
{
}

void TrappingParamsDialog::FillRelay::ListenToMessage(int32_t message, void* parameter)
{
    // Passed on unchanged. The relay gives the row panes and cell controls one fixed broadcaster
    // to listen to, separate from the dialog's own messages.
    BroadcastMessage(message, parameter);
}

void TrappingParamsDialog::ToMain(int32_t message, void* parameter)
{
    SendQuietly(m_mainBroadcaster, m_mainListener, message, parameter);
}

void TrappingParamsDialog::ListenToMessage(int32_t message, void* parameter)
{
    // The units popup tells its chosen entry: every size field takes the unit.
    if (message == kPaneEntryChosen && parameter) {
        // Copied because the message takes a pointer to non-const, while the popup's value is read
        // as const.
        int32_t index = *static_cast<const int32_t*>(parameter);
        SendQuietly(this, this, msg::kSizeUnitChanged, &index);
        return;
    }
    // With Show off, edits still change the set but are not reported. Close sends the whole set on
    // OK to make up for it.
    if (!m_show || !parameter)
        return;
    if (message == msg::kSetChanged || message == msg::kItemChanged)
        ToMain(message, parameter);
    else if (message == msg::kElementChanged)
        ToMain(msg::kItemChanged, static_cast<CTrappingItemElement*>(parameter)->GetOwner());
}

TrappingParamsDialog::ControlListener::ControlListener(TrappingParamsDialog& dialog, int32_t item)
    : CListener(GetGlobalDataController()), m_dialog(dialog), m_itemID(item)
{
}

// The Show box reacts only to a change of its check, the two buttons only to a click. The stored
// item ID then tells Close which button it was.
void TrappingParamsDialog::ControlListener::ListenToMessage(int32_t message, void*)
{
    if (m_itemID == kShow && message == kPaneCheckedChanged)
        m_dialog.FlipShow();
    else if (m_itemID != kShow && message == kPaneClicked)
        m_dialog.Close(m_itemID);
}

void TrappingParamsDialog::Close(int32_t item)
{
    if (!m_set)
        return;
    if (item == kOK) {
        // Without Show the stage has heard nothing yet.
        if (!m_show)
            ToMain(msg::kSetChanged, m_set);
        // The same routine can run when the dialog is not modal; then the set is settled but there
        // is no modal loop to end.
        if (IsModal())
            sADMDialog.EndModal(m_dialog, kOK, 0);
        return;
    }
    if (m_backup) {
        // Putting the set back makes its elements anew: the cell controls let go of the
        // old one first and then take the cell's new one.
        const int32_t row = m_editRow, column = m_editColumn;
        // The order protects the controls from dangling pointers: they drop the old element, the
        // assignment replaces the elements, and Edit looks up the new one. If no cell was being
        // edited, row is -1 and Edit returns at once.
        SetEditorElement(nullptr);
        *m_set = *m_backup;
        Edit(row, column);
    }
    // While Show is on, the main dialog has been following the edits, so it must be told that the
    // set is back to its earlier values.
    if (m_show)
        ToMain(msg::kSetChanged, m_set);
    if (IsModal())
        sADMDialog.EndModal(m_dialog, kCancel, 1);
}

void TrappingParamsDialog::FlipShow()
{
    m_show = !m_show;
    // The message carries the address of this local, so a listener has to read the flag during the
    // broadcast and must not keep the pointer.
    uint8_t flag = m_show ? 1 : 0;
    ToMain(msg::kShowTraps, &flag);
}

void TrappingParamsDialog::Notify(jovADMNotifier* notifier)
{
    // The notice that the window is shown ends here; other notifications go on to the base dialog.
    if (jovADMNotifierSuite2().IsNotifierType(notifier, kADMShowWindowNotifier))
        return;
    BaseADMDialog::Notify(notifier);
}

void TrappingParamsDialog::DeletePanes()
{
    // Safe to repeat, as resetting an empty pointer does nothing. Once the backup is gone, Close
    // can no longer restore the set.
    m_okPane.reset();
    m_cancelPane.reset();
    m_showPane.reset();
    m_unitsPane.reset();
    m_backup.reset();
    // Parts before their frame, which destroys its children with it.
    m_editor.fill.reset();
    m_editor.method.reset();
    m_editor.shape.reset();
    m_editor.hardness.reset();
    m_editor.hardnessText.reset();
    m_editor.size.reset();
    m_editor.frame.reset();
    m_rows.clear();
    // Reset together with the rows, because Edit uses m_editRow as an index into m_rows without a
    // range test.
    m_editRow = m_editColumn = -1;
    m_columnHeaders.clear();
    m_rowHeaders.clear();
    // These are plain pointers to dialog items, so clearing the vector destroys nothing.
    m_rowNames.clear();
}

void TrappingParamsDialog::OnDestroy()
{
    // The bounds are read first, while the dialog is still intact; the panes go next, before the
    // base class finishes the teardown.
    SaveDialogBounds(m_dialog, kPositionKey);
    DeletePanes();
    BaseADMDialog::OnDestroy();
}
