// Coloration items, attributes, the update from document channels, colorations sets
// and the dotted data path through the C interface.
#include "framework/extensions/records/tests/BinaryColorationWriter.h"
#include "platform/cmm/jovCMM.h"
#include "support/color/jovColorDLL.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <string>
#include <unistd.h>
#include <vector>

namespace {

namespace fs = std::filesystem;

// Drives the C interface the way a host program would, covering updates from document channels,
// loading and saving of sets, dotted data paths, and the information, XML and attribute calls of
// colorations and items. Small helpers wrap the calls that need a buffer and a size and turn their
// answers into strings that can be compared at once. The fixture builds one set of three
// colorations, the third with two items, and a temporary folder, which the set tests share as
// their starting point. Expected statuses are written as plain numbers, so a changed code shows up
// here.
std::string Attr(void* record, const char* key)
{
    char text[512] = {};
    unsigned size = sizeof text;
    return jovColor_GetAttribute(record, key, text, &size) == 0 ? std::string(text) : std::string("(none)");
}

// A failed assertion only leaves this helper; the calling test is marked as failed but runs on.
// The length passed does not include a terminating zero.
void Set(void* record, const char* key, const std::string& value)
{
    ASSERT_EQ(jovColor_SetAttribute(record, key, value.data(), static_cast<unsigned>(value.size())), 0)
        << key;
}

// A text answer through the size query: the size first, then the text.
std::string Queried(int (*getter)(NColorations*, const char*, char*, unsigned*), NColorations* set,
                    const char* key, int& status)
{
    unsigned size = 0;
    status = getter(set, key, nullptr, &size);
    if (status != 0)
        return {};
    // The queried size includes the terminating zero, which is cut off again below: "Spring" is
    // queried as 7, read into 7 characters and returned as 6.
    std::string text(size, '\0');
    status = getter(set, key, text.data(), &size);
    text.resize(status == 0 ? size - 1 : 0);
    return text;
}

// Reads in one call with a large buffer. The size query of Queried would not do here, because it
// answers -1 for attributes although it sets the size.
std::string PathAnswer(NColorations* set, const char* path, int& status)
{
    char text[4096] = {};
    unsigned size = sizeof text;
    status = jovColor_GetColorationsData(set, path, text, &size);
    return status == 0 ? std::string(text) : std::string();
}

// Appends a new item and returns its address inside the coloration. The item made here is deleted
// after the append, since the coloration keeps its own; the returned one belongs to the coloration
// and must not be deleted.
NColorationItem* AddItem(NColoration* coloration, const char* name, int number)
{
    NColorationItem* item = jovColor_CreateColorationItem(name, number, 0);
    EXPECT_EQ(jovColor_AppendColorationItem(coloration, &item), 0);
    jovColor_DeleteColorationItem(&item);
    int count = 0;
    jovColor_GetColorationInformation(coloration, 0, &count, 4);
    // An appended item is the last one, so it sits at the count minus one.
    return jovColor_GetColorationItemAddr(coloration, static_cast<unsigned>(count - 1));
}

// Items as "name:number", and new items marked with their visibility.
std::string Items(NColoration* coloration)
{
    std::string out;
    int count = 0;
    jovColor_GetColorationInformation(coloration, 0, &count, 4);
    for (int i = 0; i < count; ++i) {
        NColorationItem* item = jovColor_GetColorationItemAddr(coloration, static_cast<unsigned>(i));
        // The ID must follow the position after items are added, moved or removed; a mismatch
        // spoils the text and so fails the comparison.
        if (Attr(item, "ID") != std::to_string(i))
            out += "(bad id)";
        // Two items come out as "A:5 N:4/hidden", with a blank between them but not in front.
        out += (i ? " " : "") + Attr(item, "ChannelName") + ":" + Attr(item, "ChannelNo");
        if (Attr(item, "Visible") == "N")
            out += "/hidden";
    }
    return out;
}

// Packs the names as the update expects them: a length byte and then the characters, without a
// zero. {"B", "A"} becomes 1, 'B', 1, 'A'. A name must not exceed 255 bytes.
std::vector<unsigned char> Names(const std::vector<std::string>& names)
{
    std::vector<unsigned char> out;
    for (const std::string& n : names) {
        out.push_back(static_cast<unsigned char>(n.size()));
        out.insert(out.end(), n.begin(), n.end());
    }
    return out;
}

// Describes a document by two masks in which a bit's position is the channel's number; all other
// fields stay zero. 0xF and 0x30 together mean composite channels 0 to 3 and additional channels 4
// and 5.
DocumentChannelInfo Channels(uint64_t composite, uint64_t additional)
{
    DocumentChannelInfo info{};
    info.compositeMask = composite;
    info.additionalMask = additional;
    return info;
}

TEST(ColorUpdateTest, ItemsFollowTheDocumentsChannels)
{
    // The structure crosses the C interface, so its size is part of the contract with callers.
    static_assert(sizeof(DocumentChannelInfo) == 56);
    struct Item
    {
        const char* name;
        int number;
    };
    struct Case
    {
        const char* what;
        std::vector<Item> items;
        int useComposite;
        uint64_t composite;
        uint64_t additional;
        std::vector<std::string> names;
        std::string expected;
    };
    // With composite channels in use, the names belong to the additional channels. For 0xF and
    // 0x30 the list {"B", "A"} makes B number 4 and A number 5, so items A:4 and B:5 turn into A:5
    // and B:4. With the flag off the composite mask does not count, and {"X", "Y"} over 0x3 get 0
    // and 1. A channel that has no item gets a hidden one.
    const Case cases[] = {
        {"moved channels swap", {{"A", 4}, {"B", 5}}, 1, 0xF, 0x30, {"B", "A"}, "A:5 B:4"},
        {"a new channel gets a hidden item", {{"A", 4}}, 1, 0xF, 0x30, {"N", "A"}, "A:5 N:4/hidden"},
        {"an unlisted name keeps its free number", {{"A", 4}, {"B", 5}}, 1, 0xF, 0x30, {"A", "C"}, "A:4 B:5"},
        {"twins take one entry each", {{"A", 4}, {"A", 5}}, 1, 0xF, 0x30, {"A", "A"}, "A:4 A:5"},
        {"composite channels without names", {}, 1, 0x7, 0, {}, ":0/hidden :1/hidden :2/hidden"},
        {"the composite flag off counts names from 0", {}, 0, 0xF, 0x3, {"X", "Y"}, "X:0/hidden Y:1/hidden"},
        {"bit 63 alone is one channel", {}, 0, 0, 1ull << 63, {"Z"}, "Z:0/hidden"},
        {"past the channels and unlisted: removed",
         {{"Z", 9}, {"A", 4}},
         1,
         0xF,
         0x30,
         {"A", "B"},
         "A:4 B:5/hidden"},
        {"a number taken twice: the second removed", {{"P", 1}, {"Q", 1}}, 1, 0x3, 0, {}, "P:1 :0/hidden"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        NColoration* coloration = jovColor_CreateColoration("Summer", 0);
        // Four composite channels come with their items, so that only the named
        // channels decide what is added.
        std::string expected = c.expected;
        // The case with mask 0x7 is left out, since it is there to check that missing composite
        // items are added.
        if (c.composite == 0xF && c.useComposite != 0) {
            for (int i = 0; i < 4; ++i)
                AddItem(coloration, ("c" + std::to_string(i)).c_str(), i);
            expected = "c0:0 c1:1 c2:2 c3:3 " + expected;
        }
        for (const Item& item : c.items)
            AddItem(coloration, item.name, item.number);
        const DocumentChannelInfo info = Channels(c.composite, c.additional);
        const std::vector<unsigned char> names = Names(c.names);
        // An empty list is passed as a null pointer with length 0, the form a caller without names
        // would use.
        EXPECT_EQ(jovColor_UpdateColoration(coloration, c.useComposite, &info, 1,
                                            names.empty() ? nullptr : names.data(),
                                            static_cast<int>(names.size())),
                  0);
        EXPECT_EQ(Items(coloration), expected);
        jovColor_DeleteColoration(&coloration);
    }
}

TEST(ColorUpdateTest, WithoutChannelsOnlyNegativeNumbersStayAndCutNamesEndTheList)
{
    NColoration* coloration = jovColor_CreateColoration("Summer", 0);
    AddItem(coloration, "A", 0);
    // A negative number stands for an item that belongs to no document channel, so the update must
    // leave it alone.
    AddItem(coloration, "Extra", -2);
    AddItem(coloration, "B", 3);
    // With no channel information, items 0 and 3 have no channel left and are removed.
    EXPECT_EQ(jovColor_UpdateColoration(coloration, 1, nullptr, 0, nullptr, 0), 0);
    EXPECT_EQ(Items(coloration), "Extra:-2");
    // The second entry claims five bytes where two remain: only "A" is a name.
    const unsigned char names[] = {1, 'A', 5, 'B', 'C'};
    const DocumentChannelInfo info = Channels(0, 0x3);
    EXPECT_EQ(jovColor_UpdateColoration(coloration, 0, &info, 1, names, sizeof names), 0);
    // Two channels exist but just one name could be read, so the second item is added without a
    // name.
    EXPECT_EQ(Items(coloration), "Extra:-2 A:0/hidden :1/hidden");
    EXPECT_EQ(jovColor_UpdateColoration(nullptr, 1, &info, 1, names, sizeof names), -5);
    jovColor_DeleteColoration(&coloration);

    // A set updates every coloration with its composite setting.
    NColorations* set = jovColor_CreateColorations("Spring", 0);
    NColoration* first = jovColor_CreateColoration("One", 0);
    ASSERT_EQ(jovColor_AppendColoration(set, &first), 0);
    // Appending the same object twice must give two colorations, which shows that the set does not
    // take over the caller's pointer.
    ASSERT_EQ(jovColor_AppendColoration(set, &first), 0);
    jovColor_DeleteColoration(&first);
    const DocumentChannelInfo two = Channels(0x3, 0);
    EXPECT_EQ(jovColor_UpdateColorations(set, &two, 1, nullptr, 0), 0);
    // The set's setting is "Y" from its creation, so the mask 0x3 gives two unnamed items. The
    // second coloration is looked at to show that the update goes past the first.
    EXPECT_EQ(Items(jovColor_GetColorationAddr(set, 1)), ":0/hidden :1/hidden");
    Set(set, "UseCompositeChannels", "N");
    EXPECT_EQ(jovColor_UpdateColorations(set, &two, 1, nullptr, 0), 0);
    // With the setting off the composite mask no longer counts, so both items added before lose
    // their channel and are removed.
    EXPECT_EQ(Items(jovColor_GetColorationAddr(set, 0)), "");
    jovColor_DeleteColorations(&set);
}

// Gives each test a fresh set named "Spring" with colorations C0, C1 and C2, and a folder of its
// own to write to. The third coloration holds the items "Ground" and "Spot 1" and the data entry
// "Client"; the expected answers in the tests depend on these names and positions.
class ColorSetTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        std::string pattern = (fs::temp_directory_path() / "jovcolorsets-XXXXXX").string();
        // mkdtemp writes the folder's real name over the X characters, so it needs a string it may
        // change.
        ASSERT_NE(mkdtemp(pattern.data()), nullptr);
        m_folder = pattern;
        m_set = jovColor_CreateColorations("Spring", 0);
        for (const char* name : {"C0", "C1", "C2"}) {
            NColoration* coloration = jovColor_CreateColoration(name, 0);
            ASSERT_EQ(jovColor_AppendColoration(m_set, &coloration), 0);
            jovColor_DeleteColoration(&coloration);
        }
        // An address inside the set, so what is added below ends up in m_set without another
        // append.
        NColoration* third = jovColor_GetColorationAddr(m_set, 2);
        AddItem(third, "Ground", 0);
        AddItem(third, "Spot 1", 4);
        Set(jovColor_GetColorationItemAddr(third, 0), "Method", "Normal");
        const char client[] = "Vero";
        ASSERT_EQ(jovColor_SetColorationIData(third, "Client", client, 4), 0);
    }
    void TearDown() override
    {
        jovColor_DeleteColorations(&m_set);
        // The error code keeps a failing clean-up from throwing out of the tear-down.
        std::error_code ignored;
        fs::remove_all(m_folder, ignored);
    }

    // Saves through the size query. The query answers double the need, so the buffer is too long
    // at first; the second call writes the true size, and the text is cut to that less its zero.
    // For 99 bytes of text the sizes are 200 and then 100.
    std::string Saved(NColorations* set)
    {
        unsigned size = 0;
        EXPECT_EQ(jovColor_SaveColorationsToStream(set, nullptr, &size, 3), 0);
        std::string text(size, '\0');
        EXPECT_EQ(jovColor_SaveColorationsToStream(set, text.data(), &size, 3), 0);
        text.resize(size - 1);
        return text;
    }

    fs::path Write(const std::string& name, const std::string& bytes)
    {
        const fs::path file = m_folder / name;
        // Binary mode keeps the bytes as they are, which the chunked files need. The temporary
        // stream closes the file at the end of the statement, before anyone loads it.
        std::ofstream(file, std::ios::binary) << bytes;
        return file;
    }

    fs::path m_folder;
    NColorations* m_set = nullptr;
};

TEST_F(ColorSetTest, DataPathsReachTheSetItsColorationsAndTheirItems)
{
    struct Case
    {
        const char* path;
        int status;
        std::string answer;
    };
    const Case cases[] = {
        {"Rodovarerov.Name", 0, "Spring"},
        {"rodovarerov.Coloration.count", 0, "3"},
        {"Rodovarerov.Anything.countActive", 0, "3"},
        {"Rodovarerov.Coloration@2.Name", 0, "C2"},
        {"Rodovarerov.Coloration@2.count", 0, "3"}, // the set's colorations
        {"Rodovarerov.Coloration@2.ColorationItem.count", 0, "2"},
        {"Rodovarerov.Coloration@2.ColorationItem@0.Method", 0, "Normal"},
        {"Rodovarerov.Coloration@2.ColorationItem@1.ChannelName", 0, "Spot 1"},
        {"Rodovarerov.Coloration@2.ColorationItem@1.index", 0, "1"},
        {"Rodovarerov.Coloration@7.index", 0, "7"},
        {"Rodovarerov.Coloration@2.IData.Client", 0, "Vero"},
        {"Rodovarerov.Coloration@2.ColorationItem@0.ColorLibData.Nothing", -1, ""},
        {"Rodovarerov.Coloration@9.Name", -1, ""},
        {"Rodovarerov.Coloration@9.ColorationItem.count", -5, ""},
        {"Rodovarerov.Coloration@2.ColorationItem@5.Method", -1, ""},
        {"Rodovarerov.Coloration@1.Missing", -1, ""},
        {"Colorations.Name", -1, ""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.path);
        int status = 0;
        const std::string answer = PathAnswer(m_set, c.path, status);
        EXPECT_EQ(status, c.status);
        EXPECT_EQ(answer, c.answer);
    }
    // The element fallback hands out the item's XML.
    int status = 0;
    // Searching backwards from position 0 matches only at the very start, so this tests for a
    // prefix.
    EXPECT_EQ(
        PathAnswer(m_set, "Rodovarerov.Coloration@2.ColorationItem@0.Gradient", status).rfind("<?xml", 0),
        0u);
    // A size query of an attribute answers -1 with the size set.
    unsigned size = 0;
    EXPECT_EQ(jovColor_GetColorationsData(m_set, "Rodovarerov.Name", nullptr, &size), -1);
    // Six letters of "Spring" and the terminating zero.
    EXPECT_EQ(size, 7u);
    char small[2] = {};
    size = sizeof small;
    // The count "3" and its zero fill the two bytes exactly; with a size of 1 the same answer is
    // too long and gives -4.
    EXPECT_EQ(jovColor_GetColorationsData(m_set, "Rodovarerov.Coloration.count", small, &size), 0);
    size = 1;
    EXPECT_EQ(jovColor_GetColorationsData(m_set, "Rodovarerov.Coloration.count", small, &size), -4);
}

TEST_F(ColorSetTest, SavesAnswerTheirOwnSizeQuirksAndLoadBackFromFilesAndStreams)
{
    const std::string text = Saved(m_set);
    ASSERT_EQ(text.rfind("\xEF\xBB\xBF<?xml version=\"1.0\"?>", 0), 0u);
    // The size a save really needs, with the terminating zero.
    const unsigned n = static_cast<unsigned>(text.size() + 1);
    unsigned size = 0;
    EXPECT_EQ(jovColor_SaveColorationsToStream(m_set, nullptr, &size, 3), 0);
    EXPECT_EQ(size, 2 * n);
    std::string exact(n, 'x');
    // Half of what the query answered must be enough, and the size must come back as n.
    size = n;
    EXPECT_EQ(jovColor_SaveColorationsToStream(m_set, exact.data(), &size, 3), 0);
    EXPECT_EQ(size, n);
    EXPECT_EQ(exact.back(), '\0');
    // One byte less has to be refused, not cut short.
    size = n - 1;
    EXPECT_EQ(jovColor_SaveColorationsToStream(m_set, exact.data(), &size, 3), -108);
    EXPECT_EQ(jovColor_SaveColorationsToStream(nullptr, exact.data(), &size, 3), -5);
    size = 0;
    EXPECT_EQ(jovColor_SaveColorationToStream(m_set, 1, nullptr, &size, 3), 0);
    std::string one(size, '\0');
    // Ten bytes more than needed, so that a size left alone can be told from one that was
    // rewritten.
    const unsigned given = size + 10;
    size = given;
    one.resize(given);
    EXPECT_EQ(jovColor_SaveColorationToStream(m_set, 1, one.data(), &size, 3), 0);
    EXPECT_EQ(size, given);

    struct Case
    {
        const char* name;
        int index;
        int count;
    };
    // An index of -1 loads all three colorations, while 1 loads C1 alone, which then sits at
    // position 0. The last file has the same content, but its extension is not accepted; a count
    // of -1 stands for no set at all.
    for (const Case& c : {Case{"set.xcm", -1, 3}, Case{"set.XCM", 1, 1}, Case{"set.xml", -1, -1}}) {
        SCOPED_TRACE(c.name);
        NColorations* loaded =
            jovColor_LoadColorationsFromFile(Write(c.name, text).c_str(), c.index, nullptr, 0, 0);
        if (c.count < 0) {
            EXPECT_EQ(loaded, nullptr);
            continue;
        }
        ASSERT_NE(loaded, nullptr);
        int count = -1;
        EXPECT_EQ(jovColor_GetColorationsInformation(loaded, 0, &count, 4), 0);
        EXPECT_EQ(count, c.count);
        EXPECT_EQ(Attr(jovColor_GetColorationAddr(loaded, 0), "Name"), c.index < 0 ? "C0" : "C1");
        jovColor_DeleteColorations(&loaded);
    }
    EXPECT_EQ(jovColor_LoadColorationsFromFile((m_folder / "none.xcm").c_str(), -1, nullptr, 0, 0), nullptr);

    NColorations* streamed = jovColor_LoadColorationsFromStream(
        text.data(), static_cast<unsigned>(text.size()), -1, nullptr, 0, 0);
    ASSERT_NE(streamed, nullptr);
    int streamedCount = 0;
    jovColor_GetColorationsInformation(streamed, 0, &streamedCount, 4);
    EXPECT_EQ(streamedCount, 3);
    EXPECT_EQ(Attr(jovColor_GetColorationItemAddr(jovColor_GetColorationAddr(streamed, 2), 1), "ChannelName"),
              "Spot 1");
    // Two requests for the same position must give separate copies, both to be deleted here, while
    // the address call returns the same pointer each time.
    NColoration* a = jovColor_GetColoration(streamed, 0);
    NColoration* b = jovColor_GetColoration(streamed, 0);
    EXPECT_NE(a, b);
    EXPECT_EQ(jovColor_GetColorationAddr(streamed, 0), jovColor_GetColorationAddr(streamed, 0));
    // The set has positions 0 to 2, so 3 is the first one past the end.
    EXPECT_EQ(jovColor_GetColoration(streamed, 3), nullptr);
    jovColor_DeleteColoration(&a);
    jovColor_DeleteColoration(&b);
    jovColor_DeleteColorations(&streamed);
}

// The working profiles a set holds, as its saved document lists them.
int WorkingProfiles(NColorations* set, std::string& spaces)
{
    int status = 0;
    const std::string text = Queried(jovColor_GetColorationsXMLObject, set, "Rodovarerov", status);
    const size_t begin = text.find("<WorkingProfiles");
    const size_t end = text.find("</WorkingProfiles>");
    // A set without working profiles need not write the element at all, so its absence counts as
    // none.
    if (begin == std::string::npos || end == std::string::npos)
        return 0;
    const std::string working = text.substr(begin, end - begin);
    int count = 0;
    // The blank after the word keeps longer element names that begin the same way from being
    // counted.
    for (size_t at = working.find("<Profile "); at != std::string::npos;
         at = working.find("<Profile ", at + 1)) {
        ++count;
        const size_t space = working.find("Space=\"", at);
        // Seven is the length of the text Space=" with its quote, so the piece runs from there to
        // the closing quote. The blank added after it separates the spaces found.
        if (space != std::string::npos)
            spaces += working.substr(space + 7, working.find('"', space + 7) - space - 7) + " ";
    }
    return count;
}

TEST_F(ColorSetTest, WorkingProfilePairsTakeAHandleOrAPath)
{
    const std::string text = Saved(m_set);
    jovCMMProfile cmyk = jovCMM_LoadProfileFromFile("@EuroscaleCoated");
    ASSERT_NE(cmyk, nullptr);
    struct Case
    {
        const char* what;
        const void* rgb;
        int rgbIsHandle;
        const void* cmyk;
        int cmykIsHandle;
        int count;
    };
    // The first pair of arguments is a path and the second a handle, so both ways are used in one
    // load. In the second case an empty path and a null handle must both be skipped, flag or no
    // flag.
    const Case cases[] = {
        {"a path and a handle", "@sRGB", 0, cmyk, 1, 2},
        {"an empty path and none", "", 0, nullptr, 1, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        NColorations* set = jovColor_LoadColorationsFromStreamWithWP(
            text.data(), static_cast<unsigned>(text.size()), -1, c.rgb, c.rgbIsHandle, c.cmyk, c.cmykIsHandle,
            nullptr, 0, 0);
        ASSERT_NE(set, nullptr);
        std::string spaces;
        EXPECT_EQ(WorkingProfiles(set, spaces), c.count);
        if (c.count == 2) {
            EXPECT_NE(spaces.find("RGB"), std::string::npos);
            EXPECT_NE(spaces.find("CMYK"), std::string::npos);
        }
        // Must succeed for a set without working profiles as well.
        EXPECT_EQ(jovColor_PropagateWorkingProfiles(set), 0);
        jovColor_DeleteColorations(&set);
    }
    // The handle is closed by the test, which opened it, after the sets that were given it are
    // deleted.
    jovCMM_CloseProfile(&cmyk);
}

std::vector<uint8_t> Joined(std::initializer_list<std::vector<uint8_t>> parts)
{
    std::vector<uint8_t> out;
    for (const auto& p : parts)
        out.insert(out.end(), p.begin(), p.end());
    return out;
}

// One coloration with a single channel, Gold 4. Names from the fixture namespace are written out
// because the directive that opens it stands inside the test below.
fixture::Coloration OldColoration(const std::string& name)
{
    fixture::Channel channel;
    channel.name = "Gold";
    channel.number = 4;
    channel.stops = {{0, {200, 10, 10, 0}}, {255, {255, 255, 255, 0}}};
    fixture::Coloration c;
    c.name = name;
    c.channels = {channel};
    return c;
}

TEST_F(ColorSetTest, BinarySetsLoadFromChunkedFilesStreamsAndResourceBlocks)
{
    using namespace fixture;
    // The chunked form: a header, one chunk for each coloration, and an empty closing chunk. The
    // header's name and setting replace the ones a new set starts with.
    const std::vector<uint8_t> chunks =
        Joined({Chunk("Colo", HeaderRecord("Old set", true)),
                Chunk("Clrt", ColorationRecord(OldColoration("Summer"))),
                Chunk("Clrt", ColorationRecord(OldColoration("Winter"))), Chunk("XCL ", {})});
    const std::string bytes(chunks.begin(), chunks.end());
    // The extension is compared without regard to case.
    for (const char* name : {"old.xcl", "old.XcL"}) {
        SCOPED_TRACE(name);
        NColorations* set = jovColor_LoadColorationsFromFile(Write(name, bytes).c_str(), -1, nullptr, 0, 0);
        ASSERT_NE(set, nullptr);
        EXPECT_EQ(Attr(set, "Name"), "Old set");
        EXPECT_EQ(Attr(jovColor_GetColorationAddr(set, 1), "Name"), "Winter");
        jovColor_DeleteColorations(&set);
    }
    // The same bytes are not XML, so the stream loader goes on to the chunk reader. Index 1 picks
    // the second coloration, and the set must then hold that one only.
    NColorations* streamed = jovColor_LoadColorationsFromStream(
        chunks.data(), static_cast<unsigned>(chunks.size()), 1, nullptr, 0, 0);
    ASSERT_NE(streamed, nullptr);
    int count = 0;
    jovColor_GetColorationsInformation(streamed, 0, &count, 4);
    EXPECT_EQ(count, 1);
    EXPECT_EQ(Attr(jovColor_GetColorationAddr(streamed, 0), "Name"), "Winter");
    jovColor_DeleteColorations(&streamed);
    // Without its end chunk the stream is refused.
    EXPECT_EQ(jovColor_LoadColorationsFromStream(chunks.data(), static_cast<unsigned>(chunks.size() - 8), -1,
                                                 nullptr, 0, 0),
              nullptr);

    // A resource block holds the bare records one after another, without chunks around them.
    const std::vector<uint8_t> block =
        Joined({HeaderRecord("Document set", false), ColorationRecord(OldColoration("Summer"))});
    NColorations* resource =
        jovColor_LoadColorationsFromRsrc(block.data(), static_cast<int>(block.size()), 0, 0, 0);
    ASSERT_NE(resource, nullptr);
    // New sets start with "Y", so "N" can only have come from the header.
    EXPECT_EQ(Attr(resource, "UseCompositeChannels"), "N");
    EXPECT_EQ(Attr(jovColor_GetColorationAddr(resource, 0), "Name"), "Summer");
    jovColor_DeleteColorations(&resource);
    // One missing byte makes the last record incomplete, which refuses the whole block.
    EXPECT_EQ(jovColor_LoadColorationsFromRsrc(block.data(), static_cast<int>(block.size() - 1), 0, 0, 0),
              nullptr);
    // A null block is an empty set even with a size of 100.
    NColorations* empty = jovColor_LoadColorationsFromRsrc(nullptr, 100, 0, 0, 0);
    ASSERT_NE(empty, nullptr);
    jovColor_GetColorationsInformation(empty, 0, &count, 4);
    EXPECT_EQ(count, 0);
    jovColor_DeleteColorations(&empty);
}

TEST_F(ColorSetTest, XMLObjectsOfTheSet)
{
    int status = 0;
    // The working profiles are not handed out on their own, though they do appear in the whole
    // document.
    EXPECT_EQ(Queried(jovColor_GetColorationsXMLObject, m_set, "WorkingProfiles", status), "");
    EXPECT_EQ(status, -1);
    const std::string whole = Queried(jovColor_GetColorationsXMLObject, m_set, "rodovarerov", status);
    EXPECT_EQ(status, 0);
    EXPECT_NE(whole.find("<Rodovarerov"), std::string::npos);
    EXPECT_NE(whole.find("Name=\"C2\""), std::string::npos);
    // The XML declaration takes 21 characters and one more follows it, so the element starts at
    // 22. A byte order mark, as in the saved texts, would push it further back.
    EXPECT_EQ(Queried(jovColor_GetColorationsXMLObject, m_set, "Profiles", status).find("<Profiles"), 22u);
    // No set at all answers an empty text with success; Queried sees a size of 1 and cuts the
    // zero.
    EXPECT_EQ(Queried(jovColor_GetColorationsXMLObject, nullptr, "Profiles", status), "");
    EXPECT_EQ(status, 0);

    const std::string note = "<Note Text=\"kept\"/>";
    // A name without a meaning of its own is stored as a child element and must come back under
    // the same name.
    EXPECT_EQ(
        jovColor_SetColorationsXMLObject(m_set, "Note", note.data(), static_cast<unsigned>(note.size())), 0);
    EXPECT_NE(Queried(jovColor_GetColorationsXMLObject, m_set, "Note", status).find("kept"),
              std::string::npos);

    // Reading a whole set appends its colorations to those already there.
    NColorations* two = jovColor_CreateColorations("Two", 0);
    NColoration* c = jovColor_CreateColoration("D", 0);
    jovColor_AppendColoration(two, &c);
    jovColor_AppendColoration(two, &c);
    jovColor_DeleteColoration(&c);
    const std::string text = Saved(two);
    jovColor_DeleteColorations(&two);
    EXPECT_EQ(jovColor_SetColorationsXMLObject(m_set, "Rodovarerov", text.data(),
                                               static_cast<unsigned>(text.size())),
              0);
    int count = 0;
    jovColor_GetColorationsInformation(m_set, 0, &count, 4);
    // The three colorations from the fixture and the two just read.
    EXPECT_EQ(count, 5);
    // Text that is not XML is taken as an empty document: the call succeeds and the count stays at
    // five.
    EXPECT_EQ(jovColor_SetColorationsXMLObject(m_set, "Rodovarerov", "not xml", 7), 0);
    jovColor_GetColorationsInformation(m_set, 0, &count, 4);
    EXPECT_EQ(count, 5);
    // Refused by its name, before the text is looked at.
    EXPECT_EQ(jovColor_SetColorationsXMLObject(m_set, "WorkingProfiles", note.data(), 1), -1);
    EXPECT_EQ(jovColor_SetColorationsXMLObject(nullptr, "Note", note.data(), 1), 0);

    char name[16] = {};
    EXPECT_EQ(jovColor_GetColorationsInformation(m_set, 4, name, sizeof name), 0);
    // The count must be asked for with its exact size; a larger one is refused too.
    EXPECT_EQ(jovColor_GetColorationsInformation(m_set, 0, &count, 8), -1);
    EXPECT_EQ(jovColor_GetColorationsInformation(nullptr, 0, &count, 4), -5);
}

TEST(ColorItemTest, InformationSelectorsAndTheirSizes)
{
    NColorationItem* item = jovColor_CreateColorationItem("Gold", 4, 0);
    ASSERT_NE(item, nullptr);
    EXPECT_EQ(Attr(item, "ChannelName"), "Gold");
    EXPECT_EQ(Attr(item, "Method"), "Multiply"); // the record's default
    int tableSize = 0;
    ASSERT_EQ(jovColor_GetColorationItemInformation(item, 8, &tableSize, 4), 0);
    // The table has 256 entries of equal length, so its size must divide evenly.
    EXPECT_EQ(tableSize % 256, 0);
    EXPECT_GT(tableSize, 0);
    // One byte longer than the table and filled with a pattern, so that a write past the end can
    // be seen in the last byte.
    std::vector<uint8_t> table(static_cast<size_t>(tableSize) + 1, 0xA5);
    EXPECT_EQ(
        jovColor_GetColorationItemInformation(item, 9, table.data(), static_cast<unsigned>(tableSize - 1)),
        -1);
    EXPECT_EQ(jovColor_GetColorationItemInformation(item, 9, table.data(), static_cast<unsigned>(tableSize)),
              0);
    EXPECT_EQ(table.back(), 0xA5);
    EXPECT_EQ(jovColor_GetColorationItemInformation(item, 10, table.data(), static_cast<unsigned>(tableSize)),
              0);

    const std::string levels = "<InkLevels><Head ID=\"7\" Level=\"10\"/><Head ID=\"8\" Level=\"20\"/>"
                               "<Head ID=\"9\" Level=\"30\"/></InkLevels>";
    ASSERT_EQ(jovColor_SetColorationItemXMLObject(item, "InkLevels", levels.data(),
                                                  static_cast<unsigned>(levels.size())),
              0);
    // The record takes 66 bytes: a 16-bit count, then 32 bytes of IDs from offset 2 and 32 bytes
    // of levels from offset 34. The third head's ID is therefore at 4 and its level at 36. A size
    // of 64 is refused.
    uint8_t record[67];
    std::memset(record, 0xA5, sizeof record);
    EXPECT_EQ(jovColor_GetColorationItemInformation(item, 11, record, 64), -1);
    EXPECT_EQ(jovColor_GetColorationItemInformation(item, 11, record, 66), 0);
    int16_t count = 0;
    std::memcpy(&count, record, 2);
    EXPECT_EQ(count, 3);
    EXPECT_EQ(record[2], 7);
    EXPECT_EQ(record[4], 9);
    EXPECT_EQ(record[5], 0xA5); // bytes past the entries are not written
    EXPECT_EQ(record[34], 10);
    EXPECT_EQ(record[36], 30);
    EXPECT_EQ(jovColor_GetColorationItemInformation(item, 3, &tableSize, 4), -1);
    EXPECT_EQ(jovColor_GetColorationItemInformation(nullptr, 1, &tableSize, 4), -5);

    // The extra item counts among all items, not among the channels.
    NColoration* coloration = jovColor_CreateColoration("Summer", 0);
    // Number -2 makes this an item outside the document's channels. Selector 0 counts it, selector
    // 15 does not, hence 2 and 1.
    AddItem(coloration, "Extra", -2);
    AddItem(coloration, "Gold", 4);
    int items = 0;
    jovColor_GetColorationInformation(coloration, 0, &items, 4);
    EXPECT_EQ(items, 2);
    jovColor_GetColorationInformation(coloration, 15, &items, 4);
    EXPECT_EQ(items, 1);
    jovColor_DeleteColoration(&coloration);
    // This item was never given to a coloration, so it has to be deleted by itself.
    jovColor_DeleteColorationItem(&item);
}

// Asks for the size and then for the text, like Queried, but for an item and its parent, which may
// be null. The terminating zero is not cut off here, so the results are meant for comparing with
// one another.
std::string ItemXML(NColorationItem* item, NColoration* parent, const char* key, int& status)
{
    unsigned size = 0;
    status = jovColor_GetColorationItemXMLObject(item, parent, key, nullptr, &size);
    if (status != 0)
        return {};
    std::string text(size, '\0');
    status = jovColor_GetColorationItemXMLObject(item, parent, key, text.data(), &size);
    return text;
}

TEST(ColorItemTest, AGradientSetAsXMLIsReadIntoTheItem)
{
    NColorationItem* item = jovColor_CreateColorationItem("Gold", 4, 0);
    const std::string gradient =
        "<Gradient Space=\"RGB\" UseProfile=\"N\">200,10,20@0.00;255,255,255@255.00</Gradient>";
    ASSERT_EQ(jovColor_SetColorationItemXMLObject(item, "gradient", gradient.data(),
                                                  static_cast<unsigned>(gradient.size())),
              0);
    int size = 0;
    ASSERT_EQ(jovColor_GetColorationItemInformation(item, 8, &size, 4), 0);
    // 256 entries of three bytes each, one byte per RGB channel.
    ASSERT_EQ(size, 768);
    std::vector<uint8_t> table(static_cast<size_t>(size));
    ASSERT_EQ(jovColor_GetColorationItemInformation(item, 9, table.data(), static_cast<unsigned>(size)), 0);
    // The first entry is the colour of the stop at 0. The last one starts at 255 * 3 = 765 and is
    // the white of the stop at 255.
    EXPECT_EQ(table[0], 200);
    EXPECT_EQ(table[1], 10);
    EXPECT_EQ(table[2], 20);
    EXPECT_EQ(table[765], 255);
    jovColor_DeleteColorationItem(&item);
}

TEST(ColorItemTest, ElementsRenderedThroughTheParentNeedOne)
{
    NColoration* parent = jovColor_CreateColoration("Summer", 0);
    NColorationItem* item = AddItem(parent, "Gold", 4);
    int status = 0;
    // The plain gradient is the item's own and needs no parent, unlike the three rendered forms in
    // the loop.
    EXPECT_FALSE(ItemXML(item, nullptr, "Gradient", status).empty());
    EXPECT_EQ(status, 0);
    for (const char* key : {"FilterGradient", "FilterGradientWithOpacity", "FilterRGB#FF0000"}) {
        ItemXML(item, nullptr, key, status);
        EXPECT_EQ(status, -1) << key;
    }
    const std::string red = ItemXML(item, parent, "filterrgb#FF0000", status);
    EXPECT_EQ(status, 0);
    // The short colour value must give the same result as FF0000, and the key is matched in any
    // letter case.
    EXPECT_EQ(ItemXML(item, parent, "FilterRGB#FF", status), red);
    EXPECT_NE(ItemXML(item, parent, "FilterRGB#00FF00", status), red);
    EXPECT_FALSE(ItemXML(item, parent, "FilterGradient", status).empty());
    EXPECT_EQ(status, 0);
    // A named ink scheme the list does not hold fails the rendered forms.
    const std::string inks = "<InkSettings Name=\"Not Listed\"/>";
    ASSERT_EQ(jovColor_SetColorationXMLObject(parent, "InkSettings", inks.data(),
                                              static_cast<unsigned>(inks.size())),
              0);
    // The same call worked before the ink scheme was set, so the scheme alone accounts for the
    // failure.
    ItemXML(item, parent, "FilterRGB#FF0000", status);
    EXPECT_EQ(status, -1);
    ItemXML(item, nullptr, "NoSuchChild", status);
    EXPECT_EQ(status, -1);

    // The item's own colour-library data answers its plain names only.
    EXPECT_EQ(jovColor_SetColorationItemIData(item, "__USR_CLR_Code", "871", 3), 0);
    char text[16] = {};
    unsigned size = sizeof text;
    // The stored name must be given in full, though in any letter case; "Code" alone does not find
    // it.
    EXPECT_EQ(jovColor_GetColorationItemIData(item, "Code", text, &size), -1);
    EXPECT_EQ(jovColor_GetColorationItemIData(item, "__usr_clr_code", text, &size), 0);
    EXPECT_STREQ(text, "871");
    // Takes the item along, which came from AddItem and lives in the coloration.
    jovColor_DeleteColoration(&parent);
}

TEST(ColorAttributeTest, RecordAttributesAndTheirSizeQuery)
{
    NColoration* coloration = jovColor_CreateColoration("Summer", 0);
    unsigned size = 0;
    // The query reports -1 and yet sets the size, so callers have to look at the size and not at
    // the status.
    EXPECT_EQ(jovColor_GetAttribute(coloration, "Name", nullptr, &size), -1);
    EXPECT_EQ(size, 7u);
    // Exactly the seven bytes the query asked for.
    char text[7] = {};
    EXPECT_EQ(jovColor_GetAttribute(coloration, "Name", text, &size), 0);
    EXPECT_STREQ(text, "Summer");
    size = 6;
    // Too small a buffer has its own status, -4, apart from the -1 of an unknown key and the -5 of
    // a null record.
    EXPECT_EQ(jovColor_GetAttribute(coloration, "Name", text, &size), -4);
    EXPECT_EQ(jovColor_GetAttribute(coloration, "NoSuchKey", text, &size), -1);
    EXPECT_EQ(jovColor_GetAttribute(nullptr, "Name", text, &size), -5);
    // Three bytes of byte order mark and three letters; the mark must not end up in the stored
    // value.
    EXPECT_EQ(jovColor_SetAttribute(coloration, "Comments", "\xEF\xBB\xBFnew", 6), 0);
    EXPECT_EQ(Attr(coloration, "Comments"), "new");
    EXPECT_EQ(jovColor_SetAttribute(nullptr, "Comments", "x", 1), -5);
    jovColor_DeleteColoration(&coloration);
}

// The status goes out separately, because an attribute can be empty and still be answered
// successfully.
std::string ElementAttr(NColoration* coloration, const char* key, const char* attribute, int& status)
{
    char text[256] = {};
    unsigned size = sizeof text;
    status = jovColor_GetColorationXMLObjectAttr(coloration, nullptr, key, attribute, text, &size);
    return status == 0 ? std::string(text) : std::string();
}

TEST(ColorAttributeTest, ElementAttributesOfColorationsAndItems)
{
    struct Case
    {
        const char* profile;
        const char* inks;
        std::string filterSpace;
    };
    // A named ink scheme decides the filter space whatever the profile says, hence MULTICHANNEL
    // for an RGB profile. With an unnamed one the profile's space is used, and GRAY gives an empty
    // answer that still counts as success.
    const Case cases[] = {
        {"<ProfileInfo Space=\"RGB\"/>", "<InkSettings Name=\"Press\"/>", "MULTICHANNEL"},
        {"<ProfileInfo Space=\"CMYK\"/>", "<InkSettings/>", "CMYK"},
        {"<ProfileInfo Space=\"LAB\"/>", "<InkSettings/>", "LAB"},
        {"<ProfileInfo Space=\"GRAY\"/>", "<InkSettings/>", ""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.filterSpace);
        NColoration* coloration = jovColor_CreateColoration("Summer", 0);
        ASSERT_EQ(jovColor_SetColorationXMLObject(coloration, "ProfileInfo", c.profile,
                                                  static_cast<unsigned>(std::strlen(c.profile))),
                  0);
        ASSERT_EQ(jovColor_SetColorationXMLObject(coloration, "InkSettings", c.inks,
                                                  static_cast<unsigned>(std::strlen(c.inks))),
                  0);
        int status = 0;
        EXPECT_EQ(ElementAttr(coloration, "Coloration", "filterspace", status), c.filterSpace);
        EXPECT_EQ(status, 0);
        jovColor_DeleteColoration(&coloration);
    }

    NColoration* coloration = jovColor_CreateColoration("Summer", 0);
    const char* named = "<ProfileInfo Name=\"House\" Space=\"RGB\" Intent=\"Relative\"/>";
    ASSERT_EQ(jovColor_SetColorationXMLObject(coloration, "ProfileInfo", named,
                                              static_cast<unsigned>(std::strlen(named))),
              0);
    int status = 0;
    // "ProfileName" is answered from the element's Name attribute.
    EXPECT_EQ(ElementAttr(coloration, "ProfileInfo", "ProfileName", status), "House");
    EXPECT_EQ(jovColor_SetColorationXMLObjectAttr(coloration, "ProfileInfo", "Intent", "Absolute", 8), 0);
    EXPECT_EQ(ElementAttr(coloration, "ProfileInfo", "Intent", status), "Absolute");
    // Changing the intent must leave the element's other attributes as they were.
    EXPECT_EQ(ElementAttr(coloration, "ProfileInfo", "Space", status), "RGB");
    ElementAttr(coloration, "ProfileInfo", "NoSuchAttribute", status);
    EXPECT_EQ(status, -1);
    ElementAttr(coloration, "NoSuchChild", "value", status);
    EXPECT_EQ(status, -1);
    // Setting an attribute does not create a missing child element.
    EXPECT_EQ(jovColor_SetColorationXMLObjectAttr(coloration, "NoSuchChild", "A", "b", 1), -1);

    NColorationItem* item = AddItem(coloration, "Gold", 4);
    char text[64] = {};
    unsigned size = sizeof text;
    // The key "ColorationItem" means the item itself, so its own attributes can be read this way
    // without a parent.
    EXPECT_EQ(
        jovColor_GetColorationItemXMLObjectAttr(item, nullptr, "ColorationItem", "ChannelName", text, &size),
        0);
    EXPECT_STREQ(text, "Gold");
    // The size carries the last answer's length after a call, so it is set back to the full
    // buffer.
    size = sizeof text;
    // A rendered element needs the parent for its attributes too.
    EXPECT_EQ(jovColor_GetColorationItemXMLObjectAttr(item, nullptr, "FilterGradient", "Space", text, &size),
              -1);
    EXPECT_EQ(jovColor_SetColorationItemXMLObjectAttr(item, "ColorationItem", "ChannelName", "Silver", 6), 0);
    // Read back through the plain attribute call, to show that both ways reach the same value.
    EXPECT_EQ(Attr(item, "ChannelName"), "Silver");
    jovColor_DeleteColoration(&coloration);
}

} // namespace
