// The exported functions: loaders, saving with its size query, panels by index
// and position, texture points on a copy of the panel, and the error handler.
#include "support/drapescope/jovDrapescope.h"
#include "support/drapescope/tests/ModelTestSupport.h"

#include "libs/utilities/NErrorHandler.h"
#include "libs/utilities/NException.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <unistd.h>
#include <vector>

using namespace drapescope_test;

namespace {

// Collects what the library hands to the error handler.
class RecordingHandler : public NErrorHandler
{
public:
    void OnException() override { m_messages.push_back("unknown"); }
    void OnException(const NException& e) override { m_messages.push_back(e.GetDisplayText()); }
    void OnException(const std::exception& e) override { m_messages.push_back(e.what()); }
    std::vector<std::string> m_messages;
};

// Installs a recording handler for the test and puts the previous one back.
class HandlerScope
{
public:
    // m_handler is declared before m_previous, so it is already built when the initializer hands
    // its address to the library. Swapping the two members would register an object that is not
    // constructed yet.
    HandlerScope() : m_previous(jovDS_SetErrorHandler(&m_handler)) {}
    // The body runs before the members are destroyed, so the library has let go of m_handler by
    // the time it goes away.
    ~HandlerScope() { jovDS_SetErrorHandler(m_previous); }
    // A copy would also put the previous handler back when it died, cutting off the original scope
    // while its test was still recording.
    HandlerScope(const HandlerScope&) = delete;
    HandlerScope& operator=(const HandlerScope&) = delete;
    RecordingHandler m_handler;

private:
    NErrorHandler* m_previous;
};

// Gives each test a directory of its own, made fresh before the body runs and removed after it, so
// a test can create files and folders without seeing those of another.
class jovDrapescopeTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        const auto* info = ::testing::UnitTest::GetInstance()->current_test_info();
        // The process id keeps parallel runs of the test program apart, and the test name keeps
        // the tests within one run apart.
        m_dir = std::filesystem::temp_directory_path() /
                ("tvrk-drapescope-" + std::to_string(::getpid()) + "-" + info->name());
        // A run that died before TearDown may have left files under the same process id; they go
        // first, so that a file meant to be missing really is missing.
        std::filesystem::remove_all(m_dir);
        std::filesystem::create_directories(m_dir);
    }
    void TearDown() override { std::filesystem::remove_all(m_dir); }

    std::string Write(const std::string& name, const std::string& text) const
    {
        const std::string path = (m_dir / name).string();
        // The temporary stream is flushed and closed at the end of this statement, so the file is
        // complete before its path is returned. Binary mode keeps the bytes exactly as given.
        std::ofstream(path, std::ios::binary) << text;
        return path;
    }

    std::filesystem::path m_dir;
};

// The first panel spans 0..100 in both directions and the second 50..150, so they share the square
// 50..100. The second is saved later and lies on top there, which the position test relies on.
const std::string kTwoOverlapping =
    ModelText(PanelText("under", 2, 2, Lattice(2, 2, 0, 0, 100, 100), Lattice(2, 2, 0, 0, 10, 10)) +
              PanelText("over", 2, 2, Lattice(2, 2, 50, 50, 100, 100), Lattice(2, 2, 0, 0, 10, 10)));

} // namespace

TEST_F(jovDrapescopeTest, FilesLoadByTheirExtension)
{
    HandlerScope handler;
    const std::string text =
        ModelText(PanelText("p", 2, 2, Lattice(2, 2, 0, 0, 8, 8), Lattice(2, 2, 0, 0, 8, 8)));
    for (const char* name : {"model.xvm", "MODEL.XVM"}) {
        // The string from Write is a temporary that lives until the end of this full expression,
        // so the pointer from c_str() holds for the whole load call.
        Model model(jovDS_LoadModelFromFile(Write(name, text).c_str(), nullptr, nullptr));
        ASSERT_NE(model.m, nullptr) << name;
        EXPECT_NE(jovDS_GetPanelAddr(model.m, 0), nullptr) << name;
    }
    // The text is the same valid model as above, so the null can only come from the extension.
    EXPECT_EQ(jovDS_LoadModelFromFile(Write("model.xml", text).c_str(), nullptr, nullptr), nullptr);
    EXPECT_EQ(jovDS_LoadModelFromFile(nullptr, nullptr, nullptr), nullptr);
    // The path's byte-order mark is read: UTF-8 after EF BB BF.
    Model marked(
        jovDS_LoadModelFromFile(("\xEF\xBB\xBF" + Write("m\xC3\xA9.xvm", text)).c_str(), nullptr, nullptr));
    EXPECT_NE(jovDS_GetPanelAddr(marked.m, 0), nullptr);
    // The unsupported extension and the null path were turned down without a word to the handler;
    // only loads that were tried and failed report there.
    EXPECT_TRUE(handler.m_handler.m_messages.empty());
}

TEST_F(jovDrapescopeTest, FileFailuresGoToTheErrorHandler)
{
    HandlerScope handler;
    // sizeY comes before sizeX.
    Model missing(
        jovDS_LoadModelFromFileWithSize((m_dir / "none.xvm").c_str(), 480, 640, 200.0, 0, nullptr, nullptr));
    // A failed read still gives a model: one without panels that carries the size and resolution
    // passed in. This differs from an unsupported extension, which gives null.
    ASSERT_NE(missing.m, nullptr);
    EXPECT_EQ(jovDS_GetPanelAddr(missing.m, 0), nullptr);
    // The arguments 480, 640 come out as SizeY 480 and SizeX 640, which pins the argument order.
    EXPECT_EQ(Saved(missing.m),
              "<DrapescopeModel Rate=\"1.0\" Resolution=\"200\" SizeX=\"640\" SizeY=\"480\"/>");
    // This must be an ASSERT, because the next line indexes the first message and would read past
    // an empty vector.
    ASSERT_EQ(handler.m_handler.m_messages.size(), 1u);
    EXPECT_NE(handler.m_handler.m_messages[0].find("none.xvm"), std::string::npos);

    Model broken(
        jovDS_LoadModelFromFile(Write("broken.xvm", "<DrapescopeModel><Panel>").c_str(), nullptr, nullptr));
    ASSERT_NE(broken.m, nullptr);
    // The count is cumulative: one message for the missing file and one for the unclosed XML. Each
    // failed load below adds exactly one more.
    EXPECT_EQ(handler.m_handler.m_messages.size(), 2u);
    std::filesystem::create_directories(m_dir / "folder.xvm");
    // The path exists and has the right extension but is a directory, so the failure comes from
    // reading it and not from a missing name.
    Model folder(jovDS_LoadModelFromFile((m_dir / "folder.xvm").c_str(), nullptr, nullptr));
    ASSERT_NE(folder.m, nullptr);
    EXPECT_EQ(handler.m_handler.m_messages.size(), 3u);

    // A null handler is refused: the installed one stays.
    EXPECT_EQ(jovDS_SetErrorHandler(nullptr), &handler.m_handler);
    // Failing once more shows that the recorder is still the active handler: the fourth message
    // could not arrive here otherwise.
    Model again(jovDS_LoadModelFromFile((m_dir / "none.xvm").c_str(), nullptr, nullptr));
    EXPECT_EQ(handler.m_handler.m_messages.size(), 4u);
}

TEST_F(jovDrapescopeTest, StreamsAndTheSizeQuery)
{
    HandlerScope handler;
    // The length 7 counts the characters of the literal without its terminating NUL.
    EXPECT_EQ(jovDS_LoadModelFromStream("not xml", 7, nullptr, nullptr), nullptr);
    EXPECT_EQ(jovDS_LoadModelFromStream(nullptr, 0, nullptr, nullptr), nullptr);
    // Only the first length bytes are read.
    const std::string text = kTwoOverlapping + "trailing bytes";
    // With the full length the trailing bytes belong to the text and spoil it. The load below
    // passes the same pointer with the shorter length and succeeds, so the length alone decides
    // where reading stops.
    EXPECT_EQ(jovDS_LoadModelFromStream(text.data(), static_cast<unsigned>(text.size()), nullptr, nullptr),
              nullptr);
    Model model(jovDS_LoadModelFromStreamWithSize(text.data(), static_cast<unsigned>(kTwoOverlapping.size()),
                                                  30, 40, 96.0, 0, nullptr, nullptr));
    ASSERT_NE(model.m, nullptr);
    // Each text that failed to load told the handler why, once; a null text is no failure.
    EXPECT_EQ(handler.m_handler.m_messages.size(), 2u);
    for (const std::string& message : handler.m_handler.m_messages)
        EXPECT_FALSE(message.empty());

    unsigned size = 0;
    // With a null buffer the call only reports the bytes needed, and size then serves as the
    // capacity for the real save.
    ASSERT_EQ(jovDS_SaveModelToStream(model.m, nullptr, &size, 1), 0);
    const std::string saved = Saved(model.m, 1);
    // The total is three bytes of byte-order mark, the text itself and one closing NUL; a text of
    // 200 bytes would need 204.
    EXPECT_EQ(size, 3 + saved.size() + 1);
    std::vector<char> exact(size, 'x');
    ASSERT_EQ(jovDS_SaveModelToStream(model.m, exact.data(), &size, 1), 0);
    EXPECT_EQ(std::string(exact.data(), 3), "\xEF\xBB\xBF");
    EXPECT_EQ(exact.back(), '\0');
    // One byte too few is the tightest failing case. The call must return its code, leave the size
    // as passed and write nothing, which the untouched 'x' shows.
    unsigned shortSize = size - 1;
    std::vector<char> shortBuffer(shortSize, 'x');
    EXPECT_EQ(jovDS_SaveModelToStream(model.m, shortBuffer.data(), &shortSize, 1), -108);
    EXPECT_EQ(shortSize, size - 1);
    EXPECT_EQ(shortBuffer[0], 'x');
    EXPECT_EQ(jovDS_SaveModelToStream(nullptr, nullptr, &size, 0), -5);
    EXPECT_EQ(jovDS_SaveModelToStream(model.m, exact.data(), nullptr, 0), -999);
    // The stream loader takes 30, 40 in the same order as the file loader, height first, so they
    // are saved as SizeX 40 and SizeY 30.
    EXPECT_NE(saved.find("SizeX=\"40\" SizeY=\"30\""), std::string::npos);
}

TEST_F(jovDrapescopeTest, PanelsByIndexAndPosition)
{
    Model model(kTwoOverlapping);
    // Panels are indexed in the order of the text, so index 0 is the lower panel and index 1 the
    // upper one.
    NDrapescopePanel* under = jovDS_GetPanelAddr(model.m, 0);
    NDrapescopePanel* over = jovDS_GetPanelAddr(model.m, 1);
    ASSERT_NE(under, nullptr);
    ASSERT_NE(over, nullptr);
    EXPECT_EQ(jovDS_GetPanelAddr(model.m, 2), nullptr);
    EXPECT_EQ(jovDS_GetPanelAddr(model.m, -1), nullptr);
    EXPECT_EQ(jovDS_GetPanelAddr(nullptr, 0), nullptr);

    // The expected position counts from the top, the reverse of the index: the upper panel has
    // index 1 but position 0. A miss is a null panel with position -1.
    struct Case
    {
        int x;
        int y;
        NDrapescopePanel* panel;
        int position;
    };
    // The point 100,100 lies in both panels and goes to the upper one. The points 150,150 and
    // 0,100 sit on outer edges, which count as inside, while 200,20 is beyond both panels.
    const Case cases[] = {
        {75, 75, over, 0},  {10, 10, under, 1},     {150, 150, over, 0},   {100, 100, over, 0},
        {0, 100, under, 1}, {200, 20, nullptr, -1}, {-1, -1, nullptr, -1},
    };
    for (const Case& c : cases) {
        // No case expects 42, so a call that left the position unwritten would be caught.
        int position = 42;
        EXPECT_EQ(jovDS_GetPanelByPosition(model.m, c.x, c.y, &position), c.panel) << c.x << "," << c.y;
        EXPECT_EQ(position, c.position) << c.x << "," << c.y;
    }
    int position = 42;
    EXPECT_EQ(jovDS_GetPanelByPosition(nullptr, 1, 1, &position), nullptr);
    // A null model sets the position to 0, unlike a miss on a real model, which sets it to -1.
    EXPECT_EQ(position, 0);
}

TEST_F(jovDrapescopeTest, TexturePointsWorkOnACopyOfThePanel)
{
    // Model cell 0..100 at 72 ppi onto a texture cell 0..200 at 144 ppi.
    Model model(ModelText(PanelText("p", 2, 2, Lattice(2, 2, 0, 0, 100, 100), Lattice(2, 2, 0, 0, 200, 200),
                                    " Resolution=\"144\" Angle=\"10\"")));
    NDrapescopePanel* panel = jovDS_GetPanelAddr(model.m, 0);
    // The saved text serves as a snapshot: comparing it after the calls shows that no resolution
    // or angle passed in was stored in the model.
    const std::string before = Saved(model.m);
    int x = -1;
    int y = -1;
    // The texture's own resolution and angle: the unrotated point.
    ASSERT_EQ(jovDS_CalculateTexturePt(panel, 50, 25, &x, &y, 10.0, 144.0), 0);
    // The texture cell is twice the model cell, so 50,25 scales to 100,50; the function is
    // expected to answer one less in each direction, 99 and 49.
    EXPECT_EQ(x, 99);
    EXPECT_EQ(y, 49);
    // At half the resolution the texture grid halves: the point halves too.
    ASSERT_EQ(jovDS_CalculateTexturePt(panel, 50, 25, &x, &y, 10.0, 72.0), 0);
    // The ratio 72/144 shrinks the texture cell to 0..100, so 50,25 scales to itself, and one less
    // gives 49 and 24.
    EXPECT_EQ(x, 49);
    EXPECT_EQ(y, 24);
    EXPECT_EQ(Saved(model.m), before);
    // The outputs get a known value first, so that the check after the three refused calls can
    // show x was not touched.
    x = y = 5;
    EXPECT_EQ(jovDS_CalculateTexturePt(panel, 500, 25, &x, &y, 10.0, 72.0), -1);
    EXPECT_EQ(jovDS_CalculateTexturePt(nullptr, 50, 25, &x, &y, 10.0, 72.0), -1);
    EXPECT_EQ(jovDS_CalculateTexturePt(panel, 50, 25, nullptr, &y, 10.0, 72.0), -1);
    EXPECT_EQ(x, 5);

    // Resolutions that make no sense give some point or -1, never a fault.
    for (double odd : {0.0, -72.0, 1e300, std::nan(""), HUGE_VAL}) {
        // The angle is extreme as well as the resolution. The point itself is not checked, only
        // that the call returns one of its two codes.
        const int result = jovDS_CalculateTexturePt(panel, 50, 25, &x, &y, 1e300, odd);
        EXPECT_TRUE(result == 0 || result == -1) << odd;
    }
    EXPECT_EQ(Saved(model.m), before);

    NDrapescopeData* gone = nullptr;
    // Deleting through a pointer to a null handle, and through a null pointer, must simply return;
    // getting past both calls is the whole check.
    jovDS_DeleteModel(&gone);
    jovDS_DeleteModel(nullptr);
}

// examples/drapescope/panels.xvm is the text of ExampleModelText as this library
// saves it; TVRK_UPDATE_EXAMPLES=1 writes it anew.
TEST_F(jovDrapescopeTest, BundledExampleModel)
{
    Model model(ExampleModelText());
    ASSERT_NE(model.m, nullptr);
    unsigned size = 0;
    ASSERT_EQ(jovDS_SaveModelToStream(model.m, nullptr, &size, 3), 0);
    std::vector<char> text(size);
    ASSERT_EQ(jovDS_SaveModelToStream(model.m, text.data(), &size, 3), 0);
    // The last byte is the closing NUL, which does not belong in the file, so it is left out of
    // the expected bytes.
    const std::string expected(text.data(), size - 1);
    const std::string path = std::string(TVRK_EXAMPLES) + "/drapescope/panels.xvm";
    // Only the exact value "1" rewrites the file. The comparison below then reads back what was
    // just written, so it can show stale contents only in a normal run.
    if (const char* update = std::getenv("TVRK_UPDATE_EXAMPLES");
        update != nullptr && std::string(update) == "1") {
        std::filesystem::create_directories(std::filesystem::path(path).parent_path());
        std::ofstream(path, std::ios::binary) << expected;
    }
    std::ifstream file(path, std::ios::binary);
    // The extra parentheses around the first iterator keep the line from being parsed as a
    // function declaration. A file that cannot be opened reads as an empty string and fails the
    // comparison.
    const std::string bundled((std::istreambuf_iterator<char>(file)), std::istreambuf_iterator<char>());
    EXPECT_EQ(bundled, expected);

    Model loaded(jovDS_LoadModelFromFile(path.c_str(), nullptr, nullptr));
    int position = 0;
    EXPECT_EQ(jovDS_GetPanelByPosition(loaded.m, 300, 200, &position), jovDS_GetPanelAddr(loaded.m, 1));
    EXPECT_EQ(jovDS_GetPanelByPosition(loaded.m, 100, 100, &position), jovDS_GetPanelAddr(loaded.m, 0));
    // Both lookups write to the same variable, so this checks the second one: panel 0 is found at
    // position 1, below one other panel.
    EXPECT_EQ(position, 1);
}
