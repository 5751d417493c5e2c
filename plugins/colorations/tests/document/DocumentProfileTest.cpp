// Whether the profile a document stores ('CIdR', through the resources helper) is the
// one a page set-up dialog names.
#include "framework/host/AutoPluginMain.h"
#include "framework/host/docport/HostSuites.h"
#include "framework/host/helpers/TvrkRdWrRsrcCaller.h"
#include "platform/cmm/tests/TestFolders.h"
#include "platform/host/Host.h"
#include "platform/host/doc/Document.h"
#include "platform/host/modules/PluginHost.h"
#include "plugins/colorations/core/ColorationChecks.h"

#include <gtest/gtest.h>

#include <fstream>
#include <iterator>
#include <memory>
#include <string>
#include <vector>

namespace {

constexpr ResType kDocumentProfile = 0x43496452; // 'CIdR'

class DocumentProfile : public ::testing::Test
{
protected:
    void SetUp() override
    {
        m_host = std::make_unique<tvrk::host::Host>();
        ASSERT_TRUE(m_host->Modules().LoadModule(RESOVA_MODULE));
        sSPBasic = m_host->BasicSuite();
        m_host->NewDocument(tvrk::host::Document::kRGB, 4, 4, 8, 72.0, "profiled");
    }
    void TearDown() override
    {
        ReleaseShellSuites();
        sSPBasic = nullptr;
        m_host->Modules().UnloadAll();
        m_host.reset();
    }
    static void Store(const std::vector<unsigned char>& bytes)
    {
        ASSERT_EQ(
            TvrkRdWrRsrcCaller::WriteResource(bytes.data(), int32_t(bytes.size()), kDocumentProfile, true),
            0);
    }

    std::unique_ptr<tvrk::host::Host> m_host;
};

TEST_F(DocumentProfile, TheStoredDescriptionDecides)
{
    EXPECT_FALSE(DocumentIdResourceEquals(NString("Estudio RGB"))) << "no resource";
    Store(cmmtest::ProfileBytes("srgb", "Estudio RGB"));
    struct Case
    {
        const char* name;
        bool equal;
    };
    const Case cases[] = {{"Estudio RGB", true}, {"ESTUDIO rgb", true}, {"Estudio", false}, {"", false}};
    for (const Case& c : cases)
        EXPECT_EQ(DocumentIdResourceEquals(NString(c.name)), c.equal) << c.name;
}

TEST_F(DocumentProfile, ACorruptProfileIsNoMatch)
{
    std::ifstream file(std::string(TVRK_TEST_DATA) + "/profiles/cut-profile.icc", std::ios::binary);
    const std::vector<unsigned char> cut((std::istreambuf_iterator<char>(file)),
                                         std::istreambuf_iterator<char>());
    ASSERT_FALSE(cut.empty());
    Store(cut);
    EXPECT_FALSE(DocumentIdResourceEquals(NString("")));
    EXPECT_FALSE(DocumentIdResourceEquals(NString("Estudio RGB")));
    Store({'n', 'o', 't'});
    EXPECT_FALSE(DocumentIdResourceEquals(NString("")));
}

} // namespace
