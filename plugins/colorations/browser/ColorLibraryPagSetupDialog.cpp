/*
 * Runs the modal dialog that arranges a colour library's entries on pages, previews one page and
 * makes the pages as documents. Open hands in the library, and Init reads it, builds the renderer
 * and the settings and then the panes. Notify writes each change of a control into m_settings and
 * has the dependent values and the preview follow. "Make" only starts a timer, whose tick calls
 * RunMake; that gives a copy of the settings and a PageHost to the page run, which calls back to
 * render, write and save. m_cell holds the cell measured at the current resolution, so it must be
 * measured again before a scale is computed from it.
 */
#include "plugins/colorations/browser/ColorLibraryPagSetupDialog.h"

#include "framework/cms/CStProgress.h"
#include "framework/cms/CStTestAbort.h"
#include "framework/extensions/CPSProperties.h"
#include "framework/host/docport/HostSuites.h"
#include "framework/host/module/ADMSuiteObjects.h"
#include "framework/host/module/GlobalDataController.h"
#include "framework/host/stages/CPILayerFilterCTNR.h"
#include "framework/host/stages/HostDocumentSizeLimit.h"
#include "framework/panes/AlertFunctions.h"
#include "framework/panes/CheckBoxPane.h"
#include "framework/panes/CurrentDrawerDisplay.h"
#include "framework/panes/DialogPlacement.h"
#include "framework/panes/GlobalsADMItem.h"
#include "framework/panes/PaneMessages.h"
#include "framework/panes/PaneText.h"
#include "framework/panes/PopupFunctions.h"
#include "framework/panes/PopupPane.h"
#include "framework/panes/PreviewGroup.h"
#include "framework/panes/PreviewPane.h"
#include "framework/panes/ProgressBarPlusPane.h"
#include "framework/panes/PushButtonPane.h"
#include "framework/panes/RadioButtonPane.h"
#include "libs/adm/jovADMNotifier.h"
#include "libs/adm/jovADMNotifierSuite2.h"
#include "libs/geometric/LengthUnits.h"
#include "libs/utilities/CNewDataController.h"
#include "libs/utilities/NString.h"
#include "platform/psapi/PSCodes.h"
#include "plugins/colorations/browser/ColorLibraryPageRenderer.h"
#include "plugins/colorations/core/CColorLibraryProperties.h"
#include "plugins/colorations/core/ColorationsPrefKeys.h"
#include "plugins/colorations/core/ColorationsPrefs.h"
#include "plugins/colorations/core/ColorationsProcessSettings.h"
#include "plugins/colorations/dialogs/ColorationDialogLook.h"
#include "plugins/colorations/library/CVDBMarked.h"
#include "plugins/colorations/library/VDBColors.h"
#include "plugins/colorations/library/VDBFieldTypes.h"
#include "plugins/colorations/library/VDBFields.h"
#include "plugins/colorations/library/VDBLibrary.h"
#include "plugins/colorations/panes/PageRecord.h"
#include "plugins/colorations/panes/PopupPagSetupPane.h"

#include <wx/dialog.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <filesystem>
#include <utility>

namespace K = ColorationsKeys;
namespace P = ColorationsPrefs;

namespace {

constexpr int32_t kResizeMessage = 18102;
constexpr int32_t kZoomPopupItem = 55;
// The order is that of the slots in BuildPreview. The first one is the preview itself, which
// UpdatePreview redraws and RunMake activates.
constexpr int32_t kPreviewItems[] = {48, 49, 50, 51, 52, 53, 54};
constexpr int32_t kWorkingProfileText = 16205;
constexpr int32_t kFilteringText = 16902, kWritingText = 16903, kMakingText = 16906;
constexpr int32_t kMakeFailedText = 16005, kProfileMissingText = 16252, kReplaceQuestion = 16256;
constexpr int32_t kMinPaperPixels = 10;
// Both limits are per inch; SetResolutionItem converts them when the field shows a value per
// centimetre.
constexpr double kMinResolution = 1, kMaxResolution = 30000;
// What "Make" disables while it runs, and gives back as it was.
constexpr int32_t kBusyItems[25] = {
    1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 17, 18, 19, 20, 21, 22, 28, 29, 30, 31, 56, 59, 60, kZoomPopupItem};

std::string Decimal(int64_t value)
{
    return std::to_string(value);
}

// Cut to at most `bytes` bytes, never inside a character.
std::string CutUtf8(std::string text, size_t bytes)
{
    if (text.size() <= bytes)
        return text;
    // Bytes of the form 10xxxxxx continue a character, so a cut in front of one would split it.
    // "aé" is 61 C3 A9: cut to 2 bytes, text[2] is A9, so end steps back to 1, where C3 starts a
    // character, and "a" remains. Reading text[end] is in range because the text is longer than
    // the limit.
    size_t end = bytes;
    while (end > 0 && (static_cast<unsigned char>(text[end]) & 0xC0) == 0x80)
        --end;
    text.resize(end);
    return text;
}

// A missing item reads as 0, the value UpdatePageRange takes to mean that nothing was entered.
int32_t ItemInt(wxDialog* dialog, int32_t id)
{
    wxControl* item = sADMDialog.GetItem(dialog, id);
    return item ? sADMItem.GetIntValue(item) : 0;
}

// A control the dialog does not have is skipped, here and in the two helpers below.
void SetItemInt(wxDialog* dialog, int32_t id, int32_t value)
{
    if (wxControl* item = sADMDialog.GetItem(dialog, id))
        sADMItem.SetIntValue(item, value);
}

void SetItemEmpty(wxDialog* dialog, int32_t id)
{
    if (wxControl* item = sADMDialog.GetItem(dialog, id))
        sADMItem.SetText(item, "");
}

void EnableItem(wxDialog* dialog, int32_t id, bool enable)
{
    if (wxControl* item = sADMDialog.GetItem(dialog, id))
        sADMItem.Enable(item, enable ? 1 : 0);
}

bool ItemChecked(wxControl* item)
{
    return item && sADMItem.GetBooleanValue(item) != 0;
}

// Converts a paper size's limits in pixels into its unit.
double PixelsIn(double pixels, double resolution, int32_t unit)
{
    return ConvertUnitValue(pixels, resolution, 0, kLengthPixels, unit);
}

} // namespace

// The dialog a timer ticks for (the dialog manager's dialog carries its object).
static ColorLibraryPagSetupDialog* DialogOf(wxDialog* dialog)
{
    // The user data is an untyped pointer that holds a BaseADMDialog, so it has to be cast back to
    // exactly that type first. The dynamic cast then gives null for a dialog of another class,
    // which the timer ticks test for.
    return dynamic_cast<ColorLibraryPagSetupDialog*>(
        static_cast<BaseADMDialog*>(sADMDialog.GetUserData(dialog)));
}

// The services' storage: none until the plug-in installs them.
struct ColorLibraryPagSetupDialog_ServicesHolder
{
    // A static inside the function is created on first use, so services can be installed however
    // early without depending on the order of static initialisation.
    static LibraryPrintoutServices& Get()
    {
        static LibraryPrintoutServices services;
        return services;
    }
};

// Replaces the whole set at once. The callbacks are looked up at each use, but an open dialog
// keeps the documents object it took in Init.
void ColorLibraryPagSetupDialog::SetServices(LibraryPrintoutServices services)
{
    ColorLibraryPagSetupDialog_ServicesHolder::Get() = std::move(services);
}

const LibraryPrintoutServices& ColorLibraryPagSetupDialog::Services()
{
    return ColorLibraryPagSetupDialog_ServicesHolder::Get();
}

int32_t ColorLibraryPagSetupDialog::Open(CVDBMarked* records, CLayout* presentation,
                                         CLayoutFillFromVDB* filler, SPPlugin* plugin)
{
    // The dialog lives only for this call. The library, presentation and filler are borrowed and
    // must outlive it, and they have to be set before Modal because Init reads them.
    ColorLibraryPagSetupDialog dialog;
    dialog.SetLibrary(records, presentation, filler);
    return dialog.Modal(plugin, nullptr, kLibraryPrintoutDialogID, 0, 0, nullptr);
}

// The page run's host: the dialog's chain renders, the installed documents make, write,
// save and close.
class ColorLibraryPagSetupDialog::PageHost : public LibraryPageHost
{
public:
    // Made on the stack in RunMake for a single run, so the reference to the dialog holds for the
    // host's whole life.
    PageHost(ColorLibraryPagSetupDialog& dialog, SPPlugin* plugin) : m_dialog(dialog), m_plugin(plugin) {}

    void SetProgressText(const std::string& text) override
    {
        if (ProgressBarPlusPane* bar = Bar())
            bar->SetMessageText(text.c_str());
    }
    bool Aborted() override { return StTestAbort(); }
    int32_t RenderContent(int32_t page, const LibraryPageRect& content) override
    {
        ColorLibraryPagSetupDialog& d = m_dialog;
        // The page number goes into the current properties before the page is drawn, so that
        // layouts showing it get this page's number. Invalidate then drops what was drawn for the
        // previous page.
        d.m_pageProperties->SetProperty("Page", 0, Decimal(page).c_str());
        d.m_renderer->Arrange(d.m_settings, page);
        d.m_renderer->Invalidate();
        return d.m_renderer->Render(content, d.m_outputDepth);
    }
    int32_t MakeDocument(const std::string& name, int32_t width, int32_t height, uint32_t) override
    {
        ColorLibraryPagSetupDialog& d = m_dialog;
        // Only the name and size come from the page run. Resolution, mode, depth and profile are
        // the dialog's, so all documents of a run share them.
        LibraryPageDocumentSpec spec;
        spec.name = name;
        spec.width = width;
        spec.height = height;
        spec.resolution = d.m_settings.ResolutionPerInch();
        spec.colorSpace = d.m_colorSpace;
        spec.depth = d.m_outputDepth;
        spec.profileName = d.m_profileName;
        return d.m_documents->MakeDocument(spec);
    }
    // Returns 0 to let the run go on. When the profile is missing the user has been told by the
    // alert here, so the run ends with the cancel code rather than with an error of its own.
    int32_t CheckProfile() override
    {
        if (m_dialog.m_documents->CarriesProfile(m_dialog.m_profileName))
            return 0;
        if (const LibraryPrintoutServices& services = Services(); services.alert)
            services.alert(kProfileMissingText, 0);
        else
            ShowErrorAlertResource(m_plugin, kProfileMissingText, m_dialog.m_dialog);
        return psapi::kPSUserCanceledErr;
    }
    int32_t WritePage(const LibraryPageRect& write) override
    {
        SetProgressText(GetPluginString(m_plugin, kWritingText));
        if (ProgressBarPlusPane* bar = Bar())
            bar->UpdateProgress(1, 1);
        // The port is tested before the empty page, so a run without a working image fails even
        // when there is nothing to write.
        CPILayerPort* port = m_dialog.m_renderer->WorkingPort();
        if (port == nullptr)
            return -108;
        // A page without cells has nothing to write: it stays white.
        if (write.bottom <= write.top || write.right <= write.left)
            return 0;
        return m_dialog.m_documents->WritePage(port, write);
    }
    bool FileExists(const std::string& path) override
    {
        // The path is UTF-8 and is converted as such. With the error code overload a path that
        // can't be examined counts as not existing instead of throwing.
        std::error_code error;
        return std::filesystem::exists(std::filesystem::u8path(path), error);
    }
    bool AskReplace(const std::string& path) override
    {
        const LibraryPrintoutServices& services = Services();
        if (services.askReplace)
            return services.askReplace(path);
        // Only answer 1 allows the replacement; every other way of leaving the question refuses
        // it.
        return AskQuestionResource(m_plugin, kReplaceQuestion, m_dialog.m_dialog) == ADMAnswer(1);
    }
    int32_t SaveDocument(const std::string& path, bool large) override
    {
        return m_dialog.m_documents->SaveDocument(path, large);
    }
    int32_t CloseDocument() override
    {
        const int32_t closed = m_dialog.m_documents->CloseDocument();
        // The current document is forgotten even when closing failed, and the result of the close
        // is still what the caller gets.
        m_dialog.m_documents->ForgetCurrent();
        return closed;
    }

private:
    ProgressBarPlusPane* Bar() const
    {
        // Null when BuildPreview gave up for want of a control, so callers have to test it.
        return m_dialog.m_preview ? m_dialog.m_preview->GetProgressBar() : nullptr;
    }

    ColorLibraryPagSetupDialog& m_dialog;
    SPPlugin* m_plugin;
};

ColorLibraryPagSetupDialog::ColorLibraryPagSetupDialog()
    : CBroadcaster(GetGlobalDataController()), CListener(GetGlobalDataController())
{
}

ColorLibraryPagSetupDialog::~ColorLibraryPagSetupDialog()
{
    // A dialog that never ran its OnDestroy (Init failed early) still lets go of all.
    DeletePanes();
    if (m_propertiesSwapped) {
        SetCurrentPSProperties(m_savedProperties);
        m_propertiesSwapped = false;
    }
}

void ColorLibraryPagSetupDialog::SetLibrary(CVDBMarked* records, CLayout* presentation,
                                            CLayoutFillFromVDB* filler)
{
    m_records = records;
    m_presentation = presentation;
    m_filler = filler;
}

// Takes what the pages need from the library: record count, colour mode, profile name and file
// name. Init calls it before it builds the renderer, which is given the mode and the profile.
void ColorLibraryPagSetupDialog::ReadLibrary()
{
    // Everything is reset first, so each early return below leaves plain empty values.
    m_recordCount = 0;
    m_colorSpace = 0;
    m_profileName.clear();
    m_libraryName.clear();
    if (!m_records)
        return;
    const VDBTableRef table = m_records->GetColorTable();
    const VDBArraySetRef visible = m_records->GetSortedView();
    // The sorted view takes precedence over the table: with 500 records and a view of 120 the
    // pages hold 120. Counts are 64 bits wide and are limited to what an int32_t holds.
    if (visible)
        m_recordCount = static_cast<int32_t>(std::min<uint64_t>(visible->get_Count(), INT32_MAX));
    else if (table)
        m_recordCount = static_cast<int32_t>(std::min<uint64_t>(table->get_RecordCount(), INT32_MAX));
    if (table) {
        // Field 0 means not found. "Color" is asked for first, so a table that has both fields
        // takes its mode from that one.
        uint16_t field = VDBFindFieldByName(table, "Color", false);
        if (!field)
            field = VDBFindFieldByName(table, "Gradient", false);
        // A table without a colour has no page mode.
        m_colorSpace = field ? static_cast<int16_t>(VDBFieldSpaceIndex(VDBGetFieldType(table, field))) : -1;
    }
    const VDBDatabaseRef database = m_records->GetDatabase();
    if (!database)
        return;
    char profile[512] = {};
    // Goes in as the room left beside the final null and comes back as the name's length. The
    // clamp below keeps a returned length outside the buffer from reading past it: 600 would be
    // taken as 511.
    int32_t length = sizeof profile - 1;
    if (VDBGetProfileName(database, profile, &length))
        m_profileName.assign(profile, size_t(std::clamp<int32_t>(length, 0, sizeof profile - 1)));
    // Cuts the name at its first null, in case the length counted the terminator: "sRGB" returned
    // with length 5 becomes 4 characters again.
    m_profileName = m_profileName.c_str();
    // The file name with its extension: the page names drop the part from its last point.
    if (auto location = database->get_Location())
        m_libraryName = CutUtf8(std::filesystem::path(location->get_Path()).filename().string(), 255);
}

// Has to run again after each change of resolution, as the measures are pixels at that resolution.
// Without a renderer they are all zero.
void ColorLibraryPagSetupDialog::MeasureCell()
{
    m_cell = m_renderer ? m_renderer->Measure(m_settings.ResolutionPerInch()) : LibraryCellMeasures{};
}

// Gives the cell's width in page pixels after scaling, with the fraction dropped: 105 at a scale
// of 0.5 gives 52. Without a layout it is 0.
int32_t ColorLibraryPagSetupDialog::GetCellWidth() const
{
    return m_renderer && m_renderer->HasLayout() ? static_cast<int32_t>(m_cell.cellWidth * m_settings.scale)
                                                 : 0;
}

int32_t ColorLibraryPagSetupDialog::GetCellHeight() const
{
    return m_renderer && m_renderer->HasLayout() ? static_cast<int32_t>(m_cell.cellHeight * m_settings.scale)
                                                 : 0;
}

// Builds the preview only when all of its controls exist; otherwise m_preview stays null, and the
// methods that use it test for that. The renderer must exist already, since its chain is what the
// preview draws.
void ColorLibraryPagSetupDialog::BuildPreview()
{
    PreviewItems items{};
    // Filled in step with kPreviewItems, so both lists must keep the same order.
    wxControl** slots[] = {&items.preview, &items.scrollH, &items.scrollV, &items.zoom,
                           &items.rulerH,  &items.rulerV,  &items.origin};
    for (size_t k = 0; k < std::size(kPreviewItems); ++k) {
        *slots[k] = sADMDialog.GetItem(m_dialog, kPreviewItems[k]);
        if (*slots[k] == nullptr)
            return;
    }
    wxControl* progress = sADMDialog.GetItem(m_dialog, kProgress);
    wxControl* popup = sADMDialog.GetItem(m_dialog, kZoomPopupItem);
    if (!progress || !popup)
        return;
    const int32_t brightness = GetPanelBrightness();
    // The dark panels take their zoom pictures from numbers 1000 higher, for instance 17127 in
    // place of 16127.
    const bool dark = brightness == 2 || brightness == 3;
    const ZoomPopupRecord zoom{popup, dark ? 17127 : 16127, dark ? 17128 : 16128, dark ? 17129 : 16129};
    PreviewArguments a;
    const int32_t width = m_settings.PageWidth(), height = m_settings.PageHeight();
    // The rectangle is given as top, left, bottom, right, so the height comes before the width.
    a.document = VRect{0, 0, height, width};
    a.viewData = m_renderer->Selection();
    a.displayMode = LibraryPageHostMode(m_colorSpace);
    a.profileName = m_profileName.c_str();
    a.documentWidth = width;
    a.documentHeight = height;
    a.resolution = m_settings.ResolutionPerInch();
    a.tileState = m_renderer->Selection();
    a.colourDrawer = &CurrentDrawerDisplay::Shared();
    a.rulerUnit = m_settings.docWidthUnits;
    a.chain = m_renderer->Chain();
    m_preview = new PreviewGroup3(this, items, progress, zoom, a);
    // The bar stays out of sight until RunMake shows it.
    if (ProgressBarPlusPane* bar = m_preview->GetProgressBar())
        bar->HideProgress();
    // This is how the size change that FollowSize broadcasts reaches the preview. DeletePanes
    // removes it again before deleting it.
    AddListener(m_preview);
}

// Builds the dialog in an order in which each step uses the ones before: documents, library,
// renderer, settings, page properties, controls, preview. A missing document service or source
// document ends it with an error before a pane exists.
int32_t ColorLibraryPagSetupDialog::Init()
{
    const LibraryPrintoutServices& services = Services();
    m_busyTimer = m_makeTimer = nullptr;
    m_documents = services.documents ? services.documents() : nullptr;
    if (!m_documents)
        return psapi::kErrParm;
    // 1. The document the dialog opened on; the pages are made beside it.
    if (const int32_t read = m_documents->ActiveDocument(m_sourceIndex, m_sourceTitle))
        return read;
    // Document numbers start at 1, so 0 or less means there is no document to come back to after a
    // run.
    if (m_sourceIndex <= 0)
        return psapi::kErrParm;
    // 2. The library; 3. the copy of its presentation all measures are taken on, with
    // the layer that draws the cells, in a chain of the library's mode (5).
    ReadLibrary();
    {
        // Installed services come before the shell's port suite and the local controller. The
        // controller is static, so it outlives each renderer that is given it.
        const PSChannelPortsSuite3* ports = services.ports ? services.ports : ShellChannelPortsSuite();
        static CNewDataController own;
        CNewDataController* controller = services.controller ? services.controller : &own;
        m_renderer = std::make_unique<LibraryPageRenderer>(ports, controller, m_records, m_presentation,
                                                           m_filler, m_colorSpace, m_profileName);
    }
    // 4. The settings, then the depth of the pages.
    // The cells are measured at the stored resolution before the stored settings are
    // read with them (columns and rows that are missing fill the page with them).
    m_settings.Read(m_cell);
    MeasureCell();
    m_settings.Read(m_cell);
    // Any stored value other than 16 falls back to 8 bits.
    m_outputDepth = P::ReadInt(K::kOutputDepth, 8) == 16 ? 16 : 8;
    // The limits of 0.01 and 10 are the 1 to 1000 percent that the factor field allows.
    if (m_settings.scaleAuto)
        m_settings.scale = std::clamp(m_settings.ComputeAutoScale(m_cell), 0.01, 10.0);
    m_settings.UpdatePageCount(m_recordCount);
    // Kept for SetSizeItem, which asks the host itself only while this is not positive.
    m_largestSide = GetHostDocumentSizeLimit();
    // 6. The printout's page and name for every layout drawn while the dialog is open.
    m_pageProperties =
        std::make_unique<CColorLibraryProperties>(NString(m_libraryName, NString::kEncodingUTF8));
    // The previous properties are kept and put back in DeletePanes. A flag of its own records the
    // swap, so the restore does not depend on whether the saved pointer is null.
    m_savedProperties = GetCurrentPSProperties();
    SetCurrentPSProperties(m_pageProperties.get());
    m_propertiesSwapped = true;
    m_pageProperties->SetProperty("Page", 0, Decimal(m_settings.docStart).c_str());

    // 7. The look, on a dialog scaled to the screen that never gets smaller than it is.
    ScaleDialogToScreen(m_dialog);
    {
        // Read after the scaling, so the smallest size allowed is the one that suits this screen.
        _t_ADMRect local{};
        sADMDialog.GetLocalRect(m_dialog, &local);
        sADMDialog.SetMinWidth(m_dialog, local.right - local.left);
        sADMDialog.SetMinHeight(m_dialog, local.bottom - local.top);
    }
    {
        const GlobalsADMItem globals;
        ApplyDialogLook(m_dialog, {12, 13, 14, 15, 16, 23, 24, 25, 26, 44, 45, 46, 62}, 47,
                        kDialogSeparatorColor);
    }
    // 8. The panes and values.
    if (wxControl* popup = sADMDialog.GetItem(m_dialog, kPaperPopup)) {
        const PageRecord current = MakePageRecord("", m_settings.docWidthSize, m_settings.docHeightSize,
                                                  m_settings.docWidthUnits, m_settings.docHeightUnits);
        m_paperPopup =
            new PopupPagSetupPane(popup, 0, 0, m_settings.ResolutionPerInch(), current, nullptr, 0, nullptr);
        // The two listen to each other: SendPageToPaperPopup tells the popup about a typed size,
        // and the popup reports a chosen paper to ListenToMessage.
        AddListener(m_paperPopup);
        m_paperPopup->AddListener(this);
    }
    // Width and height are set up alike; slot 0 of m_unitPopups belongs to the width and slot 1 to
    // the height.
    for (int32_t id : {kWidth, kHeight}) {
        if (wxControl* item = sADMDialog.GetItem(m_dialog, id)) {
            sADMItem.SetUnits(item, ADMUnits(0));
            sADMItem.SetPrecision(item, 2);
        }
        const bool width = id == kWidth;
        SetSizeItem(id, width ? m_settings.docWidthSize : m_settings.docHeightSize,
                    width ? m_settings.docWidthUnits : m_settings.docHeightUnits);
        if (wxControl* popup = sADMDialog.GetItem(m_dialog, width ? kWidthUnit : kHeightUnit)) {
            FillUnitsPopup(popup, 0);
            m_unitPopups[width ? 0 : 1] =
                new PopupPane(popup, width ? m_settings.docWidthUnits : m_settings.docHeightUnits, nullptr);
        }
    }
    if (wxControl* item = sADMDialog.GetItem(m_dialog, kResolution)) {
        sADMItem.SetUnits(item, ADMUnits(0));
        sADMItem.SetPrecision(item, 3);
    }
    SetResolutionItem();
    if (wxControl* popup = sADMDialog.GetItem(m_dialog, kResolutionUnit)) {
        FillResolutionUnitsPopup(popup);
        m_unitPopups[2] = new PopupPane(popup, m_settings.docResUnits, nullptr);
    }
    // Each pair below is given a setting and its opposite, so exactly one button of a pair starts
    // switched on.
    const auto radio = [&](size_t slot, int32_t id, bool on) {
        if (wxControl* item = sADMDialog.GetItem(m_dialog, id))
            m_radios[slot] = new RadioButtonPane(item, on ? 1 : 0, nullptr);
    };
    radio(0, kLandscape, m_settings.docHorizontal);
    radio(1, kPortrait, !m_settings.docHorizontal);
    radio(2, kAcross, m_settings.bodyDirecction);
    radio(3, kDown, !m_settings.bodyDirecction);
    radio(4, kAll, m_settings.docAll);
    radio(5, kFrom, !m_settings.docAll);
    for (int32_t id : {kColumns, kRows})
        if (wxControl* item = sADMDialog.GetItem(m_dialog, id))
            sADMItem.SetMinMaxIntValue(item, 1, kLibraryMaxCellsPerSide);
    SetItemInt(m_dialog, kColumns, m_settings.samplesH);
    SetItemInt(m_dialog, kRows, m_settings.samplesV);
    if (wxControl* item = sADMDialog.GetItem(m_dialog, kFactor)) {
        sADMItem.SetUnits(item, ADMUnits(0));
        sADMItem.SetPrecision(item, 2);
        // The field shows percent, while m_settings.scale is a plain factor: 1 to 1000 here is
        // 0.01 to 10 there.
        sADMItem.SetMinFloatValue(item, 1);
        sADMItem.SetMaxFloatValue(item, 1000);
    }
    ShowFactor();
    // The factor can be typed only while it is not computed.
    EnableItem(m_dialog, kFactor, !m_settings.scaleAuto);
    if (wxControl* box = sADMDialog.GetItem(m_dialog, kAutomatic))
        m_automatic = new CheckBoxPane(box, m_settings.scaleAuto ? 1 : 0, nullptr);
    if (wxControl* box = sADMDialog.GetItem(m_dialog, kSaveToDisk))
        m_saveToDisk = new CheckBoxPane(box, m_settings.saveToDisk ? 1 : 0, nullptr);
    // When all pages are wanted the range fields stay empty instead of showing the first and last
    // page.
    if (m_settings.docAll) {
        SetItemEmpty(m_dialog, kStart);
        SetItemEmpty(m_dialog, kEnd);
    } else {
        SetItemInt(m_dialog, kStart, m_settings.docStart);
        SetItemInt(m_dialog, kEnd, m_settings.docEnd);
    }
    // 9. The profile line and the counts.
    ShowProfileLine();
    UpdateInfo();
    // 10. The live preview of the current page.
    BuildPreview();
    UpdatePreview();
    // 11. The dialog takes the workspace less 20 pixels on each side; the preview grows
    // with it.
    _t_ADMRect local{};
    sADMDialog.GetLocalRect(m_dialog, &local);
    // Recorded before the dialog grows, because FollowSize broadcasts only the difference from
    // these values.
    m_keptWidth = local.right - local.left;
    m_keptHeight = local.bottom - local.top;
    if (_t_ADMRect work{}; QueryWorkspaceBounds(work)) {
        const _t_ADMRect bounds{work.left + 20, work.top + 20, work.right - 20, work.bottom - 20};
        // The dialog grows only if the reduced workspace holds its present size both ways. A
        // workspace 1280 wide leaves 1240; a dialog of 1250 would keep its size.
        if (bounds.right - bounds.left >= m_keptWidth && bounds.bottom - bounds.top >= m_keptHeight) {
            sADMDialog.SetBoundsRect(m_dialog, &bounds);
            FollowSize();
        }
    }
    // 13. The buttons.
    SetDialogButtons(m_dialog, m_ok, m_cancel);
    sADMDialog.SetDefaultItemID(m_dialog, 0);
    sADMDialog.SetCancelItemID(m_dialog, kCancel);
    if (wxControl* item = sADMDialog.GetItem(m_dialog, kMake)) {
        m_make = new PushButtonPane(item, this);
        // The button only reflects the library's mode; MakePressed and RunMake test it again.
        sADMItem.Enable(item, Makeable() ? 1 : 0);
    }
    if (wxControl* item = sADMDialog.GetItem(m_dialog, kPrint)) {
        m_print = new PushButtonPane(item, nullptr);
        sADMItem.Show(item, 0);
    }
    if (wxControl* item = sADMDialog.GetItem(m_dialog, kCalculate))
        m_calculate = new PushButtonPane(item, nullptr);
    if (wxControl* item = sADMDialog.GetItem(m_dialog, kFocusHolder))
        sADMItem.Activate(item, 1);
    return CommanderDialog::Init();
}

// Shows one of three texts: why no pages can be made, the library's own profile, or the working
// profile with the default profile's name in brackets. The mode is tested first, because a profile
// says nothing useful when pages can't be made.
void ColorLibraryPagSetupDialog::ShowProfileLine()
{
    wxControl* item = sADMDialog.GetItem(m_dialog, kProfile);
    if (!item)
        return;
    std::string text;
    if (!Makeable()) {
        // No page mode for the library's colours: the line says why "Make" is off.
        text = "No pages for this library's color type (RGB, CMYK or Lab only)";
    } else if (!m_profileName.empty()) {
        text = m_profileName;
    } else {
        SPPlugin* plugin = sADMItem.GetPluginRef(item);
        text = GetPluginString(plugin, kWorkingProfileText) + " (" +
               GetLibraryDefaultProfileName(m_colorSpace) + ")";
    }
    SetItemTextUTF8(item, text);
}

// Sets the limits together with the value, since both depend on the unit and the resolution. The
// smallest side of 10 pixels at 300 per inch is about 0.85 in millimetres. The limits go in first,
// so the new value does not meet the range of the old unit.
void ColorLibraryPagSetupDialog::SetSizeItem(int32_t id, double value, int32_t unit)
{
    wxControl* item = sADMDialog.GetItem(m_dialog, id);
    if (!item)
        return;
    const double r = m_settings.ResolutionPerInch();
    const int32_t largest = m_largestSide > 0 ? m_largestSide : GetHostDocumentSizeLimit();
    sADMItem.SetMinFloatValue(item, float(PixelsIn(kMinPaperPixels, r, unit)));
    sADMItem.SetMaxFloatValue(item, float(PixelsIn(largest, r, unit)));
    sADMItem.SetFloatValue(item, float(value));
}

void ColorLibraryPagSetupDialog::SetResolutionItem()
{
    wxControl* item = sADMDialog.GetItem(m_dialog, kResolution);
    if (!item)
        return;
    // Unit 1 is per centimetre: the largest resolution of 30000 per inch then appears as about
    // 11811.
    const bool perCm = m_settings.docResUnits == 1;
    sADMItem.SetMinFloatValue(item,
                              float(perCm ? ConvertMetricImperial(kMinResolution, 0, 1) : kMinResolution));
    sADMItem.SetMaxFloatValue(item,
                              float(perCm ? ConvertMetricImperial(kMaxResolution, 0, 1) : kMaxResolution));
    sADMItem.SetFloatValue(item, float(m_settings.docResolution));
}

// Called when the paper or the number of cells changes. A factor the user typed is left alone; a
// computed one needs m_cell to be up to date.
void ColorLibraryPagSetupDialog::Auto()
{
    if (!m_settings.scaleAuto)
        return;
    m_settings.scale = std::clamp(m_settings.ComputeAutoScale(m_cell), 0.01, 10.0);
    ShowFactor();
}

// The page range comes first, because the page count shown by UpdateInfo and the page drawn by
// UpdatePreview both result from it.
void ColorLibraryPagSetupDialog::Refresh()
{
    UpdatePageRange();
    UpdateInfo();
    UpdatePreview();
}

// Counts the pages again and then corrects the range fields where they no longer fit. With 5
// pages, an end of 9 is replaced by m_settings.docEnd. With all pages chosen the empty fields are
// left as they are.
void ColorLibraryPagSetupDialog::UpdatePageRange()
{
    m_settings.UpdatePageCount(m_recordCount);
    if (m_settings.docAll)
        return;
    const int32_t start = ItemInt(m_dialog, kStart);
    // A 0 is an empty field, which stays empty rather than being filled in under the user's hands.
    if (start != 0 && start > m_settings.docEnd)
        SetItemInt(m_dialog, kStart, m_settings.docStart);
    const int32_t end = ItemInt(m_dialog, kEnd);
    if (end != 0 && (end < m_settings.docStart || end > m_settings.docNum))
        SetItemInt(m_dialog, kEnd, m_settings.docEnd);
}

// The cell size is given in millimetres whatever unit the paper uses: 300 pixels at 300 per inch
// read "25.40".
void ColorLibraryPagSetupDialog::UpdateInfo()
{
    SetItemInt(m_dialog, kDocuments, m_settings.docNum);
    SetItemInt(m_dialog, kRegisters, m_recordCount);
    if (wxControl* item = sADMDialog.GetItem(m_dialog, kLayoutSize)) {
        const double r = m_settings.ResolutionPerInch();
        const auto mm = [&](int32_t pixels) {
            char text[64];
            std::snprintf(text, sizeof text, "%.2f",
                          ConvertUnitValue(pixels, r, 0, kLengthPixels, kLengthMillimetres));
            return std::string(text);
        };
        SetItemTextUTF8(item, mm(GetCellWidth()) + " x " + mm(GetCellHeight()) + " mm");
    }
}

void ColorLibraryPagSetupDialog::ShowFactor()
{
    if (wxControl* item = sADMDialog.GetItem(m_dialog, kFactor)) {
        // The field is in percent, so a factor of 0.75 shows as 75. In automatic mode the factor
        // is computed afresh from m_cell.
        const double factor = m_settings.scaleAuto ? m_settings.ComputeAutoScale(m_cell) : m_settings.scale;
        sADMItem.SetFloatValue(item, float(100.0 * factor));
    }
}

void ColorLibraryPagSetupDialog::SendPageToPaperPopup()
{
    PageRecord page = MakePageRecord("", m_settings.docWidthSize, m_settings.docHeightSize,
                                     m_settings.docWidthUnits, m_settings.docHeightUnits);
    // Both directions use message 18201. With the dialog deaf for the moment, an answer from the
    // popup can't overwrite the size the user has just typed.
    listening = false;
    BroadcastMessage(18201, &page);
    listening = true;
}

// Draws page docStart, the first page of the chosen range. It does nothing before the renderer
// exists, and without a preview it still brings the renderer and the page number up to date.
void ColorLibraryPagSetupDialog::UpdatePreview()
{
    if (!m_renderer)
        return;
    m_renderer->Arrange(m_settings, m_settings.docStart);
    m_renderer->Invalidate();
    // Set before the redraw asked for below, so the layout shows the number of the page being
    // previewed.
    if (m_pageProperties)
        m_pageProperties->SetProperty("Page", 0, Decimal(m_settings.docStart).c_str());
    PreviewPane* pane = m_preview ? m_preview->GetPreviewPane() : nullptr;
    if (!pane)
        return;
    const int32_t width = m_settings.PageWidth(), height = m_settings.PageHeight();
    // A new paper size or resolution changes the page in pixels. The scroll bars are worked out
    // from these values, so they are updated after them.
    pane->SetDocumentRect(VRect{0, 0, height, width});
    pane->SetResolution(m_settings.ResolutionPerInch());
    pane->SetDocumentWidth(width);
    pane->SetDocumentHeight(height);
    pane->UpdateScrollBars();
    if (m_dialog)
        sADMItem.Invalidate(sADMDialog.GetItem(m_dialog, kPreviewItems[0]));
}

// Changes only the two buttons; the caller sets the matching value in m_settings.
void ColorLibraryPagSetupDialog::SetRadioPair(int32_t on, int32_t off)
{
    if (wxControl* item = sADMDialog.GetItem(m_dialog, on))
        sADMItem.SetBooleanValue(item, 1);
    if (wxControl* item = sADMDialog.GetItem(m_dialog, off))
        sADMItem.SetBooleanValue(item, 0);
}

// Converts the size and takes over the unit; a value outside the known units, such as a negative
// one, is ignored. 8.5 inches become 215.9 millimetres, still 2550 pixels at 300 per inch, so
// neither the page count nor the preview has to follow.
void ColorLibraryPagSetupDialog::ChangeSizeUnit(int32_t id, int32_t unit)
{
    if (unit < 0 || unit > kLengthPicas)
        return;
    const bool width = id == kWidth;
    double& size = width ? m_settings.docWidthSize : m_settings.docHeightSize;
    int32_t& code = width ? m_settings.docWidthUnits : m_settings.docHeightUnits;
    // The pixels stay: the size is the same paper in another unit.
    size = ConvertUnitValue(size, m_settings.ResolutionPerInch(), 0, code, unit);
    code = unit;
    SetSizeItem(id, size, unit);
    FocusItemSelected(m_dialog, id);
}

// 300 per inch become about 118.11 per centimetre. The resolution itself is the same, so the cells
// are not measured again.
void ColorLibraryPagSetupDialog::ChangeResolutionUnit(int32_t unit)
{
    if (unit != 0 && unit != 1)
        return;
    if (unit != m_settings.docResUnits)
        m_settings.docResolution =
            ConvertMetricImperial(m_settings.docResolution, m_settings.docResUnits, unit);
    m_settings.docResUnits = unit;
    SetResolutionItem();
    FocusItemSelected(m_dialog, kResolution);
}

// Notes each item's state in m_busy and then disables it. Each call needs a RestoreBusyItems
// before the next one, since a second call would note the items as disabled and they would stay
// so.
void ColorLibraryPagSetupDialog::DisableBusyItems(bool disable)
{
    // The focus moves away first, so no item is disabled while it holds it.
    sADMDialog.FocusHiddenPanel(m_dialog);
    for (size_t k = 0; k < std::size(kBusyItems); ++k) {
        wxControl* item = sADMDialog.GetItem(m_dialog, kBusyItems[k]);
        m_busy[k] = item && sADMItem.IsEnabled(item) != 0;
        if (item && disable)
            sADMItem.Enable(item, 0);
    }
    // Gives the host a turn, so the disabled items can be drawn before the long run starts.
    sADMBasic.YieldInstance();
}

void ColorLibraryPagSetupDialog::RestoreBusyItems()
{
    for (size_t k = 0; k < std::size(kBusyItems); ++k)
        if (wxControl* item = sADMDialog.GetItem(m_dialog, kBusyItems[k]))
            sADMItem.Enable(item, m_busy[k] ? 1 : 0);
    sADMBasic.YieldInstance();
}

int ColorLibraryPagSetupDialog::BusyTick(wxDialog* dialog, wxTimer*)
{
    auto* self = DialogOf(dialog);
    if (self) {
        self->DisableBusyItems(true);
        // Returning 0 ends the timer, so its pointer is dropped and StopBusyTimer won't abort it
        // later.
        self->m_busyTimer = nullptr;
    }
    return 0;
}

void ColorLibraryPagSetupDialog::StartBusyTimer()
{
    // A timer that is still waiting is replaced, so there is at most one.
    StopBusyTimer();
    m_busyTimer = sADMDialog.CreateTimer(m_dialog, 10, 0, &BusyTick, nullptr, 0);
}

void ColorLibraryPagSetupDialog::StopBusyTimer()
{
    if (m_busyTimer)
        sADMDialog.AbortTimer(m_dialog, m_busyTimer);
    m_busyTimer = nullptr;
}

// Returning 1 keeps the timer for another tick and 0 ends it. Each way out after the flag is set
// has to clear it again; otherwise no dialog could make pages any more, as the flag is shared by
// all of them.
int ColorLibraryPagSetupDialog::MakeTick(wxDialog* dialog, wxTimer*)
{
    // A tick while a run yields to the host must not start a second run.
    static bool running = false;
    if (running)
        return 1;
    running = true;
    auto* self = DialogOf(dialog);
    if (!self) {
        running = false;
        return 0;
    }
    // The preview is still being drawn: try again on the next tick.
    if (self->m_renderer && self->m_renderer->Chain()->IsBusy()) {
        running = false;
        return 1;
    }
    self->RunMake();
    // The timer ends with the 0 returned below, so StopGeneration must not find it here.
    self->m_makeTimer = nullptr;
    running = false;
    return 0;
}

// Only sets the timer, so the button's notification is finished before the run begins. A second
// press before the tick replaces the waiting timer and still gives one run.
void ColorLibraryPagSetupDialog::StartGeneration()
{
    StopGeneration();
    m_makeTimer = sADMDialog.CreateTimer(m_dialog, 100, 0, &MakeTick, nullptr, 0);
}

void ColorLibraryPagSetupDialog::StopGeneration()
{
    if (m_makeTimer)
        sADMDialog.AbortTimer(m_dialog, m_makeTimer);
    m_makeTimer = nullptr;
}

// An installed alert takes the place of the dialog's own box.
void ColorLibraryPagSetupDialog::ShowError(int32_t code)
{
    if (const LibraryPrintoutServices& services = Services(); services.alert) {
        services.alert(kMakeFailedText, code);
        return;
    }
    ShowErrorAlertResourceNumber(m_dialog ? sADMDialog.GetPluginRef(m_dialog) : nullptr, kMakeFailedText,
                                 code, m_dialog);
}

// Makes the pages and returns 0 or the first error, which it also keeps in m_lastStatus. What the
// first part switches on is switched off at the end whatever the status, so there must be no early
// return in between.
int32_t ColorLibraryPagSetupDialog::RunMake()
{
    m_made.clear();
    // Refused before anything is switched on, so there is nothing to undo.
    if (!Makeable() || !m_renderer || !m_documents) {
        m_lastStatus = psapi::kErrParm;
        return m_lastStatus;
    }
    SPPlugin* plugin = m_dialog ? sADMDialog.GetPluginRef(m_dialog) : nullptr;
    ProgressBarPlusPane* bar = m_preview ? m_preview->GetProgressBar() : nullptr;
    PreviewPane* pane = m_preview ? m_preview->GetPreviewPane() : nullptr;

    // Begin: items off, the progress shown and current, a working image, the source.
    DisableBusyItems(true);
    if (bar) {
        bar->ShowProgress();
        bar->Reset();
        // Makes this bar the current one for progress and for the abort test. Both are popped at
        // the end under the same condition, which keeps the pushes and pops in balance.
        PushProgress(bar);
        PushTestAbort(bar);
    }
    int32_t status = 0;
    // Prepares the working image from which PageHost::WritePage takes its port. EndWork below
    // follows even when this fails.
    status = m_renderer->BeginWork();
    if (status == 0) {
        m_documents->ForgetCurrent();
        status = m_documents->SelectDocument(m_sourceIndex);
    }
    ColorationsProcessSettings::Module().SetProcessingMode(3);

    if (status == 0) {
        // The preview hears nothing while the pages are drawn.
        const bool heard = pane ? pane->listening : false;
        if (pane)
            pane->listening = false;
        LibraryPageJob job;
        // The job gets its own copies, so changes made in the dialog while the run gives the host
        // a turn don't reach pages still to be made.
        job.settings = m_settings;
        job.cell = m_cell;
        job.libraryName = m_libraryName;
        job.colorSpace = m_colorSpace;
        job.profileName = m_profileName;
        job.folder = m_folder;
        // This is the limit of an ordinary document, not m_largestSide, which bounds the paper
        // fields.
        job.largestSide = kOrdinaryDocumentLargestSide;
        job.filteringText = GetPluginString(plugin, kFilteringText);
        // The job gets the kMakingText string here; the kWritingText one is shown by
        // PageHost::WritePage itself.
        job.writingText = GetPluginString(plugin, kMakingText);
        PageHost host(*this, plugin);
        // Does not return before the run is over; until then it works through the host's methods.
        const LibraryPageRunResult result = MakeLibraryPages(job, host);
        // Taken over whatever the status, so m_made also reports what a run that stopped early had
        // finished.
        m_made = result.made;
        status = result.status;
        if (pane)
            pane->listening = heard;
    }

    // End: processing back, the progress off, the working image gone, the source again.
    ColorationsProcessSettings::Module().SetProcessingMode(1);
    if (bar) {
        PopProgress();
        PopTestAbort();
        bar->Stop();
        bar->HideProgress();
    }
    m_renderer->EndWork();
    m_documents->ForgetCurrent();
    // The source is selected again after a failed run too. Its result counts only when the pages
    // went well, so an earlier error is not covered up.
    const int32_t selected = m_documents->SelectDocument(m_sourceIndex);
    // The items come back before an error is shown.
    RestoreBusyItems();
    if (status == 0)
        status = selected;
    if (LibraryRunStatusShown(status))
        ShowError(status);

    // The layer's output changed: the preview draws the current page again.
    UpdatePreview();
    if (m_dialog)
        if (wxControl* item = sADMDialog.GetItem(m_dialog, kPreviewItems[0]))
            sADMItem.Activate(item, 1);
    m_lastStatus = status;
    return status;
}

// Without saving to disk the run starts at once. Otherwise a folder is needed first, and m_folder
// has to be set before the timer starts because RunMake reads it.
void ColorLibraryPagSetupDialog::MakePressed()
{
    if (!Makeable())
        return;
    if (!m_settings.saveToDisk) {
        StartGeneration();
        return;
    }
    // The folder used last goes in as the starting point and is overwritten by the choice.
    std::string folder = P::ReadText(K::kColorationFolderPath, "");
    const LibraryPrintoutServices& services = Services();
    // With no chooser, or when it returns anything but 0, nothing starts and the stored folder
    // stays as it was.
    if (!services.chooseFolder || services.chooseFolder(folder) != 0)
        return;
    m_folder = folder;
    P::WriteText(K::kColorationFolderPath, folder);
    StartGeneration();
}

// Handles changes made by the user and then passes every notifier on to the base class. A case
// first changes m_settings, then the values computed from it, and last the fields and the preview,
// because each step reads the one before.
void ColorLibraryPagSetupDialog::Notify(jovADMNotifier* notifier)
{
    jovADMNotifierSuite2 notifiers;
    if (notifiers.IsNotifierType(notifier, kADMUserChangedNotifier)) {
        wxControl* item = notifiers.GetItem(notifier);
        // A notifier without an item gets 0 and ends in the default case.
        const int32_t id = item ? sADMItem.GetID(item) : 0;
        ColorLibraryExportSettings& s = m_settings;
        switch (id) {
        case kOk:
            // The settings are stored only here, so leaving with Cancel drops the changes.
            s.Write();
            sADMDialog.EndModal(m_dialog, 1, 0);
            break;
        case kCancel:
            sADMDialog.EndModal(m_dialog, 2, 1);
            break;
        case kWidth:
        case kHeight: {
            const double value = HeldFloatValue(item);
            double& size = id == kWidth ? s.docWidthSize : s.docHeightSize;
            // The field holds a float while the setting is a double: 8.27 comes back as about
            // 8.2700005. Comparing with the rounded setting as well keeps an untouched field from
            // counting as an edit and replacing the exact value.
            if (value == float(size) || value == size)
                break;
            size = value;
            // The pixels follow the new size before the automatic scale is fitted to the page.
            s.UpdatePixels();
            Auto();
            SendPageToPaperPopup();
            Refresh();
            break;
        }
        case kResolution: {
            const double value = HeldFloatValue(item);
            if (value == s.docResolution || value == float(s.docResolution))
                break;
            s.docResolution = value;
            s.UpdatePixels();
            // The cell is measured at the new resolution before the scale is computed; with the
            // old measures the scale would fit cells of the wrong size.
            MeasureCell();
            if (s.scaleAuto)
                s.scale = std::clamp(s.ComputeAutoScale(m_cell), 0.01, 10.0);
            ShowFactor();
            Refresh();
            break;
        }
        case kWidthUnit:
        case kHeightUnit:
            ChangeSizeUnit(id == kWidthUnit ? kWidth : kHeight, ChosenPopupEntry(item));
            break;
        case kResolutionUnit:
            ChangeResolutionUnit(ChosenPopupEntry(item));
            break;
        case kLandscape:
        case kPortrait:
            s.docHorizontal = id == kLandscape;
            SetRadioPair(id, id == kLandscape ? kPortrait : kLandscape);
            Auto();
            UpdatePreview();
            break;
        case kColumns:
        case kRows: {
            // A 0 or a negative entry counts as 1, so a page has at least one cell.
            const int32_t value = std::clamp(sADMItem.GetIntValue(item), 1, kLibraryMaxCellsPerSide);
            int32_t& cells = id == kColumns ? s.samplesH : s.samplesV;
            if (value == cells)
                break;
            cells = value;
            Auto();
            Refresh();
            break;
        }
        case kAcross:
        case kDown:
            // The direction changes where the entries go but not how many fit, so the page count
            // stands and only the preview follows.
            s.bodyDirecction = id == kAcross;
            SetRadioPair(id, id == kAcross ? kDown : kAcross);
            UpdatePreview();
            break;
        case kFactor:
            // 250 in the field is a factor of 2.5. An entry of 0 becomes 0.01, so the cells don't
            // vanish.
            s.scale = std::clamp(HeldFloatValue(item) / 100.0, 0.01, 10.0);
            UpdateInfo();
            UpdatePreview();
            break;
        case kAutomatic:
            s.scaleAuto = ItemChecked(item);
            // Does nothing when the box was just cleared, so the last computed factor stays as the
            // starting value for typing.
            Auto();
            EnableItem(m_dialog, kFactor, !s.scaleAuto);
            UpdateInfo();
            UpdatePreview();
            break;
        case kAll:
            // Set before UpdatePageRange, which then counts the pages and leaves the emptied
            // fields alone.
            s.docAll = true;
            SetRadioPair(kAll, kFrom);
            SetItemEmpty(m_dialog, kStart);
            SetItemEmpty(m_dialog, kEnd);
            UpdatePageRange();
            UpdatePreview();
            break;
        case kFrom:
            // The range starts out as the whole printout, with 7 pages as 1 to 7, for the user to
            // narrow.
            s.docStart = 1;
            s.docEnd = s.docNum;
            s.docAll = false;
            SetRadioPair(kFrom, kAll);
            UpdatePageRange();
            SetItemInt(m_dialog, kStart, s.docStart);
            SetItemInt(m_dialog, kEnd, s.docEnd);
            UpdatePreview();
            break;
        case kStart:
        case kEnd:
            (id == kStart ? s.docStart : s.docEnd) = sADMItem.GetIntValue(item);
            // Typing a page number is itself a choice of the range, so the radio buttons follow.
            s.docAll = false;
            SetRadioPair(kFrom, kAll);
            UpdatePageRange();
            UpdatePreview();
            break;
        case kMake:
            MakePressed();
            break;
        case kSaveToDisk:
            s.saveToDisk = ItemChecked(item);
            break;
        case kCalculate: {
            // Takes the columns and rows that fill the page with the measured cell, and shows them
            // in their fields before the pages are counted again.
            const LibraryPageFill fill = s.FillPage(m_cell);
            s.samplesH = fill.columns;
            s.samplesV = fill.rows;
            SetItemInt(m_dialog, kRows, s.samplesV);
            SetItemInt(m_dialog, kColumns, s.samplesH);
            Refresh();
            break;
        }
        default:
            break;
        }
        // Runs after each change by the user, whichever item it came from, so a new dialog size is
        // noticed here.
        FollowSize();
    }
    CommanderDialog::Notify(notifier);
}

// Tells the listening panes by how much the dialog grew or shrank since the last call. From 800 x
// 600 to 1000 x 700 it sends 200 and 100, packed into one integer. An unchanged size sends
// nothing.
void ColorLibraryPagSetupDialog::FollowSize()
{
    if (!m_dialog)
        return;
    _t_ADMRect local{};
    sADMDialog.GetLocalRect(m_dialog, &local);
    const int32_t width = local.right - local.left, height = local.bottom - local.top;
    if (width == m_keptWidth && height == m_keptHeight)
        return;
    int32_t change = PackPanePoint(width - m_keptWidth, height - m_keptHeight);
    BroadcastMessage(kResizeMessage, &change);
    // The new size becomes the base for the next difference; without this the same growth would be
    // sent again.
    m_keptWidth = width;
    m_keptHeight = height;
}

// Takes over a paper chosen in the popup. The record has units of its own, so its size is
// converted into those the fields show: 210 millimetres become 21 in a field set to centimetres.
void ColorLibraryPagSetupDialog::ListenToMessage(int32_t message, void* parameter)
{
    if (message != 18201 || !parameter || !m_dialog)
        return;
    const auto& page = *static_cast<const PageRecord*>(parameter);
    ColorLibraryExportSettings& s = m_settings;
    const double r = s.ResolutionPerInch();
    s.docWidthSize = ConvertUnitValue(page.widthSize, r, 0, page.widthUnits, s.docWidthUnits);
    // The pixels come straight from the record's size, with the fraction dropped: 210 millimetres
    // at 300 per inch are 2480.3 and give 2480.
    s.docWidthPixels = int32_t(ConvertUnitValue(page.widthSize, r, 0, page.widthUnits, kLengthPixels));
    s.docHeightSize = ConvertUnitValue(page.heightSize, r, 0, page.heightUnits, s.docHeightUnits);
    s.docHeightPixels = int32_t(ConvertUnitValue(page.heightSize, r, 0, page.heightUnits, kLengthPixels));
    // The automatic scale depends on the page, so it waits until both sides have their new values.
    Auto();
    SetSizeItem(kWidth, s.docWidthSize, s.docWidthUnits);
    SetSizeItem(kHeight, s.docHeightSize, s.docHeightUnits);
    Refresh();
}

// Undoes what Init built. OnDestroy and the destructor both call it, so each pointer is cleared
// after its delete and a second call finds nothing left to free. The timers stop first, because a
// tick would work on panes that are already gone.
void ColorLibraryPagSetupDialog::DeletePanes()
{
    StopBusyTimer();
    StopGeneration();
    delete m_ok;
    delete m_cancel;
    delete m_make;
    delete m_print;
    delete m_calculate;
    m_ok = m_cancel = m_make = m_print = m_calculate = nullptr;
    // Taken off the listeners before it is deleted, so no later broadcast goes to a freed pane.
    if (m_paperPopup)
        RemoveListener(m_paperPopup);
    delete m_paperPopup;
    m_paperPopup = nullptr;
    for (PopupPane*& popup : m_unitPopups) {
        delete popup;
        popup = nullptr;
    }
    for (RadioButtonPane*& radio : m_radios) {
        delete radio;
        radio = nullptr;
    }
    delete m_automatic;
    delete m_saveToDisk;
    m_automatic = m_saveToDisk = nullptr;
    // The saved properties must be current again before m_pageProperties is freed, or the global
    // pointer would still lead to it.
    if (m_propertiesSwapped) {
        SetCurrentPSProperties(m_savedProperties);
        m_propertiesSwapped = false;
    }
    m_pageProperties.reset();
    // The preview goes before the renderer, because it was given the renderer's chain and
    // selection.
    if (m_preview) {
        RemoveListener(m_preview);
        delete m_preview;
        m_preview = nullptr;
    }
    m_renderer.reset();
    m_documents.reset();
}

void ColorLibraryPagSetupDialog::OnDestroy()
{
    // The panes are deleted before the base class finishes with the dialog they belong to.
    DeletePanes();
    CommanderDialog::OnDestroy();
}
