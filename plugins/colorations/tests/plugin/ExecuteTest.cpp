// The whole command in process: what it starts is ended on every road out of it, the
// refusals leave the document as it was, the window's discard and the Control-key cancel
// end it with -128, the document's profile follows its mode class, and standard output
// stays the host program's.
#include "framework/cms/CStPrefFileXML.h"
#include "framework/cms/CStSpectrometer.h"
#include "framework/extensions/CPSProperties.h"
#include "framework/extensions/SpotMeasurePrompt.h"
#include "framework/host/docport/PSDocumentProperties.h"
#include "libs/utilities/Boundary.h"
#include "platform/host/doc/Document.h"
#include "plugins/colorations/ColorationsPreview.h"
#include "plugins/colorations/core/ColorationsMerge.h"
#include "plugins/colorations/core/ColorationsPrefKeys.h"
#include "plugins/colorations/core/ColorationsPrefs.h"
#include "plugins/colorations/preferences/ColorationsSpectrometer.h"
#include "plugins/colorations/tests/example/ColorationsExample.h"
#include "plugins/colorations/tests/plugin/ColorationsTestSupport.h"

#include <gtest/gtest.h>
#include <lcms2.h>

#include <cstring>
#include <filesystem>
#include <fstream>
#include <functional>
#include <memory>
#include <string>
#include <vector>

namespace {

using tvrk::host::Document;

// Counts what the run starts and ends; the window answers as scripted.
class CountingWorld : public ColorationsRunWorld
{
public:
    void StartKit() override { ++kitStarts; }
    void StopKit() override { ++kitStops; }
    // A result of 0 lets the run go on to its window.
    int32_t StartImages() override
    {
        ++imageStarts;
        return 0;
    }
    // The names are kept so that tests can compare the profile a run settled on with the working
    // profiles it handed over.
    void SetWorkingProfiles(const std::string& rgb, const std::string& cmyk) override
    {
        workingRGB = rgb;
        workingCMYK = cmyk;
    }
    void StopImages() override { ++imageStops; }
    // The hook is called while the run's state is still alive. That makes it the place to look at
    // the preview, which the tear-down deletes before GuardedRun returns.
    int32_t RunMainWindow(ColorationsPlugin& plugin) override
    {
        ++windows;
        if (duringWindow)
            duringWindow(plugin);
        return windowResult;
    }
    int kitStarts = 0, kitStops = 0, imageStarts = 0, imageStops = 0, windows = 0;
    // The answer decides how the run ends: 1 gives 0, 2 discards and gives -128, and -1 stands for
    // a window that could not be made and gives -148.
    int32_t windowResult = 1;
    // What the test looks at while the window would be open.
    std::function<void(ColorationsPlugin&)> duringWindow;
    std::string workingRGB, workingCMYK;
};

class CancellingPrompts : public ColorationsPrompts
{
public:
    // Answering 2 with the box unticked is the cancel that turns a run with Control held into
    // -128.
    int32_t ShowMessageInfo(int32_t, int32_t, int32_t, const char*, bool& ticked) override
    {
        ticked = false;
        ++asked;
        return 2;
    }
    int asked = 0;
};

// The key provider set in SetUp reads this flag, so a test presses or releases Control by
// assigning it, without setting another provider.
bool g_control = false;

// The array parameter admits just a four-character literal with its terminator. A missing resource
// gives an empty vector, the same as an empty payload, so tests that must tell them apart also
// check the count.
std::vector<uint8_t> Payload(const Document& doc, const char (&type)[5])
{
    const auto* record = doc.Resources().Find(FourCC(type), 1);
    return record ? tvrk::host::ImageResourceBlock::PayloadOf(*record) : std::vector<uint8_t>{};
}

class ColorationsExecute : public colorationstest::InProcess
{
protected:
    void SetUp() override
    {
        // If the base set-up fails there is no plug-in to run, so the rest of this set-up is
        // skipped.
        ASSERT_NO_FATAL_FAILURE(InProcess::SetUp());
        const std::string dir = colorationstest::ConfigHome() + "/execute";
        std::filesystem::create_directories(dir);
        // The file is removed before it is opened, so preferences written by an earlier test do
        // not reach this one.
        std::filesystem::remove(dir + "/Cv Rodovarerov.xprf");
        m_prefs = std::make_unique<CStPrefFileXML>(NPath(dir + "/Cv Rodovarerov.xprf"));
        // The run world is a plain pointer to a member of this fixture, so TearDown has to
        // withdraw it before the fixture goes.
        SetColorationsRunWorld(&m_world);
        SetControlKeyProvider([] { return g_control; });
        g_control = false;
    }
    void TearDown() override
    {
        // The hooks are withdrawn first and the preference file is closed next, so both are gone
        // before the base class takes down its own part.
        SetControlKeyProvider(nullptr);
        SetColorationsRunWorld(nullptr);
        m_prefs.reset();
        InProcess::TearDown();
    }
    // The counts are exact, so this holds for one run per world. A test that runs several times
    // assigns a new CountingWorld before each run, otherwise the second would show 2. That
    // assignment also drops the window hook, which must be set after it.
    void ExpectBalanced()
    {
        EXPECT_EQ(m_world.kitStarts, 1);
        EXPECT_EQ(m_world.kitStops, 1);
        EXPECT_EQ(m_world.imageStarts, 1);
        EXPECT_EQ(m_world.imageStops, 1);
    }
    // Each call adds another example document and makes it the target. The reference points at the
    // host's own document, so resources changed through it are what the next run sees.
    Document& Design()
    {
        const int32_t id = colorationstest::MakeExampleDocument(m_host.Host(), "design.psd");
        m_host.Host().SetTargetDocument(id);
        return *m_host.Host().FindDocument(id)->doc;
    }
    CountingWorld m_world;
    std::unique_ptr<CStPrefFileXML> m_prefs;
};

TEST_F(ColorationsExecute, ARunOnTheDesignKeepsItsColorationsAndEndsWhatItStarted)
{
    Document& doc = Design();
    // Standard output is captured around the run alone, so the search for locale text concerns
    // what the run printed.
    testing::internal::CaptureStdout();
    EXPECT_EQ(ColorationsPlugin::GuardedRun(m_plugin.get()), 0);
    const std::string printed = testing::internal::GetCapturedStdout();
    EXPECT_EQ(printed.find("LC_ALL"), std::string::npos) << printed;
    ExpectBalanced();
    EXPECT_EQ(m_world.windows, 1);
    EXPECT_FALSE(m_world.workingRGB.empty());
    EXPECT_FALSE(m_world.workingCMYK.empty());
    EXPECT_EQ(m_plugin->Run().current.GetColorationCount(), 0u) << "the run's state is dropped";
    EXPECT_EQ(m_plugin->Run().rowLayout, nullptr);
    // Both colorations come back embedded, their items rebuilt from the document's channels.
    const std::vector<uint8_t> written = Payload(doc, "XCM ");
    // The payload is turned into text so that its attributes can be searched. The names show that
    // both colorations survived, and "Grana" that their items hold the document's channels.
    const std::string text(written.begin(), written.end());
    for (const char* part : {"Name=\"design\"", "Name=\"Verano\"", "Name=\"Invierno\"", "Grana"})
        EXPECT_NE(text.find(part), std::string::npos) << part;
    // No coloration may still be marked as local once the set is stored in the document.
    EXPECT_EQ(text.find("Location=\"Local\""), std::string::npos);
    EXPECT_EQ(Payload(doc, "cocf"), WriteSelectionRectangle(colorationstest::ExampleSelectionRectangle()));
    // Only the end of the path is compared, since the folder depends on where the module was
    // built.
    EXPECT_TRUE(m_plugin->Run().ripMonitorPath.ends_with("jovRipEngine/jovRipMonitor"))
        << m_plugin->Run().ripMonitorPath;
}

TEST_F(ColorationsExecute, RefusalsAndCancelsEndTheRunAndWriteOnlyWhatTheyMay)
{
    struct Case
    {
        const char* what;
        std::function<Document&()> make;
        std::function<void()> script;
        int32_t result;
        bool rectangleWritten; // the tear-down stores the rectangle it read
    };
    // This refusal depends on the depth of 16 bits, so a small RGB document of its own is used
    // instead of the example.
    const auto sixteenBits = [this]() -> Document& {
        auto doc = std::make_unique<Document>(Document::kRGB, 8, 8, 16);
        doc->SetTitle("hondo.psd");
        const int32_t id = m_host.Host().AddDocument(std::move(doc));
        m_host.Host().SetTargetDocument(id);
        return *m_host.Host().FindDocument(id)->doc;
    };
    const auto textLayer = [this]() -> Document& {
        Document& doc = Design();
        tvrk::host::DocLayer& layer = doc.AddLayer("t", {0, 0, 8, 8});
        layer.kind = 3;
        // Assigning the list replaces any earlier target, so the text layer is the sole layer the
        // run finds targeted.
        doc.TargetLayerIds() = {layer.id};
        return doc;
    };
    const auto design = [this]() -> Document& { return Design(); };
    // The plug-in is given a plain pointer to this object. The loop sets the prompts back to null
    // before each case and once more after the last one.
    static CancellingPrompts cancelling;
    // The two refusals end with 0, not with an error. The rectangle is expected to be written just
    // in the last two cases, where the run got as far as its window.
    const Case cases[] = {
        {"16 bits per channel", sixteenBits, nullptr, 0, false},
        {"a text layer, question declined", textLayer, nullptr, 0, false},
        {"Control held, update cancelled", design,
         [this] {
             g_control = true;
             m_plugin->SetPrompts(&cancelling);
         },
         -128, false},
        {"the window discards", design, [this] { m_world.windowResult = 2; }, -128, true},
        {"the window cannot be made", design, [this] { m_world.windowResult = -1; }, -148, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // The resets come before the script, because the script sets the window's answer, the
        // Control flag or the prompts for this case.
        m_world = CountingWorld();
        g_control = false;
        m_plugin->SetPrompts(nullptr);
        // The path names a layout that is not there. A run that reaches its tear-down must leave
        // the preference as it was, neither cleared nor replaced.
        ColorationsPrefs::WriteText(ColorationsKeys::kLayoutPathKey, "/nowhere/channel.lyt");
        Document& doc = c.make();
        // The tear-down must write back the rectangle it read, not one of its own.
        doc.Resources().Remove(FourCC("cocf"), 0);
        const SelectionRectangle kept = colorationstest::ExampleSelectionRectangle();
        doc.Resources().Add(FourCC("cocf"), WriteSelectionRectangle(kept));
        // The copy is taken after the known rectangle is in place and covers all resources, so the
        // later comparison also catches a written "XCM " or any other addition.
        const tvrk::host::ImageResourceBlock before = doc.Resources();
        if (c.script)
            c.script();
        // Alerts raised while the case was being prepared are dropped, so they do not mix with
        // those of the run.
        m_host.TakeAlerts();
        // As the shell does before each run.
        m_plugin->InitData();
        EXPECT_EQ(ColorationsPlugin::GuardedRun(m_plugin.get()), c.result);
        // This holds for the refused cases too: the kit and the images are started before the
        // document is refused, so every way out has to stop them.
        ExpectBalanced();
        if (c.rectangleWritten) {
            EXPECT_EQ(doc.Resources().Count(FourCC("cocf")), 1);
            EXPECT_EQ(Payload(doc, "cocf"), WriteSelectionRectangle(kept));
            EXPECT_EQ(ColorationsPrefs::ReadText(ColorationsKeys::kLayoutPathKey), "/nowhere/channel.lyt");
        } else {
            EXPECT_TRUE(doc.Resources() == before) << "nothing written";
        }
    }
    g_control = false;
    m_plugin->SetPrompts(nullptr);
}

// A stored rectangle this build cannot read (another version, one cut short) is not taken
// for an empty one: the run tells why once, shows the whole document, and leaves the
// stored bytes as they were unless the rectangle is set anew in the window.
TEST_F(ColorationsExecute, AStoredRectangleThisBuildCannotReadIsKept)
{
    // The record opens with its version, high byte first: 00 02 00 00. Changing the second byte to
    // 03 makes it read as 0x00030000, while the length stays right.
    std::vector<uint8_t> later = WriteSelectionRectangle(colorationstest::ExampleSelectionRectangle());
    later[1] = 0x03; // version 0x00030000
    const std::vector<uint8_t> whole = WriteSelectionRectangle(colorationstest::ExampleSelectionRectangle());
    // The version is still readable in the first 60 bytes, so the run has to give the length as
    // its reason, not the version.
    const std::vector<uint8_t> cut(whole.begin(), whole.begin() + 60);
    // The rectangle differs from the default in its left edge alone, so writing back the default
    // instead of the one set in the window would be noticed.
    SelectionRectangle set = DefaultSelectionRectangle();
    set.left = 12.5;
    const struct
    {
        const char* what;
        std::vector<uint8_t> stored;
        bool setInWindow;
        const char* reason;
    } cases[] = {
        {"another version", later, false, "is of version 0x00030000, not 0x00020000"},
        {"cut short", cut, false, "is cut short: 60 of 573 bytes"},
        {"another version, a rectangle set in the window", later, true,
         "is of version 0x00030000, not 0x00020000"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        Document& doc = Design();
        doc.Resources().Remove(FourCC("cocf"), 0);
        doc.Resources().Add(FourCC("cocf"), c.stored);
        // This stays false if the window is not reached, so the later check also shows that the
        // unreadable record did not end the run.
        bool defaultsShown = false;
        // The hook acts between the reading of the rectangle and its writing back. It refers to
        // locals of this pass, so it is replaced in the next pass and cleared after the loop.
        m_world.duringWindow = [&](ColorationsPlugin& plugin) {
            defaultsShown = plugin.Run().selectionRectangle == DefaultSelectionRectangle();
            if (c.setInWindow)
                plugin.Run().selectionRectangle = set;
        };
        std::vector<std::string> heard;
        m_plugin->InitData();
        {
            // The inner block limits the listener to the run, so texts from the preparation or the
            // checks are not counted.
            const tvrk::BoundaryListener listener([&](const std::string& text) { heard.push_back(text); });
            EXPECT_EQ(ColorationsPlugin::GuardedRun(m_plugin.get()), 0);
        }
        EXPECT_TRUE(defaultsShown);
        // Messages holding the reason are counted, not just looked for, because a second report of
        // the same record is also a failure.
        size_t told = 0;
        for (const std::string& text : heard)
            told += text.find(c.reason) != std::string::npos ? 1 : 0;
        EXPECT_EQ(told, 1u) << testing::PrintToString(heard);
        EXPECT_EQ(doc.Resources().Count(FourCC("cocf")), 1);
        // Without a change in the window the stored bytes come back exactly, wrong version or
        // missing end included. With a change the record is written anew in the current form.
        EXPECT_EQ(Payload(doc, "cocf"), c.setInWindow ? WriteSelectionRectangle(set) : c.stored);
    }
    m_world.duringWindow = nullptr;
}

TEST_F(ColorationsExecute, TheDocumentProfileFollowsTheModeClass)
{
    struct Case
    {
        int16_t mode;
        const char* title;
        bool cmyk, lab;
    };
    const Case cases[] = {
        {Document::kCMYK, "tinta.psd", true, false},
        {Document::kLab, "lab.psd", false, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.title);
        m_world = CountingWorld();
        MakeTargetDocument(c.mode, c.title);
        EXPECT_EQ(ColorationsPlugin::GuardedRun(m_plugin.get()), 0);
        ExpectBalanced();
        // A never-saved document: no path, no folder, and the run went on.
        EXPECT_TRUE(m_plugin->Run().documentPath.empty());
        EXPECT_TRUE(m_plugin->Run().documentFolder.empty());
        // Neither document carries a profile of its own. CMYK then takes the working CMYK profile
        // handed to the host, while Lab takes a profile of fixed name.
        if (c.cmyk) {
            EXPECT_EQ(m_plugin->Run().profileName, m_world.workingCMYK);
        }
        if (c.lab) {
            EXPECT_EQ(m_plugin->Run().profileName, "Generic Lab Profile");
        }
    }
}

// The instruments a run asks for, each keeping the options it was given.
class RecordingInstruments : public SpectrometerFactory
{
public:
    // The kind is recorded before it is judged, so a request for a kind without a driver is seen
    // as well.
    std::unique_ptr<CStSpectrometer> Create(int32_t kind) override
    {
        made.push_back(kind);
        if (kind != 3 && kind != 5 && kind != 7)
            return nullptr;
        return std::make_unique<CStSpectrometer>(false);
    }
    std::vector<int32_t> made;
};

// A null instrument gives an empty list, which the cases use for "no instrument". An option that
// GetParameter does not fill shows as -1.
std::vector<int32_t> Parameters(CStSpectrometer* instrument)
{
    std::vector<int32_t> values;
    for (int32_t i = 0; instrument && i < 6; ++i) {
        int32_t value = -1;
        instrument->GetParameter(i, &value);
        values.push_back(value);
    }
    return values;
}

TEST_F(ColorationsExecute, TheInstrumentAndItsTextsComeFromThePreferencesAndThePluginsStrings)
{
    namespace K = ColorationsKeys;
    RecordingInstruments instruments;
    // The factory is a local object, so it has to be withdrawn before the test returns.
    SetRunSpectrometerFactory(&instruments);
    struct Case
    {
        const char* what;
        std::vector<std::pair<const char*, int32_t>> prefs;
        int32_t kind;
        std::vector<int32_t> parameters; // options 0 to 5; empty: no instrument
    };
    // These are the options of an instrument nobody has set. They serve as the base of each
    // expectation, so the test does not state the defaults itself.
    const std::vector<int32_t> untouched = Parameters(std::make_unique<CStSpectrometer>(false).get());
    // Puts the given option and value pairs over the untouched list. For example {2, 2} and {3,
    // 19200} change the port and speed and leave options 0, 1, 4 and 5 as they were.
    auto with = [&](std::initializer_list<std::pair<int, int32_t>> set) {
        std::vector<int32_t> values = untouched;
        for (const auto& [option, value] : set)
            values[size_t(option)] = value;
        return values;
    };
    // The UV preference arrives as a flag, so a stored 5 becomes 1 in option 5. In the X-Rite case
    // the stored luminance of 7 must not appear in option 0. Without a type preference the run
    // still asks once, for kind 1.
    const Case cases[] = {
        {"i1 with every option, the UV filter as a flag",
         {{K::kSpectroType, 3},
          {K::kI1Luminace, 2},
          {K::kI1Observer, 1},
          {K::kI1FilerUV, 5},
          {K::kSpectroReadCount, 4}},
         3,
         with({{0, 2}, {1, 1}, {5, 1}, {4, 4}})},
        {"X-Rite: only its port and speed; the i1 keys are not its own",
         {{K::kSpectroType, 5}, {K::kXRitePort, 2}, {K::kXRiteSpeed, 19200}, {K::kI1Luminace, 7}},
         5,
         with({{2, 2}, {3, 19200}})},
        {"SpectroPad with a missing key left as it is",
         {{K::kSpectroType, 7}, {K::kSpectroPadObserver, 1}, {K::kSpectroPadFilerUV, 0}},
         7,
         with({{1, 1}, {5, 0}})},
        {"no type: none", {}, 1, {}},
        {"a kind without a driver: none", {{K::kSpectroType, 4}}, 4, {}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        m_world = CountingWorld();
        // Every key the cases use is removed first, because a value left by the case before would
        // look like a preference of this one.
        for (const char* key :
             {K::kSpectroType, K::kI1Luminace, K::kI1Observer, K::kI1FilerUV, K::kXRitePort, K::kXRiteSpeed,
              K::kSpectroPadObserver, K::kSpectroPadFilerUV, K::kSpectroReadCount})
            ColorationsPrefs::Remove(key);
        for (const auto& [key, value] : c.prefs)
            ColorationsPrefs::WriteInt(key, value);
        instruments.made.clear();
        Design();
        m_plugin->InitData();
        EXPECT_EQ(ColorationsPlugin::GuardedRun(m_plugin.get()), 0);
        // The list must hold exactly one entry, so a run that asks twice fails even if the kind is
        // right.
        EXPECT_EQ(instruments.made, std::vector<int32_t>{c.kind});
        // The instrument outlives the run.
        EXPECT_EQ(Parameters(ColorationsSpectrometer::Get()), c.parameters);
        // An instrument from the case before is still alive when the next run starts. In the cases
        // without one, both pointers therefore have to be null, which shows that the old
        // instrument was let go.
        EXPECT_EQ(CStSpectrometer::GetCurrent(), ColorationsSpectrometer::Get());
    }
    EXPECT_EQ(GetSpotMeasureTexts().whiteReference, "Coloque el lector sobre la referencia de blanco.");
    EXPECT_EQ(GetSpotMeasureTexts().surface, "Fondo");
    EXPECT_EQ(GetSpotMeasureTexts().cancel, "Cancelar");
    // The instrument, the factory and the texts live outside the fixture, so they are put back by
    // hand for the tests that follow.
    ColorationsSpectrometer::Destroy();
    SetRunSpectrometerFactory(nullptr);
    SetSpotMeasureTexts(SpotMeasureTexts());
}

// The stages of a chain, by what they are.
std::vector<std::string> StageNames(const CPILayerFilterCTNR& chain, const ColorationsPreview& p)
{
    // Stages are recognised by comparing addresses with those the preview holds, so the result
    // shows both order and identity. An inactive stage gets " (off)", and one the preview does not
    // know becomes "?".
    std::vector<std::string> names;
    for (int32_t i = 0; i < chain.GetStageCount(); ++i) {
        const CPILayerFilter* stage = chain.GetStage(i);
        std::string name = stage == p.reader.get() || stage == p.rowReader.get()           ? "reader"
                           : stage == p.preProfile.get()                                   ? "pre-profile"
                           : stage == p.coloration.get() || stage == p.rowColoration.get() ? "coloration"
                           : stage == p.proofing.get()                                     ? "proofing"
                           : stage == p.repeater.get()                                     ? "repeater"
                           : stage == p.layout.get()                                       ? "layout"
                                                                                           : "?";
        names.push_back(name + (chain.IsStageActiveAt(i) ? "" : " (off)"));
    }
    return names;
}

TEST_F(ColorationsExecute, ThePreviewChainsFollowTheModeClassAndTheCompositeChannels)
{
    struct Case
    {
        const char* what;
        int16_t mode; // -1: the design
        bool composites;
        std::vector<std::string> preview;
        bool hideBackground = false;
    };
    // The pre-profile and proofing stages are in the chain but switched off, which is different
    // from being absent as in the second list.
    const std::vector<std::string> withPreProfile = {"reader", "pre-profile (off)", "coloration",
                                                     "proofing (off)", "repeater"};
    const std::vector<std::string> without = {"reader", "coloration", "proofing (off)", "repeater"};
    // The pre-profile stage needs both composite channels and a mode other than grey. Hiding the
    // background does not change the chain.
    const Case cases[] = {
        {"RGB with composite channels", -1, true, withPreProfile},
        {"RGB without composite channels", -1, false, without},
        {"CMYK with composite channels", Document::kCMYK, true, withPreProfile},
        {"grey: no pre-profile stage", Document::kGrayscale, true, without},
        {"RGB, the background channel hidden", -1, true, withPreProfile, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        m_world = CountingWorld();
        // The preferences are written before the run because the run takes them over when it
        // builds its set and preview.
        ColorationsPrefs::WriteFlag(ColorationsKeys::kUseCompositeChannels, c.composites);
        ColorationsPrefs::WriteFlag(ColorationsKeys::kHideBackground, c.hideBackground);
        if (c.mode < 0)
            Design();
        else
            MakeTargetDocument(c.mode, "modo.psd");
        // The checks below live in the hook and would be silently skipped if the window did not
        // open, so the flag is tested after the run.
        bool looked = false;
        m_world.duringWindow = [&](ColorationsPlugin& plugin) {
            looked = true;
            ColorationsRunState& run = plugin.Run();
            // A failed ASSERT here returns from the hook alone. The run still reaches its
            // tear-down, and the balance is checked as usual.
            ASSERT_NE(run.preview, nullptr);
            const ColorationsPreview& p = *run.preview;
            EXPECT_EQ(StageNames(*p.previewChain, p), c.preview);
            EXPECT_EQ(StageNames(*p.colorationChain, p), (std::vector<std::string>{"reader", "coloration"}));
            EXPECT_EQ(p.previewChain->IndexOfStage(p.layout.get()), -1) << "made, not added";
            EXPECT_FALSE(p.layout->IsActive());
            // The coloration stage comes third with a pre-profile stage and second without it, so
            // the stored positions must be compared with the chain in every case.
            EXPECT_EQ(p.preProfileIndex, p.previewChain->IndexOfStage(p.preProfile.get()));
            EXPECT_EQ(p.colorationIndex, p.previewChain->IndexOfStage(p.coloration.get()));
            // The row's preview draws through the coloration chain, one source per coloration.
            ASSERT_NE(run.rowFilterItem, nullptr);
            EXPECT_EQ(run.rowFilterItem->GetFilterChain(), p.colorationChain.get());
            EXPECT_EQ(run.rowFilterItem->GetStageIndex(), p.rowColorationIndex);
            EXPECT_EQ(p.rowSources.size(), run.current.GetColorationCount());
            ASSERT_FALSE(p.rowSources.empty()) << "at least the channel coloration";
            // The row sources stand in the order of the colorations, so the first has to refer to
            // the first coloration of the set.
            EXPECT_EQ(p.rowSources[0], CPIRowColorationStage::ReferenceOf(run.current.GetColorationAt(0)));
            EXPECT_NE(p.setFiller, nullptr);
            EXPECT_NE(p.marked, nullptr);
            // The merged set: the host's working profiles of the run, the background shown.
            NProfile working;
            NString name;
            // Slot 1 has to give the working RGB profile and slot 4 the working CMYK profile,
            // under the names handed to the host at the start of the run.
            ASSERT_TRUE(run.current.FindWorkingProfile(working, 1));
            working.GetProfileName(name);
            EXPECT_EQ(name.GetUtf8(), m_world.workingRGB);
            ASSERT_TRUE(run.current.FindWorkingProfile(working, 4));
            working.GetProfileName(name);
            EXPECT_EQ(name.GetUtf8(), m_world.workingCMYK);
            EXPECT_EQ(run.current.GetHideExtraItems(), c.hideBackground);
            // Framework code asks the run's document through the current properties.
            CPSProperties* properties = GetCurrentPSProperties();
            ASSERT_NE(properties, nullptr);
            EXPECT_TRUE(properties->IsAvailable());
            char title[64] = {};
            EXPECT_EQ(properties->GetDocumentName(title, sizeof title), 0);
            EXPECT_EQ(std::string(title), run.documentTitle);
            // The repeat display defaults for the document's resolution.
            EXPECT_EQ(p.repeatDisplay.blendMode, int32_t(FourCC("Nrml")));
            // The defaults depend on the resolution: at 72 the two lengths would be 72 and 18.
            EXPECT_DOUBLE_EQ(p.repeatDisplay.length1, run.document.resolution);
            EXPECT_DOUBLE_EQ(p.repeatDisplay.length2, run.document.resolution / 4);
            // Both chains keep the document's summary with the helper's mode code.
            for (const CPILayerFilterCTNR* chain : {p.previewChain.get(), p.colorationChain.get()}) {
                // The record is read by byte offset: four 32-bit integers from 0, a double at 16
                // and a 32-bit integer at 24. Copying with memcpy avoids any demand on its
                // alignment.
                const auto* kept = static_cast<const unsigned char*>(chain->GetAuxiliaryRecord());
                ASSERT_NE(kept, nullptr);
                int32_t first[4] = {};
                double resolution = 0;
                int32_t channels = 0;
                std::memcpy(first, kept, sizeof first);
                std::memcpy(&resolution, kept + 16, sizeof resolution);
                std::memcpy(&channels, kept + 24, sizeof channels);
                EXPECT_EQ(first[0], int32_t(run.document.width));
                EXPECT_EQ(first[1], int32_t(run.document.height));
                EXPECT_EQ(first[2], run.selection.mode);
                EXPECT_EQ(first[3], 8);
                // Without the checks against zero, a summary that was left blank on both sides
                // would pass the comparisons.
                EXPECT_GT(first[0], 0);
                EXPECT_DOUBLE_EQ(resolution, run.document.resolution);
                EXPECT_EQ(channels, run.document.channelCount);
                EXPECT_GT(channels, 0);
            }
        };
        m_plugin->InitData();
        EXPECT_EQ(ColorationsPlugin::GuardedRun(m_plugin.get()), 0);
        EXPECT_TRUE(looked);
        ExpectBalanced();
        EXPECT_EQ(m_plugin->Run().preview, nullptr) << "the tear-down deletes the preview";
        EXPECT_TRUE(GetCurrentPSProperties() == nullptr || !GetCurrentPSProperties()->IsAvailable())
            << "outside a run nothing answers";
    }
    // These two flags are removed so that they go back to their defaults once the test is done.
    ColorationsPrefs::Remove(ColorationsKeys::kUseCompositeChannels);
    ColorationsPrefs::Remove(ColorationsKeys::kHideBackground);
}

TEST_F(ColorationsExecute, TheTrackerShowsTheStoredRectangleInPixelsUnderThePluginsNumbers)
{
    struct Case
    {
        const char* what;
        bool visible;
        NRGBColor color;
        bool colorStored;
    };
    // In the last case the blue key is missing, and the colour must come out as white with blue at
    // 65535, not as yellow with blue at 0.
    const Case cases[] = {
        {"stored colour, guides shown", true, NRGBColor{65535, 0, 4096}, true},
        {"guides hidden", false, NRGBColor{0, 65535, 0}, true},
        {"only red and green stored: white", true, NRGBColor{65535, 65535, 65535}, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        m_world = CountingWorld();
        namespace K = ColorationsKeys;
        ColorationsPrefs::WriteFlag(K::kGuidesVisible, c.visible);
        // The colour is stored as three separate numbers, each under a key composed of the guide
        // colour's key and the component's.
        ColorationsPrefs::WriteInt(ColorationsPrefs::Composite(K::kGuidesColor, K::kRed), c.color.red);
        ColorationsPrefs::WriteInt(ColorationsPrefs::Composite(K::kGuidesColor, K::kGreen), c.color.green);
        if (c.colorStored)
            ColorationsPrefs::WriteInt(ColorationsPrefs::Composite(K::kGuidesColor, K::kBlue), c.color.blue);
        else
            ColorationsPrefs::Remove(ColorationsPrefs::Composite(K::kGuidesColor, K::kBlue));
        Document& doc = Design();
        m_world.duringWindow = [&](ColorationsPlugin& plugin) {
            const ColorationsRunState& run = plugin.Run();
            const ColorationsPreview& p = *run.preview;
            // The expected pixels come from the same conversion the plug-in offers, fed with this
            // document's resolution and size. The test thus checks that the stored rectangle
            // reaches the tracker, with its sides in the order top, left, bottom, right.
            const SelectionPixels expected = SelectionRectangleInPixels(
                colorationstest::ExampleSelectionRectangle(), doc.Resolution(), doc.Width(), doc.Height());
            EXPECT_EQ(p.tracker->GetRect(),
                      (TrackerRect{expected.top, expected.left, expected.bottom, expected.right}));
            EXPECT_EQ(p.guideColor, c.color);
            // Hiding the guides disables the tracker but leaves the eyedropper enabled.
            EXPECT_EQ(p.components->IsComponentEnabled(p.tracker.get()), c.visible);
            EXPECT_TRUE(p.components->IsComponentEnabled(p.eyedropper.get()));
        };
        m_plugin->InitData();
        EXPECT_EQ(ColorationsPlugin::GuardedRun(m_plugin.get()), 0);
    }
}

// An sRGB profile as a document carries it.
std::vector<uint8_t> SRGBProfileBytes()
{
    cmsHPROFILE profile = cmsCreate_sRGBProfile();
    cmsUInt32Number size = 0;
    // With a null buffer Little CMS just reports the size needed. The second call then fills a
    // vector of that size, which stays valid after the profile is closed.
    cmsSaveProfileToMem(profile, nullptr, &size);
    std::vector<uint8_t> bytes(size);
    cmsSaveProfileToMem(profile, bytes.data(), &size);
    cmsCloseProfile(profile);
    return bytes;
}

TEST_F(ColorationsExecute, AnEmbeddedProfileIsTheDocumentsAndTheReadersSource)
{
    Document& doc = Design();
    doc.SetIccProfile(SRGBProfileBytes());
    bool looked = false;
    m_world.duringWindow = [&](ColorationsPlugin& plugin) {
        looked = true;
        const ColorationsRunState& run = plugin.Run();
        // The design is RGB too, so the name must differ from the working RGB profile to show that
        // the embedded one was used. The reader's output type of 0 agrees with the space found for
        // the document's profile.
        EXPECT_TRUE(run.embeddedProfile);
        EXPECT_NE(run.documentProfile, nullptr);
        EXPECT_EQ(run.documentProfileSpace, 0);
        EXPECT_FALSE(run.profileName.empty());
        EXPECT_NE(run.profileName, m_world.workingRGB);
        EXPECT_EQ(run.preview->reader->GetOutputColorType(), 0);
    };
    EXPECT_EQ(ColorationsPlugin::GuardedRun(m_plugin.get()), 0);
    EXPECT_TRUE(looked);
    EXPECT_EQ(m_plugin->Run().documentProfile, nullptr) << "closed by the tear-down";

    // Without one the design is in the working RGB profile.
    doc.SetIccProfile({});
    // The second run needs fresh counts and a new hook, since the first hook expects an embedded
    // profile. It runs on the same document, which is still the target.
    m_world = CountingWorld();
    m_world.duringWindow = [&](ColorationsPlugin& plugin) {
        EXPECT_FALSE(plugin.Run().embeddedProfile);
        EXPECT_EQ(plugin.Run().profileName, m_world.workingRGB);
    };
    m_plugin->InitData();
    EXPECT_EQ(ColorationsPlugin::GuardedRun(m_plugin.get()), 0);
}

TEST_F(ColorationsExecute, AnAutoSaveIsOfferedOnlyToARunWithItsWindow)
{
    struct Case
    {
        const char* what;
        bool withWindow;
        bool asked;
        bool fileKept;
    };
    const Case cases[] = {
        // The host answers the question no: the user's answer, after which the file goes.
        {"with its window: asked, declined, removed", true, true, false},
        {"without: nobody asked, the file left for the next run", false, false, true},
    };
    // The auto-save carries the document's title without its extension, so "design.psd" is matched
    // by "design.XCM".
    const std::string autoSave = ColorationsPlugin::AutoSaveFolder(true) + "design.XCM";
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        m_world = CountingWorld();
        // The file is written anew in each pass because the first case removes it. The temporary
        // stream is closed at the end of the statement, before the run looks for the file.
        std::ofstream(autoSave) << "<Rodovarerov><Coloration Name=\"Recuperado\"/></Rodovarerov>";
        Document& doc = Design();
        m_plugin->InitData();
        if (!c.withWindow) {
            // A playInfo of 2 makes this a run without its window. The parameters are read after
            // InitData and before the run.
            PIActionParameters parameters{};
            parameters.playInfo = 2;
            PSActionsPlugInMessage message{};
            message.actionParameters = &parameters;
            m_plugin->ReadScriptParams(&message);
        }
        m_host.TakeAlerts();
        EXPECT_EQ(ColorationsPlugin::GuardedRun(m_plugin.get()), 0);
        EXPECT_EQ(m_host.TakeAlerts().find("guardado automaticamente") != std::string::npos, c.asked);
        EXPECT_EQ(std::filesystem::exists(autoSave), c.fileKept);
        const std::vector<uint8_t> written = Payload(doc, "XCM ");
        // In neither case may the saved coloration reach the document: one offer was declined and
        // the other was not made.
        EXPECT_EQ(std::string(written.begin(), written.end()).find("Recuperado"), std::string::npos);
    }
    // The case without a window leaves the file in place, so it is removed here to keep later runs
    // from finding it.
    std::filesystem::remove(autoSave);
}

// The file name after the last slash gives way to the monitor's path. An empty plug-in path has no
// folder to keep, so the result is relative.
TEST(ColorationsRipMonitor, BesideThePluginFile)
{
    EXPECT_EQ(RipMonitorPath("/opt/tvrk/plugins/Cv_Colorations.8li"),
              "/opt/tvrk/plugins/jovRipEngine/jovRipMonitor");
    EXPECT_EQ(RipMonitorPath(""), "jovRipEngine/jovRipMonitor");
}

} // namespace
