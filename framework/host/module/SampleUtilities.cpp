/*
 * Gives plug-ins their about box, key and display checks, and a read of one host property. The
 * about text is put together from the property list in the plug-in's own module file, and a
 * failure to find or read it comes out as an empty string, which the display function takes as
 * nothing to show. The display check decides between window and console output, and also guards
 * the keyboard query. The property read goes through the host's command suites and reports failure
 * by result code.
 */
#include "framework/host/module/SampleUtilities.h"

#include "framework/host/docport/CommandSuites.h"
#include "framework/host/docport/HostSuites.h"
#include "libs/utilities/Boundary.h"
#include "platform/psapi/ModuleResources.h"
#include "platform/psapi/PSCodes.h"
#include "platform/psapi/PropertyList.h"

#include <gtk/gtk.h>
#include <wx/app.h>
#include <wx/msgdlg.h>
#include <wx/utils.h>

#include <cstdio>
#include <vector>

// Both halves are needed: an application object can exist in a process that has no display open.
bool HasToolkitDisplay()
{
    return wxTheApp != nullptr && gdk_display_get_default() != nullptr;
}

namespace {
// Three states: empty asks the keyboard, while true and false are both fixed answers, so a test
// can also force "not held".
std::optional<bool> g_controlKeyForTests;
}

bool IsControlKeyHeld()
{
    if (g_controlKeyForTests)
        return *g_controlKeyForTests;
    // The toolkit's Control stands for the left and the right key.
    return HasToolkitDisplay() && wxGetKeyState(WXK_CONTROL);
}

void SetControlKeyHeldForTests(std::optional<bool> held)
{
    g_controlKeyForTests = held;
}

std::string GenericAboutText(SPPlugin* plugin, const std::string& description)
{
    SPPlatformFileSpecification spec;
    if (!tvrk::AtBoundary("GenericAboutText", 0, [&] { return QueryPluginFile(plugin, spec) == 0; }))
        return {};
    std::vector<uint8_t> bytes;
    std::string error, name;
    psapi::PropertyList list;
    int32_t version = 0;
    // The steps depend on each other from left to right: load the bytes, parse them, then read the
    // name. The first failure skips the rest. A missing name ends the text, but a missing version
    // further down only leaves out its line.
    if (!psapi::CopyLoadedModuleResource(spec.path, psapi::kResourceTypePropertyList,
                                         psapi::kPropertyListResourceID, bytes, error) ||
        !psapi::PropertyList::Parse(bytes.data(), bytes.size(), spec.path, list, error) ||
        !list.GetPascalString(FourCC("name"), name, error))
        return {};
    // "Resize..." becomes "Resize". The size check comes first because size() - 3 would wrap round
    // for a shorter name.
    if (name.size() >= 3 && name.compare(name.size() - 3, 3, "...") == 0)
        name.resize(name.size() - 3);
    std::string text = name;
    // The major number is in the high 16 bits and the minor in the low 16: 0x00020001 reads
    // "Version 2.1". The cast to unsigned keeps a set top bit from giving a negative major number.
    if (list.GetInt32(FourCC("vers"), version, error))
        text +=
            "\nVersion " + std::to_string(uint32_t(version) >> 16) + "." + std::to_string(version & 0xFFFF);
    if (!description.empty())
        text += "\n" + description;
    return text;
}

void ShowGenericAbout(SPPlugin* plugin, const std::string& description)
{
    const std::string text = GenericAboutText(plugin, description);
    if (text.empty())
        return;
    if (HasToolkitDisplay())
        wxMessageBox(wxString::FromUTF8(text), "About", wxOK | wxICON_INFORMATION);
    else
        std::printf("%s\n", text.c_str());
}

SPErr GetTargetProperty(DescriptorClassID desiredClass, DescriptorKeyID key, PIActionDescriptor* result,
                        uint32_t index)
{
    const PSActionReferenceSuite3* references = ReferenceSuite();
    const PSActionControlSuite6* control = ActionControlSuite();
    if (!result || !references || !control)
        return psapi::kErrParm;
    *result = nullptr;
    PIActionReference reference = nullptr;
    SPErr err = references->Make(&reference);
    if (err)
        return err;
    // The reference is built from the inside out: first the property wanted, then the element that
    // holds it.
    err = references->PutProperty(reference, FourCC("Prpr"), key);
    // Index 0 asks for the current target, while 3, for example, asks for the third element of the
    // class.
    if (!err)
        err = index ? references->PutIndex(reference, desiredClass, index)
                    : references->PutEnumerated(reference, desiredClass, FourCC("Ordn"), FourCC("Trgt"));
    if (!err)
        err = control->Get(result, reference);
    // Reached on success and on failure of any step after Make, so the reference is released once
    // either way and err keeps the first failure.
    references->Free(reference);
    return err;
}
