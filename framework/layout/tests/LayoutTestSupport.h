#pragma once
// Stand-ins shared by the layout item tests: a template of one child parsed, a global
// drawer that records every swatch instead of painting it, and an offscreen with a
// drawer for the texts.

#include "framework/cms/CStDraw.h"
#include "framework/layout/CLayout.h"
#include "framework/layout/CLayoutBody.h"
#include "libs/utilities/gui/NDrawer.h"
#include "libs/utilities/gui/NOffscreen.h"

#include <array>
#include <cstring>
#include <memory>
#include <string>
#include <vector>

#include <gtest/gtest.h>

// A BODY of 40 x 20 points with the one child tag given; its child.
inline CLayoutElement* ParseOneChild(CMemoryController* controller, std::unique_ptr<CLayout>& layout,
                                     const std::string& childTag, const char* baseFolder = nullptr)
{
    layout = std::make_unique<CLayout>(controller, nullptr);
    EXPECT_EQ(layout->ParseTemplate("<BODY WIDTH=\"40\" HEIGHT=\"20\" " + childTag + ">", baseFolder), 0);
    EXPECT_EQ(layout->GetBody()->GetChildCount(), 1) << childTag;
    return layout->GetBody()->GetChildCount() == 1 ? layout->GetBody()->GetChild(0) : nullptr;
}

struct DrawnSwatch
{
    std::array<uint8_t, 4> color;
    int16_t type;
    Rect16 rect;
    std::string profile;
};

class CapturingDraw : public CStDraw
{
public:
    CapturingDraw() : CStDraw(true) {}
    void DrawColor(const uint8_t color[4], int16_t type, const Rect16& rect, cairo_t*,
                   const char* profile) override
    {
        DrawnSwatch s{};
        std::memcpy(s.color.data(), color, 4);
        s.type = type;
        s.rect = rect;
        s.profile = profile ? profile : "";
        swatches.push_back(s);
    }

    std::vector<DrawnSwatch> swatches;
};

// An offscreen with its drawer for as long as the object lives.
class TestCanvas
{
public:
    TestCanvas(int32_t width = 200, int32_t height = 100)
        : m_offscreen(std::make_unique<NOffscreen>(width, height))
    {
        m_drawer = m_offscreen->GetDrawer();
    }
    ~TestCanvas() { m_offscreen->ReleaseDrawer(m_drawer); }
    NDrawer* Drawer() const { return m_drawer; }
    NOffscreen* Offscreen() const { return m_offscreen.get(); }

private:
    std::unique_ptr<NOffscreen> m_offscreen;
    NDrawer* m_drawer = nullptr;
};

inline bool operator==(const Rect16& a, const Rect16& b)
{
    return a.top == b.top && a.left == b.left && a.bottom == b.bottom && a.right == b.right;
}
