// The reader stage over the host's channel-ports suite, with a recording channel-pixels
// caller in place of the helper and a recording colour-management library in the
// framework's call table: its profile and profile name, what it asks of its views and
// what it asks the helper to read; and once its profile through the real library.

#include "framework/cms/CMMLibrary.h"
#include "framework/cms/CStTestAbort.h"
#include "framework/host/stages/CPILayerReader.h"
#include "framework/host/stages/CPILayerView.h"
#include "framework/host/stages/tests/FakeChannelPixelsCaller.h"
#include "framework/host/stages/tests/ProgressCounter.h"
#include "framework/host/tiles/tests/LayerPortsFixture.h"
#include "platform/cmm/jovCMMDebug.h"

#include <gtest/gtest.h>

#include <cstring>
#include <map>
#include <string>
#include <vector>

namespace tvrk::porttest {
namespace {

using host::ChannelPorts;

// A colour-management library of four profiles: each handle counts the references the
// reader takes and gives back; loads by name are recorded.
struct FakeProfile
{
    // The code handed back for item 1. The tests expect the reader to turn it into its own colour
    // type: 4 gives 2, 3 gives 0, 1 gives 4, 2 gives 3, 0 gives 0, and 7 has no type and gives -1.
    // Field order matters here, because the tests fill this struct by position.
    int32_t space = 0;
    std::string description;
    // Each switch fails just its own query, so type and description can be lost separately.
    bool spaceFails = false, descriptionFails = false;
    // A test that passes a profile by reference starts this at 1, standing for the caller's own
    // reference.
    int references = 0; // loaded or retained, minus closed
    // Goes up and never down within a test, so a surplus retain and close pair shows here even
    // when the reference count balances.
    int closes = 0;
};

// Everything is static because the call table takes plain functions with no object behind them.
// The state therefore outlives a test, and FakeCMMScope has to reset it before the next one.
struct FakeCMM
{
    using Profile = FakeProfile;
    static inline Profile profiles[4];
    static inline std::vector<std::string> loadedNames;
    static inline bool retainFails = false;
    // Closes of a null handle, or of one that is not in the array; these leave the profiles'
    // counts alone.
    static inline int badCloses = 0;

    // A handle is the address of an array element, so i must be 0 to 3.
    static jovCMMProfile Handle(int i) { return reinterpret_cast<jovCMMProfile>(&profiles[i]); }
    // Compares addresses and never reads through h, so an unknown handle gives null instead of a
    // read from foreign memory.
    static Profile* Find(jovCMMProfile h)
    {
        for (Profile& p : profiles)
            if (reinterpret_cast<jovCMMProfile>(&p) == h)
                return &p;
        return nullptr;
    }
    // Names starting with "missing" are not found; any other gives profile 0.
    static jovCMMProfile LoadFromName(const char* name, uint32_t search)
    {
        EXPECT_EQ(search, 0u);
        loadedNames.emplace_back(name);
        if (std::strncmp(name, "missing", 7) == 0)
            return nullptr;
        // Whatever the name, a successful load counts on profile 0, so loads under different names
        // add up in one place.
        ++profiles[0].references;
        return Handle(0);
    }
    static jovCMMProfile Retain(jovCMMProfile h)
    {
        Profile* p = Find(h);
        // A refused retain leaves the count as it was, so the caller has nothing to give back.
        if (!p || retainFails)
            return nullptr;
        ++p->references;
        return h;
    }
    // Takes the address of the caller's handle and nulls it on success. A second close through the
    // same variable then finds null and counts as a bad close instead of lowering the references
    // again.
    static int Close(jovCMMProfile* h)
    {
        Profile* p = h ? Find(*h) : nullptr;
        if (!p) {
            ++badCloses;
            return -1;
        }
        --p->references;
        ++p->closes;
        *h = nullptr;
        return 0;
    }
    // Answers two items: 1 copies the four-byte space code, 8 the description with its terminator.
    // The size checks pin the buffers the reader passes.
    static int Information(jovCMMProfile h, int item, void* buffer, uint32_t size)
    {
        const Profile* p = Find(h);
        if (!p)
            return -1;
        if (item == 1) {
            EXPECT_EQ(size, 4u);
            if (p->spaceFails)
                return -1;
            std::memcpy(buffer, &p->space, 4);
            return 0;
        }
        if (item == 8) {
            EXPECT_EQ(size, 512u);
            // The terminator needs a byte too, so 511 characters is the longest description that
            // fits. One of 256 is handed over in full, which means that dropping it is the
            // reader's own decision.
            if (p->descriptionFails || p->description.size() >= size)
                return -1;
            std::memcpy(buffer, p->description.c_str(), p->description.size() + 1);
            return 0;
        }
        // A query for another item fails the test but still returns an error, so the reader under
        // test can carry on.
        ADD_FAILURE() << "item " << item;
        return -50;
    }
};

// The recording library in the call table for the life of a test.
class FakeCMMScope
{
public:
    // The table is copied in the initialiser, before the body overwrites it; a later copy would
    // save the fakes and restore those.
    FakeCMMScope() : m_saved(CMMLibrary::Calls())
    {
        for (auto& p : FakeCMM::profiles)
            p = FakeCMM::Profile{};
        FakeCMM::loadedNames.clear();
        FakeCMM::retainFails = false;
        FakeCMM::badCloses = 0;
        // Must be a reference: the assignments below have to reach the shared table. Four entries
        // are replaced and the rest stay as they were.
        CMMLibrary& calls = CMMLibrary::Calls();
        calls.m_loadProfileFromName = &FakeCMM::LoadFromName;
        calls.m_retainProfile = &FakeCMM::Retain;
        calls.m_closeProfile = &FakeCMM::Close;
        calls.m_getProfileInformation = &FakeCMM::Information;
    }
    ~FakeCMMScope() { CMMLibrary::Calls() = m_saved; }
    // A copy's destructor would write the table back a second time, possibly while another scope
    // is in force.
    FakeCMMScope(const FakeCMMScope&) = delete;
    FakeCMMScope& operator=(const FakeCMMScope&) = delete;

private:
    CMMLibrary m_saved;
};

// While it lives, the first poll for an abort is answered yes. Keep it in a block of its own so
// that the destructor withdraws it before later steps.
class Cancel : public CStTestAbort
{
public:
    Cancel() { PushTestAbort(this); }
    ~Cancel() override { PopTestAbort(); }
    bool TestAbort() override { return true; }
};

// Returns the name as the reader writes it. The buffer is filled with X and terminated at its end,
// so a call that writes nothing shows up as a run of 599 X's, not as an empty name. Capacity
// leaves out the terminator, so 255 is enough for the longest name the reader keeps.
std::string Name(const CPILayerReader& reader, int32_t capacity = 255)
{
    char text[600];
    std::memset(text, 'X', sizeof text);
    text[sizeof text - 1] = '\0';
    EXPECT_TRUE(reader.GetOutputProfileName(text, capacity));
    return text;
}

// Runs the reader on the layer-ports fixture with both the colour library and the helper replaced.
// Readers are locals of the test bodies, so they close their profiles while the recording library
// is still in the call table.
class ReaderTest : public LayerPortsFixture
{
protected:
    void SetUp() override
    {
        LayerPortsFixture::SetUp();
        // Tiles of 128 by 128 from the origin; the rectangles expected of the reads below follow
        // from this grid.
        ChannelPorts::SetTestTileGrid(VPoint{0, 0}, VPoint{128, 128});
        FakeChannelPixels::Reset();
    }
    void TearDown() override
    {
        FakeChannelPixels::Reset();
        LayerPortsFixture::TearDown();
    }

    // A reader's view over rect with the channels of a selection; mode 3 unless given.
    int32_t Prepare(CPILayerReader& reader, const VRect& rect, const ChannelSelection& channels,
                    double scale = 1.0, int32_t mode = kRgb)
    {
        // Adding the view gives it no request yet; the pull below does that, and a view without
        // one cannot be processed.
        const int32_t id = reader.AddView(nullptr, -2);
        bool changed = false;
        // The same selection serves as request and defaults, and the depth is 8. EXPECT is used
        // because ASSERT returns without a value and so cannot stand in a function that returns
        // the id.
        EXPECT_EQ(reader.PullPixels(rect, rect, channels, mode, scale, &channels, 8, &changed, id), 0);
        return id;
    }

    // The document's repeat tile: a square of side pixels at the origin.
    static void SetRepeatSquare(CPILayerReader& reader, int32_t side)
    {
        // Zeroed first, which leaves the tile's top, left and offset at 0.
        VRapport repeat{};
        repeat.tileBottom = side;
        repeat.tileRight = side;
        reader.SetRepeatInfo(repeat);
    }

    // The id must name an existing view, as the pointer is dereferenced directly. Use the
    // reference only while the reader still has that view.
    static const CPILayerView& ViewOf(const CPILayerReader& reader, int32_t id)
    {
        return *reader.GetViewList()->GetView(id);
    }

    // A member, so it is built before SetUp runs and restores the call table after TearDown.
    FakeCMMScope m_cmm;
};

TEST_F(ReaderTest, ProfileByNameKeepsNamesOfAtMost255Bytes)
{
    struct Case
    {
        const char* what;
        std::string name;
        // Kept apart from the name because a std::string cannot be null, and null behaves
        // differently from empty: it loads nothing, while the empty name is passed to the library.
        bool isNull;
        std::string kept;
        bool loaded; // a handle came back
    };
    // One byte either side of the limit.
    const std::string name255(255, 'n'), name256(256, 'n');
    const Case cases[] = {
        {"255 bytes", name255, false, name255, true},
        {"256 bytes: loaded by the full name", name256, false, "", true},
        {"not found", "missing profile", false, "missing profile", false},
        {"empty", "", false, "", true},
        {"null", "", true, "", false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // Cleared per case so that the comparison below sees this case's loads alone.
        FakeCMM::loadedNames.clear();
        {
            CPILayerReader reader(m_suite, &m_controller);
            // A reader without a profile answers -1 and an empty name.
            EXPECT_EQ(reader.GetOutputColorType(), -1);
            EXPECT_EQ(Name(reader), "");
            reader.SetSourceProfile(2, c.isNull ? nullptr : c.name.c_str());
            EXPECT_EQ(reader.GetOutputColorType(), 2);
            // Capacity 600 exceeds both long names, so a missing name comes from what the reader
            // kept and not from the room offered.
            EXPECT_EQ(Name(reader, 600), c.kept);
            EXPECT_EQ(reader.GetOutputProfile() != nullptr, c.loaded);
            // Comparing the whole list proves a single load by the untruncated name, even where
            // 256 bytes are too many to keep.
            EXPECT_EQ(FakeCMM::loadedNames, c.isNull ? std::vector<std::string>{} : std::vector{c.name});
        }
        EXPECT_EQ(FakeCMM::profiles[0].references, 0); // closed by the destructor
    }
}

TEST_F(ReaderTest, ProfileNameAnswersAtItsCapacity)
{
    CPILayerReader reader(m_suite, &m_controller);
    reader.SetSourceProfile(0, "abcdef");
    char text[10];
    std::memset(text, 'X', sizeof text);
    // Too small a capacity still answers true, but with an empty string and not a cut-off name.
    EXPECT_TRUE(reader.GetOutputProfileName(text, 5)); // shorter than the name
    EXPECT_EQ(text[0], '\0');
    std::memset(text, 'X', sizeof text);
    EXPECT_TRUE(reader.GetOutputProfileName(text, 6)); // the name's length: name and terminator
    // Eight bytes are compared: six letters, the terminator, and an X that must survive. Capacity
    // 6 therefore writes seven bytes and no more, and a caller's buffer needs one byte beyond the
    // capacity it states.
    EXPECT_EQ(std::memcmp(text, "abcdef\0X", 8), 0);
    EXPECT_TRUE(reader.GetOutputProfileName(nullptr, 6));

    // Message 16999 clears the flag with a zero byte and sets it with any other.
    const uint8_t off = 0, on = 7;
    // The flag only hides the name. It is not discarded, since setting the flag again brings back
    // the same text without another load.
    reader.ListenToMessage(CPILayerReader::kProfileFlagMessage, const_cast<uint8_t*>(&off));
    EXPECT_EQ(Name(reader), "");
    EXPECT_TRUE(reader.GetOutputProfileName(nullptr, 6));
    reader.ListenToMessage(CPILayerReader::kProfileFlagMessage, const_cast<uint8_t*>(&on));
    EXPECT_EQ(Name(reader), "abcdef");
    // Other messages are the ordinary stage's.
    reader.ListenToMessage(CPILayerFilterItem::kParametersChanged, nullptr);
    EXPECT_EQ(Name(reader), "abcdef");
}

TEST_F(ReaderTest, ProfileByReferenceTakesTypeAndDescription)
{
    struct Case
    {
        const char* what;
        int32_t space;
        std::string description;
        bool spaceFails, descriptionFails;
        int16_t type;
        std::string name;
    };
    const Case cases[] = {
        {"CMYK", 4, "Fake CMYK", false, false, 2, "Fake CMYK"},
        {"RGB read from code 3", 3, "Fake RGB", false, false, 0, "Fake RGB"},
        {"gray", 1, "Fake Gray", false, false, 4, "Fake Gray"},
        {"Lab", 2, "Fake Lab", false, false, 3, "Fake Lab"},
        {"a space without a colour type", 7, "Seven", false, false, -1, "Seven"},
        {"description of 255 bytes", 0, std::string(255, 'd'), false, false, 0, std::string(255, 'd')},
        {"description of 256 bytes", 0, std::string(256, 'd'), false, false, 0, ""},
        {"both queries fail", 4, "Fake CMYK", true, true, -1, ""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // Filled by position: the last two values are one reference, the caller's, and no closes
        // so far.
        FakeCMM::profiles[1] =
            FakeCMM::Profile{c.space, c.description, c.spaceFails, c.descriptionFails, 1, 0};
        {
            CPILayerReader reader(m_suite, &m_controller);
            reader.SetSourceProfileRef(FakeCMM::Handle(1));
            // The handle is kept even in the case where both queries fail; only the type and name
            // fall back, to -1 and empty.
            EXPECT_EQ(reader.GetOutputProfile(), FakeCMM::Handle(1));
            // The caller's reference plus the one the reader retained.
            EXPECT_EQ(FakeCMM::profiles[1].references, 2);
            EXPECT_EQ(reader.GetOutputColorType(), c.type);
            EXPECT_EQ(Name(reader, 600), c.name);
        }
        EXPECT_EQ(FakeCMM::profiles[1].references, 1); // the caller's own reference is left
        EXPECT_EQ(FakeCMM::profiles[1].closes, 1);
    }
}

TEST_F(ReaderTest, EveryHeldProfileIsClosedOnceOnReplacement)
{
    // Profiles 1 and 2 start with the caller's reference, while profile 0 starts at none because
    // the reader itself loads it.
    FakeCMM::profiles[1] = FakeCMM::Profile{0, "One", false, false, 1, 0};
    FakeCMM::profiles[2] = FakeCMM::Profile{4, "Two", false, false, 1, 0};
    {
        CPILayerReader reader(m_suite, &m_controller);
        reader.SetSourceProfile(0, "by name");
        reader.SetSourceProfileRef(FakeCMM::Handle(1));
        // Taking a profile by reference has to give back the one loaded by name.
        EXPECT_EQ(FakeCMM::profiles[0].references, 0);
        reader.SetSourceProfileRef(FakeCMM::Handle(2));
        EXPECT_EQ(FakeCMM::profiles[1].references, 1);
        EXPECT_EQ(reader.GetOutputColorType(), 2);

        // Null: no profile, no type, no name and the flag clear.
        reader.SetSourceProfileRef(nullptr);
        EXPECT_EQ(FakeCMM::profiles[2].references, 1);
        EXPECT_EQ(reader.GetOutputProfile(), nullptr);
        EXPECT_EQ(reader.GetOutputColorType(), -1);
        EXPECT_EQ(Name(reader), "");

        // A retain that gives nothing back leaves no profile either.
        FakeCMM::retainFails = true;
        // Nothing is held at this point and the retain fails, so the reader must not call close at
        // all; the bad-close count at the end would show it.
        reader.SetSourceProfileRef(FakeCMM::Handle(1));
        EXPECT_EQ(reader.GetOutputProfile(), nullptr);
        FakeCMM::retainFails = false;
        reader.SetSourceProfileRef(FakeCMM::Handle(1));
        reader.SetSourceProfile(4, "by name again");
        EXPECT_EQ(FakeCMM::profiles[1].references, 1);
    }
    // Back to the starting counts: 0 for the loaded profile, 1 for the two the caller still owns.
    for (int i = 0; i < 3; ++i)
        EXPECT_EQ(FakeCMM::profiles[i].references, i == 0 ? 0 : 1) << i;
    // Profile 0 was loaded twice, closed once on replacement and once by the destructor. Profile 1
    // was retained twice and replaced twice, profile 2 once each. The failed retain of profile 1
    // adds nothing.
    EXPECT_EQ(FakeCMM::profiles[0].closes, 2);
    EXPECT_EQ(FakeCMM::profiles[1].closes, 2);
    EXPECT_EQ(FakeCMM::profiles[2].closes, 1);
    EXPECT_EQ(FakeCMM::badCloses, 0);
}

TEST_F(ReaderTest, RequestsInsideTheViewKeepItWhole)
{
    struct Case
    {
        const char* what;
        // With the view at 0b1011, 0b0010 has no bit outside it and is widened, so pixels already
        // held stay usable. 0b0110 asks for bit 2, which the view lacks, and replaces the mask.
        // Zero is a subset too, but is the exception and is not widened.
        uint64_t requested;
        uint64_t held; // what the view holds after the request
    };
    const Case cases[] = {
        {"a strict subset widens to the view's mask", 0b0010, 0b1011},
        {"the view's own mask", 0b1011, 0b1011},
        {"a bit outside the view's mask goes as asked", 0b0110, 0b0110},
        {"zero stays zero", 0, 0},
    };
    // One list is varied at a time while the others keep the view's mask, so the rule is shown to
    // hold for each list by itself.
    for (int32_t k = 0; k < kChannelListCount; ++k)
        for (const Case& c : cases) {
            SCOPED_TRACE(::testing::Message() << c.what << ", list " << k);
            CPILayerReader reader(m_suite, &m_controller);
            ChannelSelection all = EmptyChannelSelection();
            for (uint64_t& m : all.mask)
                m = 0b1011;
            const int32_t id = Prepare(reader, VRect{0, 0, 64, 64}, all);
            ChannelSelection request = all;
            request.mask[k] = c.requested;
            bool changed = false;
            ASSERT_EQ(reader.PullPixels(VRect{0, 0, 64, 64}, VRect{0, 0, 64, 64}, request, kRgb, 1.0, &all, 8,
                                        &changed, id),
                      0);
            EXPECT_EQ(ViewOf(reader, id).GetSelection()->mask[k], c.held);
            // Widening back to the held mask is no change; 0b0110 and zero are.
            EXPECT_EQ(changed, c.held != 0b1011);
        }
}

TEST_F(ReaderTest, ViewsTakeTheDefaultsModeAndEightBits)
{
    CPILayerReader reader(m_suite, &m_controller);
    const int32_t id = reader.AddView(nullptr, -2);
    ChannelSelection defaults = Composite(0b111);
    defaults.mode = 4;
    bool changed = false;
    const VRect rect{0, 0, 50, 50};
    // The inheriting mask and mode -1 take 0b111 and 4 from the defaults, while the requested
    // depth of 16 still yields a view of 8.
    ASSERT_EQ(reader.PullPixels(rect, rect, Composite(InheritMask), -1, 1.0, &defaults, 16, &changed, id), 0);
    EXPECT_EQ(ViewOf(reader, id).GetMode(), 4);
    EXPECT_EQ(ViewOf(reader, id).GetDepth(), 8);
    EXPECT_EQ(ViewOf(reader, id).GetSelection()->mask[kChannelListComposite], 0b111u);
    // A mode given in the request wins over the default of 4.
    ASSERT_EQ(reader.PullPixels(rect, rect, Composite(0b111), 1, 1.0, &defaults, 16, &changed, id), 0);
    EXPECT_EQ(ViewOf(reader, id).GetMode(), 1);
    EXPECT_EQ(reader.PullPixels(rect, rect, Composite(0b111), 1, 1.0, &defaults, 8, &changed, id + 100),
              -109);

    // Nothing upstream.
    VRect sourceRect{1, 2, 3, 4};
    ChannelSelection sourceSelection = Composite(0b111, 1);
    int32_t sourceMode = 0;
    double sourceScale = 0, count = 0;
    ASSERT_EQ(reader.DescribeSource(&sourceRect, &sourceSelection, &sourceMode, &sourceScale, &count,
                                    VRect{10, 10, 20, 30}, Composite(0b111), 3, 0.25, defaults, id),
              0);
    EXPECT_TRUE(VRectIsEmpty(sourceRect));
    // Checked besides emptiness because a rectangle can be empty with coordinates other than zero.
    EXPECT_TRUE(VRectEquals(sourceRect, VRect{0, 0, 0, 0}));
    const ChannelSelection none = EmptyChannelSelection();
    EXPECT_EQ(std::memcmp(&sourceSelection, &none, sizeof sourceSelection), 0);
    EXPECT_EQ(sourceMode, 3);
    EXPECT_EQ(sourceScale, 0.25);
    // The area of the rectangle asked for: 20 - 10 rows by 30 - 10 columns, 200.
    EXPECT_EQ(count, 10.0 * 20.0);
    // The same for an id without a view.
    EXPECT_EQ(reader.DescribeSource(&sourceRect, &sourceSelection, &sourceMode, &sourceScale, &count,
                                    VRect{0, 0, 5, 5}, Composite(0b111), 3, 0.25, defaults, id + 100),
              0);
    EXPECT_EQ(count, 25.0);
}

TEST_F(ReaderTest, ReadsTheDocumentRectangleBehindTheView)
{
    CPILayerReader reader(m_suite, &m_controller);
    VRapport repeat{};
    repeat.tileTop = 0;
    repeat.tileLeft = 0;
    repeat.tileBottom = 400;
    repeat.tileRight = 600;
    repeat.offsetNum = 1;
    repeat.offsetDen = 3;
    Repeat display{};
    // A recognisable value, to show that the display record reaches the helper unaltered.
    display.version = 7;
    reader.SetRepeatInfo(repeat);
    reader.SetRepeatDisplay(display);
    ChannelSelection channels = EmptyChannelSelection();
    // Each list has a different mask, so a swap between lists is visible in the recorded transfer.
    const uint64_t masks[kChannelListCount] = {0x7, 0x1, 0x3, 0xF, 0x1F, 0x3F, 0x7F};
    std::memcpy(channels.mask, masks, sizeof masks);
    // At scale 0.5 a view coordinate is half the document's, so the view's 200 by 300 covers the
    // whole 400 by 600 repeat tile.
    const int32_t id = Prepare(reader, VRect{0, 0, 200, 300}, channels, 0.5);

    struct Case
    {
        VRect asked, to, from;
    };
    // The cases share one reader and depend on their order. The first reads the tile around the
    // request, 0 to 128, from 0 to 128 / 0.5 = 256 in the document. What remains is L-shaped and
    // its bounds are the whole view, so the second reads all of it. The third finds nothing left.
    const Case cases[] = {
        {{10, 10, 20, 20}, {0, 0, 128, 128}, {0, 0, 256, 256}}, // aligned to its tile
        {{0, 0, 200, 300}, {0, 0, 200, 300}, {0, 0, 400, 600}}, // the rest of the view
        {{0, 0, 200, 300}, {}, {}},                             // nothing pending
    };
    for (const Case& c : cases) {
        FakeChannelPixels::transfers.clear();
        bool computed = false;
        ASSERT_EQ(reader.ProcessViewRect(nullptr, c.asked, nullptr, &computed, nullptr, nullptr, id), 0);
        EXPECT_FALSE(reader.IsBusy());
        if (VRectIsEmpty(c.to)) {
            EXPECT_TRUE(FakeChannelPixels::transfers.empty());
            EXPECT_FALSE(computed);
            continue;
        }
        ASSERT_EQ(FakeChannelPixels::transfers.size(), 1u);
        const RecordedTransfer& t = FakeChannelPixels::transfers[0];
        EXPECT_TRUE(computed);
        EXPECT_EQ(t.command, TvrkRdWrChnlPixCaller::kRead);
        EXPECT_EQ(t.port, reader.GetViewPort(id));
        EXPECT_TRUE(VRectEquals(t.to, c.to));
        EXPECT_TRUE(VRectEquals(t.from, c.from))
            << t.from.top << "," << t.from.left << "," << t.from.bottom << "," << t.from.right;
        // The helper receives the second and third lists in the opposite order to the selection:
        // 0x1, 0x3 goes out as 0x3, 0x1. The other lists keep their places.
        EXPECT_EQ(t.masks, (std::array<uint64_t, 7>{0x7, 0x3, 0x1, 0xF, 0x1F, 0x3F, 0x7F}));
        EXPECT_FALSE(t.setOrigin);
        EXPECT_FALSE(t.createChannels);
        EXPECT_EQ(t.progress, nullptr);
        ASSERT_NE(t.repeatAddress, nullptr);
        EXPECT_EQ(std::memcmp(&t.repeat, &repeat, sizeof repeat), 0);
        ASSERT_NE(t.displayAddress, nullptr);
        EXPECT_EQ(std::memcmp(&t.display, &display, sizeof display), 0);
        // A successful read takes its rectangle off the pending area.
        EXPECT_FALSE(reader.ViewNeedsRect(id, &c.to));
    }
}

// A view that shares another's pixels is answered from them: a pull of the same request
// reads nothing, deleting it leaves the held view, and a missing view or a link that would
// close a cycle is refused with nothing changed.
TEST_F(ReaderTest, ASharedViewReadsThroughTheHeldOne)
{
    CPILayerReader reader(m_suite, &m_controller);
    SetRepeatSquare(reader, 300);
    const VRect rect{0, 0, 300, 300};
    const int32_t held = Prepare(reader, rect, Composite(0b111));
    bool computed = false;
    // Fills the held view first, so that the shared one has pixels to be answered from.
    ASSERT_EQ(reader.ProcessViewRect(nullptr, rect, nullptr, &computed, nullptr, nullptr, held), 0);
    ASSERT_EQ(FakeChannelPixels::transfers.size(), 1u);

    const int32_t shared = reader.AddView(nullptr, -2);
    EXPECT_FALSE(reader.ShareView(shared, 987654)) << "no such held view";
    EXPECT_FALSE(reader.ShareView(987654, held)) << "no such view";
    // Sharing with itself is the shortest cycle.
    EXPECT_FALSE(reader.ShareView(held, held));
    ASSERT_TRUE(reader.ShareView(shared, held));
    EXPECT_FALSE(reader.ShareView(held, shared)) << "a cycle";
    bool changed = true;
    // The channels 0b011 lie within the held 0b111, so the pull needs nothing new and must turn
    // the flag, preset to true, to false.
    ChannelSelection fewer = Composite(0b011);
    ASSERT_EQ(reader.PullPixels(rect, rect, fewer, kRgb, 1.0, &fewer, 8, &changed, shared), 0);
    EXPECT_FALSE(changed);
    FakeChannelPixels::transfers.clear();
    ASSERT_EQ(reader.ProcessViewRect(nullptr, rect, nullptr, &computed, nullptr, nullptr, shared), 0);
    EXPECT_TRUE(FakeChannelPixels::transfers.empty()) << "the document read again";
    EXPECT_FALSE(computed);
    EXPECT_EQ(reader.GetViewPort(shared), reader.GetViewPort(held));

    reader.DeleteView(shared);
    EXPECT_TRUE(reader.HasView(held));
    // The held view keeps its pixels as well as its place: nothing has become pending.
    EXPECT_FALSE(reader.ViewNeedsRect(held, &rect));
    EXPECT_FALSE(reader.HasView(shared));
}

TEST_F(ReaderTest, FailedReadsLeaveTheRectanglePending)
{
    struct Case
    {
        const char* what;
        // Passed on when it fits the 16-bit result, as -30912 does. 70000 is above 32767 and would
        // be cut to another number, so the reader answers -108 instead.
        int32_t answer;
        bool running;
        int16_t result;
    };
    const Case cases[] = {
        {"helper failure", -1, false, -1},
        {"helper's own error", -30912, false, -30912},
        {"an error beyond 16 bits", 70000, false, -108},
        {"a helper call already running", 0, true, -36},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        CPILayerReader reader(m_suite, &m_controller);
        VRapport repeat{};
        repeat.tileBottom = 64;
        repeat.tileRight = 64;
        reader.SetRepeatInfo(repeat);
        const int32_t id = Prepare(reader, VRect{0, 0, 64, 64}, Composite(0b111));
        // Drops the previous case's transfers and settings, so it has to come before the two
        // assignments below.
        FakeChannelPixels::Reset();
        FakeChannelPixels::answer = c.answer;
        FakeChannelPixels::running = c.running;
        // Preset to true so that the check proves a failed read clears it.
        bool computed = true;
        EXPECT_EQ(
            reader.ProcessViewRect(nullptr, VRect{0, 0, 64, 64}, nullptr, &computed, nullptr, nullptr, id),
            c.result);
        EXPECT_FALSE(computed);
        // The area is still pending, so a later call can try the read again.
        EXPECT_TRUE(reader.ViewNeedsRect(id, nullptr));
        EXPECT_FALSE(reader.IsBusy());
        // With a call already running the reader answers -36 without reaching the helper; in the
        // other cases the helper is called once and fails.
        EXPECT_EQ(FakeChannelPixels::transfers.size(), c.running ? 0u : 1u);
    }
}

TEST_F(ReaderTest, MissingAndEmptyViewsProgressAndCancel)
{
    CPILayerReader reader(m_suite, &m_controller);
    SetRepeatSquare(reader, 100);
    bool computed = false;
    // Added but never pulled, so it exists without a request: -2036, as against -109 for an id
    // with no view.
    const int32_t empty = reader.AddView(nullptr, -2);
    EXPECT_EQ(
        reader.ProcessViewRect(nullptr, VRect{0, 0, 10, 10}, nullptr, &computed, nullptr, nullptr, empty),
        -2036);
    EXPECT_EQ(
        reader.ProcessViewRect(nullptr, VRect{0, 0, 10, 10}, nullptr, &computed, nullptr, nullptr, 9999),
        -109);
    EXPECT_TRUE(FakeChannelPixels::transfers.empty());
    EXPECT_FALSE(reader.IsBusy());

    const int32_t id = Prepare(reader, VRect{0, 0, 100, 100}, Composite(0b111));
    {
        // In its own block so that the receiver is withdrawn before the cancelled read.
        ProgressCounter progress;
        double count = 5, total = 1000;
        ASSERT_EQ(
            reader.ProcessViewRect(nullptr, VRect{0, 0, 10, 10}, nullptr, &computed, &count, &total, id), 0);
        // Counts the pixels read, not those asked for: the 10 by 10 request grows to its tile,
        // limited to the view's 100 by 100, so 5 becomes 10005. The single report carries that sum
        // and the total as passed in, although the sum is larger.
        EXPECT_EQ(count, 5 + 100.0 * 100.0);
        ASSERT_EQ(progress.reports.size(), 1u);
        EXPECT_EQ(progress.reports[0], (std::pair<double, double>{count, 1000}));
    }
    // The read above filled the view; without this there would be nothing pending for the
    // cancelled call to read.
    reader.InvalidateViews(true, nullptr);
    {
        Cancel cancel;
        EXPECT_EQ(
            reader.ProcessViewRect(nullptr, VRect{0, 0, 10, 10}, nullptr, &computed, nullptr, nullptr, id),
            -108);
        EXPECT_FALSE(reader.IsBusy());
    }
}

// The reader's profile through the colour-management library itself.
TEST(ReaderProfile, HandlesOfTheLibraryAreHeldAndClosed)
{
    // This test does not use the fixture, so the call table holds the real library. The host is
    // declared first and is therefore destroyed last, after the reader and controller.
    host::Host host;
    const PSChannelPortsSuite3* suite = host::suites::GetChannelPortsSuite();
    CNewDataController controller;
    // The library makes its built-in profiles once per process: make them before counting.
    for (const char* name : {"Generic sRGB Profile", "Generic Lab Profile"}) {
        jovCMMProfile warm = jovCMM_LoadProfileFromName(name, 0);
        jovCMM_CloseProfile(&warm);
    }
    int before = 0, transforms = 0, caches = 0;
    // The handle counts may be unavailable; the comparison at the end is then skipped and the
    // other checks still run.
    const bool counted = jovCMM_DebugHandleCounts(&before, &transforms, &caches) == 0;
    {
        CPILayerReader reader(suite, &controller);
        reader.SetSourceProfile(0, "Generic sRGB Profile");
        ASSERT_NE(reader.GetOutputProfile(), nullptr);
        reader.SetSourceProfile(0, "No Such Profile Anywhere");
        // A failed load does not leave the earlier profile in place.
        EXPECT_EQ(reader.GetOutputProfile(), nullptr);

        jovCMMProfile lab = jovCMM_LoadProfileFromName("Generic Lab Profile", 0);
        ASSERT_NE(lab, nullptr);
        char description[256] = {};
        ASSERT_EQ(jovCMM_GetProfileInformation(lab, 8, description, sizeof description), 0);
        reader.SetSourceProfileRef(lab);
        // Closed before the checks below, so that they rest on the reader's reference alone.
        jovCMM_CloseProfile(&lab);
        EXPECT_EQ(lab, nullptr);
        // Type 3 comes from the library's space code 2, the same pairing as with the recording
        // library.
        EXPECT_EQ(reader.GetOutputColorType(), 3);
        EXPECT_EQ(Name(reader), description);
        // The reader's own reference outlives the caller's.
        int32_t space = -1;
        EXPECT_EQ(
            jovCMM_GetProfileInformation(static_cast<jovCMMProfile>(reader.GetOutputProfile()), 1, &space, 4),
            0);
        EXPECT_EQ(space, 2);
    }
    // Counted after the block, once the reader's destructor has run, so a profile it failed to
    // close would leave the number higher than before.
    int after = 0;
    if (counted && jovCMM_DebugHandleCounts(&after, &transforms, &caches) == 0) {
        EXPECT_EQ(after, before);
    }
}

} // namespace
} // namespace tvrk::porttest
