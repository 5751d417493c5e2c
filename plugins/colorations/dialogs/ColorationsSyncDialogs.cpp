/*
 * Lets the user choose, channel by channel, between a coloration's original channel and its
 * matched one while the result is previewed. Init copies the backup into m_working and has MakeRow
 * add one row of items per matched channel and set its starting flag. Notify then flips flags,
 * SetWorkingChannel carries a flag into m_working, and ShowOnLive copies m_working or the backup
 * over the live coloration and broadcasts it. The backup, matched and live colorations and the
 * broadcaster are borrowed pointers that must outlive the dialog; only m_working and the panes are
 * owned.
 */
#include "plugins/colorations/dialogs/ColorationsSyncDialogs.h"

#include "framework/host/module/ADMSuiteObjects.h"
#include "framework/panes/CheckBoxPane.h"
#include "framework/panes/DialogPlacement.h"
#include "framework/panes/GlobalsADMItem.h"
#include "framework/panes/PaneText.h"
#include "framework/panes/PanelDialogLook.h"
#include "framework/panes/PushButtonPane.h"
#include "framework/panes/StaticTextPane.h"
#include "libs/adm/jovADMNotifier.h"
#include "libs/adm/jovADMNotifierSuite2.h"
#include "libs/color/NColor.h"
#include "libs/color/NColoration.h"
#include "libs/color/NColorationItem.h"
#include "libs/utilities/CBroadcaster.h"
#include "plugins/colorations/dialogs/ColorationDialogLook.h"

#include <wx/dialog.h>

#include <algorithm>
#include <cmath>
#include <cstdio>

namespace {

constexpr int32_t kDialogFont = 2;
constexpr int32_t kRowHeight = 16;
constexpr int32_t kFirstRowOffset = 24;

// Callers hold a GlobalsADMItem while calling this, as the scale is read under it. At a scale of
// 1.25 the row height of 16 becomes 20.
int32_t Scaled(int32_t value)
{
    // Half away from zero, as the panel's other scaled sizes.
    return static_cast<int32_t>(std::lround(static_cast<double>(value) * GetPanelScaleY()));
}

// The rectangle is taken by value, so a column's template cell stays unchanged and can be shifted
// again for the next row.
_t_ADMRect Moved(_t_ADMRect r, int32_t dv)
{
    r.top += dv;
    r.bottom += dv;
    return r;
}

// Both the result of the read and the value read must be true, so a record whose flag cannot be
// read counts as unlocked.
bool Locked(const NColorBaseXML& record)
{
    bool locked = false;
    return record.GetBool("LockEdit", locked) && locked;
}

bool MethodDisabled(const NColorationItem& item)
{
    NString method;
    item.GetString("Method", method);
    return NColorationItem::ParseChannelMethod(method.GetUtf8()) == NColorationItem::kMethodDisable;
}

// MakeRow treats an empty result by name like a colour that was not found.
std::string ColorName(NColorationItem& item)
{
    NString name;
    item.GetColorLibData().GetInfo(NString("Name"), name, nullptr);
    return name.GetUtf8();
}

// Gives null for a missing coloration as well as for a row past its end, so callers need only one
// pointer test even when the colorations differ in channel count.
NColorationItem* Channel(NColoration* coloration, size_t row)
{
    return coloration != nullptr && row < coloration->GetItemCount()
               ? coloration->GetItemAt(static_cast<int32_t>(row))
               : nullptr;
}

} // namespace

// The range test keeps an unknown formula from indexing past the five units. A difference of
// 3.14159 under formula 1 gives "3.14 CMC1"; an unknown formula leaves the number and a trailing
// space.
std::string ColorDifferenceText(const NColor& reference, const NColor& sample, int32_t formula)
{
    static constexpr const char* kUnits[] = {"dE", "CMC1", "CMC2", "CIEa", "CIEt"};
    const char* unit = formula >= 0 && formula < 5 ? kUnits[formula] : "";
    char text[64];
    std::snprintf(text, sizeof text, "%.2f %s", static_cast<double>(reference.DeltaE(sample, formula)), unit);
    return text;
}

ColorationsSyncDialog::ColorationsSyncDialog(bool byColor, NColoration* backup, NColoration* matched,
                                             NColoration* live, CBroadcaster* broadcaster, int32_t message,
                                             uint32_t notFound, int32_t formula)
    : m_byColor(byColor), m_backup(backup), m_matched(matched), m_live(live), m_broadcaster(broadcaster),
      m_message(message), m_notFound(notFound), m_formula(formula)
{
}

// The formula is passed as 0 because rows by name have no difference column.
ColorationsSyncByNameDialog::ColorationsSyncByNameDialog(NColoration* backup, NColoration* matched,
                                                         NColoration* live, CBroadcaster* broadcaster,
                                                         int32_t message, uint32_t notFound)
    : ColorationsSyncDialog(false, backup, matched, live, broadcaster, message, notFound, 0)
{
}

// The not-found mask is passed as 0, since MakeRow reads it only by name.
ColorationsSyncByColorDialog::ColorationsSyncByColorDialog(NColoration* backup, NColoration* matched,
                                                           NColoration* live, CBroadcaster* broadcaster,
                                                           int32_t message, int32_t formula)
    : ColorationsSyncDialog(true, backup, matched, live, broadcaster, message, 0, formula)
{
}

ColorationsSyncDialog::~ColorationsSyncDialog()
{
    DeletePanes();
}

// Runs from both OnDestroy and the destructor, so each pointer is nulled after its delete and a
// second call does nothing. The controls in m_boxItems are only forgotten, not deleted.
void ColorationsSyncDialog::DeletePanes()
{
    for (size_t i = 0; i < kSyncRows; ++i) {
        delete m_boxes[i];
        m_boxes[i] = nullptr;
        m_boxItems[i] = nullptr;
        for (StaticTextPane*& text : m_texts[i]) {
            delete text;
            text = nullptr;
        }
    }
    delete m_okPane;
    delete m_cancelPane;
    delete m_showPane;
    m_okPane = m_cancelPane = nullptr;
    m_showPane = nullptr;
}

int32_t ColorationsSyncDialog::Modal(SPPlugin* plugin, const char* name, int32_t dialogID, int32_t style,
                                     int32_t options, wxDialog* parent)
{
    // Stored before the base runs the dialog, because MakeRow needs the plug-in to load the
    // not-found text.
    m_plugin = plugin;
    return BaseADMDialog::Modal(plugin, name, dialogID, style, options, parent);
}

int32_t ColorationsSyncDialog::DialogHeight(int32_t resourceHeight, size_t rows)
{
    const GlobalsADMItem globals;
    const int32_t row = Scaled(kRowHeight);
    // The resource height already contains one row, which is taken off before the real rows are
    // added. At scale 1, a height of 200 with 5 rows gives 200 - 16 + 80 = 264, and with no rows
    // 184.
    return resourceHeight - row + row * static_cast<int32_t>(std::min(rows, kSyncRows));
}

bool ColorationsSyncDialog::RowHasChannels(size_t row) const
{
    return Channel(m_backup, row) != nullptr && Channel(m_live, row) != nullptr &&
           Channel(m_working.get(), row) != nullptr && Channel(m_matched, row) != nullptr;
}

void ColorationsSyncDialog::SetWorkingChannel(size_t row)
{
    // The whole channel is copied again from its source instead of undoing the last change, so
    // repeated toggling cannot build up differences. The row's flag must be set before this call.
    NColorationItem* source = m_flags[row] ? Channel(m_matched, row) : Channel(m_backup, row);
    if (NColorationItem* working = Channel(m_working.get(), row); working != nullptr && source != nullptr)
        working->CopyFrom(*source);
}

// The copy comes before the broadcast so that listeners find the new state. Without a backup there
// is no working copy either, and nothing is shown or announced.
void ColorationsSyncDialog::ShowOnLive()
{
    NColoration* shown = m_show ? m_working.get() : m_backup;
    if (m_live != nullptr && shown != nullptr) {
        m_live->CopyFrom(*shown);
        if (m_broadcaster != nullptr)
            m_broadcaster->BroadcastMessage(m_message, m_live);
    }
}

void ColorationsSyncDialog::MakeRow(size_t row, const std::array<_t_ADMRect, 4>& cells, int32_t rowHeight)
{
    // Ids run on from row to row, and Notify relies on this to get back to the row. With
    // m_firstRow 11 and 4 ids a row, row 2 owns ids 19 to 22.
    const int32_t first = m_firstRow + Stride() * static_cast<int32_t>(row);
    const int32_t down = static_cast<int32_t>(row) * rowHeight;
    std::array<wxControl*, 4> items{};
    for (int32_t k = 0; k < Stride(); ++k) {
        const _t_ADMRect r = Moved(cells[size_t(k)], down);
        items[size_t(k)] = sADMDialog.CreateItem(m_dialog, first + k,
                                                 k == 0 ? "ADM Text Check Box Type" : "ADM Text Static Type",
                                                 &r, nullptr, nullptr, 0);
        StyleDialogItem(items[size_t(k)]);
    }
    for (int32_t k = 1; k < Stride(); ++k)
        if (items[size_t(k)] != nullptr)
            m_texts[row][size_t(k - 1)] = new StaticTextPane(items[size_t(k)], ADMFont(kDialogFont),
                                                             ADMJustify(k == 3 ? 2 : 0), false, nullptr);
    m_boxItems[row] = items[0];
    // A row lacking its channel in one of the four colorations stays blank with a cleared box, and
    // m_fixed makes Notify ignore it.
    if (!RowHasChannels(row)) {
        if (items[0] != nullptr)
            m_boxes[row] = new CheckBoxPane(items[0], 0, nullptr);
        m_fixed[row] = 1;
        return;
    }
    NColorationItem& backup = *Channel(m_backup, row);
    NColorationItem& matched = *Channel(m_matched, row);
    const bool locked = (m_backup != nullptr && Locked(*m_backup)) || Locked(backup);
    // The mask has 32 bits, so the row is tested first: shifting by 32 or more would be undefined.
    // Later rows are judged by their colour name alone. A mask of 5 marks rows 0 and 2.
    const bool missing = !m_byColor && row < 32 && (m_notFound >> row & 1u) != 0;
    m_flags[row] = locked || MethodDisabled(backup) || missing ? 0 : 1;

    NString channelName;
    matched.GetString("ChannelName", channelName);
    SetItemTextUTF8(items[1], channelName.GetUtf8());
    std::string colorName = ColorName(matched);
    if (!m_byColor && (missing || colorName.empty())) {
        colorName = GetPluginString(m_plugin, kSyncNotFoundText);
        // Cleared again here because an empty colour name is only discovered now, after the flag
        // was first set.
        m_flags[row] = 0;
    }
    SetItemTextUTF8(items[2], colorName);
    // Only the first gradient colour of each channel is compared, the original as reference and
    // the match as sample.
    if (m_byColor)
        SetItemTextUTF8(items[3], ColorDifferenceText(backup.GetGradient().GetColorAt(0),
                                                      matched.GetGradient().GetColorAt(0), m_formula));
    // Has to follow the last change of the flag, as must the creation of the box, or the working
    // copy and the box would disagree with it.
    SetWorkingChannel(row);
    if (items[0] != nullptr)
        m_boxes[row] = new CheckBoxPane(items[0], m_flags[row], nullptr);
    // By colour, a row that is off only because of its method stays clickable; by name, a row that
    // starts off can never be switched on.
    const bool rowDisabled = !m_byColor && m_flags[row] == 0;
    m_fixed[row] = locked || rowDisabled ? 1 : 0;
    if (locked || rowDisabled)
        sADMItem.Enable(items[0], 0);
    if (rowDisabled)
        for (int32_t k = 1; k < Stride(); ++k)
            sADMItem.Enable(items[size_t(k)], 0);
}

int32_t ColorationsSyncDialog::Init()
{
    // Made before the rows, because RowHasChannels asks for a working channel and
    // SetWorkingChannel writes to it.
    if (m_backup != nullptr)
        m_working = std::make_unique<NColoration>(*m_backup);
    const GlobalsADMItem globals; // the panel colours and scale are read while held
    ApplyDialogLook(m_dialog,
                    m_byColor ? std::initializer_list<int32_t>{kDifferenceTemplate}
                              : std::initializer_list<int32_t>{},
                    SeparatorItem(), kDialogSeparatorColor);
    // The items are counted before any row is created, otherwise the rows would be included. Ten
    // items make 11 the first row id.
    int32_t walked = 0;
    for (wxControl* item = sADMDialog.GetItem(m_dialog, 1); item;
         item = sADMDialog.GetNextItem(m_dialog, item))
        ++walked;
    m_firstRow = walked + 1;

    const int32_t rowHeight = Scaled(kRowHeight);
    const int32_t offset = Scaled(kFirstRowOffset);
    // Only the box template is hidden here. The template items also supply each column's position,
    // and the rows begin a scaled 24 below them.
    if (wxControl* box = sADMDialog.GetItem(m_dialog, kBoxTemplate))
        sADMItem.Show(box, 0);
    std::array<_t_ADMRect, 4> cells{};
    const int32_t templates[4] = {kBoxTemplate, kChannelTemplate, kColorTemplate, kDifferenceTemplate};
    for (int32_t k = 0; k < Stride(); ++k) {
        if (wxControl* item = sADMDialog.GetItem(m_dialog, templates[k]))
            sADMItem.GetBoundsRect(item, &cells[size_t(k)]);
        // This offset is applied once, and MakeRow adds the row's own distance. At scale 1, row 3
        // lies 24 + 48 = 72 below its template.
        cells[size_t(k)] = Moved(cells[size_t(k)], offset);
    }
    // The cap protects the per-row arrays, which have kSyncRows elements.
    m_rows = m_matched != nullptr ? std::min(m_matched->GetItemCount(), kSyncRows) : 0;
    for (size_t row = 0; row < m_rows; ++row)
        MakeRow(row, cells, rowHeight);

    if (wxControl* show = sADMDialog.GetItem(m_dialog, kShow))
        m_showPane = new CheckBoxPane(show, 1, nullptr);
    // The starting flags are previewed at once, so the live coloration may change before the user
    // touches anything.
    ShowOnLive();

    _t_ADMRect bounds{};
    sADMDialog.GetBoundsRect(m_dialog, &bounds);
    bounds.bottom = bounds.top + DialogHeight(bounds.bottom - bounds.top, m_rows);
    SetDialogButtons(m_dialog, m_okPane, m_cancelPane);
    sADMDialog.SetBoundsRect(m_dialog, &bounds);
    RestoreDialogBounds(m_dialog, PositionKey());
    return BaseADMDialog::Init();
}

void ColorationsSyncDialog::Notify(jovADMNotifier* notifier)
{
    jovADMNotifierSuite2 notifiers;
    if (notifiers.IsNotifierType(notifier, kADMShowWindowNotifier)) {
        FocusItemSelected(m_dialog, FocusItem());
    } else if (notifiers.IsNotifierType(notifier, kADMUserChangedNotifier)) {
        wxControl* item = notifiers.GetItem(notifier);
        const int32_t id = item ? sADMItem.GetID(item) : 0;
        if (id == kOk) {
            // Nothing is copied on OK, because the live coloration already holds what is shown.
            sADMDialog.EndModal(m_dialog, kOk, 0);
        } else if (id == kCancel) {
            sADMDialog.EndModal(m_dialog, kCancel, 1);
        } else if (id == kShow) {
            // The state is flipped from the member and not read from the box, which works because
            // Init creates the box checked to agree with m_show.
            m_show = !m_show;
            ShowOnLive();
        } else if (m_firstRow > 0 && id >= m_firstRow) {
            // Integer division sends any id of a row to that row: with a first id of 11 and 3 ids
            // a row, id 18 gives 7 / 3 = 2. The test of m_firstRow keeps out changes reported
            // before Init has numbered the rows.
            const size_t row = static_cast<size_t>((id - m_firstRow) / Stride());
            // A disabled box never changes, whatever reports a change of it: locked
            // channels stay as they are.
            if (row < m_rows && !m_fixed[row] && RowHasChannels(row)) {
                m_flags[row] = m_flags[row] ? 0 : 1;
                SetWorkingChannel(row);
                if (m_boxItems[row] != nullptr)
                    sADMItem.SetBooleanValue(m_boxItems[row], m_flags[row]);
                // While "Show" is off the choice is kept in the working copy alone and appears
                // once it is switched on.
                if (m_show)
                    ShowOnLive();
            }
        }
    }
    BaseADMDialog::Notify(notifier);
}

void ColorationsSyncDialog::OnDestroy()
{
    // m_okPane is null until Init reaches the buttons, so a dialog that never got that far saves
    // no position. DeletePanes clears the pointer, so saving must come first.
    if (m_dialog && m_okPane)
        SaveDialogBounds(m_dialog, PositionKey());
    DeletePanes();
    m_working.reset();
}
