// The channel-ports suite's test controls: per-function call counts, injected failures
// and a tile grid chosen by the test.

#include "platform/host/tests/HostTestSupport.h"

#include "platform/host/HostError.h"
#include "platform/host/suites/ChannelPorts.h"
#include "platform/host/suites/HostSuites.h"
#include "platform/psapi/PSRecords.h"

#include <functional>
#include <string>
#include <vector>

namespace tvrk::host::test {
namespace {

// Checks the controls through which tests steer the channel-ports suite. The fixture clears the
// shared counts, faults and grid, then makes one 8 x 8 port, which is call 1 of New. The tests arm
// faults by function name with a call number or a rectangle, go through the suite table as a
// plug-in would, and compare codes, call counts and grid lines. Tear-down clears the controls
// again and releases the ports, so nothing leaks into the next test.
class ChannelPortControls : public HostFixture
{
protected:
    void SetUp() override
    {
        // The reset has to come first: a fault left on New would break the fixture, and an old
        // count would shift the call numbers the tests use.
        ChannelPorts::ResetTestControls();
        ASSERT_EQ(ports->New(&port, &area, 8, 1), 0);
    }
    void TearDown() override
    {
        ChannelPorts::ResetTestControls();
        ChannelPorts::ReleaseCallPorts();
    }
    const PSChannelPortsSuite3* ports = suites::GetChannelPortsSuite();
    const VRect area{0, 0, 8, 8};
    PIChannelPort port = nullptr;
    // One sample for each pixel of the 8 x 8 area.
    std::vector<uint8_t> pixels = std::vector<uint8_t>(64, 7);
    PixelMemoryDesc memory{pixels.data(), 64, 8, 0, 8};
};

// Each function counts its own calls, and an armed fault fails exactly the named call
// with the given code.
TEST_F(ChannelPortControls, EveryFunctionCountsAndFailsOnItsCall)
{
    VPoint origin{}, size{};
    uint8_t canWrite = 0;
    int32_t depth = 0;
    PSScaling scaling{area, VRect{0, 0, 4, 4}};
    struct Case
    {
        // The name does double duty: it labels the trace and is the key under which the controls
        // count calls and arm faults.
        const char* name;
        std::function<SPErr()> call;
    };
    const std::vector<Case> cases = {
        {"New",
         [&] {
             PIChannelPort other = nullptr;
             return ports->New(&other, &area, 8, 1);
         }},
        {"GetDepth", [&] { return ports->GetDepth(port, &depth); }},
        {"GetTilingGrid", [&] { return ports->GetTilingGrid(port, 0, &origin, &size); }},
        {"CanWrite", [&] { return ports->CanWrite(port, &canWrite); }},
        {"ReadPixelsFromLevel",
         [&] {
             VRect r = area;
             return ports->ReadPixelsFromLevel(port, 0, &r, &memory);
         }},
        {"WritePixelsToBaseLevel",
         [&] {
             VRect r = area;
             return ports->WritePixelsToBaseLevel(port, &r, &memory);
         }},
        {"ReadScaledPixels",
         [&] {
             VRect r = area;
             return ports->ReadScaledPixels(port, &r, &scaling, &memory);
         }},
        {"CopyPixels",
         [&] {
             VRect from{0, 0, 4, 4}, to{4, 4, 8, 8};
             return ports->CopyPixels(port, &from, port, &to);
         }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Counts are taken relative to this value because New has already run once in the fixture.
        // The fault sits on the second call from here, so New fails on its call 3 and a function
        // not used before on its call 2.
        const int before = ChannelPorts::CallCount(c.name);
        ChannelPorts::FailCall(c.name, before + 2, -12345);
        EXPECT_EQ(c.call(), 0);
        EXPECT_EQ(c.call(), -12345);
        // The fault is spent after one hit. The failed call was counted too, hence three calls
        // below.
        EXPECT_EQ(c.call(), 0);
        EXPECT_EQ(ChannelPorts::CallCount(c.name), before + 3);
    }
    // Nothing here disposes of a port, and a name the suite does not have counts as zero instead
    // of raising an error.
    EXPECT_EQ(ChannelPorts::CallCount("Dispose"), 0);
    EXPECT_EQ(ChannelPorts::CallCount("NoSuchFunction"), 0);
}

// A fault armed at a rectangle fails only the k-th call at exactly that rectangle, of
// that function, whatever other calls come between.
TEST_F(ChannelPortControls, AFaultAtARectangleFailsItsCallThereOnly)
{
    const VRect at{0, 0, 4, 4}, elsewhere{4, 4, 8, 8};
    ChannelPorts::FailCallAt("ReadPixelsFromLevel", at, 2, -77);
    ChannelPorts::FailCallAt("WritePixelsToBaseLevel", elsewhere, 1, -78);
    // A copy's rectangle is its destination's.
    ChannelPorts::FailCallAt("CopyPixels", at, 1, -79);
    const auto read = [&](VRect r) { return ports->ReadPixelsFromLevel(port, 0, &r, &memory); };
    const auto write = [&](VRect r) { return ports->WritePixelsToBaseLevel(port, &r, &memory); };
    const auto copy = [&](VRect from, VRect to) { return ports->CopyPixels(port, &from, port, &to); };
    // Passes although its source is the armed rectangle, because the destination decides.
    EXPECT_EQ(copy(at, elsewhere), 0);
    EXPECT_EQ(copy(elsewhere, at), -79);
    EXPECT_EQ(copy(elsewhere, at), 0);
    EXPECT_EQ(read(elsewhere), 0);
    EXPECT_EQ(read(at), 0);
    // The same rectangle through another function does not touch the fault armed for reading.
    EXPECT_EQ(write(at), 0);
    // This rectangle contains the armed one but is not equal to it, so it is not counted toward
    // the fault.
    EXPECT_EQ(read(area), 0);
    // The second read at exactly this rectangle; the reads of other rectangles in between did not
    // count.
    EXPECT_EQ(read(at), -77);
    EXPECT_EQ(read(at), 0);
    EXPECT_EQ(read(elsewhere), 0);
    EXPECT_EQ(write(elsewhere), -78);
    EXPECT_EQ(write(elsewhere), 0);
    ChannelPorts::ResetTestControls();
    EXPECT_EQ(read(at), 0);
    EXPECT_EQ(read(at), 0);
}

TEST_F(ChannelPortControls, AFailedDisposeKeepsThePort)
{
    ChannelPorts::FailCall("Dispose", 1, -7);
    // Disposal gets a copy of the handle, so the fixture's own value can still be asked about
    // afterwards.
    PIChannelPort handle = port;
    EXPECT_EQ(ports->Dispose(&handle), -7);
    EXPECT_TRUE(ChannelPorts::IsValid(port));
    EXPECT_EQ(ports->Dispose(&handle), 0);
    EXPECT_FALSE(ChannelPorts::IsValid(port));
    EXPECT_EQ(ChannelPorts::CallCount("Dispose"), 2);
}

TEST_F(ChannelPortControls, AFailedNewMakesNoPort)
{
    const size_t before = ChannelPorts::Count();
    ChannelPorts::FailCall("New", 2, -108); // the fixture's port was call 1
    // Starts as a valid port, so the null below shows that the failing call cleared its output.
    PIChannelPort other = port;
    EXPECT_EQ(ports->New(&other, &area, 8, 1), -108);
    EXPECT_EQ(other, nullptr);
    EXPECT_EQ(ChannelPorts::Count(), before);
}

TEST_F(ChannelPortControls, ResetForgetsCountsFaultsAndGrid)
{
    // If the reset forgot this grid, the port made below at (100, 200) would report the grid line
    // (69, 197) and not its own corner.
    ChannelPorts::SetTestTileGrid(VPoint{5, 5}, VPoint{64, 64});
    ChannelPorts::FailCall("CanWrite", 1, -1);
    ChannelPorts::ResetTestControls();
    uint8_t canWrite = 0;
    EXPECT_EQ(ports->CanWrite(port, &canWrite), 0);
    EXPECT_EQ(ChannelPorts::CallCount("CanWrite"), 1);
    PIChannelPort other = nullptr;
    const VRect away{100, 200, 110, 230};
    ASSERT_EQ(ports->New(&other, &away, 8, 1), 0);
    VPoint origin{}, size{};
    ASSERT_EQ(ports->GetTilingGrid(other, 0, &origin, &size), 0);
    // Without a test grid the port's grid starts at its own corner.
    EXPECT_EQ(origin.v, 100);
    EXPECT_EQ(origin.h, 200);
}

TEST_F(ChannelPortControls, TileGridNeedsAPositiveSize)
{
    // A zero height, a zero width and a negative height: each must throw, and reaching ADD_FAILURE
    // means the size was taken.
    for (const VPoint bad : {VPoint{0, 128}, VPoint{128, 0}, VPoint{-1, 128}}) {
        try {
            ChannelPorts::SetTestTileGrid(VPoint{0, 0}, bad);
            ADD_FAILURE() << bad.v << " x " << bad.h << " was taken";
        } catch (const HostError& e) {
            EXPECT_EQ(e.Code(), psapi::kPSParamErr);
        }
    }
    // The smallest size the check lets through.
    ChannelPorts::SetTestTileGrid(VPoint{0, 0}, VPoint{1, 1});
    PIChannelPort other = nullptr;
    ASSERT_EQ(ports->New(&other, &area, 16, 1), 0);
    VPoint origin{}, size{};
    ASSERT_EQ(ports->GetTilingGrid(other, 0, &origin, &size), 0);
    EXPECT_EQ(size.v, 1);
    EXPECT_EQ(size.h, 1);
}

// A port's storage starts at the grid line at or before its corner, on either side of
// the grid's origin: rounding toward the origin would start it after the corner.
TEST_F(ChannelPortControls, TheGridLineIsTheOneAtOrBeforeTheCorner)
{
    ChannelPorts::SetTestTileGrid(VPoint{5, 10}, VPoint{64, 32});
    const struct
    {
        int32_t top, left;
        int32_t lineV, lineH;
    } cases[] = {{5, 10, 5, 10},   {69, 42, 69, 42},     {70, 43, 69, 42},     {68, 41, 5, 10},
                 {4, 9, -59, -22}, {-59, -22, -59, -22}, {-60, -23, -123, -54}};
    for (const auto& c : cases) {
        SCOPED_TRACE(std::to_string(c.top) + "," + std::to_string(c.left));
        const VRect rect{c.top, c.left, c.top + 3, c.left + 3};
        PIChannelPort other = nullptr;
        ASSERT_EQ(ports->New(&other, &rect, 8, 0), 0);
        VPoint origin{}, size{};
        ASSERT_EQ(ports->GetTilingGrid(other, 0, &origin, &size), 0);
        EXPECT_EQ(origin.v, c.lineV);
        EXPECT_EQ(origin.h, c.lineH);
        EXPECT_EQ(size.v, 64);
        EXPECT_EQ(size.h, 32);
    }
}

} // namespace
} // namespace tvrk::host::test
