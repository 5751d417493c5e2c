// The combination run: its computations on hand-made values, its templates byte for
// byte, and whole runs in process (this program is the plug-in, with the real helpers and
// the module's package loaded in the host), looked at from inside the main dialog's place
// and after a failure in the middle of the run.
#include "framework/cms/CStProgress.h"
#include "framework/cms/CStTestAbort.h"
#include "framework/colorfilters/CColorIndexed.h"
#include "framework/colorfilters/CColorIndexedItem.h"
#include "framework/filters/StripRunners.h"
#include "framework/host/docport/HostSuites.h"
#include "framework/host/stages/CPILayerFilterCTNR.h"
#include "framework/layout/CLayout.h"
#include "framework/layout/CLayoutBody.h"
#include "framework/layout/CLayoutIconItem.h"
#include "framework/separation/CSepFilterColorIndexed.h"
#include "framework/separation/CSeparation.h"
#include "framework/separation/CSeparationItem.h"
#include "libs/geometric/CCurveLevel.h"
#include "libs/utilities/CNewDataController.h"
#include "libs/utilities/NException.h"
#include "libs/utilities/NFile.h"
#include "platform/base/bench/InputKinds.h"
#include "platform/host/doc/Document.h"
#include "platform/host/suites/ChannelPorts.h"
#include "platform/psapi/PSCodes.h"
#include "plugins/kalidor/KalidorAutoPlugin.h"
#include "plugins/kalidor/KalidorRun.h"
#include "plugins/kalidor/tests/KalidorTestSupport.h"

#include <gtest/gtest.h>
#include <wx/app.h>

#include <fcntl.h>
#include <unistd.h>

#include <cmath>
#include <filesystem>
#include <fstream>
#include <functional>
#include <numeric>

namespace {

namespace fs = std::filesystem;
using tvrk::host::Document;

// The offset is the number of composite channels, returned just when the transparency list's mask
// is exactly 1. Composite 0x7 has three bits set, so with transparency 0x1 the offset is 3. In the
// other cases the answer is -1, which is not the same as the 0 that an empty composite list with
// transparency gives.
TEST(KalidorRunValues, ChannelOffset)
{
    struct Case
    {
        uint64_t composite, transparency;
        int32_t offset;
    };
    const Case cases[] = {
        {0x7, 0x1, 3},         // RGB with transparency
        {0x7, 0x0, -1},        // RGB without
        {0x7, 0x2, -1},        // a transparency channel that is not the first
        {0x100000007, 0x1, 3}, // only the low 32 bits of a list count
        {0x0, 0x1, 0},
    };
    // The selection is value-initialised, so the lists a case does not set have empty masks and
    // cannot influence the offset.
    for (const Case& c : cases) {
        ChannelSelection s{};
        s.mask[kChannelListComposite] = c.composite;
        s.mask[kChannelListTransparency] = c.transparency;
        EXPECT_EQ(KalidorRun::ChannelOffset(s), c.offset) << std::hex << c.composite << " " << c.transparency;
    }
}

// The kernel reaches three bins to each side with the weights 0.25, 0.5, 0.75, 1, 0.75, 0.5, 0.25.
// The two modes differ only near the ends of the table: circular smoothing takes the missing
// neighbours from the other end, clamped smoothing drops them and divides by the weights that are
// left.
TEST(KalidorRunValues, SmoothHistogramWrapsOnlyWhenCircular)
{
    // One count at bin 0: circular smoothing spreads it over 253..3, clamped smoothing
    // only over 0..3 with the weights renormalised at the end.
    std::vector<double> circular(256, 0.0), clamped(256, 0.0);
    // A count of 4.0 equals the sum of the weights, so a circular result is simply the weight at
    // that distance: bin 0 becomes 1.0, bin 255 becomes 0.75 and bin 253 becomes 0.25.
    circular[0] = clamped[0] = 4.0;
    KalidorRun::SmoothHistogram(circular.data(), 256, true);
    KalidorRun::SmoothHistogram(clamped.data(), 256, false);
    const double full = 4.0; // sum of the seven weights
    EXPECT_DOUBLE_EQ(circular[0], 4.0 * 1.0 / full);
    EXPECT_DOUBLE_EQ(circular[255], 4.0 * 0.75 / full);
    EXPECT_DOUBLE_EQ(circular[253], 4.0 * 0.25 / full);
    // Bin 252 is four bins away from bin 0 around the wrap, one more than the kernel reaches, so
    // it has to stay exactly zero.
    EXPECT_DOUBLE_EQ(circular[252], 0.0);
    EXPECT_DOUBLE_EQ(circular[3], 4.0 * 0.25 / full);
    EXPECT_NEAR(std::accumulate(circular.begin(), circular.end(), 0.0), 4.0, 1e-12)
        << "nothing lost at the wrap";
    // Bin 0 sees bins 0..3 (weights 1, .75, .5, .25); bin 2 sees -1..5 without -1.
    EXPECT_DOUBLE_EQ(clamped[0], 4.0 * 1.0 / 2.5);
    // The divisor is the sum of the weights that still fall inside the table. Bin 1 loses the two
    // outermost neighbours on its left: 0.75 + 1 + 0.75 + 0.5 + 0.25 = 3.25. Bin 2 loses one,
    // which leaves 3.75, and bin 3 is the first with the full 4.
    EXPECT_DOUBLE_EQ(clamped[1], 4.0 * 0.75 / 3.25);
    EXPECT_DOUBLE_EQ(clamped[2], 4.0 * 0.5 / 3.75);
    EXPECT_DOUBLE_EQ(clamped[3], 4.0 * 0.25 / 4.0);
    EXPECT_DOUBLE_EQ(clamped[255], 0.0);
    // A flat table stays flat either way.
    std::vector<double> flat(256, 7.0);
    // A constant input shows the renormalisation by itself: if the ends were divided by the full 4
    // instead of their own sums, bin 0 would fall from 7 to 7 * 2.5 / 4 = 4.375.
    KalidorRun::SmoothHistogram(flat.data(), 256, false);
    for (double v : flat)
        EXPECT_DOUBLE_EQ(v, 7.0);
}

// The longer side is reduced to a limit, which is the smaller side of the document but at most
// 1024, and the scale is that limit divided by the longer side. For 500 x 300 the limit is 300,
// the scale 300 / 500 = 0.6, and the height becomes 300 * 0.6 = 180.
TEST(KalidorRunValues, AnalysisRect)
{
    struct Case
    {
        int32_t width, height, w, h;
        double scale;
    };
    const Case cases[] = {
        {2000, 1500, 1024, 768, 0.512}, // the limit
        {200, 100, 100, 50, 0.5},       // the smaller side below the limit is the limit
        {500, 300, 300, 180, 0.6},
        {1024, 1024, 1024, 1024, 1.0},
        {1025, 1025, 1024, 1024, 1024.0 / 1025},
        {100, 100, 100, 100, 1.0},
        {1, 5000, 1, 1, 1.0 / 5000}, // the short side keeps one pixel
    };
    // The rectangle starts at the origin, so its right and bottom are its width and height. For 1
    // x 5000 the scaled width would be 0.0002 of a pixel, and an empty rectangle would leave
    // nothing to analyse, hence the minimum of one.
    for (const Case& c : cases) {
        double scale = 0;
        const VRect r = KalidorRun::AnalysisRect(c.width, c.height, &scale);
        EXPECT_EQ(r.right, c.w) << c.width << "x" << c.height;
        EXPECT_EQ(r.bottom, c.h) << c.width << "x" << c.height;
        EXPECT_EQ(r.left, 0);
        EXPECT_EQ(r.top, 0);
        EXPECT_DOUBLE_EQ(scale, c.scale);
    }
}

// A result name is the prefix plus the title without its last extension, cut to 63 bytes in all.
// The prefix counts towards the limit, so 62 letters after "S-" are cut to 61.
TEST(KalidorRunValues, ResultNames)
{
    const std::string sixtyTwo(62, 'a');
    // "é" is two bytes: the cut at 63 bytes must not split it.
    const std::string accented = std::string(60, 'b') + "\xC3\xA9\xC3\xA9.psd";
    // In the accented case "S-" and the 60 letters take 62 bytes. The next character needs two,
    // which would make 64, so the name ends at 62 bytes rather than using the 63rd for half a
    // character.
    const std::pair<std::string, std::string> cases[] = {
        {"design.psd", "S-design"},
        {"design", "S-design"},
        {"my.design.tif", "S-my.design"},
        {sixtyTwo, "S-" + std::string(61, 'a')},
        {accented, "S-" + std::string(60, 'b')},
    };
    for (const auto& [title, name] : cases)
        EXPECT_EQ(KalidorRun::ResultName("S-", title), name) << title;
    EXPECT_EQ(KalidorRun::ResultName("C-", "x.psd"), "C-x");
}

// The title comes from the document and becomes part of a path, so a separator in it must not lead
// into another folder. Slashes and NUL bytes turn into underscores after the extension is taken
// off, and a title that leaves no usable name gives an empty string.
TEST(KalidorRunValues, AutosaveFileNameStaysOneComponent)
{
    // The case with the NUL byte passes its length of 7 explicitly, since a string made from the
    // bare literal would end at the first zero and test just "a". In ".hidden" the leading dot
    // does not start an extension, so the whole title is kept.
    const std::pair<std::string, std::string> cases[] = {
        {"design.psd", "design.spt"},
        {"design", "design.spt"},
        {"../../etc/passwd.psd", ".._.._etc_passwd.spt"},
        {"/tmp/x.psd", "_tmp_x.spt"},
        {std::string("a\0b.psd", 7), "a_b.spt"},
        {".", ""},
        {"..", ""},
        {"", ""},
        {".hidden", ".hidden.spt"},
    };
    for (const auto& [title, name] : cases)
        EXPECT_EQ(KalidorRun::AutosaveFileName(title), name) << title;
}

// The templates as the list views store them.
std::string Assembled(const char* text)
{
    // The NUL is added as a real character of the string, so it counts in size() and takes part in
    // the comparison. A template that came back without its terminator would fail.
    return std::string(text) + std::string(1, '\0');
}

TEST(KalidorRunValues, LayoutTemplatesByteForByte)
{
    const std::string separation = Assembled(
        "<TITLE\tSTRING=\"Separacion.lyt\"><BODY\tWIDTH= \"136\"\tHEIGHT=\"31\"\t"
        "<FILTERCOLOR\t\tNAME=\"ColorBase\"\t\tTOP=\"5\"\t\tLEFT=\"2\"\t\tWIDTH= \"20\"\t\tHEIGHT=\"20\"\t\t"
        "BORDER_COLOR=\"#808080\"\t\tBORDER_WIDTH=\"1\"\t\tBORDER_HEIGHT=\"1\"\t>\t"
        "<FIELD\t\tSTRING=\"S-\"\t\tNAME=\"Name\"\t\tTOP=\"9\"\t\tLEFT=\"28\"\t\tWIDTH= "
        "\"90\"\t\tHEIGHT=\"12\"\t\t"
        "FONT_NAME=\"Geneva\"\t\tFONT_SIZE=\"10\"\t>>");
    const std::string filter =
        Assembled("<TITLE\tSTRING=\"Filtro separacion.lyt\"><BODY\tWIDTH= \"74\"\tHEIGHT=\"31\"\t"
                  "<FIELD\t\tSTRING=\"F-\"\t\tNAME=\"Name\"\t\tTOP=\"10\"\t\tLEFT=\"2\"\t\tWIDTH= "
                  "\"60\"\t\tHEIGHT=\"12\"\t\t"
                  "FONT_NAME=\"Geneva\"\t\tFONT_SIZE=\"10\"\t>>");
    const std::string indexed = Assembled(
        "<TITLE\tSTRING=\"Indexed Color\"><BODY\tWIDTH= \"15\"\tHEIGHT=\"15\"\t"
        "<FILTERCOLOR\t\tNAME=\"ColorBase\"\t\tTOP=\"2\"\t\tLEFT=\"2\"\t\tWIDTH=\"11\"\t\tHEIGHT=\"11\"\t>>");
    // The sizes check the expected texts themselves, terminator included, before they are compared
    // with the templates. A slip made while editing the long literals above, such as a lost tab,
    // shows up here and not as a difference in the plug-in.
    EXPECT_EQ(separation.size(), 319u);
    EXPECT_EQ(filter.size(), 186u);
    EXPECT_EQ(indexed.size(), 138u);
    EXPECT_EQ(KalidorRun::LayoutTemplate(KalidorRun::Template::Separation), separation);
    EXPECT_EQ(KalidorRun::LayoutTemplate(KalidorRun::Template::SeparationFilter), filter);
    EXPECT_EQ(KalidorRun::LayoutTemplate(KalidorRun::Template::IndexedColor), indexed);
}

// ---- whole runs in process ------------------------------------------------------------------

// A run whose main dialog is a probe: it looks at the run's data, then answers or throws.
class ProbeRun : public kalidortest::OpenRun
{
public:
    using OpenRun::OpenRun;
    // Stands in for the main dialog and is called with the run while its data is alive. When it is
    // empty the dialog answers Cancel, so a test that does not care about the dialog can leave it
    // unset.
    std::function<int32_t(KalidorRun&)> dialog;
    // Collects the keys of plain messages, questions and yes/no questions alike, in the order they
    // were asked. Nothing here clears it between commands.
    std::vector<int32_t> messages;
    // Counts up over the commands of one test, as the same probe serves them all. An expected 1
    // after several commands therefore also says that the other commands did not ask.
    int32_t yesNoAsked = 0;
    bool yesNoAnswer = false;
    std::function<void(KalidorRun&)> onYesNo; // runs as the question is asked

protected:
    void ShowMessage(int32_t key) override { messages.push_back(key); }
    int32_t AskQuestion(int32_t key) override
    {
        messages.push_back(key);
        return 0;
    }
    bool AskYesNo(int32_t key, wxWindow*) override
    {
        messages.push_back(key);
        ++yesNoAsked;
        // The hook runs before the answer is returned, so whatever it changes in the run is
        // already in place when the code that asked goes on.
        if (onYesNo)
            onYesNo(*this);
        return yesNoAnswer;
    }
    int32_t RunMainDialog() override { return dialog ? dialog(*this) : kDialogCancel; }
};

// The fixture keeps the plug-in and its probe alive after a command returns, which is what lets a
// test look at the run's state once the run has ended.
class KalidorRunInProcess : public kalidortest::PluginInProcess<ProbeRun>
{
protected:
    std::string AutosaveFile(const std::string& name)
    {
        return kalidortest::HomeFolder() + "/Documents/Corvana/Autosave/" + name;
    }

    // Nothing of a run is left once it ended.
    void ExpectReleased(const KalidorRun& run)
    {
        // To be called after a command has returned, while no separation of the test's own is
        // alive, since the last check covers the whole process.
        EXPECT_EQ(run.State().separation, nullptr);
        EXPECT_EQ(run.State().mainChain, nullptr);
        EXPECT_EQ(run.State().histogramChain, nullptr);
        EXPECT_EQ(run.State().indexedChain, nullptr);
        EXPECT_EQ(run.State().reader, nullptr);
        EXPECT_EQ(run.State().kalidorStage, nullptr);
        EXPECT_EQ(run.State().paletteList, nullptr);
        EXPECT_EQ(run.State().sourcePreview, nullptr);
        EXPECT_TRUE(run.State().eyedroppers.empty());
        for (const auto& layout : run.State().layouts)
            EXPECT_EQ(layout, nullptr);
        EXPECT_EQ(run.State().selectPicture, nullptr);
        EXPECT_EQ(run.State().progress, nullptr);
        // The progress, the abort test and the list of live separations are reached through free
        // or static functions and not through the run, so these checks also find an object the run
        // registered and then lost track of.
        EXPECT_EQ(CurrentProgress(), nullptr);
        EXPECT_EQ(CurrentTestAbort(), nullptr);
        EXPECT_TRUE(CSeparation::LiveSeparations().empty());
    }
};

TEST_F(KalidorRunInProcess, TheMainDialogSeesEverythingTheRunBuilt)
{
    MakeDocument(200, 100, "ramp.psd");
    // The flag is cleared first, so that finding it set inside the dialog can only be the run's
    // doing.
    m_host.Host().SetWatchSuspended(false);
    bool seen = false;
    m_plugin->probe->dialog = [&](KalidorRun& run) {
        // The checks below live in a callback, and if it were never called they would all be
        // skipped without a failure. This flag is tested after the command for that reason.
        seen = true;
        EXPECT_TRUE(m_host.Host().WatchSuspended()) << "the run suspends the host's busy cursor";
        EXPECT_EQ(run.State().documentTitle, "ramp.psd");
        EXPECT_EQ(run.State().documentInfo.width, 200);
        EXPECT_EQ(run.State().channelOffset, -1) << "a flat RGB document has no transparency";
        // The histograms ran on the reduced image: 100 x 50 pixels.
        EXPECT_EQ(run.State().analysis.histograms.count, 100 * 50);
        EXPECT_GE(run.State().analysis.indexed.paletteCount, 1);
        EXPECT_EQ(run.State().paletteList->GetCount(), run.State().analysis.indexed.paletteCount);
        EXPECT_EQ(run.State().intensityList->GetCount(), run.State().paletteList->GetCount());
        EXPECT_EQ(run.State().separation->Name(), "ramp") << "an unnamed separation takes the title";
        // The stages are the reader at index 0, then the five whose indices the run remembers,
        // from 1 for the first to 5 for the indexed-colour stage. Inserting a stage shifts these
        // remembered indices.
        EXPECT_EQ(run.State().mainChain->GetStageCount(), 6);
        EXPECT_TRUE(run.State().mainChain->IsStageActiveAt(0)) << "the reader";
        EXPECT_EQ(run.State().preKalidorIndex, 1);
        EXPECT_EQ(run.State().indexedIndex, 5);
        for (int32_t i : {run.State().preKalidorIndex, run.State().kalidorIndex, run.State().sepCurveIndex,
                          run.State().sepColorationIndex, run.State().indexedIndex}) {
            // An index of 0 would mean the reader and -1 is the value of an index that was not
            // set, so a positive index shows that the stage was really added. While the dialog
            // opens, the reader is active and these five are not.
            EXPECT_GT(i, 0);
            EXPECT_FALSE(run.State().mainChain->IsStageActiveAt(i));
        }
        EXPECT_EQ(run.State().eyedroppers.size(), 4u);
        for (const auto& layout : run.State().layouts)
            EXPECT_NE(layout, nullptr);
        EXPECT_NE(run.State().selectPicture, nullptr) << "picture 16020 of the package";
        EXPECT_NE(run.State().padlockClosed, nullptr);
        EXPECT_NE(run.State().padlockOpen, nullptr);
        // A plain test with ADD_FAILURE is used because the ASSERT macros return without a value,
        // which does not compile in a callback that returns the dialog's answer.
        if (run.State().selectIcon) {
            EXPECT_EQ(run.State().selectIcon->GetNameUTF8(), "SeparationSelect");
            EXPECT_DOUBLE_EQ(run.State().selectIcon->GetLeft(1.0), 6);
            EXPECT_DOUBLE_EQ(run.State().selectIcon->GetTop(1.0), 6);
            EXPECT_DOUBLE_EQ(run.State().selectIcon->GetWidth(1.0), 3);
        } else {
            ADD_FAILURE() << "no selection icon";
        }
        EXPECT_EQ(run.State().resultNames[0], "S-ramp");
        EXPECT_EQ(run.State().resultNames[1], "H-ramp");
        EXPECT_EQ(run.State().resultNames[2], "C-ramp");
        // Giving the unnamed separation the document's title does not count as a change, otherwise
        // each freshly opened document would look edited.
        EXPECT_FALSE(run.SeparationChangedSinceLoad());
        EXPECT_EQ(run.State().autosavePath, AutosaveFile("ramp.spt"));
        // The autosave is written here, and seen to exist, so that the check after the command
        // proves a removal. Without this step the file would be missing anyway.
        run.SeparationAutosave();
        EXPECT_TRUE(fs::exists(AutosaveFile("ramp.spt")));
        return KalidorRun::kDialogCancel;
    };
    EXPECT_EQ(RunCommand(KalidorAutoPlugin::kPlayWithDialog), psapi::kPSUserCanceledErr);
    EXPECT_TRUE(seen);
    EXPECT_FALSE(fs::exists(AutosaveFile("ramp.spt"))) << "the autosave goes when the run ends";
    EXPECT_TRUE(m_plugin->probe->messages.empty());
    ExpectReleased(*m_plugin->probe);
}

// The palette the dialog's lists show is the same however many workers make it: on a
// photograph-like document and on noise, whose tiles hold thousands of colours each.
TEST_F(KalidorRunInProcess, TheDialogsPaletteListsAreTheSameForAnyNumberOfWorkers)
{
    const int32_t w = 700, h = 520;
    for (const tvrk::bench::InputKind kind : {tvrk::bench::InputKind::Photo, tvrk::bench::InputKind::Noise}) {
        SCOPED_TRACE(tvrk::bench::InputKindName(kind));
        const int32_t id = MakeDocument(w, h, "colours.psd");
        auto& channels = m_host.Host().FindDocument(id)->doc->MutableChannels();
        for (int c = 0; c < 3; ++c) {
            // A plane is width times height bytes without padding between rows, so row y starts at
            // y * 700. The rows are written straight into the host document's channels, before the
            // run reads them.
            const std::vector<uint8_t> plane = tvrk::bench::MakePlane(kind, w, h, c);
            for (int32_t y = 0; y < h; ++y)
                channels[size_t(c)].plane.WriteRow(y, 0, w, plane.data() + size_t(y) * size_t(w));
        }
        m_host.Host().SetTargetDocument(id);
        // The palette, then the palette list's colours and the intensity list's, in order.
        std::vector<std::vector<uint8_t>> first;
        // The run with one worker has to come first, because its lists are the reference the runs
        // with 3 and 8 workers are compared with.
        for (const int32_t workers : {1, 3, 8}) {
            SetStripWorkerCountForTesting(workers);
            std::vector<std::vector<uint8_t>> shown;
            m_plugin->probe->dialog = [&](KalidorRun& run) {
                const SepIndexedParams& palette = run.State().analysis.indexed;
                // The count comes from the analysis under test, so it is limited to 0..256 before
                // it is used as the end of a pointer range.
                const auto count = size_t(std::clamp(palette.paletteCount, 0, 256));
                shown.emplace_back(palette.red, palette.red + count);
                shown.emplace_back(palette.green, palette.green + count);
                shown.emplace_back(palette.blue, palette.blue + count);
                for (const CColorIndexed* list :
                     {run.State().paletteList.get(), run.State().intensityList.get()}) {
                    shown.emplace_back();
                    for (int32_t i = 0; i < list->GetCount(); ++i) {
                        // The item fills a buffer of four bytes, of which the first three go into
                        // the comparison.
                        uint8_t bytes[4] = {};
                        list->GetItemAt(i)->GetColorBytes(bytes);
                        shown.back().insert(shown.back().end(), bytes, bytes + 3);
                    }
                }
                return KalidorRun::kDialogCancel;
            };
            EXPECT_EQ(RunCommand(KalidorAutoPlugin::kPlayWithDialog), psapi::kPSUserCanceledErr);
            // Three palette planes and two lists make five entries. Stopping here keeps the
            // indexing below in range, and it also catches a dialog that was never reached, which
            // would leave the vector empty.
            ASSERT_EQ(shown.size(), 5u);
            EXPECT_GT(shown[0].size(), 200u) << "thousands of colours fold into a palette of about 256";
            // A list gives three bytes for each item and has one item for each palette entry, so a
            // palette of 256 colours makes 768 bytes.
            EXPECT_EQ(shown[3].size(), 3 * shown[0].size());
            if (workers == 1)
                first = shown;
            else
                EXPECT_EQ(shown, first) << workers << " workers";
        }
        // The worker count is set outside the run and outlives it, so it is put back to 0 for the
        // tests that follow.
        SetStripWorkerCountForTesting(0);
        m_host.Host().CloseDocument(id);
    }
}

TEST_F(KalidorRunInProcess, AFailureInTheMiddleReleasesEverything)
{
    MakeDocument(64, 48, "fails.psd");
    // The return type must be written out: the body ends in a throw and returns nothing, so it
    // would be deduced as void and would not fit a callback that returns int32_t.
    m_plugin->probe->dialog = [&](KalidorRun& run) -> int32_t {
        // Leaves an autosave file behind before the failure, so the check below shows that the
        // error path removes it just as a normal end does.
        run.SeparationAutosave();
        throw NException("no memory for the dialog", -108);
    };
    // The exception does not leave the command. Its number, -108, becomes the command's result.
    EXPECT_EQ(RunCommand(KalidorAutoPlugin::kPlayWithDialog), -108);
    EXPECT_FALSE(fs::exists(AutosaveFile("fails.spt")));
    ExpectReleased(*m_plugin->probe);
    // The object serves the next command.
    m_plugin->probe->dialog = nullptr;
    EXPECT_EQ(RunCommand(KalidorAutoPlugin::kPlayWithDialog), psapi::kPSUserCanceledErr);
    ExpectReleased(*m_plugin->probe);
}

TEST_F(KalidorRunInProcess, AutosaveRecoveryIsOfferedOnlyForAnExistingFile)
{
    MakeDocument(32, 32, "saved.psd");
    // Removes what an earlier, interrupted execution of this test may have left, since such a file
    // would bring up the question that is expected not to come.
    fs::remove(AutosaveFile("saved.spt"));
    EXPECT_EQ(RunCommand(KalidorAutoPlugin::kPlayWithDialog), psapi::kPSUserCanceledErr);
    EXPECT_EQ(m_plugin->probe->yesNoAsked, 0);

    // A file left by an interrupted run: asked, declined, and the file goes at the end.
    {
        CNewDataController controller;
        CSeparation saved(&controller);
        saved.AddItem(nullptr);
        saved.AddItem(nullptr);
        fs::create_directories(fs::path(AutosaveFile("saved.spt")).parent_path());
        ASSERT_EQ(saved.SaveToFile(AutosaveFile("saved.spt").c_str()), 0);
    }
    // Starts at -1, a count no separation has, so a dialog that was never called cannot be
    // mistaken for an empty separation.
    int32_t items = -1;
    m_plugin->probe->dialog = [&](KalidorRun& run) {
        items = run.State().separation->GetCount();
        return KalidorRun::kDialogCancel;
    };
    EXPECT_EQ(RunCommand(KalidorAutoPlugin::kPlayWithDialog), psapi::kPSUserCanceledErr);
    EXPECT_EQ(m_plugin->probe->yesNoAsked, 1);
    EXPECT_EQ(items, 0) << "declined: the document's (empty) separation stays";
    EXPECT_FALSE(fs::exists(AutosaveFile("saved.spt")));

    // Accepted: the separation comes from the file, an indexed-colour filter with the
    // levels curve it was saved with.
    CNewDataController controller;
    CSeparation saved(&controller);
    saved.AddItem(nullptr);
    // The filter is added to the second item, which is where the dialog looks for it at index 1.
    // The pointer leads into the saved separation, which therefore has to outlive the command: the
    // callback compares the loaded curve with this one.
    auto* indexed = static_cast<CSepFilterColorIndexed*>(
        saved.AddItem(nullptr)->AddNewFilter(CSepFilterColorIndexed::kType));
    ASSERT_NE(indexed, nullptr);
    indexed->GetLevelCurve()->SetPreset(2, CurvePresetParameters{40, 200});
    ASSERT_EQ(saved.SaveToFile(AutosaveFile("saved.spt").c_str()), 0);
    bool curveKept = false;
    m_plugin->probe->dialog = [&](KalidorRun& run) {
        items = run.State().separation->GetCount();
        // The item is fetched only when there are two, and the cast gives null for a filter of
        // another type. Either way curveKept stays false and the test fails cleanly instead of
        // reading through a bad pointer.
        const auto* filter = items == 2 ? dynamic_cast<const CSepFilterColorIndexed*>(
                                              run.State().separation->GetSepItem(1)->GetFilter(0))
                                        : nullptr;
        curveKept = filter && filter->GetLevelCurve()->IsEqual(*indexed->GetLevelCurve());
        return KalidorRun::kDialogCancel;
    };
    m_plugin->probe->yesNoAnswer = true;
    EXPECT_EQ(RunCommand(KalidorAutoPlugin::kPlayWithDialog), psapi::kPSUserCanceledErr);
    EXPECT_EQ(items, 2);
    EXPECT_TRUE(curveKept);
    EXPECT_FALSE(fs::exists(AutosaveFile("saved.spt")));
}

// Recovery accepted, but the autosave is damaged: the separation the run started with stays.
TEST_F(KalidorRunInProcess, AutosaveRecoveryOfADamagedFileKeepsTheSeparation)
{
    MakeDocument(32, 32, "damaged.psd");
    std::vector<char> whole;
    {
        CNewDataController controller;
        CSeparation saved(&controller);
        // Three items are saved, a number that differs from the five the run will hold when it is
        // asked. A partly or wholly loaded file can then be told from the separation that should
        // stay.
        for (int i = 0; i < 3; ++i)
            saved.AddItem(nullptr);
        fs::create_directories(fs::path(AutosaveFile("damaged.spt")).parent_path());
        ASSERT_EQ(saved.SaveToFile(AutosaveFile("damaged.spt").c_str()), 0);
        std::ifstream in(AutosaveFile("damaged.spt"), std::ios::binary);
        whole.assign(std::istreambuf_iterator<char>(in), {});
    }
    const struct
    {
        const char* what;
        std::vector<char> bytes;
    } damaged[] = {
        {"cut inside the second item", {whole.begin(), whole.begin() + std::ptrdiff_t(whole.size() * 2 / 3)}},
        {"another version",
         [&] {
             auto bytes = whole;
             // Only the fourth byte changes, while the length and all the other bytes stay as
             // saved. The file must be refused for what its header says and not because data is
             // missing.
             bytes[3] = char(bytes[3] + 7);
             return bytes;
         }()},
    };
    m_plugin->probe->yesNoAnswer = true;
    for (const auto& d : damaged) {
        {
            // The file is written anew for each kind of damage. The block closes the stream, so
            // the bytes are on disk before the command opens the file.
            std::ofstream out(AutosaveFile("damaged.spt"), std::ios::binary | std::ios::trunc);
            out.write(d.bytes.data(), std::streamsize(d.bytes.size()));
        }
        // The separation the run holds when the question comes (the document's).
        int32_t before = -1, after = -1;
        m_plugin->probe->onYesNo = [&](KalidorRun& run) {
            // The document has no separation of its own, so without these items a separation that
            // was kept and one that was emptied by the failed load would both count 0.
            for (int i = 0; i < 5; ++i)
                run.State().separation->AddItem(nullptr);
            before = run.State().separation->GetCount();
        };
        m_plugin->probe->dialog = [&](KalidorRun& run) {
            after = run.State().separation->GetCount();
            return KalidorRun::kDialogCancel;
        };
        EXPECT_EQ(RunCommand(KalidorAutoPlugin::kPlayWithDialog), psapi::kPSUserCanceledErr) << d.what;
        // Five means that the question was asked in this round and that the run's separation was
        // empty until then.
        EXPECT_EQ(before, 5) << d.what;
        EXPECT_EQ(after, before) << d.what;
    }
}

// The autosave file of a title belongs to the run that holds its lock. A run that finds it
// held by a live run neither offers nor touches it and autosaves under a numbered name; a
// replay without dialogs asks nothing and leaves every autosave file alone; a file whose
// lock nobody holds (its run was killed) is offered.
TEST_F(KalidorRunInProcess, AutosaveFilesHeldByAnotherRunAreLeftAlone)
{
    MakeDocument(32, 32, "shared.psd");
    const std::string file = AutosaveFile("shared.spt");
    fs::create_directories(fs::path(file).parent_path());
    std::string other;
    {
        CNewDataController controller;
        CSeparation saved(&controller);
        saved.AddItem(nullptr);
        ASSERT_EQ(saved.SaveToFile(file.c_str()), 0);
        std::ifstream in(file, std::ios::binary);
        other.assign(std::istreambuf_iterator<char>(in), {});
    }
    // The answer is set to yes from the start, so a question asked at the wrong moment would also
    // load the file and change the item count.
    m_plugin->probe->yesNoAnswer = true;
    std::string path;
    int32_t items = -1;
    m_plugin->probe->dialog = [&](KalidorRun& run) {
        path = run.State().autosavePath;
        items = run.State().separation->GetCount();
        run.SeparationAutosave();
        EXPECT_TRUE(fs::exists(path));
        return KalidorRun::kDialogCancel;
    };

    // Another live run holds "shared.spt".
    const int held = ::open((file + ".lock").c_str(), O_RDWR | O_CREAT | O_CLOEXEC, 0600);
    ASSERT_GE(held, 0);
    // The lock is taken through a descriptor of the test's own. The run opens the lock file for
    // itself and finds it held, so another live run can be played without a second process.
    ASSERT_EQ(FileLock(held, 2 + 4), 0);
    EXPECT_EQ(RunCommand(KalidorAutoPlugin::kPlayWithDialog), psapi::kPSUserCanceledErr);
    EXPECT_EQ(m_plugin->probe->yesNoAsked, 0);
    EXPECT_EQ(path, AutosaveFile("shared 2.spt"));
    EXPECT_EQ(items, 0) << "the other run's separation is not loaded";
    EXPECT_FALSE(fs::exists(AutosaveFile("shared 2.spt"))) << "its own autosave goes at its end";

    // A replay without dialogs: no question, the file stays, held or not.
    for (bool locked : {true, false}) {
        if (!locked)
            ::close(held);
        EXPECT_EQ(RunCommand(0), 0);
        EXPECT_EQ(m_plugin->probe->yesNoAsked, 0);
        std::ifstream in(file, std::ios::binary);
        // The content is compared and not just the file's existence, since a replay that wrote its
        // own autosave over the file would leave one of the same name.
        EXPECT_EQ(std::string(std::istreambuf_iterator<char>(in), {}), other) << locked;
    }

    // Nobody holds it now: it is a stale file, offered and taken.
    EXPECT_EQ(RunCommand(KalidorAutoPlugin::kPlayWithDialog), psapi::kPSUserCanceledErr);
    // This is the first question of the whole test, which confirms that neither the blocked run
    // nor the two replays asked. The single item comes from the file, and both the file and its
    // lock file are gone once the run has ended.
    EXPECT_EQ(m_plugin->probe->yesNoAsked, 1);
    EXPECT_EQ(path, file);
    EXPECT_EQ(items, 1);
    EXPECT_FALSE(fs::exists(file));
    EXPECT_FALSE(fs::exists(file + ".lock"));
}

TEST_F(KalidorRunInProcess, AutosaveFolderFallsBackToThePluginFolder)
{
    // A documents folder that cannot be made: a file stands where "Documents" would be.
    const std::string documents = kalidortest::HomeFolder() + "/Documents";
    const std::string moved = documents + ".away";
    // A folder left under this name by an interrupted execution would stop the rename below, so it
    // goes first.
    fs::remove_all(moved);
    if (fs::exists(documents))
        fs::rename(documents, moved);
    // The temporary stream creates the file and closes it at the end of the statement. With a
    // regular file at this path no folder can be made beneath it, whatever the user's permissions
    // are.
    std::ofstream(documents) << "not a folder";
    MakeDocument(16, 16, "fallback.psd");
    std::string path;
    m_plugin->probe->dialog = [&](KalidorRun& run) {
        path = run.State().autosavePath;
        return KalidorRun::kDialogCancel;
    };
    EXPECT_EQ(RunCommand(KalidorAutoPlugin::kPlayWithDialog), psapi::kPSUserCanceledErr);
    // The real folder is put back before the path is checked, so a wrong path does not leave the
    // later tests without it.
    fs::remove(documents);
    if (fs::exists(moved))
        fs::rename(moved, documents);
    EXPECT_EQ(path, fs::path(KALIDOR_MODULE).parent_path().string() + "/fallback.spt");
}

TEST_F(KalidorRunInProcess, ReplayedWithoutDialogsGeneratesDirectly)
{
    MakeDocument(16, 16, "replay.psd");
    bool dialog = false;
    // The answer would be OK if the dialog were shown, so a run that opened it would go on
    // normally and just the flag would give it away.
    m_plugin->probe->dialog = [&](KalidorRun&) {
        dialog = true;
        return KalidorRun::kDialogOK;
    };
    const std::pair<uint32_t, const char*> modes[] = {
        {kGenerateSeparation, "S-replay"}, {kGenerateColoration, "C-replay"}, {kGenerateHybrid, "H-replay"}};
    for (size_t i = 0; i < std::size(modes); ++i) {
        EXPECT_EQ(RunCommand(0, modes[i].first), 0);
        // The source is document 0 and each round adds one result, so after round i there are i +
        // 2 documents and the newest is at i + 1. The count must hold before that index is used.
        ASSERT_EQ(m_host.Host().DocumentCount(), i + 2);
        EXPECT_EQ(m_host.Host().DocumentAt(i + 1)->doc->Title(), modes[i].second);
        EXPECT_EQ(m_host.Host().TargetDocument()->doc->Title(), "replay.psd")
            << "the source is selected again";
    }
    EXPECT_FALSE(dialog);
    ExpectReleased(*m_plugin->probe);
}

// The dialog's answers: OK stores the separation in the document, Make stores it and
// generates; a replay stores nothing.
TEST_F(KalidorRunInProcess, OkAndMakeStoreTheSeparation)
{
    const int32_t id = MakeDocument(16, 16, "store.psd");
    Document& doc = *m_host.Host().FindDocument(id)->doc;
    const uint32_t stored = FourCC("Sep ");
    // The replay comes first, while the document has no stored separation yet, so a count of 0
    // shows that it wrote none.
    ASSERT_EQ(RunCommand(0), 0);
    EXPECT_EQ(doc.Resources().Count(stored), 0);
    int32_t answer = KalidorRun::kDialogOK;
    m_plugin->probe->dialog = [&](KalidorRun& run) {
        // Each dialog adds an item, so there is a changed separation to store both times. The
        // answer is captured by reference, which lets the same callback serve OK and then Make.
        run.State().separation->AddItem(nullptr);
        return answer;
    };
    ASSERT_EQ(RunCommand(KalidorAutoPlugin::kPlayWithDialog), 0);
    EXPECT_EQ(doc.Resources().Count(stored), 1);
    const size_t documents = m_host.Host().DocumentCount();
    answer = KalidorRun::kDialogMake;
    ASSERT_EQ(RunCommand(KalidorAutoPlugin::kPlayWithDialog), 0);
    EXPECT_EQ(doc.Resources().Count(stored), 1) << "the older separation is replaced";
    EXPECT_EQ(m_host.Host().DocumentCount(), documents + 1);
    ExpectReleased(*m_plugin->probe);
}

// Each mode's generation reads through the reader's view of the indexed-colour analysis,
// which holds the whole document at 1:1 already: the document is read once per run, and
// the kept view goes with the generation.
TEST_F(KalidorRunInProcess, TheGenerationDoesNotReadTheDocumentAgain)
{
    using tvrk::host::ChannelPorts;
    MakeDocument(300, 280, "once.psd");
    for (const GenerationMode mode : {kGenerateSeparation, kGenerateColoration, kGenerateHybrid}) {
        SCOPED_TRACE(int(mode));
        ChannelPorts::ResetTestControls();
        int analysisReads = 0;
        m_plugin->probe->dialog = [&](KalidorRun& run) {
            EXPECT_GE(run.State().readerView, 0);
            // The calls made so far belong to the analysis. Taking the count here and resetting it
            // splits the command in two, so what is counted afterwards belongs to the generation
            // alone.
            analysisReads = ChannelPorts::CallCount("ReadScaledPixels");
            ChannelPorts::ResetTestControls();
            return KalidorRun::kDialogMake;
        };
        const size_t documents = m_host.Host().DocumentCount();
        ASSERT_EQ(RunCommand(KalidorAutoPlugin::kPlayWithDialog, mode), 0);
        EXPECT_EQ(m_host.Host().DocumentCount(), documents + 1) << "the result document";
        // This also guards the check that follows: if the call were no longer counted under this
        // name, a count of 0 for the generation would prove nothing.
        EXPECT_GT(analysisReads, 0) << "the analysis read the document";
        EXPECT_EQ(ChannelPorts::CallCount("ReadScaledPixels"), 0) << "the generation read it again";
        ExpectReleased(*m_plugin->probe);
    }
    ChannelPorts::ResetTestControls();
}

// A stored separation that does not read ends the command with the reader's code and
// makes nothing.
TEST_F(KalidorRunInProcess, UnreadableStoredSeparationEndsTheCommand)
{
    const int32_t id = MakeDocument(16, 16, "crafted.psd");
    Document& doc = *m_host.Host().FindDocument(id)->doc;
    std::vector<uint8_t> crafted(1040, 0);
    crafted[1] = 1;       // version 0x10000
    crafted[1028] = 0x7F; // an item count far beyond the bytes
    // The version is stored with its high byte first, 00 01 00 00. Read the same way, a count that
    // begins with 0x7F runs to more than two thousand million items, while the buffer ends 12
    // bytes after the count starts. The reader has to refuse it before it makes room for the
    // items.
    doc.Resources().Add(FourCC("Sep "), crafted);
    // The reader's -36 comes back unchanged as the command's result, and with the source as the
    // one document still open no result was begun.
    EXPECT_EQ(RunCommand(0), -36);
    EXPECT_EQ(m_host.Host().DocumentCount(), 1u);
    ExpectReleased(*m_plugin->probe);
}

} // namespace

// Release leaves the run as before any command: every value a command sets goes back
// to its first value (the document's description, the colour settings, the generation's
// bookkeeping were left as the last command set them), and the autosave lock is given
// up while its file stays.
TEST_F(KalidorRunInProcess, ReleaseLeavesTheStateOfARunBeforeAnyCommand)
{
    ProbeRun& run = *m_plugin->probe;
    KalidorRunState& state = run.Writable();
    // A state as constructed supplies most of the expected values, so a changed default needs no
    // change here.
    const KalidorRunState fresh;
    const std::string folder = kalidortest::HomeFolder() + "/release-lock";
    fs::create_directories(folder);
    // Sets the path from folder and title and takes the lock as well, which is why the descriptor
    // is checked next. The release of a lock that was never held would show nothing.
    run.SetAutosavePath(folder, "held.psd");
    ASSERT_EQ(run.State().autosavePath, folder + "/held.spt");
    ASSERT_GE(run.State().autosaveLock.Get(), 0);
    // From here on the fields are given values as a command would leave them. One that Release
    // does not reset keeps its value and fails below, so a field added to the state needs a line
    // here and a check after the release.
    state.documentTitle = "held.psd";
    state.documentIndex = 7;
    state.documentInfo.width = 640;
    state.pixelInfo.mode = 3;
    state.channelOffset = 3;
    state.rulerUnits = 5;
    state.repeatInfo.tileRight = 99;
    state.repeatDisplay.length1 = 12.5;
    state.workingRGB = state.workingCMYK = state.workingLab = "profile";
    state.productionCurvePath = "/curve.amp";
    state.colorManagementOption = 2;
    state.hasEmbeddedProfile = true;
    state.autosaveBusy = true;
    state.separationSnapshot = {1, 2, 3};
    state.preKalidorIndex = state.kalidorIndex = state.sepCurveIndex = state.sepColorationIndex =
        state.indexedIndex = 4;
    state.chainHandle = 9;
    state.analysis.histograms.count = 11;
    state.resultNames[1] = "H-held";
    state.resultDocumentIndex = 3;
    state.resultFailureShown = true;

    run.Release();
    EXPECT_EQ(run.State().documentTitle, fresh.documentTitle);
    EXPECT_EQ(run.State().documentIndex, fresh.documentIndex);
    EXPECT_EQ(run.State().documentInfo.width, fresh.documentInfo.width);
    EXPECT_EQ(run.State().pixelInfo.mode, fresh.pixelInfo.mode);
    // The indices, the handle and the channel offset go back to -1 and not to 0, because 0 is a
    // valid stage index and a valid offset.
    EXPECT_EQ(run.State().channelOffset, -1);
    EXPECT_EQ(run.State().rulerUnits, fresh.rulerUnits);
    EXPECT_EQ(run.State().repeatInfo.tileRight, fresh.repeatInfo.tileRight);
    EXPECT_EQ(run.State().repeatDisplay.length1, fresh.repeatDisplay.length1);
    for (const std::string* text :
         {&run.State().workingRGB, &run.State().workingCMYK, &run.State().workingLab,
          &run.State().productionCurvePath, &run.State().autosavePath, &run.State().resultNames[1]})
        EXPECT_TRUE(text->empty()) << *text;
    EXPECT_EQ(run.State().colorManagementOption, fresh.colorManagementOption);
    EXPECT_FALSE(run.State().hasEmbeddedProfile);
    EXPECT_FALSE(run.State().autosaveBusy);
    EXPECT_TRUE(run.State().separationSnapshot.empty());
    for (int32_t index : {run.State().preKalidorIndex, run.State().kalidorIndex, run.State().sepCurveIndex,
                          run.State().sepColorationIndex, run.State().indexedIndex, run.State().chainHandle})
        EXPECT_EQ(index, -1);
    EXPECT_EQ(run.State().analysis.histograms.count, fresh.analysis.histograms.count);
    EXPECT_EQ(run.State().resultDocumentIndex, 0);
    EXPECT_FALSE(run.State().resultFailureShown);
    // A descriptor of -1 shows that the run let go of its lock. The attempt below confirms it from
    // outside, through a second descriptor on the same lock file.
    EXPECT_EQ(run.State().autosaveLock.Get(), -1);

    // The lock is free: a lock taken on the same file now succeeds.
    const int fd = ::open((folder + "/held.spt.lock").c_str(), O_RDWR | O_CREAT | O_CLOEXEC, 0600);
    ASSERT_GE(fd, 0);
    EXPECT_EQ(FileLock(fd, 2 + 4), 0) << "the released run still held the autosave lock";
    ::close(fd);
    fs::remove_all(folder);
}
