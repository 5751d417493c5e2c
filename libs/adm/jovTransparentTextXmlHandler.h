// Dialog-resource handler for objects of class "jovTransparentText": builds a static text without background,
// starting empty. A plug-in adds one to the toolkit's resource loader before loading dialogs.
#pragma once

#include "libs/adm/ADMExport.h"
#include "libs/adm/jovADMXmlHandler.h"

class JOVADM_API jovTransparentTextXmlHandler : public jovADMXmlHandler
{
public:
    jovTransparentTextXmlHandler();
    // A copy is a fresh handler with the same styles: the loader's link of the
    // original is not shared, so each is freed once.
    jovTransparentTextXmlHandler(const jovTransparentTextXmlHandler& other);
    jovTransparentTextXmlHandler& operator=(const jovTransparentTextXmlHandler& other);
    ~jovTransparentTextXmlHandler() override;

    wxObject* DoCreateResource() override;
    bool CanHandle(wxXmlNode* node) override;

private:
    wxDECLARE_DYNAMIC_CLASS(jovTransparentTextXmlHandler);
};
