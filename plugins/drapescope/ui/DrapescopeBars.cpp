/*
 * Reacts to the buttons and keys of the 3D preview's main dialog, and supplies a few size and text
 * rules for it. A click and a key command meet in the same method, OpenPreferences for one button
 * and Broadcast for the other, and unhandled keys go on to CCommander. One flag, set by the panel
 * messages the menu button hears, decides whether its panel entries and their keys work. The
 * density change works on copies of the panel's grids and writes back only when both have
 * succeeded, while the information dialog leaves its answer in doNotShow for ShowInfoOnce to
 * store.
 */
#include "plugins/drapescope/ui/DrapescopeBars.h"

#include "framework/cms/CStPrefFileXML.h"
#include "framework/host/module/ADMSuiteObjects.h"
#include "framework/host/module/GlobalDataController.h"
#include "framework/panes/CheckBoxPane.h"
#include "framework/panes/GlobalsADMItem.h"
#include "framework/panes/PanelDialogLook.h"
#include "framework/panes/PopupFunctions.h"
#include "framework/panes/PushButtonPane.h"
#include "libs/adm/jovADMEntry.h"
#include "libs/adm/jovADMList.h"
#include "libs/adm/jovADMNotifier.h"
#include "libs/adm/jovADMNotifierSuite2.h"
#include "libs/geometric/CDrapescopePanel.h"
#include "libs/geometric/CFGridSelection.h"
#include "plugins/drapescope/CPILayerDrapescope.h"
#include "plugins/drapescope/ui/DrapescopePreferencesDialog.h"

#include <cstdio>

namespace {

bool Apply(CFGridSelection& grid, int32_t message)
{
    using namespace drapescope_density;
    switch (message) {
    case kDoubleColumns:
        return grid.InsertColumns();
    case kHalveColumns:
        return grid.RemoveAlternateColumns();
    case kDoubleRows:
        return grid.InsertRows();
    case kHalveRows:
        return grid.RemoveAlternateRows();
    default:
        return false;
    }
}

constexpr uint32_t kControlKey = 64;
constexpr uint32_t kPanelFrameColor = 11;

} // namespace

bool ChangeGridDensity(CDrapescopePanel& panel, int32_t message)
{
    // Both grids are changed on copies first: a model grid that took the change while the
    // texture grid refused it would leave the panel half changed with no undo for it.
    CFGridSelection model(panel.GetModelGrid());
    CFGridSelection texture(panel.GetTextureGrid());
    if (!Apply(model, message) || !Apply(texture, message))
        return false;
    // The state is saved after both copies took the change and before either is assigned: a
    // refusal adds no undo step, and the saved state still holds the old grids. A failed save also
    // stops here, since the change could not be undone.
    if (panel.SaveUndoState() != 0)
        return false;
    panel.AssignModelGrid(model);
    panel.AssignTextureGrid(texture);
    return true;
}

// plugin and file are stored as plain pointers and used at each opening, so both must outlive the
// pane.
DrapescopePrefBtnPane::DrapescopePrefBtnPane(wxControl* item, SPPlugin* plugin, CStPrefFileXML* file,
                                             double resolution, int32_t normalPicture, int32_t pressedPicture,
                                             int32_t disabledPicture)
    : PicturePushButtonPane(item, normalPicture, pressedPicture, disabledPicture, nullptr, true, true),
      CCommander(GetGlobalDataController()), m_plugin(plugin), m_file(file), m_resolution(resolution)
{
}

bool DrapescopePrefBtnPane::OpenPreferences()
{
    DrapescopePreferencesDialog dialog(m_file);
    dialog.resolution = m_resolution;
    if (!RunDrapescopePreferences(m_plugin, dialog))
        return false;
    // Listening off while the pane tells its own listeners.
    const bool was = listening;
    listening = false;
    BroadcastDrapescopePreferences(dialog, *this);
    listening = was;
    return true;
}

void DrapescopePrefBtnPane::Broadcast()
{
    OpenPreferences();
}

bool DrapescopePrefBtnPane::ObeyCommand(uint32_t command, void* parameter)
{
    const uint32_t key = command >> 16;
    if ((key == 'K' || key == 'k') && (command & 0xFFFF) == kControlKey) {
        // The key counts as handled even when the dialog is cancelled, so the result is ignored
        // and the command goes no further.
        OpenPreferences();
        return true;
    }
    return CCommander::ObeyCommand(command, parameter);
}

DrapescopeNewBtnPane::DrapescopeNewBtnPane(wxControl* item, int32_t normalPicture, int32_t pressedPicture,
                                           int32_t disabledPicture)
    : PictureMenuButtonPane(item, normalPicture, pressedPicture, disabledPicture, nullptr, true, true),
      CCommander(GetGlobalDataController())
{
    ClearPopupEntries(m_item);
    InsertPopupEntryFromResource(m_item, 16020, 0, nullptr, 0);
    InsertPopupEntryFromResource(m_item, 16021, 1, nullptr, 0);
    InsertPopupEntryFromResource(m_item, 16024, 2, nullptr, 0);
    // The separator takes position 3 itself, which is why the entries after it are 4 and 5, the
    // numbers that Broadcast and NewMenuEntryForKey use.
    InsertPopupSeparator(m_item, 3);
    InsertPopupEntryFromResource(m_item, 16022, 4, nullptr, 0);
    InsertPopupEntryFromResource(m_item, 16023, 5, nullptr, 0);
    EnablePanelEntries(false);
}

void DrapescopeNewBtnPane::EnablePanelEntries(bool enable)
{
    // The flag is set even when the item has no list, because the keys in ObeyCommand depend on it
    // as well as the menu.
    m_panelSelected = enable;
    if (jovADMList* list = sADMItem.GetList(m_item))
        for (const int32_t index : {1, 2})
            if (jovADMEntry* entry = list->IndexEntry(index))
                entry->Enable(enable ? 1 : 0);
}

void DrapescopeNewBtnPane::ListenToMessage(int32_t message, void* parameter)
{
    if (message == drapescope_messages::kCurrentPanel)
        EnablePanelEntries(parameter != nullptr);
    else if (message == drapescope_messages::kPanelDeleted)
        EnablePanelEntries(false);
    else
        PictureMenuButtonPane::ListenToMessage(message, parameter);
}

void DrapescopeNewBtnPane::Broadcast(int32_t index)
{
    // The listeners get the address of this local number, valid only during the call; one that
    // needs it later must copy it.
    BroadcastQuietly(kChosen, &index);
}

bool DrapescopeNewBtnPane::ObeyCommand(uint32_t command, void* parameter)
{
    const int32_t entry = NewMenuEntryForKey(command, m_panelSelected);
    // A key for an entry that is off also gives -1, so it is passed on rather than swallowed.
    if (entry < 0)
        return CCommander::ObeyCommand(command, parameter);
    Broadcast(entry);
    return true;
}

int32_t NewMenuEntryForKey(uint32_t command, bool panelSelected)
{
    constexpr uint32_t kAlt = 128;
    constexpr uint32_t kBackspace = 8, kDelete = 127;
    const uint32_t key = command >> 16;
    const uint32_t modifiers = command & 0xFFFF;
    // Only Alt is ruled out here, so Control+Delete gives 2 as well; the keys below need Control
    // exactly, and Control with a further modifier gives -1.
    if ((key == kBackspace || key == kDelete) && !(modifiers & kAlt))
        return panelSelected ? 2 : -1;
    if (modifiers != kControlKey)
        return -1;
    switch (key) {
    case 'D':
    case 'd':
        return panelSelected ? 1 : -1;
    case 'L':
    case 'l':
        return 4;
    case 'N':
    case 'n':
        return 0;
    case 'S':
    case 's':
        return 5;
    default:
        return -1;
    }
}

int32_t TexturePreviewSize(int32_t proposed, int32_t maximum)
{
    // Rounding comes first and the cap is not rounded again: 515 gives 500, and with a maximum of
    // 490 the result is 490. The lower limit is tested last, so 259 becomes 240 and then 0.
    int32_t size = proposed < 0 ? 0 : proposed / 20 * 20;
    if (maximum > 0 && size > maximum)
        size = maximum;
    return size < 250 ? 0 : size;
}

std::string DecimalText(double value)
{
    char text[64] = {};
    std::snprintf(text, sizeof text, "%.3f", value);
    std::string number = text;
    // The print has three decimals, so the loop stops at the point at the latest: 12.500 becomes
    // 12.5, while 100.000 keeps its whole part and loses the point next.
    while (!number.empty() && number.back() == '0')
        number.pop_back();
    if (!number.empty() && number.back() == '.')
        number.pop_back();
    // A small negative value rounds to -0.000 and has been cut to -0 by now, so -0.0004 reads 0.
    if (number == "-0")
        number = "0";
    return number;
}

namespace {

std::string Length(double value, const std::string& unit)
{
    return DecimalText(value) + " " + unit;
}

} // namespace

std::string RuleInformationText(const std::string& measuredLabel, double measured,
                                const std::string& measuredUnit, const std::string& realLabel, double real,
                                const std::string& realUnit)
{
    const bool none = measured == 0;
    return measuredLabel + " " + (none ? std::string(" -- ") : Length(measured, measuredUnit)) + "    " +
           realLabel + " " + (none ? std::string(" -- ") : Length(real, realUnit));
}

DrapescopeMessageInfoDialog::~DrapescopeMessageInfoDialog()
{
    DeletePanes();
}

// Runs from OnDestroy and again from the destructor; the pointers are cleared so that the second
// call deletes nothing twice.
void DrapescopeMessageInfoDialog::DeletePanes()
{
    delete m_continue;
    delete m_check;
    m_continue = nullptr;
    m_check = nullptr;
}

int32_t DrapescopeMessageInfoDialog::Init()
{
    const GlobalsADMItem globals;
    StyleDialogItems(m_dialog);
    if (wxControl* line = sADMDialog.GetItem(m_dialog, kLine))
        sADMItem.SetItemBackgroundColour(line, *GetPanelColor(kPanelFrameColor));
    if (wxControl* check = sADMDialog.GetItem(m_dialog, kDoNotShow))
        m_check = new CheckBoxPane(check, 0, nullptr);
    if (wxControl* ok = sADMDialog.GetItem(m_dialog, kContinue))
        m_continue = new PushButtonPane(ok, nullptr);
    sADMDialog.SetDefaultItemID(m_dialog, kContinue);
    SetPanelBackground(m_dialog);
    return BaseADMDialog::Init();
}

void DrapescopeMessageInfoDialog::Notify(jovADMNotifier* notifier)
{
    jovADMNotifierSuite2 notifiers;
    wxControl* item = notifiers.GetItem(notifier);
    if (item && notifiers.IsNotifierType(notifier, kADMUserChangedNotifier)) {
        const int32_t id = sADMItem.GetID(item);
        if (id == kContinue)
            sADMDialog.EndModal(m_dialog, kContinue, 0);
        else if (id == kDoNotShow)
            doNotShow = sADMItem.GetBooleanValue(item) != 0;
    }
    BaseADMDialog::Notify(notifier);
}

void DrapescopeMessageInfoDialog::OnDestroy()
{
    DeletePanes();
}

void ShowInfoOnce(SPPlugin* plugin, int32_t dialogID, const char* key)
{
    bool shown = false;
    // A key that cannot be read counts as not yet dismissed, so the dialog appears.
    if (PrefGetBool(key, &shown) && shown)
        return;
    DrapescopeMessageInfoDialog dialog;
    dialog.Modal(plugin, nullptr, dialogID, 0, 0, nullptr);
    if (dialog.doNotShow)
        PrefSetBool(key, true);
}
