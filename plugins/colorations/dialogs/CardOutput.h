#pragma once
// Making the coloration cards of a card template as host documents, or as jobs of a RIP
// setting, without a window. For each card the pictures and then the envelopes are
// rendered through the card chain into a view of their own, the host makes the document
// and a layer, and each pass is written through the channel-pixels helper inside a
// history step "Coloration". The names, the replace question and the save follow
// GenerateCardDocuments (CardOutputRun.h).
//
// The card dialog hands in the card as placed with its chain, the host's side
// (CardDialogHost) and what the user sees (CardOutputViewCalls: progress texts, the
// questions and the alerts); a test hands in its own.

#include "platform/psapi/ChannelSelection.h"
#include "platform/psapi/PSTypes.h"
#include "plugins/colorations/dialogs/CardOutputRun.h"

#include <climits>
#include <cstdint>
#include <functional>
#include <string>
#include <vector>

class CCard;
class CCardColorations;
class CPILayerFilterCTNR;
class CPILayerPort;
class NInkScheme;

// What the card's document is made with (the host's side makes it).
struct CardDocumentRequest
{
    int32_t width = 0;
    int32_t height = 0;
    double resolution = 72;
    int32_t space = 0; // 0 RGB, 2 CMYK, 3 Lab
    int32_t depth = 8;
    std::string name;
    std::string profile;
};

// A pass's pixels as the helper writes them: the chain's view port and its bounds; the
// layer write carries the channel mask as transparency too.
struct CardPixelWrite
{
    CPILayerPort* port = nullptr;
    VRect bounds{};
    uint64_t mask = 0;
    bool layer = false;
};

// The host's side of the card output. Calls left empty answer 0 and do nothing, so a
// dialog without a host still opens.
struct CardDialogHost
{
    // The title of the host's target document and its 1-based index ('Parm' when no
    // open document has that title).
    std::function<int32_t(std::string& title, int32_t& index)> sourceDocument;
    std::function<int32_t(int32_t index)> selectDocument;
    std::function<bool(const std::string& cardName)> documentOpen;
    std::function<int32_t(const std::string& cardName)> closeDocument;
    // Makes the document and makes it the target: index is its 1-based index.
    std::function<int32_t(const CardDocumentRequest& request, int32_t& index)> makeDocument;
    std::function<int32_t()> addLayer;
    // Selects the document and closes it unsaved.
    std::function<int32_t(int32_t index)> discardDocument;
    // Saves the target document at the path (large: the large document format) and
    // closes it.
    std::function<int32_t(const std::string& path, bool large)> saveDocument;
    // Whether the target document's stored profile is the named one.
    std::function<bool(const std::string& profileName)> documentProfileIs;
    // Runs the step inside one suspended history step of that name on the target
    // document; the step's result.
    std::function<int32_t(const std::string& name, const std::function<int32_t()>& step)> historyStep;
    // The channel-pixels helper's 'Writ': 0 or its code.
    std::function<int32_t(const CardPixelWrite& write)> writePixels;
    // Hides (true) the optional layers of the opener, or shows again (false) those that
    // were hidden.
    std::function<void(bool hide)> optionalLayers;
    // The folder chooser of the save-to-disk mode (0 with the folder set).
    std::function<int16_t(std::string& folder)> browseFolder;
    // One job of the card through the RIP setting at the job path: 0 or its code.
    std::function<int16_t(NInkScheme* setting, const std::string& jobPath, CCard& card, int32_t space,
                          const std::string& profileName)>
        runJob;
    // The job path of a card name through the setting (the setting's jobs folder or
    // the save dialog): 0 or its code.
    std::function<int16_t(NInkScheme* setting, const std::string& cardName, std::string& jobPath)> jobPath;
};

// The card's colour as now placed: the space of its passes (0 RGB, 2 CMYK, 3 Lab), the
// host image mode (7: an ink setting, -1: no coloration placed) and the profile or ink
// setting name (empty: the working profile).
struct CardColorMode
{
    int32_t space = 0;
    int32_t mode = -1;
    std::string text;
};

// What the user sees of a run. Calls left empty show nothing; an empty question is
// answered no.
struct CardOutputViewCalls
{
    // The progress text of the step begun (a plug-in string); whole: the step's bar full.
    std::function<void(int32_t stringID, bool whole)> progress;
    // The replace question; true: replace.
    std::function<bool()> confirmReplace;
    // An alert with the plug-in string and the failing code, or the string alone.
    std::function<void(int32_t stringID, int32_t code)> showError;
    std::function<void(int32_t stringID)> showMessage;
    // Places the colorations from that selection entry on; the next entry not placed.
    std::function<size_t(size_t next)> placeNext;
    // The automatic name of the card as now placed.
    std::function<std::string()> defaultName;
    // The card's colour as now placed (the card layer follows it).
    std::function<CardColorMode()> colorMode;
    // The run has ended (its view gone, the source the target again): called before the
    // alert of a failed run, so the window is usable again under it.
    std::function<void()> ended;
};

// The card's document did not take its profile: the message was shown and the document
// closed, and the run ends as if nothing had failed.
inline constexpr int32_t kCardProfileRefused = INT32_MIN;

// The strings the run shows.
inline constexpr int32_t kCardOutputFailedText = 16001;
inline constexpr int32_t kCardLayerFailedText = 16005;
inline constexpr int32_t kCardWrongProfileText = 16251;
inline constexpr int32_t kCardDrawingText = 16902;
inline constexpr int32_t kCardWritingText = 16903;
inline constexpr int32_t kCardMakingText = 16906;

class CardOutput
{
public:
    CardOutput(CCardColorations& card, CPILayerFilterCTNR& chain, ChannelSelection& chainDefaults,
               const CardDialogHost& host, CardOutputViewCalls view);

    // The source document (1-based, made the target again between and after the cards),
    // the document resolution and the depth of the passes.
    int32_t sourceIndex = 0;
    double resolution = 72.0;
    int32_t depth = 8;

    // Makes the cards of the run (see GenerateCardDocuments) and tells every failure once:
    // 0, kCardReplaceDeclined, or the failing code (-1 when the alert was already shown,
    // -128 for an aborted run, which shows none). A card half made when its run failed is
    // closed; the cards finished before it stay. The card's placeholders and both kinds
    // of items are shown again and the source document is the target afterwards. names,
    // when given, receives the name of every card begun.
    int32_t Make(CardOutputRun& run, std::vector<std::string>* names = nullptr);

    // The cards of the run as jobs of the RIP setting, the first at firstPath (its folder
    // takes the later ones): the first job is the card as it stands, every later one the
    // next colorations of the selection. 0 or the code of the job that failed.
    int16_t MakeJobs(NInkScheme* setting, const std::string& firstPath, CardOutputRun& run, size_t places);

private:
    int32_t Begin();
    void End();
    int32_t Generate(CardOutputRun& run, std::vector<std::string>* names);
    int32_t MakeOneCard(const std::string& name, bool& made);
    int32_t RenderPass(bool pictures);
    int32_t WritePass(bool layer);
    void Progress(int32_t stringID, bool whole = false) const;
    void Discard();
    VRect Whole() const;

    CCardColorations& m_card;
    CPILayerFilterCTNR& m_chain;
    ChannelSelection& m_chainDefaults;
    const CardDialogHost& m_host;
    CardOutputViewCalls m_view;
    CardColorMode m_mode;
    int32_t m_width = 0;
    int32_t m_height = 0;
    int32_t m_viewIndex = -1;
    int32_t m_generated = 0;
};
