#pragma once
// Making the multicoloration sheet as host documents without a window: one new document
// per page, the cells rendered through the sheet's chain and written in a
// "Multicoloration" history step, the colour samples on a layer of their own, then the
// page left open, saved into the folder or printed. The names, the replace question and
// the save follow the card output's rules (GenerateCardDocuments, CardOutputRun.h).
//
// The page set-up dialog hands in the sheet's card and chain, the host's side
// (CardDialogHost) and what the user sees (SheetRunViewCalls); a test hands in its own.

#include "plugins/colorations/dialogs/CardOutput.h"

#include <cstdint>
#include <functional>
#include <string>
#include <vector>

class CCardColorations;
class CPILayerFilterCTNR;
struct MulticolorationSheetSettings;

// A sheet's page in whole pixels: its sizes at the record's resolution in pixels per inch,
// the repeats unit against the source document's width and height, exchanged when
// horizontal (after the conversion); 0 for a side that is not a positive finite size.
void SheetPagePixels(const MulticolorationSheetSettings& settings, int32_t& width, int32_t& height);

// One page of the sheet: its size in pixels at its resolution (pixels per inch), the
// depth of the passes and whether the colour samples go onto a layer of their own.
struct SheetRunPage
{
    int32_t width = 0;
    int32_t height = 0;
    double ppi = 72.0;
    int32_t depth = 8;
    bool samples = false;
};

// What the user sees of a run. Calls left empty show nothing; an empty question is
// answered no.
struct SheetRunViewCalls
{
    // The progress text of the step begun (a plug-in string); whole: the step's bar full.
    std::function<void(int32_t stringID, bool whole)> progress;
    // The replace question (16015); true: replace.
    std::function<bool()> askReplace;
    // An alert with the plug-in string and the failing code, or the string alone.
    std::function<void(int32_t stringID, int32_t code)> errorAlert;
    std::function<void(int32_t stringID)> showMessage;
    // The cells take the colorations from that selection entry on; the next entry not
    // placed.
    std::function<size_t(size_t next)> placeNext;
    // The automatic name of the page as now placed.
    std::function<std::string()> defaultName;
    // The sheet's colour as its cells now give it: the card layer's space, the output mode
    // (kSheetModeMultichannel: the document takes no profile) and the profile name.
    std::function<CardColorMode()> colorMode;
    // Prints the page's document at the resolution (first: the document was just made,
    // later pages reuse it): 0 or the host's code.
    std::function<int32_t(bool first, double ppi)> printPage;
    // The run has ended (its view gone, the source the target again): called after the
    // alert of a run that could not begin, before the alert of one that failed.
    std::function<void()> ended;
};

class MulticolorationSheetRun
{
public:
    MulticolorationSheetRun(CCardColorations& card, CPILayerFilterCTNR& chain, const CardDialogHost& host,
                            SheetRunViewCalls view);

    // The source document (1-based, made the target again between and after the pages)
    // and the page.
    int32_t sourceIndex = 0;
    SheetRunPage page;

    // Makes the pages of the run (print: every page printed from one document named
    // "Print", closed unsaved at the end) and tells every failure once: 0,
    // kCardReplaceDeclined, or the failing code (-1 when the alert was already shown,
    // -128 for an aborted run, which shows none). A page half made when its run failed is
    // closed; the pages finished before it stay. names, when given, receives the name of
    // every page begun.
    int32_t Make(bool print, CardOutputRun& run, std::vector<std::string>* names = nullptr);

private:
    int32_t Begin();
    void End();
    int32_t Generate(bool print, CardOutputRun& run, std::vector<std::string>* names);
    int32_t MakeOnePage(const std::string& name, bool print, bool& made);
    int32_t RenderPass(bool samples);
    int32_t WritePass(bool samples);
    void Progress(int32_t stringID, bool whole = false) const;
    void Discard();
    VRect Whole() const;

    CCardColorations& m_card;
    CPILayerFilterCTNR& m_chain;
    const CardDialogHost& m_host;
    SheetRunViewCalls m_view;
    CardColorMode m_mode;
    int32_t m_viewIndex = -1;
    int32_t m_document = 0;
};
