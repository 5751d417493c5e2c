// The server-action list: its settings file read into it (flags, appending, failures),
// lookups, copies and the process-wide holder.

#include "plugins/colorations/web/CServerActions.h"
#include "plugins/colorations/web/CStServerActions.h"

#include "libs/utilities/NPath.h"
#include "plugins/colorations/tests/core/CoreTestSupport.h"

#include <gtest/gtest.h>

#include <string>

namespace {

// Checks the list of server actions from its XML file to its lookups. Write and Settings build a
// settings file in the test's folder, ReadServerActions appends its actions to a list, and GetAt
// or FindByName read them back through optional output pointers. The process-wide list is covered
// separately: LoadServerActions fills it from a folder, and it exists while a CStServerActions
// object lives, so a holder has to come first.
class ServerSettingsTest : public colorationstest::FolderTest
{
protected:
    // The default name is the one LoadServerActions looks for in a folder, so a test can write the
    // file and then hand over the folder alone.
    NPath Write(const std::string& text, const std::string& name = kServerSettingsFileName) const
    {
        WriteFile(name, text);
        return NPath(Path(name));
    }
};

std::string Settings(const std::string& actions,
                     const std::string& server = "URL=\"https://colour.test/api\"")
{
    // An unrelated element comes before Server, so the reader has to find Server by its name and
    // not by its place.
    return "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<Host><Other/><Server " + server + ">" + actions +
           "</Server></Host>";
}

// Multiple is judged by its first letter, y in either case, so "yonder" counts as yes and " yes"
// does not. Mode has to be the whole word auto in either case: "automatic" and "auto " leave the
// flag off.
TEST_F(ServerSettingsTest, FlagsFollowTheirValues)
{
    struct Case
    {
        const char* attributes;
        bool multiple, automatic;
    };
    const Case cases[] = {
        {"Multiple=\"yes\" Mode=\"auto\"", true, true},
        {"Multiple=\"Y\" Mode=\"AUTO\"", true, true},
        {"Multiple=\"yonder\" Mode=\"Auto\"", true, true},
        {"Multiple=\"no\" Mode=\"automatic\"", false, false},
        {"Multiple=\"\" Mode=\"\"", false, false},
        {"Multiple=\" yes\" Mode=\"auto \"", false, false},
        {"", false, false},
        {"multiple=\"yes\" mode=\"auto\"", false, false}, // attribute names are exact
    };
    for (const Case& c : cases) {
        CServerActions list;
        ASSERT_EQ(
            ReadServerActions(list, Write(Settings(std::string("<A Name=\"n\" ") + c.attributes + "/>"))), 0);
        // Starting from the opposite of the expected value makes a flag that GetAt failed to write
        // show up as a failure.
        bool multiple = !c.multiple, automatic = !c.automatic;
        ASSERT_TRUE(list.GetAt(0, nullptr, nullptr, nullptr, nullptr, &multiple, &automatic)) << c.attributes;
        EXPECT_EQ(multiple, c.multiple) << c.attributes;
        EXPECT_EQ(automatic, c.automatic) << c.attributes;
    }
}

TEST_F(ServerSettingsTest, ActionsAreReadInOrderAndAppended)
{
    // The action elements have different names and an XML comment stands between them; the count
    // of 2 shows that both elements are taken and the comment isn't.
    const NPath path =
        Write(Settings("<Send Name=\"Enviar ñ\" Action=\"/colorways\" Params=\"?d=[__DOC_Name]\" "
                       "Attach=\"XCM\"/><!-- note --><Page Name=\"Page\" Action=\"https://x.test/p\" "
                       "Attach=\"url\"/>",
                       "url=\"http://127.0.0.1:1/base\""));
    CServerActions list;
    ASSERT_EQ(ReadServerActions(list, path), 0);
    EXPECT_EQ(list.GetServerURL(), "http://127.0.0.1:1/base") << "the URL attribute's name ignores case";
    ASSERT_EQ(list.Count(), 2);
    std::string name, action, params, attach;
    ASSERT_TRUE(list.GetAt(0, &name, &action, &params, &attach, nullptr, nullptr));
    EXPECT_EQ(name, "Enviar ñ");
    EXPECT_EQ(action, "/colorways");
    EXPECT_EQ(params, "?d=[__DOC_Name]");
    EXPECT_EQ(attach, "XCM");
    ASSERT_TRUE(list.GetAt(1, &name, &action, nullptr, &attach, nullptr, nullptr));
    EXPECT_EQ(name, "Page");
    EXPECT_EQ(attach, "url");

    ASSERT_EQ(ReadServerActions(list, path), 0);
    EXPECT_EQ(list.Count(), 4) << "a second read appends";
}

// Status 0 comes back for a file without Server, -36 for a Server without a URL, and -43 where no
// XML can be read. In the failing cases neither the URL nor the actions are taken over, even where
// the text contains them.
TEST_F(ServerSettingsTest, FailuresKeepWhatWasRead)
{
    struct Case
    {
        std::string text;
        int16_t status;
        int32_t count;
        const char* url;
    };
    const Case cases[] = {
        {"<Host><Other/></Host>", 0, 1, "kept"},                            // no "Server": nothing read
        {Settings(""), 0, 1, "https://colour.test/api"},                    // a server without actions
        {Settings("<A Name=\"x\"/>", "Link=\"x\""), -36, 1, "kept"},        // no URL
        {"<Host><Server URL=\"u\"><A Name=\"x\"/></Host>", -43, 1, "kept"}, // not XML
        {"", -43, 1, "kept"},
    };
    for (const Case& c : cases) {
        // A fresh list per case already holds one action, so the expected count of 1 means that
        // nothing was added and nothing lost.
        CServerActions list;
        list.SetServerURL("kept");
        list.Add("first", "", "", "", false, false);
        EXPECT_EQ(ReadServerActions(list, Write(c.text)), c.status) << c.text;
        EXPECT_EQ(list.Count(), c.count) << c.text;
        EXPECT_EQ(list.GetServerURL(), c.url) << c.text;
    }
    CServerActions list;
    EXPECT_EQ(ReadServerActions(list, NPath(m_dir + "/missing.xml")), -43);
    EXPECT_EQ(ReadServerActions(list, NPath(m_dir)), -43) << "a folder is no settings file";
}

TEST_F(ServerSettingsTest, TheProcessWideListLivesWithItsHolders)
{
    // This holds while no CStServerActions object is alive in the process, so a holder left behind
    // by another test would break it.
    EXPECT_EQ(CStServerActions::List(), nullptr);
    LoadServerActions(NPath(m_dir + "/")); // no list: nothing happens
    {
        CStServerActions first;
        CServerActions* list = CStServerActions::List();
        ASSERT_NE(list, nullptr);
        {
            CStServerActions second;
            EXPECT_EQ(CStServerActions::List(), list);
            EXPECT_EQ(CStServerActions::GetInstanceCount(), 2);
        }
        EXPECT_EQ(CStServerActions::List(), list) << "the list stays while a holder lives";

        // The folder has no settings file yet; the same call fills the list further down, once
        // Write has put one there.
        LoadServerActions(NPath(m_dir + "/"));
        EXPECT_EQ(first.GetCount(), 0) << "a missing file is no error and reads nothing";
        EXPECT_TRUE(list->GetServerURL().empty());

        Write(Settings("<A Name=\"a\"/><B Name=\"b\"/>"));
        LoadServerActions(NPath(m_dir + "/"));
        EXPECT_EQ(first.GetCount(), 2);
        EXPECT_EQ(list->GetServerURL(), "https://colour.test/api");
    }
    EXPECT_EQ(CStServerActions::List(), nullptr);
    EXPECT_EQ(CStServerActions::GetInstanceCount(), 0);
}

TEST(ServerActionsList, LookupsAndCopies)
{
    CServerActions list;
    list.SetServerURL("https://s.test");
    list.Add("Send", "/a", "?p", "XCM", true, false);
    list.Add("Open Page", "https://p.test", "", "URL", false, true);
    list.Add("open page", "/second", "", "", false, false);

    std::string action, attach;
    bool multiple = false, automatic = false;
    // Entry 2 differs from entry 1 in case alone, so the lower index has to win.
    EXPECT_EQ(list.FindByName("OPEN PAGE", &action, nullptr, &attach, &multiple, &automatic), 1)
        << "the first of the names equal without regard to case";
    EXPECT_EQ(action, "https://p.test");
    EXPECT_EQ(attach, "URL");
    EXPECT_TRUE(automatic);
    // The whole name has to match; a prefix finds nothing.
    EXPECT_EQ(list.FindByName("Sen", nullptr, nullptr, nullptr, nullptr, nullptr), -1);

    std::string name = "untouched";
    EXPECT_FALSE(list.GetAt(-1, &name, nullptr, nullptr, nullptr, nullptr, nullptr));
    EXPECT_FALSE(list.GetAt(3, &name, nullptr, nullptr, nullptr, nullptr, nullptr));
    EXPECT_EQ(name, "untouched");

    list.Assign(list);
    EXPECT_EQ(list.Count(), 3) << "assigning a list to itself changes nothing";
    EXPECT_TRUE(list.IsEqual(list));

    CServerActions copy;
    // This entry has to vanish, which shows that Assign replaces the contents where reading a file
    // appends.
    copy.Add("old", "", "", "", false, false);
    copy.Assign(list);
    ASSERT_EQ(copy.Count(), 3);
    EXPECT_EQ(copy.GetServerURL(), "https://s.test");
    EXPECT_EQ(copy.FindByName("old", nullptr, nullptr, nullptr, nullptr, nullptr), -1);
    for (int32_t i = 0; i < 3; ++i) {
        std::string a, b;
        bool m1 = false, m2 = false;
        list.GetAt(i, &a, nullptr, nullptr, nullptr, &m1, nullptr);
        copy.GetAt(i, &b, nullptr, nullptr, nullptr, &m2, nullptr);
        EXPECT_EQ(a, b);
        EXPECT_EQ(m1, m2);
    }
    // The list compares action objects, so a copy is another list.
    EXPECT_FALSE(copy.IsEqual(list));

    // The owner is no part of an action's value: Assign leaves two with its own owner, and IsEqual
    // still holds between actions of different owners or of none.
    CServerAction one(&list), two(&copy);
    one.SetName("n");
    one.SetMultiple(true);
    two.Assign(one);
    EXPECT_TRUE(two.IsEqual(one));
    EXPECT_EQ(two.GetOwner(), &copy);
    two.SetAutomatic(true);
    EXPECT_FALSE(two.IsEqual(one));
    const CServerAction three(one, nullptr);
    EXPECT_TRUE(three.IsEqual(one));
    EXPECT_EQ(three.GetType(), 0x53764163u);
    EXPECT_EQ(list.GetType(), 0x5376414Cu);
}

} // namespace
