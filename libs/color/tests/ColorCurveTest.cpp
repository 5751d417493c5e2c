#include "libs/color/NColorCurve.h"
#include "libs/color/tests/ColorTestSupport.h"
#include "libs/geometric/NCurveACV.h"
#include "libs/utilities/NLog.h"

#include <chrono>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <thread>
#include <unistd.h>

using colortest::Parse;
using colortest::Text;

namespace {

class ColorCurveTest : public testing::Test
{
protected:
    void SetUp() override
    {
        m_dir = std::filesystem::path(colortest::TempRoot()) /
                ("curves-" + std::string(testing::UnitTest::GetInstance()->current_test_info()->name()));
        std::filesystem::create_directories(m_dir);
        NCurveACV map;
        map.PushBack({MakeCurvePoint(0, 0), MakeCurvePoint(255, 255)});
        map.PushBack({MakeCurvePoint(0, 255), MakeCurvePoint(255, 0)});
        EXPECT_EQ(map.SaveToFile(Path("tone.acv")), 0);
        std::ofstream(Path("notes.txt")) << "not a curve";
    }
    void TearDown() override { std::filesystem::remove_all(m_dir); }

    std::string Path(const std::string& name) const { return (m_dir / name).string(); }

    std::filesystem::path m_dir;
};

struct ResolverCall
{
    int answer = 0;
    std::string path;
    std::vector<std::string> seen;
    bool leavePathEmpty = false;
};

int Resolver(const char* first, const char* second, char** found, void* user)
{
    auto* call = static_cast<ResolverCall*>(user);
    call->seen = {first, second};
    if (call->answer > 0 && !call->leavePathEmpty)
        *found = strdup(call->path.c_str());
    return call->answer;
}

// The lines the installed log wrote once its thread has caught up with `until`.
// What the log file holds past `start`.
std::string LogText(const std::filesystem::path& file, size_t start, const std::string& until)
{
    std::string text;
    for (int i = 0; i < 500 && text.find(until) == std::string::npos; ++i) {
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
        std::ifstream in(file);
        text.assign(std::istreambuf_iterator<char>(in), {});
        text = text.size() > start ? text.substr(start) : std::string();
    }
    return text;
}

} // namespace

TEST_F(ColorCurveTest, LoadingThroughAliasAndResolver)
{
    // The log stays installed after the test (a log cannot be uninstalled), so it
    // outlives it, in a folder of its own; the test reads what it added.
    static const std::filesystem::path folder = std::filesystem::path(colortest::TempRoot()) / "curve-log";
    std::filesystem::create_directories(folder);
    static NLog log;
    log.SetName(NString("colorcurve"));
    log.SetFolder(NString(folder.string()));
    NLog* previous = NLog::Set(&log);
    const std::filesystem::path file = folder / "colorcurve.log";
    const size_t start = std::filesystem::exists(file) ? std::filesystem::file_size(file) : 0;

    // Read from XML: nothing is loaded until asked.
    NColorCurve curve(Parse("<Curve Alias=\"" + Path("tone.acv") + "\" index=\"1\"/>"));
    EXPECT_FALSE(curve.HasCurves());
    EXPECT_TRUE(curve.LoadCurve(nullptr, nullptr));
    EXPECT_EQ(curve.GetCurve().CountCurves(), 2);

    // Another extension counts as loaded, with an empty set.
    NColorCurve text(Parse("<Curve Alias=\"" + Path("notes.txt") + "\"/>"));
    EXPECT_TRUE(text.LoadCurve(nullptr, nullptr));
    EXPECT_FALSE(text.HasCurves());

    // No "Alias": nothing loaded, nothing logged.
    NColorCurve bare(Parse("<Curve index=\"0\"/>"));
    EXPECT_FALSE(bare.LoadCurve(nullptr, nullptr));

    // A missing file, a resolver answering 0: "not found", with the alias marked as UTF-8 twice.
    const std::string missing = Path("gone.acv");
    NColorCurve lost(Parse("<Curve Alias=\"" + missing + "\"/>"));
    ResolverCall none;
    EXPECT_FALSE(lost.LoadCurve(Resolver, &none));
    EXPECT_EQ(none.seen, std::vector<std::string>({"\xEF\xBB\xBF" + missing, "\xEF\xBB\xBF" + missing}));
    EXPECT_FALSE(lost.HasCurves());
    // A positive answer without a path is "not found" too.
    ResolverCall empty{1, "", {}, true};
    EXPECT_FALSE(lost.LoadCurve(Resolver, &empty));

    // A resolver naming another existing file loads it; "Alias" stays as read.
    ResolverCall found{1, Path("tone.acv"), {}, false};
    EXPECT_TRUE(lost.LoadCurve(Resolver, &found));
    EXPECT_EQ(lost.GetCurve().CountCurves(), 2);
    EXPECT_NE(Text(lost.GetXML()).find("Alias=\"" + missing + "\""), std::string::npos);

    // An existing file that does not load.
    std::ofstream(Path("broken.acv")) << "x";
    NColorCurve broken(Parse("<Curve Alias=\"" + Path("broken.acv") + "\"/>"));
    EXPECT_FALSE(broken.LoadCurve(nullptr, nullptr));

    const std::string logged = LogText(file, start, "Can't load curve file");
    if (previous != nullptr)
        NLog::Set(previous);
    EXPECT_NE(logged.find("FATAL"), std::string::npos) << logged;
    EXPECT_NE(logged.find("NColorCurve::_loadCurve"), std::string::npos) << logged;
    EXPECT_NE(logged.find("NColorCurve"), std::string::npos) << logged;
    EXPECT_NE(logged.find("Curve file '" + missing + "' not found."), std::string::npos) << logged;
    EXPECT_NE(logged.find("Can't load curve file '" + Path("broken.acv") + "'."), std::string::npos)
        << logged;
    size_t notFound = 0;
    for (size_t at = logged.find("not found."); at != std::string::npos;
         at = logged.find("not found.", at + 1))
        ++notFound;
    EXPECT_EQ(notFound, 2u); // the resolver's 0 and its empty answer, once each
}

TEST_F(ColorCurveTest, LookupTables)
{
    NColorCurve curve{NPath(Path("tone.acv").c_str())};
    ASSERT_TRUE(curve.HasCurves());
    std::vector<int32_t> table(65536, 7);
    EXPECT_EQ(curve.GetLUT(table.data(), 65535, 0), -1);
    EXPECT_EQ(table[0], 7);
    EXPECT_EQ(curve.GetLUT(table.data(), 65536, 4), 0);
    for (int i = 0; i < 65536; i += 4099)
        EXPECT_TRUE(table[static_cast<size_t>(i)] == 65535 - i || table[static_cast<size_t>(i)] == 65536 - i)
            << i;
    EXPECT_EQ(table[0], 65535);
    EXPECT_EQ(table[65535], 0);

    // A curve index the set does not hold: -2, and the caller's values still inverted.
    NColorCurve far(Parse("<Curve Alias=\"" + Path("tone.acv") + "\" index=\"5\"/>"));
    ASSERT_TRUE(far.LoadCurve(nullptr, nullptr));
    for (int i = 0; i < 65536; ++i)
        table[static_cast<size_t>(i)] = i;
    EXPECT_EQ(far.GetLUT(table.data(), 65536, 4), -2);
    EXPECT_EQ(table[0], 65535);
    EXPECT_EQ(table[100], 65435);

    // The curve XML of the element when the file cannot be loaded.
    NColorCurve fallback;
    EXPECT_EQ(fallback.SetXMLWithResolver(
                  Parse("<Curve Alias=\"" + Path("none.acv") + "\">0,0;255,128</Curve>"), nullptr, nullptr),
              0);
    EXPECT_EQ(fallback.GetCurve().CountCurves(), 1);
    EXPECT_FALSE(fallback.IsEqual(curve));
    NColorCurve copy(curve);
    EXPECT_TRUE(copy.IsEqual(curve));
}
