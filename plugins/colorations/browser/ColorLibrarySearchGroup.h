#pragma once
// The search bar under the library views: the field button, the text box and in its
// place the colour swatch, the reset button and the setup button. It keeps no search of
// its own: each library view's grid keeps its field, text and colour. In the normal mode
// the bar shows and sends the current view's criteria; in the all-libraries mode every
// change goes to every open view (the bar's listeners).
//
// 17425 from the bar means "clear your criterion" (to its text box and swatch); the same
// number from a grid means "visible set rebuilt", and the swatch listens to the grids,
// so every rebuild there (new, cut, paste, sort, import, a new search field) clears the
// colour criterion.
//
// Heard: 17221 the new current view (as the panel tells it, the view attached), 17224 the views changed, and
// from its panes 17412 a field chosen, 17414 the mode switched, 17426 a text, 17428 a colour (null: none).
// Sent to the current view or, in the all-libraries mode, to all views: 17413 the field,
// 17427 the text, 17429 the colour. The setup button sends 17450 to the panel.

#include "framework/panes/GroupPane.h"
#include "framework/panes/PaneMessages.h"

#include <cstdint>
#include <vector>

class CVDBMarked;
class ColorLibraryFindBtnPane;
class ColorLibraryFindColorBtnPane;
class ColorLibraryFindETextPane;
class ColorLibraryPreferencesBtnPane;
class ColorLibrarySuperViewGroup;
class ColorLibraryViewGroup;
class PicturePushButtonPane;
struct SPPlugin;

// A button of the bar: item and pictures.
struct ColorLibrarySearchButton
{
    int32_t item = 0;
    int32_t normal = 0, pressed = 0, disabled = 0;
};

// The dialog items of the bar; no bar is made while text is 0.
struct ColorLibrarySearchItems
{
    int32_t text = 0;
    int32_t color = 0;
    ColorLibrarySearchButton field, reset, setup;
    int32_t frame = 0;
};

class ColorLibrarySearchGroup : public GroupPane
{
public:
    using RecordSets = std::vector<CVDBMarked*>;
    enum Message : int32_t {
        kFieldChosen = 17412,
        kApplyField = 17413,
        kModeSwitched = 17414,
        kCurrentLibrary = 17415,
        kCurrentViewInAll = 17416,
        kLibrariesInAll = 17417,
        kLibrariesInAllToo = 17418,
        kSendAgain = 17419,
        kReset = 17424,
        kClearCriterion = 17425,
        kTextChanged = 17426,
        kApplyText = 17427,
        kColorChanged = 17428,
        kApplyColor = 17429,
        kActiveView = 17221,
        kViewsChanged = 17224,
        kSetup = 17450,
    };

    ColorLibrarySearchGroup(BaseADMDialog* dialog, SPPlugin* plugin, ColorLibrarySuperViewGroup* superView,
                            const ColorLibrarySearchItems& items);
    ~ColorLibrarySearchGroup() override;

    ItemPane* Clone() override { return nullptr; }
    // Places the row in the rectangle (panel units).
    virtual void Layout(const PaneRect& rectangle);
    void ListenToMessage(int32_t message, void* parameter) override;
    bool IsSearchAll() const { return m_searchAll != 0; }
    // The mode as the panel restores it.
    void SetSearchAll(bool on);

    ColorLibraryViewGroup* CurrentView() const { return m_currentView; }
    ColorLibraryFindETextPane* TextBox() const { return m_textBox; }
    ColorLibraryFindColorBtnPane* ColorSwatch() const { return m_colorSwatch; }
    ColorLibraryFindBtnPane* FieldButton() const { return m_fieldButton; }
    PicturePushButtonPane* ResetButton() const { return m_resetButton; }
    ColorLibraryPreferencesBtnPane* SetupButton() const { return m_setupButton; }

protected:
    // To the current view, or to every view in the all-libraries mode.
    void SendToViews(int32_t message, void* parameter);
    // To the member panes, with the group's own listening off.
    void TellPanes(int32_t message, void* parameter);
    void RefreshFromCurrentView();
    void RefreshAll();
    CVDBMarked* RecordsOf(ColorLibraryViewGroup* view) const;

private:
    BaseADMDialog* m_dialog;
    SPPlugin* m_plugin;
    ColorLibrarySuperViewGroup* m_superView;
    ColorLibraryViewGroup* m_currentView = nullptr;
    uint8_t m_searchAll = 0;
    ColorLibraryFindETextPane* m_textBox = nullptr;
    ColorLibraryFindColorBtnPane* m_colorSwatch = nullptr;
    ColorLibraryFindBtnPane* m_fieldButton = nullptr;
    PicturePushButtonPane* m_resetButton = nullptr;
    ColorLibraryPreferencesBtnPane* m_setupButton = nullptr;
    int32_t m_frameItemID;
};
