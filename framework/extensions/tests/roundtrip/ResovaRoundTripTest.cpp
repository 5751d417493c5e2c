// A resource block made by the controller goes through the resources helper into a host
// document, is saved as PSD, and comes back to the controller twice: from the file's
// image-resource section and, after reopening, through the helper again.
#include "framework/extensions/CPSRsrcController.h"
#include "framework/host/AutoPluginMain.h"
#include "framework/host/HostSuites.h"
#include "framework/host/TvrkRdWrRsrcCaller.h"
#include "libs/utilities/CNewDataController.h"
#include "platform/host/Host.h"
#include "platform/host/doc/Document.h"
#include "platform/host/modules/PluginHost.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <fstream>
#include <iterator>
#include <memory>
#include <string>
#include <vector>

AutomationWXPlugin* CreatePluginObject(SPPlugin*)
{
    return nullptr;
}

namespace {

using Bytes = std::vector<uint8_t>;

uint32_t BigEndian32(const Bytes& b, size_t at)
{
    return (uint32_t{b[at]} << 24) | (uint32_t{b[at + 1]} << 16) | (uint32_t{b[at + 2]} << 8) |
           uint32_t{b[at + 3]};
}

// The image-resource section of a PSD file: after the 26-byte header and the colour
// mode data, a 32-bit length and the block.
Bytes ResourceSection(const std::string& path)
{
    std::ifstream in(path, std::ios::binary);
    const Bytes file((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    size_t at = 26;
    if (file.size() < at + 4) {
        return {};
    }
    at += 4 + BigEndian32(file, at);
    if (file.size() < at + 4) {
        return {};
    }
    const size_t length = BigEndian32(file, at);
    at += 4;
    if (file.size() - at < length) {
        return {};
    }
    return Bytes(file.begin() + long(at), file.begin() + long(at + length));
}

ResType Sent(ResType type)
{
    return __builtin_bswap32(type);
}

// The record's data as the controller hands it out (the block locked around the read).
Bytes DataOf(CPSRsrcController& c, ResType type, int16_t index)
{
    Bytes out;
    if (c.Lock() == nullptr) {
        return out;
    }
    int32_t size = 0;
    void* data = nullptr;
    if (c.GetResource(type, index, nullptr, &size, &data) == 0) {
        out.assign(static_cast<uint8_t*>(data), static_cast<uint8_t*>(data) + size);
    }
    c.Unlock();
    return out;
}

class ResovaRoundTrip : public ::testing::Test
{
protected:
    void SetUp() override
    {
        m_host = std::make_unique<tvrk::host::Host>();
        ASSERT_TRUE(m_host->Modules().LoadModule(RESOVA_MODULE));
        m_host->NewDocument(tvrk::host::Document::kRGB, 16, 8, 8, 72.0, "round trip");
        sSPBasic = m_host->BasicSuite();
    }
    void TearDown() override
    {
        ReleaseShellSuites();
        sSPBasic = nullptr;
        m_host->Modules().UnloadAll();
        m_host.reset();
    }

    std::unique_ptr<tvrk::host::Host> m_host;
};

TEST_F(ResovaRoundTrip, TheControllersRecordsComeBackFromTheSavedDocument)
{
    // The helper's callers name a type with its four bytes reversed; the document and its
    // file carry the type in reading order, as the controller writes it.
    const ResType kVRap = FourCC("VRap");
    const ResType kRapD = FourCC("RapD");
    CNewDataController memory;
    CPSRsrcController made(&memory);
    const Bytes first = {1, 2, 3};
    const Bytes second = {4, 5, 6, 7, 8};
    const Bytes other = {9};
    ASSERT_EQ(made.AddResource(kVRap, 0, nullptr, 3, first.data()), 0);
    ASSERT_EQ(made.AddResource(kVRap, 0, nullptr, 5, second.data()), 0);
    ASSERT_EQ(made.AddResource(kRapD, 0, nullptr, 1, other.data()), 0);

    struct Stored
    {
        ResType type;
        int16_t index;
    };
    const Stored stored[] = {{kVRap, 1}, {kVRap, 2}, {kRapD, 1}};
    for (const Stored& s : stored) {
        const Bytes data = DataOf(made, s.type, s.index);
        ASSERT_EQ(TvrkRdWrRsrcCaller::WriteResource(data.data(), int32_t(data.size()), Sent(s.type), false),
                  0);
    }

    const std::string path = ::testing::TempDir() + "tvrk_extensions_round_trip.psd";
    const int32_t id = m_host->TargetDocument()->doc->Id();
    m_host->SaveDocument(id, path);
    m_host->CloseDocument(id);

    CPSRsrcController fromFile(&memory);
    const Bytes section = ResourceSection(path);
    ASSERT_FALSE(section.empty());
    ASSERT_EQ(fromFile.SetData(section.data(), int32_t(section.size())), 0);
    EXPECT_EQ(fromFile.CountResources(kVRap), 2);
    EXPECT_EQ(fromFile.CountResources(kRapD), 1);
    for (const Stored& s : stored) {
        EXPECT_EQ(DataOf(fromFile, s.type, s.index), DataOf(made, s.type, s.index)) << s.index;
    }

    m_host->OpenDocument(path);
    CPSRsrcController reopened(&memory);
    for (const Stored& s : stored) {
        int32_t size = 0;
        ASSERT_EQ(TvrkRdWrRsrcCaller::GetResourceSize(&size, Sent(s.type), s.index), 0);
        Bytes data(size_t(size), 0);
        ASSERT_EQ(TvrkRdWrRsrcCaller::ReadResource(data.data(), &size, Sent(s.type), s.index), 0);
        ASSERT_EQ(reopened.AddResource(s.type, 0, nullptr, size, data.data()), 0);
    }
    const auto* a = static_cast<const uint8_t*>(made.Lock());
    const auto* b = static_cast<const uint8_t*>(reopened.Lock());
    ASSERT_EQ(reopened.GetSize(), made.GetSize());
    EXPECT_EQ(Bytes(a, a + made.GetSize()), Bytes(b, b + reopened.GetSize()));
    made.Unlock();
    reopened.Unlock();
    std::remove(path.c_str());
}

} // namespace
