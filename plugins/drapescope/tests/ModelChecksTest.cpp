// The stored model against the document as it is now: channel references found again,
// the resolution and size checks with the answers the two alerts can give, the pixel
// and unit arithmetic, and the simulation document's name.

#include "libs/geometric/CDrapescopeData.h"
#include "libs/geometric/CDrapescopePanel.h"
#include "libs/utilities/CNewDataController.h"
#include "plugins/drapescope/DrapescopeChecks.h"

#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

namespace {

// A panel's two channel references, each a name with an index. The table uses it for the stored
// state as well as the expected one.
struct Refs
{
    std::string maskName;
    int16_t maskIndex;
    std::string shadowsName;
    int16_t shadowsIndex;
};

// Both names are copied through zeroed 64-byte buffers and returned with their indices, so one
// call gives everything a table row compares.
Refs Read(const CDrapescopePanel& panel)
{
    char mask[64] = {}, shadows[64] = {};
    panel.GetMaskName(mask, sizeof mask);
    panel.GetShadowsName(shadows, sizeof shadows);
    return {mask, panel.GetMaskIndex(), shadows, panel.GetShadowsIndex()};
}

TEST(ResolvePanelChannelRefs, Table)
{
    // Document order: the composite channels, then the alpha channels.
    const std::vector<std::string> channels = {"Red", "Green", "Blue",
                                               "\xEF\xBB\xBF"
                                               "Collar",
                                               "Folds"};
    // Indices count from 0 over the whole list, so "Collar" is 3 and "Folds" is 4. The byte order
    // mark before "Collar" neither blocks the match nor reaches the resolved name. Its literal is
    // split because the C would otherwise extend the hex escape.
    struct Case
    {
        const char* what;
        Refs stored;
        Refs resolved;
    };
    // A matching name beats the stored index, which serves only when the name is not found. The
    // reserved shadows names beat it too: "ShadowsImage" stored with 4 resolves to -1 although
    // channel 4 exists. When neither name nor index finds a channel, a mask becomes empty with -1,
    // and shadows become the image for -1 and none for -2 or 12.
    const Case cases[] = {
        {"found by name: the index follows the channel",
         {"Folds", 1, "Collar", 0},
         {"Folds", 4, "Collar", 3}},
        {"renamed mask kept by index", {"Sleeve", 3, "ShadowsNone", 7}, {"Collar", 3, "ShadowsNone", -2}},
        {"mask gone", {"Sleeve", 9, "ShadowsImage", 4}, {"", -1, "ShadowsImage", -1}},
        {"no mask", {"", -1, "Folds", 0}, {"", -1, "Folds", 4}},
        {"stored shadows -1 gives the image", {"", -1, "Creases", -1}, {"", -1, "ShadowsImage", -1}},
        {"unknown shadows with -2 gives none", {"", -1, "Creases", -2}, {"", -1, "ShadowsNone", -2}},
        {"renamed shadows kept by index", {"", -1, "Creases", 4}, {"", -1, "Folds", 4}},
        {"shadows past the channels", {"", -1, "Creases", 12}, {"", -1, "ShadowsNone", -2}},
    };
    CNewDataController controller;
    for (const Case& c : cases) {
        CDrapescopeData model(&controller, 10, 10, 72.0);
        CDrapescopePanel* panel = model.AddPanel(nullptr);
        panel->SetMaskName(c.stored.maskName.c_str());
        panel->SetMaskIndex(c.stored.maskIndex);
        panel->SetShadowsName(c.stored.shadowsName.c_str());
        panel->SetShadowsIndex(c.stored.shadowsIndex);
        ResolvePanelChannelRefs(*panel, channels);
        const Refs got = Read(*panel);
        EXPECT_EQ(got.maskName, c.resolved.maskName) << c.what;
        EXPECT_EQ(got.maskIndex, c.resolved.maskIndex) << c.what;
        EXPECT_EQ(got.shadowsName, c.resolved.shadowsName) << c.what;
        EXPECT_EQ(got.shadowsIndex, c.resolved.shadowsIndex) << c.what;
    }
}

// The count is multiplied by to / from and rounded: 100 px going from 150 to 72 give 100 * 72 /
// 150 = 48, and 3 px going from 200 to 100 give 1.5, which becomes 2. A zero resolution on either
// side returns the count unchanged.
TEST(ConvertPixelsBetweenResolutions, Table)
{
    struct Case
    {
        int32_t px;
        double from, to;
        int32_t expected;
    };
    const Case cases[] = {
        {100, 72, 144, 200},
        {100, 150, 72, 48},
        {1, 144, 72, 1}, // 0.5 away from zero
        {-1, 144, 72, -1},
        {3, 200, 100, 2},
        {0, 72, 300, 0}, // 1.5 -> 2
        {100, 0, 72, 100},
        {100, 72, 0, 100},
        {100, NAN, 72, 100},              // no resolution: unchanged
        {2000000000, 1, 300, 2000000000}, // past 32 bits: unchanged
    };
    for (const Case& c : cases)
        EXPECT_EQ(ConvertPixelsBetweenResolutions(c.px, c.from, c.to), c.expected)
            << c.px << " " << c.from << " " << c.to;
}

// The arguments are value, source unit, target unit and resolution. The unit codes here are 0
// pixels, 1 points, 2 inches, 3 mm, 4 cm and 5 picas, which is a different numbering from the one
// ConvertMeasurement uses. The resolution matters only when one side is pixels.
TEST(SizeAlertUnits, PopupsConvertTheValue)
{
    // 100 px at 254 ppi are 10 mm; 1 in is 72 pt; picas go there and back.
    EXPECT_NEAR(ConvertSizeAlertValue(100, 0, 3, 254), 10.0, 1e-9);
    EXPECT_NEAR(ConvertSizeAlertValue(10, 3, 0, 254), 100.0, 1e-9);
    EXPECT_NEAR(ConvertSizeAlertValue(1, 2, 1, 300), 72.0, 1e-9);
    EXPECT_NEAR(ConvertSizeAlertValue(ConvertSizeAlertValue(3.5, 4, 5, 300), 5, 4, 300), 3.5, 1e-9);
    EXPECT_NEAR(ConvertSizeAlertValue(2.54, 4, 2, 300), 1.0, 1e-9);
}

class ModelChecks : public ::testing::Test
{
protected:
    // A 200 x 100 model at 100 ppi with one panel over (10, 20)-(50, 100) and a rule.
    void SetUp() override
    {
        model = std::make_unique<CDrapescopeData>(&controller, 200, 100, 100.0);
        // Rectangles list top, left, bottom, right and points list v before h. The panel is
        // therefore 80 px wide and 40 high, and the rule runs from h 20, v 10 to h 120, v 30.
        const VRect rect{10, 20, 50, 100};
        ASSERT_NE(model->AddPanelWithRect(rect), nullptr);
        model->SetRule(Point32{10, 20}, Point32{30, 120});
    }
    PSDocumentInfo Document(double width, double height, double resolution) const
    {
        PSDocumentInfo info;
        info.width = width;
        info.height = height;
        info.resolution = resolution;
        return info;
    }
    VRect Bounds() const
    {
        VRect bounds{};
        model->GetPanel(0)->GetModelGrid().GetBounds(bounds);
        return bounds;
    }
    std::pair<Point32, Point32> Rule() const
    {
        Point32 start{}, end{};
        model->GetRule(start, end);
        return {start, end};
    }
    // Declared before the model, so it is destroyed after the model that was given its address.
    CNewDataController controller;
    std::unique_ptr<CDrapescopeData> model;
    // Raised by the dialog callbacks, so a test can tell whether an alert was shown. The framework
    // builds a new fixture for each test, so both start at 0.
    int resolutionAsked = 0, sizeAsked = 0;
};

TEST_F(ModelChecks, ResolutionAcceptedRescalesAndMatchesTheSizeWithinOnePixel)
{
    ModelCheckDialogs dialogs;
    // The comma expression counts the call and then returns 1, the answer that accepts the
    // rescale.
    dialogs.resolution = [&] { return ++resolutionAsked, 1; };
    dialogs.size = [&](DrapescopeSizeAnswer&) { ++sizeAsked; };
    // 200 x 100 at 100 ppi is 300 x 150 at 150; the document is one pixel wider.
    const PSDocumentInfo info = Document(301, 150, 150);
    // The order matters. Accepting the resolution turns 200 x 100 into 300 x 150, which leaves a
    // gap of one pixel that the size check closes without asking. Run first, the size check would
    // compare 200 with 301.
    CheckModelResolution(dialogs, *model, info);
    CheckModelSize(dialogs, *model, info);
    EXPECT_EQ(resolutionAsked, 1);
    EXPECT_EQ(sizeAsked, 0);
    EXPECT_EQ(model->GetResolution(), 150.0);
    EXPECT_EQ(model->GetSizeX(), 301);
    EXPECT_EQ(model->GetSizeY(), 150);
    // Panel and rule follow the factor 150 / 100: the right edge goes from 100 to 150 and the
    // rule's end from h 120 to 180.
    const VRect bounds = Bounds();
    EXPECT_EQ(bounds.top, 15);
    EXPECT_EQ(bounds.left, 30);
    EXPECT_EQ(bounds.bottom, 75);
    EXPECT_EQ(bounds.right, 150);
    const auto [start, end] = Rule();
    EXPECT_EQ(start.v, 15);
    EXPECT_EQ(start.h, 30);
    EXPECT_EQ(end.v, 45);
    EXPECT_EQ(end.h, 180);
}

TEST_F(ModelChecks, DeclinedAlertsLeaveTheModel)
{
    ModelCheckDialogs dialogs;
    dialogs.resolution = [&] { return ++resolutionAsked, 2; };
    // The alert arrives filled with mode 0 and the differences as offsets: 300 - 200 = 100 across
    // and 80 - 100 = -20 down. They are measured against the unscaled model because the resolution
    // change was declined just before. Result 2 declines this one too.
    dialogs.size = [&](DrapescopeSizeAnswer& a) {
        ++sizeAsked;
        EXPECT_EQ(a.mode, 0);
        EXPECT_EQ(a.offsetH, 100.0);
        EXPECT_EQ(a.offsetV, -20.0);
        a.result = 2;
    };
    const PSDocumentInfo info = Document(300, 80, 72);
    CheckModelResolution(dialogs, *model, info);
    CheckModelSize(dialogs, *model, info);
    EXPECT_EQ(resolutionAsked, 1);
    EXPECT_EQ(sizeAsked, 1);
    EXPECT_EQ(model->GetResolution(), 100.0);
    EXPECT_EQ(model->GetSizeX(), 200);
    EXPECT_EQ(Bounds().right, 100);
}

// An answer lists result, mode, the two offsets (h, then v) and their two units. Mode 0 scales the
// contents and mode 1 moves them. Scaling doubles h and halves v, so left 20 becomes 40 and top 10
// becomes 5.
TEST_F(ModelChecks, SizeScaleAndMove)
{
    struct Case
    {
        const char* what;
        DrapescopeSizeAnswer answer;
        VRect bounds;
        Point32 start, end;
    };
    const Case cases[] = {
        {"scale by 400/200 and 50/100", {1, 0, 0, 0, 0, 0}, {5, 40, 25, 200}, {5, 40}, {15, 240}},
        // 2.54 cm at 100 ppi are 100 px; 0.199 in are 19.9 px, truncated to 19.
        {"move in cm and inches, fractions dropped",
         {1, 1, 2.54, 0.199, 4, 2},
         {29, 120, 69, 200},
         {29, 120},
         {49, 220}},
        {"move in pixels", {1, 1, -5, 3, 0, 0}, {13, 15, 53, 95}, {13, 15}, {33, 115}},
    };
    for (const Case& c : cases) {
        // The check changes the model, so each row needs a fresh one. Without this call the second
        // row would start from the scaled panel of the first.
        SetUp();
        ModelCheckDialogs dialogs;
        dialogs.size = [&](DrapescopeSizeAnswer& a) { a = c.answer; };
        CheckModelSize(dialogs, *model, Document(400, 50, 100));
        // The model takes the document's size in both modes. Moved contents are not clipped to it:
        // in the second row the panel's bottom is 69 although the height is 50.
        EXPECT_EQ(model->GetSizeX(), 400) << c.what;
        EXPECT_EQ(model->GetSizeY(), 50) << c.what;
        const VRect b = Bounds();
        EXPECT_EQ(b.top, c.bounds.top) << c.what;
        EXPECT_EQ(b.left, c.bounds.left) << c.what;
        EXPECT_EQ(b.bottom, c.bounds.bottom) << c.what;
        EXPECT_EQ(b.right, c.bounds.right) << c.what;
        const auto [start, end] = Rule();
        EXPECT_EQ(start.v, c.start.v) << c.what;
        EXPECT_EQ(start.h, c.start.h) << c.what;
        EXPECT_EQ(end.v, c.end.v) << c.what;
        EXPECT_EQ(end.h, c.end.h) << c.what;
    }
}

// With no panels there is nothing to rescale or move, so neither check has a question to ask and
// the document's values are simply taken over.
TEST_F(ModelChecks, ModelWithoutPanelsTakesTheDocumentSilently)
{
    model->DeleteAllPanels();
    ModelCheckDialogs dialogs;
    dialogs.resolution = [&] { return ++resolutionAsked, 1; };
    dialogs.size = [&](DrapescopeSizeAnswer&) { ++sizeAsked; };
    const PSDocumentInfo info = Document(640, 480, 300);
    CheckModelResolution(dialogs, *model, info);
    CheckModelSize(dialogs, *model, info);
    EXPECT_EQ(resolutionAsked + sizeAsked, 0);
    EXPECT_EQ(model->GetResolution(), 300.0);
    EXPECT_EQ(model->GetSizeX(), 640);
    EXPECT_EQ(model->GetSizeY(), 480);
}

// The name is "DS-" plus the title without byte order mark and extension, with characters such as
// ':', '?' and '*' turned into underscores. The limit of 60 applies to the title alone, so the
// longest result here has 63 characters.
TEST(MakeSimulationName, Table)
{
    const std::string long70(70, 'x');
    struct Case
    {
        std::string title, name;
    };
    const Case cases[] = {
        {"fabric.psd", "DS-fabric"},
        {"a:b?c*d.tif", "DS-a_b_c_d"},
        {"\xEF\xBB\xBFTejido \u00e9.psd", "DS-Tejido \u00e9"},
        {long70, "DS-" + std::string(60, 'x')},
        {"no extension", "DS-no extension"},
    };
    for (const Case& c : cases)
        EXPECT_EQ(MakeSimulationName(c.title), c.name) << c.title;
}

} // namespace
