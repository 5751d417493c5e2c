// The layouts a run's coloration list and channel view draw through, and the row icons.
#include "plugins/colorations/ColorationsPlugin.h"

#include "framework/extensions/DocumentChannels.h"
#include "framework/layout/CLayout.h"
#include "framework/layout/CLayoutBody.h"
#include "framework/layout/CLayoutFilterColorItem.h"
#include "framework/layout/CLayoutFilterRectItem.h"
#include "framework/layout/CLayoutIconItem.h"
#include "framework/layout/LayoutRecords.h"
#include "framework/layout/LoadLayoutFile.h"
#include "framework/panes/GlobalsADMItem.h"
#include "libs/color/NColoration.h"
#include "libs/utilities/Boundary.h"
#include "libs/utilities/CNewDataController.h"
#include "libs/utilities/NFile.h"
#include "libs/utilities/NPath.h"
#include "plugins/colorations/ColorationsNames.h"
#include "plugins/colorations/ColorationsServices.h"
#include "plugins/colorations/core/ColorationRowLayout.h"
#include "plugins/colorations/core/ColorationsPrefKeys.h"
#include "plugins/colorations/core/ColorationsPrefs.h"
#include "plugins/colorations/core/ColorationsProcessSettings.h"

#include <cairo.h>

namespace {

constexpr const char* kChannelLayoutFile = "Channel extended.lyt";
// Side of the square row icons, and also the height of a row whose template has no Name element.
constexpr int32_t kIconSide = 16;

// The run's data controller; one of this file's own while the services are not started.
CMemoryController* Controller(ColorationsPlugin& plugin)
{
    if (plugin.Services() && plugin.Services()->DataController())
        return plugin.Services()->DataController();
    // Made on first use and kept until the process ends, so layouts created with this pointer can
    // outlive the call. Later calls without services share the same one.
    static CNewDataController own;
    return &own;
}

void Place(CLayoutElement& element, double left, double top, double width, double height)
{
    element.SetLeft(left, 1.0);
    element.SetTop(top, 1.0);
    element.SetWidth(width, 1.0);
    element.SetHeight(height, 1.0);
}

} // namespace

// Has to run before BuildColorationRowLayout, which copies these pointers into the layout's icon
// items. After a reload an existing row layout still has the earlier pointers and needs to be
// built again.
void ColorationsPlugin::LoadRowIcons()
{
    // Gives back the earlier set first; overwriting the slots directly would lose the surfaces
    // they hold.
    ReleaseRowIcons();
    const GlobalsADMItem globals; // the panel's brightness is read while held
    const RowIconNames names = RowIconsForBrightness(GetPanelBrightness());
    // The order is fixed by the index column in BuildColorationRowLayout's icon table: 0 padlock,
    // 1 folder, 2 world, 3 old version.
    const char* const all[] = {names.padlock, names.folder, names.world, names.oldVersion};
    for (int i = 0; i < 4; ++i)
        m_run.icons[i] = LoadIcon(all[i], "png");
}

void ColorationsPlugin::ReleaseRowIcons()
{
    // Taken by reference, so the null is stored in the run itself and no slot keeps pointing to a
    // released surface.
    for (cairo_surface_t*& icon : m_run.icons) {
        ReleaseIcon(icon);
        icon = nullptr;
    }
}

// Parses the row template, then adds in code what depends on the document and panel: the preview,
// the colour chips and the icons. Returns the parser's status if that is not 0, otherwise 0.
int32_t ColorationsPlugin::BuildColorationRowLayout()
{
    // This points into the old layout, which the next statement destroys, so it is cleared first
    // and stays null if the build ends early.
    m_run.rowFilterItem = nullptr;
    m_run.rowLayout = std::make_unique<CLayout>(Controller(*this), nullptr);
    if (const int16_t status = m_run.rowLayout->ParseTemplate(ColorationRowLayoutText(), nullptr))
        return status;
    CLayoutBody* body = m_run.rowLayout->GetBody();
    // A template without a body counts as success, with nothing added to it.
    if (!body)
        return 0;
    LayoutChildInfo info;
    const int32_t nameIndex = body->FindChildByName("Name", info, nullptr);
    CLayoutElement* name = nameIndex >= 0 ? body->GetChild(nameIndex) : nullptr;

    // The preview of the coloration; the run binds it to its coloration chain.
    auto preview = std::make_unique<CLayoutFilterRectItem>(Controller(*this), body);
    Place(*preview, 5, 5, 114, 65);
    preview->SetRateMode(3);
    preview->SetOriginH(0, 1.0);
    preview->SetOriginV(0, 1.0);
    preview->SetFillRepeat(false);
    preview->SetRate(1.0);
    // The bare pointer is noted before release() hands the item to the body; it is valid as long
    // as this row layout exists.
    m_run.rowFilterItem = preview.get();
    body->AddChild(preview.release());

    // One chip per item of a coloration made from the document's channels.
    NColoration sample(ColorationsProcessSettings::Module().GetColorEngine(), nullptr);
    // The sample is filled just to learn how many items a coloration gets from the current
    // channels. It is gone when the function returns.
    ApplyDocumentChannels(
        sample, m_run.selection, m_run.channels, ColorationsText(kBackgroundChannelText, PluginRef()), true,
        int16_t(sample.GetSpace()), std::string(), ColorationsProcessSettings::Module().GetColorEngine());
    const int32_t width = int32_t(body->GetWidth(1.0));
    const RowChipLayout chips = PlaceRowChips(width, int32_t(sample.GetItemCount()));
    for (size_t j = 0; j < chips.lefts.size(); ++j) {
        auto chip = std::make_unique<CLayoutFilterColorItem>(Controller(*this), body);
        Place(*chip, chips.lefts[j], chips.tops[j], 12, 12);
        // The index makes each chip's name distinct: the first is __CLR_ITM_0_Color, the second
        // __CLR_ITM_1_Color.
        chip->SetName(("__CLR_ITM_" + std::to_string(j) + "_Color").c_str());
        body->AddChild(chip.release());
    }
    if (name)
        name->SetTop(chips.nameTop, 1.0);
    // Without a Name element the height is 16, which puts the padlock's top at exactly 0.
    const int32_t height = name ? chips.bodyHeight : kIconSide;
    body->SetHeight(height, 1.0);

    // Positions count from the body's right edge: at a width of 200 the padlock starts at 188 and
    // the others at 185, 184 and 184. The last number picks the slot in m_run.icons.
    const struct
    {
        const char* name;
        int32_t left;
        int32_t top;
        int icon;
    } icons[] = {{"LockEdit", width - 12, height - kIconSide, 0},
                 {"LocalLocation", width - 15, 4, 1},
                 {"RemoteLocation", width - 16, 4, 2},
                 {"BinaryLocation", width - 16, 4, 3}};
    for (const auto& i : icons) {
        auto item = std::make_unique<CLayoutIconItem>(Controller(*this), body);
        Place(*item, i.left, i.top, kIconSide, kIconSide);
        item->SetName(i.name);
        item->SetIcon(m_run.icons[i.icon]);
        body->AddChild(item.release());
    }
    return 0;
}

// Uses the user's layout file if one is set and loads with status 0, and the built-in text in any
// other case. An empty preference skips the attempt to load.
void ColorationsPlugin::BuildChannelLayouts()
{
    m_run.channelLayout = std::make_unique<CLayout>(Controller(*this), nullptr);
    const std::string userPath = ColorationsPrefs::ReadText(ColorationsKeys::kLayoutPathKey);
    bool loaded = false;
    if (!userPath.empty())
        loaded = LoadLayoutFile(Controller(*this), m_run.channelLayout.get(),
                                NPath(NString(userPath, NString::kEncodingUTF8))) == 0;
    if (!loaded) {
        // The built-in layout, kept as a file the user may start a layout of their own from.
        m_run.channelLayout = std::make_unique<CLayout>(Controller(*this), nullptr);
        const std::string& text = ChannelLayoutText();
        const std::string folder = NPath::GetAppDataFolder().GetStdString();
        // Adds the slash if it is missing, so a folder given as /a or as /a/ leads to the same
        // path.
        const std::string path = folder + (folder.empty() || folder.back() == '/' ? "" : "/") +
                                 "Tavorin Software/" + kChannelLayoutFile;
        bool written = false;
        try {
            // The text up to and including the last slash is the folder, which must exist before
            // the file can be written.
            NFile(NPath(NString(path.substr(0, path.rfind('/') + 1), NString::kEncodingUTF8)))
                .CreateDirectories();
            WriteFileReplacing(path, text);
            written = true;
        } catch (...) {
            // A failed write is reported and goes no further: the layout is parsed from the text
            // in memory, so the run has it either way.
            tvrk::TellCurrentFailure("ColorationsPlugin::BuildChannelLayouts");
        }
        m_run.channelLayout->ParseTemplate(text, nullptr);
        // The layout gets a path only when the file was really written, so it does not name one
        // that may not exist.
        if (written)
            m_run.channelLayout->SetPath(NPath(NString(path, NString::kEncodingUTF8)), false);
    }
    // Copied last, so it starts from whichever layout was chosen above, and as a separate object.
    m_run.channelViewLayout = std::make_unique<CLayout>(*m_run.channelLayout, nullptr);
}
