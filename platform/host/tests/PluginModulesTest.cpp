// Plug-in modules in the host: probe modules built like real plug-ins, loaded from the
// plug-in folder, played directly and inside each other.

#include "platform/host/tests/HostTestSupport.h"
#include "platform/host/tests/TestDocuments.h"

#include "platform/host/modules/PluginHost.h"

#include <dlfcn.h>

#include <atomic>
#include <filesystem>
#include <fstream>
#include <thread>

namespace tvrk::host::test {
namespace {

using namespace desc;

const std::string kFolder = TVRK_PLUGIN_FOLDER;

// Looks up an exported function in a module the host has already loaded. The answer is null when
// the module is not resident or lacks the name. The cast is unchecked, so F has to match the type
// of the exported function exactly.
template <class F> F ModuleFunction(const std::string& file, const char* name)
{
    // RTLD_NOLOAD yields a handle just for a module already in the process, so the function found
    // here reads the same globals that the host's calls change. The handle is not closed: the
    // reference it takes keeps the module mapped, which lets a test read the probe's log after
    // UnloadAll.
    void* h = dlopen((kFolder + "/" + file).c_str(), RTLD_NOW | RTLD_NOLOAD);
    return h ? reinterpret_cast<F>(dlsym(h, name)) : nullptr;
}

// The probe's own log of the calls it received, as text with a semicolon after each. It lives in
// the module and grows over the life of the process, so tests remember its length and look at what
// follows.
std::string ProbeCalls()
{
    auto f = ModuleFunction<const char* (*)()>("TvrkProbe.8li", "TvrkProbeCalls");
    return f ? f() : std::string("(not loaded)");
}

// The listener module's running count of events heard, or -1 when it is not loaded. Tests compare
// two readings, since earlier tests in the process may have raised it.
int ListenerEvents()
{
    auto f = ModuleFunction<int (*)()>("TvrkProbeListener.8li", "TvrkProbeListenerEvents");
    return f ? f() : -1;
}

class PluginModules : public HostFixture
{
protected:
    void SetUp() override
    {
        // A fatal failure in SetUp keeps the test body from running, so no test goes on without
        // the probe, its helper and the listener. The bound is a minimum because the folder may
        // hold other built plug-ins.
        ASSERT_GE(host.LoadPluginFolder(kFolder), 3u);
        for (const auto& m : host.PluginMessages())
            ADD_FAILURE() << m;
        // The document added here is what the helper reads as its target until a test adds another
        // one.
        docId = host.AddDocument(std::make_unique<Document>(MakeRichDocument(8)));
    }
    DescriptorEventID Event(const char* unique) { return host.Strings().ToId(unique); }
    int32_t docId = 0;
};

TEST_F(PluginModules, AutomationCallsInOrderWithItsGlobalsKept)
{
    // Taken before the first play, so the comparison below sees the calls of this test alone.
    const size_t before = ProbeCalls().size();
    std::unique_ptr<psapi::ActionDescriptor> r1, r2;
    psapi::ActionDescriptor d;
    PutText(d, FourCC("Note"), "hello");
    // The first play asks for dialogs and the second for silence, which lets the returned play
    // option be told from a constant.
    ASSERT_EQ(host.Play(Event("Tvrk Probe"), &d, psapi::kDialogDisplay, &r1), 0) << host.LastError();
    ASSERT_EQ(host.Play(Event("Tvrk Probe"), nullptr, psapi::kDialogSilent, &r2), 0);
    ASSERT_TRUE(r1 && r2);
    EXPECT_EQ(GetInt(*r1, FourCC("Cnt ")), 1);
    EXPECT_EQ(GetInt(*r1, FourCC("Play")), 1) << "the play option reaches the plug-in as given";
    EXPECT_EQ(GetInt(*r2, FourCC("Cnt ")), 2) << "the globals slot kept the plug-in's state";
    // One Reload for two plays: the second play finds the module still active and goes straight to
    // Do It.
    EXPECT_EQ(ProbeCalls().substr(before), "Reload;Do It;Do It;");
    // The module's event is found by its code too, when no other module declares it.
    ASSERT_EQ(host.Play(FourCC("Prob"), nullptr, psapi::kDialogSilent, nullptr), 0);
    // An unknown caller answers '!MSG'.
    auto entry = ModuleFunction<AutoPluginMainProc>("TvrkProbe.8li", "AutoPluginMain");
    ASSERT_TRUE(entry);
    // The entry point is called directly, past the host, with a zeroed message. The caller name
    // alone must make the plug-in refuse it.
    PSActionsPlugInMessage m{};
    EXPECT_EQ(entry("SP Bogus", "Nothing", &m), psapi::kErrBadMessage);
}

TEST_F(PluginModules, UnloadAtTheEnd)
{
    const size_t before = ProbeCalls().size();
    ASSERT_EQ(host.Play(Event("Tvrk Probe"), nullptr, psapi::kDialogSilent, nullptr), 0);
    // Unloading by hand makes the final call observable while the host still exists. The log must
    // end with exactly one Unload after the work.
    host.Modules().UnloadAll();
    EXPECT_EQ(ProbeCalls().substr(before), "Reload;Do It;Unload;");
}

// Drives one filter through three commands: Info reports what it sees of the document, Writ
// changes a sample, and None returns without an answer. The same result pointer is reused, so each
// play replaces the previous descriptor.
TEST_F(PluginModules, FilterAnswersLikeAHelper)
{
    psapi::ActionDescriptor info;
    // The command travels as an enumerated value under 'Cmd ', and the filter's reply comes back
    // under 'Rslt'.
    PutEnum(info, FourCC("Cmd "), FourCC("TCmd"), FourCC("Info"));
    std::unique_ptr<psapi::ActionDescriptor> r;
    ASSERT_EQ(host.Play(Event("TvrkProbeHelper_UniqueString"), &info, psapi::kDialogSilent, &r), 0)
        << host.LastError();
    ASSERT_TRUE(r);
    EXPECT_EQ(GetEnum(*r, FourCC("Rslt")), FourCC("OK  "));
    EXPECT_EQ(GetInt(*r, FourCC("Mode")), psapi::kImageModeRGB);
    EXPECT_EQ(GetInt(*r, FourCC("Dpth")), 8);
    // The target is the locked layer: three colour planes, transparency, no mask.
    EXPECT_EQ(GetInt(*r, FourCC("CCmp")), 3);
    EXPECT_EQ(GetInt(*r, FourCC("CTrn")), 1);
    EXPECT_EQ(GetInt(*r, FourCC("CMsk")), 0);
    EXPECT_EQ(GetInt(*r, FourCC("CMrg")), 3);
    EXPECT_EQ(GetInt(*r, FourCC("CAlp")), 2);
    EXPECT_EQ(GetInt(*r, FourCC("CSel")), 0);
    EXPECT_EQ(GetText(*r, FourCC("ChnN")), "Alpha mask");
    // The expected size is read from the document itself, so the check holds whatever profile the
    // rich document carries.
    EXPECT_EQ(GetInt(*r, FourCC("ICC ")), int32_t(Target().IccProfile().size()));
    EXPECT_EQ(GetInt(*r, FourCC("vers")), 0x00040000);

    // On a flat document the target channels are the document's: a write lands there.
    host.NewDocument(Document::kRGB, 4, 3, 8, 72.0, "flat");
    psapi::ActionDescriptor write;
    PutEnum(write, FourCC("Cmd "), FourCC("TCmd"), FourCC("Writ"));
    // 77 differs from what a host that ignored the write would be expected to leave, and it is
    // read back below from the first channel at 0, 0.
    PutInt(write, FourCC("Valu"), 77);
    ASSERT_EQ(host.Play(Event("TvrkProbeHelper_UniqueString"), &write, psapi::kDialogSilent, &r), 0);
    EXPECT_EQ(GetEnum(*r, FourCC("Rslt")), FourCC("OK  "));
    EXPECT_EQ(Target().Channels()[0].plane.Get(0, 0), 77u);
    EXPECT_TRUE(Target().IsDirty());

    // A filter that leaves no answer yields a result without 'Rslt'.
    psapi::ActionDescriptor none;
    PutEnum(none, FourCC("Cmd "), FourCC("TCmd"), FourCC("None"));
    ASSERT_EQ(host.Play(Event("TvrkProbeHelper_UniqueString"), &none, psapi::kDialogSilent, &r), 0);
    // Both a null result and a descriptor lacking the key are accepted. The play itself must still
    // have succeeded.
    EXPECT_FALSE(r && r->HasKey(FourCC("Rslt")));
}

// The probe plays the helper from inside its own event and hands it addresses of its variables.
// The values the helper wrote there come back through the probe's result.
TEST_F(PluginModules, NestedPlayReachesTheCallersMemory)
{
    const int eventsBefore = ListenerEvents();
    psapi::ActionDescriptor d;
    // 'Nest' carries the unique string of the event the probe is to play in turn.
    PutText(d, FourCC("Nest"), "TvrkProbeHelper_UniqueString");
    std::unique_ptr<psapi::ActionDescriptor> r;
    ASSERT_EQ(host.Play(Event("Tvrk Probe"), &d, psapi::kDialogSilent, &r), 0) << host.LastError();
    ASSERT_TRUE(r);
    // The outer play can succeed while the inner one fails, so the inner error code is reported
    // separately and checked first.
    EXPECT_EQ(GetInt(*r, FourCC("NErr")), 0);
    EXPECT_EQ(GetEnum(*r, FourCC("Rslt")), FourCC("OK  "));
    int64_t value = 0, count = 0;
    ASSERT_TRUE(r->Find(FourCC("Valu")) && r->Find(FourCC("Cont")));
    value = r->Find(FourCC("Valu"))->integer;
    count = r->Find(FourCC("Cont"))->integer;
    EXPECT_EQ(value, 42) << "the helper wrote through the address in a double";
    EXPECT_EQ(count, -7) << "the count is a 64-bit variable";
    // Two notifications: one for the nested play and one for the outer play.
    EXPECT_EQ(ListenerEvents() - eventsBefore, 2) << "notifiers run after the nested play too";
}

// A direct play of an unknown event fails and still fills the result with a message. When the
// probe makes the same play, the outer call returns 0 and the failure shows in 'NErr'.
TEST_F(PluginModules, AMissingHelperNamesItsUniqueString)
{
    std::unique_ptr<psapi::ActionDescriptor> r;
    EXPECT_NE(host.Play(Event("TvrkNoSuchHelper_UniqueString"), nullptr, psapi::kDialogSilent, &r), 0);
    ASSERT_TRUE(r);
    EXPECT_NE(GetText(*r, FourCC("Msge")).find("TvrkNoSuchHelper_UniqueString"), std::string::npos);
    psapi::ActionDescriptor d;
    PutText(d, FourCC("Nest"), "TvrkNoSuchHelper_UniqueString");
    ASSERT_EQ(host.Play(Event("Tvrk Probe"), &d, psapi::kDialogSilent, &r), 0);
    EXPECT_NE(GetInt(*r, FourCC("NErr")), 0);
}

TEST_F(PluginModules, PersistentListenerHearsEveryEvent)
{
    const int before = ListenerEvents();
    psapi::ActionDescriptor d;
    PutInt(d, FourCC("Dpth"), 16);
    ASSERT_EQ(host.Play(FourCC("CnvM"), &d, psapi::kDialogSilent, nullptr), 0);
    EXPECT_EQ(ListenerEvents() - before, 1);
    // The probe listener, and any persistent listener of the built plug-ins (the
    // automatic repeat monitor listens from its start-up).
    ASSERT_GE(host.NotifierCount(), 1u);
    // The expected number is taken from the host, because the count of listeners depends on which
    // plug-ins were built.
    EXPECT_EQ(host.EventLog().back().notified, int(host.NotifierCount()))
        << "the log counts the notifications";
    host.Modules().UnloadAll();
    EXPECT_EQ(host.NotifierCount(), 0u) << "Shutdown removed the notifier";
}

TEST_F(PluginModules, RecordedParametersNeverReachHelpersOrCarryAddresses)
{
    psapi::ActionDescriptor fromText;
    PutEnum(fromText, FourCC("Cmd "), FourCC("TCmd"), FourCC("Info"));
    // Marks the descriptor as coming from recorded text. It holds no address here, so the refusal
    // rests on the event being a helper's.
    fromText.SetFromText(true);
    std::unique_ptr<psapi::ActionDescriptor> r;
    EXPECT_EQ(host.Play(Event("TvrkProbeHelper_UniqueString"), &fromText, psapi::kDialogSilent, &r),
              psapi::kPSParamErr);
    // Here the event itself may be played from text, but a pointer key sits one level down. The
    // mark is set on the outer descriptor alone, so the check has to descend into nested objects,
    // and it refuses the key even with the value 0.
    psapi::ActionDescriptor nested, inner;
    PutFloat(inner, FourCC("Pntr"), 0.0);
    PutObject(nested, FourCC("Sub "), FourCC("Objc"), inner);
    nested.SetFromText(true);
    EXPECT_EQ(host.Play(Event("Tvrk Probe"), &nested, psapi::kDialogSilent, &r), psapi::kPSParamErr);
}

TEST_F(PluginModules, BrokenModulesAreReportedAndSkipped)
{
    // The number of loaded modules must be the same after all three failed loads.
    const size_t before = host.Modules().Modules().size();
    EXPECT_FALSE(host.Modules().LoadModule(TVRK_BROKEN_PLUGIN));
    ASSERT_FALSE(host.PluginMessages().empty());
    EXPECT_NE(host.PluginMessages().back().find(TVRK_BROKEN_PLUGIN), std::string::npos);

    // A path of 300 bytes cannot be described by the plug-ins' file specification.
    TempDir dir;
    std::string folder = dir.Dir();
    // The file name with its slash takes 14 bytes, so folders of 41 bytes are added until the
    // folder has at least 286. Each part stays short enough for the file system; it is the sum
    // that reaches 300.
    while (folder.size() < 300 - std::string("/TvrkProbe.8li").size())
        folder += "/" + std::string(40, 'd');
    std::filesystem::create_directories(folder);
    const std::string longPath = folder + "/TvrkProbe.8li";
    ASSERT_GE(longPath.size(), 300u);
    // This is a copy of a working module, which leaves the path length as the reason for the
    // refusal.
    std::filesystem::copy_file(kFolder + "/TvrkProbe.8li", longPath);
    EXPECT_FALSE(host.Modules().LoadModule(longPath));
    EXPECT_NE(host.PluginMessages().back().find("300"), std::string::npos);

    const std::string missing = dir.Path("Missing.8li");
    // The temporary stream closes at the end of the statement, so the text is on disk before the
    // load is tried.
    std::ofstream(missing) << "not a module";
    EXPECT_FALSE(host.Modules().LoadModule(missing));
    EXPECT_EQ(host.Modules().Modules().size(), before);
    // The others stay usable.
    EXPECT_EQ(host.Play(Event("Tvrk Probe"), nullptr, psapi::kDialogSilent, nullptr), 0);
}

TEST_F(PluginModules, AFolderWithALinkCycleIsScannedOnce)
{
    TempDir dir;
    std::filesystem::create_directories(dir.Path("a/b.pkg"));
    // The link points back to the top folder, so a scan that followed it without remembering
    // visited folders would meet a/Copy.8li again and again.
    std::filesystem::create_directory_symlink(dir.Dir(), dir.Path("a/loop"));
    std::filesystem::copy_file(kFolder + "/TvrkProbe.8li", dir.Path("a/b.pkg/Hidden.8li"));
    std::filesystem::copy_file(kFolder + "/TvrkProbe.8li", dir.Path("a/Copy.8li"));
    const size_t added = host.LoadPluginFolder(dir.Dir());
    EXPECT_EQ(added, 1u) << "the copy once; nothing inside .pkg; the link cycle ends";
}

// Folders that another process removes while the scan runs (as tests sharing a build
// tree do with their output folders) are skipped alone: the modules of the folder still
// load, in the top folder and below, and nothing is reported.
TEST_F(PluginModules, FoldersRemovedDuringTheScanSkipOnlyThemselves)
{
    // Whether a removal meets the scan depends on timing, so several rounds raise the chance of an
    // overlap.
    for (int round = 0; round < 8; ++round) {
        SCOPED_TRACE(round);
        TempDir dir;
        std::filesystem::create_directories(dir.Path("z"));
        std::filesystem::copy_file(kFolder + "/TvrkProbe.8li", dir.Path("Copy.8li"));
        std::filesystem::copy_file(kFolder + "/TvrkProbe.8li", dir.Path("z/Deeper.8li"));
        // 200 trees, each three folders deep and without modules, give the scan something to lose
        // while it walks.
        for (int i = 0; i < 200; ++i)
            std::filesystem::create_directories(dir.Path("d" + std::to_string(i) + "/a/b"));
        std::atomic<bool> go{false};
        // The thread waits for the flag, so that its start-up time does not delay the removals
        // past the scan.
        std::thread remover([&] {
            while (!go.load())
                std::this_thread::yield();
            for (int i = 0; i < 200; ++i) {
                // The overload with an error code does not throw for file system errors; an
                // exception leaving the thread would end the process.
                std::error_code ignored;
                std::filesystem::remove_all(dir.Path("d" + std::to_string(i)), ignored);
            }
        });
        const size_t messages = host.PluginMessages().size();
        go = true;
        const size_t added = host.LoadPluginFolder(dir.Dir());
        // Joined before the temporary folder goes out of scope, since the thread uses it by
        // reference.
        remover.join();
        // Copy.8li at the top and z/Deeper.8li below it.
        EXPECT_EQ(added, 2u);
        EXPECT_EQ(host.PluginMessages().size(), messages) << host.PluginMessages().back();
    }
}

TEST_F(PluginModules, TheSuitesAnswerAboutALoadedPlugin)
{
    PluginModule* m = host.Modules().FindByUniqueString("Tvrk Probe");
    ASSERT_TRUE(m);
    EXPECT_EQ(m->Info().name, "Tvrk Probe...");
    EXPECT_EQ(m->Info().extension, ".8li");
    const void* s = nullptr;
    // Each successful acquire is paired with a release of the same name and version, done once the
    // suite pointer is no longer used.
    ASSERT_EQ(host.BasicSuite()->AcquireSuite(kSPPluginsSuite, 5, &s), 0);
    SPPlatformFileSpecification spec{};
    ASSERT_EQ(static_cast<const SPPluginsSuite5*>(s)->GetPluginFileSpecification(m->Ref(), &spec), 0);
    // The path handed out through the suite must be the one the host itself stored for the module.
    EXPECT_EQ(std::string(spec.path), m->Info().path);
    host.BasicSuite()->ReleaseSuite(kSPPluginsSuite, 5);
    EXPECT_FALSE(host.Modules().FindByUniqueString("TvrkProbeHelper_UniqueString")->Info().persistent);
    EXPECT_TRUE(host.Modules().FindByUniqueString("Tvrk Probe Listener")->Info().persistent);
}

} // namespace
} // namespace tvrk::host::test
