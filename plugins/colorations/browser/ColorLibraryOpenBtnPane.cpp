/*
 * Fills a picture button's popup with library commands, enables those that fit the library shown,
 * and turns a chosen entry into a message for the listeners. The constructor builds the entries
 * once; Init and each kShowRecord message then set their states from m_viewData. A choice comes in
 * through Broadcast, goes to MenuChosen, asks for a file in Choose where the command needs one,
 * and leaves through Send. Entries are addressed by position, so the order in which BuildMenu adds
 * them must stay in step with the Entry values.
 */
#include "plugins/colorations/browser/ColorLibraryOpenBtnPane.h"

#include "framework/host/module/ADMSuiteObjects.h"
#include "framework/panes/PaneText.h"
#include "framework/panes/PopupFunctions.h"
#include "libs/adm/jovADMBasicSuite4.h"
#include "libs/adm/jovADMEntrySuite.h"
#include "libs/adm/jovADMListSuite.h"
#include "libs/utilities/gui/FileDialogs.h"
#include "platform/base/Utf.h"
#include "plugins/colorations/browser/CColorLibraryViewData.h"
#include "plugins/colorations/browser/ColorLibraryMenus.h"
#include "plugins/colorations/browser/ColorLibraryTextRules.h"
#include "plugins/colorations/core/ColorationsPrefKeys.h"
#include "plugins/colorations/core/ColorationsPrefs.h"
#include "plugins/colorations/core/ColorationsProcessSettings.h"

#include <cstdio>
#include <filesystem>
#include <wx/dialog.h>

namespace {

// A 0 stands for a separator, and separators take up a position too: they sit at 2 and 5, which is
// why kCopy is 3 and kClose is 6. The optional refresh entry follows a further separator at 7 and
// so becomes 8.
constexpr int32_t kTexts[] = {16030, 16031, 0, 16032, 16033, 0, 16034};
constexpr int32_t kTemplateTitle = 16017, kCopyWord = 16060, kRefreshText = 16035;
constexpr int32_t kNewMessage = 17200, kOpenMessage = 17201, kCopyMessage = 17203, kCloneMessage = 17204,
                  kCloseMessage = 17205, kRefreshMessage = 17206;

// snprintf cuts a text that is too long for its field and still ends it with a null.
FileDialogFilter Filter(const char* description, const char* extension)
{
    FileDialogFilter filter{};
    std::snprintf(filter.description, sizeof filter.description, "%s", description);
    std::snprintf(filter.extension, sizeof filter.extension, "%s", extension);
    return filter;
}

// BuildMenu calls this only after WebServiceConnected has found the same key.
std::string AppDescription()
{
    NString value;
    ColorationsProcessSettings::Module().ServerInfo().Get(NString("appDescription"), value);
    return value.GetUtf8();
}

} // namespace

// m_plugin has to be set before BuildMenu runs, because the entry texts are read from its
// resources.
ColorLibraryOpenBtnPane::ColorLibraryOpenBtnPane(wxControl* item, int32_t normalPicture,
                                                 int32_t pressedPicture, int32_t disabledPicture,
                                                 SPPlugin* plugin)
    : PictureMenuButtonPane(item, normalPicture, pressedPicture, disabledPicture, nullptr, true, false),
      m_plugin(plugin)
{
    BuildMenu();
}

ColorLibraryOpenBtnPane::~ColorLibraryOpenBtnPane() = default;

// Only the presence of the key counts; the text read here is dropped.
bool ColorLibraryOpenBtnPane::WebServiceConnected()
{
    NString value;
    return ColorationsProcessSettings::Module().ServerInfo().Get(NString("appDescription"), value);
}

void ColorLibraryOpenBtnPane::BuildMenu()
{
    // Old entries go first, since the positions would no longer match Entry if new ones were added
    // behind them.
    ClearPopupEntries(m_item);
    for (int32_t text : kTexts) {
        if (text == 0)
            InsertPopupSeparator(m_item, -1);
        else
            AppendPopupEntryText(m_item, GetPluginString(m_plugin, text).c_str(), -1, nullptr, 0);
    }
    // The answer is kept because it decides whether the refresh entry exists at all. UpdateEntries
    // and MenuChosen test the member, so they don't address an entry that was not added.
    m_webService = WebServiceConnected();
    if (m_webService) {
        InsertPopupSeparator(m_item, -1);
        const std::string text = GetPluginString(m_plugin, kRefreshText) + " " + AppDescription();
        AppendPopupEntryText(m_item, text.c_str(), -1, nullptr, 0);
    }
}

ItemPane* ColorLibraryOpenBtnPane::Clone()
{
    auto* pane = new ColorLibraryOpenBtnPane(CloneADMItem(), m_normalPicture, m_pressedPicture,
                                             m_disabledPicture, m_plugin);
    pane->CopyValues(this);
    // The constructor has already built the clone's menu; the chooser is passed on by hand. The
    // clone has no library until it hears kShowRecord itself.
    pane->m_chooser = m_chooser;
    return pane;
}

int32_t ColorLibraryOpenBtnPane::Init()
{
    UpdateEntries();
    return PictureMenuButtonPane::Init();
}

void ColorLibraryOpenBtnPane::UpdateEntries()
{
    jovADMList* list = sADMItem.GetList(m_item);
    jovADMListSuite lists;
    // Does nothing when the item has no list or the list has no such entry.
    const auto enable = [&](int32_t entry, bool on) {
        if (jovADMEntry* found = list ? lists.IndexEntry(list, entry) : nullptr)
            jovADMEntrySuite().Enable(found, on ? 1 : 0);
    };
    enable(kNew, true);
    enable(kOpen, true);
    enable(kCopy, m_viewData != nullptr);
    enable(kClone, m_viewData != nullptr);
    enable(kClose, m_viewData != nullptr && !m_viewData->shared);
    // The connection is asked again here, so an entry that was added while the service answered is
    // greyed once it no longer does.
    if (m_webService)
        enable(kRefresh, WebServiceConnected());
}

void ColorLibraryOpenBtnPane::ListenToMessage(int32_t message, void* parameter)
{
    if (message == kShowRecord) {
        // The record is borrowed and never deleted here. Null means the view has no library, which
        // greys Copy, Clone and Close.
        m_viewData = static_cast<CColorLibraryViewData*>(parameter);
        UpdateEntries();
        return;
    }
    PictureMenuButtonPane::ListenToMessage(message, parameter);
}

std::string ColorLibraryOpenBtnPane::StartFolder() const
{
    return StoredFolderOrPluginFolder(ColorationsKeys::kFoldersLibraries, m_plugin);
}

// Returns true only with a non-empty path; on a cancel neither the path nor the stored folder
// changes.
bool ColorLibraryOpenBtnPane::Choose(bool save, int32_t entry, std::string& path)
{
    const std::string folder = StartFolder();
    // Without a folder the start stays empty, as a lone "/" would mean the root.
    std::string start = folder.empty() ? std::string() : folder + "/";
    if (save && m_viewData) {
        const std::string name = std::filesystem::path(m_viewData->libraryPath).filename().string();
        start += ProposeLibraryCopyName(name, GetPluginString(m_plugin, kCopyWord));
    }
    bool chosen = false;
    if (m_chooser) {
        chosen = m_chooser(save, start, path);
    } else {
        // The dialogs take the start path in this string and give the chosen one back in it; a
        // result of 0 means a file was chosen.
        std::string picked = start;
        wxWindow* owner = sADMItem.GetDialog(m_item);
        if (save) {
            const FileDialogFilter vdb = Filter("vdb", "vdb");
            chosen = RunSaveFileDialog(owner, nullptr, picked, &vdb, 1, 1, nullptr) == 0;
        } else if (entry == kNew) {
            const FileDialogFilter vdb = Filter("vdb", "vdb");
            const std::string title = GetPluginString(m_plugin, kTemplateTitle);
            chosen = RunOpenFileDialog(owner, nullptr, picked, &vdb, 1, 1, title.c_str()) == 0;
        } else {
            const FileDialogFilter filters[] = {Filter("vdb", "vdb"), Filter("csv", "csv"),
                                                Filter("txt", "txt"), Filter("aco", "aco"),
                                                Filter("xml", "xml"), Filter("*.*", "*")};
            chosen = RunOpenFileDialog(owner, nullptr, picked, filters, 6, 1, nullptr) == 0;
        }
        if (chosen)
            path = std::string(tvrk::base::Utf::Unmarked(picked));
    }
    if (!chosen || path.empty())
        return false;
    if (save) {
        // A copy is always a library file, whatever was typed.
        std::filesystem::path withExtension(path);
        // Both "Inks" and "Inks.txt" become "Inks.vdb". Whatever follows the last point counts as
        // the extension, so "Inks.2" becomes "Inks.vdb" as well.
        withExtension.replace_extension(".vdb");
        path = withExtension.string();
    }
    // This is the key StartFolder reads, so the next dialog opens where this one ended.
    ColorationsPrefs::WriteText(ColorationsKeys::kFoldersLibraries,
                                std::filesystem::path(path).parent_path().string());
    return true;
}

// The path is taken by value to give listeners a writable buffer. It lives only until this call
// returns, so a listener that needs it longer must copy it. Commands without a path send null.
void ColorLibraryOpenBtnPane::Send(int32_t message, std::string path)
{
    BroadcastQuietly(message, path.empty() ? nullptr : path.data());
}

// The position is not broadcast as it is: MenuChosen translates it into one of the command
// messages.
void ColorLibraryOpenBtnPane::Broadcast(int32_t index)
{
    MenuChosen(index);
}

// Repeats the conditions that UpdateEntries uses for greying, so a call that does not come from
// the menu obeys them too. Separator positions such as 2 and 5 fall through to the default and do
// nothing.
void ColorLibraryOpenBtnPane::MenuChosen(int32_t index)
{
    std::string path;
    switch (index) {
    case kNew:
    case kOpen:
        if (Choose(false, index, path))
            Send(index == kNew ? kNewMessage : kOpenMessage, path);
        return;
    case kCopy:
    case kClone:
        // The library is tested before Choose, so no save dialog opens when there is nothing to
        // copy.
        if (m_viewData && Choose(true, index, path))
            Send(index == kCopy ? kCopyMessage : kCloneMessage, path);
        return;
    case kClose:
        if (m_viewData && !m_viewData->shared)
            Send(kCloseMessage, std::string());
        return;
    case kRefresh:
        if (m_webService)
            Send(kRefreshMessage, std::string());
        return;
    default:
        return;
    }
}

std::vector<std::string> ColorLibraryOpenBtnPane::MenuTexts() const
{
    return MenuEntryTexts(m_item);
}

std::vector<bool> ColorLibraryOpenBtnPane::MenuEnabled() const
{
    return MenuEntryStates(m_item, false);
}
