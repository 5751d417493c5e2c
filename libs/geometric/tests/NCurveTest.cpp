/*
 * Checks curve sets from text to file and back: curve texts are packed into points, sets are built
 * from XML, and point maps and lookup tables are told apart by file extension and type code.
 * Helpers turn a text into an XML element and read one curve's points, while a subclass that
 * replaces the text parser reaches the failure paths of the XML loader. The fixture writes a
 * lookup table whose line maps each input to itself. The log test can leave its log installed for
 * the whole process; the others work on local curves and files.
 */
#include "libs/geometric/NCurve.h"
#include "libs/geometric/NCurveACV.h"
#include "libs/geometric/NCurveLUT.h"
#include "libs/geometric/tests/RecordFileFixture.h"
#include "libs/utilities/NLog.h"
#include "libs/utilities/NXML.h"

#include <chrono>
#include <sstream>
#include <thread>

namespace {

NXML Element(const std::string& text)
{
    NXML xml;
    EXPECT_TRUE(xml.FromString(text));
    return xml;
}

// A refused index fails the test here, not at the caller's line, and the caller still gets a list
// to compare.
NCurvePoints PointsOf(const NCurve& curve, int index)
{
    NCurvePoints points;
    EXPECT_TRUE(curve.GetPointsCurve(points, index));
    return points;
}

// A set whose curve texts cannot be parsed: each reading answers the code.
class FailingCurve : public NCurve
{
public:
    // Code 1000 selects the exception; other codes are returned as the parser's result.
    explicit FailingCurve(int code) : m_code(code) {}
    int ParseCurveText(const NDataContainer&, int16_t& count, int16_t*, int16_t*) const override
    {
        // Set before the throw, so the count is zero on both paths.
        count = 0;
        if (m_code == 1000)
            throw std::runtime_error("parser gone");
        return m_code;
    }

private:
    int m_code;
};

} // namespace

class NCurveTest : public RecordFileTest
{
protected:
    // One channel from (0, 0) to (65535, 65535) at full output.
    std::string LutFile(const std::string& name)
    {
        // The last two records carry the end points 0,0 and 65535,65535. The straight line between
        // them gives back its input, which is why a rasterised table can be checked with
        // table[1000] == 1000.
        return Write(name, 1,
                     {{8, 0, RecordData().Name("lut").I32(0).F64(400).I32(1)},
                      {11, 0, RecordData().I32(1).Zeros(4).F64(100).F64(0)},
                      {2, 0, RecordData().I32(0).I32(0)},
                      {2, 0, RecordData().I32(65535).I32(65535)}});
    }
};

TEST_F(NCurveTest, CurveTexts)
{
    // Empty pairs are skipped, a text without a comma gives no point, and a number that cannot be
    // read counts as 0, so "a,b" becomes the point 0,0.
    const struct
    {
        const char* text;
        // Each point packs two signed 16-bit halves into one number: 255,255 is 255 * 65536 + 255
        // = 16711935. 40000 does not fit a signed half and wraps to 40000 - 65536 = -25536.
        std::vector<int32_t> points;
    } cases[] = {
        {"0,0;255,255", {0, 255 * 65536 + 255}},
        {"0,0;;128,100;", {0, MakeCurvePoint(128, 100)}},
        {"12", {}},
        {"", {}},
        {"a,b;7,x,9", {0, MakeCurvePoint(7, 0)}},
        {"40000,-1", {MakeCurvePoint(-25536, -1)}},
    };
    for (const auto& c : cases) {
        NXML xml = Element(std::string("<Curve>") + c.text + "</Curve>");
        const NCurve curve(xml);
        // A text without points still makes a curve, so the count stays 1 where the point list is
        // empty.
        EXPECT_EQ(curve.CountCurves(), 1) << c.text;
        EXPECT_EQ(PointsOf(curve, 0), c.points) << c.text;
    }
    // At most 256 points are kept.
    std::string many;
    for (int i = 0; i < 300; ++i)
        many += std::to_string(i) + "," + std::to_string(i) + ";";
    // The 300 pairs are cut to 256; the curve is not rejected for its length.
    const NCurve capped(Element("<Curve>" + many + "</Curve>"));
    EXPECT_EQ(PointsOf(capped, 0).size(), 256u);
}

TEST_F(NCurveTest, CurveSetsFromXML)
{
    const NCurve three(Element("<ColorCurve><Curves><Curve>0,0;255,255</Curve><Red>0,10</Red>"
                               "<Curve>1,2;3,4;5,6</Curve></Curves></ColorCurve>"));
    EXPECT_EQ(three.GetCurveType(), 0);
    ASSERT_EQ(three.CountCurves(), 3);
    // The second curve comes from the Red element: children of Curves are taken in order, whatever
    // their name.
    EXPECT_EQ(PointsOf(three, 1), NCurvePoints({MakeCurvePoint(0, 10)}));
    EXPECT_EQ(PointsOf(three, 2).size(), 3u);

    const NCurve empty(Element("<ColorCurve><Curves/></ColorCurve>"));
    // A Curves element without children gives one empty curve, not an empty set.
    ASSERT_EQ(empty.CountCurves(), 1);
    EXPECT_TRUE(PointsOf(empty, 0).empty());

    // Written back as the value of "Curve".
    NXML out;
    EXPECT_EQ(three.GetXMLCurve(out, 2), 0);
    EXPECT_EQ(out.GetRootName(), "Curve");
    EXPECT_EQ(out.GetRootValue(), "1,2;3,4;5,6");
    // Index 3 is one past the last of three curves; -3 is the answer for an index outside the set.
    EXPECT_EQ(three.GetXMLCurve(out, 3), -3);
    NCurve wide;
    // The half is written back signed, so a text that was read with 40000 comes out with -25536.
    wide.PushBackCurve({MakeCurvePoint(40000 - 65536, 5)});
    NXML written;
    EXPECT_EQ(wide.GetXMLCurve(written, 0), 0);
    EXPECT_EQ(written.GetRootValue(), "-25536,5");
}

TEST_F(NCurveTest, ParseFailuresAreLogged)
{
    // The log stays installed after the test (a log cannot be uninstalled), so it
    // outlives it, in a folder of its own; the test reads what it added.
    // The folder goes when the process ends, after the log (made later, so ended first).
    static const struct LogFolder
    {
        // The process id keeps test processes that run at the same time out of each other's
        // folder.
        std::filesystem::path path =
            std::filesystem::temp_directory_path() / ("tvrk-curvelog-" + std::to_string(::getpid()));
        ~LogFolder()
        {
            // The overload with an error code does not throw on a file system error, which matters
            // inside a destructor.
            std::error_code ignored;
            std::filesystem::remove_all(path, ignored);
        }
    } logFolder;
    const std::filesystem::path& folder = logFolder.path;
    std::filesystem::create_directories(folder);
    static NLog log;
    log.SetName(NString("curves"));
    log.SetFolder(NString(folder.string()));
    NLog* previous = NLog::Set(&log);
    const std::filesystem::path file = folder / "curves.log";
    // A repeated run in one process appends to the same file, so only text after this offset
    // belongs to this run.
    const size_t start = std::filesystem::exists(file) ? std::filesystem::file_size(file) : 0;
    FailingCurve failing(7);
    // The parser's code is passed through unchanged, while an exception is turned into -1 below.
    EXPECT_EQ(failing.LoadFromXML(Element("<Curve>0,0</Curve>")), 7);
    FailingCurve throwing(1000);
    EXPECT_EQ(throwing.LoadFromXML(Element("<Curve>0,0</Curve>")), -1);
    std::string text;
    // The log writes on its own thread: wait until both lines are there.
    for (int i = 0; i < 500 && text.find("parser gone") == std::string::npos; ++i) {
        // At most 500 rounds of 10 ms, about five seconds, and then the checks below fail with the
        // text read so far.
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
        std::ifstream in(file);
        text.assign(std::istreambuf_iterator<char>(in), {});
        // A file that has not grown beyond the offset counts as empty.
        text = text.size() > start ? text.substr(start) : std::string();
    }
    if (previous)
        NLog::Set(previous);
    EXPECT_NE(text.find("FATAL"), std::string::npos) << text;
    EXPECT_NE(text.find("NCurve::LoadFromXML"), std::string::npos) << text;
    EXPECT_NE(text.find("Curve parse error 7."), std::string::npos) << text;
    // Anything else is told with its own reason.
    EXPECT_NE(text.find("NCurve::LoadFromXML: parser gone"), std::string::npos) << text;
}

TEST_F(NCurveTest, MapsByTypeAndExtension)
{
    NCurve curve;
    curve.PushBackCurve({MakeCurvePoint(0, 0), MakeCurvePoint(255, 255)});
    const std::string upper = PathOf("CURVES.ACV");
    const std::string lower = PathOf("curves.acv");
    EXPECT_EQ(curve.SaveToFile(NPath(upper)), 0);
    EXPECT_EQ(curve.SaveToFile(NPath(lower)), 0);
    EXPECT_EQ(curve.SaveToFile(NPath(PathOf("curves.lut"))), -3);
    // An unknown extension answers 0 although no file is written, so 0 alone does not prove a
    // save.
    EXPECT_EQ(curve.SaveToFile(NPath(PathOf("curves.bin"))), 0);
    EXPECT_FALSE(std::filesystem::exists(PathOf("curves.bin")));

    for (const std::string& path : {upper, lower}) {
        NCurve read(NPath(path.c_str()));
        EXPECT_EQ(read.GetCurveType(), 0);
        EXPECT_TRUE(read == curve);
    }
    // An unknown extension answers 0 and keeps the map.
    NCurve kept = curve;
    EXPECT_EQ(kept.LoadFromFile(NPath(PathOf("notes.txt"))), 0);
    EXPECT_TRUE(kept == curve);
    std::istringstream nothing;
    EXPECT_EQ(kept.LoadFromStream(nothing, "tiff"), 0);
    EXPECT_EQ(kept.CountCurves(), 1);

    // Lookup tables: loaded by extension, rasterised, never equal, never written.
    const std::string lut = LutFile("map.lut");
    NCurve a(NPath(lut.c_str()));
    NCurve b(NPath(lut.c_str()));
    EXPECT_EQ(a.GetCurveType(), 1);
    EXPECT_EQ(a.CountCurves(), 1);
    EXPECT_FALSE(a == b);
    EXPECT_TRUE(a != b);
    EXPECT_EQ(a.SaveToFile(NPath(PathOf("copy.lut"))), 0);
    EXPECT_EQ(a.SaveToFile(NPath(PathOf("copy.acv"))), -3);
    std::vector<std::string> names;
    EXPECT_EQ(a.GetCurvesID(names), 0);
    EXPECT_EQ(names, std::vector<std::string>({"1"}));
    // One entry for each 16-bit input. The -1 filling cannot be mistaken for the expected 1000.
    std::vector<int32_t> table(65536, -1);
    EXPECT_TRUE(a.RasterCurve16(table.data(), 0));
    EXPECT_EQ(table[1000], 1000);
    NXML out;
    EXPECT_EQ(a.GetXMLCurve(out, 0), 0);
    // 65535 read as a signed 16-bit half is -1, hence the second point.
    EXPECT_EQ(out.GetRootValue(), "0,0;-1,-1"); // output first, as signed halves

    // Sets without a map.
    NCurve none(NPath(PathOf("missing.acv").c_str()));
    NCurve other(NPath(PathOf("missing.lut").c_str()));
    EXPECT_EQ(none.GetCurveMap(), nullptr);
    EXPECT_TRUE(none == other);
    EXPECT_FALSE(none == curve);
    EXPECT_EQ(none.SaveToFile(NPath(upper)), -2);
    EXPECT_EQ(none.GetXMLCurve(out, 0), -2);
    EXPECT_EQ(none.GetCurveType(), -1);
    EXPECT_EQ(none.CountCurves(), 0);
    EXPECT_FALSE(none.RasterCurve8(table.data(), 0));
    EXPECT_FALSE(none.PushBackCurve({}));
    NCurve assigned;
    assigned = none;
    EXPECT_EQ(assigned.GetCurveMap(), nullptr);
    assigned = curve;
    EXPECT_TRUE(assigned == curve);
    // Assignment makes a map of its own: the contents are equal but the pointers differ, so
    // changing one set does not reach the other.
    EXPECT_NE(assigned.GetCurveMap(), curve.GetCurveMap());
}
