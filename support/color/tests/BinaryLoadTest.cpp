// Colorations loaded from binary records through the C interface.
#include "framework/extensions/records/tests/BinaryColorationWriter.h"
#include "support/color/jovColorDLL.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

using namespace fixture;

namespace {

// Checks what becomes of binary coloration records, with and without their extension block, when
// they are loaded through the C interface. The helpers build a record and an extension that
// describe the same two channels, Gold 4 and Silver 5, so that either block alone or both together
// must give the same coloration. The first test varies how the blocks are given, and the second
// counts how often the caller's resolver is asked. The counter is shared, so a test has to reset
// it before loading.
Channel Named(const std::string& name, int16_t number)
{
    Channel c;
    c.name = name;
    c.number = number;
    c.stops = {{0, {200, 10, 10, 0}}, {255, {255, 255, 255, 0}}};
    return c;
}

std::vector<uint8_t> Record()
{
    Coloration c;
    c.name = "Summer";
    c.channels = {Named("Gold", 4), Named("Silver", 5)};
    return ColorationRecord(c);
}

// Uses the names and numbers of Record, so the two blocks match channel by channel. The profile
// goes to Gold only.
std::vector<uint8_t> ExtensionWithProfile(const std::string& profile)
{
    Extension x;
    x.name = "Summer";
    x.password = "pw";
    ChannelExtension gold;
    gold.name = "Gold";
    gold.profile = profile;
    gold.number = 4;
    ChannelExtension silver;
    silver.name = "Silver";
    silver.number = 5;
    x.channels = {gold, silver};
    return ExtensionRecord(x);
}

// Starts at -1, which is no possible count, so a call that writes nothing shows up in the
// comparison.
int Items(NColoration* coloration)
{
    int value = -1;
    EXPECT_EQ(jovColor_GetColorationInformation(coloration, 0, &value, 4), 0);
    return value;
}

std::string Name(NColoration* coloration)
{
    char name[256] = {};
    EXPECT_EQ(jovColor_GetColorationInformation(coloration, 4, name, sizeof name), 0);
    return name;
}

int g_asked = 0;

// Declines each request and counts it. A request with the expected 77 adds 1 and one with any
// other value adds 100, so a total below 100 also shows that the value came through unchanged.
int CountingResolver(const char*, const char*, char** newPath, uint64_t userValue)
{
    g_asked += userValue == 77 ? 1 : 100;
    *newPath = nullptr;
    return 0;
}

TEST(ColorBinaryLoadTest, RecordsFillANewColorationOrNoneIsMade)
{
    const std::vector<uint8_t> record = Record();
    const std::vector<uint8_t> extension = ExtensionWithProfile("");
    // The given numbers hold either the size of the block, 1 for a block that is merely switched
    // on, or 0 for one to be ignored even though its pointer is set.
    struct Case
    {
        const char* what;
        const void* record;
        int recordGiven;
        const void* ext;
        int extGiven;
        bool made;
        int items;
    };
    std::vector<uint8_t> badKind = record;
    // The sum is offset 1587 and follows the field order of the fixture's writer, so it has to
    // change along with that layout.
    badKind[4 + 33 + 4 + 2 + 4 + 2 + 33 + 1504 + 1] = 1; // the first channel's colour kind
    const Case cases[] = {
        {"both blocks, bounded by their sizes", record.data(), int(record.size()), extension.data(),
         int(extension.size()), true, 2},
        {"both blocks switched on only", record.data(), 1, extension.data(), 1, true, 2},
        {"both blocks off", record.data(), 0, extension.data(), 0, true, 0},
        {"a record shorter than it claims", record.data(), int(record.size()) - 10, nullptr, 0, false, 0},
        {"a bad channel", badKind.data(), int(badKind.size()), nullptr, 0, false, 0},
        {"the extension alone makes the channels", nullptr, 1, extension.data(), int(extension.size()), true,
         2},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        NColoration* coloration =
            jovColor_LoadColorationFromStream(c.record, c.recordGiven, c.ext, c.extGiven, nullptr, 0, 0);
        EXPECT_EQ(coloration != nullptr, c.made);
        // A refused record leaves nothing to ask or delete.
        if (coloration == nullptr)
            continue;
        EXPECT_EQ(Items(coloration), c.items);
        // With both blocks off nothing supplies a name, so it is checked only where channels were
        // read.
        if (c.items > 0) {
            EXPECT_EQ(Name(coloration), "Summer");
        }
        jovColor_DeleteColoration(&coloration);
    }
}

TEST(ColorBinaryLoadTest, OnlyTheResourceFormAsksTheCallerForProfiles)
{
    const std::vector<uint8_t> record = Record();
    // A profile that cannot be found locally, so that the resolver is the remaining way to get it.
    const std::vector<uint8_t> extension = ExtensionWithProfile("No Such Profile Anywhere");
    g_asked = 0;
    NColoration* stream = jovColor_LoadColorationFromStream(
        record.data(), int(record.size()), extension.data(), int(extension.size()), &CountingResolver, 77, 0);
    ASSERT_NE(stream, nullptr);
    // The stream form takes the callback but must not call it.
    EXPECT_EQ(g_asked, 0);
    jovColor_DeleteColoration(&stream);
    NColoration* rsrc = jovColor_LoadColorationFromRsrc(record.data(), int(record.size()), extension.data(),
                                                        int(extension.size()), &CountingResolver, 77, 0);
    ASSERT_NE(rsrc, nullptr);
    // At least once: how many times a missing profile is asked for is left open.
    EXPECT_GE(g_asked, 1);
    // Holds only below 100, so one request with a wrong value fails it.
    EXPECT_EQ(g_asked % 100, g_asked) << "the caller's own value comes back";
    jovColor_DeleteColoration(&rsrc);
}

} // namespace
