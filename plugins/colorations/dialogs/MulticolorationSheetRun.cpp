/*
 * Carries a sheet through rendering, writing and, when asked, printing, one page at a time. Make
 * brackets the run: Begin adds a view to the chain and selects the source document, Generate hands
 * MakeOnePage to the shared document loop, and End puts the card and the selection back. A page is
 * rendered and written without its samples, then, if it has them, again with the samples alone.
 * m_document holds the document being worked on and so decides what Discard closes.
 */
#include "plugins/colorations/dialogs/MulticolorationSheetRun.h"

#include "framework/host/stages/CPILayerFilterCTNR.h"
#include "libs/geometric/LengthUnits.h"
#include "libs/utilities/Boundary.h"
#include "platform/psapi/PSCodes.h"
#include "plugins/colorations/cards/CCard.h"
#include "plugins/colorations/dialogs/CardChainPasses.h"
#include "plugins/colorations/dialogs/MulticolorationSheetSettings.h"
#include "plugins/colorations/dialogs/MulticolorationSheetTexts.h"

#include <algorithm>
#include <climits>
#include <cmath>

namespace {

// The code of a step that has shown its own alert: the run then ends without a second.
constexpr int32_t kNothingToReport = -1;
// A pixel write that failed with no code of its own.
constexpr int32_t kUnknownWriteFailure = 0x66626172; // 'fbar'
constexpr char kHistoryName[] = "Multicoloration";

} // namespace

void SheetPagePixels(const MulticolorationSheetSettings& s, int32_t& width, int32_t& height)
{
    // With resUnits 1 the resolution counts per centimetre: 100 becomes 254 per inch.
    const double ppi = s.resUnits == 1 ? s.resolution * 2.54 : s.resolution;
    const double across =
        ConvertUnitValue(s.widthSize, ppi, s.documentInfo.width, s.widthUnits, kLengthPixels);
    const double down =
        ConvertUnitValue(s.heightSize, ppi, s.documentInfo.height, s.heightUnits, kLengthPixels);
    // Cuts the fraction off, so 1200.9 gives 1200. Sizes that are not finite or not above zero
    // give 0, and large ones stop at the 32-bit maximum, because converting a double outside the
    // range is undefined.
    const auto whole = [](double value) {
        return std::isfinite(value) && value > 0 ? int32_t(std::min(value, 2147483647.0)) : 0;
    };
    width = whole(s.horizontal ? down : across);
    height = whole(s.horizontal ? across : down);
}

MulticolorationSheetRun::MulticolorationSheetRun(CCardColorations& card, CPILayerFilterCTNR& chain,
                                                 const CardDialogHost& host, SheetRunViewCalls view)
    : m_card(card), m_chain(chain), m_host(host), m_view(std::move(view))
{
}

void MulticolorationSheetRun::Progress(int32_t stringID, bool whole) const
{
    if (m_view.progress)
        m_view.progress(stringID, whole);
}

VRect MulticolorationSheetRun::Whole() const
{
    return VRect{0, 0, page.height, page.width};
}

// Zeroing the number lets it be called twice: after a printed run fails, Make calls it again when
// Generate has already closed the document.
void MulticolorationSheetRun::Discard()
{
    if (m_document != 0 && m_host.discardDocument)
        m_host.discardDocument(m_document);
    m_document = 0;
}

int32_t MulticolorationSheetRun::Begin()
{
    m_card.SetPlaceholders(false);
    m_document = 0;
    m_viewIndex = m_chain.AddView(nullptr, -2);
    // A failed view is stored as -1, so End finds nothing to delete. If selecting the document
    // fails instead, the view exists and End removes it.
    if (m_viewIndex < 0) {
        m_viewIndex = -1;
        return psapi::kPSMemFullErr;
    }
    return m_host.selectDocument ? m_host.selectDocument(sourceIndex) : 0;
}

// Runs after a failed Begin too, so it cannot assume a view. The ended callback comes last, when
// the card and the source document are restored.
void MulticolorationSheetRun::End()
{
    m_card.SetShowFilterItems(true);
    m_card.SetShowEnvelopeItems(page.samples);
    m_card.SetPlaceholders(true);
    if (m_viewIndex >= 0)
        m_chain.DeleteView(m_viewIndex);
    m_viewIndex = -1;
    if (m_host.selectDocument)
        m_host.selectDocument(sourceIndex);
    if (m_view.ended)
        m_view.ended();
}

// A failed Begin skips the generation but not End. The alert for a failed generation waits until
// End has restored the dialog, and codes for a cancel, a declined replacement or an alert already
// shown stay silent.
int32_t MulticolorationSheetRun::Make(bool print, CardOutputRun& run, std::vector<std::string>* names)
{
    int32_t result = Begin();
    const bool prepared = result == 0;
    const auto report = [this, &result] {
        if (result != 0 && result != kCardReplaceDeclined && result != kNothingToReport &&
            result != psapi::kPSUserCanceledErr && m_view.errorAlert)
            m_view.errorAlert(kCardOutputFailedText, result);
    };
    if (!prepared)
        report(); // the dialog is restored after the alert, as after a run
    if (prepared) {
        if (names != nullptr)
            names->clear();
        // A user's abort (the progress bar's test) ends the run without an alert; any
        // other failure is told at the boundary.
        result = tvrk::AtBoundary("multicoloration sheet", psapi::kPSUserCanceledErr,
                                  [&] { return Generate(print, run, names); });
        // Besides a declined replacement, every failure closes the current document. Pages
        // finished earlier in an unprinted run are out of reach, since MakeOnePage forgets their
        // document when the next page starts.
        if (result != 0 && result != kCardReplaceDeclined)
            Discard();
    }
    End();
    // Changed only after the test above has discarded the document; the caller then gets 0 and no
    // alert appears.
    if (result == kCardProfileRefused)
        result = 0;
    if (prepared)
        report();
    return result;
}

int32_t MulticolorationSheetRun::Generate(bool print, CardOutputRun& run, std::vector<std::string>* names)
{
    // Printed pages all come from the one document "Print": no open document is replaced.
    CardOutputCalls calls = CardHostDocumentCalls(m_host, m_document, sourceIndex, m_view.askReplace, !print);
    calls.makeCard = [this, print](const std::string& name, bool& made) {
        return MakeOnePage(name, print, made);
    };
    calls.placeNext = m_view.placeNext;
    calls.defaultName = m_view.defaultName;
    const int32_t result = GenerateCardDocuments(run, calls, names);
    // The one document every page was printed from goes without being saved.
    if (print)
        Discard();
    return result;
}

int32_t MulticolorationSheetRun::RenderPass(bool samples)
{
    Progress(kCardDrawingText);
    m_card.SetShowFilterItems(!samples);
    m_card.SetShowEnvelopeItems(samples);
    // Read again in each pass. MakeOnePage takes the new document's space and profile from m_mode,
    // so its first pass has to run before the document is requested.
    m_mode = m_view.colorMode ? m_view.colorMode() : CardColorMode{};
    return RenderCardChainView(m_chain, m_viewIndex, CardPassSelection(m_mode.space), Whole(), page.depth);
}

int32_t MulticolorationSheetRun::WritePass(bool samples)
{
    const int32_t result = tvrk::AtBoundary("sheet pixels", kUnknownWriteFailure, [&] {
        Progress(kCardWritingText, true);
        // The samples' layer takes the channels' mask as its transparency too: that one
        // argument is all the two writes differ in.
        return WriteCardChainView(m_host, m_chain, m_viewIndex, Whole(), samples);
    });
    if (result == 0 || result == kNothingToReport || result == kCardReplaceDeclined)
        return result;
    // The alert is shown here, where it is known which of the two writes failed. The code answered
    // instead is still non-zero, so the page stops, but Make does not alert again.
    if (m_view.errorAlert)
        m_view.errorAlert(samples ? kCardLayerFailedText : kCardOutputFailedText, result);
    return kNothingToReport;
}

int32_t MulticolorationSheetRun::MakeOnePage(const std::string& name, bool print, bool& made)
{
    made = false;
    // The page before this one is finished (saved, or left open): a failure from here on
    // closes only this page's document. Printed pages share theirs.
    if (!print)
        m_document = 0;
    if (const int32_t rendered = RenderPass(false); rendered != 0)
        return rendered;
    // Begin leaves m_document at 0, so the first printed page makes the document and the later
    // ones draw into it.
    const bool reuse = print && m_document != 0;
    if (!reuse) {
        Progress(kCardMakingText);
        CardDocumentRequest request;
        request.width = page.width;
        request.height = page.height;
        request.resolution = page.ppi;
        request.space = m_mode.space;
        request.depth = page.depth;
        request.name = print ? std::string("Print") : name;
        request.profile = m_mode.mode == kSheetModeMultichannel ? std::string() : m_mode.text;
        if (const int32_t status = MakeProfiledCardDocument(m_host, request, m_document, m_view.showMessage);
            status != 0)
            return status;
        // Set only by the page that creates a document; it stays false for a printed page that
        // reuses one.
        made = m_document != 0;
    } else if (m_host.selectDocument) {
        if (const int32_t selected = m_host.selectDocument(m_document); selected != 0)
            return selected;
    }
    // Each write is a history step of its own where the host offers them; otherwise it runs
    // directly and answers the same kind of code.
    const auto write = [this](bool samples) {
        const std::function<int32_t()> step = [this, samples] { return WritePass(samples); };
        return m_host.historyStep ? m_host.historyStep(kHistoryName, step) : step();
    };
    if (const int32_t written = write(false); written != 0)
        return written;
    if (page.samples) {
        if (const int32_t rendered = RenderPass(true); rendered != 0)
            return rendered;
        // A reused document already has the samples' layer from its first page; adding one each
        // time would pile up a layer per printed page.
        if (!reuse && m_host.addLayer)
            if (const int32_t added = m_host.addLayer(); added != 0)
                return added;
        if (const int32_t written = write(true); written != 0)
            return written;
    }
    // Printing waits until both writes are done. The first argument is true for the page that made
    // the document and false for the later ones.
    if (print && m_view.printPage)
        if (const int32_t printed = m_view.printPage(!reuse, page.ppi); printed != 0)
            return printed;
    return 0;
}
