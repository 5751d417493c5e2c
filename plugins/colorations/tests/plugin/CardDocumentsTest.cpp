// Cards through the host: a card's document made in its space's mode with its size and a
// layer, its name as the host's document title; an open document of a card's name found and closed unsaved, a
// made card saved as PSD or, above 30000 pixels, in the large format and then closed, and
// a save that fails leaving the card open and the file that was there untouched.
#include "platform/host/doc/Document.h"
#include "plugins/colorations/ColorationsCardDocuments.h"
#include "plugins/colorations/tests/plugin/ColorationsTestSupport.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <string>
#include <unistd.h>

namespace {

namespace fs = std::filesystem;

// The format version of a saved file's header: 1 PSD, 2 PSB; 0 for anything else.
int FormatVersion(const fs::path& path)
{
    std::ifstream in(path, std::ios::binary);
    char header[6] = {};
    if (!in.read(header, sizeof header) || std::string(header, 4) != "8BPS")
        return 0;
    return (static_cast<unsigned char>(header[4]) << 8) | static_cast<unsigned char>(header[5]);
}

class CardDocuments : public colorationstest::InProcess
{
protected:
    void SetUp() override
    {
        InProcess::SetUp();
        BindCardHostDocuments(calls);
        std::string pattern = (fs::temp_directory_path() / "card-documents-XXXXXX").string();
        ASSERT_NE(mkdtemp(pattern.data()), nullptr);
        folder = pattern;
    }
    void TearDown() override
    {
        std::error_code error;
        fs::remove_all(folder, error);
        InProcess::TearDown();
    }
    int32_t AddDocument(const std::string& title)
    {
        auto doc = std::make_unique<tvrk::host::Document>(3, 8, 8, 8);
        doc->SetTitle(title);
        const int32_t id = m_host.Host().AddDocument(std::move(doc));
        m_host.Host().SetTargetDocument(id);
        return id;
    }

    CardOutputCalls calls;
    fs::path folder;
};

TEST_F(CardDocuments, AnOpenDocumentOfTheCardsNameIsFoundAndClosedUnsaved)
{
    AddDocument("design");
    const int32_t old = AddDocument("design_Azul");
    AddDocument("other");
    EXPECT_TRUE(calls.documentOpen("design_Azul"));
    EXPECT_FALSE(calls.documentOpen("design_azul")) << "letter case counts";
    EXPECT_FALSE(calls.documentOpen("design_Rojo"));

    const size_t before = m_host.Host().DocumentCount();
    ASSERT_EQ(calls.closeDocument("design_Azul"), 0);
    EXPECT_EQ(m_host.Host().FindDocument(old), nullptr);
    EXPECT_EQ(m_host.Host().DocumentCount(), before - 1);
    EXPECT_EQ(calls.closeDocument("design_Azul"), 0) << "a document already gone";
}

TEST_F(CardDocuments, AMadeCardIsSavedInItsFormatAndClosed)
{
    struct Case
    {
        bool large;
        const char* file;
        int version;
    };
    const Case cases[] = {{false, "card.psd", 1}, {true, "card.psb", 2}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.file);
        const int32_t card = AddDocument("card");
        const size_t before = m_host.Host().DocumentCount();
        ASSERT_EQ(calls.saveCard((folder / c.file).string(), c.large), 0);
        EXPECT_EQ(FormatVersion(folder / c.file), c.version);
        EXPECT_EQ(m_host.Host().FindDocument(card), nullptr) << "a saved card is closed";
        EXPECT_EQ(m_host.Host().DocumentCount(), before - 1);
    }
}

TEST_F(CardDocuments, AFailedSaveKeepsTheCardOpenAndReportsTheFailure)
{
    const int32_t card = AddDocument("card");
    // A folder that does not exist cannot take the file.
    EXPECT_NE(calls.saveCard((folder / "missing" / "card.psd").string(), false), 0);
    EXPECT_NE(m_host.Host().FindDocument(card), nullptr);
    EXPECT_FALSE(fs::exists(folder / "missing" / "card.psd"));
}

TEST_F(CardDocuments, ACardDocumentIsMadeInTheModeOfItsSpaceWithItsSizeAndALayer)
{
    struct Case
    {
        int32_t space;
        int16_t mode; // the host's image mode
    };
    const Case cases[] = {{0, 3}, {2, 4}, {3, 9}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.space);
        CardDocumentSpec spec;
        spec.width = 300;
        spec.height = 200;
        spec.resolution = 150;
        spec.space = c.space;
        spec.name = "design_Azul " + std::to_string(c.space);
        int32_t index = 0;
        ASSERT_EQ(MakeCardDocument(spec, index), 0);
        ASSERT_GT(index, 0);
        const tvrk::host::Document& doc = *m_host.Host().TargetDocument()->doc;
        EXPECT_EQ(doc.Title(), spec.name);
        EXPECT_EQ(doc.Mode(), c.mode);
        EXPECT_EQ(doc.Width(), 300);
        EXPECT_EQ(doc.Height(), 200);
        EXPECT_DOUBLE_EQ(doc.Resolution(), 150);
        const size_t layers = doc.Layers().size();
        ASSERT_EQ(AddCardLayer(), 0);
        EXPECT_GT(m_host.Host().TargetDocument()->doc->Layers().size(), layers);
        EXPECT_TRUE(calls.documentOpen(spec.name));
        ASSERT_EQ(DiscardCardDocument(index), 0);
        EXPECT_FALSE(calls.documentOpen(spec.name)) << "a discarded card is closed";
    }

    // A space without a document mode makes nothing.
    CardDocumentSpec spec;
    spec.width = spec.height = 10;
    spec.space = 1;
    spec.name = "hsb";
    int32_t index = 7;
    const size_t before = m_host.Host().DocumentCount();
    EXPECT_NE(MakeCardDocument(spec, index), 0);
    EXPECT_EQ(index, 0);
    EXPECT_EQ(m_host.Host().DocumentCount(), before);
}

TEST_F(CardDocuments, CardNamesBecomeTheHostsDocumentNames)
{
    struct Case
    {
        std::string card, document;
    };
    const Case cases[] = {
        {"design_Azul", "design_Azul"},
        {"a/b:c", "a_b_c"},
        {"Azul\\Rojo", "Azul_Rojo"},
        {std::string(70, 'x'), std::string(63, 'x')},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.card);
        EXPECT_EQ(CardDocumentName(c.card), c.document);
        AddDocument(c.document);
        EXPECT_TRUE(calls.documentOpen(c.card)) << "found under the name the card's document gets";
    }
}

} // namespace
