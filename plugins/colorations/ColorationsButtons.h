#pragma once
// The picture buttons of the main window's left column and of the row under the list of
// colorations:
//   ColorationsNewBtnPane (item 9): the list's command menu (New, Duplicate, Delete,
//     Sort, Information, Hue, Load, the four saves) sent as 17111 with the entry index,
//     its keys (Ctrl+N, Ctrl+D, Ctrl+I, Delete and Backspace) and its entries enabled by
//     the selection and the edit lock of the current coloration;
//   ColorationsPlayBtnPane (item 8): the multicoloration output, 17110, enabled while a
//     coloration is current;
//   ColorationsPreferencesBtnPane (item 18, Ctrl+K): the preferences dialog; on Ok the
//     process-wide colour-difference formula and ramp exponent take its values, the run's
//     sets its use-composite-channels flag, and a changed repeat-preview mode goes out as
//     17701;
//   ColorationsPagSetupBtnPane (item 11): the selection set-up dialog within the limits of
//     the repeat-preview mode; on Ok 17650, 17502 and 17500 carry its results;
//   ColorationsCardPlayBtnPane (item 20): the card dialog with the selected colorations
//     and the guide colour; the preview shows its coloration again afterwards, whatever
//     the dialog did.
// The dialogs that other parts of the plug-in bring are reached through replaceable
// functions that answer Cancel until they are given.

#include "framework/panes/PictureMenuButtonPane.h"
#include "framework/panes/PicturePushButtonPane.h"
#include "libs/utilities/CCommander.h"
#include "plugins/colorations/ColorationsPlugin.h"
#include "plugins/colorations/core/ColorationsPrefs.h"
#include "plugins/colorations/core/SelectionRectangle.h"

#include <array>
#include <cstdint>
#include <functional>
#include <vector>

class NColoration;
class NColorations;
class NColorationsMarked;
class NColorationSettingsFolder;

// The three pictures of a button: normal, pressed, disabled.
using ButtonPictures = std::array<int32_t, 3>;

// The new button's menu entries (the separators included), by index.
inline constexpr int32_t kNewButtonEntries = 15;
// Which entries of the new button are enabled: New (0) and Load (10) always; Duplicate
// (1) with a current coloration; Delete (2) with one unless it is locked and at most one
// row is selected; Hue (8) with an unlocked current one and at most one row; Information
// (6) below two selected rows; Sort (4) and the saves (11-14) while the set holds
// colorations.
std::array<bool, kNewButtonEntries> NewButtonEntryStates(bool current, bool currentLocked, int32_t selected,
                                                         bool setHasColorations);

class ColorationsNewBtnPane : public PictureMenuButtonPane, public CCommander
{
public:
    ColorationsNewBtnPane(wxControl* item, CMemoryController* controller, const ButtonPictures& pictures);
    ~ColorationsNewBtnPane() override;

    void ListenToMessage(int32_t message, void* parameter) override;
    bool ObeyCommand(uint32_t command, void* parameter) override;
    // 17111 with the entry index.
    void Broadcast(int32_t index) override;

    std::array<bool, kNewButtonEntries> EntryStates() const;
    int32_t SelectionCount() const { return m_selected; }

private:
    void UpdateEntries();

    NColorations* m_set = nullptr;
    NColoration* m_current = nullptr;
    int32_t m_selected = 0;
};

class ColorationsPlayBtnPane : public PicturePushButtonPane
{
public:
    ColorationsPlayBtnPane(wxControl* item, const ButtonPictures& pictures);
    ~ColorationsPlayBtnPane() override;
    void ListenToMessage(int32_t message, void* parameter) override;
};

// What the preferences dialog answers its opener after Ok.
struct PreferencesAnswer
{
    int16_t colorDelta = 0;
    float colorGamma = 1.0f;
    bool useCompositeChannels = true;
    int32_t repeatPreview = 0;
    bool repeatPreviewChanged = false;
};

class ColorationsPreferencesBtnPane : public PicturePushButtonPane, public CCommander
{
public:
    // The dialog's result with its answer (the plug-in's preferences dialog unless replaced).
    using Dialog = std::function<int32_t(PreferencesAnswer& answer)>;

    ColorationsPreferencesBtnPane(wxControl* item, CMemoryController* controller,
                                  const ButtonPictures& pictures, NColorationSettingsFolder* settings,
                                  uint32_t folderFlags);
    ~ColorationsPreferencesBtnPane() override;

    bool ObeyCommand(uint32_t command, void* parameter) override;
    void Broadcast() override;
    void SetDialog(Dialog dialog) { m_dialog = std::move(dialog); }
    // The coloration sets that take the use-composite-channels flag after Ok (the run's).
    void SetColorationSets(std::vector<NColorations*> sets) { m_sets = std::move(sets); }
    // Runs the dialog and passes its results on: its result.
    int32_t OpenPreferences();

private:
    Dialog m_dialog;
    std::vector<NColorations*> m_sets;
};

// The selection set-up dialog's inputs and, after Ok, its results.
struct SelectionSetUp
{
    SelectionRectangle selection;
    double resolution = 72.0;
    double referenceWidth = 0, referenceHeight = 0;
    // The ranges of the origin and the largest width and height.
    int32_t hMin = 0, hMax = 0, vMin = 0, vMax = 0;
    int32_t largestWidth = 0, largestHeight = 0;
    _t_ADMRGBColor guides{};
    bool guidesVisible = true;
};

// The largest document side of the host: 30 000 pixels before version 8, else 300 000; an
// unknown version (0 or less) is taken as the older host.
int32_t LargestDocumentSide(int32_t hostVersion);
// The limits of the selection by the repeat-preview mode (1 the repeat tile, 2 the
// document, else the host's largest side around the origin).
void SelectionLimits(SelectionSetUp& setUp, int32_t mode, const VRapport& repeat, int32_t documentWidth,
                     int32_t documentHeight, int32_t hostVersion);

class ColorationsPagSetupBtnPane : public PicturePushButtonPane
{
public:
    static constexpr int32_t kDialogID = 16010;
    using Dialog = std::function<int32_t(SelectionSetUp& setUp)>;

    ColorationsPagSetupBtnPane(wxControl* item, const ButtonPictures& pictures, ColorationsPlugin& plugin,
                               int32_t repeatPreviewMode);
    ~ColorationsPagSetupBtnPane() override;

    void ListenToMessage(int32_t message, void* parameter) override;
    void Broadcast() override;
    void SetDialog(Dialog dialog) { m_dialog = std::move(dialog); }
    // The dialog's inputs as the next click gives them.
    SelectionSetUp PrepareSetUp() const;
    int32_t RepeatPreviewMode() const { return m_mode; }

private:
    ColorationsPlugin& m_plugin;
    int32_t m_mode;
    Dialog m_dialog;
};

struct SPPlugin;
class wxDialog;
class CardPagSetupDialog;
// Fills the card dialog's inputs from the run (its colorations, preview chain, document
// and selection rectangle) and binds the host's side.
void PrepareCardDialog(CardPagSetupDialog& dialog, ColorationsPlugin& plugin, NColoration* current,
                       const ColorationsPrefs::GuideRGB& guides, const std::vector<int32_t>& selected);
// Opens the card dialog over the run (its colorations, preview chain and document) and
// binds the host's side; the dialog's result, or the code that kept it from opening.
int32_t RunCardDialog(ColorationsPlugin& plugin, SPPlugin* ref, wxDialog* window, NColoration* current,
                      const ColorationsPrefs::GuideRGB& guides, const std::vector<int32_t>& selected);

class ColorationsCardPlayBtnPane : public PicturePushButtonPane
{
public:
    static constexpr int32_t kDialogID = 16050;
    // The card dialog: the current coloration, the guide colour and the selected
    // positions in order; its result.
    using Dialog = std::function<int32_t(NColoration* current, const ColorationsPrefs::GuideRGB& guides,
                                         const std::vector<int32_t>& selected)>;

    ColorationsCardPlayBtnPane(wxControl* item, const ButtonPictures& pictures, ColorationsPlugin& plugin,
                               NColorationsMarked* marked);
    ~ColorationsCardPlayBtnPane() override;

    void ListenToMessage(int32_t message, void* parameter) override;
    void Broadcast() override;
    void SetDialog(Dialog dialog) { m_dialog = std::move(dialog); }
    NColoration* Current() const { return m_current; }

private:
    ColorationsPlugin& m_plugin;
    NColorationsMarked* m_marked;
    NColoration* m_current = nullptr;
    Dialog m_dialog;
};
