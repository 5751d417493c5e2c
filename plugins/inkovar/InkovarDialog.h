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
class InkovarPlugin;
class PopupPane;
class PushButtonPane;
class wxTimer;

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

    explicit InkovarDialog(InkovarPlugin& plugin);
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

    InkovarPlugin& m_plugin;
    std::unique_ptr<PushButtonPane> m_makePane;
    std::unique_ptr<PushButtonPane> m_cancelPane;
    std::unique_ptr<PopupPane> m_formatPane;
    std::unique_ptr<ChnlViewListGroup> m_list;
    wxTimer* m_timer = nullptr;
    bool m_computing = false;
    bool m_computed = false;
    _t_ADMRect m_bounds{};
};
