/*
 * Draws a card through the filter chain and has the host turn it into documents, or hands it to a
 * job call page by page. Make adds a view to the chain in Begin, lets GenerateCardDocuments call
 * back into MakeOneCard for each card, and removes the view in End whether or not the run
 * succeeded. Within a card each RenderPass fills the view that the next WritePass hands to the
 * host, so the two must alternate. m_generated holds the index of the document in work and m_mode
 * the colour read at the last render, and later steps rely on both.
 */
#include "plugins/colorations/dialogs/CardOutput.h"

#include "framework/host/stages/CPILayerFilterCTNR.h"
#include "libs/utilities/Boundary.h"
#include "platform/psapi/PSCodes.h"
#include "plugins/colorations/cards/CCard.h"
#include "plugins/colorations/dialogs/CardChainPasses.h"
#include "plugins/colorations/dialogs/MulticolorationSheetJobs.h"

#include <algorithm>
#include <climits>
#include <filesystem>

namespace {

// The code of a step that has shown its own alert: the run then ends without a second.
constexpr int32_t kShown = -1;
constexpr char kHistoryName[] = "Coloration";
// A pixel write that failed with no code of its own.
constexpr int32_t kUnknownCardWrite = 0x72616266; // 'rabf'

// A negative side becomes 0 and one above INT32_MAX stops there, so the narrowing cannot wrap into
// a wrong size.
int32_t Pixels(int64_t side)
{
    return static_cast<int32_t>(std::clamp<int64_t>(side, 0, INT32_MAX));
}

} // namespace

CardOutput::CardOutput(CCardColorations& card, CPILayerFilterCTNR& chain, ChannelSelection& chainDefaults,
                       const CardDialogHost& host, CardOutputViewCalls view)
    : m_card(card), m_chain(chain), m_chainDefaults(chainDefaults), m_host(host), m_view(std::move(view))
{
}

void CardOutput::Progress(int32_t stringID, bool whole) const
{
    if (m_view.progress)
        m_view.progress(stringID, whole);
}

VRect CardOutput::Whole() const
{
    return VRect{0, 0, m_height, m_width};
}

// Clearing m_generated makes a second call do nothing, so the same index is not closed twice.
void CardOutput::Discard()
{
    if (m_generated != 0 && m_host.discardDocument)
        m_host.discardDocument(m_generated);
    m_generated = 0;
}

// A failure here can leave the placeholders off and the view already added, which is why Make
// calls End for a failed Begin too.
int32_t CardOutput::Begin()
{
    m_card.SetPlaceholders(false);
    m_viewIndex = m_chain.AddView(nullptr, -2);
    if (m_viewIndex < 0) {
        m_viewIndex = -1;
        return psapi::kPSMemFullErr;
    }
    m_generated = 0;
    if (m_host.selectDocument)
        if (const int32_t selected = m_host.selectDocument(sourceIndex); selected != 0)
            return selected;
    return 0;
}

// Both kinds of items are switched on because RenderPass leaves just one of them shown. A view
// index of -1 means that Begin got no view, so there is none to delete.
void CardOutput::End()
{
    m_card.SetShowFilterItems(true);
    m_card.SetShowEnvelopeItems(true);
    m_card.SetPlaceholders(true);
    if (m_viewIndex >= 0)
        m_chain.DeleteView(m_viewIndex);
    m_viewIndex = -1;
    if (m_host.selectDocument)
        m_host.selectDocument(sourceIndex);
    if (m_view.ended)
        m_view.ended();
}

int32_t CardOutput::Make(CardOutputRun& run, std::vector<std::string>* names)
{
    if (names != nullptr)
        names->clear();
    m_width = Pixels(run.width);
    m_height = Pixels(run.height);
    if (const int32_t status = Begin(); status != 0) {
        End();
        if (m_view.showError)
            m_view.showError(kCardOutputFailedText, status);
        return status;
    }
    // A user's abort (the progress bar's test) ends the run as quietly as a declined
    // question; any other failure is told at the boundary and shown below.
    int32_t result =
        tvrk::AtBoundary("card output", psapi::kPSUserCanceledErr, [&] { return Generate(run, names); });
    // The replace question comes before makeCard, when m_generated may still name the card
    // finished before; discarding on a declined answer could close that finished card.
    if (result != 0 && result != kCardReplaceDeclined)
        Discard();
    End();
    if (result == kCardProfileRefused)
        return 0;
    if (result != 0 && result != kCardReplaceDeclined && result != kShown &&
        result != psapi::kPSUserCanceledErr && m_view.showError)
        m_view.showError(kCardOutputFailedText, result);
    return result;
}

int32_t CardOutput::Generate(CardOutputRun& run, std::vector<std::string>* names)
{
    CardOutputCalls calls = CardHostDocumentCalls(m_host, m_generated, sourceIndex, m_view.confirmReplace);
    calls.makeCard = [this](const std::string& name, bool& made) { return MakeOneCard(name, made); };
    calls.placeNext = m_view.placeNext;
    calls.defaultName = m_view.defaultName;
    return GenerateCardDocuments(run, calls, names);
}

int32_t CardOutput::RenderPass(bool pictures)
{
    // A fresh view for the pass: the card layer draws only tiles not yet done.
    m_card.SetShowFilterItems(pictures);
    m_card.SetShowEnvelopeItems(!pictures);
    // Read again for each pass, since placing the next colorations can change the card's space.
    // m_chainDefaults is a reference to the caller's selection; the dialog's chain was built on
    // that same object.
    m_mode = m_view.colorMode ? m_view.colorMode() : CardColorMode{};
    m_chainDefaults = CardPassSelection(m_mode.space);
    return RenderCardChainView(m_chain, m_viewIndex, m_chainDefaults, Whole(), depth);
}

int32_t CardOutput::WritePass(bool layer)
{
    const auto step = [this, layer]() -> int32_t {
        const int32_t result = tvrk::AtBoundary("card pixels", kUnknownCardWrite, [&] {
            Progress(kCardWritingText, true);
            return WriteCardChainView(m_host, m_chain, m_viewIndex, Whole(), layer);
        });
        // These codes need no alert here. Any other code is shown once and turned into kShown: a
        // layer write failing with -50 shows 16005 and returns -1, and Make then stays quiet.
        if (result == 0 || result == kShown || result == kCardReplaceDeclined)
            return result;
        if (m_view.showError)
            m_view.showError(layer ? kCardLayerFailedText : kCardOutputFailedText, result);
        return kShown;
    };
    return m_host.historyStep ? m_host.historyStep(kHistoryName, step) : step();
}

int32_t CardOutput::MakeOneCard(const std::string& name, bool& made)
{
    // The card before this one is finished (saved, or left open): a failure from here on
    // closes only this card's document.
    m_generated = 0;
    made = false;
    Progress(kCardDrawingText);
    if (const int32_t rendered = RenderPass(true); rendered != 0)
        return rendered;

    Progress(kCardMakingText);
    CardDocumentRequest request;
    request.width = m_width;
    request.height = m_height;
    request.resolution = resolution;
    request.space = m_mode.space;
    request.depth = depth;
    request.name = name;
    // In mode 7 the text is the name of an ink setting, not of a profile, so the document is
    // requested without a profile name.
    request.profile = m_mode.mode == 7 ? std::string() : m_mode.text;
    if (const int32_t status = MakeProfiledCardDocument(m_host, request, m_generated, m_view.showMessage);
        status != 0)
        return status;
    // made stays false when making the document fails, so GenerateCardDocuments does not discard
    // in that case; Make still does, going by m_generated.
    made = m_generated != 0;
    if (const int32_t written = WritePass(false); written != 0)
        return written;

    Progress(kCardDrawingText);
    if (const int32_t rendered = RenderPass(false); rendered != 0)
        return rendered;
    if (m_host.addLayer)
        if (const int32_t added = m_host.addLayer(); added != 0)
            return added;
    return WritePass(true);
}

// Works without Begin and End, so no view is added and no document is selected. Failures are only
// returned; the caller shows the alert.
int16_t CardOutput::MakeJobs(NInkScheme* setting, const std::string& firstPath, CardOutputRun& run,
                             size_t places)
{
    if (!m_host.runJob)
        return 0;
    const std::filesystem::path first(firstPath);
    SheetJobRun jobs;
    jobs.jobFolder = first.parent_path().string();
    jobs.firstName = first.filename().string();
    // A card without places still counts as one cell per page, so 0 becomes 1.
    jobs.cellsPerPage = static_cast<int32_t>(std::clamp<size_t>(places, 1, INT32_MAX));
    jobs.selected = run.selected;
    jobs.useSelectedColorations = run.useSelectedColorations;
    jobs.autoName = run.autoName;
    SheetJobCalls calls;
    bool firstPage = true;
    calls.placeCells = [&](const std::vector<int32_t>&) {
        // The first page is the card as it stands; every later one takes the next run.
        if (!firstPage && m_view.placeNext)
            run.nextToPlace = m_view.placeNext(run.nextToPlace);
        firstPage = false;
    };
    calls.exportPage = [&](const std::string& jobPath) -> int16_t {
        m_mode = m_view.colorMode ? m_view.colorMode() : CardColorMode{};
        return m_host.runJob(setting, jobPath, m_card, m_mode.space, m_mode.text);
    };
    calls.buildDocumentName = [&](int32_t) {
        return m_view.defaultName ? m_view.defaultName() : run.cardName;
    };
    // Starts again at the first selected coloration, whatever the preview showed. With 3 places
    // and 7 selected, the dialog's placeNext answers 3 here, then 6 and 9 for the second and third
    // page.
    if (run.useSelectedColorations && m_view.placeNext)
        run.nextToPlace = m_view.placeNext(0);
    return RunSheetJobs(jobs, calls);
}
