/*
 * Drives the page set-up of a sheet of coloured cells: page size, grid, sample size, samples
 * layout, preview and output. Init loads the settings and then builds the card, the cell layout,
 * the filter chain, the controls and the preview, each on top of the earlier ones. Notify and
 * ListenToMessage change the shared settings and call a refresh method that recomputes, lays out
 * and redraws. A new grid and the making of the sheet are put off to timers, which wait while the
 * chain is busy. OnDestroy stops the timers and then releases users before what they use.
 */
#include "plugins/colorations/dialogs/MulticolorationPagSetupDialog.h"

#include "framework/cms/CStPrefColorSettings.h"
#include "framework/cms/CStProgress.h"
#include "framework/cms/CStTestAbort.h"
#include "framework/colorfilters/ColorationProfiles.h"
#include "framework/extensions/NColorationMarked.h"
#include "framework/filters/BoundedText.h"
#include "framework/host/module/ADMSuiteObjects.h"
#include "framework/host/module/GlobalDataController.h"
#include "framework/host/preview/CPIPreviewComponentCTNR.h"
#include "framework/host/stages/CPILayerFilterCTNR.h"
#include "framework/layout/CLayout.h"
#include "framework/layout/LoadLayoutFile.h"
#include "framework/panes/AlertFunctions.h"
#include "framework/panes/CheckBoxPane.h"
#include "framework/panes/CurrentDrawerDisplay.h"
#include "framework/panes/DialogPlacement.h"
#include "framework/panes/GlobalsADMItem.h"
#include "framework/panes/ItemTextFunctions.h"
#include "framework/panes/PaneMessages.h"
#include "framework/panes/PaneText.h"
#include "framework/panes/PanelDialogLook.h"
#include "framework/panes/PopupFunctions.h"
#include "framework/panes/PopupPane.h"
#include "framework/panes/PreviewGroup.h"
#include "framework/panes/PreviewPane.h"
#include "framework/panes/ProgressBarPlusPane.h"
#include "framework/panes/PushButtonPane.h"
#include "framework/panes/RadioButtonPane.h"
#include "libs/adm/jovADMDrawerSuite5.h"
#include "libs/adm/jovADMEntrySuite.h"
#include "libs/adm/jovADMListSuite.h"
#include "libs/adm/jovADMNotifier.h"
#include "libs/adm/jovADMNotifierSuite2.h"
#include "libs/color/NColoration.h"
#include "libs/color/NColorations.h"
#include "libs/geometric/LengthUnits.h"
#include "libs/geometric/ZoomSteps.h"
#include "libs/utilities/CNewDataController.h"
#include "libs/utilities/NPath.h"
#include "libs/utilities/NRGBColor.h"
#include "libs/utilities/NString.h"
#include "platform/psapi/PSCodes.h"
#include "plugins/colorations/cards/CardFillers.h"
#include "plugins/colorations/core/CPICardSelectorComponent.h"
#include "plugins/colorations/core/CPILayerCard.h"
#include "plugins/colorations/core/ColorationsPrefKeys.h"
#include "plugins/colorations/core/ColorationsPrefs.h"
#include "plugins/colorations/dialogs/ColorationDialogLook.h"
#include "plugins/colorations/dialogs/DialogText.h"
#include "plugins/colorations/dialogs/MulticolorationColorSamplesOptionsDialog.h"
#include "plugins/colorations/dialogs/MulticolorationSampleSizeDialog.h"
#include "plugins/colorations/dialogs/MulticolorationSheetJobs.h"
#include "plugins/colorations/dialogs/MulticolorationSheetTexts.h"
#include "plugins/colorations/panes/PageRecord.h"
#include "plugins/colorations/panes/PopupPagSetupPane.h"

#include <wx/dialog.h>

#include <algorithm>
#include <cmath>
#include <cstring>
#include <filesystem>

namespace K = ColorationsKeys;

namespace {

constexpr int32_t kBusyMilliseconds = 10;
// Each change of the grid restarts this wait, so several quick changes cost one rebuild.
constexpr int32_t kRebuildMilliseconds = 100;
constexpr int32_t kRunMilliseconds = 100;
// A count of bytes, not characters: generated and typed names are both cut at Utf8PrefixLength for
// this limit.
constexpr size_t kOutputNameBytes = 255;

// The order is that of the sampleSizeMode values, which serve directly as popup entries in
// InitControls and Notify.
constexpr const char* kSizeModes[] = {"Selección", "Tamaño real", "Rapport completo", "Otro"};
// The output entries 0 to 2, the resolution's unit and the question of mixed profiles are
// the card dialog's texts.
constexpr int32_t kOutputEntryTexts = 16240;
constexpr int32_t kResolutionUnitText = 17010;
constexpr int32_t kProfilesQuestionText = 16044;
constexpr char kNoColoration[] = "Ninguna";
// The labels on the right of their fields and the section titles with their lines.
constexpr std::initializer_list<int32_t> kRightLabels{56, 12, 13, 14, 15, 16, 70, 23, 24,
                                                      25, 26, 74, 30, 31, 32, 36, 37};

// The user data comes back as a void pointer and has to be read as the BaseADMDialog it is treated
// as; with several base classes a direct cast to this class could give another address. The
// dynamic_cast then yields null for a different kind of dialog, which the timer ticks test for.
MulticolorationPagSetupDialog* DialogOf(wxDialog* dialog)
{
    return dynamic_cast<MulticolorationPagSetupDialog*>(
        static_cast<BaseADMDialog*>(sADMDialog.GetUserData(dialog)));
}

// For the three warning items only: InitControls stores the dialog there under its own type, so a
// plain static_cast matches.
MulticolorationPagSetupDialog* DialogOfItem(wxControl* item)
{
    return static_cast<MulticolorationPagSetupDialog*>(sADMItem.GetUserData(item));
}

std::string Utf8String(SPPlugin* plugin, int32_t id)
{
    return GetPluginString(plugin, id, 256);
}

// The file name of a path; BuildSheetDocumentName takes its extension off.
std::string FileName(const std::string& path)
{
    return std::filesystem::path(path).filename().string();
}

// A missing popup, list or entry is passed over, because UpdateOutputPopup asks for entries 0 to 2
// without comparing them with the entry count.
void EnableEntry(wxControl* popup, int32_t index, bool enable)
{
    jovADMList* list = popup ? sADMItem.GetList(popup) : nullptr;
    if (jovADMEntry* entry = list ? jovADMListSuite().IndexEntry(list, index) : nullptr)
        jovADMEntrySuite().Enable(entry, enable ? 1 : 0);
}

} // namespace

// Joins the title without its extension, an underscore and a text, then a counter where the text
// alone does not tell pages apart. "Flor.tif" with multicoloration and counter 2 gives "Flor_M_2";
// without it and with the coloration "Rojo" it gives "Flor_Rojo", whatever the counter. With
// neither, the text is "C" and the counter is added unless it is 0.
std::string BuildSheetDocumentName(std::string_view sourceTitle, bool multicoloration,
                                   const char* firstCellColoration, int32_t counter)
{
    std::string base(sourceTitle);
    // A dot at the very start is not taken for an extension: ".flor" stays whole instead of
    // leaving an empty base.
    if (const size_t dot = base.rfind('.'); dot != std::string::npos && dot > 0)
        base.resize(dot);
    std::string text = multicoloration ? "M" : firstCellColoration ? firstCellColoration : "C";
    const bool numbered = (multicoloration || !firstCellColoration) && counter != 0;
    std::string name = base + "_" + text;
    if (numbered)
        name += "_" + std::to_string(counter);
    return name;
}

MulticolorationPagSetupDialog::MulticolorationPagSetupDialog()
    : CBroadcaster(GetGlobalDataController()), CListener(GetGlobalDataController())
{
}

MulticolorationPagSetupDialog::~MulticolorationPagSetupDialog()
{
    DeletePanes();
    // What was made on the dialog's own controller goes before it.
    filterChain.reset();
    cardLayer.reset();
    layout.reset();
    samplesLayout.reset();
    sheetCard.reset();
}

double MulticolorationPagSetupDialog::Reference(bool across) const
{
    return across ? documentInfo.width : documentInfo.height;
}

bool MulticolorationPagSetupDialog::HasRipEntries() const
{
    return OffersRipEntries(hooks.ripMonitorExists, ColorationsPrefs::ReadFlag(K::kUsePhotoshop, false),
                            hooks.ripSettings.size());
}

// Document indexes count from 1. A missing hook, an empty title or an index below 1 all end in
// TargetGone, which leaves RunModal before any window exists.
int32_t MulticolorationPagSetupDialog::FindTargetDocument()
{
    const std::string title = hooks.targetTitle ? hooks.targetTitle() : std::string();
    const int32_t index = hooks.findDocument && !title.empty() ? hooks.findDocument(title) : -1;
    if (index < 1)
        throw TargetGone{};
    return index;
}

int32_t MulticolorationPagSetupDialog::RunModal(SPPlugin* plugin, wxDialog* parent)
{
    // Found before the window is made: a missing document leaves no dialog behind.
    sourceDocument = FindTargetDocument();
    return Modal(plugin, nullptr, kSheetDialogID, 0, 0, parent);
}

int32_t MulticolorationPagSetupDialog::Init()
{
    // 1. Timers, the selected element and the target document.
    m_busyTimer = m_rebuildTimer = m_runTimer = nullptr;
    selectedCell = -1;
    // RunModal has already found the document; this covers a dialog opened through Modal directly.
    if (sourceDocument < 1)
        sourceDocument = FindTargetDocument();

    // 2. The card and the samples layout.
    if (!controller) {
        // Kept by the dialog for its whole life, since the card, the layouts and the chain below
        // are made on this controller when the opener gives none.
        m_ownController = std::make_unique<CNewDataController>();
        controller = m_ownController.get();
    }
    sheetCard = std::make_unique<MulticolorationSheetCard>(controller, colorations, cardSources);
    sheetCard->Card().SetPlaceholders(true);
    samplesLayout = std::make_unique<CLayout>(controller, nullptr);
    layoutPath.clear();
    const std::string storedLayout = ColorationsPrefs::ReadText(K::kMulticolorationLayoutPath, "");
    // Read into a scratch layout, so that a file that fails to load leaves samplesLayout clear for
    // the default one. layoutPath is set only after a successful load.
    CLayout loaded(controller, nullptr);
    if (!storedLayout.empty() &&
        LoadLayoutFile(controller, &loaded, NPath(storedLayout, NString::kEncodingUTF8)) == 0) {
        samplesLayout->CopyLayout(loaded, true);
        layoutPath = storedLayout;
    } else if (defaultLayout) {
        samplesLayout->CopyLayout(*defaultLayout, true);
    }
    sheetCard->SetSamplesLayout(samplesLayout.get(), false);

    // 3. The settings.
    settings.documentInfo = documentInfo;
    settings.selectionArea = selectionArea;
    LoadSheetSettings(settings, extras, hooks.documentRecord);
    // When no stored layout was loaded, extras.layoutPath keeps what LoadSheetSettings left there.
    if (!layoutPath.empty())
        extras.layoutPath = layoutPath;

    // 4. The card's page.
    SetCardPage();

    // 5. The cells and the samples' marked records.
    layout = std::make_unique<MulticolorationSheetLayout>(settings);
    layout->SetCard(sheetCard.get());
    layout->SetListener(this);
    if (colorations)
        layout->BuildSampleMarks(controller, *colorations);
    m_markTable.clear();
    for (const auto& marked : layout->SampleMarks())
        m_markTable.push_back(marked.get());
    // The card gets the address of this table, and the table holds plain pointers to marks that
    // the layout owns. Do not resize m_markTable or rebuild the marks while the card still uses
    // them.
    sheetCard->SetElements(m_markTable.empty() ? nullptr : m_markTable.data());

    // 6. The opener's layers.
    if (hooks.openerLayers) {
        // The flag remembers that the opener's layers were switched, so that OnDestroy makes the
        // matching call with false, and only then.
        hooks.openerLayers(true);
        m_layersHidden = true;
    }

    // 7. The card layer in its chain.
    cardLayer = std::make_unique<CPILayerCard>(channelPorts, controller);
    // The parameter travels as a void pointer, so the card is first cast to its CardCalls base;
    // handing over the card's own address could point the receiver at the wrong part of the
    // object.
    cardLayer->ListenToMessage(card_messages::kSetCard, static_cast<CardCalls*>(&sheetCard->Card()));
    ChannelSelection defaults = EmptyChannelSelection();
    defaults.mode = 3;
    defaults.mask[kChannelListComposite] = 7;
    defaults.mask[kChannelListTransparency] = 1;
    filterChain = std::make_unique<CPILayerFilterCTNR>(channelPorts, controller, &defaults);
    filterChain->AddStage(cardLayer.get());
    filterChain->SetStageActive(true, cardLayer.get());

    // 8. The cells on the page.
    const int32_t total = colorations ? int32_t(colorations->GetColorationCount()) : 0;
    // The cells get their colorations first; sample size, fitted samples scale, cells and samples
    // follow in the order that Rebuild also keeps. The preview is not updated here because
    // InitPreview has not made it yet.
    layout->AssignColorationsToCells(selectedColorations, total, false);
    settings.ApplySampleSizeMode();
    layout->FitSamplesScale();
    layout->LayoutCells();
    layout->PlaceSamples();

    // 9. The look.
    {
        const GlobalsADMItem globals;
        ApplyDialogLook(m_dialog, kRightLabels, 47, kDialogSeparatorColor);
        for (int32_t line : {44, 46, 41, 61, 67})
            if (wxControl* item = sADMDialog.GetItem(m_dialog, line))
                sADMItem.SetItemBackgroundColour(item, *GetPanelColor(kDialogSeparatorColor));
        for (int32_t title : {43, 45, 40, 60})
            if (wxControl* item = sADMDialog.GetItem(m_dialog, title))
                FitItemToTextAndAlignNext(item, sADMDialog.GetItem(m_dialog, title + 1));
    }

    // 10. The output name.
    pageCounter = 0;
    autoName = true;
    // Has to follow the assignment of the cells, because a sheet without multicoloration is named
    // after the coloration in cell 0.
    BuildDocumentName();

    InitControls();
    InitPreview();

    // 25. Buttons, output mode and popup, focus.
    sADMDialog.SetDefaultItemID(m_dialog, 0);
    sADMDialog.SetCancelItemID(m_dialog, kCancel);
    for (int32_t id : {kOk, kCancel, kMake, kFill, kEditSize, kOptions, kChangeLayout})
        if (wxControl* item = sADMDialog.GetItem(m_dialog, id))
            m_buttons.push_back(new PushButtonPane(item, nullptr));
    // No cell is selected yet, so there is nothing to fill from. UpdateOutputMode then runs before
    // UpdateOutputPopup, which reads the outputMode it sets.
    EnableItem(kFill, false);
    UpdateOutputMode();
    UpdateOutputPopup();
    if (wxControl* focus = sADMDialog.GetItem(m_dialog, kFocus))
        sADMItem.Activate(focus, 1);
    SetPanelBackground(m_dialog);
    sADMDialog.GetBoundsRect(m_dialog, &m_lastBounds);
    return CommanderDialog::Init();
}

// Hands the page extent in points, the orientation and the resolution to the card. It has to run
// after each change of width, height or orientation, before the cells are laid out, or the card
// keeps the old page.
void MulticolorationPagSetupDialog::SetCardPage()
{
    double across = 0, down = 0;
    settings.GetPageExtent(kLengthPoints, across, down);
    CCardColorations& card = sheetCard->Card();
    card.SetWidth(across, 1.0);
    card.SetHeight(down, 1.0);
    card.SetRotated(settings.horizontal);
    card.SetCardResolution(settings.RecordResolution());
}

// The returned field holds references into settings, so writing to its value or unit changes the
// sheet itself. The minimum is in pixels: 10 for a side of the page, 0 for a gap. An id other than
// the first three is taken as the vertical gap.
MulticolorationPagSetupDialog::LengthField MulticolorationPagSetupDialog::FieldOf(int32_t id)
{
    switch (id) {
    case kWidth:
        return {settings.widthSize, settings.widthUnits, true, 10, kWidthUnits};
    case kHeight:
        return {settings.heightSize, settings.heightUnits, false, 10, kHeightUnits};
    case kGapH:
        return {settings.separationHSize, settings.separationHUnits, true, 0, kGapHUnits};
    default:
        return {settings.separationVSize, settings.separationVUnits, false, 0, kGapVUnits};
    }
}

// The limits are kept in pixels and converted to the unit on show, so this has to run again after
// each change of unit. At 100 pixels per inch, for example, the 10-pixel minimum reads 0.1 in
// inches. It also writes the current value into the field, which is how a page chosen from the
// paper popup reaches the width and height.
void MulticolorationPagSetupDialog::SetLengthLimits(int32_t id)
{
    wxControl* item = sADMDialog.GetItem(m_dialog, id);
    if (!item)
        return;
    const LengthField field = FieldOf(id);
    sADMItem.SetMinFloatValue(
        item, float(settings.Convert(field.minimumPixels, kLengthPixels, field.unit, field.across)));
    sADMItem.SetMaxFloatValue(item,
                              float(settings.Convert(largestSide, kLengthPixels, field.unit, field.across)));
    sADMItem.SetFloatValue(item, float(field.value));
}

void MulticolorationPagSetupDialog::InitLengthField(int32_t id)
{
    if (wxControl* item = sADMDialog.GetItem(m_dialog, id)) {
        sADMItem.SetUnits(item, ADMUnits(0));
        sADMItem.SetPrecision(item, 2);
    }
    SetLengthLimits(id);
    const LengthField field = FieldOf(id);
    if (wxControl* popup = sADMDialog.GetItem(m_dialog, field.unitPopup)) {
        FillUnitsPopup(popup, 1);
        // The unit's number is also its popup entry, which is why Notify can pass the chosen entry
        // to ChangeLengthUnit as the unit.
        m_popups.push_back(new PopupPane(popup, field.unit, nullptr));
    }
}

void MulticolorationPagSetupDialog::ChangeLengthUnit(int32_t id, int32_t unit)
{
    if (unit < 0)
        return;
    LengthField field = FieldOf(id);
    // Keeps the length and changes only its number: 2.54 centimetres become 1 inch. The conversion
    // has to come before the next assignment, because field.unit is a reference and still holds
    // the old unit here.
    field.value = settings.Convert(field.value, field.unit, unit, field.across);
    field.unit = unit;
    SetLengthLimits(id);
    // The gaps are no part of the card's page, so only the two sides send it again. The cells are
    // not laid out anew, as the length itself stays the same.
    if (id == kWidth || id == kHeight)
        SetCardPage();
}

void MulticolorationPagSetupDialog::ShowRepeatBox()
{
    wxControl* box = sADMDialog.GetItem(m_dialog, kRepeat);
    if (!box)
        return;
    // The repeat box applies to two of the modes. In the others it shows unticked and disabled,
    // but settings.sampleFilled keeps its value, so the tick returns with the mode.
    const bool usable =
        settings.sampleSizeMode == kSampleSizeRealSize || settings.sampleSizeMode == kSampleSizeWholeRepeat;
    sADMItem.Enable(box, usable ? 1 : 0);
    sADMItem.SetBooleanValue(box, usable && settings.sampleFilled ? 1 : 0);
}

void MulticolorationPagSetupDialog::FillOutputPopup()
{
    wxControl* popup = sADMDialog.GetItem(m_dialog, kOutput);
    if (!popup)
        return;
    ClearPopupEntries(popup);
    SPPlugin* plugin = sADMDialog.GetPluginRef(m_dialog);
    for (int32_t i = 0; i < 3; ++i)
        AppendPopupEntryText(popup, Utf8String(plugin, kOutputEntryTexts + i).c_str(), -1, nullptr, 0);
    // The separator becomes entry 3 and the first setting entry 4, which matches
    // kSheetOutputSeparator and kSheetOutputFirstRip. One more fixed entry above would shift every
    // RIP choice.
    if (HasRipEntries()) {
        InsertPopupSeparator(popup, -1);
        for (const std::string& setting : hooks.ripSettings)
            AppendPopupEntryText(popup, RipEntryText(hooks.ripMonitorName, setting).c_str(), -1, nullptr, 0);
    }
}

void MulticolorationPagSetupDialog::InitControls()
{
    SPPlugin* plugin = sADMDialog.GetPluginRef(m_dialog);
    // 11. The paper popup with the selection's page.
    if (wxControl* popup = sADMDialog.GetItem(m_dialog, kPaper)) {
        const PageRecord current = MakePageRecord("", settings.widthSize, settings.heightSize,
                                                  settings.widthUnits, settings.heightUnits);
        const SampleArea& s = settings.selectionArea;
        const PageRecord selection = MakePageRecord(Utf8String(plugin, kSheetSelectionPageText), s.width,
                                                    s.height, s.widthUnits, s.heightUnits);
        m_paper = new PopupPagSetupPane(popup, documentInfo.width, documentInfo.height,
                                        documentInfo.resolution, current, &selection, 1, nullptr);
        // The two listen to each other: the popup hears a typed page size from
        // SendPageToPaperPopup, and the dialog hears the page chosen in the popup. Both directions
        // use kSheetPageMessage with a PageRecord.
        AddListener(m_paper);
        m_paper->AddListener(this);
    }
    // 12. Width and height with their units.
    for (int32_t id : {kWidth, kHeight})
        InitLengthField(id);
    // 13. The resolution.
    if (wxControl* item = sADMDialog.GetItem(m_dialog, kResolution))
        sADMItem.SetText(item, (FormatItemNumber(documentInfo.resolution, 2) + " " +
                                Utf8String(plugin, kResolutionUnitText))
                                   .c_str());
    // 14. Orientation and multicoloration.
    if (wxControl* radio = sADMDialog.GetItem(m_dialog, kHorizontal))
        m_horizontalPane = new RadioButtonPane(radio, settings.horizontal ? 1 : 0, nullptr);
    if (wxControl* radio = sADMDialog.GetItem(m_dialog, kVertical))
        m_verticalPane = new RadioButtonPane(radio, settings.horizontal ? 0 : 1, nullptr);
    if (wxControl* box = sADMDialog.GetItem(m_dialog, kMulticoloration))
        m_checks.push_back(new CheckBoxPane(box, settings.multicoloration ? 1 : 0, nullptr));
    // 15. The grid and its gaps.
    for (int32_t id : {kColumns, kRows})
        if (wxControl* item = sADMDialog.GetItem(m_dialog, id)) {
            sADMItem.SetUnits(item, ADMUnits(0));
            sADMItem.SetPrecision(item, 0);
            sADMItem.SetMinIntValue(item, 1);
            sADMItem.SetMaxIntValue(item, id == kColumns ? kSheetMaxCellsAcross : kSheetMaxCellsDown);
            sADMItem.SetIntValue(item, id == kColumns ? settings.samplesH : settings.samplesV);
        }
    for (int32_t id : {kGapH, kGapV})
        InitLengthField(id);
    // The grid and its gaps can be edited only with multicoloration, because without it the sheet
    // has a single cell.
    for (int32_t id : {kColumns, kRows, kGapH, kGapV, kGapHUnits, kGapVUnits})
        EnableItem(id, settings.multicoloration);
    // 16. The sample size mode.
    if (wxControl* popup = sADMDialog.GetItem(m_dialog, kSizeMode)) {
        ClearPopupEntries(popup);
        for (const char* text : kSizeModes)
            AppendPopupEntryText(popup, text, -1, nullptr, 0);
        m_popups.push_back(new PopupPane(popup, settings.sampleSizeMode, nullptr));
    }
    if (wxControl* box = sADMDialog.GetItem(m_dialog, kRepeat))
        m_checks.push_back(new CheckBoxPane(box, settings.sampleFilled ? 1 : 0, nullptr));
    ShowRepeatBox();
    // 17. The selected colorations.
    useSelectedColorations = selectedColorations.size() > 1;
    // Fewer than two selected colorations leave nothing to spread over the cells, so the box then
    // starts unticked and stays disabled.
    if (wxControl* box = sADMDialog.GetItem(m_dialog, kSelected)) {
        m_checks.push_back(new CheckBoxPane(box, useSelectedColorations ? 1 : 0, nullptr));
        sADMItem.Enable(box, selectedColorations.size() > 1 ? 1 : 0);
    }
    // 18. The output.
    extras.exportMode = ColorationsPrefs::ReadText(K::kExportMode, "");
    // With no RIP entries on offer an empty list is passed, so a stored RIP name falls back to
    // entry 0 instead of an entry the popup does not have.
    exportMode = ExportModeFromPreference(extras.exportMode,
                                          HasRipEntries() ? hooks.ripSettings : std::vector<std::string>{});
    FillOutputPopup();
    if (wxControl* popup = sADMDialog.GetItem(m_dialog, kOutput))
        m_popups.push_back(new PopupPane(popup, exportMode, nullptr));
    // 19. The colorway popup.
    if (wxControl* popup = sADMDialog.GetItem(m_dialog, kColorway)) {
        ClearPopupEntries(popup);
        AppendPopupEntryText(popup, kNoColoration, -1, nullptr, 0);
        // "Ninguna" is entry 0 and the separator entry 1, so coloration i stands at entry i + 2.
        // ShowSelectedCell and the kColorway case in Notify count on this offset.
        InsertPopupSeparator(popup, -1);
        const size_t count = colorations ? colorations->GetColorationCount() : 0;
        for (size_t i = 0; i < count; ++i) {
            NString name;
            colorations->GetColorationAt(int32_t(i))->GetString("Name", name);
            AppendPopupEntryText(popup, name.GetUtf8().c_str(), -1, nullptr, 0);
        }
        m_popups.push_back(new PopupPane(popup, 0, nullptr));
        // A choice here has no effect without a selected cell, so the popup waits for one.
        sADMItem.Enable(popup, 0);
    }
    // 20. The samples.
    if (wxControl* box = sADMDialog.GetItem(m_dialog, kExport))
        m_checks.push_back(new CheckBoxPane(box, settings.exportSamples ? 1 : 0, nullptr));
    sheetCard->Card().SetShowEnvelopeItems(settings.exportSamples);
    if (wxControl* item = sADMDialog.GetItem(m_dialog, kLayoutTitle))
        SetItemTextEllipsized(item, samplesLayout->GetTitle().c_str());
    // 21. The texts.
    UpdateSizeTexts();
    UpdateSamplesScaleText();
    UpdateProfileText();
    ShowName();
    const std::pair<int32_t, ADMItemDrawProc> warnings[] = {{kProfileWarning, &DrawProfileWarning},
                                                            {kImageScaleWarning, &DrawImageScaleWarning},
                                                            {kSamplesScaleWarning, &DrawSamplesScaleWarning}};
    for (auto [id, proc] : warnings)
        if (wxControl* item = sADMDialog.GetItem(m_dialog, id)) {
            // The draw procedures are plain functions without an object, so each item carries the
            // dialog as user data. It is set before the procedure that reads it.
            sADMItem.SetUserData(item, this);
            sADMItem.SetDrawProc(item, proc);
        }
    if (wxControl* name = sADMDialog.GetItem(m_dialog, kName))
        sADMItem.SetMaxTextLength(name, int32_t(kOutputNameBytes));
}

void MulticolorationPagSetupDialog::InitPreview()
{
    // 22. The preview with the cell selector.
    m_components = std::make_unique<CPIPreviewComponentCTNR>(controller);
    m_selector = std::make_unique<CPICardSelectorComponent>();
    m_selector->SetStage(cardLayer.get());
    m_selector->SetColor(NRGBColor{guideColor.red, guideColor.green, guideColor.blue});
    // The container gets a plain pointer to the selector, which m_selector owns; OnDestroy
    // therefore resets the container first.
    m_components->AddComponent(m_selector.get(), true, true);
    // The selector reports the cell that was clicked, and in turn hears from StartRebuildTimer
    // that the selection is gone.
    m_selector->AddListener(this);
    AddListener(m_selector.get());

    double across = 0, down = 0;
    settings.GetPageExtent(kLengthPixels, across, down);
    // At least one pixel each way, because the first zoom below divides by both numbers.
    const int32_t width = std::max(1, int32_t(across)), height = std::max(1, int32_t(down));
    wxControl* items[9]{};
    const int32_t ids[9] = {48, 49, 50, 51, 52, 53, 54, 62, 65};
    for (int i = 0; i < 9; ++i)
        items[i] = sADMDialog.GetItem(m_dialog, ids[i]);
    // The preview needs the channel ports and all nine controls. Without one of them previewGroup
    // stays null, and later code tests for that before using it.
    if (channelPorts &&
        std::all_of(std::begin(items), std::end(items), [](wxControl* item) { return item != nullptr; })) {
        PreviewArguments arguments;
        // The order is top, left, bottom, right, so the height comes before the width.
        arguments.document = VRect{0, 0, height, width};
        ChannelSelection view = EmptyChannelSelection();
        view.mode = 3;
        view.mask[kChannelListComposite] = 7;
        arguments.viewData = view;
        arguments.displayMode = 3;
        arguments.profileName = "";
        arguments.documentWidth = width;
        arguments.documentHeight = height;
        arguments.resolution = settings.RecordResolution();
        arguments.tileState = view;
        arguments.colourDrawer = &CurrentDrawerDisplay::Shared();
        arguments.chain = filterChain.get();
        arguments.tool = m_components.get();
        const bool dark = GetPanelBrightness() == 2 || GetPanelBrightness() == 3;
        const int32_t first = dark ? 17127 : 16127;
        const ZoomPopupRecord popup{items[7], first, first + 1, first + 2};
        previewGroup = new PreviewGroup3(
            this, PreviewItems{items[0], items[1], items[2], items[3], items[4], items[5], items[6]},
            items[8], popup, arguments);
        if (ProgressBarPlusPane* progress = previewGroup->GetProgressBar())
            progress->Hide();
        AddListener(previewGroup);
    }
    layout->SetPreview(nullptr);

    // 23. Over the workspace when the host tells it.
    _t_ADMRect workspace{};
    if (QueryWorkspaceBounds(workspace)) {
        _t_ADMRect before{};
        sADMDialog.GetBoundsRect(m_dialog, &before);
        _t_ADMRect placed{workspace.left + 20, workspace.top + 20, workspace.right - 20,
                          workspace.bottom - 20};
        // The dialog sits 20 inside the workspace on each side but is at least 600 high: a
        // workspace from 0 to 500 gives 20 to 480, and the bottom then moves to 620.
        if (placed.bottom < placed.top + 600)
            placed.bottom = placed.top + 600;
        sADMDialog.SetBoundsRect(m_dialog, &placed);
        // The growth of the dialog goes straight to the preview. Init records m_lastBounds only
        // afterwards, so CheckSizeChange does not send the same change a second time.
        const int32_t change[2] = {(placed.right - placed.left) - (before.right - before.left),
                                   (placed.bottom - placed.top) - (before.bottom - before.top)};
        if (previewGroup)
            previewGroup->ResizeBy(change[0], change[1]);
    }

    // 24. The first zoom: the whole page.
    if (previewGroup) {
        if (PreviewPane* pane = previewGroup->GetPreviewPane()) {
            _t_ADMRect area{};
            pane->GetLocalViewArea(area);
            // The smaller of the two ratios lets the whole page fit. It is cut to four decimals
            // instead of rounded, so the page cannot come out larger than the area: 2000 by 3000
            // pixels in an area of 600 by 700 give min(0.3, 0.23333), cut to 0.2333.
            double zoom =
                std::min(double(area.right - area.left) / width, double(area.bottom - area.top) / height);
            zoom = std::trunc(zoom * 10000.0) / 10000.0;
            ClampZoomFactor(zoom);
            pane->ZoomTo(0, 0, zoom, true);
        }
        previewGroup->ShowRulers(true);
    }
}

void MulticolorationPagSetupDialog::EnableItem(int32_t id, bool enable)
{
    if (wxControl* item = sADMDialog.GetItem(m_dialog, id))
        sADMItem.Enable(item, enable ? 1 : 0);
}

void MulticolorationPagSetupDialog::ShowName()
{
    if (wxControl* item = sADMDialog.GetItem(m_dialog, kName))
        SetItemTextUTF8(item, outputFileName);
}

void MulticolorationPagSetupDialog::BuildDocumentName()
{
    const char* first = nullptr;
    // Declared outside the block because first points into its buffer until the name is built.
    // When cell 0 has no valid coloration, first stays null and the name gets the "C" text.
    std::string firstName;
    if (!settings.multicoloration && sheetCard && sheetCard->CountCellPairs() > 0 && colorations) {
        const int32_t coloration = sheetCard->GetCellColoration(0);
        if (coloration >= 0 && size_t(coloration) < colorations->GetColorationCount()) {
            NString name;
            colorations->GetColorationAt(coloration)->GetString("Name", name);
            firstName = name.GetUtf8();
            first = firstName.c_str();
        }
    }
    outputFileName =
        BuildSheetDocumentName(FileName(sourcePath), settings.multicoloration, first, int32_t(pageCounter));
    outputFileName.resize(Utf8PrefixLength(outputFileName, kOutputNameBytes));
}

void MulticolorationPagSetupDialog::UpdateSizeTexts()
{
    const SampleArea area = settings.GetSampleArea(settings.sampleSizeMode, kLengthMillimetres);
    if (wxControl* item = sADMDialog.GetItem(m_dialog, kAreaSize))
        sADMItem.SetText(item, SheetAreaText(area.width, area.height).c_str());
    if (wxControl* item = sADMDialog.GetItem(m_dialog, kAreaScale))
        sADMItem.SetText(item, SheetScaleText(settings.sampleScale).c_str());
    // The warning's draw procedure reads settings.sampleScale when it paints, so it shows a new
    // state only after the item is invalidated.
    if (wxControl* item = sADMDialog.GetItem(m_dialog, kImageScaleWarning))
        sADMItem.Invalidate(item);
}

void MulticolorationPagSetupDialog::UpdateSamplesScaleText()
{
    if (wxControl* item = sADMDialog.GetItem(m_dialog, kSamplesScale))
        sADMItem.SetText(item, SheetScaleText(layout ? layout->effectiveSampleScale : 1.0).c_str());
    if (wxControl* item = sADMDialog.GetItem(m_dialog, kSamplesScaleWarning))
        sADMItem.Invalidate(item);
}

// Shows the mode and profile that UpdateOutputMode last left in outputMode and profileName, and
// has the warning painted again from convertsToLab. A mode of -1 gives an empty text; a mode
// without a default space is described with an empty default profile name.
void MulticolorationPagSetupDialog::UpdateProfileText()
{
    SPPlugin* plugin = sADMDialog.GetPluginRef(m_dialog);
    std::string text;
    if (outputMode != -1) {
        const int32_t space = SheetDefaultProfileSpace(outputMode);
        NString defaultProfile;
        if (space >= 0)
            GetWorkingProfileName(int16_t(space), defaultProfile);
        text = SheetProfileText(outputMode, Utf8String(plugin, kSheetModeNames + outputMode), profileName,
                                defaultProfile.GetUtf8());
    }
    if (wxControl* item = sADMDialog.GetItem(m_dialog, kProfile))
        SetItemTextEllipsized(item, text.c_str());
    if (wxControl* item = sADMDialog.GetItem(m_dialog, kProfileWarning))
        sADMItem.Invalidate(item);
}

// Sends the refresh to the card layer together with the preview pane's client id, or -1 without a
// pane. The id is a local variable, so its address holds only for the duration of the call.
void MulticolorationPagSetupDialog::RefreshPreview()
{
    if (!cardLayer)
        return;
    int32_t view = -1;
    if (previewGroup)
        if (PreviewPane* pane = previewGroup->GetPreviewPane())
            view = pane->GetClientID();
    cardLayer->ListenToMessage(kSheetRefreshMessage, &view);
}

// The widest of three nested refreshes: this one recomputes the sample size, SamplesRefresh starts
// at the samples scale, and PageRefresh at the layout of the cells. Enter at the first step that
// the change affects; entering later leaves an earlier result out of date.
void MulticolorationPagSetupDialog::PageChanged()
{
    settings.ApplySampleSizeMode();
    SamplesRefresh();
}

void MulticolorationPagSetupDialog::SamplesRefresh()
{
    layout->FitSamplesScale();
    PageRefresh();
}

void MulticolorationPagSetupDialog::PageRefresh()
{
    // The cells are laid out before the samples, which are placed beside them. The texts follow
    // last, so that they show the new figures.
    layout->LayoutCells();
    layout->PlaceSamples();
    layout->UpdatePreviewPage();
    UpdateSizeTexts();
    UpdateSamplesScaleText();
    RefreshPreview();
}

// For a change of colorations rather than of sizes, so it computes neither sample size nor scale.
// The cells' colorations are stored in the layout first, and UpdateOutputMode comes before the
// popup and the profile text because both read its results.
void MulticolorationPagSetupDialog::SheetRefresh()
{
    layout->StoreCellColorations();
    layout->LayoutCells();
    layout->PlaceSamples();
    UpdateOutputMode();
    UpdateOutputPopup();
    UpdateProfileText();
    RefreshPreview();
}

// Works out the space, profile and mode of the sheet from the colorations now in its cells. It has
// to run again whenever other colorations are placed, as the page callbacks in MakeJobs and
// SheetView do. With the outputModeOf hook, the hook's answers replace the calculation here.
void MulticolorationPagSetupDialog::UpdateOutputMode()
{
    if (!sheetCard)
        return;
    int32_t space = 3;
    std::string profile;
    int32_t mode = -1;
    bool lab = false;
    if (hooks.outputModeOf) {
        hooks.outputModeOf(*sheetCard, space, profile, mode, lab);
    } else {
        // The cells' colorations: none, one that stands for all, or several.
        std::vector<int32_t> used;
        const int32_t total = colorations ? int32_t(colorations->GetColorationCount()) : 0;
        for (int32_t i = 0; i < sheetCard->CountCellPairs(); ++i)
            if (const int32_t c = sheetCard->GetCellColoration(i); c >= 0 && c < total)
                used.push_back(c);
        // One coloration in all the filled cells stands for the whole sheet, with its own profile.
        // Cells without a valid coloration are not counted, so 2, -1, 2 is still a single
        // coloration.
        if (!used.empty() &&
            std::all_of(used.begin(), used.end(), [&](int32_t c) { return c == used.front(); })) {
            int16_t profileMode = 0;
            GetColorationProfileMode(*colorations->GetColorationAt(used.front()), profileMode, profile);
            space = HostModeToSpaceCode(profileMode);
            mode = kSheetModeMultichannel;
        } else if (!used.empty()) {
            int32_t value1 = -1, value2 = 255;
            bool mixed = false;
            GetCardProfile(sheetCard->Card(), colorations, space, profile, value1, value2, mixed);
            static constexpr int32_t kModes[] = {3, 6, 4, 9, 1, 5};
            // The space is an index into the table: space 1 gives mode 6 and space 3 gives mode 9.
            // A space outside 0 to 5 gives -1, which empties the profile name and disables the
            // popup and Make.
            mode = space >= 0 && space < 6 ? kModes[space] : -1;
            lab = mixed;
        }
    }
    outputMode = mode;
    profileName = mode == -1 ? std::string() : profile;
    convertsToLab = lab;
    // The preview and the output both go through this layer, so it has to carry the same space and
    // profile as the members above.
    if (cardLayer) {
        cardLayer->SetMode(int16_t(space));
        cardLayer->SetProfileName(profileName.c_str());
    }
}

// Without the profileOf hook nothing can be compared, and the pages count as alike. The leading ::
// in the call picks the free function; without it the name would find this member.
int32_t MulticolorationPagSetupDialog::CheckSheetProfiles() const
{
    if (!hooks.profileOf)
        return 0;
    return ::CheckSheetProfiles(selectedColorations, settings.samplesH * settings.samplesV, hooks.profileOf);
}

void MulticolorationPagSetupDialog::UpdateOutputPopup()
{
    wxControl* popup = sADMDialog.GetItem(m_dialog, kOutput);
    if (!popup)
        return;
    SheetOutputInput in;
    in.entries = GetPopupEntryCount(popup);
    in.outputMode = outputMode;
    in.multicoloration = settings.multicoloration;
    in.cells = settings.samplesH * settings.samplesV;
    in.useSelectedColorations = useSelectedColorations;
    // ComputeSheetOutput looks at profilesCheck only under these same conditions, so the
    // comparison over all the selected colorations is made only when its result counts.
    if (in.multicoloration && in.cells > 1 && in.useSelectedColorations)
        in.profilesCheck = CheckSheetProfiles();
    if (useSelectedColorations && hooks.profileOf)
        for (int32_t c : selectedColorations)
            if (!hooks.profileOf(c).inkSettingName.empty())
                in.namedInkSetting = true;
    in.hasRipEntries = HasRipEntries();
    in.exportMode = exportMode;
    const SheetOutputState out = ComputeSheetOutput(in);
    if (!out.changes)
        return;
    sADMItem.Enable(popup, out.popupEnabled ? 1 : 0);
    EnableItem(kMake, out.makeEnabled);
    if (!out.entriesChange)
        return;
    for (int32_t i = 0; i < 3; ++i)
        EnableEntry(popup, i, out.entryEnabled[size_t(i)]);
    // ComputeSheetOutput may have moved the choice to the first RIP entry. It is taken back here
    // so that Make and OK act on the entry the popup shows.
    exportMode = out.exportMode;
    SelectPopupEntry(popup, exportMode);
}

void MulticolorationPagSetupDialog::SendPageToPaperPopup()
{
    PageRecord page = MakePageRecord("", settings.widthSize, settings.heightSize, settings.widthUnits,
                                     settings.heightUnits);
    // With listening off, a page message that the popup sends back meanwhile is not taken for a
    // choice of paper, which would overwrite the size just typed. The earlier state is restored
    // instead of setting true, so a caller that had it off keeps it off.
    const bool was = listening;
    listening = false;
    BroadcastMessage(kSheetPageMessage, &page);
    listening = was;
}

// Returns 0 for a new layout, -1 when no file was chosen, and otherwise the loader's code, already
// shown to the user. Only 0 changes the layout, so only then does Notify lay out the sheet again.
int32_t MulticolorationPagSetupDialog::ChooseSamplesLayout()
{
    std::string start = ColorationsPrefs::ReadText(K::kFoldersLayouts, "");
    std::error_code error;
    // The form with an error_code reports a bad path without throwing; an empty or vanished folder
    // then gives way to the hook's folder.
    if (start.empty() || !std::filesystem::is_directory(start, error))
        start = hooks.layoutsFolder;
    std::string path;
    if (!hooks.chooseLayoutFile || !hooks.chooseLayoutFile(start, path) || path.empty())
        return -1;
    // The folder is remembered as soon as a file is chosen, even if that file then fails to load.
    ColorationsPrefs::WriteText(K::kFoldersLayouts, std::filesystem::path(path).parent_path().string());
    // Read into a layout of its own: a file that does not parse leaves the one in use.
    CLayout candidate(controller, nullptr);
    const int16_t result = LoadLayoutFile(controller, &candidate, NPath(path, NString::kEncodingUTF8));
    if (result != 0) {
        if (hooks.errorAlert)
            hooks.errorAlert(kSheetLayoutErrorText, result);
        return result;
    }
    samplesLayout->CopyLayout(candidate, true);
    sheetCard->SetSamplesLayout(samplesLayout.get(), true);
    layoutPath = path;
    extras.layoutPath = path;
    return 0;
}

// Records which items are enabled before it disables them, so that RestoreBusyItems gives back the
// earlier state instead of enabling everything. Pair each call with one restore: a second call in
// between would record the items as disabled and lose their real state.
void MulticolorationPagSetupDialog::DisableBusyItems(bool disable)
{
    if (wxControl* focus = sADMDialog.GetItem(m_dialog, kFocus))
        sADMItem.Activate(focus, 1);
    m_busyStates.assign(kBusyItems.size(), false);
    for (size_t i = 0; i < kBusyItems.size(); ++i)
        if (wxControl* item = sADMDialog.GetItem(m_dialog, kBusyItems[i])) {
            m_busyStates[i] = sADMItem.IsEnabled(item) != 0;
            if (disable)
                sADMItem.Enable(item, 0);
        }
    sADMDialog.Update(m_dialog, true);
}

void MulticolorationPagSetupDialog::RestoreBusyItems()
{
    for (size_t i = 0; i < kBusyItems.size() && i < m_busyStates.size(); ++i)
        EnableItem(kBusyItems[i], m_busyStates[i]);
    sADMDialog.Update(m_dialog, true);
}

int MulticolorationPagSetupDialog::BusyTick(wxDialog* dialog, wxTimer*)
{
    if (MulticolorationPagSetupDialog* self = DialogOf(dialog)) {
        // The timer ends with the 0 returned below, so its pointer is dropped here and a later
        // StopBusyTimer does not abort a timer that is gone. The other two ticks do the same.
        self->m_busyTimer = nullptr;
        self->DisableBusyItems(true);
    }
    return 0;
}

void MulticolorationPagSetupDialog::StartBusyTimer()
{
    StopBusyTimer();
    m_busyTimer = sADMDialog.CreateTimer(m_dialog, kBusyMilliseconds, 0, &BusyTick, nullptr, 0);
}

void MulticolorationPagSetupDialog::StopBusyTimer()
{
    if (m_busyTimer)
        sADMDialog.AbortTimer(m_dialog, m_busyTimer);
    m_busyTimer = nullptr;
}

void MulticolorationPagSetupDialog::Rebuild()
{
    ++rebuilds;
    const int32_t total = colorations ? int32_t(colorations->GetColorationCount()) : 0;
    // The selected colorations count only while their box is ticked; otherwise the layout gets an
    // empty list.
    layout->AssignColorationsToCells(useSelectedColorations ? selectedColorations : std::vector<int32_t>{},
                                     total, true);
    settings.ApplySampleSizeMode();
    layout->FitSamplesScale();
    layout->LayoutCells();
    layout->PlaceSamples();
    layout->UpdatePreviewPage();
    UpdateSizeTexts();
    UpdateSamplesScaleText();
    UpdateProfileText();
    RefreshPreview();
}

int MulticolorationPagSetupDialog::RebuildTick(wxDialog* dialog, wxTimer*)
{
    MulticolorationPagSetupDialog* self = DialogOf(dialog);
    if (!self)
        return 0;
    // Returning 1 keeps the timer, so the rebuild is tried again at the next interval instead of
    // being lost. Laying out the cells during a run would disturb the page being made.
    if (self->m_running || (self->filterChain && self->filterChain->IsBusy()))
        return 1;
    self->m_rebuildTimer = nullptr;
    self->Rebuild();
    return 0;
}

// Restarts the wait and drops the selection at once, because a cell number of the old grid may not
// exist in the new one. The selector is told through the broadcast; listening is off meanwhile, so
// an echo is not handled here.
void MulticolorationPagSetupDialog::StartRebuildTimer()
{
    StopRebuildTimer();
    const bool was = listening;
    listening = false;
    BroadcastMessage(kSheetCellCleared, nullptr);
    listening = was;
    selectedCell = -1;
    m_rebuildTimer = sADMDialog.CreateTimer(m_dialog, kRebuildMilliseconds, 0, &RebuildTick, nullptr, 0);
}

void MulticolorationPagSetupDialog::StopRebuildTimer()
{
    if (m_rebuildTimer)
        sADMDialog.AbortTimer(m_dialog, m_rebuildTimer);
    m_rebuildTimer = nullptr;
}

int MulticolorationPagSetupDialog::RunTick(wxDialog* dialog, wxTimer*)
{
    static bool busy = false;
    MulticolorationPagSetupDialog* self = DialogOf(dialog);
    if (!self)
        return 0;
    // Waits while the chain works or another run is under way. The flag is static and so is shared
    // by every dialog of this class.
    if (busy || (self->filterChain && self->filterChain->IsBusy()))
        return 1;
    busy = true;
    // Cleared before the run, so that a StopGeneration during it does not abort the timer whose
    // callback is still executing.
    self->m_runTimer = nullptr;
    self->RunGeneration(self->m_print);
    busy = false;
    return 0;
}

// Puts the run off to a timer, so that the notification of the Make button is finished before the
// work starts. Pressing Make again restarts the wait instead of queuing a second run.
void MulticolorationPagSetupDialog::StartGeneration(bool print)
{
    StopGeneration();
    m_print = print;
    m_runTimer = sADMDialog.CreateTimer(m_dialog, kRunMilliseconds, 0, &RunTick, nullptr, 0);
}

void MulticolorationPagSetupDialog::StopGeneration()
{
    if (m_runTimer)
        sADMDialog.AbortTimer(m_dialog, m_runTimer);
    m_runTimer = nullptr;
}

void MulticolorationPagSetupDialog::DrawWarning(wxControl* item, NDrawer* drawer, bool shown)
{
    DrawWarningPicture(item, drawer, shown);
}

void MulticolorationPagSetupDialog::DrawProfileWarning(wxControl* item, NDrawer* drawer)
{
    const MulticolorationPagSetupDialog* self = DialogOfItem(item);
    DrawWarning(item, drawer, self && self->convertsToLab);
}

void MulticolorationPagSetupDialog::DrawImageScaleWarning(wxControl* item, NDrawer* drawer)
{
    const MulticolorationPagSetupDialog* self = DialogOfItem(item);
    DrawWarning(item, drawer, self && self->settings.sampleScale != 1.0);
}

void MulticolorationPagSetupDialog::DrawSamplesScaleWarning(wxControl* item, NDrawer* drawer)
{
    const MulticolorationPagSetupDialog* self = DialogOfItem(item);
    // The warning concerns samples that are exported and had to be reduced. layout is tested as
    // well because OnDestroy resets it.
    DrawWarning(item, drawer,
                self && self->settings.exportSamples && self->layout && self->layout->SamplesScaleReduced());
}

void MulticolorationPagSetupDialog::ShowSelectedCell()
{
    wxControl* popup = sADMDialog.GetItem(m_dialog, kColorway);
    if (!popup)
        return;
    const int32_t coloration = selectedCell >= 0 ? sheetCard->GetCellColoration(selectedCell) : -1;
    // The inverse of the offset used when the popup was filled: coloration 4 selects entry 6, and
    // no coloration selects entry 0.
    SelectPopupEntry(popup, coloration >= 0 ? coloration + 2 : 0);
    // While the sheet follows the selected colorations, a single cell cannot be given another one,
    // so both controls stay off even with a cell selected.
    const bool usable = selectedCell >= 0 && !useSelectedColorations;
    sADMItem.Enable(popup, usable ? 1 : 0);
    EnableItem(kFill, usable);
}

void MulticolorationPagSetupDialog::CheckSizeChange()
{
    int32_t dw = 0, dh = 0;
    DialogSizeChange(m_dialog, m_lastBounds, dw, dh);
    if (dw == 0 && dh == 0)
        return;
    // Width and height changes travel to the panes packed into one 32-bit value. No message goes
    // out while the size is unchanged.
    int32_t change = PackPanePoint(dw, dh);
    BroadcastMessage(kSheetResizeMessage, &change);
}

void MulticolorationPagSetupDialog::MakeJobs()
{
    // RIP settings count from 0 while their popup entries start at 4, so entry 5 is setting 1.
    const int32_t setting = exportMode - kSheetOutputFirstRip;
    std::string jobPath;
    if (!hooks.chooseJobPath || hooks.chooseJobPath(setting, outputFileName, jobPath) != 0)
        return;
    SheetJobRun run;
    run.jobFolder = std::filesystem::path(jobPath).parent_path().string();
    run.firstName = std::filesystem::path(jobPath).filename().string();
    run.cellsPerPage = settings.samplesH * settings.samplesV;
    run.selected = selectedColorations;
    run.useSelectedColorations = useSelectedColorations;
    // The pages go on being named automatically only if the user also kept the proposed name in
    // the file chooser; a first name changed there turns it off for this run.
    run.autoName = autoName && run.firstName == SheetJobFileName(outputFileName);
    run.multicoloration = settings.multicoloration;
    run.pageCounter = int32_t(pageCounter);
    SheetJobCalls calls;
    calls.placeCells = [this](const std::vector<int32_t>& cells) {
        for (size_t i = 0; i < cells.size(); ++i)
            sheetCard->SetCellColoration(int32_t(i), cells[i]);
    };
    calls.exportPage = [this, setting](const std::string& path) {
        // Each page can hold other colorations, so the space and profile are worked out anew
        // before it is exported. Without an export hook the page counts as failed, with -1.
        UpdateOutputMode();
        return hooks.exportJob ? hooks.exportJob(setting, path) : int16_t(-1);
    };
    // Changes the dialog's own counter and name, so after the run they stand at the last page that
    // was named.
    calls.buildDocumentName = [this](int32_t counter) {
        pageCounter = uint32_t(counter);
        BuildDocumentName();
        return outputFileName;
    };
    const int16_t result = RunSheetJobs(run, calls);
    // placeCells changed only the card. The layout still holds the colorations from before the
    // run, and they are put back from there.
    if (useSelectedColorations)
        for (size_t i = 0; i < layout->cellColorations.size(); ++i)
            sheetCard->SetCellColoration(int32_t(i), layout->cellColorations[i]);
    if (result != 0 && hooks.errorAlert)
        hooks.errorAlert(kSheetErrorText, result);
}

// Asks first when colorations on one page differ in mode, profile or ink setting; without an
// askYes hook the answer counts as no. The chosen entry then decides between a new document, files
// in a folder and RIP jobs. The print entry and the separator match no branch and do nothing.
void MulticolorationPagSetupDialog::Make()
{
    if (settings.multicoloration && settings.samplesH * settings.samplesV > 1 && useSelectedColorations &&
        CheckSheetProfiles() != 0) {
        if (!hooks.askYes ||
            !hooks.askYes(Utf8String(sADMDialog.GetPluginRef(m_dialog), kProfilesQuestionText)))
            return;
    }
    if (exportMode == kSheetOutputGenerate) {
        settings.outputKind = 0;
        StartGeneration(false);
    } else if (exportMode == kSheetOutputSaveToDisk) {
        settings.outputKind = 1;
        std::string folder = ColorationsPrefs::ReadText(K::kColorationFolderPath, "");
        // A folder dialog that does not return 0 ends here, with nothing made and the stored
        // folder unchanged.
        if (hooks.browseFolder && hooks.browseFolder(folder) == 0) {
            ColorationsPrefs::WriteText(K::kColorationFolderPath, folder);
            StartGeneration(false);
        }
    } else if (exportMode >= kSheetOutputFirstRip) {
        MakeJobs();
    }
}

// Handles user changes only while layout exists, that is from step 5 of Init until OnDestroy. Most
// cases first write into settings and then call the narrowest refresh that covers the change.
// Every notifier goes on to the base class at the end.
void MulticolorationPagSetupDialog::Notify(jovADMNotifier* notifier)
{
    jovADMNotifierSuite2 notifiers;
    if (notifiers.IsNotifierType(notifier, kADMShowWindowNotifier)) {
        FocusItemSelected(m_dialog, kName);
    } else if (notifiers.IsNotifierType(notifier, kADMUserChangedNotifier) && layout) {
        wxControl* item = notifiers.GetItem(notifier);
        const int32_t id = item ? sADMItem.GetID(item) : 0;
        const int32_t total = colorations ? int32_t(colorations->GetColorationCount()) : 0;
        SPPlugin* plugin = sADMDialog.GetPluginRef(m_dialog);
        const auto refreshSamples = [this] { SamplesRefresh(); };
        switch (id) {
        case kOk:
            // The list is passed under the same condition as in InitControls, so that an entry
            // turns back into the name it was read from.
            extras.exportMode = ExportModePreference(
                exportMode, HasRipEntries() ? hooks.ripSettings : std::vector<std::string>{});
            SaveSheetSettings(settings, extras, hooks.documentRecord);
            sADMDialog.EndModal(m_dialog, kOk, 0);
            break;
        case kCancel:
            sADMDialog.EndModal(m_dialog, kCancel, 1);
            break;
        case kWidth:
        case kHeight: {
            double& value = id == kWidth ? settings.widthSize : settings.heightSize;
            const double typed = HeldFloatValue(item);
            if (typed != value) {
                value = typed;
                // adjustMode is true for a size typed or taken from the paper list, and false for
                // the selection's own page, as ListenToMessage sets it.
                settings.adjustMode = true;
                SetCardPage();
                SendPageToPaperPopup();
                PageChanged();
            }
            break;
        }
        case kWidthUnits:
        case kHeightUnits:
            ChangeLengthUnit(id == kWidthUnits ? kWidth : kHeight, ChosenPopupEntry(item));
            break;
        case kHorizontal:
        case kVertical:
            settings.horizontal = id == kHorizontal;
            // The other radio button is cleared by hand to keep the two exclusive.
            if (wxControl* other = sADMDialog.GetItem(m_dialog, id == kHorizontal ? kVertical : kHorizontal))
                sADMItem.SetBooleanValue(other, 0);
            SetCardPage();
            PageChanged();
            break;
        case kColumns:
        case kRows: {
            int32_t& count = id == kColumns ? settings.samplesH : settings.samplesV;
            const int32_t typed = std::clamp(sADMItem.GetIntValue(item), 1, 100);
            if (typed != count) {
                count = typed;
                StartRebuildTimer();
            }
            break;
        }
        case kGapH:
        case kGapV: {
            double& value = id == kGapH ? settings.separationHSize : settings.separationVSize;
            const double typed = HeldFloatValue(item);
            if (typed != value) {
                value = typed;
                PageChanged();
            }
            break;
        }
        case kGapHUnits:
        case kGapVUnits:
            ChangeLengthUnit(id == kGapHUnits ? kGapH : kGapV, ChosenPopupEntry(item));
            break;
        case kSizeMode: {
            const int32_t mode = ChosenPopupEntry(item);
            if (mode < 0 || mode > kSampleSizeOther)
                break;
            settings.sampleSizeMode = mode;
            settings.ApplySampleSizeMode();
            layout->FitSamplesScale();
            layout->LayoutCells();
            layout->PlaceSamples();
            ShowRepeatBox();
            if (mode == kSampleSizeOther)
                RunSampleSizeDialog(plugin, settings, this, refreshSamples);
            // The mode is read back from the sizes after the dialog may have changed them, so the
            // popup can end on another entry than the one chosen. The repeat box is shown again
            // because it depends on that mode.
            settings.DetectSampleSizeMode();
            SelectPopupEntry(item, settings.sampleSizeMode);
            ShowRepeatBox();
            UpdateSizeTexts();
            UpdateSamplesScaleText();
            RefreshPreview();
            break;
        }
        case kRepeat:
            settings.sampleFilled = sADMItem.GetBooleanValue(item) != 0;
            PageChanged();
            break;
        case kEditSize:
            RunSampleSizeDialog(plugin, settings, this, refreshSamples);
            settings.DetectSampleSizeMode();
            if (wxControl* popup = sADMDialog.GetItem(m_dialog, kSizeMode))
                SelectPopupEntry(popup, settings.sampleSizeMode);
            ShowRepeatBox();
            UpdateSizeTexts();
            UpdateSamplesScaleText();
            RefreshPreview();
            if (previewGroup && previewGroup->GetPreviewPane())
                sADMItem.Activate(previewGroup->GetPreviewPane()->GetItem(), 1);
            break;
        case kExport:
            settings.exportSamples = sADMItem.GetBooleanValue(item) != 0;
            // Shows or hides the samples without laying out the cells again; only the scale text
            // with its warning and the preview follow.
            sheetCard->Card().SetShowEnvelopeItems(settings.exportSamples);
            UpdateSamplesScaleText();
            RefreshPreview();
            break;
        case kOptions:
            RunColorSamplesOptions(plugin, settings, OptionsAllowBackground(), this, refreshSamples);
            break;
        case kChangeLayout:
            if (ChooseSamplesLayout() == 0) {
                if (wxControl* title = sADMDialog.GetItem(m_dialog, kLayoutTitle))
                    SetItemTextEllipsized(title, samplesLayout->GetTitle().c_str());
                layout->FitSamplesScale();
                layout->LayoutCells();
                layout->PlaceSamples();
                UpdateSamplesScaleText();
                RefreshPreview();
            }
            break;
        case kMake:
            Make();
            break;
        case kName: {
            std::string typed = ReadFieldText(item);
            // Cut to the limit before the comparison, as the generated name was. A name that
            // really differs ends automatic naming for as long as the dialog is open.
            typed.resize(Utf8PrefixLength(typed, kOutputNameBytes));
            if (typed != outputFileName) {
                outputFileName = typed;
                autoName = false;
            }
            break;
        }
        case kMulticoloration: {
            settings.multicoloration = sADMItem.GetBooleanValue(item) != 0;
            for (int32_t other : {kColumns, kRows, kGapH, kGapV, kGapHUnits, kGapVUnits})
                EnableItem(other, settings.multicoloration);
            // Without multicoloration the sheet has exactly one cell, so a larger grid shrinks to
            // 1 by 1 and is rebuilt. A sheet that is already 1 by 1 needs no rebuild, only the new
            // name below.
            if (!settings.multicoloration && (settings.samplesH != 1 || settings.samplesV != 1)) {
                settings.samplesH = settings.samplesV = 1;
                for (int32_t count : {kColumns, kRows})
                    if (wxControl* edit = sADMDialog.GetItem(m_dialog, count))
                        sADMItem.SetIntValue(edit, 1);
                StartRebuildTimer();
            }
            if (autoName) {
                BuildDocumentName();
                ShowName();
            }
            break;
        }
        case kSelected:
            useSelectedColorations = sADMItem.GetBooleanValue(item) != 0;
            if (useSelectedColorations) {
                EnableItem(kColorway, false);
                EnableItem(kFill, false);
                // The cells' earlier colorations are dropped here, and the rebuild then fills the
                // cells from the selected ones.
                layout->cellColorations.clear();
                StartRebuildTimer();
            } else {
                EnableItem(kColorway, true);
                EnableItem(kFill, true);
            }
            UpdateOutputPopup();
            break;
        case kOutput:
            if (const int32_t entry = ChosenPopupEntry(item); entry >= 0)
                exportMode = entry;
            break;
        case kColorway:
            if (selectedCell >= 0) {
                const int32_t entry = ChosenPopupEntry(item);
                // "Ninguna" and the separator give -1, no coloration. With three colorations,
                // entries 2 to 4 give 0 to 2.
                const int32_t coloration = entry >= 2 && entry - 2 < total ? entry - 2 : -1;
                sheetCard->SetCellColoration(selectedCell, coloration);
                if (autoName) {
                    BuildDocumentName();
                    ShowName();
                }
                SheetRefresh();
            }
            break;
        case kFill:
            if (selectedCell >= 0) {
                wxControl* popup = sADMDialog.GetItem(m_dialog, kColorway);
                layout->FillCells(selectedCell, popup ? std::max(0, ChosenPopupEntry(popup)) : 0, total);
                SheetRefresh();
            }
            break;
        default:
            break;
        }
        CheckSizeChange();
    }
    CommanderDialog::Notify(notifier);
}

bool MulticolorationPagSetupDialog::OptionsAllowBackground() const
{
    // Colorations that keep their background channel show it in their samples.
    return !hooks.backgroundKept;
}

// Receives the live changes of the two sub-dialogs, the page chosen in the paper popup and the
// cell picked in the preview. The message alone tells what the void pointer refers to, so a sender
// has to pass exactly the type that its case casts to. Nothing is handled before the layout exists
// or after it is gone.
void MulticolorationPagSetupDialog::ListenToMessage(int32_t message, void* parameter)
{
    if (!m_dialog || !layout)
        return;
    switch (message) {
    case kSampleSizeMessage:
        if (parameter) {
            static_cast<const SheetSampleSizeBlock*>(parameter)->StoreInto(settings);
            SamplesRefresh();
        }
        break;
    case kColorSamplesOptionsMessage:
        if (parameter) {
            // Each change made in the open options dialog lands in the settings at once; a cancel
            // there puts the old block back through RunColorSamplesOptions.
            static_cast<const SheetSamplesBlock*>(parameter)->StoreInto(settings);
            SamplesRefresh();
        }
        break;
    case kSheetPageMessage: {
        if (!parameter)
            break;
        const auto& page = *static_cast<const PageRecord*>(parameter);
        const std::string selection = Utf8String(sADMDialog.GetPluginRef(m_dialog), kSheetSelectionPageText);
        // The selection's page is recognised by its title alone, which InitControls took from the
        // same string. It also brings its own orientation, while a paper from the list keeps the
        // current one.
        if (selection == page.title) {
            const SampleArea& s = settings.selectionArea;
            settings.adjustMode = false;
            settings.widthSize = settings.Convert(s.width, s.widthUnits, settings.widthUnits, true);
            settings.heightSize = settings.Convert(s.height, s.heightUnits, settings.heightUnits, false);
            settings.horizontal = s.horizontal;
            if (wxControl* radio = sADMDialog.GetItem(m_dialog, kHorizontal))
                sADMItem.SetBooleanValue(radio, settings.horizontal ? 1 : 0);
            if (wxControl* radio = sADMDialog.GetItem(m_dialog, kVertical))
                sADMItem.SetBooleanValue(radio, settings.horizontal ? 0 : 1);
        } else {
            settings.adjustMode = true;
            // The sizes are converted to the units the fields show, so choosing a paper never
            // changes the units.
            settings.widthSize = settings.Convert(page.widthSize, page.widthUnits, settings.widthUnits, true);
            settings.heightSize =
                settings.Convert(page.heightSize, page.heightUnits, settings.heightUnits, false);
        }
        // The card's page first, then the two fields with their limits and new values, and last
        // the layout of the cells on that page.
        SetCardPage();
        SetLengthLimits(kWidth);
        SetLengthLimits(kHeight);
        PageChanged();
        break;
    }
    case kSheetCellSelected:
    case kSheetCellDoubleClicked: {
        selectedCell = -1;
        // The selector sends the address of the element that was hit, either a cell's picture or
        // its sample envelope. Both lists follow the order of the cells, so the index in either is
        // the cell. An address found in neither leaves -1, no selection.
        const auto& pictures = sheetCard->Card().GetFilterItems();
        for (size_t i = 0; i < pictures.size(); ++i)
            if (pictures[i].get() == parameter)
                selectedCell = int32_t(i);
        const auto& envelopes = sheetCard->Card().GetEnvelopeItems();
        // Cast to the CLayoutElement base before comparing, because the address of a base part can
        // differ from that of the whole object.
        for (size_t i = 0; i < envelopes.size(); ++i)
            if (static_cast<CLayoutElement*>(envelopes[i].get()) == parameter)
                selectedCell = int32_t(i);
        ShowSelectedCell();
        break;
    }
    case kSheetCellCleared:
        selectedCell = -1;
        ShowSelectedCell();
        break;
    default:
        break;
    }
}

// The emptied lists and nulled pointers let the destructor call this again after OnDestroy without
// deleting anything twice.
void MulticolorationPagSetupDialog::DeletePanes()
{
    for (PushButtonPane* pane : m_buttons)
        delete pane;
    m_buttons.clear();
    delete m_paper;
    m_paper = nullptr;
    for (PopupPane* pane : m_popups)
        delete pane;
    m_popups.clear();
    delete m_horizontalPane;
    delete m_verticalPane;
    m_horizontalPane = m_verticalPane = nullptr;
    for (CheckBoxPane* pane : m_checks)
        delete pane;
    m_checks.clear();
}

void MulticolorationPagSetupDialog::OnDestroy()
{
    // The timers stop first, because a tick after this point would work on the layout and the
    // chain that are reset below.
    StopRebuildTimer();
    StopBusyTimer();
    StopGeneration();
    DeletePanes();
    m_busyStates.clear();
    // The preview goes before the chain it shows and the selector it tracks with.
    delete previewGroup;
    previewGroup = nullptr;
    m_components.reset();
    m_selector.reset();
    // The chain holds a plain pointer to the card layer, and the layer and the layout hold the
    // card, so each is released before what it refers to.
    filterChain.reset();
    cardLayer.reset();
    layout.reset();
    samplesLayout.reset();
    sheetCard.reset();
    if (m_layersHidden && hooks.openerLayers)
        hooks.openerLayers(false);
    m_layersHidden = false;
    CommanderDialog::OnDestroy();
}

// --- Making the sheet ------------------------------------------------------------------

CardOutputRun MulticolorationPagSetupDialog::SheetPages(bool print) const
{
    const int32_t cells = settings.samplesH * settings.samplesV;
    CardOutputRun run;
    run.cardName = print ? std::string("Print") : outputFileName;
    // A printed sheet has a fixed name and is neither named automatically nor saved to disk,
    // whatever outputKind says.
    run.autoName = autoName && !print;
    run.saveToDisk = settings.outputKind == 1 && !print;
    run.folder = ColorationsPrefs::ReadText(ColorationsKeys::kColorationFolderPath, "");
    int32_t width = 0, height = 0;
    SheetPagePixels(settings, width, height);
    run.width = width;
    run.height = height;
    run.useSelectedColorations = useSelectedColorations;
    run.selected.assign(selectedColorations.begin(), selectedColorations.end());
    // The first page is already in the cells, so placing goes on after it: a 2 by 2 grid starts at
    // selected coloration 4.
    run.nextToPlace = size_t(std::max(cells, 1));
    return run;
}

// Bundles what a run asks of the dialog: progress, questions and alerts, the next page's
// colorations, a name and the colour mode. The callbacks capture this, so the run has to end
// before the dialog is gone.
SheetRunViewCalls MulticolorationPagSetupDialog::SheetView(std::function<void()> ended)
{
    SheetRunViewCalls view;
    view.progress = [this](int32_t stringID, bool whole) {
        ProgressBarPlusPane* bar = previewGroup ? previewGroup->GetProgressBar() : nullptr;
        if (!bar)
            return;
        bar->SetMessageText(GetPluginString(sADMDialog.GetPluginRef(m_dialog), stringID).c_str());
        if (whole)
            bar->UpdateProgress(1, 1);
    };
    view.askReplace = hooks.askReplace;
    view.errorAlert = hooks.errorAlert;
    view.showMessage = [this](int32_t stringID) {
        ShowMessageAlertResource(sADMDialog.GetPluginRef(m_dialog), stringID, m_dialog);
    };
    const int32_t cells = settings.samplesH * settings.samplesV;
    // Fills the cells with the next page and returns where the one after it starts. With four
    // cells and six selected colorations, a next of 4 places colorations 4 and 5, empties the
    // other two cells and returns 8. It writes to the layout as well as to the card, which is why
    // RunGeneration saves the layout's list beforehand.
    view.placeNext = [this, cells](size_t next) {
        for (int32_t i = 0; i < cells; ++i) {
            const size_t at = next + size_t(i);
            const int32_t coloration = at < selectedColorations.size() ? selectedColorations[at] : -1;
            if (size_t(i) < layout->cellColorations.size())
                layout->cellColorations[size_t(i)] = coloration;
            sheetCard->SetCellColoration(i, coloration);
        }
        // Only multicoloration pages need the counter here; a single-cell page is named after its
        // coloration.
        if (settings.multicoloration)
            ++pageCounter;
        return next + size_t(cells);
    };
    view.defaultName = [this] {
        BuildDocumentName();
        return outputFileName;
    };
    view.colorMode = [this] {
        // Runs first because it sets the layer's mode and the two members that the next line hands
        // over, all for the page now in the cells.
        UpdateOutputMode();
        return CardColorMode{cardLayer->GetOutputColorType(), outputMode, profileName};
    };
    view.printPage = hooks.printPage;
    view.ended = std::move(ended);
    return view;
}

// Makes the sheet's pages while the dialog stays open. It locks the controls, connects the
// progress bar, runs the pages through MulticolorationSheetRun, and afterwards brings cells, texts
// and preview back to the state the user left. The result is returned and also kept in lastResult.
int32_t MulticolorationPagSetupDialog::RunGeneration(bool print)
{
    // Preparation. A rebuild of the cells waits while the run lasts (its timer asks again).
    m_running = true;
    DisableBusyItems(true);
    ProgressBarPlusPane* bar = previewGroup ? previewGroup->GetProgressBar() : nullptr;
    if (bar) {
        bar->ShowProgress();
        bar->Reset();
        // The progress bar also serves as the test for an abort. The two are popped in the reverse
        // order when the run ends.
        PushProgress(bar);
        PushTestAbort(bar);
    }
    // The pages place their colorations into the cells: the cells' own are put back and
    // the preview follows again once the run ends, whatever it gave.
    const std::vector<int32_t> saved = layout->cellColorations;
    PreviewPane* pane = previewGroup ? previewGroup->GetPreviewPane() : nullptr;
    const bool wasListening = pane ? pane->listening : false;
    if (pane)
        pane->listening = false;
    // The closing callback captures the locals of this function by reference, so the run has to
    // call it before this function returns. It is also the one place here that unlocks the
    // controls and clears m_running.
    MulticolorationSheetRun run(sheetCard->Card(), *filterChain, host, SheetView([&] {
                                    layout->cellColorations = saved;
                                    if (pane)
                                        pane->listening = wasListening;
                                    if (bar) {
                                        PopTestAbort();
                                        PopProgress();
                                        bar->Reset();
                                        bar->HideProgress();
                                    }
                                    RestoreBusyItems();
                                    m_running = false;
                                }));
    run.sourceIndex = sourceDocument;
    SheetPagePixels(settings, run.page.width, run.page.height);
    // A resolution with resUnits 1 is per centimetre and becomes per inch: 100 gives 254. Any
    // other unit is taken as per inch already.
    run.page.ppi = settings.resUnits == 1 ? settings.resolution * 2.54 : settings.resolution;
    run.page.depth = extras.outputDepth;
    run.page.samples = settings.exportSamples;
    CardOutputRun pages = SheetPages(print);
    const int32_t result = run.Make(print, pages, &madeNames);

    // The closing callback has put the layout's list back, and here the card's cells follow it.
    // Doing this before Make returns would restore the colorations of the last page instead.
    if (useSelectedColorations)
        for (size_t i = 0; i < layout->cellColorations.size(); ++i)
            sheetCard->SetCellColoration(int32_t(i), layout->cellColorations[i]);
    // The members still describe the last page that was made, so the mode and profile are worked
    // out again for the restored cells. The name is shown anew because the run may have built
    // another one.
    UpdateOutputMode();
    ShowName();
    RefreshPreview();
    if (wxControl* name = sADMDialog.GetItem(m_dialog, kName))
        sADMItem.Activate(name, 0);
    lastResult = result;
    return result;
}
