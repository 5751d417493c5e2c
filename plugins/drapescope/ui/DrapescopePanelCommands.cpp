/*
 * Carries out the panel list's edits on the model: selecting, copying, deleting, loading, naming
 * and grouping panels. The selection lives as a mark on each panel, so the functions find their
 * targets by walking the model's rows and leave their result as marks for the next call. Where a
 * panel gains or loses a texture, Open and Release keep the shared file list in step; that list
 * may be null, and then no reference is taken. Redrawing and messages are left to the caller, who
 * gets rows, status codes or callbacks to act on.
 */
#include "plugins/drapescope/ui/DrapescopePanelCommands.h"

#include "framework/host/stages/CPIFileSharedList.h"
#include "framework/panes/PaneText.h"
#include "libs/geometric/CDrapescopeData.h"
#include "libs/geometric/CDrapescopePanel.h"
#include "libs/utilities/NPath.h"
#include "plugins/drapescope/DrapescopeChannels.h"
#include "plugins/drapescope/DrapescopeModel.h"
#include "plugins/drapescope/ui/DrapescopeDialogRules.h"

using namespace drapescope_marks;

namespace {

std::string TexturePath(const CDrapescopePanel& panel)
{
    std::string path;
    panel.GetTexturePath(path);
    return path;
}

// An empty path takes no reference, and Release makes the same test, so panels without a texture
// stay balanced.
void Open(CPIFileSharedList* files, const std::string& path)
{
    if (files && !path.empty())
        files->Open(NPath(path.c_str()));
}

void Release(CPIFileSharedList* files, const std::string& path)
{
    if (files && !path.empty())
        files->Release(NPath(path.c_str()));
}

} // namespace

std::vector<CDrapescopePanel*> SelectedPanels(const CDrapescopeData& model)
{
    std::vector<CDrapescopePanel*> selected;
    for (int32_t i = 0; i < model.GetCount(); ++i)
        if (CDrapescopePanel* panel = model.GetPanel(i); panel && panel->HasMark(kSelected))
            selected.push_back(panel);
    return selected;
}

void ClearSelection(CDrapescopeData& model)
{
    for (int32_t i = 0; i < model.GetCount(); ++i)
        if (CDrapescopePanel* panel = model.GetPanel(i))
            panel->RemoveMarks(kSelected);
}

std::string PanelName(const CDrapescopePanel& panel)
{
    char text[260] = {};
    panel.GetName(text, sizeof text);
    return UnmarkedText(text);
}

std::vector<CDrapescopePanel*> DuplicateSelected(CDrapescopeData& model, const std::string& copyWord,
                                                 CPIFileSharedList* files)
{
    std::vector<CDrapescopePanel*> copies;
    // The selection is gathered once, before the first copy is added, so a copy cannot become a
    // source even if it inherits the mark.
    for (CDrapescopePanel* source : SelectedPanels(model)) {
        // Names are read again for each source so that copies made earlier in this loop count as
        // taken.
        std::vector<std::string> taken;
        for (int32_t i = 0; i < model.GetCount(); ++i)
            if (const CDrapescopePanel* panel = model.GetPanel(i))
                taken.push_back(PanelName(*panel));
        const std::string name = DuplicatePanelName(PanelName(*source), taken, copyWord);
        CDrapescopePanel* copy = model.AddPanel(source);
        // A failed add ends the loop, but the copies made so far are still marked and returned.
        if (!copy)
            break;
        copy->SetName(name.c_str());
        Open(files, TexturePath(*copy));
        copies.push_back(copy);
    }
    ClearSelection(model);
    for (CDrapescopePanel* copy : copies)
        copy->AddMarks(kSelected | kListed);
    return copies;
}

int32_t DeleteSelected(CDrapescopeData& model, CPIFileSharedList* files,
                       const std::function<void(CDrapescopePanel&)>& removing)
{
    int32_t last = -1;
    // i moves on only past a panel that stays, since a removal brings the next one to the same
    // row. With rows 0 to 4 and 1 and 3 selected, the removals happen at rows 1 and 2; three
    // panels remain and 2 is returned, the old row 4.
    for (int32_t i = 0; i < model.GetCount();) {
        CDrapescopePanel* panel = model.GetPanel(i);
        if (!panel || !panel->HasMark(kSelected)) {
            ++i;
            continue;
        }
        // The path is read from the panel, so this has to come before RemovePanel.
        Release(files, TexturePath(*panel));
        if (removing)
            removing(*panel);
        model.RemovePanel(panel);
        last = i;
    }
    const int32_t count = model.GetCount();
    if (last < 0 || count == 0)
        return -1;
    return last < count ? last : count - 1;
}

int32_t LoadPanels(CDrapescopeData& model, const std::string& path, bool removeFirst,
                   CPIFileSharedList* files)
{
    if (removeFirst) {
        for (int32_t i = 0; i < model.GetCount(); ++i)
            if (const CDrapescopePanel* panel = model.GetPanel(i))
                Release(files, TexturePath(*panel));
        model.DeleteAllPanels();
    }
    const int32_t before = model.GetCount();
    const int32_t status = drapescope::LoadModelFile(model, path);
    if (status != 0)
        return status;
    // Only rows from before onwards were read from the file. Panels that were already there hold
    // their references, and opening theirs again would count them twice.
    for (int32_t i = before; i < model.GetCount(); ++i)
        if (const CDrapescopePanel* panel = model.GetPanel(i))
            Open(files, TexturePath(*panel));
    ClearSelection(model);
    for (int32_t i = 0; i < model.GetCount(); ++i)
        if (CDrapescopePanel* panel = model.GetPanel(i))
            panel->AddMarks(kListed);
    return 0;
}

void NameNewPanel(CDrapescopeData& model, CDrapescopePanel& panel, std::span<const PSChannelInfo> channels,
                  const std::string& defaultName)
{
    const int32_t count = model.GetCount();
    char channel[256] = {};
    // The new panel is taken to be the last row: a third panel asks for channel 2 and, failing
    // that, becomes the default name with "-3". A lone panel gets the bare default name.
    if (drapescope::GetChannelName(count - 1, false, channels, channel, sizeof channel)) {
        panel.SetName(channel);
        panel.SetMaskName(channel);
        panel.SetMaskIndex(int16_t(drapescope::FindChannelByName(channel, channels)));
    } else {
        const std::string name = count > 1 ? defaultName + "-" + std::to_string(count) : defaultName;
        panel.SetName(name.c_str());
    }
    CDrapescopePanel* first = model.GetPanel(0);
    if (first && first != &panel) {
        char shadows[256] = {};
        first->GetShadowsName(shadows, sizeof shadows);
        panel.SetShadowsName(shadows);
        panel.SetShadowsIndex(first->GetShadowsIndex());
    }
}

int32_t ArrowRow(int32_t firstSelected, int32_t count, bool up)
{
    if (count <= 0)
        return -1;
    if (firstSelected < 0 || firstSelected >= count)
        return up ? count - 1 : 0;
    if (up)
        return firstSelected > 0 ? firstSelected - 1 : firstSelected;
    return firstSelected + 1 < count ? firstSelected + 1 : firstSelected;
}

bool PutIntoGroup(CDrapescopeData& model, CDrapescopePanel& panel, int32_t group, CPIFileSharedList* files,
                  const std::function<void(CDrapescopePanel&)>& changed)
{
    if (panel.GetGroupID() == group)
        return false;
    panel.SetGroupID(group);
    if (group != 0) {
        for (int32_t i = 0; i < model.GetCount(); ++i) {
            CDrapescopePanel* other = model.GetPanel(i);
            if (!other || other == &panel || other->GetGroupID() != group)
                continue;
            const int16_t mode = other->GetFillMode();
            if (mode == 1) {
                // The panel's present file is released on each pass, so with several image panels
                // in the group it gives up what the previous pass opened and ends with one
                // reference.
                const std::string path = TexturePath(*other);
                Release(files, TexturePath(panel));
                Open(files, path);
                panel.SetTexturePath(path.c_str());
                panel.SetFillMode(1);
                panel.SetTextureResolution(other->GetTextureResolution(), true);
            } else if (mode == 2) {
                uint8_t color[4] = {};
                int16_t space = 0;
                other->GetColor(color, space);
                panel.SetColor(color, space);
                panel.SetFillMode(2);
            } else {
                panel.SetFillMode(0);
            }
            if (changed)
                changed(panel);
        }
    }
    // Leaving a group copies no fill, so the loop above did not run and the callback is made here,
    // once.
    if (changed && group == 0)
        changed(panel);
    return true;
}
