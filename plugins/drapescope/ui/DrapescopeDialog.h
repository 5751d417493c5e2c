#pragma once
// The 3D preview's main dialog (resource 16000): the model view and the texture view
// with the splitter between them, the left column with the panel list, the tool, density
// and show bars and the two tabs, and OK, Cancel and "Simulation...". It covers the
// workspace, saves the model every 30 seconds through the plug-in, asks 16041 before
// Cancel drops changes, and neither Enter nor Escape closes it. It hears the texture
// layer's tiling (17100), the current panel (17213, centring the texture view on it), the
// start of a new panel's drawing (17218) and the rule (17305 ended: the real-size dialog;
// 17306 moved); Control+Z and Control+Shift+Z undo and redo the selected panels.

#include "framework/panes/CommanderDialog.h"
#include "libs/adm/ADMRecords.h"
#include "libs/rapport/VRapport.h"
#include "libs/utilities/CBroadcaster.h"
#include "libs/utilities/CCommander.h"
#include "libs/utilities/CListener.h"

#include <cstdint>
#include <memory>
#include <vector>

class CLayoutFillFromDrapescope;
class DrapescopeEditGroup;
class DrapescopePlugin;
class DrapescopePreviewGroup;
class DrapescopeSettingsTabGroup;
class DrapescopeTabPane;
class DrapescopeTextureTabGroup;
class DrapescopeViewGroup;
class ItemPane;
class PushButtonPane;
class SlashVPane;
class VirtualTexturePreviewGroup;
class wxTimer;

class DrapescopeDialog : public CommanderDialog, public CBroadcaster, public CListener, public CCommander
{
public:
    static constexpr int32_t kDialogID = 16000;
    enum Item : int32_t {
        kOK = 1,
        kCancel = 2,
        kSimulation = 30,
        kTitle = 32,
        kModelPreview = 5,
        kTexturePreview = 12
    };

    explicit DrapescopeDialog(DrapescopePlugin& plugin);
    ~DrapescopeDialog() override;

    int32_t Init() override;
    void Notify(jovADMNotifier* notifier) override;
    void OnDestroy() override;
    void ListenToMessage(int32_t message, void* parameter) override;
    bool ObeyCommand(uint32_t command, void* parameter) override;

    virtual void ShowRuleLength(const VPoint& start, const VPoint& end);
    virtual void RunSimulationDialog();

private:
    void MakeViews();
    void MakeColumn();
    void Wire();
    void LayOut();
    void DeletePanes();
    void ShowLogo();
    // The texture view's first zoom ("Simulation.Deafult.Scale.Value", 0.25) with the
    // texture's middle at the middle of the view.
    void StartTextureView();
    // The texture view's visible area for the repeat the texture layer tells (17100) and
    // the preference "Interface.RepeatPreview".
    void ShowTextureArea(const VRapport& repeat);
    static int AutosaveProc(wxDialog* dialog, wxTimer* timer);

    DrapescopePlugin& m_plugin;
    _t_ADMRect m_rect{};
    _t_ADMRect m_main{};
    _t_ADMRect m_second{};
    int32_t m_previewScreen = 0;
    int32_t m_pictureBase = 0;
    std::unique_ptr<CLayoutFillFromDrapescope> m_filler;
    DrapescopePreviewGroup* m_modelView = nullptr;
    VirtualTexturePreviewGroup* m_textureView = nullptr;
    SlashVPane* m_splitter = nullptr;
    DrapescopeViewGroup* m_list = nullptr;
    DrapescopeTabPane* m_tabs = nullptr;
    DrapescopeTextureTabGroup* m_textureTab = nullptr;
    DrapescopeSettingsTabGroup* m_settingsTab = nullptr;
    ItemPane* m_toolBar = nullptr;
    ItemPane* m_operatorBar = nullptr;
    ItemPane* m_showBar = nullptr;
    DrapescopeEditGroup* m_column = nullptr;
    std::vector<PushButtonPane*> m_buttons;
    wxTimer* m_autosave = nullptr;
    // "Interface.DrawTileEnable": read when the dialog opens, stored when it closes.
    bool m_drawTiles = false;
};

// The main dialog run modally on the plug-in's resource: 1 for OK, 2 for Cancel, -1 when
// it could not be made.
int32_t RunDrapescopeDialog(DrapescopePlugin& plugin, int32_t dialogID);
