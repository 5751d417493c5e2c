// The multicoloration page set-up's run that turns the sheet into host documents: one new
// document per page, the cells rendered through the dialog's chain and written in a
// "Multicoloration" history step, the colour samples on a layer of their own, then the
// page left open, saved into the folder or printed. The names, the replace question and
// the save follow the card output's rules (GenerateCardDocuments).
#include "plugins/colorations/dialogs/MulticolorationPagSetupDialog.h"

#include "framework/cms/CStProgress.h"
#include "framework/cms/CStTestAbort.h"
#include "framework/host/module/ADMSuiteObjects.h"
#include "framework/host/stages/CPILayerFilterCTNR.h"
#include "framework/panes/AlertFunctions.h"
#include "framework/panes/PaneText.h"
#include "framework/panes/PreviewGroup.h"
#include "framework/panes/PreviewPane.h"
#include "framework/panes/ProgressBarPlusPane.h"
#include "libs/geometric/LengthUnits.h"
#include "platform/psapi/PSCodes.h"
#include "plugins/colorations/core/CPILayerCard.h"
#include "plugins/colorations/core/ColorationsPrefKeys.h"
#include "plugins/colorations/core/ColorationsPrefs.h"
#include "plugins/colorations/dialogs/CardChainPasses.h"
#include "plugins/colorations/dialogs/CardOutputRun.h"
#include "plugins/colorations/dialogs/MulticolorationSheetTexts.h"

#include <wx/dialog.h>

#include <cmath>

namespace {

// Tells the callers to stop without a message: WritePass returns it once it has shown its own
// alert, and RunGeneration's report skips it.
constexpr int32_t kNothingToReport = -1;
// Stands for an exception that carried no integer code, so that the alert still has a value to
// show.
constexpr int32_t kUnknownWriteFailure = 0x66626172; // 'fbar'
constexpr int32_t kSamplesErrorText = 16005;
constexpr int32_t kWrongProfileText = 16251;
constexpr int32_t kDrawingText = 16902;
constexpr int32_t kWritingText = 16903;
constexpr int32_t kMakingText = 16906;
constexpr char kHistoryName[] = "Multicoloration";

} // namespace

// Gives the page size in whole pixels, the one size shared by the render, the write and the new
// document. A fraction is cut off, so 2099.9 becomes 2099. A value that is negative, zero or not
// finite becomes 0, and a huge one stops at the largest int32_t, because converting it unchecked
// would be undefined.
void SheetPagePixels(const MulticolorationSheetSettings& s, int32_t& width, int32_t& height)
{
    // With resUnits 1 the resolution counts pixels per centimetre, so 100 becomes 254 pixels per
    // inch.
    const double ppi = s.resUnits == 1 ? s.resolution * 2.54 : s.resolution;
    const double across =
        ConvertUnitValue(s.widthSize, ppi, s.documentInfo.width, s.widthUnits, kLengthPixels);
    const double down =
        ConvertUnitValue(s.heightSize, ppi, s.documentInfo.height, s.heightUnits, kLengthPixels);
    const auto whole = [](double value) {
        return std::isfinite(value) && value > 0 ? int32_t(std::min(value, 2147483647.0)) : 0;
    };
    // A horizontal page swaps its sides after each was converted with its own unit and reference:
    // 2100 by 2970 pixels becomes 2970 by 2100.
    width = whole(s.horizontal ? down : across);
    height = whole(s.horizontal ? across : down);
}

void MulticolorationPagSetupDialog::Progress(int32_t stringID)
{
    if (ProgressBarPlusPane* bar = previewGroup ? previewGroup->GetProgressBar() : nullptr)
        bar->SetMessageText(GetPluginString(sADMDialog.GetPluginRef(m_dialog), stringID).c_str());
}

// Renders either the pictures or the colour samples into m_view, never both, so that each can be
// written to its own layer. The view must exist already; RunGeneration adds it. The visibility
// flags stay as set here until the next pass or until RunGeneration restores them.
int32_t MulticolorationPagSetupDialog::RenderPass(bool samples)
{
    Progress(kDrawingText);
    sheetCard->Card().SetShowFilterItems(!samples);
    sheetCard->Card().SetShowEnvelopeItems(samples);
    UpdateOutputMode();
    int32_t width = 0, height = 0;
    SheetPagePixels(settings, width, height);
    // The rectangle is given as top, left, bottom, right, hence height before width.
    return RenderCardChainView(*filterChain, m_view, CardPassSelection(cardLayer->GetOutputColorType()),
                               VRect{0, 0, height, width}, extras.outputDepth);
}

// Turns exceptions into result codes, because the write runs inside a callback handed to the
// host's history step. A failure is reported here, where it is known which of the two writes
// failed, and then becomes kNothingToReport so that RunGeneration does not show a second alert.
int32_t MulticolorationPagSetupDialog::WritePass(bool samples)
{
    int32_t result = 0;
    try {
        Progress(kWritingText);
        if (ProgressBarPlusPane* bar = previewGroup ? previewGroup->GetProgressBar() : nullptr)
            bar->UpdateProgress(1, 1);
        int32_t width = 0, height = 0;
        SheetPagePixels(settings, width, height);
        // The samples' layer takes the channels' mask as its transparency too: that one
        // argument is all the two writes differ in.
        result = WriteCardChainView(host, *filterChain, m_view, VRect{0, 0, height, width}, samples);
    } catch (int32_t code) {
        result = code;
    } catch (...) {
        result = kUnknownWriteFailure;
    }
    if (result == 0 || result == kNothingToReport || result == kCardReplaceDeclined)
        return result;
    if (hooks.errorAlert)
        hooks.errorAlert(samples ? kSamplesErrorText : kSheetErrorText, result);
    return kNothingToReport;
}

int32_t MulticolorationPagSetupDialog::WriteSheetCallback(MulticolorationPagSetupDialog* dialog)
{
    return dialog ? dialog->WritePass(false) : int32_t(psapi::kPSMemFullErr);
}

int32_t MulticolorationPagSetupDialog::WriteSamplesCallback(MulticolorationPagSetupDialog* dialog)
{
    return dialog ? dialog->WritePass(true) : int32_t(psapi::kPSMemFullErr);
}

// Renders first and creates the document afterwards, so a failed first render leaves no empty
// document behind. A nonzero result ends the page at once; a document created by then stays in
// m_outputDocument for the callers to discard.
int32_t MulticolorationPagSetupDialog::MakeOnePage(const std::string& name, bool print, bool& made)
{
    made = false;
    if (const int32_t rendered = RenderPass(false); rendered != 0)
        return rendered;
    // Printing sends all pages through one document, created for the first page and selected again
    // for the later ones. Otherwise a page gets a document of its own.
    const bool reuse = print && m_outputDocument != 0;
    if (!reuse) {
        Progress(kMakingText);
        CardDocumentRequest request;
        SheetPagePixels(settings, request.width, request.height);
        request.resolution = settings.resUnits == 1 ? settings.resolution * 2.54 : settings.resolution;
        // The same colour type picks the channels in RenderPass, so the document matches what was
        // rendered.
        request.space = cardLayer->GetOutputColorType();
        request.depth = extras.outputDepth;
        request.name = print ? std::string("Print") : name;
        // A multichannel sheet asks for no profile, and the empty name also skips the profile
        // check below.
        request.profile = outputMode == kSheetModeMultichannel ? std::string() : profileName;
        int32_t index = 0;
        if (host.makeDocument)
            if (const int32_t status = host.makeDocument(request, index); status != 0)
                return status;
        m_outputDocument = index;
        made = index != 0;
        if (!request.profile.empty() && request.space != 3 && host.documentProfileIs &&
            !host.documentProfileIs(request.profile)) {
            ShowMessageAlertResource(sADMDialog.GetPluginRef(m_dialog), kWrongProfileText, m_dialog);
            if (host.discardDocument)
                host.discardDocument(m_outputDocument);
            m_outputDocument = 0;
            made = false;
            // Returning 0 would count the page as made although its document is gone. Thrown, the
            // 0 skips the writes below, and the handler in GenerateSheets takes it as a result
            // that needs no further alert.
            throw int32_t(0);
        }
    } else if (host.selectDocument) {
        if (const int32_t selected = host.selectDocument(m_outputDocument); selected != 0)
            return selected;
    }
    const auto write = [this](bool samples) {
        const std::function<int32_t()> step = [this, samples] {
            return samples ? WriteSamplesCallback(this) : WriteSheetCallback(this);
        };
        // Without a history hook the write simply runs directly.
        return host.historyStep ? host.historyStep(kHistoryName, step) : step();
    };
    if (const int32_t written = write(false); written != 0)
        return written;
    if (settings.exportSamples) {
        // The second render replaces the pictures in the view, so the sheet has to be written
        // before this point.
        if (const int32_t rendered = RenderPass(true); rendered != 0)
            return rendered;
        // A reused print document had its samples layer added with the first page, so it gets no
        // second one.
        if (!reuse && host.addLayer)
            if (const int32_t added = host.addLayer(); added != 0)
                return added;
        if (const int32_t written = write(true); written != 0)
            return written;
    }
    if (print && hooks.printPage) {
        const double ppi = settings.resUnits == 1 ? settings.resolution * 2.54 : settings.resolution;
        // The first argument is true only for the page that created the document.
        if (const int32_t printed = hooks.printPage(!reuse, ppi); printed != 0)
            return printed;
    }
    return 0;
}

// Sets up the run's data and the callbacks through which GenerateCardDocuments makes, names, saves
// and discards pages. The cell colorations change from page to page, so the layout's list is saved
// here and put back at the end; the card's own items are put back later by RunGeneration.
int32_t MulticolorationPagSetupDialog::GenerateSheets(bool print)
{
    madeNames.clear();
    const std::vector<int32_t> saved = layout->cellColorations;
    const int32_t cells = settings.samplesH * settings.samplesV;
    PreviewPane* pane = previewGroup ? previewGroup->GetPreviewPane() : nullptr;
    const bool wasListening = pane ? pane->listening : false;
    // Stops the preview pane from listening while the cells change for output; its earlier state
    // is put back after the run.
    if (pane)
        pane->listening = false;

    CardOutputRun run;
    run.cardName = print ? std::string("Print") : outputFileName;
    run.autoName = autoName && !print;
    run.saveToDisk = settings.outputKind == 1 && !print;
    run.folder = ColorationsPrefs::ReadText(ColorationsKeys::kColorationFolderPath, "");
    SheetPagePixels(settings, m_pageWidth, m_pageHeight);
    run.width = m_pageWidth;
    run.height = m_pageHeight;
    run.useSelectedColorations = useSelectedColorations;
    run.selected.assign(selectedColorations.begin(), selectedColorations.end());
    // The first page shows the cells as they are already placed, so placing goes on with the
    // selection after them: a 2 by 3 sheet starts at index 6. The minimum of 1 covers a grid
    // without cells.
    run.nextToPlace = size_t(std::max(cells, 1));

    CardOutputCalls calls;
    calls.documentOpen = [this, print](const std::string& name) {
        return !print && host.documentOpen && host.documentOpen(name);
    };
    calls.closeDocument = [this](const std::string& name) {
        return host.closeDocument ? host.closeDocument(name) : 0;
    };
    // Without a hook to ask the question, the answer is no.
    calls.confirmReplace = [this] { return hooks.askReplace && hooks.askReplace(); };
    calls.makeCard = [this, print](const std::string& name, bool& made) {
        return MakeOnePage(name, print, made);
    };
    calls.saveCard = [this](const std::string& path, bool large) {
        const int32_t result = host.saveDocument ? host.saveDocument(path, large) : 0;
        // A saved document is no longer ours to discard, so the later clean-ups must not find it.
        // After a failed save the number stays for them.
        if (result == 0)
            m_outputDocument = 0;
        return result;
    };
    calls.discardCard = [this] {
        if (m_outputDocument != 0 && host.discardDocument)
            host.discardDocument(m_outputDocument);
        m_outputDocument = 0;
    };
    // Fills the grid with the next selected colorations and returns where the following page
    // starts. With 10 selected and 6 cells, a call with 6 puts indices 6 to 9 into the first four
    // cells and -1 into the last two, then returns 12. The -1 clears what the previous page left
    // there.
    calls.placeNext = [this, cells](size_t next) {
        for (int32_t i = 0; i < cells; ++i) {
            const size_t at = next + size_t(i);
            const int32_t coloration = at < selectedColorations.size() ? selectedColorations[at] : -1;
            // The layout's list may be shorter than the grid, so it is written only within its
            // size, while the card ignores positions it does not have.
            if (size_t(i) < layout->cellColorations.size())
                layout->cellColorations[size_t(i)] = coloration;
            sheetCard->SetCellColoration(i, coloration);
        }
        if (settings.multicoloration)
            ++pageCounter;
        return next + size_t(cells);
    };
    calls.defaultName = [this] {
        BuildDocumentName();
        return outputFileName;
    };
    calls.selectSource = [this] { return host.selectDocument ? host.selectDocument(sourceDocument) : 0; };
    int32_t result = 0;
    try {
        result = GenerateCardDocuments(run, calls, &madeNames);
    } catch (int32_t code) {
        result = code;
    }
    if (print && m_outputDocument != 0) {
        // The one document every page was printed from goes without being saved.
        if (host.discardDocument)
            host.discardDocument(m_outputDocument);
        m_outputDocument = 0;
    }
    layout->cellColorations = saved;
    if (pane)
        pane->listening = wasListening;
    return result;
}

// Prepares the dialog, runs GenerateSheets and restores the dialog on failure as well as on
// success. The result is returned and also kept in lastResult.
int32_t MulticolorationPagSetupDialog::RunGeneration(bool print)
{
    // Preparation. A rebuild of the cells waits while the run lasts (its timer asks again).
    m_running = true;
    // Keeps the placeholders of cells without content out of the finished documents; they are
    // switched on again for the preview afterwards.
    sheetCard->Card().SetPlaceholders(false);
    DisableBusyItems(true);
    ProgressBarPlusPane* bar = previewGroup ? previewGroup->GetProgressBar() : nullptr;
    if (bar) {
        bar->ShowProgress();
        bar->Reset();
        PushProgress(bar);
        PushTestAbort(bar);
    }
    int32_t result = 0;
    m_outputDocument = 0;
    // The run renders into a view of its own, which is deleted during restoration. A negative
    // index means that none could be added.
    m_view = filterChain->AddView(nullptr, -2);
    if (m_view < 0) {
        m_view = -1;
        result = psapi::kPSMemFullErr;
    } else if (host.selectDocument) {
        result = host.selectDocument(sourceDocument);
    }
    // Remembers which stage failed: a preparation error is reported before the dialog is restored,
    // a run error after it.
    const bool prepared = result == 0;
    // Stays silent for a declined replacement, for a cancelled run and for errors that WritePass
    // has already shown.
    const auto report = [this, &result] {
        if (result != 0 && result != kCardReplaceDeclined && result != kNothingToReport &&
            result != psapi::kPSUserCanceledErr && hooks.errorAlert)
            hooks.errorAlert(kSheetErrorText, result);
    };
    if (!prepared)
        report(); // the dialog is restored after the alert, as after a run
    if (prepared) {
        try {
            result = GenerateSheets(print);
        } catch (...) {
            // Whatever GenerateSheets does not turn into a code ends the run like a cancellation,
            // without an alert, and the restoration below still takes place.
            result = psapi::kPSUserCanceledErr;
        }
        // Discards the page that was under way when the run failed. After a success the number can
        // belong to a page that is meant to stay open, so it is left alone.
        if (result != 0 && result != kCardReplaceDeclined && m_outputDocument != 0) {
            if (host.discardDocument)
                host.discardDocument(m_outputDocument);
            m_outputDocument = 0;
        }
    }
    // Restoration, whatever the preparation or the run gave.
    if (bar) {
        // Popped in the reverse order of the pushes, and under the same test of bar, so both
        // stacks end as they began.
        PopTestAbort();
        PopProgress();
        bar->Reset();
        bar->HideProgress();
    }
    // The last render pass left only one kind of item visible. The samples come back only if the
    // sheet exports them.
    sheetCard->Card().SetShowFilterItems(true);
    sheetCard->Card().SetShowEnvelopeItems(settings.exportSamples);
    sheetCard->Card().SetPlaceholders(true);
    if (m_view >= 0)
        filterChain->DeleteView(m_view);
    m_view = -1;
    if (host.selectDocument)
        host.selectDocument(sourceDocument);
    RestoreBusyItems();
    m_running = false;
    if (prepared)
        report();
    // GenerateSheets put back the layout's list, but the card's items still hold the last page's
    // colorations. They are copied over before the preview is refreshed, which would otherwise
    // show that page.
    if (useSelectedColorations)
        for (size_t i = 0; i < layout->cellColorations.size(); ++i)
            sheetCard->SetCellColoration(int32_t(i), layout->cellColorations[i]);
    UpdateOutputMode();
    ShowName();
    RefreshPreview();
    if (wxControl* name = sADMDialog.GetItem(m_dialog, kName))
        sADMItem.Activate(name, 0);
    lastResult = result;
    return result;
}
