#pragma once
// The application object of the ink coverage plug-in (Cv_Inkovar). "Reload" starts the
// services the commands share and loads the dialog resource "InkovarUI"; "Do It" reads
// the script parameters, runs the command inside one history state of the target
// document and writes the script result: the document checks (found by title and ID;
// 8-bit, not indexed), the channel list, the measured area (the repeat tile when the
// document describes one, else the whole document), the coverage chain (reader, then
// CPILayerInkovar) and the thumbnail chain (reader, then CPILayerSplitChannel), the list
// entries and the row layout, then the dialog or, when the command is replayed without
// it, the report at once beside the document ("txt" or "xml" by "Interface.ExportMode";
// mode 2 writes nothing). A script with 'Cmd ' 'Exec' gets the XML report back in 'XCvg'
// instead of a file.
//
// Results: 'Parm' for a document not found, -128 for a cancelled dialog, -148 when the
// dialog cannot be made, -108 when the chain takes no view, -43 when the report file
// cannot be written (or the document has no file), -36 for any other report failure;
// what the run throws as an integer is the answer, anything else 'fbar'.

#include "framework/host/docport/PSChannelProperties.h"
#include "framework/host/docport/PSDocumentProperties.h"
#include "framework/host/docport/PSLayerProperties.h"
#include "framework/services/ServicedAutomationPlugin.h"
#include "libs/rapport/Repeat.h"
#include "libs/rapport/VRapport.h"
#include "platform/psapi/ChannelSelection.h"
#include "plugins/inkovar/InkovarDialog.h"
#include "plugins/inkovar/InkovarKeys.h"
#include "plugins/inkovar/InkovarReport.h"

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

class CChnlViewItem;
class CLayout;
class CLayoutFillFromChnlViewList;
class CLayoutFilterRectItem;
class CNewDataController;
class CPILayerFilterCTNR;
class CPILayerInkovar;
class CPILayerReader;
class CPILayerSplitChannel;
class NVectorMarked;

class InkovarPlugin : public ServicedAutomationPlugin, public InkovarDialogClient
{
public:
    static constexpr const char* kProductName = kInkovarProductName;
    static constexpr int32_t kMainDialogID = 16000;
    static constexpr int32_t kPlayWithDialog = 1;
    static constexpr const char* kExportModeKey = kInkovarExportModeKey;

    explicit InkovarPlugin(SPPlugin* plugin);
    ~InkovarPlugin() override;

    SPErr DoIt(PSActionsPlugInMessage* message) override;

    void InitData();
    int32_t ReadDescriptor(PSActionsPlugInMessage* message);
    int32_t WriteDescriptor(PSActionsPlugInMessage* message);
    int32_t RunMain();

    // Selects the measured document and makes the report: 0 or the code that ends the run.
    int32_t RunReport();
    // RunReport for the dialog's item 1; its answer becomes the command's.
    int32_t ReportFromDialog() override;
    int32_t Make();
    // Counts the measured area through the coverage chain; 0, -108 without a view, or
    // the chain's first error.
    int32_t ComputeCoverage() override;

    int32_t ExportMode() const override { return m_exportMode; }
    void SetExportMode(int32_t mode) override { m_exportMode = mode; }
    // The path the dialog's save answer gives, without its extension.
    void SetOutputPath(std::string path) override { m_outputPath = std::move(path); }
    const std::string& DocumentPath() const override { return m_documentPath; }
    const std::string& DocumentTitle() const override { return m_documentTitle; }
    CLayout* RowLayout() const override { return m_layout.get(); }
    NVectorMarked* Marks() const override { return m_marks.get(); }
    CLayoutFillFromChnlViewList* Filler() const override { return m_filler.get(); }
    CNewDataController* Controller() override;
    std::vector<CChnlViewItem*>& Entries() { return m_entryPointers; }

protected:
    void ReleaseBeforeUnload() override;

private:
    void ReadDocument();
    void BuildChains();
    void BuildEntries();
    std::vector<InkovarReportRow> ReportRows() const;
    void CleanUp() noexcept;

    std::unique_ptr<CNewDataController> m_ownController;

    // ---- the command ---------------------------------------------------------------
    int32_t m_result = 0;
    int32_t m_reportResult = 0;
    int32_t m_showDialog = 1;
    uint32_t m_scriptCommand = 0;
    uint32_t m_scriptResult = 0;
    std::string m_xmlText;

    // ---- the run -------------------------------------------------------------------
    std::string m_documentTitle;
    std::string m_documentPath;
    int32_t m_documentID = 0;
    int32_t m_documentIndex = 0;
    PSDocumentInfo m_documentInfo;
    std::vector<PSLayerInfo> m_layerList;
    std::vector<PSChannelInfo> m_channelList;
    ChannelSelection m_pixelInfo = EmptyChannelSelection();
    int32_t m_exportMode = 0;
    InkovarReportTitles m_titles;
    VRapport m_repeatInfo{};
    Repeat m_repeatDisplay{};
    VRect m_measured{};
    std::unique_ptr<CPILayerReader> m_coverageReader;
    std::unique_ptr<CPILayerInkovar> m_coverage;
    std::unique_ptr<CPILayerFilterCTNR> m_coverageChain;
    std::unique_ptr<CPILayerReader> m_thumbnailReader;
    std::unique_ptr<CPILayerSplitChannel> m_split;
    std::unique_ptr<CPILayerFilterCTNR> m_thumbnailChain;
    int32_t m_splitIndex = -1;
    std::vector<std::unique_ptr<CChnlViewItem>> m_entries;
    std::vector<CChnlViewItem*> m_entryPointers;
    // The thumbnail's source table: the entries' addresses.
    std::vector<uint64_t> m_references;
    const uint64_t* m_referenceTable = nullptr;
    std::unique_ptr<CLayout> m_layout;
    std::unique_ptr<NVectorMarked> m_marks;
    std::unique_ptr<CLayoutFillFromChnlViewList> m_filler;
    CLayoutFilterRectItem* m_thumbnail = nullptr;
    std::string m_outputPath;
};

// The factory the shell's entry calls on the first host call; null when memory runs out.
InkovarPlugin* CreateInkovarPlugin(SPPlugin* plugin);
