/*
 * Edits per-channel switches directly in the item tags of a set and broadcasts after each change,
 * so that listeners can follow while the dialog is open. Init takes a snapshot of the set and
 * builds the rows and the two flag arrays from the listed coloration. Notify turns a click into a
 * flag, writes the flags to the tags and broadcasts; cancelling copies the tags back from the
 * snapshot. The arrays hold 1 for on, whereas a set tag bit means off.
 */
#include "plugins/colorations/dialogs/ColorationEnableChannelsDialog.h"

#include "framework/colorfilters/ColorationItemColors.h"
#include "framework/host/module/ADMSuiteObjects.h"
#include "framework/host/module/GlobalDataController.h"
#include "framework/panes/CheckBoxPane.h"
#include "framework/panes/ColorPane.h"
#include "framework/panes/ColorSpec.h"
#include "framework/panes/DialogPlacement.h"
#include "framework/panes/GlobalsADMItem.h"
#include "framework/panes/PaneText.h"
#include "framework/panes/PanelDialogLook.h"
#include "framework/panes/PushButtonPane.h"
#include "framework/panes/StaticTextPane.h"
#include "libs/adm/jovADMNotifier.h"
#include "libs/adm/jovADMNotifierSuite2.h"
#include "libs/color/NColoration.h"
#include "libs/color/NColorationItem.h"
#include "libs/color/NColorations.h"
#include "plugins/colorations/dialogs/ColorationDialogLook.h"

#include <wx/dialog.h>

#include <algorithm>
#include <cstring>
#include <string>

namespace {

constexpr int32_t kRowHeight = 16;
constexpr int32_t kFirstRowOffset = 24;
constexpr int32_t kDialogFont = 2;

// Shared by all instances and not put back by "Cancel", which restores only item tags.
bool g_all = false;

_t_ADMRect Moved(_t_ADMRect r, int32_t dh, int32_t dv)
{
    r.left += dh;
    r.right += dh;
    r.top += dv;
    r.bottom += dv;
    return r;
}

// Tag bit for a position's flag: clear while the flag is on.
int32_t WithFlag(int32_t tag, int32_t bit, uint8_t on)
{
    // With tag 0x205 and bit 0x200, on gives 0x005 and off leaves 0x205.
    return on ? (tag & ~bit) : (tag | bit);
}

} // namespace

bool ColorationEnableChannelsDialog::AllFlag()
{
    return g_all;
}

void ColorationEnableChannelsDialog::SetAllFlag(bool on)
{
    g_all = on;
}

// Both pointers are borrowed and must outlive the dialog. Either may be null: without a set there
// is no snapshot and "All" reaches nothing, without a listed coloration there are no rows.
ColorationEnableChannelsDialog::ColorationEnableChannelsDialog(NColorations* set, NColoration* listed)
    : CBroadcaster(GetGlobalDataController()), m_set(set), m_listed(listed)
{
}

ColorationEnableChannelsDialog::~ColorationEnableChannelsDialog()
{
    DeletePanes();
}

void ColorationEnableChannelsDialog::DeletePanes()
{
    // Runs from OnDestroy and again from the destructor, so every pointer is reset to null to make
    // the second pass harmless. Unused rows hold null, which delete accepts.
    for (size_t i = 0; i < kEnableChannelsRows; ++i) {
        delete m_chips[i];
        delete m_names[i];
        delete m_colorationBoxes[i];
        delete m_sampleBoxes[i];
        m_chips[i] = nullptr;
        m_names[i] = nullptr;
        m_colorationBoxes[i] = m_sampleBoxes[i] = nullptr;
    }
    delete m_okPane;
    delete m_cancelPane;
    delete m_allPane;
    m_okPane = m_cancelPane = nullptr;
    m_allPane = nullptr;
}

void ColorationEnableChannelsDialog::MakeRow(size_t row, const std::array<_t_ADMRect, 4>& cells)
{
    // Each row takes four consecutive ids. With m_firstRow 11, row 2 gets 19 to 22 and sits 32
    // below row 0. Notify reverses this numbering, so both must change together.
    const int32_t first = m_firstRow + static_cast<int32_t>(4 * row);
    const int32_t down = static_cast<int32_t>(row) * kRowHeight;
    std::array<wxControl*, 4> items{};
    const char* types[4] = {"ADM Text Static Type", "ADM Text Static Type", "ADM Text Check Box Type",
                            "ADM Text Check Box Type"};
    for (int32_t k = 0; k < 4; ++k) {
        const _t_ADMRect r = Moved(cells[size_t(k)], 0, down);
        items[size_t(k)] = sADMDialog.CreateItem(m_dialog, first + k, types[k], &r, nullptr, nullptr, 0);
        StyleDialogItem(items[size_t(k)]);
    }
    NColorationItem* item =
        row < m_listed->GetItemCount() ? m_listed->GetItemAt(static_cast<int32_t>(row)) : nullptr;
    if (items[0]) {
        m_chips[row] = new ColorPane(items[0], nullptr);
        if (item) {
            uint8_t bytes[4] = {};
            int16_t mode = 0;
            std::string profile;
            bool inks = false;
            GetColorationItemColorBytes(m_listed, *item, bytes, mode, profile, inks, true);
            ColorSpec spec;
            spec.kind = kColorSpecBytes;
            // The spec points at a buffer local to this block, valid only until the block ends.
            spec.data = bytes;
            spec.space = mode;
            std::strncpy(spec.profileName, profile.c_str(), sizeof spec.profileName - 1);
            m_chips[row]->ListenToMessage(kPaneColorMessage, &spec);
        }
        // The chip only displays a colour, so it is disabled.
        sADMItem.Enable(items[0], 0);
    }
    if (items[1]) {
        m_names[row] = new StaticTextPane(items[1], ADMFont(kDialogFont), ADMJustify(0), false, nullptr);
        if (item) {
            NString name;
            item->GetString("ChannelName", name);
            SetItemTextUTF8(items[1], name.GetUtf8());
        }
    }
    // A tag of 0x200 gives coloration flag 1 and sample flag 0. The flags are filled even when a
    // check box could not be created, because ApplyFlags writes them for every row.
    const int32_t tag = item ? item->GetUserTag() : 0;
    m_colorationFlags[row] = (tag & kColorationDisabledBit) ? 0 : 1;
    m_sampleFlags[row] = (tag & kSampleDisabledBit) ? 0 : 1;
    if (items[2])
        m_colorationBoxes[row] = new CheckBoxPane(items[2], m_colorationFlags[row], nullptr);
    if (items[3])
        m_sampleBoxes[row] = new CheckBoxPane(items[3], m_sampleFlags[row], nullptr);
}

int32_t ColorationEnableChannelsDialog::Init()
{
    // Must come before ApplyFlagsToAll below, which may already change tags; a later snapshot
    // would make "Cancel" restore the changed ones.
    if (m_set)
        m_snapshot = std::make_unique<NColorations>(*m_set);
    const GlobalsADMItem globals; // the panel colours and scale are read while held
    ApplyDialogLook(m_dialog, {}, kSeparator, kDialogSeparatorColor);
    _t_ADMRect bounds{};
    sADMDialog.GetBoundsRect(m_dialog, &bounds);
    // The resource already has room for one row, and the loop below adds 16 for each: four rows
    // make the dialog 48 taller.
    bounds.bottom -= kRowHeight;
    // Counted before any row is created. Ten resource items give a first row id of 11, which
    // relies on the resource numbering its items from 1 without gaps.
    int32_t walked = 0;
    for (wxControl* item = sADMDialog.GetItem(m_dialog, 1); item;
         item = sADMDialog.GetNextItem(m_dialog, item))
        ++walked;
    m_firstRow = walked + 1;

    // The chip template serves only as a pattern for position and size; the other three templates
    // stay visible as headers.
    if (wxControl* chip = sADMDialog.GetItem(m_dialog, kChipTemplate))
        sADMItem.Show(chip, 0);
    std::array<_t_ADMRect, 4> cells{};
    const int32_t templates[4] = {kChipTemplate, kNameTemplate, kColorationTemplate, kSamplesTemplate};
    for (size_t k = 0; k < 4; ++k) {
        if (wxControl* item = sADMDialog.GetItem(m_dialog, templates[k]))
            sADMItem.GetBoundsRect(item, &cells[k]);
        cells[k] = Moved(cells[k], 0, kFirstRowOffset);
        if (k >= 2) {
            // A check box sits under the middle of its header, as wide as the header.
            const int32_t width = cells[k].right - cells[k].left;
            // A header 60 wide moves its boxes 24 to the right.
            cells[k] = Moved(cells[k], width / 2 - 6, 0);
        }
    }
    // The cap keeps row indexes inside the fixed-size arrays.
    m_rows = m_listed ? std::min(m_listed->GetItemCount(), kEnableChannelsRows) : 0;
    for (size_t row = 0; row < m_rows; ++row) {
        MakeRow(row, cells);
        bounds.bottom += kRowHeight;
    }

    if (wxControl* all = sADMDialog.GetItem(m_dialog, kAll))
        m_allPane = new CheckBoxPane(all, g_all ? 1 : 0, nullptr);
    // Needs the rows built first, since ApplyFlags reads m_rows and the flag arrays. Nothing is
    // broadcast at this point.
    if (g_all)
        ApplyFlagsToAll();
    SetDialogButtons(m_dialog, m_okPane, m_cancelPane);
    sADMDialog.SetBoundsRect(m_dialog, &bounds);
    RestoreDialogBounds(m_dialog, kEnableChannelsPositionKey);
    return BaseADMDialog::Init();
}

void ColorationEnableChannelsDialog::ApplyFlags(NColoration& coloration)
{
    // With four rows listed, a coloration of six items keeps its last two tags, and one of three
    // items uses only the first three flags.
    const size_t count = std::min(coloration.GetItemCount(), m_rows);
    for (size_t i = 0; i < count; ++i) {
        NColorationItem* item = coloration.GetItemAt(static_cast<int32_t>(i));
        int32_t tag = WithFlag(item->GetUserTag(), kColorationDisabledBit, m_colorationFlags[i]);
        item->SetUserTag(WithFlag(tag, kSampleDisabledBit, m_sampleFlags[i]));
    }
}

void ColorationEnableChannelsDialog::ApplyFlagsToAll()
{
    if (!m_set)
        return;
    for (auto it = m_set->ColorationsBegin(); it != m_set->ColorationsEnd(); ++it)
        ApplyFlags(**it);
}

void ColorationEnableChannelsDialog::RestoreItemTags()
{
    if (!m_set || !m_snapshot)
        return;
    // Colorations and items are matched by index, so the set must keep its order while the dialog
    // is open. Copying only the tags leaves the objects in place and m_listed valid.
    const size_t count = std::min(m_set->GetColorationCount(), m_snapshot->GetColorationCount());
    for (size_t i = 0; i < count; ++i) {
        NColoration* now = m_set->GetColorationAt(static_cast<int32_t>(i));
        NColoration* before = m_snapshot->GetColorationAt(static_cast<int32_t>(i));
        const size_t items = std::min(now->GetItemCount(), before->GetItemCount());
        for (size_t j = 0; j < items; ++j)
            now->GetItemAt(static_cast<int32_t>(j))
                ->SetUserTag(before->GetItemAt(static_cast<int32_t>(j))->GetUserTag());
    }
}

void ColorationEnableChannelsDialog::ApplyAndTell()
{
    if (g_all)
        ApplyFlagsToAll();
    else if (m_listed)
        ApplyFlags(*m_listed);
    // Sent once, after all tags are written, so listeners read the finished state.
    BroadcastMessage(kChannelsChangedMessage, nullptr);
}

void ColorationEnableChannelsDialog::Notify(jovADMNotifier* notifier)
{
    jovADMNotifierSuite2 notifiers;
    if (notifiers.IsNotifierType(notifier, kADMShowWindowNotifier)) {
        FocusItemSelected(m_dialog, kFocusHolder);
    } else if (notifiers.IsNotifierType(notifier, kADMUserChangedNotifier)) {
        wxControl* item = notifiers.GetItem(notifier);
        const int32_t id = item ? sADMItem.GetID(item) : 0;
        if (id == kOk) {
            // The tags already hold the user's choices, so there is nothing left to apply.
            sADMDialog.EndModal(m_dialog, kOk, 0);
        } else if (id == kCancel) {
            // The tags go back before the broadcast, so listeners see the restored state.
            RestoreItemTags();
            BroadcastMessage(kChannelsChangedMessage, nullptr);
            sADMDialog.EndModal(m_dialog, kCancel, 1);
        } else if (id == kAll) {
            g_all = sADMItem.GetBooleanValue(item) != 0;
            if (g_all) {
                ApplyFlagsToAll();
            } else {
                // Every coloration returns to its opening state, then the listed one gets the
                // current boxes again, which may have changed since.
                RestoreItemTags();
                if (m_listed)
                    ApplyFlags(*m_listed);
            }
            BroadcastMessage(kChannelsChangedMessage, nullptr);
        } else if (id >= m_firstRow && m_firstRow > 0) {
            // With m_firstRow 11, id 21 gives k 10: row 2, remainder 2, its coloration box.
            // Remainders 0 and 1 are the chip and the name and are ignored.
            const size_t k = static_cast<size_t>(id - m_firstRow);
            const size_t row = k / 4;
            if (row < m_rows && (k % 4 == 2 || k % 4 == 3)) {
                uint8_t& flag = k % 4 == 2 ? m_colorationFlags[row] : m_sampleFlags[row];
                // The flag is flipped, not read from the box, so it has to start equal to the box,
                // as MakeRow arranges.
                flag = flag ? 0 : 1;
                ApplyAndTell();
            }
        }
    }
    BaseADMDialog::Notify(notifier);
}

void ColorationEnableChannelsDialog::OnDestroy()
{
    // The OK pane exists only once Init has reached the buttons, so a dialog that never got that
    // far saves no bounds. DeletePanes clears the pointer and must come after.
    if (m_dialog && m_okPane)
        SaveDialogBounds(m_dialog, kEnableChannelsPositionKey);
    DeletePanes();
    m_snapshot.reset();
}
