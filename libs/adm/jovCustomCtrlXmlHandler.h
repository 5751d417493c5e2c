// Dialog-resource handler for objects of class "jovCustomCtrl": builds a dialog item drawn by the plug-in.
// A plug-in adds one to the toolkit's resource loader before loading dialogs.
#pragma once

#include "libs/adm/ADMExport.h"
#include "libs/adm/jovADMXmlHandler.h"

class JOVADM_API jovCustomCtrlXmlHandler : public jovADMXmlHandler
{
public:
    jovCustomCtrlXmlHandler();
    // A copy is a fresh handler with the same styles: the loader's link of the
    // original is not shared, so each is freed once.
    jovCustomCtrlXmlHandler(const jovCustomCtrlXmlHandler& other);
    jovCustomCtrlXmlHandler& operator=(const jovCustomCtrlXmlHandler& other);
    ~jovCustomCtrlXmlHandler() override;

    wxObject* DoCreateResource() override;
    bool CanHandle(wxXmlNode* node) override;

private:
    wxDECLARE_DYNAMIC_CLASS(jovCustomCtrlXmlHandler);
};
