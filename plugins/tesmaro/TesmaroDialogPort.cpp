/*
 * Runs the rapport dialog for the command and carries values across in both directions. Each Modal
 * call builds a fresh dialog from the stored sources, seeds it from the caller's values, runs it,
 * and copies the results back only after OK or Set origin. On the other outcomes the caller's
 * values stay exactly as they were passed in.
 */
#include "plugins/tesmaro/TesmaroDialogPort.h"

#include "framework/host/module/SampleUtilities.h"

#include <cstring>
#include <new>
#include <string>
#include <wx/xrc/xmlres.h>

namespace {

// Resources are looked up by the id written in decimal, so 16000 is found as the node named
// "16000".
bool HasDialogResource(int32_t id)
{
    wxXmlResource* resources = wxXmlResource::Get();
    return resources && resources->GetResourceNode(wxString(std::to_string(id))) != nullptr;
}

class WindowDialog final : public TesmaroDialogPort
{
public:
    explicit WindowDialog(const TesmaroDialogSources& sources) : m_sources(sources) {}

    int32_t Modal(SPPlugin* plugin, int32_t resource, TesmaroDialogValues& values) override
    {
        if (!HasToolkitDisplay() || !HasDialogResource(resource))
            return kCancel;
        // The plug-in is set on a copy, so the stored sources stay the same from one call to the
        // next; the pointers inside are still borrowed and must be valid while the dialog runs.
        TesmaroDialogSources sources = m_sources;
        sources.plugin = plugin;
        TesmaroDialog dialog(sources);
        dialog.repeat = values.repeat;
        dialog.autoRapport = values.autoRapport;
        dialog.display = values.display;
        dialog.initialOffsetH = values.initialOffsetH;
        dialog.initialOffsetV = values.initialOffsetV;
        dialog.docResolution = values.resolution;
        dialog.rulerUnits = values.rulerUnits;
        dialog.resolutionUnit = values.resolutionUnit;
        const int32_t closed = dialog.Run();
        // Passed on before the test below, which would otherwise turn 0 into Cancel and hide that
        // no window was made.
        if (closed == kNotMade)
            return closed;
        // The dialog ends itself with OK or Set origin only; a window closed any other way
        // (the window's own close, a script's cancel) keeps the document as it was.
        if (closed != TesmaroDialog::kOK && closed != TesmaroDialog::kSetOrigin)
            return kCancel;
        values.repeat = dialog.repeat;
        values.autoRapport = dialog.autoRapport;
        values.display = dialog.display;
        // The drop and offset fields travel outward only: whatever the caller had in them is not
        // given to the dialog before it runs.
        values.dropUnits = dialog.dropUnits;
        values.dropValue = dialog.dropValue;
        values.dropDenominator = dialog.dropDenominator;
        values.dropHorizontal = dialog.dropHorizontal;
        values.offsetValueH = dialog.offsetValueH;
        values.offsetValueV = dialog.offsetValueV;
        values.offsetHUnit = dialog.offsetUnitsH;
        values.offsetVUnit = dialog.offsetUnitsV;
        values.setOrigin = dialog.setOrigin;
        values.initialOffsetH = dialog.initialOffsetH;
        values.initialOffsetV = dialog.initialOffsetV;
        return closed;
    }

private:
    TesmaroDialogSources m_sources;
};

} // namespace

std::unique_ptr<TesmaroDialogPort> MakeTesmaroDialog(const TesmaroDialogSources& sources)
{
    // A failed allocation gives an empty pointer instead of an exception, so the result has to be
    // tested before use.
    return std::unique_ptr<TesmaroDialogPort>(new (std::nothrow) WindowDialog(sources));
}
