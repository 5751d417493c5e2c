// The support library's model document reads and writes the same ".xvm" form: a model
// written here loads there with the same panels, and one written there loads here.
#include "libs/utilities/NPath.h"
#include "libs/utilities/NXML.h"
#include "plugins/drapescope/DrapescopeModel.h"
#include "plugins/drapescope/tests/DrapescopeTestSupport.h"
#include "support/drapescope/NDrapescopeData.h"
#include "support/drapescope/NDrapescopePanel.h"

#include <gtest/gtest.h>

#include <string>

using namespace drapescope;
using namespace drapescope::test;

namespace {

// The value of a field as text, empty when the record does not supply one, so a missing field
// shows as a difference wherever text is expected.
std::string Text(const NVirtualBaseXML& record, const char* name)
{
    std::string value;
    record.GetString(name, value);
    return value;
}

// The first grid is this module's and gives the expected values; the second is the support
// library's. Nodes are compared exactly, so both grids must hold values that survive the file
// without rounding.
void ExpectSameGrid(const CFGridSelection& ours, const NFGridSelection& theirs)
{
    int32_t rows = 0, cols = 0, theirRows = 0, theirCols = 0;
    ours.GetSize(rows, cols);
    theirs.GetSize(theirRows, theirCols);
    // The sizes must agree before the loop, which asks the second grid for the nodes of the first.
    ASSERT_EQ(theirRows, rows);
    ASSERT_EQ(theirCols, cols);
    for (int32_t r = 0; r < rows; ++r)
        for (int32_t c = 0; c < cols; ++c) {
            PointF a{};
            PointF b{};
            ours.GetNode(r, c, a);
            theirs.GetPoint(r, c, b);
            EXPECT_EQ(b.h, a.h) << r << "," << c;
            EXPECT_EQ(b.v, a.v) << r << "," << c;
        }
}

void ExpectSamePanels(const CDrapescopeData& ours, const NDrapescopeData& theirs)
{
    // A different count ends the comparison here, as the loop takes panels from both models by the
    // same index.
    ASSERT_EQ(theirs.GetPanelCount(), size_t(ours.GetCount()));
    // Indexed by the fill mode's number, 0 to 3, which the document stores as a word.
    const char* fills[] = {"none", "image", "color", "backimage"};
    for (int32_t i = 0; i < ours.GetCount(); ++i) {
        // Adds the panel's index to failures reported below, including those inside
        // ExpectSameGrid.
        SCOPED_TRACE(i);
        const CDrapescopePanel& a = *ours.GetPanel(i);
        const NDrapescopePanel& b = *theirs.GetPanel(i);
        EXPECT_EQ(Text(b, "Name"), PanelName(a));
        EXPECT_EQ(Text(b, "MaskName"), PanelMaskName(a));
        EXPECT_EQ(Text(b, "MaskIndex"), std::to_string(a.GetMaskIndex()));
        EXPECT_EQ(Text(b, "ShadowsIndex"), std::to_string(a.GetShadowsIndex()));
        EXPECT_EQ(Text(b, "GroupID"), std::to_string(a.GetGroupID()));
        EXPECT_EQ(Text(b, "FillMode"), fills[a.GetFillMode()]);
        EXPECT_EQ(Text(b, "Brightness"), std::to_string(a.GetBrightness()));
        EXPECT_EQ(Text(b, "Light"), std::to_string(a.GetLight()));
        EXPECT_EQ(Text(b.GetTexture(), "Path"), PanelTexturePath(a));
        uint8_t color[4];
        int16_t space = 0;
        a.GetColor(color, space);
        // Space 2, CMYK, has four components and the others three, so the fourth byte is compared
        // only for CMYK.
        const int32_t count = space == 2 ? 4 : 3;
        ASSERT_EQ(b.GetColor().GetCount(), count);
        for (int32_t k = 0; k < count; ++k)
            EXPECT_EQ(b.GetColor().GetComponents()[size_t(k)], color[k]);
        // A fatal failure inside ExpectSameGrid leaves only that function, so the texture grid and
        // the remaining panels are still compared.
        ExpectSameGrid(a.GetModelGrid(), b.GetModelGrid().GetGrid());
        ExpectSameGrid(a.GetTextureGrid(), b.GetTextureGrid().GetGrid());
    }
}

} // namespace

TEST(SupportLibraryCross, WrittenHereLoadsThere)
{
    CNewDataController controller;
    CDrapescopeData model(&controller, 800, 600, 150.0);
    BuildTwoPanelModel(model);
    // Whole-pixel texture points: the support library reads grids in whole pixels.
    FillGrid(model.GetPanel(0)->GetTextureGrid(), 2, 3, 0, 0, 100, 80);
    NXML xml;
    ASSERT_EQ(WriteModelXML(model, xml), 0);
    // The size 1 x 1 and the 72 are only starting values: the 150 checked below must come from the
    // document.
    const NDrapescopeData theirs(xml, 1, 1, 72.0);
    ExpectSamePanels(model, theirs);
    double rate = 0;
    EXPECT_TRUE(theirs.GetDouble("Rate", rate));
    EXPECT_EQ(rate, 1.25);
    EXPECT_EQ(theirs.GetResolution(), 150.0);
}

TEST(SupportLibraryCross, WrittenThereLoadsHere)
{
    const NDrapescopeData example(NPath(std::string(TVRK_EXAMPLES) + "/drapescope/panels.xvm"), 1, 1, 72.0);
    ASSERT_EQ(example.GetPanelCount(), 2u);
    NXML written;
    // The example is written out again by the support library, so what is read below is its own
    // output and not the file on disk.
    example.WriteXML(written);
    CNewDataController controller;
    // Starts with a size and resolution unlike the example's, so the 512 and 150 below show that
    // the document replaced them.
    CDrapescopeData model(&controller, 1, 1, 72.0);
    ASSERT_EQ(ReadModelXML(model, written), 0);
    EXPECT_EQ(model.GetSizeX(), 512);
    EXPECT_EQ(model.GetResolution(), 150.0);
    ExpectSamePanels(model, example);
    // Checked here because ExpectSamePanels does not compare the angle.
    EXPECT_EQ(model.GetPanel(1)->GetAngle(), 30.0);
}
