#pragma once
// The coverage dialog (resource 16000 of "InkovarUI"): the channel list with a thumbnail,
// the ink amount and the covered area of each channel, the report format (11: text or
// XML file) and "Make..." (1), which asks where to write the report, writes it and
// closes; a cancelled save question keeps the dialog open. Its width is fixed and it
// grows downwards: a resize moves the buttons, the format popup, its caption and the
// separator down and lengthens the list. The first computation runs on a 100 ms
// one-shot timer after the dialog opens, so the rows show "---" until then. Its bounds
// are kept under "Interface.DialogPosition", the format under "Interface.ExportMode".

#include "framework/panes/BaseADMDialog.h"
#include "libs/adm/ADMRecords.h"

#include <cstdint>
#include <functional>
#include <memory>
#include <string>

class ChnlViewListGroup;
class CLayout;
class CLayoutFillFromChnlViewList;
class CNewDataController;
class NVectorMarked;
class PopupPane;
class PushButtonPane;
class wxTimer;

struct SPPlugin;

// What the dialog needs of the command it belongs to (the plug-in object).
class InkovarDialogClient
{
public:
    virtual ~InkovarDialogClient() = default;
    virtual int32_t ExportMode() const = 0;
    virtual void SetExportMode(int32_t mode) = 0;
    // The report's path without its extension.
    virtual void SetOutputPath(std::string path) = 0;
    virtual const std::string& DocumentPath() const = 0;
    virtual const std::string& DocumentTitle() const = 0;
    virtual CNewDataController* Controller() = 0;
    virtual NVectorMarked* Marks() const = 0;
    virtual CLayout* RowLayout() const = 0;
    virtual CLayoutFillFromChnlViewList* Filler() const = 0;
    virtual int32_t ComputeCoverage() = 0;
    // Makes the report; its answer becomes the command's.
    virtual int32_t ReportFromDialog() = 0;
};

class InkovarDialog : public BaseADMDialog
{
public:
    enum Item : int32_t {
        kMake = 1,
        kCancel = 2,
        kLogo = 3,
        kVersion = 4,
        kChannelCaption = 5,
        kAmountCaption = 6,
        kCoverageCaption = 7,
        kList = 9,
        kScrollBar = 10,
        kFormat = 11,
        kFormatCaption = 12,
        kSeparator = 13
    };
    static constexpr uint32_t kFirstComputeMilliseconds = 100;

    // Asks for the report's path: path holds the proposal and takes the answer; false
    // when the user cancels. Replaceable, so that a run can answer it.
    using SaveQuestion = std::function<bool(wxDialog* owner, std::string& path, const char* extension)>;

    explicit InkovarDialog(InkovarDialogClient& client);
    ~InkovarDialog() override;

    int32_t Init() override;
    void Notify(jovADMNotifier* notifier) override;
    void OnDestroy() override;
    virtual void OnResize();

    // The save question's proposal for the export mode: the document's path, or its
    // title without one, with the mode's extension.
    static std::string ProposedReportPath(const std::string& documentPath, const std::string& title,
                                          const char* extension);
    static void SetSaveQuestion(SaveQuestion question);

    bool FirstComputeDone() const { return m_computed; }
    ChnlViewListGroup* ListGroup() const { return m_list.get(); }
    // The first computation, once (the timer's tick); later calls do nothing.
    void ComputeOnce();

private:
    static int FirstComputeTimerProc(wxDialog* dialog, wxTimer* timer);
    void MakeReport();
    void DeletePanes();

    InkovarDialogClient& m_plugin;
    std::unique_ptr<PushButtonPane> m_makePane;
    std::unique_ptr<PushButtonPane> m_cancelPane;
    std::unique_ptr<PopupPane> m_formatPane;
    std::unique_ptr<ChnlViewListGroup> m_list;
    wxTimer* m_timer = nullptr;
    bool m_computing = false;
    bool m_computed = false;
    _t_ADMRect m_bounds{};
};

// The dialog on resource dialogID of the plug-in: 1 when it closed with item 1 (the
// report was made), 2 when cancelled, -1 when it could not be made. Headless runs answer
// as the dialog manager answers any dialog.
int32_t RunInkovarDialog(InkovarDialogClient& client, SPPlugin* plugin, int32_t dialogID);
