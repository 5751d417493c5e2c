// The separation a document keeps, stored and read through the real resources helper
// in the host: this test program is the calling plug-in, and the document's resources
// are looked at directly.
#include "framework/host/AutoPluginMain.h"
#include "framework/host/docport/CommandSuites.h"
#include "framework/host/docport/HostSuites.h"
#include "framework/separation/CSepFilterChannel.h"
#include "framework/separation/CSepFilterColorIndexed.h"
#include "framework/separation/CSepFilterSeparation.h"
#include "framework/separation/CSeparation.h"
#include "framework/separation/CSeparationItem.h"
#include "framework/separation/SeparationStream.h"
#include "libs/geometric/CCurveLevel.h"
#include "libs/utilities/CNewDataController.h"
#include "platform/base/ByteWriter.h"
#include "platform/base/RefusedRecord.h"
#include "platform/host/Host.h"
#include "platform/host/doc/Document.h"
#include "platform/host/doc/ImageResourceBlock.h"
#include "platform/host/modules/PluginHost.h"
#include "plugins/kalidor/results/KalidorSeparationStorage.h"
#include "plugins/kalidor/tests/FabricExample.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <memory>
#include <string>
#include <vector>

AutomationWXPlugin* CreatePluginObject(SPPlugin*)
{
    return nullptr;
}

namespace {

using Bytes = std::vector<uint8_t>;

// The channels of the test's document.
const std::vector<std::string> kChannels = {"Red", "Green", "Blue"};

// Documents store a resource type under its code.
const uint32_t kStoredType = FourCC("Sep ");

Bytes RecordOf(const CSeparation& separation)
{
    Bytes bytes(size_t(separation.GetStreamSize()));
    int32_t written = 0;
    EXPECT_EQ(separation.WriteToStream(bytes.data(), &written), 0);
    bytes.resize(size_t(written));
    return bytes;
}

class SeparationStorage : public ::testing::Test
{
protected:
    void SetUp() override
    {
        m_host = std::make_unique<tvrk::host::Host>();
        ASSERT_TRUE(m_host->Modules().LoadModule(RESOVA_MODULE));
        m_host->NewDocument(tvrk::host::Document::kRGB, 64, 48, 8, 72.0, "stored");
        sSPBasic = m_host->BasicSuite();
    }
    void TearDown() override
    {
        ReleaseShellSuites();
        sSPBasic = nullptr;
        if (m_host)
            m_host->Modules().UnloadAll();
        m_host.reset();
    }

    tvrk::host::ImageResourceBlock& Resources() { return m_host->TargetDocument()->doc->Resources(); }
    void Put(const Bytes& bytes) { Resources().Add(kStoredType, bytes); }
    int32_t Count() { return Resources().Count(kStoredType); }
    Bytes Stored(int32_t index = 1)
    {
        const auto* r = Resources().Find(kStoredType, index);
        return r ? tvrk::host::ImageResourceBlock::PayloadOf(*r) : Bytes{};
    }
    // A separation of one item named "kept", so that a refused read shows it unchanged.
    void MakeKept(CSeparation& separation)
    {
        CSeparationItem* item = separation.AddItem(nullptr);
        ASSERT_NE(item, nullptr);
        item->SetName("kept");
    }

    std::unique_ptr<tvrk::host::Host> m_host;
    CNewDataController m_controller;
};

TEST_F(SeparationStorage, StoredSeparationReadsBackAndReplacesEveryOlderOne)
{
    Put({1, 2, 3});
    Put({4, 5, 6});
    CSeparation fabric(&m_controller);
    kalidortest::BuildFabricSeparation(fabric);
    // An indexed-colour filter with an edited levels curve reads back with that curve.
    auto* indexed = static_cast<CSepFilterColorIndexed*>(
        fabric.GetSepItem(0)->AddNewFilter(CSepFilterColorIndexed::kType));
    ASSERT_NE(indexed, nullptr);
    indexed->GetLevelCurve()->SetPreset(2, CurvePresetParameters{40, 200});
    ASSERT_EQ(KalidorSeparationStorage::Store(fabric), 0);
    ASSERT_EQ(Count(), 1) << "writing removes every older separation";
    EXPECT_EQ(Stored(), RecordOf(fabric));

    CSeparation read(&m_controller);
    MakeKept(read);
    ASSERT_EQ(KalidorSeparationStorage::Read(read, kChannels, -1), 0);
    EXPECT_EQ(RecordOf(read), RecordOf(fabric));
    ASSERT_EQ(read.GetCount(), 3);
    EXPECT_EQ(read.GetSepItem(0)->GetSeparation(), &read);

    // Stored again, the document still holds one.
    ASSERT_EQ(KalidorSeparationStorage::Store(read), 0);
    EXPECT_EQ(Count(), 1);
}

TEST_F(SeparationStorage, NoStoredSeparationLeavesTheSeparationAlone)
{
    CSeparation empty(&m_controller);
    ASSERT_EQ(KalidorSeparationStorage::Read(empty, kChannels, -1), 0);
    EXPECT_EQ(empty.GetCount(), 0);
    CSeparation kept(&m_controller);
    MakeKept(kept);
    ASSERT_EQ(KalidorSeparationStorage::Read(kept, kChannels, -1), 0);
    EXPECT_EQ(kept.GetCount(), 1);
}

// Records cut short or with counts beyond their bytes: the reader's -36; records a later
// version stored (the separation's own version, an item's): kSepStreamUnknownVersion, the
// refused record and its version named, so that a caller tells them from no record at
// all. Either way the separation and the document stay as they were.
TEST_F(SeparationStorage, DamagedOrLaterRecordsAreRefusedAndChangeNothing)
{
    const Bytes whole = kalidortest::FabricSeparationRecord();
    constexpr size_t kCountAt = size_t(CSeparation::kHeaderSize) - 4;
    const auto withWord = [&](size_t at, uint32_t word, size_t keep) {
        Bytes b(whole.begin(), whole.begin() + ptrdiff_t(keep));
        for (int i = 0; i < 4; ++i)
            b[at + size_t(i)] = uint8_t(word >> (24 - 8 * i));
        return b;
    };
    const auto withCount = [&](int32_t count, size_t keep) {
        return withWord(kCountAt, uint32_t(count), keep);
    };
    Bytes allSet = whole;
    std::fill(allSet.begin(), allSet.begin() + 8, uint8_t(0xFF)); // the version and the name's start
    struct Case
    {
        const char* what;
        Bytes bytes;
        int32_t code = -36;
        const char* record = nullptr; // the refused record of a later version
        uint32_t version = 0;
    };
    const std::vector<Case> cases = {
        {"empty", {}},
        {"half a version", Bytes(whole.begin(), whole.begin() + 2)},
        {"the header without its count", Bytes(whole.begin(), whole.begin() + ptrdiff_t(kCountAt))},
        {"three items announced, none there", Bytes(whole.begin(), whole.begin() + CSeparation::kHeaderSize)},
        {"the last byte missing", Bytes(whole.begin(), whole.end() - 1)},
        {"one item more than the bytes hold", withCount(4, whole.size())},
        {"a huge count", withCount(0x7FFFFFFF, whole.size())},
        {"a negative count", withCount(-1, whole.size())},
        {"an item's record cut inside its filters",
         Bytes(whole.begin(), whole.begin() + CSeparation::kHeaderSize + CSeparationItem::kRecordSize + 6)},
        {"the version's bytes all set", allSet, kSepStreamUnknownVersion, "separation", 0xFFFFFFFF},
        {"the next version", withWord(0, 0x20000, whole.size()), kSepStreamUnknownVersion, "separation",
         0x20000},
        {"an item of a later version", withWord(size_t(CSeparation::kHeaderSize), 0x40000, whole.size()),
         kSepStreamUnknownVersion, "separation item", 0x40000},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        Resources().Remove(kStoredType, 0);
        Put(c.bytes);
        CSeparation kept(&m_controller);
        MakeKept(kept);
        EXPECT_EQ(KalidorSeparationStorage::Read(kept, kChannels, -1), c.code);
        if (c.record) {
            EXPECT_STREQ(tvrk::base::LastRefusedRecord().record, c.record);
            EXPECT_EQ(tvrk::base::LastRefusedRecord().version, c.version);
        }
        ASSERT_EQ(kept.GetCount(), 1);
        EXPECT_EQ(kept.GetSepItem(0)->Name(), "kept");
        EXPECT_EQ(Stored(), c.bytes) << "the document keeps what it had";
    }
    // The whole record, for contrast, reads.
    Resources().Remove(kStoredType, 0);
    Put(whole);
    CSeparation read(&m_controller);
    EXPECT_EQ(KalidorSeparationStorage::Read(read, kChannels, -1), 0);
    EXPECT_EQ(read.GetCount(), 3);
}

// Filters that point at other things are fixed up after reading: a channel filter is
// bound to the document channel of its stored name (else of its stored index, else to
// none), and a separation-driven filter may follow only an item before its own: one that
// names its own or a later item is reset, so it can neither loop nor index past the list.
TEST_F(SeparationStorage, FiltersArePointedAtWhatTheDocumentHas)
{
    CSeparation stored(&m_controller);
    kalidortest::BuildFabricSeparation(stored);
    const int32_t sources[3] = {0, 0, 7}; // item 0 names itself, item 2 an item that does not exist
    for (int32_t i = 0; i < 3; ++i) {
        auto* driven = static_cast<CSepFilterSeparation*>(
            stored.GetSepItem(i)->AddNewFilter(CSepFilterSeparation::kType));
        ASSERT_NE(driven, nullptr);
        driven->SetSourceItem(sources[i]);
    }
    struct Bound
    {
        const char* name;
        int32_t index;
    };
    const Bound bound[] = {{"Blue", 0}, {"Gone", 1}, {"Gone", 5}};
    for (int32_t i = 0; i < 3; ++i) {
        auto* channel =
            static_cast<CSepFilterChannel*>(stored.GetSepItem(i)->AddNewFilter(CSepFilterChannel::kType));
        ASSERT_NE(channel, nullptr);
        uint8_t name[33] = {uint8_t(std::strlen(bound[i].name))};
        std::memcpy(name + 1, bound[i].name, name[0]);
        channel->SetChannelName(name);
        channel->SetChannel(bound[i].index);
    }
    Put(RecordOf(stored));
    CSeparation read(&m_controller);
    ASSERT_EQ(KalidorSeparationStorage::Read(read, kChannels, -1), 0);
    const auto filter = [&](int32_t item, int32_t at) { return read.GetSepItem(item)->GetFilter(at); };
    EXPECT_EQ(static_cast<CSepFilterSeparation*>(filter(0, 1))->GetSourceItem(), -1);
    EXPECT_EQ(static_cast<CSepFilterSeparation*>(filter(1, 1))->GetSourceItem(), 0)
        << "an earlier item stays";
    EXPECT_EQ(static_cast<CSepFilterSeparation*>(filter(2, 1))->GetSourceItem(), -1);
    EXPECT_EQ(static_cast<CSepFilterChannel*>(filter(0, 2))->GetChannel(), 2) << "by its name";
    EXPECT_EQ(static_cast<CSepFilterChannel*>(filter(1, 2))->GetChannel(), 1) << "by its index";
    EXPECT_EQ(static_cast<CSepFilterChannel*>(filter(2, 2))->GetChannel(), -1) << "neither exists";
}

} // namespace
