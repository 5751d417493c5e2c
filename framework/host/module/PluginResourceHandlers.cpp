#include "framework/host/module/PluginResourceHandlers.h"

#include "libs/adm/jovCustomCtrlXmlHandler.h"
#include "libs/adm/jovPopupCtrlXmlHandler.h"
#include "libs/adm/jovTabCtrlXmlHandler.h"
#include "libs/adm/jovTransparentTextXmlHandler.h"

#include <wx/filesys.h>
#include <wx/fs_mem.h>
#include <wx/image.h>
#include <wx/xrc/xmlres.h>

void InstallPluginResourceHandlers(wxXmlResource* resources)
{
    // The file systems and image handlers are the process's: add them once.
    if (!wxFileSystem::HasHandlerForPath("memory:probe"))
        wxFileSystem::AddHandler(new wxMemoryFSHandler);
    if (!wxImage::FindHandler(wxBITMAP_TYPE_PNG))
        wxInitAllImageHandlers();
    // The plug-in's own loader gets the dialog manager's handlers, once per plug-in.
    resources->AddHandler(new jovPopupCtrlXmlHandler);
    resources->AddHandler(new jovCustomCtrlXmlHandler);
    resources->AddHandler(new jovTabCtrlXmlHandler);
    resources->AddHandler(new jovTransparentTextXmlHandler);
    resources->InitAllHandlers();
}
