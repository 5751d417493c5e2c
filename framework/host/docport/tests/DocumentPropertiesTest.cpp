// Document properties read from the host's document model: a saved RGB document with a
// background, two layers and a spot channel, a never-saved grey document and documents
// whose titles test the enumerations.

#include "framework/host/docport/CommandSuites.h"
#include "framework/host/docport/PSDocumentCommands.h"
#include "framework/host/docport/PSDocumentProperties.h"
#include "framework/host/docport/PSHeld.h"
#include "framework/host/docport/PSUnicodeText.h"
#include "framework/host/docport/tests/DocPortTestSupport.h"

#include <cstring>
#include <string>

namespace docport::test {
namespace {

using tvrk::host::DocColor;
using tvrk::host::Document;

// 100 x 45 pixels at 72 per inch: 100 x 45 points.
Document SavedRgb()
{
    Document doc(Document::kRGB, 100, 45, 8, 72.0);
    doc.MakeBackgroundLayer();
    doc.AddLayer("One", {0, 0, 10, 10});
    doc.AddLayer("Two", {0, 0, 10, 10});
    doc.AddChannel("Cyan", FourCC("Spot"), DocColor{2, {0, 65535, 65535, 65535}}, 100);
    return doc;
}

class DocumentProperties : public DocPortFixture
{
protected:
    void SetUp() override
    {
        saved = Add(SavedRgb(), "Alpha.psd", "/tmp/tvrk docs/Alpha.psd");
        fresh = Add(Document(Document::kGrayscale, 30, 20, 16, 300.0), "Untitled-1");
    }
    int32_t saved = 0, fresh = 0;
};

TEST_F(DocumentProperties, ReadsTheTargetDocument)
{
    host().SetTargetDocument(saved);
    PSDocumentInfo info;
    ASSERT_EQ(PSReadDocumentInfo(info), 0);
    EXPECT_EQ(info.documentID, saved);
    EXPECT_EQ(info.resolution, 72.0);
    EXPECT_EQ(info.width, 100.0);
    EXPECT_EQ(info.height, 45.0);
    EXPECT_EQ(uint32_t(info.mode), FourCC("RGBC"));
    EXPECT_EQ(info.depth, 8);
    EXPECT_EQ(info.channelCount, 4);
    EXPECT_EQ(info.layerCount, 2);
    EXPECT_EQ(info.pathCount, 0);
    EXPECT_EQ(info.dirty, 0);
    EXPECT_EQ(info.hasBackground, 1);

    // Points to pixels at another resolution, rounded half away from zero:
    // 100 / 72 x 100 = 138.9 and 45 / 72 x 100 = 62.5.
    double width = 0, height = 0;
    EXPECT_EQ(PSGetDocumentWidth(100.0, &width), 0);
    EXPECT_EQ(PSGetDocumentHeight(100.0, &height), 0);
    EXPECT_EQ(width, 139.0);
    EXPECT_EQ(height, 63.0);

    int32_t background = 0;
    EXPECT_EQ(PSGetBackgroundLayerID(&background), 0);
    EXPECT_EQ(background, host().TargetDocument()->doc->Layers()[0].id);
}

TEST_F(DocumentProperties, RecordStopsAtTheFirstFailingRead)
{
    host().SetTargetDocument(saved);
    PSDocumentInfo info;
    info.channelCount = info.layerCount = info.pathCount = info.depth = -7;
    info.dirty = info.hasBackground = 9;
    Faults().failKey = FourCC("NmbL");
    Faults().failCode = psapi::kPSWrongTypeErr;
    EXPECT_EQ(PSReadDocumentInfo(info), psapi::kPSWrongTypeErr);
    EXPECT_EQ(info.channelCount, 4);
    EXPECT_EQ(info.layerCount, -7);
    EXPECT_EQ(info.pathCount, -7);
    EXPECT_EQ(info.depth, -7);
    EXPECT_EQ(info.dirty, 9);
    EXPECT_EQ(info.hasBackground, 9);
}

TEST_F(DocumentProperties, NeverSavedDocumentWithoutBackground)
{
    host().SetTargetDocument(fresh);
    int32_t background = 99;
    uint8_t has = 7;
    EXPECT_EQ(PSGetBackgroundLayerID(&background), 0);
    EXPECT_EQ(background, 0);
    EXPECT_EQ(PSHasBackgroundLayer(&has), 0);
    EXPECT_EQ(has, 0);
    char16_t path[64];
    path[0] = u'x';
    EXPECT_EQ(PSGetDocumentFilePath(path, 64), 0);
    EXPECT_EQ(path[0], 0);
    EXPECT_EQ(Faults().disposals, 0);

    host().SetTargetDocument(saved);
    EXPECT_EQ(PSGetDocumentFilePath(path, 64), 0);
    EXPECT_EQ(std::u16string(path), u"/tmp/tvrk docs/Alpha.psd");
    EXPECT_EQ(Faults().disposals, 1);
}

TEST_F(DocumentProperties, TitleWithinTheCallersCapacity)
{
    host().SetTargetDocument(saved);
    char16_t title[10]; // "Alpha.psd" and its terminator
    EXPECT_EQ(PSGetDocumentTitle(title, 10), 0);
    EXPECT_EQ(std::u16string(title), u"Alpha.psd");
    title[0] = u'x';
    EXPECT_EQ(PSGetDocumentTitle(title, 9), psapi::kErrPARM);
    EXPECT_EQ(title[0], 0);
}

TEST_F(DocumentProperties, MarkedTextCountsAgainstTheBuffer)
{
    const ASZStringSuite1& strings = RequireZStringSuite();
    struct Case
    {
        const char16_t* text;
        bool fits; // in 8 bytes: mark, text, terminator
    };
    const Case cases[] = {{u"ab\u00e9", true}, {u"abcde", false}, {u"", true}};
    for (const Case& c : cases) {
        PSHeldZString z(strings);
        const std::u16string text(c.text);
        ASSERT_EQ(strings.MakeFromUnicode(text.data(), text.size(), z.Out()), 0);
        char buffer[8];
        std::memset(buffer, 'x', sizeof buffer);
        EXPECT_EQ(PSZStringToCString(z.Get(), buffer, sizeof buffer), c.fits);
        if (c.fits) {
            EXPECT_EQ(std::memcmp(buffer, "\xEF\xBB\xBF", 3), 0);
        } else {
            EXPECT_EQ(buffer[0], 'x');
        }
    }
}

TEST_F(DocumentProperties, Enumerations)
{
    const std::string tooLong(253, 'L');
    const int32_t longTitle = Add(Document(Document::kRGB, 4, 4, 8), tooLong);
    const int32_t later = Add(Document(Document::kRGB, 4, 4, 8), "T\u00e9xtil");
    EXPECT_EQ(PSCountDocuments(), 4);
    EXPECT_EQ(PSFindDocumentByID(fresh), 2);
    EXPECT_EQ(PSFindDocumentByID(later), 4);
    EXPECT_EQ(PSFindDocumentByID(-5), -1);
    (void)longTitle;

    EXPECT_EQ(PSFindDocumentByTitle("Alpha.psd"), 1);
    EXPECT_EQ(PSFindDocumentByTitle("alpha.psd"), -1);
    // Past the title that does not fit the comparison buffer; the marked and the plain
    // form of the text both match.
    EXPECT_EQ(PSFindDocumentByTitle("T\u00e9xtil"), 4);
    EXPECT_EQ(PSFindDocumentByTitle("\xEF\xBB\xBFT\u00e9xtil"), 4);
    EXPECT_EQ(PSFindDocumentByTitle(tooLong.c_str()), -1);

    char title[256];
    EXPECT_EQ(PSGetDocumentTitleByIndex(3, title, sizeof title), psapi::kErrPARM);
    EXPECT_EQ(PSGetDocumentTitleByIndex(4, title, sizeof title), 0);
    EXPECT_STREQ(title, "\xEF\xBB\xBFT\u00e9xtil");
}

// Two open documents of one title: the run's document is told apart by its 'DocI', and a
// document made by the run is addressed by the ID the host gives it, not by its title.
TEST_F(DocumentProperties, TitleAndIDTellDocumentsOfOneTitleApart)
{
    const int32_t twin = Add(Document(Document::kRGB, 4, 4, 8), "Alpha.psd");
    const int32_t renamed = Add(Document(Document::kRGB, 4, 4, 8), "Beta.psd");
    struct Case
    {
        const char* title;
        int32_t id;
        int32_t index;
    };
    const Case cases[] = {
        {"Alpha.psd", saved, 1},      // the first of the title is the one
        {"Alpha.psd", twin, 3},       // the second of the title, not the first
        {"Old name.psd", renamed, 4}, // renamed since: found by its ID alone
        {"Alpha.psd", renamed, 4},    // the title's documents are others: the ID decides
        {"Alpha.psd", 999999, -1},    // neither
        {nullptr, twin, 3},           {"Untitled-1", 999999, -1},
    };
    for (const Case& c : cases)
        EXPECT_EQ(PSFindDocumentByTitleAndID(c.title, c.id), c.index)
            << (c.title ? c.title : "(none)") << " " << c.id;

    // The made document is the host's current one; its ID finds it among two of its title.
    ASSERT_EQ(PSMakeDocument(&RequireActionControlSuite(), &RequireDescriptorSuite(), 6, 5, 72.0f,
                             FourCC("Grys"), FourCC("Wht "), 8, "Alpha.psd", nullptr),
              0);
    int32_t made = 0;
    ASSERT_EQ(PSGetMadeDocumentID(&made), 0);
    EXPECT_NE(made, saved);
    EXPECT_NE(made, twin);
    const int32_t index = PSFindDocumentByTitleAndID("Alpha.psd", made);
    ASSERT_GT(index, 4);
    EXPECT_EQ(host().TargetDocument()->doc->Id(), made);
    EXPECT_EQ(PSFindDocumentByTitle("Alpha.psd"), 1);
    EXPECT_EQ(PSGetMadeDocumentID(nullptr), psapi::kErrParm);
}

TEST_F(DocumentProperties, SelectRemembersTheDocument)
{
    size_t mark = host().EventLog().size();
    ASSERT_EQ(PSSelectDocument(1), 0);
    EXPECT_EQ(gCurrentDocumentIndex, 1);
    EXPECT_EQ(host().TargetDocument()->doc->Id(), saved);
    EXPECT_EQ(host().EventLog().size(), mark + 1);

    // The user activates another document: the remembered index still plays nothing.
    host().SetTargetDocument(fresh);
    mark = host().EventLog().size();
    EXPECT_EQ(PSSelectDocument(1), 0);
    EXPECT_EQ(host().EventLog().size(), mark);
    EXPECT_EQ(host().TargetDocument()->doc->Id(), fresh);

    // A failed selection keeps the remembered index.
    EXPECT_NE(PSSelectDocument(9), 0);
    EXPECT_EQ(gCurrentDocumentIndex, 1);
}

TEST(MakeDocumentName, Table)
{
    const std::string mark = "\xEF\xBB\xBF";
    const std::string seventy(70, 'n');
    // 62 bytes, then a two-byte letter across the 63-byte cut.
    const std::string across = std::string(62, 'a') + "\u00e9\u00e9.psd";
    std::string e30, e31;
    for (int k = 0; k < 30; ++k)
        e30 += "\u00e9";
    e31 = e30 + "\u00e9";
    struct Case
    {
        std::string in;
        bool drop;
        size_t capacity;
        std::string out;
    };
    const Case cases[] = {
        {"a?b*c.psd", false, 256, "a_b_c.psd"},
        {"a?b*c.psd", true, 256, "a_b_c"},
        {mark + "\u00f1?.tif", false, 256, mark + "\u00f1_.tif"},
        {seventy + ".psd", false, 256, std::string(63, 'n') + ".psd"},
        {seventy + ".psd", true, 256, std::string(63, 'n')},
        {mark + across, false, 256, mark + std::string(62, 'a') + ".psd"},
        // A long extension makes the name grow past the input: it is cut to the
        // capacity, on a character boundary.
        {"abc." + std::string(61, 'e'), false, 70,
         ("abc." + std::string(59, 'e') + "." + std::string(61, 'e')).substr(0, 69)},
        {mark + "ab." + e31, false, 70, mark + "ab." + e30 + ".\u00e9"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.in);
        std::string buffer = c.in;
        buffer.resize(std::max(c.capacity, c.in.size() + 1), '\0');
        MakeDocumentName(buffer.data(), c.capacity, c.drop);
        EXPECT_EQ(std::string(buffer.c_str()), c.out);
    }
}

} // namespace
} // namespace docport::test
