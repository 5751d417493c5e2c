// What the card fillers hand on and what a card is printed with: names the coloration
// filler does not know go to the scope filler, the information filler walks a cell with
// its repeats over an information record, the document's and the system's user values;
// the print scheme a card's pictures share, or none when they disagree.
#include "plugins/colorations/cards/CCard.h"
#include "plugins/colorations/cards/CLayoutFillFromNColorations.h"
#include "plugins/colorations/cards/CLayoutFillFromNInformation.h"
#include "plugins/colorations/cards/CardFillers.h"

#include "framework/cms/CStRipSettings.h"
#include "framework/layout/CLayout.h"
#include "framework/layout/CLayoutBody.h"
#include "framework/layout/CLayoutFieldItem.h"
#include "framework/layout/CLayoutRepeat.h"
#include "framework/layout/LayoutFieldExchange.h"
#include "libs/color/ColorSpaces.h"
#include "libs/color/NChromuxCfg.h"
#include "libs/color/NColoration.h"
#include "libs/color/NColorations.h"
#include "libs/color/NInformation.h"
#include "libs/color/NInkScheme.h"
#include "libs/utilities/CDataContainer.h"
#include "libs/utilities/CNewDataController.h"
#include "libs/utilities/NString.h"

#include <gtest/gtest.h>

#include <cstring>
#include <filesystem>
#include <memory>
#include <string>

#include <unistd.h>

namespace {

namespace fs = std::filesystem;

// A field's text may start with the three bytes of the UTF-8 mark. rfind from position 0 matches
// at the start alone, so the same bytes further on would stay.
std::string Shown(const CLayoutFieldItem& field)
{
    std::string text = field.GetCString();
    if (text.rfind("\xEF\xBB\xBF", 0) == 0)
        text.erase(0, 3);
    return text;
}

class CardSources : public ::testing::Test
{
protected:
    // Parses the children inside a BODY span and returns the body of the new layout. A call
    // replaces the layout of the call before, so pointers into the earlier one must not be used
    // afterwards. A parse error is noted without stopping, hence the null check in the callers.
    CLayoutBody* Body(const std::string& children)
    {
        m_layout = std::make_unique<CLayout>(&m_memory, nullptr);
        EXPECT_EQ(m_layout->ParseTemplate("<BODY " + children + ">", nullptr), 0);
        return m_layout->GetBody();
    }
    CLayoutFieldItem* Field(CLayoutContainer* body, int i)
    {
        // The cast is unchecked: i must be the position of a FIELD among the children, counted
        // from 0 in template order.
        return static_cast<CLayoutFieldItem*>(body->GetChild(i));
    }
    static void PutUserValue(CDataContainer& store, uint32_t type, const char* name, const char* text)
    {
        // User values are length-prefixed: "Ana" becomes the byte 3 and three letters, stored as 4
        // bytes without a terminator. The text can have at most 255 bytes, the most that the
        // length byte and the buffer allow.
        unsigned char value[256] = {static_cast<unsigned char>(std::strlen(text))};
        std::memcpy(value + 1, text, std::strlen(text));
        store.AddRecord(type, 1, name, value, static_cast<uint32_t>(1 + std::strlen(text)));
    }

    CNewDataController m_memory;
    // Declared after the memory controller so that it is destroyed before it, since the layout is
    // built on that controller.
    std::unique_ptr<CLayout> m_layout;
};

TEST_F(CardSources, UnknownNamesOfTheColorationFillerGoToTheScopeFiller)
{
    NColorations set(kSpaceRGB);
    auto* coloration = new NColoration(kSpaceRGB, &set);
    set.AddColoration(coloration, false);
    coloration->SetCString("Name", "Primavera");
    coloration->SetCString("Location", "Remote");
    CLayoutFillFromNColorations filler(&set);
    // Each field starts as "old", so a field that the filler leaves alone can be told from one
    // that it filled. The plain name and the one with the __CLR_ prefix both lead to values of the
    // coloration.
    CLayoutBody* body = Body("<FIELD NAME=\"Location\" TYPE=\"19\" STRING=\"old\">"
                             "<FIELD NAME=\"__CLR_Name\" TYPE=\"19\" STRING=\"old\">"
                             "<FIELD NAME=\"Nothing\" TYPE=\"19\" STRING=\"old\">"
                             "<FIELD NAME=\"Name\" TYPE=\"8\" STRING=\"old\">");
    ASSERT_NE(body, nullptr);
    struct Case
    {
        int child;
        const char* shown;
        const char* why;
    };
    const Case cases[] = {
        {0, "Remote", "a Location of TYPE 19 is no table entry: the coloration's own value"},
        {1, "Primavera", "a coloration-scope name"},
        {2, "old", "a value the coloration does not have leaves the field"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.why);
        CLayoutFieldItem* field = Field(body, c.child);
        ASSERT_TRUE(filler.FillItem(0, field, 0, c.child));
        EXPECT_EQ(Shown(*field), c.shown);
    }
    // FillItem returns true here although it writes nothing, so the number is compared with what
    // it was before the call.
    const int32_t before = Field(body, 3)->GetLong();
    ASSERT_TRUE(filler.FillItem(0, Field(body, 3), 0, 3));
    EXPECT_EQ(Field(body, 3)->GetLong(), before) << "a plain name reaches text fields only";

    // Storing never goes through the scope filler.
    Field(body, 0)->SetCString("Local");
    // The third argument gives the direction: 0 fills the field and 1 stores it. The call
    // succeeds, but "Local" does not reach the coloration.
    ASSERT_TRUE(filler.FillItem(0, Field(body, 0), 1, 0));
    NString location;
    ASSERT_TRUE(coloration->GetString("Location", location));
    EXPECT_EQ(location.GetUtf8(), "Remote");
}

TEST_F(CardSources, InformationFillerWalksTheCellBothWays)
{
    CDataContainer documentValues(&m_memory), systemValues(&m_memory);
    PutUserValue(documentValues, kLayoutUserDocumentStore, "Cliente", "Ana");
    PutUserValue(systemValues, kLayoutUserSystemStore, "Taller", "Norte");
    NInformation information;
    information.SetInfo(NString("Article"), NString("A-17"), 0);
    CLayoutFillFromNInformation filler;
    filler.SetUserDocument(&documentValues);
    filler.SetUserSystem(&systemValues);

    // A field inside a user-scope repeat is looked up under the repeat's name, the row counted
    // from 0, an underscore and its own name. Row 1 of Rows asks for Rows1_Article, so this value
    // belongs to the second row.
    PutUserValue(documentValues, kLayoutUserDocumentStore, "Rows1_Article", "second row");
    CLayoutBody* body =
        Body("<FIELD NAME=\"Article\" TYPE=\"19\" STRING=\"old\">"
             "<FIELD NAME=\"__USR_DOC_Cliente\" TYPE=\"19\">"
             "<FIELD NAME=\"__USR_SYS_Taller\" TYPE=\"19\">"
             "<FIELD NAME=\"__CLR_Name\" TYPE=\"19\" STRING=\"kept\">"
             "<FIELD NAME=\"Missing\" TYPE=\"19\" STRING=\"kept\">"
             "<REPEAT NAME=\"__USR_DOC_Rows\" COUNT=\"2\" <FIELD NAME=\"Article\" TYPE=\"19\">>"
             "<REPEAT NAME=\"__CLR_Inks\" COUNT=\"3\" <TEXT>>");
    ASSERT_NE(body, nullptr);
    auto repeat = [&](int i) { return static_cast<CLayoutRepeat*>(body->GetChild(i)); };

    // Without a source the filler refuses even a plain field. The user containers set above are
    // not enough.
    EXPECT_FALSE(filler.FillItem(0, Field(body, 0), 0, 0)) << "no information record yet";
    filler.SetSource(&information);
    ASSERT_TRUE(filler.FillContainer(0, body, 0));
    EXPECT_EQ(Shown(*Field(body, 0)), "A-17");
    EXPECT_EQ(Shown(*Field(body, 1)), "Ana");
    EXPECT_EQ(Shown(*Field(body, 2)), "Norte");
    EXPECT_EQ(Shown(*Field(body, 3)), "kept") << "no coloration behind an information record";
    EXPECT_EQ(Shown(*Field(body, 4)), "kept");
    EXPECT_EQ(repeat(5)->GetCount(), 2) << "a user scope keeps its own count";
    // COUNT="2" turns the single FIELD of the repeat into two children, one for each row, and
    // child 1 is the one in the second row.
    EXPECT_EQ(Shown(*Field(repeat(5), 1)), "second row") << "the walk goes into repeats";
    // The template asks for three rows, and the fill brings the count down to one.
    EXPECT_EQ(repeat(6)->GetCount(), 1) << "a coloration-scope repeat without a coloration has one row";

    Field(body, 0)->SetCString("B-2");
    Field(body, 1)->SetCString("Luis");
    // The same walk in the storing direction: Article goes back into the information record and
    // the __USR_DOC_ field into the document's container, under its name without the prefix.
    ASSERT_TRUE(filler.FillContainer(0, body, 1));
    NString value;
    ASSERT_TRUE(information.GetInfo(NString("Article"), value, nullptr));
    EXPECT_EQ(value.GetUtf8(), "B-2");
    unsigned char stored[256] = {};
    // On entry the length holds the room in the buffer. The text itself is measured by its first
    // byte below.
    uint32_t length = sizeof stored;
    ASSERT_EQ(documentValues.GetRecordDataByName(kLayoutUserDocumentStore, 1, "Cliente", stored, &length), 0);
    EXPECT_EQ(std::string(reinterpret_cast<const char*>(stored) + 1, stored[0]), "Luis");

    // Both functions answer -109 when the element or field is null, whatever sources come with it.
    EXPECT_EQ(FillElementFromSources(nullptr, nullptr, &information, nullptr, nullptr), -109);
    EXPECT_EQ(StoreFieldToSources(nullptr, &information, nullptr, nullptr), -109);
}

// A private folder for the host's print schemes, removed at the end.
class CardPrintSchemes : public ::testing::Test
{
protected:
    void SetUp() override
    {
        // The process id keeps test runs side by side out of each other's folder, and leftovers of
        // an earlier process with the same id are removed first.
        m_root = fs::temp_directory_path() / ("tvrk-card-schemes-" + std::to_string(::getpid()));
        fs::remove_all(m_root);
        fs::create_directories(m_root / "schemes");
        ASSERT_EQ(CStRipSettings::LoadLocalHostSchemes(NString((m_root / "schemes").string())), 0);
        // Nothing was written to the schemes folder, yet at least two schemes must be there. The
        // tests use "Local settings" and "Presvia settings".
        ASSERT_GE(CStRipSettings::GetHostSchemeCount(), 2);
        // Three colorations at the indexes 0 to 2, one for each place in the schemes array of the
        // cases.
        for (int i = 0; i < 3; ++i) {
            auto* coloration = new NColoration(kSpaceRGB, &m_set);
            m_set.AddColoration(coloration, false);
        }
    }
    void TearDown() override { fs::remove_all(m_root); }

    // Writes the name and the switch in both cases, so that a null scheme wipes what the previous
    // case had set on the same coloration.
    void Use(int coloration, const char* scheme)
    {
        NInkSetting& ink = m_set.GetColorationAt(coloration)->GetInkSetting();
        ink.SetCString("Name", scheme != nullptr ? scheme : "");
        ink.SetCString("Enable", scheme != nullptr ? "Y" : "N");
    }
    static void Configure(const char* scheme, const char* version, const char* text)
    {
        // The scheme must be in the host list, for the result is used without a check. The change
        // is made to the host's own scheme and lasts, so each case configures both schemes anew.
        NChromuxCfg* config = CStRipSettings::FindHostScheme(NString(scheme))->GetChromuxCfgPtr();
        config->SetCString("Version", version);
        // The configuration is kept under another key for version "1" than for other versions, so
        // the text has to be written under the key that goes with the version.
        config->SetCString(std::string(version) == "1" ? "BaseConfig" : "Configuration", text);
    }

    CNewDataController m_memory;
    // A live instance is what makes the list of schemes count. The last test of this file shows
    // that nothing is chosen when there is none.
    CStRipSettings m_list;
    NColorations m_set{kSpaceRGB};
    fs::path m_root;
};

TEST_F(CardPrintSchemes, ThePicturesMustAgreeOnOneScheme)
{
    NInkScheme* local = CStRipSettings::FindHostScheme(NString("Local settings"));
    ASSERT_NE(local, nullptr);
    struct Case
    {
        const char* what;
        const char* schemes[3]; // per coloration, null for none
        const char* presviaConfig;
        const char* text; // the card
        bool found;       // settings chosen from the list
        bool consistent;
    };
    // Having settings and being consistent are separate answers: when no picture uses a scheme,
    // the card is consistent but nothing is found. The mixed case appears in both orders, so the
    // result cannot hang on which picture comes first. When two schemes process alike, the first
    // picture's scheme is the one returned.
    const Case cases[] = {
        {"all on one scheme",
         {"Local settings", "Local settings", nullptr},
         "2",
         "<FILTER INDEX=\"0\"><FILTER INDEX=\"1\">",
         true,
         true},
        {"one picture without a scheme",
         {"Local settings", nullptr, nullptr},
         "2",
         "<FILTER INDEX=\"0\"><FILTER INDEX=\"1\">",
         false,
         false},
        {"none, then one",
         {nullptr, "Local settings", nullptr},
         "2",
         "<FILTER INDEX=\"0\"><FILTER INDEX=\"1\">",
         false,
         false},
        {"two schemes that process alike",
         {"Local settings", "Presvia settings", nullptr},
         "same",
         "<FILTER INDEX=\"0\"><FILTER INDEX=\"1\">",
         true,
         true},
        {"two schemes of other configurations",
         {"Local settings", "Presvia settings", nullptr},
         "2",
         "<FILTER INDEX=\"0\"><FILTER INDEX=\"1\">",
         false,
         false},
        {"no picture uses one",
         {nullptr, nullptr, nullptr},
         "2",
         "<FILTER INDEX=\"0\"><FILTER INDEX=\"1\">",
         false,
         true},
        {"an unknown scheme takes no part",
         {"Local settings", "Gone", nullptr},
         "2",
         "<FILTER INDEX=\"0\"><FILTER INDEX=\"1\">",
         true,
         true},
        {"envelopes and empty cells do not count",
         {"Local settings", nullptr, nullptr},
         "2",
         "<FILTER INDEX=\"0\"><FILTER><LFILE INDEX=\"1\">",
         true,
         true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        for (int i = 0; i < 3; ++i)
            Use(i, c.schemes[i]);
        Configure("Local settings", "2", "engine.cfg");
        if (std::string(c.presviaConfig) == "same")
            Configure("Presvia settings", "2", "engine.cfg");
        else
            Configure("Presvia settings", "2", "other.cfg");
        CCard card(&m_memory, nullptr);
        ASSERT_EQ(card.LoadTemplateText(c.text), 0);
        // Both values of noDefault run on the same card. They differ only where no scheme is
        // found: true leaves the settings null, and false makes new ones.
        for (const bool noDefault : {true, false}) {
            CardRipSettings out;
            ASSERT_EQ(GetCardRipSettings(card, &m_set, out, noDefault), 0);
            EXPECT_EQ(out.consistent, c.consistent);
            if (c.found) {
                // A scheme from the list is handed out by its own address and made stays null.
                // With new settings, made owns the object and settings merely points at it, so
                // they last no longer than out.
                EXPECT_EQ(out.settings, local);
                EXPECT_EQ(out.made, nullptr);
            } else if (noDefault) {
                EXPECT_EQ(out.settings, nullptr);
            } else {
                ASSERT_NE(out.made, nullptr) << "new default settings";
                EXPECT_EQ(out.settings, out.made.get());
            }
        }
    }
    // The same scheme under a different engine version is another processing.
    Use(0, "Local settings");
    Use(1, "Presvia settings");
    // Both configurations read engine.cfg, so the version is the one thing that tells the two
    // schemes apart here.
    Configure("Local settings", "1", "engine.cfg");
    Configure("Presvia settings", "2", "engine.cfg");
    CCard card(&m_memory, nullptr);
    ASSERT_EQ(card.LoadTemplateText("<FILTER INDEX=\"0\"><FILTER INDEX=\"1\">"), 0);
    CardRipSettings out;
    ASSERT_EQ(GetCardRipSettings(card, &m_set, out, true), 0);
    EXPECT_FALSE(out.consistent);

    CCard missing(&m_memory, nullptr);
    // The set has the indexes 0 to 2, so 9 is out of range. This is an error code, unlike a scheme
    // name that is unknown, which is passed over.
    ASSERT_EQ(missing.LoadTemplateText("<FILTER INDEX=\"0\"><FILTER INDEX=\"9\">"), 0);
    EXPECT_EQ(GetCardRipSettings(missing, &m_set, out, true), -36) << "a coloration the set does not have";
}

TEST(CardPrintSchemesWithoutList, NothingIsChosen)
{
    // The fixture's list must be gone by now, since one living instance would change the result.
    ASSERT_EQ(CStRipSettings::GetInstanceCount(), 0);
    CNewDataController memory;
    NColorations set(kSpaceRGB);
    CCard card(&memory, nullptr);
    ASSERT_EQ(card.LoadTemplateText("<FILTER INDEX=\"4\">"), 0);
    CardRipSettings out;
    // The set is empty, so index 4 names no coloration, yet the result is 0 and not -36: without a
    // list the card's pictures do not matter. No default is made either, although noDefault is
    // false.
    EXPECT_EQ(GetCardRipSettings(card, &set, out, false), 0);
    EXPECT_EQ(out.settings, nullptr);
    EXPECT_TRUE(out.consistent);
}

} // namespace
