// The model's XML form, its golden file and round trip, the reader's rules, the
// older resources, the auto-save file and the unit conversion of grids.
#include "libs/utilities/NXML.h"
#include "plugins/drapescope/DrapescopeModel.h"
#include "plugins/drapescope/tests/DrapescopeTestSupport.h"

#include <Poco/DOM/Element.h>
#include <gtest/gtest.h>

#include <cmath>
#include <cstdlib>
#include <filesystem>
#include <functional>
#include <limits>
#include <map>
#include <sstream>

using namespace drapescope;
using namespace drapescope::test;

namespace {

// A text that does not load is reported as a test failure together with the text. Tables built on
// this helper therefore test the reader's own refusals, not XML syntax errors.
NXML Parse(const std::string& text)
{
    NXML xml;
    std::istringstream stream(text);
    EXPECT_TRUE(xml.LoadStream(stream)) << text;
    return xml;
}

// Fetches the point at row r, column c by value, so an expectation can name a single coordinate of
// it.
PointF Node(const CFGridSelection& grid, int32_t r, int32_t c)
{
    PointF node{};
    grid.GetNode(r, c, node);
    return node;
}

class ModelStorage : public ::testing::Test
{
protected:
    CNewDataController controller;
    // Process id and test name together keep runs in parallel from sharing a folder, which matters
    // because TearDown deletes it with everything inside. The test's name is already available
    // while the fixture is being constructed.
    std::filesystem::path folder = std::filesystem::temp_directory_path() /
                                   ("drapescope-" + std::to_string(::getpid()) + "-" +
                                    ::testing::UnitTest::GetInstance()->current_test_info()->name());
    void SetUp() override { std::filesystem::create_directories(folder); }
    void TearDown() override { std::filesystem::remove_all(folder); }
};

} // namespace

// The saved file of a two-panel model is the committed one (TVRK_UPDATE_GOLDEN=1
// rewrites it): element and attribute order, "Scale" with two decimals, no
// "ShadowsName" for an empty name, no "GroupID" for group 0, "Texture" without "Path"
// when there is none, the colour lists and the grid texts.
TEST_F(ModelStorage, TwoPanelModelSavesAsTheGoldenFile)
{
    CDrapescopeData model(&controller, 800, 600, 150.0);
    BuildTwoPanelModel(model);
    const std::string path = (folder / "two-panels.xvm").string();
    ASSERT_EQ(SaveModelFile(model, path), 0);
    // In an updating run the copy comes before the golden text is read, so the comparison that
    // follows holds by itself. The literal checks further down still test the content.
    if (std::getenv("TVRK_UPDATE_GOLDEN"))
        std::filesystem::copy_file(path, DataPath("two-panels.xvm"),
                                   std::filesystem::copy_options::overwrite_existing);
    const std::string golden = ReadText(DataPath("two-panels.xvm"));
    EXPECT_EQ(ReadText(path), golden);
    // The container's saver writes the attributes of an element in name order.
    EXPECT_NE(
        golden.find(
            "<Panel Brightness=\"0\" Contrast=\"0\" FillMode=\"color\" GroupID=\"7\" Light=\"0\" "
            "MaskIndex=\"-1\" MaskName=\"\" Name=\"Back \xC3\xA9\" Scale=\"1.50\" ShadowsIndex=\"-2\">"),
        std::string::npos);
    EXPECT_NE(golden.find("<Texture Angle=\"0\" Resolution=\"150\"/>"), std::string::npos);
    EXPECT_NE(golden.find("<Color Space=\"CMYK\">1,2,3,4</Color>"), std::string::npos);
    // Points are written row by row as h,v pairs with semicolons between them: 2 rows of 3 columns
    // give six pairs, and the second row starts at 50,300.
    EXPECT_NE(
        golden.find("<Grid Columns=\"3\" Rows=\"2\" Units=\"pixels\">50,100;200,100;350,100;50,300;200,300;"
                    "350,300</Grid>"),
        std::string::npos);

    // The document itself holds elements and attributes in the writer's order.
    NXML xml;
    ASSERT_EQ(WriteModelXML(model, xml), 0);
    // Joins the attributes as name=value in the order they are collected, so one string comparison
    // covers presence, order and values.
    const auto names = [](const Poco::XML::Element* element) {
        NAttributeList attributes;
        NXML::CollectAttributes(element, &attributes);
        std::string joined;
        for (const auto& [name, value] : attributes)
            joined += name + "=" + value + " ";
        return joined;
    };
    // Lists the node names of the children in order. A text node would appear as "#text", so the
    // comparisons also show that no stray text sits between the elements.
    const auto children = [](const Poco::XML::Element* element) {
        std::string joined;
        for (const Poco::XML::Node* child = element->firstChild(); child; child = child->nextSibling())
            joined += child->nodeName() + " ";
        return joined;
    };
    const Poco::XML::Element* root = xml.FindNode("DrapescopeModel");
    ASSERT_NE(root, nullptr);
    // Rule points are written h first, the reverse of the order in which a Point32 is initialised:
    // v 10, h 20 becomes "20,10".
    EXPECT_EQ(names(root), "Rate=1.25 Resolution=150 SizeX=800 SizeY=600 RuleStart=20,10 RuleEnd=220,110 ");
    EXPECT_EQ(children(root), "Panel Panel ");
    // The cast is valid only for an element. The child list compared just above names only Panel
    // elements here.
    const auto* front = static_cast<const Poco::XML::Element*>(root->firstChild());
    EXPECT_EQ(names(front), "Name=Front MaskName=Mask 1 MaskIndex=4 ShadowsName=Shadows ShadowsIndex=5 "
                            "FillMode=image Brightness=-10 Contrast=20 Light=30 Scale=1.00 ");
    EXPECT_EQ(children(front), "Texture Color ModelGrid TextureGrid ");
    EXPECT_EQ(names(NXML::FindChildElement("Texture", front)),
              "Path=/textures/denim.tif Angle=15.5 Resolution=150 ");
    EXPECT_EQ(names(NXML::FindChildElement("Grid", NXML::FindChildElement("ModelGrid", front))),
              "Rows=2 Columns=3 Units=pixels ");
    const auto* back = static_cast<const Poco::XML::Element*>(front->nextSibling());
    // The two empty names are treated differently: MaskName is written with an empty value, while
    // ShadowsName is left out and only its index of -2 remains.
    EXPECT_EQ(names(back),
              "Name=Back \xC3\xA9 MaskName= MaskIndex=-1 ShadowsIndex=-2 GroupID=7 FillMode=color "
              "Brightness=0 Contrast=0 Light=0 Scale=1.50 ");
}

// Saved and read back: the same panels and values; grid points come back in whole
// pixels, the empty shadows name as "ShadowsNone".
TEST_F(ModelStorage, RoundTripKeepsThePanels)
{
    CDrapescopeData model(&controller, 800, 600, 150.0);
    BuildTwoPanelModel(model);
    const std::string path = (folder / "model.xvm").string();
    ASSERT_EQ(SaveModelFile(model, path), 0);
    // Starts with a size and resolution that differ from the saved ones, so a value the loader
    // failed to set would show up below.
    CDrapescopeData read(&controller, 1, 1, 72.0);
    ASSERT_EQ(LoadModelFile(read, path), 0);
    ASSERT_EQ(read.GetCount(), 2);
    EXPECT_EQ(read.GetRate(), 1.25);
    EXPECT_EQ(read.GetResolution(), 150.0);
    EXPECT_EQ(read.GetSizeX(), 800);
    EXPECT_EQ(read.GetSizeY(), 600);
    Point32 start{};
    Point32 end{};
    ASSERT_TRUE(read.GetRule(start, end));
    EXPECT_EQ(start.v, 10);
    EXPECT_EQ(start.h, 20);
    EXPECT_EQ(end.h, 220);
    for (int32_t i = 0; i < 2; ++i) {
        const CDrapescopePanel& a = *model.GetPanel(i);
        const CDrapescopePanel& b = *read.GetPanel(i);
        EXPECT_EQ(PanelName(b), PanelName(a));
        EXPECT_EQ(PanelMaskName(b), PanelMaskName(a));
        EXPECT_EQ(PanelTexturePath(b), PanelTexturePath(a));
        EXPECT_EQ(b.GetMaskIndex(), a.GetMaskIndex());
        EXPECT_EQ(b.GetShadowsIndex(), a.GetShadowsIndex());
        EXPECT_EQ(b.GetGroupID(), a.GetGroupID());
        EXPECT_EQ(b.GetFillMode(), a.GetFillMode());
        EXPECT_EQ(b.GetBrightness(), a.GetBrightness());
        EXPECT_EQ(b.GetContrast(), a.GetContrast());
        EXPECT_EQ(b.GetLight(), a.GetLight());
        EXPECT_EQ(b.GetScale(), a.GetScale());
        EXPECT_EQ(b.GetAngle(), a.GetAngle());
        EXPECT_EQ(b.GetTextureResolution(), a.GetTextureResolution());
        // All four colour bytes are compared whatever the colour space, so bytes the space does
        // not use have to survive as well.
        uint8_t ca[4], cb[4];
        int16_t sa = 0, sb = 0;
        a.GetColor(ca, sa);
        b.GetColor(cb, sb);
        EXPECT_EQ(sb, sa);
        EXPECT_EQ(std::vector<uint8_t>(cb, cb + 4), std::vector<uint8_t>(ca, ca + 4));
        // The loop variable hides the model of the same name inside this block. The panels are
        // still reached through a and b, which were bound before it.
        for (const bool model : {true, false}) {
            const CFGridSelection& ga = model ? a.GetModelGrid() : a.GetTextureGrid();
            const CFGridSelection& gb = model ? b.GetModelGrid() : b.GetTextureGrid();
            int32_t ra = 0, ka = 0, rb = 0, kb = 0;
            ga.GetSize(ra, ka);
            gb.GetSize(rb, kb);
            // The sizes must agree before the loops run, because the bounds taken from the
            // original grid are also used to index the grid that was read.
            ASSERT_EQ(rb, ra);
            ASSERT_EQ(kb, ka);
            for (int32_t r = 0; r < ra; ++r)
                for (int32_t c = 0; c < ka; ++c) {
                    // The expected value is the original rounded with halves away from zero, so
                    // fractional source points are compared with what the grid text can hold.
                    EXPECT_EQ(Node(gb, r, c).h, std::round(Node(ga, r, c).h));
                    EXPECT_EQ(Node(gb, r, c).v, std::round(Node(ga, r, c).v));
                }
        }
    }
    // Checked outside the loop because this name does not survive unchanged in the second panel:
    // nothing is written for it, and it comes back as the reserved word that goes with index -2.
    EXPECT_EQ(PanelShadowsName(*read.GetPanel(0)), "Shadows");
    EXPECT_EQ(PanelShadowsName(*read.GetPanel(1)), "ShadowsNone");
}

namespace {

const char* const kGrid =
    "<ModelGrid><Grid Rows=\"2\" Columns=\"2\" Units=\"pixels\">0,0;10,0;0,10;10,10</Grid>"
    "</ModelGrid>";

// One reader input with its outcome. The added count holds for failing reads too, since panels
// completed before the failure stay. An empty check means that status and count are enough.
struct ReaderCase
{
    const char* name;
    std::string text;
    int32_t status;
    int32_t added; // panels appended to the one already there
    std::function<void(const CDrapescopeData&)> check;
};

// Needs a model with at least one panel, since the index is the count less one. In the reader
// table a panel is put there before each read.
const CDrapescopePanel& Last(const CDrapescopeData& model)
{
    return *model.GetPanel(model.GetCount() - 1);
}

} // namespace

TEST_F(ModelStorage, ReaderCases)
{
    // The name has 62 + 2 + 6 = 70 bytes, and a limit of 63 would fall between the two bytes of
    // the accented letter.
    const std::string name70 = std::string(62, 'a') + "\xC3\xA9" + std::string(6, 'b');
    // Panels are appended one at a time and the first failure ends the read. In the unknown Space
    // row the first panel stays, the second is dropped and the third is never reached, so one is
    // added. The 100000 x 100000 grid would need 10,000,000,000 points, a product that does not
    // fit in 32 bits.
    const std::vector<ReaderCase> cases = {
        {"root name in any case", "<drapescopemodel><Panel/></drapescopemodel>", 0, 1, nullptr},
        {"only Panel in exactly that case is a panel",
         "<DrapescopeModel><panel/><PANEL/><Other/></DrapescopeModel>", 0, 0, nullptr},
        {"attributes and panel children in any case",
         "<DrapescopeModel><Panel name=\"N\" FILLMODE=\"IMAGE\"><TEXTURE ANGLE=\"30\"/>"
         "<color space=\"gray\">7</color></Panel></DrapescopeModel>",
         0, 1,
         [](const CDrapescopeData& m) {
             const CDrapescopePanel& p = Last(m);
             EXPECT_EQ(PanelName(p), "N");
             // The fill word is matched without regard to case too: "IMAGE" gives mode 1, where a
             // panel with an unknown word stays at 0.
             EXPECT_EQ(p.GetFillMode(), 1);
             EXPECT_EQ(p.GetAngle(), 30.0);
             uint8_t c[4];
             int16_t space = 0;
             p.GetColor(c, space);
             // Code 4 is the gray space, whose single component is held in the first byte.
             EXPECT_EQ(space, 4);
             EXPECT_EQ(c[0], 7);
         }},
        {"an unknown fill word leaves the mode",
         "<DrapescopeModel><Panel FillMode=\"plaid\"/></DrapescopeModel>", 0, 1,
         [](const CDrapescopeData& m) { EXPECT_EQ(Last(m).GetFillMode(), 0); }},
        {"SizeX without SizeY leaves the size", "<DrapescopeModel SizeX=\"5\"/>", 0, 0,
         [](const CDrapescopeData& m) { EXPECT_EQ(m.GetSizeX(), 100); }},
        {"numbers that do not parse read as 0", "<DrapescopeModel Rate=\"x\" SizeX=\"q\" SizeY=\"7\"/>", 0, 0,
         [](const CDrapescopeData& m) {
             // An attribute that is present but no number still counts as given. The size pair is
             // therefore applied as 0 and 7, unlike the row above, where SizeY is absent and the
             // size stays.
             EXPECT_EQ(m.GetRate(), 0.0);
             EXPECT_EQ(m.GetSizeX(), 0);
             EXPECT_EQ(m.GetSizeY(), 7);
         }},
        {"an unreadable rule point leaves the rule", "<DrapescopeModel RuleStart=\"5\" RuleEnd=\"9,x\"/>", 0,
         0,
         [](const CDrapescopeData& m) {
             Point32 s{}, e{};
             // A rule point needs two readable numbers: "5" has no second part and the one in
             // "9,x" is no number. Neither is replaced by 0, so the model still has no rule.
             EXPECT_FALSE(m.GetRule(s, e));
         }},
        {"no root", "<Model><Panel/></Model>", kStatusFailed, 0, nullptr},
        {"an unknown Space fails, earlier panels stay",
         "<DrapescopeModel><Panel/><Panel><Color "
         "Space=\"XYZ\">1,2,3</Color></Panel><Panel/></DrapescopeModel>",
         kStatusFailed, 1, nullptr},
        {"a component that is no number fails",
         "<DrapescopeModel><Panel><Color Space=\"RGB\">1,x,3</Color></Panel></DrapescopeModel>",
         kStatusFailed, 0, nullptr},
        {"more than four components fail",
         "<DrapescopeModel><Panel><Color Space=\"CMYK\">1,2,3,4,5</Color></Panel></DrapescopeModel>",
         kStatusFailed, 0, nullptr},
        {"components keep their low byte",
         "<DrapescopeModel><Panel><Color Space=\"rgb\">256,-1,3</Color></Panel>"
         "</DrapescopeModel>",
         0, 1,
         [](const CDrapescopeData& m) {
             uint8_t c[4];
             int16_t space = 0;
             Last(m).GetColor(c, space);
             // 256 is 0x100, whose low byte is 0, and the low byte of -1 is 0xFF, or 255.
             // Out-of-range components therefore wrap and do not fail the read.
             EXPECT_EQ(c[0], 0);
             EXPECT_EQ(c[1], 255);
             EXPECT_EQ(c[2], 3);
         }},
        {"Color without Space keeps the default colour",
         "<DrapescopeModel><Panel><Color>1,2,3</Color></Panel></DrapescopeModel>", 0, 1,
         [](const CDrapescopeData& m) {
             uint8_t c[4];
             // Starts at 9, a value the expectation would reject, so the 0 checked below must have
             // been written by GetColor.
             int16_t space = 9;
             Last(m).GetColor(c, space);
             EXPECT_EQ(space, 0);
             EXPECT_EQ(c[0], 255);
         }},
        {"Rows 0 fails",
         "<DrapescopeModel><Panel><ModelGrid><Grid Rows=\"0\" Columns=\"2\"/></ModelGrid></Panel>"
         "</DrapescopeModel>",
         kStatusFailed, 0, nullptr},
        {"a grid holder without its Grid fails",
         "<DrapescopeModel><Panel><TextureGrid/></Panel></DrapescopeModel>", kStatusFailed, 0, nullptr},
        {"a grid beyond the size bound fails",
         "<DrapescopeModel><Panel><ModelGrid><Grid Rows=\"100000\" Columns=\"100000\"/></ModelGrid></Panel>"
         "</DrapescopeModel>",
         kStatusFailed, 0, nullptr},
        {"fewer points keep the resized grid's, extra points are ignored",
         "<DrapescopeModel><Panel><ModelGrid><Grid Rows=\"1\" Columns=\"3\" "
         "Units=\"px\">7,8</Grid></ModelGrid>"
         "<TextureGrid><Grid Rows=\"1\" "
         "Columns=\"2\">1,2;3,4;5,6</Grid></TextureGrid></Panel></DrapescopeModel>",
         0, 1,
         [](const CDrapescopeData& m) {
             const CDrapescopePanel& p = Last(m);
             int32_t rows = 0, cols = 0;
             p.GetModelGrid().GetSize(rows, cols);
             // The grid takes its declared size of three columns although the text supplies one
             // point. In the texture grid the third piece, "5,6", has no node to go to and is
             // dropped.
             EXPECT_EQ(cols, 3);
             EXPECT_EQ(Node(p.GetModelGrid(), 0, 0).h, 7.0f);
             EXPECT_EQ(Node(p.GetModelGrid(), 0, 0).v, 8.0f);
             // Without "Units" the texture grid is read in pixels.
             EXPECT_EQ(Node(p.GetTextureGrid(), 0, 1).h, 3.0f);
             EXPECT_EQ(Node(p.GetTextureGrid(), 0, 1).v, 4.0f);
         }},
        {"grid lengths become whole pixels at the panel resolution",
         "<DrapescopeModel Resolution=\"144\"><Panel><ModelGrid><Grid Rows=\"1\" Columns=\"2\" "
         "Units=\"inch\">"
         "1,0.5;2.6</Grid></ModelGrid></Panel></DrapescopeModel>",
         0, 1,
         [](const CDrapescopeData& m) {
             const CDrapescopePanel& p = Last(m);
             // The root's Resolution of 144 applies, not the 72 the model was built with: 1 inch
             // gives 144 pixels and 0.5 gives 72.
             EXPECT_EQ(Node(p.GetModelGrid(), 0, 0).h, 144.0f);
             EXPECT_EQ(Node(p.GetModelGrid(), 0, 0).v, 72.0f);
             // A piece without a comma gives both coordinates.
             EXPECT_EQ(Node(p.GetModelGrid(), 0, 1).h, 374.0f);
             EXPECT_EQ(Node(p.GetModelGrid(), 0, 1).v, 374.0f);
         }},
        {"names keep 63 bytes of text, cut between characters",
         "<DrapescopeModel><Panel Name=\"" + name70 + "\" MaskName=\"" + std::string(70, 'm') +
             "\"/></DrapescopeModel>",
         0, 1,
         [&](const CDrapescopeData& m) {
             // The two-byte letter does not fit whole into the last free byte, so the name ends at
             // 62. The mask name has single-byte characters only and uses all 63.
             EXPECT_EQ(PanelName(Last(m)), std::string(62, 'a'));
             EXPECT_EQ(PanelMaskName(Last(m)), std::string(63, 'm'));
         }},
    };
    for (const ReaderCase& c : cases) {
        SCOPED_TRACE(c.name);
        CDrapescopeData model(&controller, 100, 100, 72.0);
        // A panel that is there before the read shows that the reader appends: it has to remain
        // the first one, after a failure as well.
        model.AddPanel(nullptr)->SetName("kept");
        EXPECT_EQ(ReadModelXML(model, Parse(c.text)), c.status);
        // The check below looks at the last panel, so a wrong count ends the test here before the
        // wrong panel is examined.
        ASSERT_EQ(model.GetCount(), 1 + c.added);
        EXPECT_EQ(PanelName(*model.GetPanel(0)), "kept");
        if (c.check)
            c.check(model);
    }
}

// The committed broken model files give their status and keep what was read.
TEST_F(ModelStorage, BrokenModelFiles)
{
    // One model serves all the loads, so the counts add up: the failing first file still leaves
    // one panel and the second file adds another.
    CDrapescopeData model(&controller, 100, 100, 72.0);
    EXPECT_EQ(LoadModelFile(model, DataPath("rows-zero.xvm")), kStatusFailed);
    EXPECT_EQ(model.GetCount(), 1);
    EXPECT_EQ(LoadModelFile(model, DataPath("long-name.xvm")), 0);
    ASSERT_EQ(model.GetCount(), 2);
    const std::string name = PanelName(*model.GetPanel(1));
    EXPECT_EQ(name.size(), 62u);
    // An auto-save file handed to the XML loader gives the same status as a path where no file
    // exists.
    EXPECT_EQ(LoadModelFile(model, DataPath("truncated.xvd")), kStatusFileError);
    EXPECT_EQ(LoadModelFile(model, (folder / "missing.xvm").string()), kStatusFileError);
}

TEST_F(ModelStorage, SingleGridAndPanelDocuments)
{
    CFGridSelection grid(&controller);
    // The last four arguments are the v and h of the first node and the v and h steps. Node (1, 1)
    // is therefore v 1.25 + 10 = 11.25 and h 2.5 + 20 = 22.5, which come back as 11 and 23.
    FillGrid(grid, 2, 2, 1.25f, 2.5f, 10, 20);
    NXML xml;
    ASSERT_EQ(WriteGridXML(grid, 72.0, xml), 0);
    // A single grid is the root of its own document, without the ModelGrid or TextureGrid element
    // that holds it inside a panel.
    EXPECT_EQ(xml.GetRootName(), "Grid");
    CFGridSelection read(&controller);
    ASSERT_EQ(ReadGridXML(read, 72.0, xml), 0);
    EXPECT_EQ(Node(read, 1, 1).h, 23.0f);
    EXPECT_EQ(Node(read, 1, 1).v, 11.0f);

    CDrapescopeData model(&controller, 100, 100, 72.0);
    BuildTwoPanelModel(model);
    NXML panel;
    ASSERT_EQ(WritePanelXML(*model.GetPanel(1), panel), 0);
    // A panel can be built without a model. ReadPanelXML fills the panel it is given, whereas
    // ReadModelXML appends new ones to a model.
    CDrapescopePanel again(&controller, 72.0);
    ASSERT_EQ(ReadPanelXML(again, panel), 0);
    EXPECT_EQ(PanelName(again), PanelName(*model.GetPanel(1)));
    EXPECT_EQ(again.GetGroupID(), 7);

    // A colour space code outside the six fails the write.
    const uint8_t bytes[4] = {};
    // The setter stores the code as given, so the refusal comes only when the model is written.
    model.GetPanel(0)->SetColor(bytes, 6);
    NXML failed;
    EXPECT_EQ(WriteModelXML(model, failed), kStatusFailed);
}

// Unit codes 0 mm, 1 cm, 2 m, 3 in, 4 the 864-point unit, 5 px; others are points.
TEST(DrapescopeMeasurement, ConvertsThroughPoints)
{
    struct Case
    {
        double value;
        double resolution;
        int32_t from;
        int32_t to;
        double expected;
    };
    // A result in pixels is rounded to a whole number even when the source is pixels too, so 10.5
    // gives 11. One 864-point unit is 864 / 72 = 12 inches. The huge value comes back as it went
    // in, without the factor 72 that inches to pixels would need.
    const Case cases[] = {
        {25.4, 72, kMeasureMM, kMeasureIn, 1.0},
        {2.54, 72, kMeasureCM, kMeasureIn, 1.0},
        {1, 72, kMeasureM, kMeasureCM, 100.0},
        {1, 72, kMeasure864, kMeasureIn, 12.0},
        {1, 300, kMeasureIn, kMeasurePx, 300.0},
        {10.5, 72, kMeasurePx, kMeasurePx, 11.0},
        {-10.5, 72, kMeasurePx, kMeasurePx, -11.0},
        {72, 72, 6, kMeasureIn, 1.0},
        {72, 72, 7, kMeasureIn, 1.0},
        {1, 72, kMeasureIn, 6, 72.0},
        {2e51, 72, kMeasureIn, kMeasurePx, 2e51},
        {0, 72, kMeasureIn, kMeasureMM, 0.0},
    };
    // At 2e51 neighbouring doubles lie much further apart than 1e-9, so for that row the tolerance
    // demands the exact value.
    for (const Case& c : cases)
        EXPECT_NEAR(ConvertMeasurement(c.value, c.resolution, c.from, c.to), c.expected, 1e-9)
            << c.value << " " << c.from << "->" << c.to;
    // Kept out of the table because NaN differs from every number, itself included, so no
    // tolerance could accept it.
    EXPECT_TRUE(std::isnan(ConvertMeasurement(std::nan(""), 72, kMeasureIn, kMeasurePx)));
}

// 'TvIz' holds height then width; 'TvIs' the scale whose inverse is the rate; short
// values, a scale of 0 and one that is no finite number are ignored.
TEST_F(ModelStorage, OldResources)
{
    CDrapescopeData model(&controller, 100, 100, 72.0);
    // Two big-endian 16-bit values: 0x0100 is a height of 256 and 0x0200 a width of 512.
    const uint8_t size[4] = {0x01, 0x00, 0x02, 0x00};
    EXPECT_EQ(ApplyOldResource(model, kSizeResource, size, 4), 0);
    EXPECT_EQ(model.GetSizeX(), 512);
    EXPECT_EQ(model.GetSizeY(), 256);
    const std::vector<uint8_t> shortSize = ReadBytes(DataPath("short-tviz.bin"));
    ASSERT_EQ(shortSize.size(), 3u);
    // A value that is too short is skipped and not reported: the status is still 0 and the earlier
    // size remains.
    EXPECT_EQ(ApplyOldResource(model, kSizeResource, shortSize.data(), 3), 0);
    EXPECT_EQ(model.GetSizeX(), 512);

    // The bytes of a double, most significant first. A scale of 2.0 gives a rate of 1 / 2 = 0.5.
    const uint8_t half[8] = {0x40, 0x00, 0, 0, 0, 0, 0, 0}; // 2.0
    EXPECT_EQ(ApplyOldResource(model, kScaleResource, half, 8), 0);
    EXPECT_EQ(model.GetRate(), 0.5);
    const uint8_t zero[8] = {};
    const uint8_t infinite[8] = {0x7F, 0xF0, 0, 0, 0, 0, 0, 0};
    const uint8_t nan[8] = {0x7F, 0xF8, 0, 0, 0, 0, 0, 0};
    // The rate set just before must survive each of these. Inverting them would give infinity for
    // 0, 0 for infinity and NaN for NaN.
    for (const uint8_t* bad : {zero, infinite, nan}) {
        ApplyOldResource(model, kScaleResource, bad, 8);
        EXPECT_EQ(model.GetRate(), 0.5);
    }
    ApplyOldResource(model, kScaleResource, half, 7);
    // The exponent field 0x406 stands for 2 to the 7th, and the fraction 0x2C / 0x100 adds
    // 0.171875, so the value is 128 * 1.171875 = 150.
    const uint8_t resolution[8] = {0x40, 0x62, 0xC0, 0, 0, 0, 0, 0}; // 150.0
    EXPECT_EQ(ApplyOldResource(model, kResolutionResource, resolution, 8), 0);
    EXPECT_EQ(model.GetResolution(), 150.0);

    // A panel record appends a panel; a cut one is refused and adds nothing.
    CDrapescopeData source(&controller, 100, 100, 72.0);
    BuildTwoPanelModel(source);
    // GetFlatSize gives the number of bytes Flatten fills, so the buffer must have that size
    // before the call.
    std::vector<uint8_t> record(size_t(source.GetPanel(0)->GetFlatSize()));
    ASSERT_EQ(source.GetPanel(0)->Flatten(record.data()), 0);
    EXPECT_EQ(ApplyOldResource(model, kPanelResource, record.data(), int32_t(record.size())), 0);
    ASSERT_EQ(model.GetCount(), 1);
    EXPECT_EQ(PanelName(*model.GetPanel(0)), "Front");
    // The record lacks its last nine bytes. Unlike the short size above, this is reported through
    // a status other than 0.
    EXPECT_NE(ApplyOldResource(model, kPanelResource, record.data(), int32_t(record.size()) - 9), 0);
    EXPECT_EQ(model.GetCount(), 1);
}

// The auto-save image: signature, big-endian length, panel stream; any other
// signature is 65517, a length past the end or a cut file 65500, keeping the panels.
TEST_F(ModelStorage, AutoSave)
{
    CDrapescopeData empty(&controller, 100, 100, 72.0);
    std::vector<uint8_t> encoded;
    ASSERT_EQ(EncodeAutoSave(empty, encoded), 0);
    // Eight header bytes and a stream of 1032 bytes, which is the 0x0408 in the length field. Even
    // a model without panels has a stream of that size.
    ASSERT_EQ(encoded.size(), 1040u);
    // The explicit length of 8 is needed because the header contains zero bytes, at which a plain
    // C string would end.
    EXPECT_EQ(std::string(encoded.begin(), encoded.begin() + 8), std::string("XVD \x00\x00\x04\x08", 8));

    CDrapescopeData model(&controller, 100, 100, 72.0);
    BuildTwoPanelModel(model);
    const std::string path = (folder / "doc.xvd").string();
    ASSERT_EQ(SaveAutoSaveFile(model, path), 0);
    // An updating run rewrites the committed file here, before it is loaded further down.
    if (std::getenv("TVRK_UPDATE_GOLDEN"))
        std::filesystem::copy_file(path, DataPath("two-panels.xvd"),
                                   std::filesystem::copy_options::overwrite_existing);
    CDrapescopeData read(&controller, 100, 100, 72.0);
    ASSERT_EQ(LoadAutoSaveFile(read, path), 0);
    ASSERT_EQ(read.GetCount(), 2);
    EXPECT_EQ(PanelName(*read.GetPanel(1)), "Back \xC3\xA9");
    // The committed file of the same model; its panels replace those there.
    EXPECT_EQ(LoadAutoSaveFile(read, DataPath("two-panels.xvd")), 0);
    // Appending would have given 4 panels. ReadModelXML and the panel resource append, so the
    // auto-save loader is the one that replaces.
    EXPECT_EQ(read.GetCount(), 2);

    const struct
    {
        const char* file;
        int32_t status;
    } broken[] = {{"wrong-signature.xvd", kStatusNoSignature},
                  {"length-past-end.xvd", kStatusFailed},
                  {"truncated.xvd", kStatusFailed},
                  {"no-such-file.xvd", kStatusFileError}};
    for (const auto& b : broken) {
        SCOPED_TRACE(b.file);
        CDrapescopeData kept(&controller, 100, 100, 72.0);
        // Put there before the load, so a loader that emptied the model before it found the fault
        // would show a count of 0.
        kept.AddPanel(nullptr);
        EXPECT_EQ(LoadAutoSaveFile(kept, DataPath(b.file)), b.status);
        EXPECT_EQ(kept.GetCount(), 1);
    }
    const uint8_t tiny[] = {'X', 'V', 'D', ' ', 0};
    // The signature is complete but only one of the four length bytes follows, which counts as a
    // cut file. With two bytes, in the next call, the signature itself is incomplete and that
    // status comes first.
    EXPECT_EQ(DecodeAutoSave(read, tiny, sizeof tiny), kStatusFailed);
    EXPECT_EQ(DecodeAutoSave(read, tiny, 2), kStatusNoSignature);
}

namespace {

// A document's resources as plain bytes.
struct FakeDocument : ModelResourceSource
{
    std::string modelText;
    std::vector<std::vector<uint8_t>> panels;
    std::map<ResType, std::vector<uint8_t>> values;
    // Any value other than 0 is returned by ReadPanelRecords before a panel is appended.
    int32_t failPanels = 0;
    bool panelsAsked = false;

    int32_t ReadModelText(NXML& xml) override
    {
        // A document without model text is no error: the status is 0 and the XML stays without a
        // root, so the caller has to tell this case from a model that was read.
        if (modelText.empty())
            return 0;
        std::istringstream stream(modelText);
        // A false return and an exception both end as -108, so callers see a single status for
        // text that does not parse.
        try {
            return xml.LoadStream(stream) ? 0 : -108;
        } catch (...) {
            return -108;
        }
    }
    int32_t ReadPanelRecords(CDrapescopeData& data) override
    {
        // Set before the failure return, so the flag records the request itself, whatever its
        // outcome.
        panelsAsked = true;
        if (failPanels)
            return failPanels;
        for (const std::vector<uint8_t>& record : panels)
            ApplyOldResource(data, kPanelResource, record.data(), int32_t(record.size()));
        return 0;
    }
    // The length is the buffer's capacity on entry and the number of bytes copied on return; a
    // longer value is cut to fit. For a type that is not in the map the result is -109, and buffer
    // and length stay as they were.
    int32_t ReadResource(ResType type, uint8_t* buffer, int32_t* length) override
    {
        const auto found = values.find(type);
        if (found == values.end())
            return -109;
        *length = std::min<int32_t>(*length, int32_t(found->second.size()));
        std::copy(found->second.begin(), found->second.begin() + *length, buffer);
        return 0;
    }
};

} // namespace

// The 'XVM ' model wins when it gives panels; a model without panels, or one that does
// not read, falls back to the older resources, which append and set the values.
TEST_F(ModelStorage, DocumentModelFallsBackToOlderResources)
{
    CDrapescopeData source(&controller, 100, 100, 72.0);
    BuildTwoPanelModel(source);
    std::vector<uint8_t> record(size_t(source.GetPanel(1)->GetFlatSize()));
    // Only the second panel goes into the older records, while the XML holds both. The count and
    // the name then tell which source was used.
    source.GetPanel(1)->Flatten(record.data());
    NXML written;
    ASSERT_EQ(WriteModelXML(source, written), 0);

    FakeDocument document;
    document.panels = {record};
    document.values[kSizeResource] = {0x01, 0x00, 0x02, 0x00};
    document.values[kScaleResource] = {0x40, 0x00, 0, 0, 0, 0, 0, 0};
    // Starts as true, so the false expected after the first read must have been set by the
    // function.
    bool older = true;

    document.modelText = written.ToString(0);
    CDrapescopeData fromText(&controller, 100, 100, 72.0);
    ASSERT_EQ(ReadModelFromResources(fromText, document, older), 0);
    EXPECT_EQ(fromText.GetCount(), 2);
    EXPECT_FALSE(older);
    EXPECT_FALSE(document.panelsAsked);

    // The three texts are a model with a rate but no panels, no text at all, and XML that parses
    // but has an unknown colour space. Each has to end with the single older panel.
    for (const std::string& text : {std::string("<DrapescopeModel Rate=\"3\"/>"), std::string(),
                                    std::string("<DrapescopeModel><Panel><Color Space=\"?\"/></Panel>"
                                                "</DrapescopeModel>")}) {
        SCOPED_TRACE(text);
        document.modelText = text;
        CDrapescopeData model(&controller, 100, 100, 72.0);
        ASSERT_EQ(ReadModelFromResources(model, document, older), 0);
        EXPECT_TRUE(older);
        ASSERT_EQ(model.GetCount(), 1);
        EXPECT_EQ(PanelName(*model.GetPanel(0)), "Back \xC3\xA9");
        EXPECT_EQ(model.GetSizeX(), 512);
        EXPECT_EQ(model.GetSizeY(), 256);
        // The older scale of 2.0 sets the rate, also for the first text, whose own rate of 3 does
        // not remain.
        EXPECT_EQ(model.GetRate(), 0.5);
    }

    // No model anywhere: nothing found; a failing panel read is the status.
    FakeDocument empty;
    CDrapescopeData none(&controller, 100, 100, 72.0);
    // Every value resource answers -109 here, and the read still succeeds: absent resources count
    // as nothing found.
    ASSERT_EQ(ReadModelFromResources(none, empty, older), 0);
    EXPECT_FALSE(older);
    empty.failPanels = -1;
    EXPECT_EQ(ReadModelFromResources(none, empty, older), -1);
    // Cleared so that the panel read succeeds again, with no records. The -108 expected below can
    // then come only from the text that does not parse.
    empty.failPanels = 0;
    empty.modelText = "<broken";
    EXPECT_EQ(ReadModelFromResources(none, empty, older), -108);
}
