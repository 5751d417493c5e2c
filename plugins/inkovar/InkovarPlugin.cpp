/*
 * Measures the ink coverage of a document's channels and delivers it to the dialog, a report file
 * or a calling script. DoIt resets the command state, reads the script parameters, runs RunMain
 * through RunInHistory and writes the script result. RunMain checks the document, builds one
 * filter chain for counting and one for thumbnails, makes an entry for each channel, and then
 * opens the dialog or reports directly. The entries share the counter of the coverage stage, so
 * ComputeCoverage has to run before their values are read. CleanUp frees the run's objects in
 * dependency order, both before and after a run.
 */
#include "plugins/inkovar/InkovarPlugin.h"

#include "framework/cms/CStPrefFileXML.h"
#include "framework/host/PluginStartup.h"
#include "framework/host/docport/CommandSuites.h"
#include "framework/host/docport/HostSuites.h"
#include "framework/host/helpers/TvrkRdWrChnlPixCaller.h"
#include "framework/host/helpers/TvrkRdWrRsrcCaller.h"
#include "framework/host/module/ADMSuiteObjects.h"
#include "framework/host/stages/CPILayerFilterCTNR.h"
#include "framework/host/stages/CPILayerReader.h"
#include "framework/layout/CLayout.h"
#include "framework/layout/CLayoutFilterRectItem.h"
#include "framework/panes/AlertFunctions.h"
#include "framework/panes/PaneText.h"
#include "libs/utilities/Boundary.h"
#include "libs/utilities/CNewDataController.h"
#include "libs/utilities/StatusCheck.h"
#include "platform/base/ScopeGuard.h"
#include "platform/base/Utf.h"
#include "platform/psapi/PSCodes.h"
#include "plugins/inkovar/CChnlViewItem.h"
#include "plugins/inkovar/CLayoutFillFromChnlViewList.h"
#include "plugins/inkovar/CPILayerInkovar.h"
#include "plugins/inkovar/CPILayerSplitChannel.h"
#include "plugins/repeatfamily/DescriptorCalls.h"

#include <ctime>
#include <new>

namespace {

constexpr int32_t kResultParameter = int32_t(FourCC("Parm"));
constexpr int32_t kReportFailed = -36;
constexpr DescriptorKeyID kCommandKey = FourCC("Cmd ");
constexpr DescriptorKeyID kResultKey = FourCC("Rslt");
constexpr DescriptorEnumTypeID kResultType = FourCC("TRsl");
constexpr DescriptorKeyID kCoverageKey = FourCC("XCvg");
constexpr uint32_t kExec = FourCC("Exec");
constexpr uint32_t kResultOK = FourCC("OK  ");
constexpr uint32_t kResultNoCommand = FourCC("NoCd");
constexpr uint32_t kResultUnknown = FourCC("Unkn");
// The largest document side the pixel transfers accept.
constexpr int32_t kMaxDocumentSide = 300000;

using tvrk::CheckStatus;
using tvrk::ThrowStatus;

// The local date and time of the report.
std::tm Now()
{
    const std::time_t now = std::time(nullptr);
    std::tm local{};
    // localtime_r fills the caller's struct instead of a static one shared by the whole process.
    localtime_r(&now, &local);
    return local;
}

} // namespace

InkovarPlugin* CreateInkovarPlugin(SPPlugin* plugin)
{
    return new (std::nothrow) InkovarPlugin(plugin);
}

InkovarPlugin::InkovarPlugin(SPPlugin* plugin)
    : ServicedAutomationPlugin(plugin, LeanServiceSet(kProductName), {.name = "InkovarUI"})
{
}

InkovarPlugin::~InkovarPlugin()
{
    CleanUp();
}

void InkovarPlugin::InitData()
{
    // These are the values for a call without script parameters. The object can serve several
    // calls, so text and result codes of an earlier one must not survive.
    m_showDialog = kPlayWithDialog;
    m_scriptCommand = 0;
    m_scriptResult = kResultOK;
    m_xmlText.clear();
}

int32_t InkovarPlugin::ReadDescriptor(PSActionsPlugInMessage* message)
{
    PIActionParameters* parameters = message ? message->actionParameters : nullptr;
    if (!parameters)
        return 0;
    const PSActionDescriptorSuite5* suite = DescriptorSuite();
    // Without a descriptor or the suite to read it, only the playback option counts and the run is
    // an ordinary one.
    if (!parameters->descriptor || !suite) {
        m_showDialog = parameters->playInfo;
        return 0;
    }
    RepeatDescriptorCalls calls(*suite, parameters->descriptor);
    // A descriptor without a command still lets the run go ahead. The script result reports the
    // missing command, and m_showDialog keeps the value from InitData.
    if (!calls.Has(kCommandKey)) {
        m_scriptResult = kResultNoCommand;
        return calls.err;
    }
    uint32_t command = 0;
    if (!calls.Enum(kCommandKey, command))
        return calls.err;
    m_scriptCommand = command;
    // An unknown command is only noted in the result. Make compares m_scriptCommand with kExec, so
    // such a run follows the normal file route.
    if (command != kExec)
        m_scriptResult = kResultUnknown;
    m_showDialog = parameters->playInfo;
    return 0;
}

int32_t InkovarPlugin::WriteDescriptor(PSActionsPlugInMessage* message)
{
    PIActionParameters* parameters = message ? message->actionParameters : nullptr;
    const PSActionDescriptorSuite5* suite = DescriptorSuite();
    if (!parameters || !suite)
        return 0;
    PIActionDescriptor descriptor = nullptr;
    if (const SPErr err = suite->Make(&descriptor))
        return err;
    RepeatDescriptorCalls calls(*suite, descriptor);
    calls.PutEnum(kResultKey, kResultType, m_scriptResult);
    // The report text goes back only for an Exec command with an OK result; other callers get the
    // result code alone.
    if (m_scriptCommand == kExec && m_scriptResult == kResultOK)
        calls.PutText(kCoverageKey, m_xmlText);
    // The calls gather their error in err, so one check covers both writes. The descriptor is
    // still owned here at this point and must be freed on failure.
    if (calls.err != 0) {
        suite->Free(descriptor);
        return calls.err;
    }
    // From here the message carries the descriptor, so it is not freed in this function.
    parameters->descriptor = descriptor;
    parameters->recordInfo = 0;
    return 0;
}

SPErr InkovarPlugin::DoIt(PSActionsPlugInMessage* message)
{
    InitData();
    // A parameter error ends the command before any document is looked at, and no result is
    // written.
    if (const int32_t err = ReadDescriptor(message))
        return err;
    m_result = RunInHistory(message, [this] { return RunMain(); });
    // The result is written even when the run failed. The run's own code wins over a writing
    // error: if the run gives -128, then -128 is returned.
    const int32_t written = WriteDescriptor(message);
    return m_result != 0 ? m_result : written;
}

void InkovarPlugin::ReleaseBeforeUnload()
{
    CleanUp();
}

CNewDataController* InkovarPlugin::Controller()
{
    // The shared controller comes first; a private one is made on first need. CleanUp leaves the
    // private one alone, so later runs use it again.
    if (Services() && Services()->DataController())
        return Services()->DataController();
    if (!m_ownController)
        m_ownController = std::make_unique<CNewDataController>();
    return m_ownController.get();
}

void InkovarPlugin::ReadDocument()
{
    char16_t title[64] = {};
    CheckStatus(PSGetDocumentTitle(title, 64));
    m_documentTitle = WithoutEncodingMark(tvrk::base::Utf::Utf16ToUtf8(title));
    char16_t path[512] = {};
    // A missing path is not an error, because an unsaved document has none. m_documentPath then
    // stays empty, as CleanUp left it.
    if (PSGetDocumentFilePath(path, 512) == 0)
        m_documentPath = WithoutEncodingMark(tvrk::base::Utf::Utf16ToUtf8(path));
    CheckStatus(PSGetDocumentID(&m_documentID));
    // Another open document may have the same title: the target's ID tells them apart.
    m_documentIndex = PSFindDocumentByTitleAndID(m_documentTitle.c_str(), m_documentID);
    if (m_documentIndex == -1)
        ThrowStatus(kResultParameter, "the target document is not among the open documents");
    // The index goes into the global before the document info is read, as that call and the list
    // calls in RunMain name no document themselves. The member copy lets RunReport select the same
    // document later.
    gCurrentDocumentIndex = m_documentIndex;
    CheckStatus(PSReadDocumentInfo(m_documentInfo));
}

void InkovarPlugin::BuildChains()
{
    CNewDataController* controller = Controller();
    const PSChannelPortsSuite3* ports = ShellChannelPortsSuite();
    // Each chain gets a reader of its own, set up with the same repeat data. RunMain must
    // therefore have read that data before this method is called.
    auto reader = [&] {
        auto stage = std::make_unique<CPILayerReader>(ports, controller);
        stage->SetRepeatInfo(m_repeatInfo);
        stage->SetRepeatDisplay(m_repeatDisplay);
        return stage;
    };
    // The chain receives a plain pointer while the unique_ptr member keeps ownership. A negative
    // index means the stage was not taken; otherwise the stage is switched on and its index
    // returned.
    auto add = [](CPILayerFilterCTNR& chain, CPILayerFilter& stage) {
        const int32_t index = chain.AddStage(&stage);
        if (index < 0)
            ThrowStatus(psapi::kPSMemFullErr, "no room for another stage of the coverage chain");
        chain.SetStageActiveAt(true, index);
        return index;
    };
    m_coverageChain = std::make_unique<CPILayerFilterCTNR>(ports, controller, &m_pixelInfo);
    m_coverageReader = reader();
    m_coverage = std::make_unique<CPILayerInkovar>(ports, controller);
    // The order of the calls is the order of the stages: the reader comes first, ahead of the
    // stage that counts its pixels.
    add(*m_coverageChain, *m_coverageReader);
    add(*m_coverageChain, *m_coverage);

    m_thumbnailChain = std::make_unique<CPILayerFilterCTNR>(ports, controller, &m_pixelInfo);
    m_thumbnailReader = reader();
    m_split = std::make_unique<CPILayerSplitChannel>(ports, controller);
    m_split->SetImageSize(int32_t(m_documentInfo.width), int32_t(m_documentInfo.height));
    add(*m_thumbnailChain, *m_thumbnailReader);
    // The thumbnail item needs this index to find the split stage in its chain; BuildEntries
    // passes it on.
    m_splitIndex = add(*m_thumbnailChain, *m_split);
}

void InkovarPlugin::BuildEntries()
{
    for (size_t i = 0; i < m_channelList.size(); ++i) {
        auto entry = std::make_unique<CChnlViewItem>();
        entry->SetName(WithoutEncodingMark(m_channelList[i].name).c_str());
        // The channel index is the position in m_channelList, so the entries must stay in that
        // order.
        entry->SetChannelIndex(int32_t(i));
        // All entries point to one counter inside m_coverage. BuildChains has to come first, and
        // the entries must go before that stage does.
        entry->SetCoverageStage(&m_coverage->Counter());
        m_entryPointers.push_back(entry.get());
        // The entry's address is stored as a 64-bit number for the thumbnail's source table, so
        // the entry must not move. Holding it by unique_ptr keeps it in place when the vectors
        // grow.
        m_references.push_back(uint64_t(reinterpret_cast<uintptr_t>(entry.get())));
        m_entries.push_back(std::move(entry));
    }
    // Taken after the loop, because push_back may move the array. Adding a reference later would
    // leave this pointer stale.
    m_referenceTable = m_references.data();

    m_layout = BuildInkovarRowLayout(Controller(), &m_thumbnail);
    if (!m_layout || !m_thumbnail)
        ThrowStatus(psapi::kPSMemFullErr, "the channel rows' layout could not be built");
    m_thumbnail->SetFilterChain(m_thumbnailChain.get());
    m_thumbnail->SetStageIndex(m_splitIndex);
    // The item gets the address of the member, not of the table, so m_referenceTable must stay
    // valid as long as the item uses it.
    m_thumbnail->SetSourceTable(&m_referenceTable);
    // The marks and the filler refer to the vector m_entryPointers itself, so it must outlive
    // both.
    m_marks = std::make_unique<NVectorMarked>(&m_entryPointers);
    m_filler = std::make_unique<CLayoutFillFromChnlViewList>();
    m_filler->SetSource(&m_entryPointers);
}

int32_t InkovarPlugin::RunMain()
{
    // Starts from an empty state; the guard below then clears it again on every way out, including
    // a thrown status.
    CleanUp();
    m_reportResult = 0;
    const tvrk::base::ScopeGuard cleanUp([this] { CleanUp(); });

    sADMBasic.SetAlertTitle(kProductName);
    ReadDocument();
    const uint32_t mode = uint32_t(m_documentInfo.mode);
    // Unsupported documents get an alert and the run ends with 0, so the host sees no further
    // error.
    if (mode == psapi::kModeIndexed) {
        ShowMessageAlertResource(PluginRef(), inkovar_keys::kIndexedColor, nullptr);
        return 0;
    }
    if (m_documentInfo.depth != 8) {
        ShowMessageAlertResource(PluginRef(), inkovar_keys::kNot8Bits, nullptr);
        return 0;
    }
    CheckStatus(PSGetLayerListEx(m_documentInfo.layerCount, m_layerList));
    CheckStatus(PSGetChannelList(m_documentInfo.channelCount, m_channelList));
    CheckStatus(TvrkRdWrChnlPixCaller::CallHelper(TvrkRdWrChnlPixCaller::kInfo, &m_pixelInfo));
    // Set after the helper call, which receives the whole struct and could otherwise overwrite the
    // mode.
    m_pixelInfo.mode = ImageModeOfDocumentMode(mode, 0);
    int32_t exportMode = 0;
    // Without a stored preference the mode is 0, the text report.
    m_exportMode = PrefGetLong(kExportModeKey, &exportMode) ? exportMode : 0;
    // The table holds references, so the loop writes straight into m_titles. An empty resource
    // string leaves the existing title in place.
    const struct
    {
        int32_t key;
        std::string& text;
    } titles[] = {{inkovar_keys::kChannelTitle, m_titles.channel},
                  {inkovar_keys::kAmountTitle, m_titles.amount},
                  {inkovar_keys::kCoverageTitle, m_titles.coverage}};
    for (const auto& title : titles) {
        const std::string text = WithoutEncodingMark(GetPluginString(PluginRef(), title.key, 32));
        if (!text.empty())
            title.text = text;
    }

    const int32_t width = int32_t(m_documentInfo.width), height = int32_t(m_documentInfo.height);
    TvrkRdWrRsrcCaller::ReadRepeatInfo(&m_repeatInfo, width, height, kMaxDocumentSide, false, nullptr);
    TvrkRdWrRsrcCaller::ReadRepeatDisplay(&m_repeatDisplay, m_documentInfo.resolution, mode, true);
    const VRect tile{m_repeatInfo.tileTop, m_repeatInfo.tileLeft, m_repeatInfo.tileBottom,
                     m_repeatInfo.tileRight};
    // The right and bottom edges are exclusive, so they may equal the document's size. In a
    // document 800 wide and 600 high, a tile ending at 800 and 600 is accepted; one ending at 801,
    // or one with equal top and bottom, falls back to the whole document.
    const bool tileInside = tile.top >= 0 && tile.left >= 0 && tile.top < tile.bottom &&
                            tile.left < tile.right && tile.bottom <= height && tile.right <= width;
    m_measured = tileInside ? tile : VRect{0, 0, height, width};

    // The entries need the coverage stage, the thumbnail chain and the split index, so the chains
    // are built first.
    BuildChains();
    BuildEntries();

    if (m_showDialog == kPlayWithDialog) {
        const int32_t answer = RunInkovarDialog(*this, PluginRef(), kMainDialogID);
        // Below zero the dialog could not be made, 1 means it closed through its report item, and
        // anything else counts as a cancel.
        if (answer < 0)
            return psapi::kPSArrayFullErr;
        if (answer != 1)
            return psapi::kPSUserCanceledErr;
        // The report already ran while the dialog was open; ReportFromDialog left its code here.
        return m_reportResult;
    }
    // No dialog has set an output path in this branch, so the document's own path is used.
    m_outputPath = m_documentPath;
    return RunReport();
}

int32_t InkovarPlugin::ReportFromDialog()
{
    m_reportResult = RunReport();
    return m_reportResult;
}

int32_t InkovarPlugin::RunReport()
{
    // Selects the document found at the start again, so that the report does not depend on which
    // one is active by now.
    if (const int32_t err = PSSelectDocument(m_documentIndex))
        return err;
    return Make();
}

std::vector<InkovarReportRow> InkovarPlugin::ReportRows() const
{
    std::vector<InkovarReportRow> rows;
    // Rows follow the channel order. The values come from the entries at this moment, so the count
    // must be finished before this is called.
    for (const CChnlViewItem* entry : m_entryPointers)
        rows.push_back({entry->Name(), entry->GetInkAmount(), entry->GetAreaCoverage()});
    return rows;
}

int32_t InkovarPlugin::Make()
{
    // Counts afresh even if the dialog's timer has already done so; ComputeCoverage resets the
    // counter, so the figures do not double.
    if (const int32_t err = ComputeCoverage())
        return err;
    // Date and time come from one clock reading, so they cannot fall on different sides of
    // midnight.
    const std::tm local = Now();
    const std::string date = FormatReportDate(local), time = FormatReportTime(local);
    // A script's Exec takes precedence over the export mode: the XML is kept for WriteDescriptor
    // and no file is written.
    if (m_scriptCommand == kExec) {
        try {
            m_xmlText = FormatInkovarXmlReport(ReportRows(), m_documentTitle, m_documentInfo.channelCount,
                                               date, time);
        } catch (...) {
            // Has to be called inside the handler, where the current exception is still available.
            // The caller then gets a code instead of an exception.
            tvrk::TellCurrentFailure(__func__);
            return kReportFailed;
        }
        return 0;
    }
    if (m_exportMode == int32_t(InkovarExportMode::None))
        return 0;
    // None has been dealt with above, so every value except Xml is written as text.
    const InkovarExportMode mode =
        m_exportMode == int32_t(InkovarExportMode::Xml) ? InkovarExportMode::Xml : InkovarExportMode::Text;
    try {
        return WriteInkovarReport(m_outputPath, mode, ReportRows(), m_documentTitle,
                                  m_documentInfo.channelCount, date, time);
    } catch (...) {
        tvrk::TellCurrentFailure(__func__);
        return kReportFailed;
    }
}

int32_t InkovarPlugin::ComputeCoverage()
{
    // The chain exists only between BuildChains and CleanUp; a call outside that span ends here.
    if (!m_coverageChain || !m_coverage)
        return psapi::kPSMemFullErr;
    // A run covers the measured area once: counts of an earlier run would add up.
    m_coverage->Reset();
    const int32_t view = m_coverageChain->AddView(nullptr, -2);
    if (view == -1)
        return psapi::kPSMemFullErr;
    // Set up only once the view is known to be valid, and it removes the view on every later exit,
    // so repeated counts do not pile up views in the chain.
    const tvrk::base::ScopeGuard deleteView([&chain = *m_coverageChain, view] { chain.DeleteView(view); });
    ChannelSelection request = EmptyChannelSelection();
    request.mode = m_pixelInfo.mode;
    request.mask[kChannelListComposite] = InheritMask;
    request.mask[kChannelListAlpha] = InheritMask;
    bool changed = false, computed = false;
    int32_t result = m_coverageChain->PullPixels(m_measured, m_measured, request, m_pixelInfo.mode, 1.0,
                                                 &m_pixelInfo, 8, &changed, view);
    // Runs even when pulling the pixels failed, but the first error is kept: -108 followed by 0
    // returns -108, while 0 followed by an error returns that error.
    const int32_t finished = m_coverageChain->ProcessViewRect(nullptr, m_measured, &m_pixelInfo, &computed,
                                                              nullptr, nullptr, view);
    if (result == 0)
        result = finished;
    return result;
}

// Can be called at any time and repeatedly, since each step accepts an empty state. It also runs
// from the destructor and the scope guard, where an escaping exception would end the process.
void InkovarPlugin::CleanUp() noexcept
{
    // The thumbnail leaves its chain first: its views are the chain's.
    if (m_thumbnail)
        m_thumbnail->SetFilterChain(nullptr);
    m_thumbnail = nullptr;
    // The filler and the marks point to m_entryPointers, so they go before that vector is emptied.
    m_filler.reset();
    m_marks.reset();
    m_layout.reset();
    m_entryPointers.clear();
    m_references.clear();
    m_referenceTable = nullptr;
    // The entries refer to the counter inside m_coverage, so they are freed before that stage is
    // reset below.
    m_entries.clear();
    // Users before what they use: the chains hold their stages.
    m_thumbnailChain.reset();
    m_split.reset();
    m_thumbnailReader.reset();
    m_coverageChain.reset();
    m_coverage.reset();
    m_coverageReader.reset();
    // Marks the split stage as absent until BuildChains adds it again.
    m_splitIndex = -1;
    m_layerList.clear();
    m_channelList.clear();
    m_outputPath.clear();
    m_documentPath.clear();
    m_documentTitle.clear();
}
