// Start-up pieces: the interface language from the family preferences file, the
// assertion log and the plug-in's dialog resource.
#include "framework/host/AutomationWXPlugin.h"
#include "framework/host/docport/HostSuites.h"
#include "framework/host/tests/FakeHost.h"
#include "libs/utilities/StatusCheck.h"

#include <gtest/gtest.h>
#include <wx/intl.h>
#include <wx/xrc/xmlres.h>

#include <dlfcn.h>

#include <cctype>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>

namespace fs = std::filesystem;
using shelltest::Fake;
using shelltest::kFakeBasic;

namespace {

std::string Read(const fs::path& p)
{
    // Binary mode keeps the bytes as stored, which the size and text comparisons rely on. A file
    // that cannot be opened reads as an empty string.
    std::ifstream in(p, std::ios::binary);
    std::ostringstream s;
    s << in.rdbuf();
    return s.str();
}

fs::path Preferences()
{
    // Asking ConfigHome for the folder also makes sure that it exists and that XDG_CONFIG_HOME
    // points to it.
    return fs::path(shelltest::ConfigHome()) / "com.Tavorin.Corvana.xml";
}

} // namespace

TEST(ShellStartup, InterfaceLanguageFromTheFamilyPreferences)
{
    // The first checks need a missing file, since a stored language would win over the one passed
    // in.
    fs::remove(Preferences());
    for (int32_t system : {0, 1}) {
        EXPECT_EQ(AutomationWXPlugin::LoadInterfaceLanguage(system), system);
        EXPECT_FALSE(fs::exists(Preferences())) << "language " << system << " writes nothing";
    }
    // The system language is stored as the family's number, never as the toolkit's.
    EXPECT_EQ(AutomationWXPlugin::LoadInterfaceLanguage(wxLANGUAGE_FRENCH), wxLANGUAGE_FRENCH);
    ASSERT_TRUE(fs::exists(Preferences())) << "a language worth keeping is stored";
    EXPECT_NE(Read(Preferences()).find("<Languaje>80</Languaje>"), std::string::npos) << Read(Preferences());
    EXPECT_EQ(AutomationWXPlugin::LoadInterfaceLanguage(wxLANGUAGE_GERMAN), wxLANGUAGE_FRENCH)
        << "the stored language wins";

    // Files of the family holding its numbers, and one holding a number of no language.
    const struct
    {
        // An empty text leaves the language element out, so the file exists but names no language.
        const char* stored;
        const char* code; // the toolkit language's canonical name starts with it; "" the system's
    } files[] = {{"44", "ca"}, {"180", "es"}, {"60", "en_US"}, {"153", "pt_BR"}, {"276", ""}, {"", ""}};
    for (const auto& f : files) {
        {
            // The enclosing block closes the stream, so the text is on disk before the language is
            // read back.
            std::ofstream out(Preferences(), std::ios::binary | std::ios::trunc);
            out << "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<Content><General><Units>3</Units>"
                << (*f.stored ? std::string("<Languaje>") + f.stored + "</Languaje>" : std::string())
                << "</General></Content>\n";
        }
        // No row stores a number for Italian, so getting Italian back shows that the system
        // language was used: "276" and the missing element do this, while "44" gives Catalan.
        const int32_t language = AutomationWXPlugin::LoadInterfaceLanguage(wxLANGUAGE_ITALIAN);
        if (!*f.code) {
            EXPECT_EQ(language, wxLANGUAGE_ITALIAN) << f.stored;
        } else {
            const wxLanguageInfo* info = wxLocale::GetLanguageInfo(language);
            ASSERT_NE(info, nullptr) << f.stored;
            // rfind from position 0 is a test for a prefix, so "es" accepts any Spanish variant
            // while "pt_BR" asks for the Brazilian one.
            EXPECT_EQ(info->CanonicalName.utf8_string().rfind(f.code, 0), 0u)
                << f.stored << " " << info->CanonicalName;
        }
        EXPECT_EQ(Read(Preferences()).find("Languaje>" + std::to_string(wxLANGUAGE_ITALIAN)),
                  std::string::npos)
            << "an existing file gets no toolkit number";
    }
    fs::remove(Preferences());

    // Each stored range's first number comes back from its toolkit language.
    for (int32_t stored : {44, 58, 59, 60, 80, 89, 110, 152, 153, 178})
        EXPECT_EQ(AutomationWXPlugin::WxLanguageToStored(AutomationWXPlugin::StoredLanguageToWx(stored)),
                  stored);
    // Several toolkit languages can share one stored number: Mexican Spanish gives 178, the first
    // of its range. A language without a number of its own, such as Japanese, gives 0.
    EXPECT_EQ(AutomationWXPlugin::WxLanguageToStored(wxLANGUAGE_SPANISH_MEXICAN), 178);
    EXPECT_EQ(AutomationWXPlugin::WxLanguageToStored(wxLANGUAGE_JAPANESE), 0);
}

TEST(ShellStartup, AssertionRecordsAndTheLogsLimit)
{
    const fs::path log = fs::path(shelltest::ConfigHome()) / "assert.log";
    // Records are appended, so a log left from before would put other text in front of the one
    // compared here.
    fs::remove(log);
    AutomationWXPlugin::AppendAssertionRecord(log.string(), "a.cpp", 12, "F()", "x > 0", "Grün");
    const std::string record = Read(log);
    // The local time as "dddd-dd-ddTdd:dd:dd" (d a digit), then the fields.
    const std::string shape = "dddd-dd-ddTdd:dd:dd\n";
    // Stops the test here if the record is too short, because the loop below reads it at each
    // position of the shape.
    ASSERT_GT(record.size(), shape.size());
    for (size_t i = 0; i < shape.size(); ++i)
        EXPECT_TRUE(shape[i] == 'd' ? std::isdigit(static_cast<unsigned char>(record[i])) != 0
                                    : record[i] == shape[i])
            << record;
    // The time takes 19 characters and its line break one more, so the fields start at position
    // 20.
    EXPECT_EQ(record.substr(20),
              "File: a.cpp\nLine: 12\nFunc: F()\nCond: x > 0\nMsg: Grün\n---------------\n");

    struct Case
    {
        uintmax_t size;
        bool restarted;
    };
    // The limit is tested on the size before the write: at exactly 1048576 bytes the record is
    // still appended, and one byte more starts the log afresh with just the new record. Each
    // record has the same length, as the time has a fixed width.
    for (const Case c : {Case{1048576, false}, Case{1048577, true}}) {
        // Grows or cuts the file to the wanted size, so no megabyte of real records is needed.
        fs::resize_file(log, c.size);
        AutomationWXPlugin::AppendAssertionRecord(log.string(), "a.cpp", 12, "F()", "x > 0", "Grün");
        EXPECT_EQ(fs::file_size(log), c.restarted ? record.size() : c.size + record.size()) << c.size;
    }
    // The folder does not exist, so the log cannot be opened; the call has to return without
    // raising an error.
    AutomationWXPlugin::AppendAssertionRecord(
        (fs::path(shelltest::ConfigHome()) / "no/such/folder.log").string(), "a.cpp", 1, "", "", "");
    fs::remove(log);
}

TEST(ShellStartup, DialogResourceOfTheModule)
{
    const std::string module = std::string(SHELL_PLUGIN_FOLDER) + "/ShellTestA.8li";
    // The resource is looked up in a module that the process has loaded, so the test loads it
    // itself; a path that is not loaded gives -2 further down.
    void* handle = dlopen(module.c_str(), RTLD_NOW | RTLD_LOCAL);
    ASSERT_NE(handle, nullptr) << dlerror();
    Fake() = shelltest::FakeHost();
    Fake().path = module;
    sSPBasic = &kFakeBasic;
    // Kept so that it can be put back after CallOnInit and again once the plug-in object is gone.
    wxAppConsole* app = wxApp::GetInstance();
    {
        AutomationWXPlugin plugin(nullptr);
        plugin.CallOnInit(); // the memory file system
        wxApp::SetInstance(app);
        EXPECT_EQ(plugin.LoadXrcResource("ShellTestUI", "xrc", 16000), 0)
            << "types are found without regard to case";
        EXPECT_EQ(plugin.DialogResourcePath(), "memory:ShellTestUI.xrc");
        EXPECT_EQ(plugin.LoadXrcResource("ShellTestUI", "xrc", 16000), 0) << "loading again replaces it";
        // A failed load also forgets the earlier success, which is why the path reads empty
        // afterwards.
        EXPECT_EQ(plugin.LoadXrcResource("ShellTestUI", "xrc", 16001), -2);
        EXPECT_EQ(plugin.DialogResourcePath(), "");
        EXPECT_EQ(plugin.LoadXrcResource("ShellTestUI", "PNG", 16000), -2);

        // The host's -43 comes through as it is and can be told apart from the -2 for a resource
        // that was not found.
        Fake().pathError = -43;
        EXPECT_EQ(plugin.LoadXrcResource("ShellTestUI", "xrc", 16000), -43)
            << "the host's answer is returned";
        Fake().pathError = 0;
        Fake().path = "/no/such/module.8li";
        EXPECT_EQ(plugin.LoadXrcResource("ShellTestUI", "xrc", 16000), -2) << "a module that is not loaded";
        // Released while there is still a basic suite to release through; after that the next load
        // has to acquire its suite again and raises the error.
        ReleaseShellSuites();
        sSPBasic = nullptr;
        EXPECT_THROW(plugin.LoadXrcResource("ShellTestUI", "xrc", 16000), tvrk::HostStatusError)
            << "no basic suite: 'Parm'";
    }
    wxApp::SetInstance(app);
    sSPBasic = &kFakeBasic;
    // Comes last, after the block has destroyed the plug-in object that loaded its dialogs from
    // this module.
    dlclose(handle);
}
