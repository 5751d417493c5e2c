#pragma once
// The preview group of the colorations window: the document preview with its rulers, bars
// and zoom popup (PreviewGroup2), and around it the channels of the coloration shown, the
// title with its colour profile (and the proofing profile while proofing is on), the
// options button and a folding triangle. The channels show as a column of small chips at
// the preview's right (the list, at first) or as a strip of the window's channel layout
// above the preview, with a scroll bar when the strip is wider than the view; the triangle
// switches between the two (its states 0 and 3, sent as 17501).
//
// Heard: 17116 the coloration shown (or none), 17123 a coloration whose profiles changed,
// 17124 the window's new channel layout (it gets the padlock badge), 17318 a channel
// changed, 17448 whether the channel settings may be edited, 17501 the triangle; every
// other message goes to the members that listen, except the channel view and the options
// button, which hear their senders for themselves. The group owns every pane it makes, the
// chip layout and its own copy of the window's channel layout (the badge goes on the copy).

#include "framework/layout/CLayout.h"
#include "framework/panes/PreviewGroup.h"

#include <array>
#include <cairo.h>
#include <cstdint>
#include <functional>
#include <memory>
#include <string>

class CLayoutFillFromNColoration;
class CMemoryController;
class ColorationViewContainerPane;
class ColorationsPreviewOptionsPane;
class DisclosureTrianglePane;
class EditLayoutColor;
class NColoration;
class NColorationCommonMarked;
class ScrollBarHPane;
class StaticTextPane;
struct SPPlugin;

// The dialog items of the group's own panes, beside those of the preview.
struct ColorationPreviewItems
{
    PreviewItems preview{};
    ZoomPopupRecord zoomPopup{};
    wxControl* channels = nullptr;
    wxControl* channelScrollBar = nullptr;
    wxControl* caption = nullptr;
    wxControl* options = nullptr;
    wxControl* triangle = nullptr;
    // The triangle's first state: 3 shows the list, 0 the strip.
    int32_t triangleState = 3;
};

// Where the channel view, its scroll bar and the preview go in the group's area (the
// part above its toolbar row), all pixels.
struct ChannelAreaInput
{
    PaneRect area{};
    bool listMode = true;
    bool hasColoration = false;
    int32_t channels = 0;
    // The chip row of the list and the channel cell of the strip (its header included).
    int32_t chipWidth = 0, chipHeight = 0;
    int32_t cellWidth = 0, cellHeight = 0;
    int32_t scrollBarHeight = 16;
};
struct ChannelAreaPlan
{
    PaneRect view{};
    bool scrollShown = false;
    PaneRect scrollBar{};
    int32_t scrollMaximum = 0, scrollPage = 0, scrollStep = 0;
    PaneRect preview{};
    int32_t rows = 0, columns = 0;
};
// List: a column N x (h + 1) + 1 high (no higher than the area) of one cell w + 2 wide
// at the area's right, the preview left of it. Strip: a row h + 1 high across the area's
// top, with the scroll bar under it when (w + 1) x N + 1 is wider than the area, the
// preview below. No coloration: no view, the preview takes the area.
ChannelAreaPlan PlanChannelArea(const ChannelAreaInput& in);

// An offered extent cut to a non-zero maximum; below 480 it becomes 0.
int32_t AdjustPreviewExtent(int32_t extent, int32_t maximum);

// The title of the profile names: the first alone, or "first / second" with the longer
// of the two shortened (whole characters, ending in "...") until the whole fits.
std::string ProfileTitleText(const std::string& first, const std::string* second,
                             const std::function<bool(const std::string&)>& fits);

class ColorationPreviewGroup : public PreviewGroup2
{
public:
    static constexpr int32_t kMinimumExtent = 480, kProfileTextMinWidth = 250;
    enum Message : int32_t {
        kCurrentColoration = 17116,
        kColorationChanged = 17123,
        kChannelLayout = 17124,
        kChannelChanged = 17318,
        kSettingsEditable = 17448,
        kTriangle = 17501,
    };

    // The editor of the channel cells is made by the window (it measures with the
    // plug-in's instrument) and owned by the group from here on. The context is the
    // channel view's (the repeat's width and height first).
    ColorationPreviewGroup(BaseADMDialog* dialog, const ColorationPreviewItems& items,
                           const PreviewArguments& preview, CMemoryController* controller, SPPlugin* plugin,
                           CLayout* channelLayout, std::unique_ptr<EditLayoutColor> editor,
                           const std::array<int32_t, 5>& context);
    ~ColorationPreviewGroup() override;

    virtual void AdjustExtent(int32_t& extent, int32_t maximum);
    virtual int32_t MinimumExtent() { return kMinimumExtent; }
    virtual void ShowProfiles(NColoration* coloration);
    virtual void ShowStrip();
    virtual void ShowList();
    virtual bool IsListMode() const { return m_listMode != 0; }
    virtual void RefreshBadge();
    virtual void AddPadlockBadge();
    virtual void Relayout();

    ItemPane* Clone() override { return nullptr; }
    void GetBounds(PaneRect& bounds) override;
    void MoveBy(int32_t dh, int32_t dv) override;
    void ResizeBy(int32_t dw, int32_t dh) override;
    // The splitter asks how wide the group will be: AdjustExtent of the width.
    void FitWidth(int32_t& width, int32_t& height, int32_t maximumWidth, int32_t maximumHeight) override;
    void Show(bool show) override;
    void Hide() override;
    bool IsVisible() override { return m_visible; }
    void ListenToMessage(int32_t message, void* parameter) override;

    NColoration* Current() const { return m_current; }
    CLayout& ChipLayout() { return m_chipLayout; }
    CLayout* ChannelLayout() const { return m_channelLayout; }
    ColorationViewContainerPane* ChannelView() const { return m_channelView; }
    ScrollBarHPane* ChannelScrollBar() const { return m_channelScrollBar; }
    EditLayoutColor* ChannelEditor() const { return m_editor.get(); }
    StaticTextPane* ProfileText() const { return m_profileText; }
    ColorationsPreviewOptionsPane* OptionsButton() const { return m_optionsButton; }
    DisclosureTrianglePane* Triangle() const { return m_triangle; }
    const char* PadlockName() const { return m_padlockName; }
    cairo_surface_t* Padlock() const { return m_padlock; }
    const ChannelAreaPlan& Plan() const { return m_plan; }
    // The text the title shows.
    const std::string& ProfileTitle() const { return m_profileTitle; }

private:
    // The preview's members, without the group's own panes.
    void MovePreviewBy(int32_t dh, int32_t dv);
    PaneRect PreviewMembersBounds();
    void PlacePreviewIn(const PaneRect& where);
    PaneRect ToolbarArea() const;
    void PlaceToolbar();
    void TakeChannelLayout(const CLayout* layout, double scale);

    CLayout m_chipLayout;
    std::unique_ptr<CLayout> m_ownChannelLayout;
    CLayout* m_channelLayout = nullptr;
    NColoration* m_current = nullptr;
    int32_t m_listMode = 1;
    std::array<int32_t, 2> m_sizeRemainder{};
    SPPlugin* m_plugin = nullptr;
    const char* m_padlockName = nullptr;
    cairo_surface_t* m_padlock = nullptr;
    std::unique_ptr<NColorationCommonMarked> m_marked;
    std::unique_ptr<CLayoutFillFromNColoration> m_filler;
    ColorationViewContainerPane* m_channelView = nullptr;
    ScrollBarHPane* m_channelScrollBar = nullptr;
    std::unique_ptr<EditLayoutColor> m_editor;
    StaticTextPane* m_profileText = nullptr;
    ColorationsPreviewOptionsPane* m_optionsButton = nullptr;
    DisclosureTrianglePane* m_triangle = nullptr;
    PaneRect m_area{};
    int32_t m_toolbarHeight = 0;
    bool m_visible = true;
    ChannelAreaPlan m_plan;
    std::string m_profileTitle;
};
