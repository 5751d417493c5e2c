// The monitor end to end as a user runs it: tvrk loads it from build/plugins with the
// other plug-ins and runs examples/fenlow/move.json, in which the rapport plug-in sets a
// new document up for automatic repeat (and tells the monitor so) and a transform then
// moves the layer; the saved document's 'RapL' holds the move in the layer's entry. With
// "Listener.Active" N the monitor does not listen and the entry stays empty.

#include "framework/host/docport/HostSuites.h"
#include "framework/host/helpers/AutoRapport.h"
#include "framework/host/helpers/TvrkRdWrRsrcCaller.h"
#include "platform/host/Host.h"
#include "platform/host/modules/PluginHost.h"
#include "tests/support/TvrkRunFixture.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>

namespace fs = std::filesystem;
using tvrk::framework::AutoRapport;

namespace {

class FenlowScript : public tvrk::test::TvrkRunFixture
{
protected:
    FenlowScript() : TvrkRunFixture("fenlow") {}
    // The saved document's layer offset record, read as the plug-ins read it.
    AutoRapport Saved()
    {
        tvrk::host::Host host;
        EXPECT_TRUE(host.Modules().LoadModule(RESOVA_MODULE));
        host.OpenDocument((dir / "out/fenlow-tile.psd").string());
        sSPBasic = host.BasicSuite();
        AutoRapport record{};
        EXPECT_EQ(TvrkRdWrRsrcCaller::ReadRapL(record), 0);
        ReleaseShellSuites();
        sSPBasic = nullptr;
        host.Modules().UnloadAll();
        return record;
    }
};

TEST_F(FenlowScript, ATransformOfTheLayerIsAddedToItsEntry)
{
    struct Case
    {
        const char* what;
        const char* listener; // "Listener.Active" stored before the run, or null
        bool followed;
    };
    const Case cases[] = {{"listening from start-up", nullptr, true}, {"switched off", "N", false}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        fs::remove_all(dir / "config");
        fs::create_directories(dir / "config" / "Tavorin Software");
        if (c.listener)
            std::ofstream(dir / "config" / "Tavorin Software" / "Cv Rapport.xprf")
                << "<?xml version=\"1.0\"?><Content><Listener><Active>" << c.listener
                << "</Active></Listener></Content>";
        ASSERT_EQ(Run("--event-log log.json script examples/fenlow/move.json"), 0) << out << err;
        EXPECT_EQ(out.find("FenlowPlugin"), std::string::npos) << "the output is the script's alone: " << out;
        const std::string log = tvrk::test::SlurpFile(dir / "log.json");
        EXPECT_NE(log.find("\"Tvrk Cv Fenlow\""), std::string::npos)
            << "the rapport plug-in told the monitor";
        const AutoRapport record = Saved();
        EXPECT_NE(record.flag, 0) << "set up by the rapport plug-in";
        double horizontal = 0;
        int32_t entries = 0;
        for (int32_t s = 0; s < AutoRapport::kSlots; ++s)
            if (record.layerIds[s] != AutoRapport::kFreeSlot && record.values[s][1] != 0) {
                horizontal = record.values[s][1];
                ++entries;
            }
        if (c.followed) {
            EXPECT_EQ(entries, 1);
            EXPECT_EQ(horizontal, 10) << "the transform's 10 pixels";
        } else {
            EXPECT_EQ(entries, 0);
        }
    }
}

// The README's scenario as written, in a fresh folder holding only build/ and examples/:
// the script's save makes out/ itself.
TEST_F(FenlowScript, ReadmeScenarioRunsAsWritten)
{
    const std::vector<std::string> commands =
        tvrk::test::ReadmeCommands(TVRK_SOURCE_DIR "/plugins/fenlow/README.md");
    ASSERT_EQ(commands.size(), 1u);
    ASSERT_FALSE(fs::exists(dir / "out"));
    const tvrk::test::RunOutcome run = RunCommand("env -u DISPLAY " + commands[0]);
    ASSERT_EQ(run.status, 0) << run.out << run.err;
    EXPECT_NE(run.out.find("\nsaved out/fenlow-tile.psd\n"), std::string::npos) << run.out;
    EXPECT_NE(tvrk::test::SlurpFile(dir / "log.json").find("\"Tvrk Cv Fenlow\""), std::string::npos);
    const AutoRapport record = Saved();
    EXPECT_NE(record.flag, 0);
}

} // namespace
