#pragma once
// The two groups of the main window's left column.
//
// ColorationsViewGroup: the list of colorations (item 5) with its scroll bar (6, on the
// list's scroll messages), the name editor (7, parked outside the window until an edit
// starts) and the row of buttons under the list: play (8), sync (16), channel layout (17,
// its click sent as 17113) and new (9), each round(29 x f) by round(16 x f) pixels for the
// panel scale factor f. SizeBy keeps the scroll bar flush with the list and as high, and
// the row right-aligned 2 scaled pixels under it, neighbouring buttons sharing one pixel
// column.
//
// ColorationsEditGroup: the whole column in its frame item (30): logo, version, Ok,
// Cancel and the document's title stay where they are; the list group grows with the
// window's height; separators 14 and 15, the colour read-out's items (12, 13) and the
// four buttons of the column (library panel 10, selection set-up 11, preferences 18, card
// output 20) move down with it.
//
// Both own their panes and delete them with themselves.

#include "framework/panes/GroupPane.h"
#include "libs/utilities/NString.h"
#include "plugins/colorations/ColorationsButtons.h"
#include "plugins/colorations/ColorationsViewContainerPane.h"

#include <cstdint>

class BaseADMDialog;
class ColorationsCardPlayBtnPane;
class ColorationsPagSetupBtnPane;
class ColorationsPlugin;
class ColorationsPreferencesBtnPane;
class ColorationsShowLibPane;
class ColorationsSyncBtnPane;
class EditLayoutTextPane;
class NColorationsMarked;
class PicturePushButtonPane;
class ScrollBarVPane;

// round(29 x scaleX) by round(16 x scaleY), halves away from zero.
void ColorationsButtonSize(float scaleX, float scaleY, int32_t& width, int32_t& height);

class ColorationsViewGroup : public GroupPane
{
public:
    enum Item : int32_t {
        kList = 5,
        kScrollBar = 6,
        kNameEditor = 7,
        kPlay = 8,
        kNew = 9,
        kSync = 16,
        kLayout = 17
    };

    // pictureOffset: 1000 on a bright panel. The scale factors are the panel's.
    ColorationsViewGroup(BaseADMDialog* dialog, ColorationsPlugin& plugin, CMemoryController* controller,
                         NColorationsMarked* marked, CLayoutFillData* filler,
                         const ColorationsViewContainerPane::Names& names, int32_t pictureOffset,
                         float scaleX, float scaleY);
    ~ColorationsViewGroup() override;

    void SizeBy(int32_t dx, int32_t dy);
    // 18101 moves the group and 18102 resizes it, by the signed 16-bit halves (dx high).
    void ListenToMessage(int32_t message, void* parameter) override;

    ColorationsViewContainerPane* List() const { return m_list; }
    ScrollBarVPane* ScrollBar() const { return m_scrollBar; }
    EditLayoutTextPane* NameEditor() const { return m_nameEditor; }
    ColorationsPlayBtnPane* PlayButton() const { return m_play; }
    ColorationsNewBtnPane* NewButton() const { return m_new; }
    ColorationsSyncBtnPane* SyncButton() const { return m_sync; }
    PicturePushButtonPane* LayoutButton() const { return m_layout; }

private:
    float m_scaleY;
    ColorationsViewContainerPane* m_list = nullptr;
    ScrollBarVPane* m_scrollBar = nullptr;
    ColorationsPlayBtnPane* m_play = nullptr;
    ColorationsNewBtnPane* m_new = nullptr;
    ColorationsSyncBtnPane* m_sync = nullptr;
    PicturePushButtonPane* m_layout = nullptr;
    EditLayoutTextPane* m_nameEditor = nullptr;
};

class ColorationsEditGroup : public GroupPane
{
public:
    enum Item : int32_t {
        kFrame = 30,
        kOK = 1,
        kCancel = 2,
        kLogo = 3,
        kVersion = 4,
        kReadOut = 12,
        kSwatch = 13,
        kSeparator1 = 14,
        kSeparator2 = 15,
        kTitle = 19,
        kShowLibrary = 10,
        kPagSetup = 11,
        kPreferences = 18,
        kCardPlay = 20
    };

    // The list group is the caller's (it is a member of this group, not owned). The
    // secondary screen is what the library panel's button is made with.
    ColorationsEditGroup(BaseADMDialog* dialog, ColorationsPlugin& plugin, CMemoryController* controller,
                         ColorationsViewGroup* listGroup, NColorationsMarked* marked, int32_t pictureOffset,
                         const VRect& secondaryScreen, int32_t repeatPreviewMode);
    ~ColorationsEditGroup() override;

    // The frame grows by (dh, dv); the list group by dv in height; what lies under it
    // moves down by dv.
    void ResizeBy(int32_t dh, int32_t dv) override;

    ColorationsShowLibPane* ShowLibraryButton() const { return m_showLibrary; }
    ColorationsPagSetupBtnPane* PagSetupButton() const { return m_pagSetup; }
    ColorationsPreferencesBtnPane* PreferencesButton() const { return m_preferences; }
    ColorationsCardPlayBtnPane* CardButton() const { return m_card; }

private:
    BaseADMDialog* m_owner;
    ColorationsViewGroup* m_listGroup;
    ColorationsShowLibPane* m_showLibrary = nullptr;
    ColorationsPagSetupBtnPane* m_pagSetup = nullptr;
    ColorationsPreferencesBtnPane* m_preferences = nullptr;
    ColorationsCardPlayBtnPane* m_card = nullptr;
};
