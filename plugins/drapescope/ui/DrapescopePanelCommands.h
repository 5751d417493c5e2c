#pragma once
// What the panel list does to the model, apart from the list view that asks for it: the
// selection (mark 1) and the listed panels (mark 2), duplicating and deleting the selected
// panels, naming a panel whose grid was just drawn, the row the arrow keys go to and
// putting a panel into a group. Texture files are held through the shared list of image
// files: every panel with a texture holds one reference on its file.

#include "framework/filters/PSChannelInfo.h"

#include <cstdint>
#include <functional>
#include <span>
#include <string>
#include <vector>

class CDrapescopeData;
class CDrapescopePanel;
class CPIFileSharedList;

namespace drapescope_marks {
inline constexpr int32_t kSelected = 1;
inline constexpr int32_t kListed = 2;
} // namespace drapescope_marks

std::vector<CDrapescopePanel*> SelectedPanels(const CDrapescopeData& model);
void ClearSelection(CDrapescopeData& model);
// The panel's name without its byte-order mark.
std::string PanelName(const CDrapescopePanel& panel);

// A copy of every selected panel, in list order, appended to the model and named by
// DuplicatePanelName against the names the model holds then; a copy with a texture opens
// its file in the list (when given). The copies end up the only selected panels, listed.
std::vector<CDrapescopePanel*> DuplicateSelected(CDrapescopeData& model, const std::string& copyWord,
                                                 CPIFileSharedList* files);

// Every selected panel, from the first, is told to removing (before it goes), releases its
// texture file and is removed. The row to select afterwards: the last deleted row, the last
// row when that is past the end, -1 when no panel is left or none was selected.
int32_t DeleteSelected(CDrapescopeData& model, CPIFileSharedList* files,
                       const std::function<void(CDrapescopePanel&)>& removing);

// A model file's panels into the model: appended, or in place of the panels there when
// removeFirst (their texture files released). On success nothing is selected and every
// panel is listed. The file reader's status (-43 for a file that cannot be read).
int32_t LoadPanels(CDrapescopeData& model, const std::string& path, bool removeFirst,
                   CPIFileSharedList* files);

// The name of a panel just added at position: the document channel of that index (its
// name as name and mask name, its index as mask index); else the default name, with "-" and
// the number of panels when there were others. The first panel's shadows go to it when it
// is not the first.
void NameNewPanel(CDrapescopeData& model, CDrapescopePanel& panel, std::span<const PSChannelInfo> channels,
                  const std::string& defaultName);

// The row the arrow key selects: above (up) or below the first selected row, the last (up)
// or the first row with none selected; the same row at either end; -1 without rows.
int32_t ArrowRow(int32_t firstSelected, int32_t count, bool up);

// The panel into group (0: none). Joining a group it takes the fill of that group's other
// panels, from each in list order (the last one's stays): an image (its own file released
// first, the other's opened), a colour or none. changed is told every panel handled; false
// when the group was the panel's already.
bool PutIntoGroup(CDrapescopeData& model, CDrapescopePanel& panel, int32_t group, CPIFileSharedList* files,
                  const std::function<void(CDrapescopePanel&)>& changed);
