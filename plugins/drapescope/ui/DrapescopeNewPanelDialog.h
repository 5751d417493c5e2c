#pragma once
// The settings of a new panel (resource 16013 "Panel settings"): its name (at most 63
// bytes), its mask and its shadows, chosen among the document's alpha channels. The
// popups write the panel as they change; OK ends with 1, Cancel with 2. The dialog's
// place is kept under "Interface.NewPanel.PositionDLOG".

#include "framework/filters/PSChannelInfo.h"
#include "framework/panes/BaseADMDialog.h"

#include <cstdint>
#include <span>
#include <vector>

class CDrapescopePanel;
class DrapescopeMaskPopupPane;
class DrapescopeShadowsPopupPane;
class PushButtonPane;

class DrapescopeNewPanelDialog : public BaseADMDialog
{
public:
    static constexpr int32_t kDialogID = 16013;
    static constexpr const char* kPositionKey = "Interface.NewPanel.PositionDLOG";
    enum Item : int32_t { kOK = 1, kCancel = 2, kName = 3, kMask = 4, kShadows = 5, kLine = 9 };

    DrapescopeNewPanelDialog(CDrapescopePanel& panel, std::span<const PSChannelInfo> channels);
    ~DrapescopeNewPanelDialog() override;
    int32_t Init() override;
    void Notify(jovADMNotifier* notifier) override;
    void OnDestroy() override;

private:
    void DeletePanes();
    CDrapescopePanel& m_panel;
    std::vector<PSChannelInfo> m_channels;
    PushButtonPane* m_ok = nullptr;
    PushButtonPane* m_cancel = nullptr;
    DrapescopeMaskPopupPane* m_mask = nullptr;
    DrapescopeShadowsPopupPane* m_shadows = nullptr;
};
