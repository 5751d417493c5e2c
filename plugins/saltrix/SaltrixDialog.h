#pragma once
// The trapping main dialog (resource 16000): the window in which the user works on the
// trapping of the document. It fills the host's workspace (joined with a secondary
// monitor when there is one) and has no caption; the left column holds the logo, the
// closing buttons (OK keeps the set, Make writes the trapped channels, Cancel), the
// document's name, the channel list with its visibility checks and the tolerance with
// the button of the trapping parameters; the rest is a preview of the document with the
// traps applied, zoomed at first so that one and a half repeat tiles fit.
//
// The dialog changes no document data: every change goes as a message to the stages of
// the preview chain, above all the trapping stage, the one listener of the dialog's
// broadcaster, through which the parameters dialog also tells it. Enter and Escape
// close nothing; key strokes the dialog manager leaves reach the channel list (Control
// with a digit selects a row). The dialog owns every pane it makes.

#include "framework/panes/CommanderDialog.h"
#include "libs/adm/ADMRecords.h"
#include "libs/rapport/VRapport.h"
#include "libs/utilities/CBroadcaster.h"
#include "libs/utilities/CListener.h"
#include "platform/psapi/ChannelSelection.h"

#include <cstdint>
#include <memory>
#include <string>

class CLayout;
class CLayoutFillData;
class CPILayerFilter;
class CPILayerFilterCTNR;
class CTrapping;
class EditLayoutColor;
class NColoration;
class NColorationMarked;
class PushButtonPane;
class TrappingEditGroup;
class TrappingParamsViewGroup;
class TrappingPreviewGroup;
class TrappingViewContainerPane;

// What the dialog shows and whom it tells, all the caller's; any may be null.
struct SaltrixDialogSources
{
    CTrapping* trapping = nullptr;
    // The coloration of the document's channels (the preview's and the list's).
    NColoration* coloration = nullptr;
    NColorationMarked* rows = nullptr;
    CLayout* rowLayout = nullptr;
    CLayoutFillData* rowFill = nullptr;
    CPILayerFilterCTNR* chain = nullptr;
    CPILayerFilter* trappingStage = nullptr;
    CPILayerFilter* colorationStage = nullptr;
    // The chain's last stage: the preview redraws whenever it changes.
    CPILayerFilter* repeater = nullptr;
    std::string documentName;
    int32_t documentWidth = 0;
    int32_t documentHeight = 0;
    double resolution = 72.0;
    int32_t rulerUnits = 0;
    ChannelSelection documentRecord = EmptyChannelSelection();
    VRapport repeat{};
};

class SaltrixDialog : public CommanderDialog, public CBroadcaster, public CListener
{
public:
    static constexpr int32_t kDialogID = 16000;
    static constexpr int32_t kParamsDialogID = 16001;
    static constexpr const char* kVersion = "8.5";
    static constexpr int32_t kLogoPicture = 16001;
    static constexpr int32_t kLogoPictureB0 = 16003;
    enum Item : int32_t {
        kOK = 1,
        kCancel = 2,
        kLogo = 3,
        kVersionText = 4,
        kPreview = 5,
        kScrollH = 6,
        kScrollV = 7,
        kZoom = 8,
        kRulerH = 9,
        kRulerV = 10,
        kRulerOrigin = 11,
        kChannelList = 12,
        kChannelScroll = 13,
        kMake = 14,
        kToleranceSlider = 15,
        kToleranceField = 16,
        kToleranceLabel = 17,
        kToleranceUnit = 18,
        kParams = 19,
        kToleranceFrame = 20,
        kDocumentName = 21,
        kColumnFrame = 22
    };
    static constexpr int32_t kSetZoom = 18001;
    static constexpr int32_t kScrollToH = 18020;
    static constexpr int32_t kScrollToV = 18021;

    SaltrixDialog(SPPlugin* plugin, const SaltrixDialogSources& sources);
    ~SaltrixDialog() override;

    // Runs the dialog modally on its resource: 1 (OK), 2 (Cancel), 14 (Make), or 0 when
    // it could not be made.
    int32_t Run();

    int32_t Init() override;
    void Notify(jovADMNotifier* notifier) override;
    void OnDestroy() override;
    // The dialog itself hears nothing.
    void ListenToMessage(int32_t message, void* parameter) override;

    // The zoom that shows one and a half repeat tiles of (tileWidth, tileHeight) in a
    // preview of (width, height), at most 1, cut to four decimals and kept within the
    // zoom steps; and the scroll position that centres the tile there.
    static double InitialZoom(int32_t width, int32_t height, int32_t tileWidth, int32_t tileHeight);
    static void InitialScroll(const VRapport& repeat, double zoom, int32_t width, int32_t height, int32_t& h,
                              int32_t& v);

    // The view-state record of the preview for a pixel colour mode (RGB 0, CMYK 2, Lab 3;
    // others leave mode -1).
    static ChannelSelection PreviewViewState(int32_t colorMode);

    const _t_ADMRect& WorkspacePart() const { return m_workspacePart; }
    const _t_ADMRect& MonitorPart() const { return m_monitorPart; }
    TrappingPreviewGroup* Preview() const { return m_preview.get(); }
    TrappingViewContainerPane* ChannelList() const { return m_list.get(); }
    TrappingParamsViewGroup* Tolerance() const { return m_tolerance.get(); }
    TrappingEditGroup* Column() const { return m_column.get(); }
    EditLayoutColor* ColorEditor() const { return m_colorEditor.get(); }

protected:
    // Runs the trapping parameters dialog modally over this one.
    virtual void RunParameters();

private:
    void PlaceOnScreens();
    void MakePreview();
    void MakeChannelList();
    void MakeTolerance();
    void LayOut();
    void SetInitialView();
    void DeletePanes();

    SPPlugin* m_plugin;
    SaltrixDialogSources m_sources;
    _t_ADMRect m_bounds{};
    _t_ADMRect m_workspacePart{};
    _t_ADMRect m_monitorPart{};
    std::unique_ptr<TrappingPreviewGroup> m_preview;
    std::unique_ptr<TrappingViewContainerPane> m_list;
    std::unique_ptr<EditLayoutColor> m_colorEditor;
    std::unique_ptr<TrappingParamsViewGroup> m_tolerance;
    std::unique_ptr<TrappingEditGroup> m_column;
    std::unique_ptr<PushButtonPane> m_buttons[4];
};
