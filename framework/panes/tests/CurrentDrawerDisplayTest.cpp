// The pixel display of the previews hands each block to the current drawer with the profile
// its numbers are in, as the preview passed it along: a block whose chain names a profile is
// converted from it, one without a usable name is shown as its numbers stand.
#include "framework/panes/CurrentDrawerDisplay.h"
#include "framework/cms/CStDraw.h"
#include "libs/geometric/TImageRect.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <string>
#include <vector>

namespace {

// Keeps what each image rectangle was drawn with.
class RecordingDrawer : public CStDraw
{
public:
    RecordingDrawer() : CStDraw(true) {}
    void DrawImageRect(TImageRect* pixels, int16_t imageMode, int32_t column, int32_t row, cairo_t*,
                       const char* profile) override
    {
        ++draws;
        hadPixels = pixels != nullptr;
        mode = imageMode;
        left = column;
        top = row;
        named = profile != nullptr;
        name = profile ? profile : "";
    }

    int draws = 0;
    bool hadPixels = false;
    int16_t mode = -1;
    int32_t left = -1, top = -1;
    bool named = false;
    std::string name;
};

TEST(CurrentDrawerDisplay, HandsTheDrawerTheProfileTheBlockIsIn)
{
    // Exactly a name field's bytes, none of them the terminator: no name, and nothing past
    // the field is read.
    const std::vector<char> unterminated(256, 'a');
    std::vector<char> longest(256, 'b');
    longest.back() = '\0';
    struct Case
    {
        const char* what;
        const void* extra;
        bool named;
        std::string name;
    };
    const Case cases[] = {
        {"a profile", "ProPhoto RGB", true, "ProPhoto RGB"},
        {"the longest name", longest.data(), true, std::string(255, 'b')},
        {"none", nullptr, false, ""},
        {"an empty name", "", false, ""},
        {"no terminator within a name's length", unterminated.data(), false, ""},
    };
    uint8_t pixels[3] = {10, 200, 30};
    TImageRect block{};
    block.Bounds = VRect{0, 0, 1, 1};
    block.LastChannel = 2;
    block.Data = pixels;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        RecordingDrawer drawer;
        CurrentDrawerDisplay::Shared().DisplayPixels(block, 3, 7, 9, nullptr, const_cast<void*>(c.extra));
        ASSERT_EQ(drawer.draws, 1);
        EXPECT_TRUE(drawer.hadPixels);
        EXPECT_EQ(drawer.mode, 3);
        EXPECT_EQ(drawer.left, 7);
        EXPECT_EQ(drawer.top, 9);
        EXPECT_EQ(drawer.named, c.named);
        EXPECT_EQ(drawer.name, c.name);
    }
}

} // namespace
