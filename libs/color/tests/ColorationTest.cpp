/*
 * Exercises a coloration as an ordered list of items with settings of its own, then its exchange
 * with a host program through a callback. The list tests build items, add them to a coloration and
 * compare order, counts and written text. The host tests pass a function and a FakeHost pointer to
 * ResolveWithHost; the coloration calls back with a code and a data block, and the tests read the
 * counters that FakeHost kept. Destroying a resolved coloration makes one more call, so the
 * FakeHost must outlive it.
 */
#include "libs/color/ColorErrors.h"
#include "libs/color/NColor.h"
#include "libs/color/NColoration.h"
#include "libs/color/NColorationItem.h"
#include "libs/color/NColorations.h"
#include "libs/color/NGradient.h"
#include "libs/color/tests/ColorTestSupport.h"

#include <cstring>
#include <stdexcept>
#include <string>
#include <vector>

using colortest::Parse;
using colortest::Text;

namespace {

using ColorationTest = colortest::CMMBalanced;

std::string Value(const NColorBaseXML& record, const std::string& key)
{
    NString out;
    return record.GetString(key, out) ? out.GetStdString() : std::string("<none>");
}

// The channel names of the coloration's items in list order, as one text.
std::string Names(const NColoration& coloration)
{
    // Walks the list itself, not the numbered positions, so items that are hidden from GetItemAt
    // still appear. With one-letter names the result shows the order at a glance, such as "ACBD".
    std::string names;
    for (auto it = coloration.ItemsBegin(); it != coloration.ItemsEnd(); ++it)
        names += Value(**it, "ChannelName");
    return names;
}

// Returns an item without an owner. The callers pass it straight to AddItem and do not delete it.
NColorationItem* NewItem(const char* name, int channel, const char* method = "Multiply")
{
    auto* item = new NColorationItem(kSpaceRGB, nullptr);
    item->SetCString("ChannelName", name);
    item->SetInt("ChannelNo", channel);
    item->SetCString("Method", method);
    return item;
}

} // namespace

TEST_F(ColorationTest, NewColorationWritesItsDefaultsAndNoChildren)
{
    const NColoration coloration(kSpaceRGB, nullptr);
    // "Embeded" is the spelling the format uses; LocationName returns the same text, and
    // correcting one place would break the match.
    EXPECT_EQ(Text(coloration.GetXML()),
              "<Coloration BackPredominance=\"255\" DarkMode=\"0\" DarkPredominance=\"102\" "
              "ForePredominance=\"255\" Location=\"Embeded\" MaxInk=\"2295\" Name=\"Colorway\" "
              "SimulationType=\"Methods\" SupportDensity=\"255\"/>");
}

TEST_F(ColorationTest, ItemIDsAreReadInFileOrderAndWrittenFromZero)
{
    // The IDs 5, 2 and 9 are deliberately out of order: the items must keep their place in the
    // file, not be sorted by ID.
    const NXML element = Parse("<Coloration Name=\"c\">"
                               "<ColorationItem ChannelName=\"A\" ID=\"5\"/>"
                               "<ColorationItem ChannelName=\"B\" ID=\"2\"/>"
                               "<colorationitem ChannelName=\"skipped: element names count case\"/>"
                               "<ColorationItem ChannelName=\"C\" ID=\"9\"/>"
                               "</Coloration>");
    NColoration coloration(element, nullptr, nullptr, kSpaceRGB, nullptr);
    EXPECT_EQ(Names(coloration), "ABC");
    const std::string written = Text(coloration.GetXML());
    size_t at = 0;
    for (const char* expected : {"ChannelName=\"A\"", "ChannelName=\"B\"", "ChannelName=\"C\""}) {
        // Each search starts where the last name was found, so the loop checks the order of the
        // items as well as their presence.
        at = written.find(expected, at);
        ASSERT_NE(at, std::string::npos) << expected << "\n" << written;
        // The letter after ChannelName=" is at index 13, so 'B' - 'A' makes the expected ID 1. Six
        // characters cover ID, the equals sign, two quotes and one digit, which is enough for
        // fewer than ten items.
        const size_t id = written.find("ID=\"", at);
        EXPECT_EQ(written.substr(id, 6), std::string("ID=\"") + char('0' + (expected[13] - 'A')) + "\"")
            << written;
    }
    // The lower-case element was not an item; it stays as an unknown child.
    EXPECT_NE(written.find("<colorationitem"), std::string::npos) << written;
}

TEST_F(ColorationTest, HiddenExtraItemsShiftPositionsAndCounts)
{
    // The switch that hides extra items belongs to the set, so the coloration has to be in a set
    // for it to have an effect.
    NColorations set(kSpaceRGB);
    auto* coloration = new NColoration(kSpaceRGB, nullptr);
    set.AddColoration(coloration, false);
    // E is the extra item; D is disabled.
    coloration->AddItem(NewItem("E", NColoration::kExtraChannel), false);
    coloration->AddItem(NewItem("A", 0), false);
    coloration->AddItem(NewItem("D", 3, "disable"), false);
    coloration->AddItem(NewItem("B", 1, "Add"), false);

    struct Case
    {
        int32_t kind;
        int32_t shown;
        int32_t hidden;
    };
    // The list holds four items, one extra and one disabled. Kinds 0 and 1 each lose one when the
    // extra item is hidden. Kinds 2 to 5 stay the same, 4 and 5 at the full four even while
    // hiding. 6 and -1 count nothing.
    const Case cases[] = {{0, 4, 3}, {1, 3, 2}, {2, 3, 3}, {3, 2, 2},
                          {4, 4, 4}, {5, 4, 4}, {6, 0, 0}, {-1, 0, 0}};
    for (const Case& c : cases) {
        set.SetHideExtraItems(false);
        EXPECT_EQ(coloration->CountItems(c.kind), c.shown) << "kind " << c.kind;
        set.SetHideExtraItems(true);
        EXPECT_EQ(coloration->CountItems(c.kind), c.hidden) << "kind " << c.kind << " hiding";
    }

    set.SetHideExtraItems(true);
    // While E is hidden, positions are counted without it: A is at 0 and the last valid position
    // is 2, so 3 gives null.
    EXPECT_EQ(Value(*coloration->GetItemAt(0), "ChannelName"), "A");
    EXPECT_EQ(coloration->GetItemAt(3), nullptr);
    std::string walked;
    // NextItem moves the cursor on by itself and returns null at the end, which stops the loop.
    int32_t cursor = 0;
    while (NColorationItem* item = coloration->NextItem(cursor))
        walked += Value(*item, "ChannelName");
    // The disabled item D is still walked; only the extra item is left out.
    EXPECT_EQ(walked, "ADB");
    // Removal uses the same shifted positions: 0 takes out A, not the hidden E that stands first
    // in the list.
    EXPECT_EQ(coloration->RemoveItemAt(0), 0);
    EXPECT_EQ(Names(*coloration), "EDB");

    set.SetHideExtraItems(false);
    EXPECT_EQ(Value(*coloration->GetItemAt(0), "ChannelName"), "E");
    EXPECT_EQ(coloration->FindExtraItem(), coloration->GetItemAt(0));
    // The list is now E, D, B. Channel 1 belongs to B, which is at position 2 again because E
    // counts once more: positions and channel numbers are unrelated.
    EXPECT_EQ(coloration->FindItemByChannel(1), coloration->GetItemAt(2));
}

TEST_F(ColorationTest, MoveItemAndRemoveItemAtOverFourItems)
{
    struct Case
    {
        int32_t from;
        int32_t to;
        // Holds the names in list order after the move.
        const char* result; // null: refused, the list unchanged
    };
    const Case cases[] = {
        {1, 1, "ABCD"},                    // to the same place
        {2, 1, "ACBD"},                    // one step up: taken out, inserted at to
        {1, 3, "ACBD"},                    // one step down: inserted before D, so it ends at to - 1
        {1, 2, "ABCD"},                    // before its own successor is where it already stands
        {0, 4, "BCDA"},                    // to the end: to may equal the count
        {3, 0, "DABC"},                    // to the front
        {4, 0, nullptr},                   // first source past the end
        {-1, 0, nullptr}, {0, 5, nullptr}, // first destination past the end
        {0, -1, nullptr},
    };
    for (const Case& c : cases) {
        // Each row starts from a fresh A, B, C, D, so the rows do not build on one another.
        NColoration coloration(kSpaceRGB, nullptr);
        for (const char* name : {"A", "B", "C", "D"})
            coloration.AddItem(NewItem(name, 0), false);
        if (c.result == nullptr) {
            // A plain try block is used because the message is checked along with the type. An
            // exception of another type passes the handler and fails the test by itself.
            try {
                coloration.MoveItem(c.from, c.to);
                ADD_FAILURE() << c.from << " -> " << c.to << " was not refused";
            } catch (const std::out_of_range& e) {
                EXPECT_STREQ(e.what(), "invalid vector<T> subscript");
            }
            // A refused move must not have taken the item out already. With {0, 5} the source is
            // valid, so both positions have to be checked before the list is touched.
            EXPECT_EQ(Names(coloration), "ABCD");
        } else {
            coloration.MoveItem(c.from, c.to);
            EXPECT_EQ(Names(coloration), c.result) << c.from << " -> " << c.to;
        }
    }

    NColoration coloration(kSpaceRGB, nullptr);
    for (const char* name : {"A", "B", "C", "D"})
        coloration.AddItem(NewItem(name, 0), false);
    // Unlike MoveItem, removal reports a bad position by returning -1 and does not throw. 4 is one
    // past the last of four items.
    EXPECT_EQ(coloration.RemoveItemAt(4), -1);
    EXPECT_EQ(coloration.RemoveItemAt(-1), -1);
    EXPECT_EQ(Names(coloration), "ABCD");
    EXPECT_EQ(coloration.RemoveItemAt(3), 0);
    EXPECT_EQ(Names(coloration), "ABC");
}

TEST_F(ColorationTest, LocationAndSimulationTablesBothWays)
{
    struct Row
    {
        const char* text;
        int32_t code;
        const char* written; // the text the code writes back
    };
    // Case is ignored when reading, and empty or unknown text falls back to code 0. The written
    // text can therefore differ from what was read: "Elsewhere" comes back as "Embeded".
    const Row locations[] = {{"Embeded", 0, "Embeded"},  {"Local", 1, "Local"},   {"Remote", 2, "Remote"},
                             {"Binary", 4, "Binary"},    {"binary", 4, "Binary"}, {"", 0, "Embeded"},
                             {"Elsewhere", 0, "Embeded"}};
    for (const Row& row : locations) {
        EXPECT_EQ(NColoration::ParseLocation(row.text), row.code) << row.text;
        EXPECT_EQ(NColoration::LocationName(row.code), row.written) << row.code;
    }
    // The codes go 0, 1, 2, 4; both the gap at 3 and a value beyond the end get the default name.
    EXPECT_EQ(NColoration::LocationName(3), "Embeded");
    EXPECT_EQ(NColoration::LocationName(8), "Embeded");

    // "productiondarken" shares code 1 with "Production", so it is written back as "Production"
    // and the first spelling is lost. "Pigment" is an item method but no coloration method, and
    // falls back to 0.
    const Row methods[] = {{"Methods", 0, "Methods"},
                           {"Production", 1, "Production"},
                           {"productiondarken", 1, "Production"},
                           {"ProductionPigment", 2, "ProductionPigment"},
                           {"Pigment", 0, "Methods"}};
    for (const Row& row : methods) {
        EXPECT_EQ(NColoration::ParseColorationMethod(row.text), row.code) << row.text;
        EXPECT_EQ(NColoration::ColorationMethodName(row.code), row.written) << row.code;
    }
    EXPECT_EQ(NColoration::ColorationMethodName(7), "Methods");
}

TEST_F(ColorationTest, PasswordIsComparedAsExactTextAndNotChecksummed)
{
    NColoration a(kSpaceRGB, nullptr);
    NColoration b(kSpaceRGB, nullptr);
    EXPECT_TRUE(a.IsEqual(b));
    a.SetCString("Password", "secret");
    EXPECT_FALSE(a.IsEqual(b)); // only one has it
    // Differs in the case of the last letter alone; the next value has the full password as its
    // beginning. Neither may pass as equal.
    b.SetCString("Password", "secreT");
    EXPECT_FALSE(a.IsEqual(b));
    b.SetCString("Password", "secret-");
    EXPECT_FALSE(a.IsEqual(b));
    b.SetCString("Password", "secret");
    EXPECT_TRUE(a.IsEqual(b));
    // Taken before the password changes, so the comparison below shows that the password has no
    // part in the sum.
    const uint32_t sum = a.GetChecksum();
    a.SetCString("Password", "other");
    EXPECT_EQ(a.GetChecksum(), sum);
    // The settings comparison looks at the password too: a now has "other" and b still has
    // "secret".
    EXPECT_FALSE(a.IsEqualSettings(b));
}

TEST_F(ColorationTest, AddTransformKeepsOneTransformPerChecksum)
{
    ProfileHandle srgb = jovCMM_LoadStandardProfile(2);
    ProfileHandle lab = jovCMM_LoadStandardProfile(0);
    // One entry for each of the two profiles in the chain.
    const int intents[2] = {0, 0};
    // Each call opens a new transform and gives it away; the caller does not close it, as
    // AddTransform takes it over.
    auto make = [&](ProfileHandle to) {
        const ProfileHandle chain[2] = {srgb, to};
        return jovCMM_CreateProfileColorTrans(chain, intents, 2, 0, 0, nullptr);
    };
    {
        NColoration coloration(kSpaceRGB, nullptr);
        // A null transform is ignored and must not be counted.
        coloration.AddTransform(nullptr);
        EXPECT_EQ(coloration.GetTransformCount(), 0u);
        coloration.AddTransform(make(lab));
        coloration.AddTransform(make(lab)); // same checksum: closed at once
        EXPECT_EQ(coloration.GetTransformCount(), 1u);
        ProfileHandle gray = jovCMM_LoadStandardProfile(3);
        coloration.AddTransform(make(gray));
        // The profile is closed while the coloration still holds the transform made from it, so
        // the transform must not depend on this handle staying open.
        jovCMM_CloseProfile(&gray);
        EXPECT_EQ(coloration.GetTransformCount(), 2u);
    } // the coloration closes what it kept; the fixture checks nothing is left open
    // Done after the block above, so the coloration and its transforms are gone before the
    // profiles they were made from.
    jovCMM_CloseProfile(&srgb);
    jovCMM_CloseProfile(&lab);
}

TEST_F(ColorationTest, ApplyInkSchemeWithoutSchemeOnlyClearsTheInkSetting)
{
    // Starts with a named and enabled ink setting, so that the cleared name and the "N" below are
    // real changes and not defaults.
    NColoration coloration(
        Parse("<Coloration><ColorationItem ChannelName=\"A\">"
              "<Gradient MaxIndex=\"255\" Space=\"RGB\">10,20,30@0.00</Gradient>"
              "</ColorationItem><InkSettings Name=\"Generic\" Enable=\"Y\"/></Coloration>"),
        nullptr, nullptr, kSpaceRGB, nullptr);
    const std::string before = Text(coloration.GetItemAt(0)->GetGradient().GetXML());
    // A null scheme is a valid request to remove the scheme and returns 0. The gradient text must
    // be identical afterwards, even though the second argument is true.
    EXPECT_EQ(coloration.ApplyInkScheme(nullptr, true, kSpaceRGB), 0);
    EXPECT_EQ(Value(coloration.GetInkSetting(), "Name"), "");
    EXPECT_EQ(Value(coloration.GetInkSetting(), "Enable"), "N");
    EXPECT_EQ(Text(coloration.GetItemAt(0)->GetGradient().GetXML()), before);
}

TEST_F(ColorationTest, ConvertToSRGBKeepsTheColoursOfRampsSetSinceTheLastConversion)
{
    // An sRGB coloration whose item ramps were set after the item was made: converting to
    // sRGB changes no colour.
    NColoration coloration(kSpaceRGB, nullptr);
    const double green[3] = {0.1, 0.9, 0.1};
    NColorationItem* item = NewItem("Oro", 3);
    // The order matters: the item is added first and gets its ramp afterwards, so anything derived
    // from the older ramp is out of date by the time of the conversion, and converting from it
    // would bring back the wrong colour.
    coloration.AddItem(item, false);
    item->SetGradient(NGradient(256, NColor(kSpaceRGB, 3, green), false, nullptr));
    ASSERT_EQ(coloration.ConvertToSRGB(), 0);
    for (const uint32_t level : {0u, 128u, 255u}) {
        SCOPED_TRACE(level);
        // The expected colour comes from a newly built ramp, independent of the item under test.
        const NColor before = NGradient(256, NColor(kSpaceRGB, 3, green), false, nullptr).GetColorAt(level);
        const NColor after = coloration.GetItemAt(0)->GetGradient().GetColorAt(level);
        for (uint32_t k = 0; k < 3; ++k)
            EXPECT_NEAR(after.GetValue(k), before.GetValue(k), 0.01) << k;
    }
}

// ---- the host callback ------------------------------------------------------

namespace {

// A host that records what it is asked and answers as it is told.
struct FakeHost
{
    // The counters are public and start at zero; a test reads them after the call to see what was
    // asked and how often.
    int releases = 0;
    int replies = 0;
    int colorationRequests = 0;
    int stopRequests = 0;
    std::string replyPath;     // empty: answers 100 without a path
    bool unterminated = false; // fills the whole path field, no terminator
    int32_t answerFlag = 0;    // the answer flag of the coloration's 103 request
    // Keeps the first coloration request as it was received, for a byte-by-byte comparison.
    HostLibraryColorRequest firstRequest{};

    // Static, so that its address can be passed as a plain function pointer. The FakeHost comes
    // back through user, which must be the pointer given to ResolveWithHost. What block points to
    // depends on code, so a cast is valid only within its own case.
    static int Call(int code, void* block, void* user)
    {
        auto* host = static_cast<FakeHost*>(user);
        switch (code) {
        case 104:
            // The release notice carries no data.
            EXPECT_EQ(block, nullptr);
            ++host->releases;
            return 0;
        case 100: {
            ++host->replies;
            auto* reply = static_cast<HostColorReply*>(block);
            // Fills the path field to its last byte without a terminator, so the receiver has to
            // limit its own reading to the field's size. The mode and bits are set to show that a
            // reply can be filled in and still bring no usable path.
            if (host->unterminated) {
                reply->m_mode = 3;
                reply->m_bits = 16;
                std::memset(reply->m_profilePath, 'A', sizeof reply->m_profilePath);
            } else {
                // Cuts off a path that is too long and still terminates it. With an empty
                // replyPath it writes an empty string.
                std::snprintf(reply->m_profilePath, sizeof reply->m_profilePath, "%s",
                              host->replyPath.c_str());
            }
            return 0;
        }
        case 103: {
            auto* request = static_cast<HostLibraryColorRequest*>(block);
            // The coloration's own request names the colour only; the gradient's carry
            // the stop's request mode.
            if (request->m_requestMode == 0) {
                // Only the first request is copied, and it is copied before the answer flag is
                // written into the block, so firstRequest shows what was sent and not what was
                // answered.
                if (host->colorationRequests++ == 0)
                    host->firstRequest = *request;
                request->m_answerFlag = host->answerFlag;
                return 0;
            }
            ++host->stopRequests;
            return 1; // leave the stop to the profile conversion
        }
        default:
            // A code outside the three known ones fails the test but still gets an answer, so the
            // run can go on.
            ADD_FAILURE() << "unexpected code " << code;
            return -1;
        }
    }
};

// The description also serves as the file name, which lets a test recognise a profile by its file
// name: "Host Profile" becomes "Host Profile.icc".
std::string WriteProfile(const char* description)
{
    const std::string path = colortest::TempRoot() + "/" + description + ".icc";
    colortest::WriteFile(path, colortest::CustomProfileBytes(description));
    return path;
}

// A coloration whose profile is the file's, with one visible item named "Ruby".
void Prepare(NColoration& coloration, const std::string& profileFile)
{
    // The profile must be in place before ResolveWithHost, which refuses a coloration whose
    // profile could not be loaded.
    coloration.GetProfile().SetFromFile(NPath(profileFile));
    NColorationItem* item = NewItem("A", 0);
    item->GetGradient() =
        NGradient(Parse("<Gradient MaxIndex=\"255\" Space=\"RGB\">200,10,10@0.00</Gradient>"), nullptr,
                  nullptr, kSpaceRGB, nullptr);
    // The name that the host is later asked for.
    item->GetColorLibData().SetInfo(NString("Name"), NString("Ruby"), 19);
    coloration.AddItem(item, false);
    // This item and the disabled one after it are there to be passed over: the list has three
    // items, but a test expects a single library colour request.
    NColorationItem* hidden = NewItem("H", 1);
    hidden->SetCString("Visible", "N");
    coloration.AddItem(hidden, false);
    coloration.AddItem(NewItem("D", 2, "Disable"), false);
}

} // namespace

TEST_F(ColorationTest, HostCallbackHearsReleaseOnceWhenTheColorationGoes)
{
    const std::string file = WriteProfile("Release Test");
    Warm(file);
    // Declared outside the block because the coloration calls the host from its destructor; a host
    // that ended first would leave it a dangling pointer.
    FakeHost host;
    {
        NColoration coloration(kSpaceRGB, nullptr);
        Prepare(coloration, file);
        EXPECT_EQ(coloration.ResolveWithHost(&FakeHost::Call, &host), 0);
        EXPECT_EQ(coloration.GetHostCallback(), &FakeHost::Call);
        // Resolving alone must not send the release; it comes only when the coloration is
        // destroyed.
        EXPECT_EQ(host.releases, 0);
    }
    EXPECT_EQ(host.releases, 1);
    // Only the visible, enabled item was asked for its library colour.
    EXPECT_EQ(host.colorationRequests, 1);
}

TEST_F(ColorationTest, HostReplyPathDecidesWhetherTheProfileChanges)
{
    const std::string file = WriteProfile("Document Profile");
    const std::string other = WriteProfile("Host Profile");
    Warm(file);
    Warm(other);
    // The same file spelled in capitals. Taking it as a new profile would turn the alias into
    // capitals and fail the exact comparison below, so paths have to be compared without regard to
    // case.
    std::string upper = file;
    // The cast to unsigned char is needed because toupper is undefined for negative values, which
    // a plain char above 127 can have.
    for (char& c : upper)
        c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
    struct Case
    {
        std::string reply;
        bool unterminated;
        const char* alias; // the coloration's "Alias" afterwards
    };
    // Only the last row changes the profile. The same path, an empty path and an unterminated one
    // all leave the coloration as it was, and the call still returns 0.
    const Case cases[] = {{upper, false, "Document Profile.icc"},
                          {"", false, "Document Profile.icc"},
                          {"", true, "Document Profile.icc"},
                          {other, false, "Host Profile.icc"}};
    for (const Case& c : cases) {
        FakeHost host;
        host.replyPath = c.reply;
        host.unterminated = c.unterminated;
        NColoration coloration(kSpaceRGB, nullptr);
        Prepare(coloration, file);
        EXPECT_EQ(coloration.ResolveWithHost(&FakeHost::Call, &host), 0) << c.reply;
        EXPECT_EQ(host.replies, 1);
        NString alias;
        coloration.GetProfile().GetAlias(alias);
        // Only the file name is compared, as the folder is a temporary one.
        EXPECT_EQ(NPath(alias).GetFileName().GetStdString(), c.alias) << c.reply << " " << c.unterminated;
    }
}

TEST_F(ColorationTest, LibraryColorRequestCarriesNameAndPositionAndItsFlagSetsTheOption)
{
    const std::string file = WriteProfile("Request Profile");
    Warm(file);
    // Option bit 0 asks at every odd level as well: 127 more stops than the two.
    const struct
    {
        int32_t flag;
        // The odd levels from 1 to 253 make 127 further requests; 255 is odd as well but is
        // already one of the two stops. That gives 2 + 127 = 129.
        int stops;
    } cases[] = {{0, 2}, {1, 129}};
    for (const auto& c : cases) {
        FakeHost host;
        host.answerFlag = c.flag;
        NColoration coloration(kSpaceRGB, nullptr);
        Prepare(coloration, file);
        EXPECT_EQ(coloration.ResolveWithHost(&FakeHost::Call, &host), 0);
        EXPECT_EQ(host.stopRequests, c.stops) << "flag " << c.flag;

        HostLibraryColorRequest expected;
        // memcmp looks at padding bytes too, so the whole block is zeroed first and not just its
        // fields. The request sent must be zeroed in the same way or the comparison fails.
        std::memset(&expected, 0, sizeof expected);
        // Seven bytes: the three-byte UTF-8 mark and the four letters; the terminator comes from
        // the zeroing. The escape \xBF ends at 'R' because that is no hexadecimal digit, whereas a
        // name beginning with A to F would need the literal split.
        std::memcpy(expected.m_name, "\xEF\xBB\xBFRuby", 7);
        expected.m_position = 1.0f;
        EXPECT_EQ(std::memcmp(&host.firstRequest, &expected, sizeof expected), 0);
    }
}

TEST_F(ColorationTest, ResolveWithHostRefusals)
{
    FakeHost host;
    NColoration coloration(kSpaceRGB, nullptr);
    // The missing callback is reported as its own error, ahead of any question about the profile.
    EXPECT_EQ(coloration.ResolveWithHost(nullptr, &host), kColorErrNoHostCallback);

    colortest::CapturingHandler quiet;
    // The file does not exist, so the coloration is left without a usable profile.
    coloration.GetProfile().Load(NString("No such profile"), NPath("/nonexistent/none.icc"));
    EXPECT_EQ(coloration.ResolveWithHost(&FakeHost::Call, &host), kColorErrNoProfile);
    // The refusal must come before the host is asked anything, and the callback must not be kept,
    // as the null below shows.
    EXPECT_EQ(host.replies, 0);
    EXPECT_EQ(coloration.GetHostCallback(), nullptr);

    NColorations set(kSpaceRGB);
    // The set refuses a null callback even though it holds no colorations, so the check does not
    // depend on reaching one.
    EXPECT_EQ(set.ResolveAllWithHost(nullptr, &host), kColorErrNoHostCallback);
}
