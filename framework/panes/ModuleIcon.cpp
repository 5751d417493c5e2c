/*
 * Finds a PNG in the "icons" folder beside the module's strings file and turns it into a wxIcon.
 * The plug-in leads to its file, the file to the folder and the id to the name; a missing or
 * unreadable picture ends in false before the icon is touched.
 */
#include "framework/panes/ModuleIcon.h"

#include "libs/adm/ADMPluginFiles.h"
#include "libs/adm/jovADMBasicSuite4.h"

#include <wx/bitmap.h>
#include <wx/icon.h>
#include <wx/image.h>
#include <wx/log.h>

#include <filesystem>
#include <string>
#include <system_error>

bool LoadModuleIcon(SPPlugin* plugin, int32_t iconID, wxIcon& icon)
{
    const SPPlatformFileSpecification spec = jovADMBasicSuite4::GetPluginFileSpec(plugin);
    if (spec.path[0] == 0)
        return false;
    // Mask and unsigned cast keep the name a plain number from 0 to 65535: 16000 gives
    // "16000.png", -1 gives "65535.png".
    const std::filesystem::path file = std::filesystem::path(BuildModuleStringsPath(spec)).parent_path() /
                                       "icons" / (std::to_string(uint32_t(iconID) & 0xFFFFu) + ".png");
    std::error_code error;
    if (!std::filesystem::is_regular_file(file, error))
        return false;
    // wxImage reads PNG only once a handler is registered; the lookup keeps later calls from
    // adding another.
    if (!wxImage::FindHandler(wxBITMAP_TYPE_PNG))
        wxImage::AddHandler(new wxPNGHandler);
    wxImage image;
    // A damaged file is no icon; the toolkit's own message about it is not wanted here.
    const wxLogNull quiet;
    if (!image.LoadFile(wxString::FromUTF8(file.string()), wxBITMAP_TYPE_PNG) || !image.IsOk())
        return false;
    icon.CopyFromBitmap(wxBitmap(image));
    return icon.IsOk();
}
