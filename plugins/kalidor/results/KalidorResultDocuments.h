#pragma once
// The result documents of the combinations command: a multichannel separation
// document ("S-" + title), a hybrid copy of the document with the separation channels
// added ("H-" + title) or an RGB coloration document ("C-" + title), each written
// inside a history state of its own while the command's state on the source document
// is open, and each carrying the coloration of its channels ('XCM ') and the source's
// repeat description and display settings.
//
// The pixels come from one pass of the run's main chain over the whole image. A failure
// while the result document is written is reported once (an error alert with the
// failure's number; none for a pass the user stopped with Esc, 20304). No error of the
// pass, of making the result document or of writing it is passed on: a result document
// made so far is closed without saving, the source document selected again and the
// generation returns normally (a failure before the history state gets no alert here).
// Only a source document that cannot be selected, before the pass or again at the end,
// is thrown as a 32-bit code.

#include "framework/host/docport/PSChannelProperties.h"
#include "framework/host/docport/PSDocumentProperties.h"
#include "libs/rapport/Repeat.h"
#include "libs/rapport/VRapport.h"
#include "platform/psapi/ChannelSelection.h"
#include "platform/psapi/PSTypes.h"

#include <cstdint>
#include <functional>
#include <string>
#include <vector>

class CPILayerFilterCTNR;
class CPILayerFilterItem;
class CPILayerKalidor;
class CPILayerPort;
class CSeparation;
class ProgressUI;

// What a generation reads of the run.
struct KalidorGenerationInput
{
    // The main chain and the positions of its stages (-1: the chain has no such stage).
    CPILayerFilterCTNR* chain = nullptr;
    int32_t preStage = -1;
    int32_t kalidorStage = -1;
    int32_t curveStage = -1;
    int32_t colorationStage = -1;
    int32_t indexedStage = -1; // off in a generation's pass
    // The reader (the chain's first stage) and a view of it that holds the whole document
    // at 1:1 already (-1: none): the pass reads through that view instead of reading the
    // document again.
    CPILayerFilterItem* reader = nullptr;
    int32_t readerView = -1;
    // The analysis and combination stages, the ones at preStage and kalidorStage.
    CPILayerFilterItem* analysis = nullptr;
    CPILayerKalidor* combination = nullptr;

    CSeparation* separation = nullptr;
    ChannelSelection pixelInfo{};
    PSDocumentInfo documentInfo;
    std::vector<PSChannelInfo> channels;
    int32_t documentIndex = 0; // the source document, 1-based
    std::string resultName;    // the result document's title, UTF-8
    std::string historyName;   // the result document's history state, UTF-8
    VRapport repeatInfo{};
    Repeat repeatDisplay{};
    std::string sourceProfileName;
    int32_t colorOption = 1;
    ProgressUI* progress = nullptr; // may be null

    // The plug-in's text of a key, and the error alert of a key's text followed by a
    // number.
    std::function<std::string(int32_t key)> text;
    std::function<void(int32_t key, int32_t number)> errorAlert;
};

class KalidorResultDocuments
{
public:
    // String keys of the progress texts and the alerts.
    static constexpr int32_t kTextMakingDocument = 16900;
    static constexpr int32_t kTextChannel = 16901;
    static constexpr int32_t kTextRendering = 16902;
    static constexpr int32_t kTextWriting = 16903;
    static constexpr int32_t kAlertSeparation = 16002;
    static constexpr int32_t kAlertColoration = 16003;
    static constexpr int32_t kTextColorationName = 16065;
    static constexpr int32_t kTextNoChannel = 16200;
    // A chain pass the user stopped: no alert.
    static constexpr int32_t kStoppedByUser = 20304;

    explicit KalidorResultDocuments(const KalidorGenerationInput& input);
    KalidorResultDocuments(const KalidorResultDocuments&) = delete;
    KalidorResultDocuments& operator=(const KalidorResultDocuments&) = delete;

    void GenerateSeparationDocument(bool hybrid);
    void GenerateColorationDocument();

    // The result document's 1-based index after a generation, 0 when it was closed or
    // never made.
    int32_t ResultDocumentIndex() const { return m_resultIndex; }
    // The code the writing inside the result document's history state ended with.
    int32_t WriteResult() const { return m_writeResult; }
    // What ended the last generation without a document: the error of the step that
    // failed (kStoppedByUser when the user stopped it); 0 when the document was made.
    int32_t Failure() const { return m_failure; }
    // True when that failure was already shown (a failed write is alerted where it
    // happens).
    bool FailureShown() const
    {
        return m_failure != 0 && m_failure == m_writeResult && m_failure != kStoppedByUser;
    }

    // Run by the host inside the result document's history state; data is this object.
    static SPErr SeparationHistoryProc(void* data);
    static SPErr ColorationHistoryProc(void* data);

    void WriteSeparationChannels();
    void WriteColorationPixels();
    void WriteResultResources(bool hybrid);

private:
    // The result document's colour mode class and its leading colour channels.
    struct ResultDocumentSpec
    {
        uint32_t mode = 0;
        int32_t leadingChannels = 0;
    };

    // The frame of both generations: the pass opened with the stages on or off, the
    // source selected, the body run, a half-made document closed, the source selected
    // again and the pass closed.
    void Generate(bool combination, bool coloration, const std::function<void()>& body);
    void BeginPass(bool combination, bool coloration);
    // The chain's defaults and the request of a pass.
    ChannelSelection PassDefaults() const;
    static ChannelSelection PassRequest(int32_t mode);
    // Whether the coloration stage reads a list of the combination stage's view.
    bool ColorationReads(int32_t list);
    // The whole document through the chain's stages before end (-1: all of them).
    void RunPass(int32_t mode, int32_t end = -1);
    // The reader's and the analysis stage's pixels, once a pass has made its output.
    void ReleaseSources();
    void EndPass();
    // Makes the result document (steps that throw); the index is found by its title.
    void MakeSeparationDocument(bool hybrid);
    void MakeColorationDocument();
    void FindResultDocument();
    void SuspendHistory(SPErr (*proc)(void*));
    // Closes a half-made result document and selects the source again.
    void CloseResultDocument();
    void Finish();
    // The pass's output, once the writing is announced; throws without one.
    CPILayerPort* WritingPort();
    void Progress(int32_t key, const std::string& more = {});
    // The history procedure's frame: catches, reports and answers the code.
    SPErr Write(void (KalidorResultDocuments::*body)(), bool hybrid, int32_t alertKey);

    KalidorGenerationInput m_in;
    ResultDocumentSpec m_spec;
    int32_t m_view = -1;
    int32_t m_resultIndex = 0;
    int32_t m_writeResult = 0;
    int32_t m_failure = 0;
    bool m_hybrid = false;
};
