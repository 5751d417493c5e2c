/*
 * Applies the shared styling to a dialog in steps that its owner calls around its own setup.
 * DressStorkDialog comes first and PlaceStorkDialog last; the banner and tab order are separate
 * calls for the dialogs that want them. No state is kept between the calls.
 */
#include "plugins/storkcommon/dialogs/StorkDialogLook.h"

#include "framework/host/module/ADMSuiteObjects.h"
#include "framework/panes/DialogPlacement.h"
#include "framework/panes/PanelDialogLook.h"
#include "libs/adm/jovADMBasicSuite4.h"

#include <wx/control.h>
#include <wx/dialog.h>

#include <string>
#include <vector>

namespace tvrk::stork {

namespace {

constexpr int32_t kBannerItem = 3;
constexpr int32_t kVersionItem = 4;
constexpr int32_t kBannerMargin = 10;
constexpr int32_t kTitleFont = 6;
constexpr int32_t kRightJustify = 2;

// Whether the module's file name (without its folder and extension) holds "B0", the mark
// of the modules that show the second banner. The shell's own test is not linked into the
// format modules.
bool ModuleFileNameHasB0(SPPlugin* plugin)
{
    const SPPlatformFileSpecification spec = jovADMBasicSuite4::GetPluginFileSpec(plugin);
    const std::string path(spec.path);
    const size_t slash = path.rfind('/');
    const size_t start = slash == std::string::npos ? 0 : slash + 1;
    const size_t dot = path.rfind('.');
    // A dot before the last slash belongs to a folder and is ignored: "/a.b/StorkB0" gives
    // "StorkB0", as does "/a/StorkB0.x".
    const size_t end = dot != std::string::npos && dot >= start ? dot : path.size();
    return path.substr(start, end - start).find("B0") != std::string::npos;
}

} // namespace

void DressStorkDialog(wxDialog* dialog, int32_t firstLabel, int32_t lastLabel,
                      std::initializer_list<int32_t> titles)
{
    ScaleDialogToScreen(dialog);
    StyleDialogItems(dialog);
    for (int32_t id = firstLabel; id <= lastLabel; ++id)
        if (wxControl* label = sADMDialog.GetItem(dialog, id))
            sADMItem.SetJustify(label, ADMJustify(kRightJustify));
    for (int32_t id : titles) {
        wxControl* title = sADMDialog.GetItem(dialog, id);
        if (!title)
            continue;
        // The font must be set before measuring, as the best size depends on it.
        sADMItem.SetFont(title, ADMFont(kTitleFont));
        _t_ADMPoint best{};
        sADMItem.GetBestSize(title, &best);
        _t_ADMRect bounds{};
        sADMItem.GetBoundsRect(title, &bounds);
        // Only the right edge moves: left 20 with a best width of 80 gives 101.
        bounds.right = bounds.left + best.h + 1;
        sADMItem.SetBoundsRect(title, &bounds);
    }
}

void SetStorkBanner(wxDialog* dialog, SPPlugin* plugin)
{
    // The test looks at the file name alone, so a folder holding "B0" does not change the banner.
    const int32_t banner = ModuleFileNameHasB0(plugin) ? kStorkBannerB0 : kStorkBanner;
    SetLogoAndVersionText(dialog, kBannerItem, kVersionItem, kStorkVersion, "", banner, kBannerMargin);
}

void SetStorkTabOrder(wxDialog* dialog, std::initializer_list<int32_t> items)
{
    const std::vector<int32_t> order(items);
    sADMDialog.SetTabOrder(dialog, order.data(), int32_t(order.size()));
}

void PlaceStorkDialog(wxDialog* dialog)
{
    sADMDialog.SetDefaultItemID(dialog, 1);
    sADMDialog.SetCancelItemID(dialog, 2);
    CenterDialogOnWorkspace(dialog);
    SetPanelBackground(dialog);
}

} // namespace tvrk::stork
