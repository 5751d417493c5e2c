#pragma once
// Buttons and small dialogs of the 3D preview's main dialog:
//   the grid density change of a panel (17506 double columns, 17507 halve columns, 17508
//     double rows, 17509 halve rows) applied to its model and texture grids together;
//   the preferences button (a click, or Control+K), which runs the preferences dialog
//     and after OK tells its listeners the new values;
//   the information shown once before a new panel is drawn (16012 "New panel"), until
//     its box "Do not show again this message" is ticked.

#include "framework/panes/BaseADMDialog.h"
#include "framework/panes/PictureMenuButtonPane.h"
#include "framework/panes/PicturePushButtonPane.h"
#include "libs/utilities/CCommander.h"

#include <cstdint>
#include <string>

class CDrapescopePanel;
class CStPrefFileXML;
class CheckBoxPane;
class PushButtonPane;
struct SPPlugin;

namespace drapescope_density {
inline constexpr int32_t kDoubleColumns = 17506;
inline constexpr int32_t kHalveColumns = 17507;
inline constexpr int32_t kDoubleRows = 17508;
inline constexpr int32_t kHalveRows = 17509;
} // namespace drapescope_density

// The density change of the message on both grids of the panel, or on neither: true when
// both grids took it, with one undo state kept on the panel for it. Halving works on an
// odd count of lines only (n lines keep every other one from the first); doubling puts a
// line of midpoints between neighbours (n lines become 2n - 1). When either grid cannot
// take it nothing changes and no undo state is left.
bool ChangeGridDensity(CDrapescopePanel& panel, int32_t message);

// The preferences button: a click or Control+K (K or k in the command's high 16 bits,
// Control 64 in the low) runs the preferences dialog at the document resolution; after OK
// the pane broadcasts 17307, 17308, 17309, 18042 and 18001 (BroadcastDrapescopePreferences).
class DrapescopePrefBtnPane : public PicturePushButtonPane, public CCommander
{
public:
    DrapescopePrefBtnPane(wxControl* item, SPPlugin* plugin, CStPrefFileXML* file, double resolution,
                          int32_t normalPicture, int32_t pressedPicture, int32_t disabledPicture);
    void Broadcast() override;
    bool ObeyCommand(uint32_t command, void* parameter) override;
    // True after OK.
    bool OpenPreferences();

private:
    SPPlugin* m_plugin;
    CStPrefFileXML* m_file;
    double m_resolution;
};

// The "New" menu button: "Nuevo" (0), "Duplicar" (1), "Borrar" (2), a separator,
// "Cargar modelo..." (4), "Guardar modelo..." (5); entries 1 and 2 only while a panel is
// current (17213 with a panel; 17216 or 17213 without one turns them off). A chosen entry,
// by menu or key, is broadcast as 17211 with its number.
class DrapescopeNewBtnPane : public PictureMenuButtonPane, public CCommander
{
public:
    static constexpr int32_t kChosen = 17211;
    DrapescopeNewBtnPane(wxControl* item, int32_t normalPicture, int32_t pressedPicture,
                         int32_t disabledPicture);
    void ListenToMessage(int32_t message, void* parameter) override;
    void Broadcast(int32_t index) override;
    bool ObeyCommand(uint32_t command, void* parameter) override;
    bool PanelSelected() const { return m_panelSelected; }

private:
    void EnablePanelEntries(bool enable);
    bool m_panelSelected = false;
};
// The entry of a key command (character in the high 16 bits, modifiers in the low:
// Control 64, Alt 128), or -1: Backspace or Delete without Alt, and Control+D, with a panel
// selected: 2 and 1; Control+L, N, S (either case): 4, 0, 5.
int32_t NewMenuEntryForKey(uint32_t command, bool panelSelected);

// The texture view's size rule: the proposed size rounded down to a multiple of 20, no
// more than the maximum when one is given (above 0), and 0 below 250.
int32_t TexturePreviewSize(int32_t proposed, int32_t maximum);

// The value with up to 3 decimals, trailing zeros dropped, a point as the decimal mark.
std::string DecimalText(double value);

// The rule's information line: the measured label, a space, the measured length (up to 3
// decimals, trailing zeros dropped) with a space and its unit's name, four spaces, the real
// label, a space and the real length with its unit the same way; both lengths " -- " while
// nothing is measured (a measured length of 0).
std::string RuleInformationText(const std::string& measuredLabel, double measured,
                                const std::string& measuredUnit, const std::string& realLabel, double real,
                                const std::string& realUnit);

class DrapescopeMessageInfoDialog : public BaseADMDialog
{
public:
    enum Item : int32_t { kContinue = 1, kDoNotShow = 2, kLine = 5 };
    ~DrapescopeMessageInfoDialog() override;
    int32_t Init() override;
    void Notify(jovADMNotifier* notifier) override;
    void OnDestroy() override;

    bool doNotShow = false;

private:
    void DeletePanes();
    PushButtonPane* m_continue = nullptr;
    CheckBoxPane* m_check = nullptr;
};

// Shows the dialog modally unless the boolean preference under the key is set; sets it
// when the box was ticked. The panel list calls it with "Interface.NewPanel.Information".
void ShowInfoOnce(SPPlugin* plugin, int32_t dialogID, const char* key);
inline constexpr int32_t kNewPanelInfoDialog = 16012;
inline constexpr const char* kNewPanelInfoKey = "Interface.NewPanel.Information";
