// Loading a storage folder: the files read by their extension in any letter case (a
// subfolder included), the failed and loaded lists, the location set by code and the
// remote lock applied only to colorations that say they are unlocked.
#include "plugins/colorations/core/NColorationsLoadFromFolder.h"

#include "framework/cms/CRipSettings.h"
#include "framework/cms/CStRipSettingsList.h"
#include "libs/color/NColoration.h"
#include "libs/color/NColorations.h"
#include "libs/color/NProfile.h"
#include "libs/utilities/CLogMessages.h"
#include "plugins/colorations/core/ColorationsLog.h"
#include "plugins/colorations/tests/core/CoreTestSupport.h"

#include <gtest/gtest.h>

#include <stdlib.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <map>
#include <set>

namespace {

namespace fs = std::filesystem;

// Writes a small folder to disk, loads it through NColorationsLoadFromFolder into an NColorations
// set, and checks the set, the loader's lists and the log. The fixture saves three colorations
// with LockEdit "N", "Y" and absent, beside two files with other extensions and two that have a
// coloration extension but cannot be read. A loader writes into the set it was constructed with
// and keeps its own Loaded and Failed lists, so tests that need fresh lists make a new loader. The
// last test also redirects the process-wide log and switches a host setting on and off.
std::string Text(const NColorBaseXML& record, const char* key)
{
    return colorationstest::RecordText(record, key);
}

class LoadFromFolder : public ::testing::Test
{
protected:
    void SetUp() override
    {
        // mkdtemp writes the name it picks over the X characters, so this has to be a writable
        // array. Each test gets a folder of its own.
        char pattern[] = "/tmp/tvrk-load-folder-XXXXXX";
        ASSERT_NE(mkdtemp(pattern), nullptr);
        m_dir = pattern;
        fs::create_directories(m_dir + "/sub");
        Save(m_dir + "/open.xcm", "Abierto", "N");
        Save(m_dir + "/sub/Locked.XcM", "Cerrado", "Y");
        Save(m_dir + "/plain.XCM", "Sin marca", nullptr);
        std::ofstream(m_dir + "/notes.txt") << "not a coloration";
        std::ofstream(m_dir + "/sub/readme.xml") << "<Rodovarerov/>";
        // The text stops inside a tag, so the extension is accepted but the parse fails.
        std::ofstream(m_dir + "/cut.xcm") << "<Rodovarerov><Coloration Name=\"x\"";
        std::ofstream(m_dir + "/old.XCL") << "not binary colorations";
    }
    void TearDown() override
    {
        // With an error code, remove_all reports a failed deletion without throwing out of
        // TearDown.
        std::error_code ec;
        fs::remove_all(m_dir, ec);
    }
    static void Save(const std::string& path, const char* name, const char* lockEdit)
    {
        NColorations set;
        auto* coloration = new NColoration(0, nullptr);
        coloration->SetString("Name", NString(name));
        // A null lockEdit leaves the entry out altogether, which the lock test must tell apart
        // from "N".
        if (lockEdit)
            coloration->SetCString("LockEdit", lockEdit);
        set.AddColoration(coloration, false);
        ASSERT_EQ(set.SaveFile(NPath(path), NColorations::kSaveAll, 0), 0);
    }
    std::string m_dir;
};

TEST_F(LoadFromFolder, ReadsByExtensionAndListsTheFiles)
{
    NColorations target;
    NColorationsLoadFromFolder loader(target, 1, false, "");
    loader.Load(m_dir);
    // Sets here, and sorted lists below, keep the test independent of the order in which the
    // folder's files are met.
    std::set<std::string> names, paths;
    for (size_t i = 0; i < target.GetColorationCount(); ++i) {
        NColoration& c = *target.GetColorationAt(int32_t(i));
        names.insert(Text(c, "Name"));
        paths.insert(c.GetPath().GetStdString());
        EXPECT_EQ(Text(c, "Location"), "Local");
    }
    EXPECT_EQ(names, (std::set<std::string>{"Abierto", "Cerrado", "Sin marca"}));
    EXPECT_EQ(paths,
              (std::set<std::string>{m_dir + "/open.xcm", m_dir + "/sub/Locked.XcM", m_dir + "/plain.XCM"}));
    std::vector<std::string> loaded = loader.Loaded(), failed = loader.Failed();
    std::sort(loaded.begin(), loaded.end());
    std::sort(failed.begin(), failed.end());
    EXPECT_EQ(loaded, (std::vector<std::string>{m_dir + "/open.xcm", m_dir + "/plain.XCM",
                                                m_dir + "/sub/Locked.XcM"}));
    // notes.txt and sub/readme.xml are in neither list: a file with another extension is passed
    // over, not counted as failed.
    EXPECT_EQ(failed, (std::vector<std::string>{m_dir + "/cut.xcm", m_dir + "/old.XCL"}));
}

TEST_F(LoadFromFolder, TheRemoteLockAndTheLocationCodes)
{
    NColorations target;
    // Code 2 stands for the remote location, true turns the lock on, and the last argument is the
    // password given to the colorations it locks.
    NColorationsLoadFromFolder loader(target, 2, true, "RuTe");
    loader.Load(m_dir);
    for (size_t i = 0; i < target.GetColorationCount(); ++i) {
        NColoration& c = *target.GetColorationAt(int32_t(i));
        const std::string name = Text(c, "Name");
        SCOPED_TRACE(name);
        EXPECT_EQ(Text(c, "Location"), "Remote");
        if (name == "Abierto") {
            EXPECT_EQ(Text(c, "LockEdit"), "Y") << "unlocked ones are locked";
            EXPECT_EQ(Text(c, "Password"), "RuTe");
        } else if (name == "Sin marca") {
            // Asks for the entry itself, since the loader must not add one where the file had
            // none.
            EXPECT_FALSE(c.HasOwnKey("LockEdit")) << "no LockEdit entry: left unlocked";
        } else {
            EXPECT_EQ(Text(c, "LockEdit"), "Y");
            EXPECT_NE(Text(c, "Password"), "RuTe") << "an already locked one keeps its own";
        }
    }
    const struct
    {
        int32_t code;
        const char* location;
    } codes[] = {{0, "Embeded"}, {1, "Local"}, {2, "Remote"}};
    for (const auto& c : codes) {
        NColorations set;
        // The loader is a temporary that is gone after this statement, while the colorations stay
        // in the set. The subfolder holds a single coloration file, hence the count of 1.
        NColorationsLoadFromFolder(set, c.code, false, "").Load(m_dir + "/sub");
        ASSERT_EQ(set.GetColorationCount(), 1u);
        EXPECT_EQ(Text(*set.GetColorationAt(0), "Location"), c.location);
    }
    NColorations none;
    NColorationsLoadFromFolder empty(none, 1, false, "");
    // An empty path and a folder that does not exist add nothing, and neither is listed as a
    // failure.
    empty.Load("");
    empty.Load(m_dir + "/missing");
    EXPECT_EQ(none.GetColorationCount(), 0u);
    EXPECT_TRUE(empty.Failed().empty());
}

std::string ProfileName(NColoration& coloration)
{
    NString name;
    coloration.GetProfile().GetProfileName(name);
    return name.GetUtf8();
}

TEST_F(LoadFromFolder, ProfilesWithoutNameOrAliasTakeTheFilesWorkingProfile)
{
    // The only working profile is for RGB, so just the first coloration may take it. The second
    // has a name, the third an alias, and the fourth belongs to another space.
    const std::string text = R"xml(<?xml version="1.0" encoding="UTF-8"?>
<Rodovarerov>
  <WorkingProfiles><Profile Space="RGB" ProfileName="Generic RGB Profile"/></WorkingProfiles>
  <Coloration Name="Sin perfil"><ProfileInfo Space="RGB"/></Coloration>
  <Coloration Name="Con nombre"><ProfileInfo Space="RGB" ProfileName="sRGB IEC61966-2.1"/></Coloration>
  <Coloration Name="Con alias"><ProfileInfo Space="RGB" Alias="@sRGB"/></Coloration>
  <Coloration Name="Lab sin perfil"><ProfileInfo Space="LAB"/></Coloration>
</Rodovarerov>
)xml";
    // A folder's files are completed as they load; a set that came another way (the web
    // service's reply) is completed from its own working profiles.
    NColorations fromFolder;
    // A subfolder of its own, so that the load meets this file and none of the fixture's.
    fs::create_directories(m_dir + "/profiles");
    std::ofstream(m_dir + "/profiles/perfiles.XCM") << text;
    NColorationsLoadFromFolder loader(fromFolder, 1, false, "");
    loader.Load(m_dir + "/profiles");
    NColorations fromReply;
    ASSERT_EQ(fromReply.LoadBuffer(text.data(), uint32_t(text.size()), -1, nullptr, nullptr, 0), 0);
    // Comes after LoadBuffer because it works on the colorations and working profiles already in
    // the set. The folder loader needs no such call.
    CompleteColorationProfiles(fromReply);
    for (NColorations* target : {&fromFolder, &fromReply}) {
        SCOPED_TRACE(target == &fromFolder ? "folder" : "reply");
        ASSERT_EQ(target->GetColorationCount(), 4u);
        // Looked up by name, so the checks do not depend on the order of loading.
        std::map<std::string, NColoration*> byName;
        for (size_t i = 0; i < target->GetColorationCount(); ++i)
            byName[Text(*target->GetColorationAt(int32_t(i)), "Name")] = target->GetColorationAt(int32_t(i));
        EXPECT_EQ(ProfileName(*byName["Sin perfil"]), "Generic RGB Profile")
            << "the working profile of its space";
        EXPECT_EQ(ProfileName(*byName["Con nombre"]), "sRGB IEC61966-2.1");
        EXPECT_EQ(Text(byName["Con alias"]->GetProfile(), "Alias"), "@sRGB") << "an alias is a profile";
        EXPECT_NE(ProfileName(*byName["Lab sin perfil"]), "Generic RGB Profile") << "another space";
    }
}

using colorationstest::KeptLog;

TEST_F(LoadFromFolder, EachFileReadIsLoggedOnlyWithTheColorationsFilesLog)
{
    KeptLog log;
    CLogMessages* previous = CurrentLogMessages();
    // CurrentLogMessages gives a reference, so assigning through it redirects the log; the old
    // pointer is kept to be put back.
    CurrentLogMessages() = &log;
    // Declared outside the block because the loader whose list it copies is destroyed at the
    // block's end.
    std::vector<std::string> failed;
    {
        NColorations set;
        NColorationsLoadFromFolder(set, 1, false, "").Load(m_dir);
        // The whole folder was loaded, unreadable files included, and still nothing was written.
        EXPECT_TRUE(log.lines.empty()) << "no host settings: no log";
        CStRipSettingsList list;
        fs::create_directories(m_dir + "/schemes");
        ASSERT_EQ(LoadLocalHostSettings(NString(m_dir + "/schemes/"), true), 0);
        // The schemes folder is new and empty, yet there must be at least one host setting, since
        // the option is set on number 0.
        ASSERT_GE(GetHostSettingsCount(), 1);
        GetHostSetting(0)->SetOption(CRipSettings::kLogColoFiles, true);
        NColorationsLoadFromFolder loader(set, 1, false, "");
        loader.Load(m_dir + "/sub"); // a coloration file and a text file
        // Reads one file directly, outside the folder just loaded; its failure goes into the same
        // loader's list.
        loader.ReadFile(m_dir + "/cut.xcm");
        failed = loader.Failed();
        // Switched off again so that the option does not stay on after this test.
        GetHostSetting(0)->SetOption(CRipSettings::kLogColoFiles, false);
    }
    CurrentLogMessages() = previous;
    EXPECT_EQ(failed, (std::vector<std::string>{m_dir + "/cut.xcm"}));
    // Two files were read, so there are two lines in reading order: the good one with its count,
    // the cut one with an error. The text file in the subfolder leaves no line.
    ASSERT_EQ(log.lines.size(), 2u);
    EXPECT_NE(log.lines[0].find(" Load:" + m_dir + "/sub/Locked.XcM Count:1"), std::string::npos)
        << log.lines[0];
    EXPECT_NE(log.lines[1].find(" Load:" + m_dir + "/cut.xcm Error:"), std::string::npos) << log.lines[1];
}

} // namespace
