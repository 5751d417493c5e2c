#pragma once
// One library view of the colour-library browser: the swatch grid with its vertical
// scroll bar, the title popup and the open button above it, the row of toolbar buttons,
// the colour count and the lock icon below it, and the two in-place cell editors. The
// browser panel lays views out in its cells and tells each which library it shows
// (SetViewData); the view binds its grid to that library, places its panes in the
// rectangle it is given, snaps its width to whole swatch columns and routes the messages
// between its panes, its grid and the panel.
//
// The play button is the printout button (ColorLibraryPlayBtnPane), which follows the
// grid, the space button the colour mode button (its menu converts the library through
// the grid), the new button the edit button (ColorLibraryNewBtnPane: its commands and
// shortcuts reach the grid) and the lock icon shows while the library is protected. The
// sort button (ColorLibrarySortBtnPane) lists the library's fields, the open button is the
// library menu (ColorLibraryOpenBtnPane) and the presentation button follows the grid.
//
// Routing (the view's own broadcasts go out with its listening off): 17200-17207 go to
// the panel as 17208-17215 with the view attached (ViewMessage), 17217 and 17219 pass on,
// 17218 shows the view data it carries and passes on, 17220 binds the presentation again,
// 17221 makes the grid the target when it names this view, 17321 and 17322 redraw the
// grid, 17437 goes out as 17222 with the view, 17441 and 17442 reach the new button and
// pass on, 17447 goes out as 17221 with the view and 17449 passes on.

#include "framework/panes/GroupPane.h"
#include "framework/panes/PicturePushButtonPane.h"
#include "plugins/colorations/browser/ColorLibraryLockIconPane.h"
#include "plugins/colorations/browser/ColorLibraryNewBtnPane.h"
#include "plugins/colorations/dialogs/ColorLibrarySpaceBtnPane.h"

#include <array>
#include <cstdint>
#include <functional>
#include <string>
#include <vector>

class BaseADMDialog;
class CColorLibraryViewData;
class CDataContainer;
class CLayout;
class CLayoutFillData;
class CMemoryController;
class ColorLibrarySuperViewGroup;
class ColorLibraryViewContainerPane;
class EditLayoutColorSpectrometerPro;
class EditLayoutTextPane;
class ColorLibraryCountSTextPane;
class ColorLibraryOpenBtnPane;
class ColorLibrarySortBtnPane;
class ColorLibraryTitlePopupPane;
class ScrollBarVPane;
struct SPPlugin;

// A picture button that lets the user pick a presentation file ("lyt" or "txt") and
// broadcasts its path (UTF-8) with its click message (18150 unless renamed). It starts in
// "Rodovarerov.DefaultFolders.Layouts" when that folder exists, else in the plug-in's
// folder, and stores the chosen file's folder there.
class LayoutPushButtonPane : public PicturePushButtonPane
{
public:
    LayoutPushButtonPane(wxControl* item, int32_t normalPicture, int32_t pressedPicture,
                         int32_t disabledPicture, SPPlugin* plugin, bool enabled, bool buttonStyle);
    ItemPane* Clone() override;
    void Broadcast() override;
    virtual void RenameMessage(int32_t oldMessage, int32_t newMessage);
    int32_t GetClickMessage() const { return m_clickedMessage; }

    // The open dialog: the folder to start in, the chosen path out; 0 when chosen.
    using Chooser = std::function<int16_t(const std::string& folder, std::string& path)>;
    void SetChooser(Chooser chooser) { m_chooser = std::move(chooser); }
    // The folder the dialog starts in.
    std::string StartFolder() const;

protected:
    // A button of the class on a clone of the item, with this one's settings.
    template <class Button> Button* CloneAs()
    {
        auto* pane = new Button(CloneADMItem(), m_normalPicture, m_pressedPicture, m_disabledPicture,
                                m_plugin, m_initialEnabled != 0, m_buttonStyle != 0);
        pane->CopyValues(this);
        pane->m_clickedMessage = m_clickedMessage;
        pane->m_chooser = m_chooser;
        return pane;
    }

    SPPlugin* m_plugin;
    Chooser m_chooser;
};

// The view's presentation button: enabled while the view has a library (17435 with its
// record set, or null). A chosen file that does not parse as a presentation is refused
// by the panel with its alert; the view keeps what it showed.
class ColorLibraryLayoutBtnPane : public LayoutPushButtonPane
{
public:
    using LayoutPushButtonPane::LayoutPushButtonPane;
    ItemPane* Clone() override;
    void ListenToMessage(int32_t message, void* parameter) override;
};

// The grid's model as the view builds it.
struct ColorLibraryGridModel
{
    CMemoryController* controller = nullptr;
    void* options = nullptr;
};

// A picture button to build: item and pictures.
struct ColorLibraryButtonItem
{
    int32_t item = 0;
    int32_t normal = 0, pressed = 0, disabled = 0;
};

// The dialog items of a view's panes.
struct ColorLibraryViewItems
{
    int32_t grid = 0;
    int32_t scrollBar = 0;
    ColorLibraryButtonItem play, newColor, sort, space, presentation;
    int32_t titlePopup = 0;
    ColorLibraryButtonItem open;
    int32_t lockIcon = 0;
    int32_t countText = 0;
    int32_t textEditor = 0;
};

class ColorLibraryViewGroup : public GroupPane
{
public:
    // The record broadcast with the view attached.
    struct ViewMessage
    {
        ColorLibraryViewGroup* view;
        void* parameter;
    };
    static constexpr int32_t kNarrowMode = 0, kWideMode = 2;

    // The full view with all its panes.
    ColorLibraryViewGroup(BaseADMDialog* dialog, SPPlugin* plugin, ColorLibrarySuperViewGroup* panel,
                          std::vector<CColorLibraryViewData*>* viewDataList,
                          const ColorLibraryGridModel& model, const ColorLibraryViewItems& items,
                          const std::array<const char*, 4>& captions, CDataContainer* clipboard);
    // A view without panes (Clone fills it).
    ColorLibraryViewGroup(BaseADMDialog* dialog, SPPlugin* plugin, ColorLibrarySuperViewGroup* panel,
                          std::vector<CColorLibraryViewData*>* viewDataList);
    ~ColorLibraryViewGroup() override;

    ItemPane* Clone() override;
    virtual void CopyPanesInto(ColorLibraryViewGroup& other);
    virtual void AttachListeners();
    // Snaps a proposed width to whole swatch columns (0 when not even one fits or the
    // maximum, when not 0, is below one column).
    virtual void CalcWidth(int32_t& width, int32_t ignored, int32_t maximum);
    virtual int32_t MinimumWidth();
    virtual int32_t MinimumWidthFor(CLayout* presentation);
    // Places every pane in the rectangle.
    virtual void Layout(const PaneRect& rectangle);
    virtual void SetViewData(CColorLibraryViewData* data);
    virtual void ApplyViewData();
    CColorLibraryViewData* GetViewData() const { return m_viewData; }
    virtual void CopyPresentationTo(CColorLibraryViewData& other);
    virtual void RebindPresentation();
    void ListenToMessage(int32_t message, void* parameter) override;

    ColorLibraryViewContainerPane* Grid() const { return m_grid; }
    ScrollBarVPane* ScrollBar() const { return m_scrollBar; }
    PicturePushButtonPane* PlayButton() const { return m_play; }
    ColorLibraryNewBtnPane* NewButton() const { return m_new; }
    ColorLibrarySortBtnPane* SortButton() const { return m_sort; }
    ColorLibrarySpaceBtnPane* SpaceButton() const { return m_space; }
    ColorLibraryLayoutBtnPane* PresentationButton() const { return m_presentation; }
    ColorLibraryTitlePopupPane* TitlePopup() const { return m_title; }
    ColorLibraryOpenBtnPane* OpenButton() const { return m_open; }
    ColorLibraryCountSTextPane* CountText() const { return m_count; }
    ColorLibraryLockIconPane* LockIcon() const { return m_lock; }
    EditLayoutTextPane* TextEditor() const { return m_textEditor; }
    int32_t GetLayoutMode() const { return m_layoutMode; }
    int32_t GetChromeWidth() const { return m_chromeWidth; }

protected:
    void Tell(int32_t message, void* parameter);
    void UpdateChromeWidth();
    // The body width of the presentation at 72 pixels per inch, 0 without one.
    static int32_t CellWidth(CLayout* presentation);

private:
    BaseADMDialog* m_dialog;
    SPPlugin* m_plugin;
    ColorLibrarySuperViewGroup* m_panel;
    int32_t m_layoutMode = 0;
    int32_t m_chromeWidth = 0;
    std::vector<CColorLibraryViewData*>* m_viewDataList;
    CColorLibraryViewData* m_viewData = nullptr;
    ColorLibraryViewContainerPane* m_grid = nullptr;
    ScrollBarVPane* m_scrollBar = nullptr;
    PicturePushButtonPane* m_play = nullptr;
    ColorLibraryNewBtnPane* m_new = nullptr;
    ColorLibrarySortBtnPane* m_sort = nullptr;
    ColorLibrarySpaceBtnPane* m_space = nullptr;
    ColorLibraryLayoutBtnPane* m_presentation = nullptr;
    ColorLibraryTitlePopupPane* m_title = nullptr;
    ColorLibraryOpenBtnPane* m_open = nullptr;
    ColorLibraryCountSTextPane* m_count = nullptr;
    ColorLibraryLockIconPane* m_lock = nullptr;
    EditLayoutTextPane* m_textEditor = nullptr;
    EditLayoutColorSpectrometerPro* m_colorEditor = nullptr;
};
