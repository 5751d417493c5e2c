// The rectangle and card-selector components over a preview, driven through the dialog
// manager's tracker with scripted events: the cursor of each zone, drags that move and
// resize the rectangle (an edge crossing its opposite, the limits, a step under one
// document pixel, a long drag at the smallest zoom), the messages they answer and the
// lines they draw; the selector's clicks, its re-click and its busy guard.
#include "framework/host/module/ADMSuiteObjects.h"
#include "framework/host/module/GlobalDataController.h"
#include "framework/host/preview/CPIPreviewComponentCTNR.h"
#include "framework/host/preview/CPIPreviewPane.h"
#include "framework/host/preview/tests/PreviewTestWindow.h"
#include "framework/host/preview/tests/ScriptedTracker.h"
#include "libs/adm/ADMRecords.h"
#include "libs/utilities/gui/NDrawer.h"
#include "libs/utilities/gui/NOffscreen.h"
#include "platform/host/suites/HostSuites.h"
#include "plugins/colorations/cards/CCard.h"
#include "plugins/colorations/core/CPICardSelectorComponent.h"
#include "plugins/colorations/core/CPILayerCard.h"
#include "plugins/colorations/core/CPIRectComponent.h"
#include "plugins/colorations/core/CardCalls.h"

#include <gtest/gtest.h>
#include <wx/frame.h>
#include <wx/stattext.h>

#include <cstring>
#include <string>
#include <vector>

namespace {

using tvrk::previewtest::TrackerEvent;

using tvrk::previewtest::PreviewWindow;

// The card layer as host layer: records the view refreshes it is asked for.
class RecordingCardLayer : public CPILayerCard
{
public:
    explicit RecordingCardLayer(CNewDataController* controller)
        : CPILayerCard(tvrk::host::suites::GetChannelPortsSuite(), controller)
    {
    }
    void BroadcastViewChanged(int32_t id, bool flag) override { refreshes.push_back({id, flag}); }
    struct Refresh
    {
        int32_t id;
        bool flag;
    };
    std::vector<Refresh> refreshes;
};

// A card with one element, 10 x 20 view pixels at (10, 10), 10 x 20 document pixels too.
class OneElementCard : public CardCalls
{
public:
    void ViewAdded(CListener*, int32_t) override {}
    void ViewRemoved(int32_t) override {}
    void ViewReset(int32_t) override {}
    void ViewRefreshed(int32_t, bool) override {}
    void Notify(int32_t, int32_t, int32_t) override {}
    int16_t DrawCard(const VRect&, const TImageRect&, int32_t, int32_t, double, const char*, int32_t, int32_t,
                     uint8_t) override
    {
        return 0;
    }
    void* ElementAt(int32_t h, int32_t v) override
    {
        return h >= 10 && h < 30 && v >= 10 && v < 20 ? &element : nullptr;
    }
    bool ElementBounds(const void* e, VRect& bounds) override
    {
        if (e != &element)
            return false;
        bounds = VRect{10, 10, 20, 30};
        return true;
    }
    int element = 0;
};

class Recorder : public CListener
{
public:
    Recorder() : CListener(GetGlobalDataController()) {}
    void ListenToMessage(int32_t message, void* parameter) override
    {
        Heard h{message, parameter, {}};
        if (message == 18267 || message == 17750)
            h.rect = *static_cast<const VRect*>(parameter);
        heard.push_back(h);
    }
    struct Heard
    {
        int32_t message;
        void* parameter;
        VRect rect;
    };
    std::vector<Heard> heard;
};

std::string Text(const TrackerRect& r)
{
    return std::to_string(r.top) + "," + std::to_string(r.left) + "," + std::to_string(r.bottom) + "," +
           std::to_string(r.right);
}

std::string Text(const VRect& r)
{
    return Text(TrackerRect{r.top, r.left, r.bottom, r.right});
}

constexpr TrackerRect kWide{-1000000000, -1000000000, 1000000000, 1000000000};

class RectComponentTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        m_container.SetPreviewPane(&m_window.pane);
        m_container.AddComponent(&m_rect, true, true);
        m_rect.AddListener(&m_recorder);
        m_rect.SetStage(&m_layer);
    }
    bool Send(int32_t h, int32_t v, int32_t action, double zoom = 1.0, uint32_t modifiers = 0)
    {
        TrackerEvent e(h, v, action, modifiers);
        m_cursor = 0;
        m_continue = 0;
        return m_rect.Track(m_scroll, zoom, 3, m_continue, m_cursor, &e.tracker, nullptr, nullptr);
    }
    void Drag(int32_t h0, int32_t v0, int32_t h1, int32_t v1, double zoom = 1.0)
    {
        Send(h0, v0, kADMButtonDownAction, zoom);
        Send(h1, v1, kADMMouseMovedDownAction, zoom);
        Send(h1, v1, kADMButtonUpAction, zoom);
    }

    PreviewWindow m_window;
    CNewDataController m_controller;
    CPIPreviewComponentCTNR m_container{&m_controller};
    RecordingCardLayer m_layer{&m_controller};
    // Rows 100..200, columns 100..300.
    CPIRectComponent m_rect{TrackerRect{100, 100, 200, 300}, kWide, 1.0};
    Recorder m_recorder;
    VPoint m_scroll{0, 0};
    uint8_t m_continue = 0;
    uint8_t m_cursor = 0;
};

TEST_F(RectComponentTest, CursorShowsWhatADragDoes)
{
    const struct
    {
        int32_t h, v;
        const char* cursor;
    } cases[] = {
        {200, 150, "Cursor_Offset"},     {100, 150, "Cursor_Scale_LR"},   {300, 150, "Cursor_Scale_LR"},
        {200, 100, "Cursor_Scale_TB"},   {200, 200, "Cursor_Scale_TB"},   {100, 100, "Cursor_Scale_TLBR"},
        {300, 200, "Cursor_Scale_TLBR"}, {300, 100, "Cursor_Scale_TRBL"}, {100, 200, "Cursor_Scale_TRBL"},
    };
    for (const auto& c : cases) {
        EXPECT_FALSE(Send(c.h, c.v, kADMMouseMoveAction));
        EXPECT_EQ(m_continue, 1);
        EXPECT_EQ(m_cursor, 1) << c.h << "," << c.v;
        EXPECT_EQ(m_window.Cursor(), c.cursor) << c.h << "," << c.v;
    }
    // Far away no cursor is set; the scroll origin is added to the pointer.
    EXPECT_FALSE(Send(20, 20, kADMMouseMoveAction));
    EXPECT_EQ(m_cursor, 0);
    m_scroll = VPoint{80, 80};
    Send(20, 20, kADMMouseMoveAction);
    EXPECT_EQ(m_window.Cursor(), "Cursor_Scale_TLBR");
    EXPECT_TRUE(m_recorder.heard.empty());
}

TEST_F(RectComponentTest, DragsMoveResizeAndCrossOver)
{
    const struct
    {
        int32_t h0, v0, h1, v1;
        double zoom;
        const char* rect;
    } cases[] = {
        {200, 150, 210, 145, 1.0, "95,110,195,310"},  // move
        {100, 150, 150, 150, 1.0, "100,150,200,300"}, // left edge in
        {100, 150, 350, 190, 1.0, "100,300,200,350"}, // left edge past the right: swapped
        {200, 200, 200, 40, 1.0, "40,100,100,300"},   // bottom edge past the top
        {300, 200, 60, 20, 1.0, "20,60,100,100"},     // bottom-right corner past both
        {400, 300, 404, 306, 2.0, "103,102,203,302"}, // zoom 2: half the view distance
    };
    for (const auto& c : cases) {
        m_rect.SetRect(TrackerRect{100, 100, 200, 300});
        m_recorder.heard.clear();
        Drag(c.h0, c.v0, c.h1, c.v1, c.zoom);
        EXPECT_EQ(Text(m_rect.GetRect()), c.rect) << c.h1 << "," << c.v1;
        ASSERT_EQ(m_recorder.heard.size(), 1u);
        EXPECT_EQ(m_recorder.heard[0].message, 18267);
        EXPECT_EQ(Text(m_recorder.heard[0].rect), c.rect);
        EXPECT_FALSE(m_rect.IsDragging());
        EXPECT_EQ(m_rect.GetZone(), 0);
    }
    ASSERT_FALSE(m_layer.refreshes.empty());
    EXPECT_EQ(m_layer.refreshes.back().id, 3);
    EXPECT_FALSE(m_layer.refreshes.back().flag);
}

TEST_F(RectComponentTest, LimitsHoldAndSmallStepsSayNothing)
{
    m_rect.SetLimits(TrackerRect{50, 50, 250, 350});
    Drag(200, 150, 0, 0);
    EXPECT_EQ(Text(m_rect.GetRect()), "50,50,150,250");
    Drag(250, 100, 1000, 100);
    EXPECT_EQ(Text(m_rect.GetRect()), "50,50,150,350");

    // At zoom 4 a step of one view pixel is under one document pixel.
    m_rect.SetLimits(kWide);
    m_rect.SetRect(TrackerRect{100, 100, 200, 300});
    m_recorder.heard.clear();
    Drag(800, 600, 801, 601, 4.0);
    EXPECT_EQ(Text(m_rect.GetRect()), "100,100,200,300");
    EXPECT_TRUE(m_recorder.heard.empty());

    // The space bar held leaves every event alone.
    EXPECT_FALSE(Send(200, 150, kADMButtonDownAction, 1.0, kADMSpaceKeyModifier));
    EXPECT_FALSE(m_rect.IsDragging());
    EXPECT_EQ(m_cursor, 0);
}

TEST_F(RectComponentTest, DragAtTheSmallestZoomCoversMoreThan16Bits)
{
    // At zoom 0.002 one view pixel is 500 document pixels: 100 view pixels are 50000.
    m_rect.SetRect(TrackerRect{0, 0, 500000, 500000});
    Drag(500, 500, 600, 400, 0.002);
    EXPECT_EQ(Text(m_rect.GetRect()), "-50000,50000,450000,550000");
    // The right edge dragged across the left one by 300000.
    m_rect.SetRect(TrackerRect{0, 0, 500000, 100000});
    Drag(200, 500, -400, 500, 0.002);
    EXPECT_EQ(Text(m_rect.GetRect()), "0,-200000,500000,0");
}

TEST_F(RectComponentTest, MessagesChangeTheRectangleAndRefreshTheViews)
{
    VRect rect{10, 20, 30, 60};
    m_rect.ListenToMessage(18268, &rect);
    EXPECT_EQ(Text(m_rect.GetRect()), "10,20,30,60");
    ASSERT_EQ(m_layer.refreshes.size(), 1u);
    EXPECT_EQ(m_layer.refreshes[0].id, -1);
    EXPECT_TRUE(m_layer.refreshes[0].flag);
    VPoint to{5, 7};
    m_rect.ListenToMessage(18269, &to);
    EXPECT_EQ(Text(m_rect.GetRect()), "5,7,25,47");
    VPoint by{-5, 3};
    m_rect.ListenToMessage(18270, &by);
    EXPECT_EQ(Text(m_rect.GetRect()), "0,10,20,50");
    VPoint size{100, 200};
    m_rect.ListenToMessage(18271, &size);
    EXPECT_EQ(Text(m_rect.GetRect()), "0,10,100,210");
    double scale = 2.5;
    m_rect.ListenToMessage(18272, &scale);
    EXPECT_EQ(m_rect.GetScale(), 2.5);
    _t_ADMRGBColor color{1, 2, 3};
    m_rect.ListenToMessage(18042, &color);
    EXPECT_EQ(m_rect.GetColor(), (NRGBColor{1, 2, 3}));
    ASSERT_EQ(m_layer.refreshes.size(), 6u);
    EXPECT_FALSE(m_layer.refreshes[5].flag);

    EXPECT_TRUE(m_container.IsComponentEnabled(&m_rect));
    m_rect.ListenToMessage(18052, nullptr);
    EXPECT_FALSE(m_container.IsComponentEnabled(&m_rect));
    m_rect.ListenToMessage(18052, nullptr);
    EXPECT_TRUE(m_container.IsComponentEnabled(&m_rect));

    // The main window's codes: the broadcast and the answered codes both move.
    for (int32_t i = 0; i < 6; ++i)
        m_rect.ReplaceMessage(18267 + i, 17750 + i);
    VRect other{1, 2, 3, 4};
    m_rect.ListenToMessage(18268, &other);
    EXPECT_EQ(Text(m_rect.GetRect()), "0,10,100,210");
    m_rect.ListenToMessage(17751, &other);
    EXPECT_EQ(Text(m_rect.GetRect()), "1,2,3,4");
    m_rect.SetRect(TrackerRect{100, 100, 200, 300});
    Drag(200, 150, 201, 150);
    ASSERT_EQ(m_recorder.heard.size(), 1u);
    EXPECT_EQ(m_recorder.heard[0].message, 17750);
}

TEST(RectComponentDraw, FourLinesAcrossTheVisibleArea)
{
    NOffscreen offscreen(200, 100);
    std::memset(offscreen.LockPixels(), 0, size_t(offscreen.GetRowBytes()) * 100);
    offscreen.UnlockPixels();
    CPIRectComponent rect(TrackerRect{10, 20, 30, 60}, kWide, 1.0);
    rect.SetColor(NRGBColor{0xFFFF, 0, 0});
    NDrawer* drawer = offscreen.GetDrawer();
    // Zoom 2 puts the sides at rows 20 and 60, columns 40 and 120; the view starts at (5, 8).
    EXPECT_EQ(rect.Draw(VRect{5, 8, 105, 208}, 2.0, 0, drawer, nullptr, nullptr), 0);
    offscreen.ReleaseDrawer(drawer);
    const uint8_t* p = offscreen.LockPixels();
    const auto red = [&](int32_t x, int32_t y) {
        return p[size_t(y) * size_t(offscreen.GetRowBytes()) + size_t(x) * 4 + 2] > 128;
    };
    std::vector<int32_t> columns, rows;
    for (int32_t x = 0; x < 200; ++x)
        if (red(x, 40))
            columns.push_back(x);
    for (int32_t y = 0; y < 100; ++y)
        if (red(70, y))
            rows.push_back(y);
    EXPECT_EQ(columns, (std::vector<int32_t>{32, 112}));
    EXPECT_EQ(rows, (std::vector<int32_t>{15, 55}));
    EXPECT_TRUE(red(32, 0) && red(32, 99) && red(0, 15) && red(199, 55));
    offscreen.UnlockPixels();
}

class CardSelectorTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        m_container.SetPreviewPane(&m_window.pane);
        m_container.AddComponent(&m_selector, true, true);
        m_selector.AddListener(&m_recorder);
        m_selector.SetStage(&m_layer);
        m_layer.ListenToMessage(card_messages::kSetCard, &m_card);
    }
    bool Click(int32_t h, int32_t v, int32_t action = kADMButtonDownAction, uint32_t modifiers = 0)
    {
        TrackerEvent e(h, v, action, modifiers);
        uint8_t continueFlag = 0, cursorFlag = 1;
        const bool handled =
            m_selector.Track(VPoint{0, 0}, 1.0, 2, continueFlag, cursorFlag, &e.tracker, nullptr, nullptr);
        EXPECT_EQ(continueFlag, 1);
        EXPECT_EQ(cursorFlag, 0);
        return handled;
    }
    std::vector<int32_t> Messages() const
    {
        std::vector<int32_t> out;
        for (const auto& h : m_recorder.heard)
            out.push_back(h.message);
        return out;
    }

    PreviewWindow m_window;
    CNewDataController m_controller;
    CPIPreviewComponentCTNR m_container{&m_controller};
    RecordingCardLayer m_layer{&m_controller};
    OneElementCard m_card;
    CPICardSelectorComponent m_selector;
    Recorder m_recorder;
};

TEST_F(CardSelectorTest, ClicksSelectDeselectAndReport)
{
    // Empty card, nothing selected: nothing to say.
    EXPECT_TRUE(Click(100, 50));
    EXPECT_TRUE(m_recorder.heard.empty());

    EXPECT_TRUE(Click(15, 12));
    EXPECT_EQ(m_selector.GetSelection(), &m_card.element);
    EXPECT_EQ(Text(m_selector.GetRect()), "10,10,20,30");
    ASSERT_EQ(m_layer.refreshes.size(), 1u);
    EXPECT_EQ(m_layer.refreshes[0].id, 2);

    // The selected element clicked again: told again, not drawn again.
    EXPECT_TRUE(Click(16, 12));
    EXPECT_EQ(m_layer.refreshes.size(), 1u);

    Click(16, 12, kADMButtonDownAction, CPICardSelectorComponent::kDoubleClick);
    Click(16, 12, kADMRightButtonUpAction);
    // A move over the element says nothing.
    Click(16, 12, kADMMouseMoveAction);
    // Empty card with a selection: deselect, with no element.
    Click(100, 50);
    EXPECT_EQ(m_selector.GetSelection(), nullptr);
    EXPECT_EQ(Messages(), (std::vector<int32_t>{18256, 18256, 18258, 18259, 18257}));
    EXPECT_EQ(m_recorder.heard[0].parameter, &m_card.element);
    EXPECT_EQ(m_recorder.heard.back().parameter, nullptr);
    EXPECT_EQ(m_layer.refreshes.size(), 2u);
}

TEST_F(CardSelectorTest, BusyAndSpaceBarLeaveTheEventAlone)
{
    m_selector.SetBusyForTest(true);
    EXPECT_FALSE(Click(15, 12));
    m_selector.SetBusyForTest(false);
    EXPECT_FALSE(Click(15, 12, kADMButtonDownAction, kADMSpaceKeyModifier));
    EXPECT_FALSE(m_selector.IsBusy());
    EXPECT_TRUE(m_recorder.heard.empty());
    EXPECT_EQ(m_selector.GetSelection(), nullptr);
}

TEST_F(CardSelectorTest, ToldToSelectItShowsAndPassesItOn)
{
    m_selector.ListenToMessage(18256, &m_card.element);
    EXPECT_EQ(m_selector.GetShown(), &m_card.element);
    EXPECT_EQ(m_selector.GetSelection(), nullptr);
    m_selector.ListenToMessage(18257, &m_card.element);
    EXPECT_EQ(m_selector.GetShown(), nullptr);
    EXPECT_EQ(Messages(), (std::vector<int32_t>{18256, 18257}));
    EXPECT_EQ(m_recorder.heard[1].parameter, nullptr);
    // The rectangle's own codes still work.
    VRect rect{1, 2, 3, 4};
    m_selector.ListenToMessage(18268, &rect);
    EXPECT_EQ(Text(m_selector.GetRect()), "1,2,3,4");
}

TEST_F(CardSelectorTest, ARealCardIsHitStrictlyInsideItsItems)
{
    CCard card(&m_controller, nullptr);
    ASSERT_EQ(card.LoadTemplateText("<FILTER TOP=\"10\" LEFT=\"10\" WIDTH=\"20\" HEIGHT=\"10\">"
                                    "<FILTER TOP=\"10\" LEFT=\"30\" WIDTH=\"20\" HEIGHT=\"10\">"),
              0);
    m_layer.ListenToMessage(card_messages::kSetCard, static_cast<CardCalls*>(&card));
    const CLayoutElement* left = card.GetFilterItems()[0].get();
    const CLayoutElement* right = card.GetFilterItems()[1].get();
    struct Case
    {
        int32_t h, v;
        const CLayoutElement* selected;
        const char* rect;
    };
    const Case cases[] = {{10, 15, nullptr, ""},          {15, 10, nullptr, ""},
                          {11, 11, left, "10,10,20,30"},  {30, 15, nullptr, ""},
                          {31, 15, right, "10,30,20,50"}, {49, 19, right, "10,30,20,50"},
                          {50, 15, nullptr, ""}};
    for (const Case& c : cases) {
        SCOPED_TRACE(std::to_string(c.h) + "," + std::to_string(c.v));
        EXPECT_TRUE(Click(c.h, c.v));
        EXPECT_EQ(m_selector.GetSelection(), static_cast<const void*>(c.selected));
        if (c.selected != nullptr) {
            EXPECT_EQ(Text(m_selector.GetRect()), c.rect);
        }
    }
    m_layer.ListenToMessage(card_messages::kSetCard, &m_card); // the card goes before the layer
}

} // namespace
