#pragma once
// A vertical scroller around one pane whose content may be taller than the place it is
// given: the scroller keeps the content's height and the scroll position (0 shows the
// content's top), shows its scroll bar along the right edge only while the content does
// not fit (the content then gets the place less the bar's width), follows the bar and the
// mouse wheel over its place, and tells the content where it is visible and how far it
// is scrolled after every change. The content decides how it lays itself out for a
// position (it may snap it to its own rows).
//
// The scroller owns its bar's pane (and so the bar's item), never the content.

#include "framework/panes/ItemPane.h"

#include <cstdint>
#include <memory>

class ScrollBarVPane;
class wxControl;
class wxMouseEvent;
class wxWindow;

class ScrollerPane : public ItemPane
{
public:
    // What the scroller scrolls.
    class Content
    {
    public:
        virtual ~Content() = default;
        // The height the content needs to be shown whole.
        virtual int32_t GetScrolledHeight() = 0;
        // The content placed in its visible rectangle, scrolled down by the position.
        virtual void ScrollContentTo(const PaneRect& visible, int32_t position) = 0;
    };

    // The bar is a vertical scroll-bar item; the step is what one wheel notch or one click
    // on the bar's arrows scrolls.
    ScrollerPane(wxControl* bar, ItemPane* pane, Content* content, int32_t step);
    ~ScrollerPane() override;

    // Scrolls by the amount (positive shows content further down), held within the
    // content: the amount it did scroll.
    virtual int32_t ScrollBy(int32_t amount);
    virtual void ScrollTo(int32_t position);
    // The content's height read again, the position held within it, the bar and the
    // content placed anew.
    virtual void Refresh();
    // The rectangle the content is shown in: the scroller's place less the bar's width
    // while the bar shows.
    PaneRect GetInnerBounds() const;
    int32_t GetPosition() const { return m_position; }
    int32_t GetContentHeight() const { return m_contentHeight; }
    // The largest position: how much taller the content is than the place (0 when it
    // fits).
    int32_t GetMaximumPosition() const;
    bool IsBarShown() const { return m_barShown; }
    int32_t GetBarWidth() const { return m_barWidth; }
    // A wheel turn of the rotation (in the toolkit's units of the delta per notch).
    virtual void Wheel(int32_t rotation, int32_t delta);
    // Wheel events over the scroller's place, on the window or on any of its items (whose
    // own handlers would swallow them), scroll it while the content does not fit; others
    // pass on.
    void TakeWheelFrom(wxWindow* window);

    ItemPane* Clone() override { return nullptr; }
    void GetBounds(PaneRect& bounds) override;
    // Asks the content, less the bar's width while the bar shows.
    void FitWidth(int32_t& width, int32_t& height, int32_t availableWidth, int32_t availableHeight) override;
    void MoveBy(int32_t dh, int32_t dv) override;
    void ResizeBy(int32_t dw, int32_t dh) override;
    void MoveTo(int32_t h, int32_t v) override;
    void SizeTo(int32_t width, int32_t height) override;
    void Show(bool show) override;
    void Hide() override;
    bool IsVisible() override;

    // The bar's value message scrolls; 18101 and 18102 move and resize.
    void ListenToMessage(int32_t message, void* parameter) override;

private:
    void SetPlace(const PaneRect& place);
    void Place();
    // Whether the wheel event was the scroller's (and is used up).
    bool TakeWheel(wxMouseEvent& event);
    class WheelFilter;

    std::unique_ptr<ScrollBarVPane> m_bar;
    ItemPane* m_pane;
    Content* m_content;
    int32_t m_step;
    int32_t m_barWidth = 16;
    PaneRect m_place{};
    int32_t m_position = 0;
    int32_t m_contentHeight = 0;
    bool m_barShown = false;
    bool m_visible = true;
    wxWindow* m_wheelWindow = nullptr;
    std::unique_ptr<WheelFilter> m_wheelFilter;
};
