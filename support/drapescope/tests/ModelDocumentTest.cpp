// Reading and writing the model document: what is interpreted is regenerated,
// everything else survives unchanged.
#include "support/drapescope/NDrapescopeData.h"
#include "support/drapescope/tests/ModelTestSupport.h"

#include <gtest/gtest.h>

using namespace drapescope_test;

TEST(ModelDocumentTest, UnknownContentSurvivesAndInterpretedPartsComeLast)
{
    const std::string text =
        "<DrapescopeModel Version=\"3\" SizeX=\"512\">"
        "<Photo File=\"a.png\"/>"
        "<Panel Name=\"Front\" Extra=\"kept\">"
        "<TextureGrid><Grid Rows=\"1\" Columns=\"2\">0,0;100,0</Grid><Mark/></TextureGrid>"
        "<Note>hello</Note>"
        "<Color Space=\"cmyk\" Profile=\"x\">10,20,30,40</Color>"
        "<Texture Angle=\"15\" Path=\"design.tif\"/>"
        "<ModelGrid><Grid Rows=\"2\" Columns=\"2\" Units=\"mm\">0,0;10,0;0,10;10.2,10</Grid>"
        "</ModelGrid>"
        "</Panel>"
        "<panel Name=\"lower\"/>"
        "<Trailer/>"
        "</DrapescopeModel>";
    Model model(text);
    ASSERT_NE(model.m, nullptr);
    const std::string golden =
        "<DrapescopeModel Rate=\"1.0\" Resolution=\"72\" SizeX=\"512\" SizeY=\"0\" Version=\"3\">"
        "<Photo File=\"a.png\"/><panel Name=\"lower\"/><Trailer/>"
        "<Panel Brightness=\"0\" Contrast=\"0\" Extra=\"kept\" FillMode=\"image\" GroupID=\"0\" "
        "Light=\"255\" "
        "MaskIndex=\"-1\" MaskName=\"\" Name=\"Front\" ShadowsIndex=\"-2\" ShadowsName=\"\">"
        "<Note>hello</Note>"
        "<Texture Angle=\"15\" Path=\"design.tif\" Resolution=\"72\"/>"
        "<Color Profile=\"x\" Space=\"CMYK\">10,20,30,40</Color>"
        "<ModelGrid><Grid Columns=\"2\" Rows=\"2\" Units=\"pixels\">0,0;28,0;0,28;29,28</Grid></ModelGrid>"
        "<TextureGrid><Mark/><Grid Columns=\"2\" Rows=\"1\" Units=\"pixels\">0,0;100,0</Grid></TextureGrid>"
        "</Panel></DrapescopeModel>";
    EXPECT_EQ(Saved(model.m), golden);
    // The written text reads back to itself: the form is stable.
    Model again(Saved(model.m));
    EXPECT_EQ(Saved(again.m), golden);
    // Indented with a declaration: one element per line, lines ending in "\n".
    const std::string pretty = Saved(model.m, 3);
    EXPECT_EQ(pretty.rfind("<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<DrapescopeModel", 0), 0u);
    EXPECT_EQ(pretty.find('\r'), std::string::npos);
}

TEST(ModelDocumentTest, ModelDefaultsFillWhatTheDocumentLacks)
{
    NXML bare = Parse("<DrapescopeModel SizeY=\"99\"/>");
    NDrapescopeData model(bare, 640, 480, 150.0);
    EXPECT_DOUBLE_EQ(model.GetResolution(), 150.0);
    NXML written;
    model.GetXML(written);
    std::string value;
    ASSERT_TRUE(written.GetRootAttribute("Resolution", &value));
    EXPECT_EQ(value, "150");
    ASSERT_TRUE(written.GetRootAttribute("SizeX", &value));
    EXPECT_EQ(value, "640");
    ASSERT_TRUE(written.GetRootAttribute("SizeY", &value));
    EXPECT_EQ(value, "99");
    ASSERT_TRUE(written.GetRootAttribute("Rate", &value));
    EXPECT_EQ(value, "1.0");

    // The document's own resolution wins, also in another case; storing replaces it.
    NXML own = Parse("<DrapescopeModel resolution=\"300\"/>");
    NDrapescopeData other(own, 0, 0, 72.0);
    EXPECT_DOUBLE_EQ(other.GetResolution(), 300.0);
    other.SetResolution(96.0, false);
    EXPECT_DOUBLE_EQ(other.GetResolution(), 96.0);
}

TEST(ModelDocumentTest, ColourSpacesAndComponents)
{
    struct Case
    {
        const char* element;
        int32_t space;
        int32_t count;
        const char* written;
    };
    const Case cases[] = {
        {"<Color Space=\"RGB\">1,2,3</Color>", 0, 3, "<Color Space=\"RGB\">1,2,3</Color>"},
        {"<Color Space=\"rgb16\">1000,2000,3000,4000</Color>", 0, 4, "<Color Space=\"RGB\">255,0,0</Color>"},
        {"<Color Space=\"CMYK\">1,2,3,4</Color>", 2, 4, "<Color Space=\"CMYK\">1,2,3,4</Color>"},
        {"<Color Space=\"cmyk16\">1,2</Color>", 2, 2, "<Color Space=\"CMYK\">255,0,0,0</Color>"},
        {"<Color Space=\"Lab\">50,128,128</Color>", 3, 3, "<Color Space=\"LAB\">50,128,128</Color>"},
        {"<Color Space=\"LAB32\">50.5,0.25,-3.5</Color>", 3, 3, "<Color Space=\"LAB\">255,0,0</Color>"},
        // An unknown space keeps the colour; the stored "Space" is written over.
        {"<Color Space=\"HSB\">9,9,9</Color>", 0, 3, "<Color Space=\"RGB\">255,0,0</Color>"},
        // Without "Space" the depth is unknown: the text is not read.
        {"<Color>7,7,7,7,7</Color>", 0, 3, "<Color Space=\"RGB\">255,0,0</Color>"},
        // More than 16 values: the first 16 are read.
        {"<Color Space=\"RGB\">1,2,3,4,5,6,7,8,9,10,11,12,13,14,15,16,17,18</Color>", 0, 16,
         "<Color Space=\"RGB\">1,2,3</Color>"},
        // A value that is no number ends the reading with the colour as it was.
        {"<Color Space=\"CMYK\">1,x,3</Color>", 2, 3, "<Color Space=\"CMYK\">255,0,0,0</Color>"},
    };
    for (const Case& c : cases) {
        NVirtualColor colour;
        colour.SetXML(Parse(c.element));
        EXPECT_EQ(colour.GetSpace(), c.space) << c.element;
        EXPECT_EQ(colour.GetCount(), c.count) << c.element;
        NXML written;
        colour.GetXML(written);
        EXPECT_EQ(written.ToString(0), c.written) << c.element;
    }
    NVirtualColor fresh;
    fresh.SetXML(Parse("<Color Space=\"CMYK\">9,8,7,6</Color>"));
    fresh.SetDefaults();
    EXPECT_EQ(fresh.GetSpace(), 0);
    EXPECT_EQ(fresh.GetComponents()[0], 255);
}

TEST(ModelDocumentTest, GridUnitsAndCounts)
{
    struct Case
    {
        const char* grid;
        double resolution;
        int32_t rows;
        int32_t cols;
        const char* points; // written back, in pixels
    };
    const Case cases[] = {
        {"<Grid Rows=\"1\" Columns=\"2\" Units=\"pixels\">1.4,2.6;-1.5,3</Grid>", 72, 1, 2, "1,3;-2,3"},
        {"<Grid Rows=\"1\" Columns=\"2\" Units=\"px\">10,20;30,40</Grid>", 300, 1, 2, "10,20;30,40"},
        {"<Grid Rows=\"1\" Columns=\"2\">10,20;30,40</Grid>", 300, 1, 2, "10,20;30,40"},
        // 25.4 mm = 1 inch = 300 pixels at 300 ppi.
        {"<Grid Rows=\"1\" Columns=\"2\" Units=\"millimeter\">25.4,12.7;0,2.54</Grid>", 300, 1, 2,
         "300,150;0,30"},
        {"<Grid Rows=\"1\" Columns=\"1\" Units=\"cm\">2.54,1.27</Grid>", 100, 1, 1, "100,50"},
        {"<Grid Rows=\"1\" Columns=\"1\" Units=\"inch\">2,0.5</Grid>", 150, 1, 1, "300,75"},
        // Points, and every other word counts as points.
        {"<Grid Rows=\"1\" Columns=\"1\" Units=\"point\">72,36</Grid>", 200, 1, 1, "200,100"},
        {"<Grid Rows=\"1\" Columns=\"1\" Units=\"furlong\">72,36</Grid>", 200, 1, 1, "200,100"},
        // A piece without "," gives both coordinates.
        {"<Grid Rows=\"1\" Columns=\"2\">5;6,7</Grid>", 72, 1, 2, "5,5;6,7"},
        // Coordinates beyond the float range, or at a resolution of 0, read as 0.
        {"<Grid Rows=\"1\" Columns=\"2\">1e39,2;inf,-1e40</Grid>", 72, 1, 2, "0,2;0,0"},
        {"<Grid Rows=\"1\" Columns=\"1\" Units=\"mm\">25.4,12.7</Grid>", 0, 1, 1, "0,0"},
        // Points beyond Rows × Columns are dropped.
        {"<Grid Rows=\"1\" Columns=\"2\">1,1;2,2;3,3</Grid>", 72, 1, 2, "1,1;2,2"},
        // Fewer points than Rows × Columns: the whole rows given.
        {"<Grid Rows=\"3\" Columns=\"2\">1,1;2,2;3,3</Grid>", 72, 1, 2, "1,1;2,2"},
        {"<Grid Rows=\"3\" Columns=\"2\">1,1</Grid>", 72, 0, 0, ""},
        // No columns, negative counts, counts that are no numbers: no points.
        {"<Grid Rows=\"2\" Columns=\"0\">1,1;2,2</Grid>", 72, 0, 0, ""},
        {"<Grid Rows=\"2\">1,1;2,2</Grid>", 72, 0, 0, ""},
        {"<Grid Rows=\"-2\" Columns=\"-1\">1,1;2,2</Grid>", 72, 0, 0, ""},
        {"<Grid Rows=\"two\" Columns=\"2\">1,1;2,2</Grid>", 72, 0, 0, ""},
        {"<Grid Rows=\"2147483647\" Columns=\"2147483647\">1,1;2,2</Grid>", 72, 0, 0, ""},
    };
    for (const Case& c : cases) {
        NVirtualModelGrid grid;
        grid.ReadGrid(Parse(std::string("<ModelGrid>") + c.grid + "</ModelGrid>"), c.resolution);
        int32_t rows = -1;
        int32_t cols = -1;
        grid.GetGrid().GetSize(rows, cols);
        EXPECT_EQ(rows, c.rows) << c.grid;
        EXPECT_EQ(cols, c.cols) << c.grid;
        NXML written;
        grid.GetXML(written);
        NXML element;
        ASSERT_TRUE(written.GetNode("ModelGrid.Grid", &element, -1)) << c.grid;
        EXPECT_EQ(element.GetRootValue(), c.points) << c.grid;
        std::string units;
        ASSERT_TRUE(element.GetRootAttribute("Units", &units));
        EXPECT_EQ(units, "pixels");
    }
}
