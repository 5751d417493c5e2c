// Dialog-resource handler for objects of class "jovPopupCtrl": builds a read-only pop-up menu item (a
// jovComboCtrl) without its popup. A plug-in adds one to the toolkit's resource loader before loading
// dialogs.
#pragma once

#include "libs/adm/ADMExport.h"
#include "libs/adm/jovADMXmlHandler.h"

class JOVADM_API jovPopupCtrlXmlHandler : public jovADMXmlHandler
{
public:
    jovPopupCtrlXmlHandler();
    // A copy is a fresh handler with the same styles: the loader's link of the
    // original is not shared, so each is freed once.
    jovPopupCtrlXmlHandler(const jovPopupCtrlXmlHandler& other);
    jovPopupCtrlXmlHandler& operator=(const jovPopupCtrlXmlHandler& other);
    ~jovPopupCtrlXmlHandler() override;

    wxObject* DoCreateResource() override;
    bool CanHandle(wxXmlNode* node) override;

private:
    wxDECLARE_DYNAMIC_CLASS(jovPopupCtrlXmlHandler);
};
