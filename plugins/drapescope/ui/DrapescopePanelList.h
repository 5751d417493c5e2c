#pragma once
// The panel list of the 3D preview's main dialog: one row per panel of the model (the
// "Panel.lyt" row with the panel's name and group colour) with a check column that shows
// or hides the panel. It tells which panel is current (17213 with the panel, or null when
// none or more than one is selected), follows the "New" menu's commands (17211: 0 new, 1
// duplicate, 2 delete, 4 load, 5 save), a panel picked in a view (17212 with its row),
// a new panel's drawn grid (17219), an eyedropper colour (17314) and the settings tab's
// "All" box (17418); the arrow keys move the selection. It sends 17213, 17215 (model),
// 17216 (a panel going), 17217 (a panel added), 17218 (drawing begins), 17219 (drawing
// cancelled), 17300, 17400, 17401 and 17402 (shown, hidden).

#include "framework/filters/PSChannelInfo.h"
#include "framework/panes/GroupPane.h"
#include "framework/panes/ViewContainerCheckPaneDD.h"
#include "libs/utilities/CCommander.h"

#include <cstdint>
#include <functional>
#include <string>
#include <vector>

class CDrapescopeData;
class CDrapescopeDataMarked;
class CStPrefFileXML;
class DrapescopeInfoSTextPane;
class DrapescopeNewBtnPane;
class DrapescopePrefBtnPane;
class EditLayoutTextPane;
class ScrollBarVPane;
class CDrapescopePanel;
class CLayoutFillFromDrapescope;
class CPIFileSharedList;
struct SPPlugin;

namespace drapescope_list {
inline constexpr int32_t kMenuCommand = 17211;
inline constexpr int32_t kPickRow = 17212;
inline constexpr int32_t kModelRegrouped = 17215;
inline constexpr int32_t kPanelGoing = 17216;
inline constexpr int32_t kPanelAdded = 17217;
inline constexpr int32_t kDrawingBegins = 17218;
inline constexpr int32_t kDrawingEnded = 17219;
inline constexpr int32_t kEyedropperColor = 17314;
inline constexpr int32_t kShown = 17401;
inline constexpr int32_t kRefresh = 18100;
inline constexpr int32_t kAllPanels = 17418;
inline constexpr int32_t kHidden = 17402;
inline constexpr int32_t kDeleteQuestion = 16002;
inline constexpr int32_t kLoadFailed = 16004;
inline constexpr int32_t kSaveFailed = 16005;
inline constexpr int32_t kRemoveAllQuestion = 16007;
} // namespace drapescope_list

// The eyedropper's colour record (17314): the values as the sample's depth gives them,
// their space (0 RGB, 1 HSB, 2 CMYK, 3 Lab, 4 grey) and bits per component.
struct DrapescopeEyedropperColor
{
    int32_t kind = 2;
    const void* values = nullptr;
    int16_t space = 0;
    int32_t depth = 8;
};

// The list's context menu for the panel under the click (null: none): 0 "Deshacer", 1
// "Rehacer", 3 "Nuevo", 4 "Duplicar", 5 "Borrar", 7 "Cargar modelo...", 8 "Guardar
// modelo...", 10 "Sin grupo", then 10 + n "Grupo n" for n from 1 (separators at 2, 6, 9).
struct DrapescopeContextMenu
{
    static constexpr int32_t kUndo = 0, kRedo = 1, kNew = 3, kDuplicate = 4, kDelete = 5, kLoad = 7,
                             kSave = 8, kNoGroup = 10;
    bool undo = false, redo = false, duplicate = false, groups = false;
    int32_t groupEntries = 5; // "Grupo 1" to "Grupo groupEntries"
    int32_t checkedEntry = -1;
};
DrapescopeContextMenu ContextMenuFor(const CDrapescopeData& model, const CDrapescopePanel* panel);

// What the list works with besides the model.
struct DrapescopeListSources
{
    SPPlugin* plugin = nullptr;
    std::vector<PSChannelInfo> channels;
    std::string defaultName = "Sin nombre";
    std::string copyWord = "Copia";
    CPIFileSharedList* files = nullptr;
    std::string documentTitle;
    // The resolution and size checks of a loaded model against the document (the command
    // run's, with their alerts); none: the model is taken as it was saved.
    std::function<void(CDrapescopeData&)> checkLoaded;
};

class DrapescopeViewContainerPane : public ViewContainerCheckPaneDD, public CCommander
{
public:
    DrapescopeViewContainerPane(wxControl* item, CMemoryController* controller, CDrapescopeData* model,
                                CDrapescopeDataMarked* marked, CLayout* layout,
                                CLayoutFillFromDrapescope* filler, DrapescopeListSources sources);
    ~DrapescopeViewContainerPane() override;

    int32_t Init() override;
    void ListenToMessage(int32_t message, void* parameter) override;
    // Up (30) and down (31) in the high 16 bits.
    bool ObeyCommand(uint32_t command, void* parameter) override;

    // The row the only selected one and current (told with 17213), scrolled to; -1 none.
    void SelectRow(int32_t row);
    void New();
    void Duplicate();
    void Delete();
    // The model file at path (the dialog's choice): appended, or replacing the panels
    // when the user answers yes to 16007. 0 or the reader's status, told with 16004.
    int32_t Load(const std::string& path);
    int32_t Save(const std::string& path);

    // The context menu's choice on the panel under the click.
    void ActOnContextChoice(int32_t entry, CDrapescopePanel* panel);

    bool Creating() const { return m_creating; }
    bool AllPanels() const { return m_allPanels; }
    CDrapescopePanel* Current() const { return m_current; }

protected:
    void BroadcastCellSelected(int32_t cell) override;
    void BroadcastCellDeselected(int32_t cell) override;
    void BroadcastChecked(int32_t row) override;
    void BroadcastUnchecked(int32_t row) override;
    bool ReceiveDrop(DragAndDropADMPane* source, CDataContainer* dragData, int32_t modifiers,
                     int32_t point) override;
    // A right click: the row under it becomes the selection, the menu shows and its choice
    // is carried out.
    void BroadcastCellContext(ViewCellRecord& record) override;

private:
    void SelectionChanged();
    void NewGrid(const void* result);
    void Eyedropper(const DrapescopeEyedropperColor& color);
    void Refresh(int32_t row);
    int32_t FirstSelectedRow() const;

    CDrapescopeData* m_data;
    DrapescopeListSources m_sources;
    CDrapescopePanel* m_current = nullptr;
    bool m_creating = false;
    bool m_allPanels = false;
};

// The panel list's group (items 33 to 39): the list, its scroll bar (34), the in-place
// name editor (35), the "New" menu button (37), the preferences button (38) and the rule's
// information line (39). The buttons sit under the list's right end; the group's resize
// grows the list, stretches the bar and moves the buttons and the line down.
struct DrapescopeListItems
{
    wxControl* list = nullptr;
    wxControl* scrollBar = nullptr;
    wxControl* editField = nullptr;
    wxControl* newButton = nullptr;
    wxControl* preferencesButton = nullptr;
    wxControl* information = nullptr;
    int32_t newPictures[3] = {16103, 16104, 16105};
    int32_t preferencesPictures[3] = {16112, 16113, 16114};
};

class DrapescopeViewGroup : public GroupPane
{
public:
    DrapescopeViewGroup(BaseADMDialog* dialog, const DrapescopeListItems& items,
                        CMemoryController* controller, CDrapescopeData* model, CDrapescopeDataMarked* marked,
                        CLayout* layout, CLayoutFillFromDrapescope* filler, DrapescopeListSources sources,
                        CStPrefFileXML* preferences, double resolution);
    ~DrapescopeViewGroup() override;
    void ResizeBy(int32_t dw, int32_t dh) override;
    // The "New" menu's choices go to the list; geometry messages move or resize the group.
    void ListenToMessage(int32_t message, void* parameter) override;

    DrapescopeViewContainerPane* list = nullptr;
    ScrollBarVPane* scrollBar = nullptr;
    DrapescopeNewBtnPane* newButton = nullptr;
    DrapescopePrefBtnPane* preferencesButton = nullptr;
    DrapescopeInfoSTextPane* information = nullptr;
    EditLayoutTextPane* editField = nullptr;

private:
    std::vector<ItemPane*> m_panes;
};
