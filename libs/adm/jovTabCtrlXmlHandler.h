// Dialog-resource handler for objects of class "jovTabCtrl": builds a tab strip drawn by the plug-in.
// A plug-in adds one to the toolkit's resource loader before loading dialogs.
#pragma once

#include "libs/adm/ADMExport.h"
#include "libs/adm/jovADMXmlHandler.h"

class JOVADM_API jovTabCtrlXmlHandler : public jovADMXmlHandler
{
public:
    jovTabCtrlXmlHandler();
    // A copy is a fresh handler with the same styles: the loader's link of the
    // original is not shared, so each is freed once.
    jovTabCtrlXmlHandler(const jovTabCtrlXmlHandler& other);
    jovTabCtrlXmlHandler& operator=(const jovTabCtrlXmlHandler& other);
    ~jovTabCtrlXmlHandler() override;

    wxObject* DoCreateResource() override;
    bool CanHandle(wxXmlNode* node) override;

private:
    wxDECLARE_DYNAMIC_CLASS(jovTabCtrlXmlHandler);
};
