// The module end to end through tvrk: it is listed with its event, recorded parameters
// replay and are written back identically, and another plug-in's 'Read' is answered with
// the document's rapport without the document changing.

#include "platform/host/doc/ImageResourceBlock.h"
#include "platform/host/io/DocumentFile.h"
#include "platform/psapi/DescriptorJson.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <sys/wait.h>
#include <unistd.h>
#include <vector>

namespace fs = std::filesystem;

namespace {

std::string Slurp(const fs::path& path)
{
    std::ifstream in(path, std::ios::binary);
    std::stringstream s;
    s << in.rdbuf();
    return s.str();
}

class TesmaroEndToEnd : public ::testing::Test
{
protected:
    void SetUp() override
    {
        dir = fs::temp_directory_path() / ("tvrk-tesmaro-e2e-" + std::to_string(::getpid()));
        fs::remove_all(dir);
        fs::create_directories(dir / "config");
        setenv("ASAN_OPTIONS", "detect_leaks=0", 1);
        fs::create_directory_symlink(TVRK_BUILD_DIR, dir / "build");
        fs::create_directory_symlink(TVRK_SOURCE_DIR "/examples", dir / "examples");
        fs::copy_file(TVRK_SOURCE_DIR "/examples/example-motif.psd", dir / "motif.psd");
        // A document whose pixels differ from place to place, so that a move shows.
        fs::copy_file(TVRK_SOURCE_DIR "/examples/colorations/design.psd", dir / "design.psd");
    }
    void TearDown() override { fs::remove_all(dir); }
    int Run(const std::string& args) { return RunWith("env -u DISPLAY", args); }
    // On a display of the command's own, for the engraving formats' options dialog (which
    // tvrk's --answer closes).
    int RunOnDisplay(const std::string& args) { return RunWith(TVRK_SOURCE_DIR "/cmake/run-gui-test", args); }
    int RunWith(const std::string& wrapper, const std::string& args)
    {
        // The configuration folder absolute: a relative XDG folder is ignored.
        const std::string line = "cd '" + dir.string() + "' && XDG_CONFIG_HOME='" +
                                 (dir / "config").string() + "' timeout 120 " + wrapper + " " +
                                 "build/bin/tvrk --plugins build/plugins " + args + " >stdout 2>stderr";
        const int raw = std::system(line.c_str());
        out = Slurp(dir / "stdout");
        err = Slurp(dir / "stderr");
        return WIFEXITED(raw) ? WEXITSTATUS(raw) : -1;
    }
    psapi::ActionDescriptor Answer()
    {
        psapi::ActionDescriptor answer;
        std::string error;
        EXPECT_TRUE(psapi::DescriptorFromJson(Slurp(dir / "out.json"), answer, &error))
            << error << Slurp(dir / "out.json");
        return answer;
    }
    // The repeat a 'Read' answers for the document: its direction and drop, as
    // "horizontal 1/1" or "vertical 1/2".
    std::string ReadDrop(const std::string& file)
    {
        EXPECT_EQ(Run("run " + file +
                      " --unique 'Tvrk Cv Tesmaro' --params examples/tesmaro/read.json "
                      "--result out.json"),
                  0)
            << err;
        const std::string answer = psapi::DescriptorToJson(Answer());
        const auto value = [&](const std::string& key, const char* end) {
            const size_t at = answer.find(key);
            return at == std::string::npos
                       ? std::string("none")
                       : answer.substr(at + key.size(), answer.find(end, at + key.size()) - at - key.size());
        };
        const std::string horizontal = value("Horizontal\\\" ><", "/>");
        return (horizontal == "true"    ? "horizontal "
                : horizontal == "false" ? "vertical "
                                        : "? ") +
               value("Drop_Units\\\" ><string>", "<");
    }
    // The repeat plug-in's classic run (a vertical repeat with a drop of 1/2) on a new
    // document of the mode, saved as doc.
    void MakeRepeatedDocument(const std::string& mode, const std::string& doc)
    {
        ASSERT_EQ(Run("new " + doc + " --mode " + mode + " --depth 8 --size 400x300 --res 254"), 0) << err;
        ASSERT_EQ(Run("run " + doc +
                      " --unique 'Tvrk Cv Ondavel' --params examples/ondavel/classic.json --save " + doc),
                  0)
            << err << out;
    }
    fs::path dir;
    std::string out, err;
};

TEST_F(TesmaroEndToEnd, ListedWithItsEvent)
{
    ASSERT_EQ(Run("plugins"), 0) << err;
    EXPECT_NE(out.find("Tvrk Cv Tesmaro"), std::string::npos) << out;
    EXPECT_NE(out.find("RaLs"), std::string::npos) << out;
}

TEST_F(TesmaroEndToEnd, RecordedParametersReplayIdentically)
{
    ASSERT_EQ(Run("run motif.psd --unique 'Tvrk Cv Tesmaro' --params examples/tesmaro/recorded.json "
                  "--result out.json"),
              0)
        << err << out;
    psapi::ActionDescriptor given;
    std::string error;
    ASSERT_TRUE(psapi::DescriptorFromJson(Slurp(dir / "examples/tesmaro/recorded.json"), given, &error))
        << error;
    EXPECT_EQ(psapi::DescriptorToJson(Answer()), psapi::DescriptorToJson(given));
}

TEST_F(TesmaroEndToEnd, ReadAnswersTheRapportAndLeavesTheDocument)
{
    const std::string before = Slurp(dir / "motif.psd");
    ASSERT_EQ(Run("run motif.psd --unique 'Tvrk Cv Tesmaro' --params examples/tesmaro/read.json "
                  "--result out.json"),
              0)
        << err << out;
    const std::string answer = psapi::DescriptorToJson(Answer());
    EXPECT_NE(answer.find("\"Rslt\""), std::string::npos) << answer;
    EXPECT_NE(answer.find("OK  "), std::string::npos) << answer;
    EXPECT_NE(answer.find("XRap"), std::string::npos) << answer;
    EXPECT_NE(answer.find("RapportSizeRight_Pix"), std::string::npos) << answer;
    // The offsets in the units the request named.
    EXPECT_NE(answer.find("<string>0.00 mm</string>"), std::string::npos) << answer;
    EXPECT_NE(answer.find("<string>0.00 rep</string>"), std::string::npos) << answer;
    EXPECT_EQ(answer.find("ExportPath"), std::string::npos) << answer;
    EXPECT_EQ(Slurp(dir / "motif.psd"), before);
}

TEST_F(TesmaroEndToEnd, MoveWithoutOffsetsIsRefused)
{
    {
        std::ofstream params(dir / "move.json");
        params << R"({"format": "tvrk.descriptor", "version": 1, "keys": [)"
               << R"({"key": "Cmd ", "type": "enum", "enumType": "TCmd", "value": "RpNO"},)"
               << R"({"key": "XRap", "type": "TEXT", "value": "<object></object>"}]})";
    }
    const std::string before = Slurp(dir / "motif.psd");
    ASSERT_EQ(Run("run motif.psd --unique 'Tvrk Cv Tesmaro' --params move.json --result out.json"), 0)
        << err << out;
    const std::string answer = psapi::DescriptorToJson(Answer());
    EXPECT_NE(answer.find("NoRr"), std::string::npos) << answer;
    EXPECT_EQ(answer.find("XRap"), std::string::npos) << answer;
    EXPECT_EQ(Slurp(dir / "motif.psd"), before);
}

// The plane checksums of every layer and channel, as tvrk info reports them (the
// resources' checksums that follow are left out).
std::vector<std::string> PlaneCrcs(const std::string& info)
{
    std::vector<std::string> crcs;
    const size_t end = info.find("resources:");
    for (size_t at = info.find("crc32"); at < end; at = info.find("crc32", at + 1)) {
        const size_t line = info.find('\n', at);
        crcs.push_back(info.substr(at, line - at));
    }
    return crcs;
}

// A played 'RpNO' of half a tile (32 of 64 pixels) moves the layers through Repixa in one history step and
// stores the new offset: a 'Read' of the saved document answers it.
TEST_F(TesmaroEndToEnd, PlayedMoveShiftsTheLayersAndStoresTheOffset)
{
    ASSERT_EQ(Run("info design.psd"), 0) << err;
    const std::string before = out;
    ASSERT_EQ(Run("run design.psd --unique 'Tvrk Cv Tesmaro' --params examples/tesmaro/rpno.json "
                  "--result out.json --save moved.psd"),
              0)
        << err << out;
    const std::string answer = psapi::DescriptorToJson(Answer());
    EXPECT_NE(answer.find("OK  "), std::string::npos) << answer;
    EXPECT_NE(answer.find("OffsetHorizontal_Pix\\\" ><number>32<"), std::string::npos) << answer;
    ASSERT_EQ(Run("info moved.psd"), 0) << err;
    EXPECT_NE(PlaneCrcs(out), PlaneCrcs(before)) << out;
    // The repeat description, the display record and the automatic-rapport record.
    for (const char* record : {": 520 bytes", ": 56 bytes", ": 14104 bytes"})
        EXPECT_NE(out.find(record), std::string::npos) << record << "\n" << out;

    ASSERT_EQ(Run("run moved.psd --unique 'Tvrk Cv Tesmaro' --params examples/tesmaro/read.json "
                  "--result out.json"),
              0)
        << err << out;
    EXPECT_NE(psapi::DescriptorToJson(Answer()).find("OffsetHorizontal_Pix\\\" ><number>32<"),
              std::string::npos);
}

// Sets the first move value of slot s (horizontal pixels) in the stored automatic-rapport
// record of a saved document, as the automatic rapport records a Move-tool drag.
void RecordHorizontalMove(const fs::path& file, int slot, double pixels)
{
    std::string bytes = Slurp(file);
    // The host keeps a plug-in's record in one image resource: its size, the record's type,
    // then the record.
    const size_t at = bytes.find("RapL");
    ASSERT_NE(at, std::string::npos) << "no automatic-rapport record";
    ASSERT_GE(at, 4u);
    const uint32_t size = uint32_t(uint8_t(bytes[at - 4])) << 24 | uint32_t(uint8_t(bytes[at - 3])) << 16 |
                          uint32_t(uint8_t(bytes[at - 2])) << 8 | uint8_t(bytes[at - 1]);
    ASSERT_EQ(size, 4u + 14104u);
    const size_t value = at + 4 + 280 + size_t(slot) * 48 + 8;
    uint64_t bits = 0;
    std::memcpy(&bits, &pixels, sizeof bits);
    for (int i = 0; i < 8; ++i)
        bytes[value + size_t(i)] = char(uint8_t(bits >> (56 - 8 * i)));
    std::ofstream(file, std::ios::binary | std::ios::trunc) << bytes;
}

// The whole round: a played move with the automatic rapport active, a recorded move of the
// first layer replayed by the next run (and its slot freed), then a recorded run without
// offsets that moves every layer back by the stored offset, after which the same run
// has nothing left to move.
TEST_F(TesmaroEndToEnd, RecordedMovesReplayAndARunWithoutOffsetsGoesBack)
{
    {
        std::ofstream params(dir / "active.json");
        params
            << R"({"format": "tvrk.descriptor", "version": 1, "keys": [)"
            << R"({"key": "Cmd ", "type": "enum", "enumType": "TCmd", "value": "RpNO"},)"
            << R"({"key": "XRap", "type": "TEXT", "value": "<object></object>"},)"
            << R"({"key": "XOff", "type": "TEXT", "value": "<object><property id = \"OffsetHorizontal_Units\" )"
            << R"(><string>0.5 rep</string></property></object>"},)"
            << R"({"key": "XARp", "type": "TEXT", "value": "<object><property id = \"AutoRapport_Active\" )"
            << R"(><true/></property></object>"}]})";
        std::ofstream(dir / "none.json") << R"({"format": "tvrk.descriptor", "version": 1, "keys": []})";
    }
    const auto offset = [this](const char* file) {
        EXPECT_EQ(Run(std::string("run ") + file +
                      " --unique 'Tvrk Cv Tesmaro' --params examples/tesmaro/read.json --result out.json"),
                  0)
            << err;
        const std::string answer = psapi::DescriptorToJson(Answer());
        const std::string key = "OffsetHorizontal_Pix\\\" ><number>";
        const size_t at = answer.find(key);
        return at == std::string::npos ? std::string("none") : answer.substr(at + key.size(), 3);
    };
    const auto planes = [this](const char* file) {
        EXPECT_EQ(Run(std::string("info ") + file), 0) << err;
        return PlaneCrcs(out);
    };
    const std::vector<std::string> original = planes("design.psd");
    ASSERT_EQ(
        Run("run design.psd --unique 'Tvrk Cv Tesmaro' --params active.json --result out.json --save a.psd"),
        0)
        << err << out;
    EXPECT_EQ(offset("a.psd"), "32<");
    const std::vector<std::string> shifted = planes("a.psd");
    EXPECT_NE(shifted, original);

    ASSERT_NO_FATAL_FAILURE(RecordHorizontalMove(dir / "a.psd", 0, 10));
    ASSERT_EQ(Run("run a.psd --unique 'Tvrk Cv Tesmaro' --params none.json --save b.psd"), 0) << err << out;
    // The main layer (the first, its name not recorded) moved by 10: the tile's offset
    // follows it.
    EXPECT_EQ(offset("b.psd"), "22<");
    EXPECT_NE(planes("b.psd"), shifted);

    // The slot was freed, so this run is the recorded change: no offsets, back to (0, 0).
    ASSERT_EQ(Run("run b.psd --unique 'Tvrk Cv Tesmaro' --params none.json --save c.psd"), 0) << err << out;
    EXPECT_EQ(offset("c.psd"), "0</");
    const std::vector<std::string> back = planes("c.psd");
    EXPECT_NE(back, planes("b.psd"));
    // At (0, 0) with nothing recorded, the same run moves nothing.
    ASSERT_EQ(Run("run c.psd --unique 'Tvrk Cv Tesmaro' --params none.json --save d.psd"), 0) << err << out;
    EXPECT_EQ(planes("d.psd"), back);
}

// A document of 16 bits per channel is refused with the depth alert and left as it was,
// no record written; the run still answers 0.
TEST_F(TesmaroEndToEnd, SixteenBitDocumentChangesNothing)
{
    ASSERT_EQ(Run("new deep.psd --mode rgb --depth 16 --size 64x48"), 0) << err;
    const std::string before = Slurp(dir / "deep.psd");
    ASSERT_EQ(Run("run deep.psd --unique 'Tvrk Cv Tesmaro' --params examples/tesmaro/rpno.json "
                  "--result out.json --save deep-out.psd"),
              0)
        << err << out;
    EXPECT_NE(out.find("result: 0"), std::string::npos) << out;
    // Everything after the file name.
    const auto report = [this](const char* file) {
        EXPECT_EQ(Run(std::string("info ") + file), 0) << err;
        return out.substr(out.find(':'));
    };
    const std::string after = report("deep-out.psd");
    EXPECT_EQ(after, report("deep.psd"));
    EXPECT_EQ(after.find("bytes, crc32"), std::string::npos) << "no resource written\n" << after;
}

// "Reload" reads the preferences: the answer says whether the automatic rapport is on as
// "Listener.Active" says (on without a file), the former preferences file is copied to the
// current name, and the profile list is made in the maker's folder.
TEST_F(TesmaroEndToEnd, AnswerFollowsTheListenerPreference)
{
    const fs::path maker = dir / "config" / "Tavorin Software";
    struct Case
    {
        const char* name;
        const char* file; // written before the run, or null
        const char* enable;
    };
    const Case cases[] = {
        {"no preferences", nullptr, "AutoRapport_Enable\\\" ><true"},
        {"former file, switched off", "jov Tesmaro.xprf", "AutoRapport_Enable\\\" ><false"},
        {"current file, switched on", "Cv Tesmaro.xprf", "AutoRapport_Enable\\\" ><true"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        fs::remove_all(maker);
        if (c.file) {
            fs::create_directories(maker);
            std::ofstream out(maker / c.file);
            out << "<?xml version=\"1.0\"?><Content><Listener><Active>"
                << (std::string(c.enable).find("false") != std::string::npos ? "N" : "Y")
                << "</Active></Listener></Content>";
        }
        ASSERT_EQ(Run("run motif.psd --unique 'Tvrk Cv Tesmaro' --params examples/tesmaro/read.json "
                      "--result out.json"),
                  0)
            << err << out;
        const std::string answer = Slurp(dir / "out.json");
        EXPECT_NE(answer.find(c.enable), std::string::npos) << answer;
        EXPECT_TRUE(fs::exists(maker / "TvrkProfiles_8.5.xml"));
        EXPECT_EQ(fs::exists(maker / "Cv Tesmaro.xprf"), c.file != nullptr);
    }
}

constexpr const char* kTrueCodes[] = {"VRap 1:", "Rapp 1:", "RapD 1:"};
constexpr const char* kReversedCodes[] = {"paRV", "ppaR", "DpaR"};

// The road between plug-ins: the drop the repeat plug-in stores is in the document under
// the codes the engraving formats read, goes into a GRT or PUB file with it, and this
// plug-in reads it back from there.
TEST_F(TesmaroEndToEnd, TheRepeatPlugInsDropSurvivesAnEngravingFile)
{
    struct Case
    {
        const char* extension;
        const char* mode;
    };
    for (const Case c : {Case{"grt", "grey"}, Case{"pub", "rgb"}}) {
        SCOPED_TRACE(c.extension);
        ASSERT_NO_FATAL_FAILURE(MakeRepeatedDocument(c.mode, "g.psd"));
        EXPECT_EQ(ReadDrop("g.psd"), "vertical 1/2");
        ASSERT_EQ(Run("info g.psd"), 0) << err;
        for (const char* code : kTrueCodes)
            EXPECT_NE(out.find(code), std::string::npos) << code << "\n" << out;
        for (const char* code : kReversedCodes)
            EXPECT_EQ(out.find(code), std::string::npos) << code << "\n" << out;

        const std::string engraving = std::string("g.") + c.extension;
        ASSERT_EQ(RunOnDisplay("--dialogs none --answer 16001=1 convert g.psd " + engraving), 0) << err;
        EXPECT_EQ(ReadDrop(engraving), "vertical 1/2");
    }
}

// A document an earlier build saved holds the repeat under reversed codes: both plug-ins
// find it, `tvrk info` names the true codes, the repeat plug-in replaces it without a
// second record, and the save holds the true codes only.
TEST_F(TesmaroEndToEnd, ADocumentSavedWithReversedCodesKeepsItsRepeat)
{
    ASSERT_NO_FATAL_FAILURE(MakeRepeatedDocument("grey", "g.psd"));
    {
        const auto doc = tvrk::host::DocumentFile::Open((dir / "g.psd").string());
        for (tvrk::host::ImageResource& r : doc->Resources().Records())
            if (r.id >= tvrk::host::ImageResourceBlock::kPluginBase && r.data.size() >= 4)
                std::reverse(r.data.begin(), r.data.begin() + 4);
        tvrk::host::DocumentFile::SaveAsPSD(*doc, (dir / "old.psd").string());
    }
    const auto holds = [this](const char* file, const char* code) {
        return Slurp(dir / file).find(std::string(code, 4)) != std::string::npos;
    };
    for (const char* code : kReversedCodes)
        ASSERT_TRUE(holds("old.psd", code)) << code;
    ASSERT_FALSE(holds("old.psd", "VRap"));

    EXPECT_EQ(ReadDrop("old.psd"), "vertical 1/2");
    ASSERT_EQ(Run("info old.psd"), 0) << err;
    for (const char* code : kTrueCodes)
        EXPECT_NE(out.find(code), std::string::npos) << code << "\n" << out;

    ASSERT_EQ(
        Run("run old.psd --unique 'Tvrk Cv Ondavel' --params examples/ondavel/classic.json --save new.psd"),
        0)
        << err << out;
    EXPECT_EQ(err.find("No se ha encontrado"), std::string::npos) << err;
    for (const char* code : kTrueCodes)
        EXPECT_TRUE(holds("new.psd", code)) << code;
    for (const char* code : kReversedCodes)
        EXPECT_FALSE(holds("new.psd", code)) << code;
    ASSERT_EQ(Run("info new.psd"), 0) << err;
    EXPECT_EQ(out.find("VRap 2:"), std::string::npos) << out;
    EXPECT_EQ(out.find("Rapp 2:"), std::string::npos) << out;
    EXPECT_EQ(ReadDrop("new.psd"), "vertical 1/2");
}

// The bundled engraving example holds the drop as the format plug-ins store it: the
// repeat plug-in finds it and replaces it, one record of each kind.
TEST_F(TesmaroEndToEnd, TheRepeatPlugInFindsTheEngravingExamplesDrop)
{
    ASSERT_EQ(
        Run("run examples/stork/motif.psd --unique 'Tvrk Cv Ondavel' --params examples/ondavel/classic.json "
            "--save motif-out.psd"),
        0)
        << err << out;
    EXPECT_EQ(err.find("No se ha encontrado"), std::string::npos) << err;
    ASSERT_EQ(Run("info motif-out.psd"), 0) << err;
    for (const char* code : kTrueCodes)
        EXPECT_NE(out.find(code), std::string::npos) << code << "\n" << out;
    for (const char* code : {"Rapp 2:", "paRV", "ppaR", "DpaR"})
        EXPECT_EQ(out.find(code), std::string::npos) << code << "\n" << out;
    EXPECT_EQ(ReadDrop("motif-out.psd"), "vertical 1/2");
}

} // namespace
