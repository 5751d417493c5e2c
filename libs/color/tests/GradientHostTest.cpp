// The conversion of a ramp's stops through the host's library colours: the reply's pixel
// format, what the host is asked at each stop, the two ways an answer is taken, and the
// refusals, each of which leaves the gradient as it was.
#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <string>
#include <vector>

#include "libs/color/ColorErrors.h"
#include "libs/color/HostCallback.h"
#include "libs/color/NGradient.h"
#include "libs/color/tests/ColorTestSupport.h"

using colortest::CMMBalanced;
using colortest::Text;

namespace {

// Drives ConvertThroughHost with a scripted Host, whose static callback gets the Host back through
// the user pointer, logs the request and hands out the reply the test prepared. The conversion
// asks level by level; afterwards the tests compare the log and the resulting stops with values
// worked out beforehand. A Host gathers state over its calls, so each conversion gets a fresh one.
// The reply's own getters are tested without this fixture, because their results decide how an
// answer is read.
class GradientHost : public CMMBalanced
{
};

// Differs from every format in the table below, so a kept request cannot be mistaken for a mapped
// format.
constexpr int32_t kRequested = 999;

TEST(HostColorReply, ColorTypeOfEveryModeCountAndDepth)
{
    // Expected formats at 8, 16 and 32 bits; 0: the requested format is kept.
    struct Family
    {
        int32_t mode;
        int32_t channels; // 0: any
        int32_t at8, at16, at32;
    };
    // Mode 6 is the one mode whose format depends on the channel count; its rows for 4 and 13
    // channels pin that an unlisted count keeps the request.
    const Family families[] = {
        {2, 0, 2, 3, 1},    {3, 0, 8, 9, 7},    {4, 0, 11, 12, 10},  {5, 0, 26, 27, 25}, {6, 5, 14, 15, 13},
        {6, 8, 23, 24, 22}, {6, 9, 44, 45, 43}, {6, 12, 53, 54, 52}, {6, 4, 0, 0, 0},    {6, 13, 0, 0, 0},
        {0, 0, 0, 0, 0},    {1, 0, 0, 0, 0},    {7, 0, 0, 0, 0},     {-1, 0, 0, 0, 0}};
    for (int32_t mode : {-1, 0, 1, 2, 3, 4, 5, 6, 7})
        for (int32_t channels : {4, 5, 8, 9, 12, 13})
            for (int32_t bits : {0, 8, 16, 32}) {
                HostColorReply reply{};
                reply.m_mode = mode;
                reply.m_channelCount = channels;
                reply.m_bits = bits;
                int32_t want = 0;
                // At most one row matches a pair, so the order of the rows does not matter. Mode 3
                // at 16 bits gives 9, while mode 3 at 0 bits gives 0 and so falls back to 999
                // below.
                for (const Family& f : families)
                    if (f.mode == mode && (f.channels == 0 || f.channels == channels))
                        want = bits == 8 ? f.at8 : bits == 16 ? f.at16 : bits == 32 ? f.at32 : 0;
                if (want == 0)
                    want = kRequested;
                EXPECT_EQ(reply.GetColorType(kRequested), want)
                    << "mode " << mode << " channels " << channels << " bits " << bits;
            }
}

TEST(HostColorReply, ProfilePathNeedsItsTerminator)
{
    HostColorReply reply{};
    EXPECT_EQ(reply.GetProfilePath(), nullptr);
    std::strcpy(reply.m_profilePath, "/icc/lab.icc");
    EXPECT_STREQ(reply.GetProfilePath(), "/icc/lab.icc");
    // Fills the whole field, leaving no zero byte in it. The getter has to answer null here, since
    // a plain pointer would let a string function read past the field.
    std::memset(reply.m_profilePath, 'a', sizeof reply.m_profilePath);
    EXPECT_EQ(reply.GetProfilePath(), nullptr);
    // A terminator at index 511 is still found, which allows a path of 511 characters.
    reply.m_profilePath[511] = 0;
    EXPECT_EQ(std::strlen(reply.GetProfilePath()), 511u);
}

// What the host saw at each call, and how it answers.
struct Host
{
    // Returned by the callback as it stands. With 0 the reply's mode and bits decide how the
    // values are read; a negative value such as -5 ends the conversion and becomes its result.
    int answer = 1;
    HostColorReply reply{};
    float values[3] = {};
    int calls = 0;
    std::vector<int> levels;
    std::vector<std::string> faults;
    std::string name;
    int32_t mode = 0;

    // Static so that it can be passed as a plain function pointer; the Host arrives through the
    // user argument. Deviations are collected in faults, and a test that cares about them has to
    // check that list itself.
    static int Callback(int code, void* data, void* user)
    {
        Host& host = *static_cast<Host*>(user);
        auto& block = *static_cast<HostLibraryColorRequest*>(data);
        ++host.calls;
        if (code != kHostCodeLibraryColor)
            host.faults.push_back("code " + std::to_string(code));
        // Copies up to the first zero byte, so the length of this string also shows where the name
        // was terminated.
        host.name = block.m_name;
        host.mode = block.m_requestMode;
        // Position runs against the levels: 1.0 is level 0 and 0.0 is level 255. A position of 0.8
        // gives 0.2 * 255 = 51; rounding absorbs the error of the floating-point division.
        host.levels.push_back(static_cast<int>(std::lround((1.0 - block.m_position) * 255)));
        // Everything the host answers into must arrive zeroed.
        const HostLibraryColorRequest zero{};
        if (std::memcmp(block.m_answer, zero.m_answer, sizeof zero.m_answer) != 0 ||
            block.m_answerFlag != 0 || std::memcmp(&block.m_reply, &zero.m_reply, sizeof zero.m_reply) != 0)
            host.faults.push_back("answer fields not zeroed");
        // Written only after the check above, which reads the same fields.
        block.m_reply = host.reply;
        std::memcpy(block.m_answer, host.values, sizeof host.values);
        return host.answer;
    }
};

// The constructor that takes a colour already places stops at levels 0 and 255, as the levels
// asked without the option show.
NGradient TwoStops()
{
    const double red[3] = {1, 0, 0};
    return NGradient(256, NColor(kSpaceRGB, 3, red), false, nullptr);
}

std::vector<float> FirstStop(const NGradient& g)
{
    std::vector<float> v(3);
    g.GetStops().front().GetFloatValues(3, v.data());
    return v;
}

} // namespace

// The last argument carries the option. Level 0, the 127 odd levels from 1 to 253 and level 255
// make 129 calls, and each level asked becomes a stop of the converted ramp.
TEST_F(GradientHost, AsksAtEveryOddLevelWithOptionBitZero)
{
    Host host;
    NGradient g = TwoStops();
    ASSERT_EQ(g.ConvertThroughHost(NString("Red"), 25, NString("@CIELAB"), Host::Callback, &host, 0, 1), 0);
    EXPECT_EQ(host.calls, 129);
    std::vector<int> want = {0};
    for (int level = 1; level <= 253; level += 2)
        want.push_back(level);
    want.push_back(255);
    EXPECT_EQ(host.levels, want);
    // The message is evaluated only when the check fails, so front() is not called on an empty
    // list.
    EXPECT_TRUE(host.faults.empty()) << host.faults.front();
    EXPECT_EQ(host.name, "\xEF\xBB\xBFRed");
    // The mode sent is that of the gradient's own RGB colours, the same 3 that a reply uses for
    // them.
    EXPECT_EQ(host.mode, 3);
    EXPECT_EQ(g.GetSpace(), kSpaceLab);
    EXPECT_EQ(g.GetStops().size(), 129u);
    // Without the option only the stops are asked.
    Host once;
    NGradient plain = TwoStops();
    ASSERT_EQ(plain.ConvertThroughHost(NString("Red"), 25, NString("@CIELAB"), Host::Callback, &once, 0, 0),
              0);
    EXPECT_EQ(once.levels, (std::vector<int>{0, 255}));
}

// An answer of 0 is taken in the requested format (a colour of the target profile as it
// stands) before the gradient's own (converted into the target); other formats refuse.
TEST_F(GradientHost, AnswersTakenInTheirFormat)
{
    // The expected Lab value of blue is computed here directly through the profiles, independently
    // of the host path. The temporary vector lives until the constructor has returned.
    NColor blue(kSpaceRGB, 3, std::vector<double>{0, 0, 1}.data());
    {
        colorcmm::OwnedProfile rgb(colorcmm::GetWorkingProfile(SpaceToProfileClass(kSpaceRGB)));
        colorcmm::OwnedProfile lab(colorcmm::LoadProfileFromFile("@CIELAB"));
        int intent = 0;
        int flags = 0;
        // Replaces the zeros above with the settings for this pair of profiles; the expected
        // colour has to be made with them.
        colorcmm::DefaultColorSettings(rgb.Get(), lab.Get(), &intent, &flags);
        const ProfileHandle chain[1] = {lab.Get()};
        ASSERT_EQ(blue.ConvertThroughProfiles(chain, &intent, 1, flags, 0, nullptr), 0);
    }
    std::vector<float> blueInLab(3);
    blue.GetFloatValues(3, blueInLab.data());

    struct Row
    {
        const char* what;
        int32_t requested;
        int32_t mode, bits;
        std::vector<float> values;
        int want;
        std::vector<float> wantFirst;
    };
    // Formats follow from mode and bits. Mode 5 at 32 bits is 25, the requested one; mode 3 at 32
    // bits is 7, the gradient's own. Mode 4 at 8 bits is 11, which is neither 25 nor 7. In the
    // third row 7 is both, and the requested reading wins: the values stay unconverted.
    const Row rows[] = {
        {"requested Lab", 25, 5, 32, {50, 20, -10}, 0, {50, 20, -10}},
        {"own RGB", 25, 3, 32, {0, 0, 1}, 0, blueInLab},
        {"requested equals own", 7, 3, 32, {0.5f, 0.5f, 0.5f}, 0, {0.5f, 0.5f, 0.5f}},
        {"neither", 25, 4, 8, {0, 0, 0}, kColorErrFormat, {}},
        {"bits 0 keep the requested", 25, 9, 0, {40, 0, 0}, 0, {40, 0, 0}},
    };
    for (const Row& row : rows) {
        Host host;
        host.answer = 0;
        host.reply.m_mode = row.mode;
        host.reply.m_bits = row.bits;
        std::copy(row.values.begin(), row.values.end(), host.values);
        NGradient g = TwoStops();
        // The XML text stands for the whole gradient, so a change to any part it writes shows up.
        const std::string before = Text(g.GetXML());
        ASSERT_EQ(g.ConvertThroughHost(NString("Ink"), row.requested, NString("@CIELAB"), Host::Callback,
                                       &host, 0, 0),
                  row.want)
            << row.what;
        if (row.want != 0) {
            EXPECT_EQ(Text(g.GetXML()), before) << row.what;
            // A refused row has no expected values, so the component loop must not run for it.
            continue;
        }
        EXPECT_EQ(g.GetSpace(), kSpaceLab) << row.what;
        const std::vector<float> first = FirstStop(g);
        for (size_t i = 0; i < 3; ++i)
            EXPECT_NEAR(first[i], row.wantFirst[i], 0.05) << row.what << " component " << i;
    }
}

TEST_F(GradientHost, RefusalsLeaveTheGradient)
{
    struct Row
    {
        const char* what;
        int32_t space;
        bool callback;
        int answer;
        int want;
    };
    // Each row spoils one condition of a call that otherwise succeeds. The host's -5 must come
    // back unchanged and not be mapped to one of the library's codes.
    const Row rows[] = {{"no callback", kSpaceRGB, false, 1, kColorErrNoHostCallback},
                        {"no space", kSpaceNone, true, 1, kColorErrFormat},
                        {"multichannel", kSpaceMultichannel, true, 1, kColorErrFormat},
                        {"no profile", kSpaceHSB, true, 1, kColorErrNoProfile},
                        {"host refuses", kSpaceRGB, true, -5, -5}};
    for (const Row& row : rows) {
        Host host;
        host.answer = row.answer;
        NGradient g = TwoStops();
        // Built from a space instead of a colour, this gradient starts without stops.
        if (row.space != kSpaceRGB)
            g = NGradient(256, row.space, false, nullptr);
        const std::string before = Text(g.GetXML());
        EXPECT_EQ(g.ConvertThroughHost(NString("Ink"), 25, NString("@CIELAB"),
                                       row.callback ? Host::Callback : nullptr, &host, 0, 1),
                  row.want)
            << row.what;
        EXPECT_EQ(Text(g.GetXML()), before) << row.what;
    }
}

// Levels of a 65,536-level ramp become level / 257 rounded (257 is odd: no level falls on
// a half), and the ramp keeps 256 levels.
TEST_F(GradientHost, WideRampBroughtTo256Levels)
{
    const double red[3] = {1, 0, 0};
    NGradient g(65536, NColor(kSpaceRGB, 3, red), false, nullptr);
    // 385 / 257 = 1.498 gives 1 and 386 / 257 = 1.502 gives 2, the two sides of a rounding edge.
    // 65406 / 257 = 254.498 gives 254. The ends 0 and 65535 become 0 and 255.
    for (uint32_t level : {385u, 386u, 65535u - 129u})
        ASSERT_TRUE(g.SetColorAt(level, NColor(kSpaceRGB, 3, red), 0));
    Host host;
    ASSERT_EQ(g.ConvertThroughHost(NString("Ink"), 25, NString("@CIELAB"), Host::Callback, &host, 0, 0), 0);
    EXPECT_EQ(host.levels, (std::vector<int>{0, 1, 2, 254, 255}));
    EXPECT_EQ(g.GetLevels(), 256u);
}

// The three bytes of the UTF-8 mark count towards the limit: of the 600 letters 509 remain, 512
// bytes in all before the terminator.
TEST_F(GradientHost, LongNameIsCutAndTerminated)
{
    Host host;
    NGradient g = TwoStops();
    const std::string longName(600, 'n');
    ASSERT_EQ(
        g.ConvertThroughHost(NString(longName.c_str()), 25, NString("@CIELAB"), Host::Callback, &host, 0, 0),
        0);
    EXPECT_EQ(host.name.size(), 512u);
    EXPECT_EQ(host.name.substr(0, 3), "\xEF\xBB\xBF");
}
