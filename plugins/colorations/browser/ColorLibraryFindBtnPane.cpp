/*
 * Builds the popup menu of the search bar's field button and keeps its check marks, the chosen
 * field name and the all-libraries mode in step. Messages from the search group bring in record
 * sets, from which the menu is built anew: StartMenu first, then AppendField for the fields, then
 * CheckCurrent. A user's choice runs from Notify to Choose, which either flips the mode or sets
 * the field and then broadcasts the result. m_entryFields mirrors the menu entry for entry, so an
 * entry's index leads straight to its field.
 */
#include "plugins/colorations/browser/ColorLibraryFindBtnPane.h"

#include "framework/host/module/ADMSuiteObjects.h"
#include "framework/panes/PaneText.h"
#include "framework/panes/PopupFunctions.h"
#include "libs/adm/jovADMBasicSuite4.h"
#include "libs/adm/jovADMEntrySuite.h"
#include "libs/adm/jovADMListSuite.h"
#include "platform/base/Utf.h"
#include "plugins/colorations/browser/ColorLibraryMenus.h"
#include "plugins/colorations/browser/ColorLibrarySearchFields.h"
#include "plugins/colorations/browser/ColorLibrarySearchGroup.h"
#include "plugins/colorations/library/CVDBMarked.h"
#include "plugins/colorations/library/LibraryTransfer.h"

#include <algorithm>

namespace {

// The base names of the table's fields that are not system fields, in table order.
std::vector<std::string> UserFieldNames(const CVDBMarked* records)
{
    std::vector<std::string> names;
    for (LibraryUserField& field : LibraryUserFields(records ? records->GetColorTable() : VDBTableRef()))
        names.push_back(std::move(field.name));
    return names;
}

} // namespace

ColorLibraryFindBtnPane::ColorLibraryFindBtnPane(wxControl* item, int32_t normalPicture,
                                                 int32_t pressedPicture, int32_t disabledPicture)
    : PictureMenuButtonPane(item, normalPicture, pressedPicture, disabledPicture, nullptr, true, false),
      m_singlePictures{normalPicture, pressedPicture, disabledPicture}
{
    const int32_t m =
        GetPanelBrightness() == 2 || GetPanelBrightness() == 3 ? kDarkAllPictures : kAllPictures;
    // The three pictures have consecutive numbers around m: 17124 to 17126 for panel brightness 2
    // and 3, otherwise 16124 to 16126.
    m_allPictures = {m - 1, m, m + 1};
    // Entry 0 must exist from the start, because EntryOf searches from the second element of
    // m_entryFields and so needs at least one.
    StartMenu();
}

ColorLibraryFindBtnPane::~ColorLibraryFindBtnPane() = default;

int32_t ColorLibraryFindBtnPane::Init()
{
    CheckCurrent();
    return PictureMenuButtonPane::Init();
}

void ColorLibraryFindBtnPane::StartMenu()
{
    ClearPopupEntries(m_item);
    const std::string all = GetPluginString(sADMItem.GetPluginRef(m_item), kAllLibrariesText);
    AppendPopupEntryText(m_item, all.c_str(), -1, nullptr, 0);
    m_entryFields.assign(1, std::string());
    m_displayToField.clear();
}

void ColorLibraryFindBtnPane::AppendField(const std::string& name)
{
    // The separator comes with the first field and takes a slot of its own in m_entryFields. With
    // the fields Name and Code the slots are empty, empty, Name, Code, so Code is entry 3.
    if (m_entryFields.size() == 1) {
        InsertPopupSeparator(m_item, -1);
        m_entryFields.emplace_back();
    }
    const std::string shown = TranslatedFieldName(name);
    AppendPopupEntryText(m_item, shown.c_str(), -1, nullptr, 0);
    m_entryFields.push_back(name);
    m_displayToField[shown] = name;
}

void ColorLibraryFindBtnPane::CheckEntry(int32_t entry, bool on)
{
    jovADMList* list = sADMItem.GetList(m_item);
    // A negative entry, which EntryOf gives for an unknown field, changes nothing, nor does a
    // missing list or entry, so callers need not test first.
    if (jovADMEntry* found = list && entry >= 0 ? jovADMListSuite().IndexEntry(list, entry) : nullptr)
        jovADMEntrySuite().Check(found, on ? 1 : 0);
}

int32_t ColorLibraryFindBtnPane::EntryOf(const std::string& field) const
{
    // An empty name has to leave here: the separator's slot is empty too and would be found as
    // entry 1.
    if (field.empty())
        return -1;
    const auto found = std::find(m_entryFields.begin() + 1, m_entryFields.end(), field);
    return found == m_entryFields.end() ? -1 : int32_t(found - m_entryFields.begin());
}

void ColorLibraryFindBtnPane::CheckCurrent()
{
    CheckEntry(EntryOf(m_fieldName), true);
    CheckEntry(0, m_searchAll != 0);
}

void ColorLibraryFindBtnPane::BuildFieldMenu(const CVDBMarked* records)
{
    StartMenu();
    for (const std::string& name : UserFieldNames(records)) {
        AppendField(name);
        // Name becomes the choice only while there is none, and no message is sent for it.
        if (m_fieldName.empty() && name == "Name")
            m_fieldName = name;
    }
    CheckCurrent();
}

// Collects the names of all the libraries in one work list, with Gradient entered as Color, then
// tests the first name against each library and removes all its copies. The sets {Name, Color} and
// {Name, Gradient, Code} give Name and Color; Code is dropped. An empty list leaves just entry 0.
void ColorLibraryFindBtnPane::BuildCommonFieldMenu(const std::vector<CVDBMarked*>& records)
{
    StartMenu();
    std::vector<std::vector<std::string>> fields;
    std::vector<std::string> work;
    for (const CVDBMarked* library : records) {
        fields.push_back(UserFieldNames(library));
        for (const std::string& name : fields.back())
            work.push_back(name == "Gradient" ? "Color" : name);
    }
    while (!work.empty()) {
        // This is a copy because the erase below removes the element it was read from.
        const std::string name = work.front();
        bool everywhere = true;
        for (const std::vector<std::string>& names : fields) {
            const bool has =
                std::find(names.begin(), names.end(), name) != names.end() ||
                (name == "Color" && std::find(names.begin(), names.end(), "Gradient") != names.end());
            if (has && name == "Name" && m_fieldName.empty())
                m_fieldName = name;
            everywhere = everywhere && has;
        }
        if (everywhere)
            AppendField(name);
        work.erase(std::remove(work.begin(), work.end(), name), work.end());
    }
    CheckCurrent();
}

void ColorLibraryFindBtnPane::ClearField()
{
    m_fieldName.clear();
    BuildFieldMenu(nullptr);
}

void ColorLibraryFindBtnPane::SetField(const char* name)
{
    // The old check goes before m_fieldName changes, since the entry is looked up by that name.
    // Nothing is broadcast here, so a field applied by message is not sent back.
    CheckEntry(EntryOf(m_fieldName), false);
    m_fieldName = colorlib::CutUtf8(name ? name : "", 255);
    CheckEntry(EntryOf(m_fieldName), true);
}

void ColorLibraryFindBtnPane::SetSearchAll(bool on)
{
    m_searchAll = on ? 1 : 0;
    const std::array<int32_t, 3>& pictures = on ? m_allPictures : m_singlePictures;
    m_normalPicture = pictures[0];
    m_pressedPicture = pictures[1];
    m_disabledPicture = pictures[2];
    sADMItem.Invalidate(m_item);
}

void ColorLibraryFindBtnPane::MenuChosen()
{
    // Listeners get a pointer into m_fieldName, which holds only until that string changes.
    BroadcastQuietly(ColorLibrarySearchGroup::kFieldChosen, m_fieldName.data());
}

void ColorLibraryFindBtnPane::Choose(int32_t entry)
{
    if (entry == 0) {
        SetSearchAll(m_searchAll == 0);
        CheckEntry(0, m_searchAll != 0);
        // Heard with the button listening: the bar answers with the libraries' list, from
        // which the menu is built again.
        uint8_t mode = m_searchAll;
        BroadcastMessage(ColorLibrarySearchGroup::kModeSwitched, &mode);
        return;
    }
    // Separators have an empty name and are ignored like an index out of range.
    if (entry < 0 || size_t(entry) >= m_entryFields.size() || m_entryFields[size_t(entry)].empty())
        return;
    const std::string& field = m_entryFields[size_t(entry)];
    if (field == m_fieldName)
        return;
    SetField(field.c_str());
    MenuChosen();
}

void ColorLibraryFindBtnPane::Notify(jovADMNotifier* notifier)
{
    int32_t index = 0;
    if (GetChosenEntry(notifier, index)) {
        Choose(index);
        return;
    }
    PictureMenuButtonPane::Notify(notifier);
}

void ColorLibraryFindBtnPane::ListenToMessage(int32_t message, void* parameter)
{
    switch (message) {
    case ColorLibrarySearchGroup::kApplyField:
        SetField(static_cast<const char*>(parameter));
        return;
    case ColorLibrarySearchGroup::kCurrentLibrary: {
        auto* records = static_cast<CVDBMarked*>(parameter);
        // In this mode even a single library goes through the common builder, so that its Gradient
        // field is still listed as Color.
        if (m_searchAll)
            BuildCommonFieldMenu(records ? std::vector<CVDBMarked*>{records} : std::vector<CVDBMarked*>{});
        else
            BuildFieldMenu(records);
        return;
    }
    case ColorLibrarySearchGroup::kLibrariesInAll: {
        const auto* list = static_cast<const ColorLibrarySearchGroup::RecordSets*>(parameter);
        if (!list)
            BuildFieldMenu(nullptr);
        else if (m_searchAll)
            BuildCommonFieldMenu(*list);
        else
            BuildFieldMenu(list->empty() ? nullptr : list->front());
        return;
    }
    default:
        PictureMenuButtonPane::ListenToMessage(message, parameter);
        return;
    }
}

std::vector<std::string> ColorLibraryFindBtnPane::MenuTexts() const
{
    return MenuEntryTexts(m_item);
}

std::vector<bool> ColorLibraryFindBtnPane::MenuChecks() const
{
    return MenuEntryStates(m_item, true);
}
