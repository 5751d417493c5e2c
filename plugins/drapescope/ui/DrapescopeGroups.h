#pragma once
// The pane groups of the 3D preview's main dialog. They talk to the rest of the dialog
// through messages only: 17213 tells them the current panel (or null), 18101 moves and
// 18102 resizes a group (the packed point of the pane toolkit).
//   DrapescopeOperatorBarGroup: the grid density buttons (17506 to 17509) around two
//     pictures; a change goes to both grids of the panel or to neither.
//   DrapescopeEditGroup: the frame of the panel list, tabs and bars, whose resize grows
//     the frame and the list and moves the tabs down.
//   VirtualTexturePreviewGroup and DrapescopePreviewGroup: the texture view's and the
//     model view's preview groups, sized in steps of 20 pixels.
//   DrapescopeToolBarGroup: six tool buttons that switch the preview components.
//   DrapescopeShowBarGroup: three buttons that choose how the preview is drawn.
//   DrapescopeTabPane: the two tabs "Textura" and "Ajustes", gone while no panel is current.
//   DrapescopeTextureTabGroup and DrapescopeSettingsTabGroup: the two tabs' panes.
// Each group deletes the panes it made (or was given) when it goes.

#include "framework/filters/PSChannelInfo.h"
#include "framework/panes/GroupPane.h"
#include "framework/panes/PreviewGroup.h"
#include "framework/panes/TabPane.h"
#include "libs/utilities/CCommander.h"
#include "platform/psapi/PSSuites.h"

#include <array>
#include <cstdint>
#include <span>
#include <vector>

class CDrapescopePanel;
class CPIPreviewComponent;
class CPIVipsFileSharedList;
class CStDraw;
class CheckBoxPane;
class DrapescopeBrightnessSliderPane;
class DrapescopeContrastSliderPane;
class DrapescopeFillColorPreviewPane;
class DrapescopeFillColorRadioBPane;
class DrapescopeFillImagePreviewPane;
class DrapescopeFillImageRadioBPane;
class DrapescopeFillImageSliderPane;
class DrapescopeFillNoneRadioBPane;
class DrapescopeLightSliderPane;
class DrapescopeMaskPopupPane;
class DrapescopeShadowsPopupPane;
class EditTextIntValuePane;
class PicturePushButtonPane;
class PictureRadioButtonPane;
class PushButtonPane;
class StaticTextPane;
struct SPPlugin;

namespace drapescope_groups {
inline constexpr int32_t kBeginGridCreation = 17218;
inline constexpr int32_t kEndGridCreation = 17219;
inline constexpr int32_t kFirstTool = 17500; // 17500 to 17503 the grid tools
inline constexpr int32_t kMeasureTool = 17504;
inline constexpr int32_t kEyedropperTool = 17505;
inline constexpr int32_t kFirstShowButton = 17510;
inline constexpr int32_t kFirstPreviewMethod = 17302;
inline constexpr int32_t kApplyAll = 17415;
inline constexpr int32_t kMasksToAll = 17416;
inline constexpr int32_t kShadowsToAll = 17417;
inline constexpr int32_t kMaskChanged = 17410;
inline constexpr int32_t kRefresh = 18100;
} // namespace drapescope_groups

// A picture button's item and pictures (normal, pressed or selected, disabled).
struct DrapescopePictureButton
{
    wxControl* item = nullptr;
    int32_t normal = 0;
    int32_t pressed = 0;
    int32_t disabled = 0;
};

class DrapescopeOperatorBarGroup : public GroupPane
{
public:
    // Buttons 0 to 3 double and halve the columns, double and halve the rows; 4 and 5 are
    // the pictures the column and the row buttons are placed around.
    DrapescopeOperatorBarGroup(BaseADMDialog* dialog, const std::array<DrapescopePictureButton, 6>& buttons);
    ~DrapescopeOperatorBarGroup() override;
    void ListenToMessage(int32_t message, void* parameter) override;
    PicturePushButtonPane* Button(int32_t index) const { return m_buttons[size_t(index)]; }

private:
    void Place();
    CDrapescopePanel* m_panel = nullptr;
    std::array<PicturePushButtonPane*, 6> m_buttons{};
};

class DrapescopeEditGroup : public GroupPane
{
public:
    // The members in order: the panel list's group, the tab pane, the tool bar, the grid
    // density bar and the show bar; the group owns them.
    DrapescopeEditGroup(BaseADMDialog* dialog, int32_t frameItemID, const std::array<int32_t, 6>& itemIDs,
                        const std::array<ItemPane*, 5>& members);
    ~DrapescopeEditGroup() override;
    void ResizeBy(int32_t dw, int32_t dh) override;

private:
    BaseADMDialog* m_owner;
    int32_t m_frame;
    std::array<ItemPane*, 5> m_members;
};

// The view groups' size rule and resize.
class DrapescopeSizedPreviewGroup : public PreviewGroup2
{
public:
    // The proposed width becomes a multiple of 20, no more than the room given (when
    // given), and 0 below 250.
    void FitWidth(int32_t& width, int32_t& height, int32_t availableWidth, int32_t availableHeight) override;
    // The preview takes the change with what it could not take before; with no width left
    // the group hides, else the rulers, zoom field, zoom popup and bars follow its bounds.
    void ResizeBy(int32_t dw, int32_t dh) override;
    int32_t CarriedWidth() const { return m_carriedWidth; }
    int32_t CarriedHeight() const { return m_carriedHeight; }

protected:
    DrapescopeSizedPreviewGroup(BaseADMDialog* dialog, const PreviewItems& items,
                                const ZoomPopupRecord& popup, const PreviewArguments& preview);
    void Arrange();

private:
    int32_t m_carriedWidth = 0;
    int32_t m_carriedHeight = 0;
};

class VirtualTexturePreviewGroup : public DrapescopeSizedPreviewGroup
{
public:
    VirtualTexturePreviewGroup(BaseADMDialog* dialog, const PreviewItems& items, const ZoomPopupRecord& popup,
                               const PreviewArguments& preview, double defaultResolution);
    // 17213 and 17406 give the rulers the panel's texture resolution (the default one
    // without a panel).
    void ListenToMessage(int32_t message, void* parameter) override;

private:
    double m_defaultResolution;
    CDrapescopePanel* m_panel = nullptr;
};

class DrapescopePreviewGroup : public DrapescopeSizedPreviewGroup
{
public:
    DrapescopePreviewGroup(BaseADMDialog* dialog, const PreviewItems& items, const ZoomPopupRecord& popup,
                           const PreviewArguments& preview);
    uint8_t flag = 0;
};

// The seven preview components the tool bar switches.
struct DrapescopePreviewTools
{
    CPIPreviewComponent* grid = nullptr;
    CPIPreviewComponent* textureGrid = nullptr;
    CPIPreviewComponent* selector = nullptr;
    CPIPreviewComponent* textureSelector = nullptr;
    CPIPreviewComponent* rule = nullptr;
    CPIPreviewComponent* eyedropper = nullptr;
    CPIPreviewComponent* creator = nullptr;
};

class DrapescopeToolBarGroup : public GroupPane, public CCommander
{
public:
    // Buttons: define, move, rotate, resize, measure, eyedropper (items 40 to 43, 48, 49).
    DrapescopeToolBarGroup(BaseADMDialog* dialog, const DrapescopePreviewTools& tools,
                           const std::array<DrapescopePictureButton, 6>& buttons);
    ~DrapescopeToolBarGroup() override;
    void ListenToMessage(int32_t message, void* parameter) override;
    // A, V, R, S, I, E without modifiers.
    bool ObeyCommand(uint32_t command, void* parameter) override;

    virtual void BeginGridCreation();
    virtual void EndGridCreation();
    virtual void SelectGridTool(int32_t message);
    virtual void SelectMeasureTool();
    virtual void SelectEyedropperTool();

    int32_t ToolMode() const { return m_toolMode; }
    bool Creating() const { return m_creating; }
    PictureRadioButtonPane* Button(int32_t index) const { return m_buttons[size_t(index)]; }

private:
    void Switch(CPIPreviewComponent* component, bool on);
    void GridTools(bool on);
    void PressOnly(int32_t index);
    void EndCreationFirst();
    DrapescopePreviewTools m_tools;
    int32_t m_toolMode = 0;
    std::array<PictureRadioButtonPane*, 6> m_buttons{};
    bool m_creating = false;
};

class DrapescopeShowBarGroup : public GroupPane, public CCommander
{
public:
    // Buttons: grid preview, low and high quality colour and texture (items 80 to 82).
    DrapescopeShowBarGroup(BaseADMDialog* dialog, const std::array<DrapescopePictureButton, 3>& buttons);
    ~DrapescopeShowBarGroup() override;
    void ListenToMessage(int32_t message, void* parameter) override;
    // Control+Y steps to the next method.
    bool ObeyCommand(uint32_t command, void* parameter) override;
    int32_t Method() const { return m_method; }
    PictureRadioButtonPane* Button(int32_t index) const { return m_buttons[size_t(index)]; }

private:
    int32_t m_method = 0;
    std::array<PictureRadioButtonPane*, 3> m_buttons{};
};

// Stacks the panes downward, each starting one pixel above the previous one's bottom.
void StackButtons(std::span<ItemPane* const> panes);

class DrapescopeTabPane : public TabPane
{
public:
    // The tabs' groups are hidden until a panel is current.
    DrapescopeTabPane(wxControl* item, const TabPaneInfo& tabs);
    void ListenToMessage(int32_t message, void* parameter) override;

private:
    TabPaneInfo m_stored{};
    CDrapescopePanel* m_lastPanel = nullptr;
};

// What the texture tab's image button is made with.
struct DrapescopeTextureSources
{
    SPPlugin* plugin = nullptr;
    CPIVipsFileSharedList* files = nullptr;
    const PSChannelPortsSuite3* suite = nullptr;
    CStDraw* drawer = nullptr;
    uint32_t documentMode = 0;
};

class DrapescopeTextureTabGroup : public GroupPane
{
public:
    enum Item : int32_t {
        kFrame = 58,
        kName = 50,
        kNone = 51,
        kColor = 52,
        kImage = 53,
        kColorSwatch = 54,
        kTextureSwatch = 55,
        kApplyAllButton = 56,
        kScaleSlider = 95,
        kScaleField = 96,
        kScaleLabel = 97,
        kPercent = 98
    };
    DrapescopeTextureTabGroup(BaseADMDialog* dialog, const DrapescopeTextureSources& sources);
    ~DrapescopeTextureTabGroup() override;
    void ListenToMessage(int32_t message, void* parameter) override;

    DrapescopeFillNoneRadioBPane* noneRadio = nullptr;
    DrapescopeFillColorRadioBPane* colorRadio = nullptr;
    DrapescopeFillImageRadioBPane* imageRadio = nullptr;
    DrapescopeFillColorPreviewPane* colorSwatch = nullptr;
    DrapescopeFillImagePreviewPane* textureSwatch = nullptr;
    DrapescopeFillImageSliderPane* scaleSlider = nullptr;
    StaticTextPane* nameText = nullptr;
    EditTextIntValuePane* scaleField = nullptr;
    PushButtonPane* applyAll = nullptr;

private:
    void ShowName(const char* path);
    void ApplyAll();
    std::vector<ItemPane*> m_panes;
    CDrapescopePanel* m_panel = nullptr;
    CPIVipsFileSharedList* m_files;
};

class DrapescopeSettingsTabGroup : public GroupPane
{
public:
    enum Item : int32_t {
        kAll = 60,
        kMask = 61,
        kShadows = 62,
        kBrightness = 63,
        kContrast = 64,
        kLight = 65,
        kBrightnessField = 66,
        kContrastField = 67,
        kLightField = 68,
        kMasksToAllButton = 77,
        kShadowsToAllButton = 78,
        kFrame = 79
    };
    DrapescopeSettingsTabGroup(BaseADMDialog* dialog, std::span<const PSChannelInfo> channels);
    ~DrapescopeSettingsTabGroup() override;
    void ListenToMessage(int32_t message, void* parameter) override;

    DrapescopeMaskPopupPane* mask = nullptr;
    DrapescopeShadowsPopupPane* shadows = nullptr;
    DrapescopeBrightnessSliderPane* brightness = nullptr;
    DrapescopeContrastSliderPane* contrast = nullptr;
    DrapescopeLightSliderPane* light = nullptr;
    std::array<EditTextIntValuePane*, 3> fields{};
    PushButtonPane* masksToAll = nullptr;
    PushButtonPane* shadowsToAll = nullptr;
    CheckBoxPane* all = nullptr;

private:
    void GiveToAll(bool shadowsToo);
    std::vector<ItemPane*> m_panes;
    CDrapescopePanel* m_panel = nullptr;
};
