// The document port's commands through the host's event log and document model.

#include "framework/host/docport/CommandSuites.h"
#include "framework/host/docport/PSAliasUtilities.h"
#include "framework/host/docport/PSChannelCommands.h"
#include "framework/host/docport/PSDocumentCommands.h"
#include "framework/host/docport/PSHeld.h"
#include "framework/host/docport/PSHistoryCommands.h"
#include "framework/host/docport/PSLayerCommands.h"
#include "framework/host/docport/PSSaveCommands.h"
#include "framework/host/docport/tests/DocPortTestSupport.h"
#include "platform/host/events/DescriptorAccess.h"
#include "platform/host/events/StringIds.h"
#include "platform/host/tvrk/DocumentReport.h"
#include "platform/print/DefaultPrinter.h"

#include <bit>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <functional>
#include <string>
#include <vector>

namespace docport::test {
namespace {

using tvrk::host::DocColor;
using tvrk::host::Document;
namespace desc = tvrk::host::desc;

using KeyList = std::vector<std::string>;

// Each test starts from one document with a background below "One" and "Two", so Layers()[0] is
// the background. The two alpha channels follow the three components and are Channels()[3] and
// [4].
class Commands : public DocPortFixture
{
protected:
    void SetUp() override
    {
        Document doc(Document::kRGB, 40, 30, 8, 72.0);
        doc.MakeBackgroundLayer();
        one = doc.AddLayer("One", {0, 0, 10, 10}).id;
        two = doc.AddLayer("Two", {0, 0, 10, 10}).id;
        doc.AddChannel("Alpha 1", FourCC("MskA"), DocColor{0, {65535, 0, 0, 0}}, 50);
        doc.AddChannel("Alpha 2", FourCC("MskA"), DocColor{0, {65535, 0, 0, 0}}, 50);
        document = Add(std::move(doc), "Work.psd");
    }
    PSControl c() { return &RequireActionControlSuite(); }
    PSDescriptors d() { return &RequireDescriptorSuite(); }
    PSReferences r() { return &RequireReferenceSuite(); }
    PSLists l() { return &RequireListSuite(); }
    // Looks the document up by its ID at each call, so it stays the fixture's document even when a
    // command has opened another and made that the target.
    Document& Doc() { return *host().FindDocument(document)->doc; }
    // The length of the event log now; a test takes it before a command and later looks at what
    // was added behind it. The cast is there because host() is not const.
    size_t Mark() const { return const_cast<Commands*>(this)->host().EventLog().size(); }
    // The single event played since the mark.
    const tvrk::host::EventLogEntry& Only(size_t mark)
    {
        // More than one event is reported as a failure, and the test goes on with the last of
        // them.
        const auto events = EventsSince(mark);
        EXPECT_EQ(events.size(), 1u);
        return *events.back();
    }
    // A string's ID is handed out at run time, so it is looked up here and cannot be written as a
    // four-character constant.
    static DescriptorTypeID Sid(const char* text) { return tvrk::host::StringId(text); }

    int32_t document = 0, one = 0, two = 0;
};

// Each command must play exactly one event, with the event ID, dialog option and keys listed here.
// The key lists are vectors, so the order of the keys counts as well as their presence.
TEST_F(Commands, EventsKeysAndOptions)
{
    struct Case
    {
        const char* what;
        std::function<SPErr()> play;
        DescriptorEventID event;
        // The option is part of what each command promises: a change from 2 to 0 fails the case
        // even when the event does the same work.
        int32_t option;
        KeyList keys;
    };
    const DescriptorTypeID rasterize = Sid("rasterizeLayer");
    // Optional keys follow the arguments. The resolution alone sends 'Rslt'; true and a method add
    // 'CnsP' and 'Intr'. A channel made from nothing still sends its 'Nw  ' object. Commands that
    // name their target carry it under 'null'.
    const Case cases[] = {
        {"canvas",
         [&] { return PSCanvasSize(c(), d(), r(), 50, 40, FourCC("Cntr"), FourCC("Cntr")); },
         FourCC("CnvS"),
         0,
         {"null", "Wdth", "Hght", "Hrzn", "Vrtc"}},
        {"resolution, nothing else",
         [&] { return PSSetResolution(c(), d(), 144.0f, false, 0); },
         FourCC("ImgS"),
         2,
         {"Rslt"}},
        {"resolution, all",
         [&] { return PSSetResolution(c(), d(), 144.0f, true, FourCC("Bcbc")); },
         FourCC("ImgS"),
         2,
         {"Rslt", "CnsP", "Intr"}},
        {"image size",
         [&] { return PSImageSize(c(), d(), 20, 15, 72.0f, FourCC("Nrst")); },
         FourCC("ImgS"),
         2,
         {"Wdth", "Hght", "Rslt", "Intr"}},
        {"depth", [&] { return PSConvertDepth(c(), d(), 16); }, FourCC("CnvM"), 2, {"Dpth"}},
        {"close", [&] { return PSCloseDocument(c(), d()); }, FourCC("Cls "), 2, {"Svng"}},
        {"make channel, nothing given",
         [&] { return PSMakeChannel(c(), d(), nullptr, nullptr, 0, 0, nullptr, nullptr); },
         FourCC("Mk  "),
         0,
         {"Nw  "}},
        {"rename channel",
         [&] { return PSRenameTargetChannel(c(), d(), r(), "Renamed"); },
         FourCC("setd"),
         2,
         {"null", "T   "}},
        {"move channel",
         [&] { return PSMoveTargetChannel(c(), d(), r(), 5); },
         FourCC("move"),
         2,
         {"null", "T   "}},
        {"make layer",
         [&] { return PSMakeLayer(c(), d(), r()); },
         FourCC("Mk  "),
         2,
         {"null", KeyText(Sid("below"))}},
        {"background to layer",
         [&] { return PSBackgroundToLayer(c(), d(), r()); },
         FourCC("setd"),
         2,
         {"null", "T   "}},
        {"duplicate layer",
         [&] { return PSDuplicateTargetLayer(c(), d(), r(), "Copy"); },
         FourCC("Dplc"),
         0,
         {"null", "Nm  "}},
        {"new document from layer",
         [&] { return PSNewDocumentFromLayer(c(), d(), r(), "Doc", "Layer"); },
         FourCC("Mk  "),
         0,
         {"null", "Nm  ", "Usng", "LyrN"}},
        {"rasterize", [&] { return PSRasterizeTargetLayer(c(), d(), r()); }, rasterize, 2, {"null"}},
        {"merge visible", [&] { return PSMergeVisible(c(), d()); }, FourCC("MrgV"), 2, {}},
        {"lock",
         [&] { return PSSetLayerLock(c(), d(), r(), one, true, "protectAll"); },
         FourCC("setd"),
         2,
         {"null", "T   "}},
        {"select all", [&] { return PSSelectAll(c(), d(), r()); }, FourCC("setd"), 2, {"null", "T   "}},
        {"snapshot",
         [&] { return PSMakeSnapshot(c(), d(), r(), "Before"); },
         FourCC("Mk  "),
         2,
         {"null", "From", "Nm  ", "Usng"}},
        {"previous state",
         [&] { return PSPreviousHistoryState(c(), d(), r()); },
         FourCC("slct"),
         2,
         {"null"}},
        {"print", [&] { return PSPrint(c(), d()); }, FourCC("Prnt"), 0, {"Encd"}},
    };
    for (const Case& k : cases) {
        SCOPED_TRACE(k.what);
        const size_t mark = Mark();
        // The returned code is not looked at. The cases share one host in table order and "close"
        // comes midway, so a later command may be refused, yet its event must still be in the log.
        k.play();
        const auto& e = Only(mark);
        EXPECT_EQ(e.event, k.event);
        EXPECT_EQ(e.dialogOption, k.option);
        EXPECT_EQ(Keys(e.descriptor), k.keys);
    }
}

// A null profile and an empty one both leave the profile key out, and a null name leaves out 'Nm
// '.
TEST_F(Commands, MakeDocumentKeysAndSizes)
{
    struct Case
    {
        const char* name;
        const char* profile;
        KeyList keys;
    };
    const std::string scale = KeyText(Sid("pixelScaleFactor"));
    const std::string profile = KeyText(Sid("profile"));
    const Case cases[] = {
        {nullptr, nullptr, {"Md  ", "Wdth", "Hght", "Rslt", scale, "Fl  ", "Dpth"}},
        {nullptr, "", {"Md  ", "Wdth", "Hght", "Rslt", scale, "Fl  ", "Dpth"}},
        {"Result",
         "sRGB IEC61966-2.1",
         {"Md  ", "Wdth", "Hght", "Rslt", scale, "Fl  ", "Dpth", profile, "Nm  "}},
    };
    for (const Case& k : cases) {
        const size_t mark = Mark();
        // The sizes are given in pixels of the new document but sent at 72 to the inch: 600 * 72 /
        // 150 is 288 and 300 * 72 / 150 is 144.
        PSMakeDocument(c(), d(), 600, 300, 150.0f, FourCC("RGBM"), FourCC("Wht "), 8, k.name, k.profile);
        const auto& e = Only(mark);
        EXPECT_EQ(e.event, FourCC("Mk  "));
        EXPECT_EQ(e.dialogOption, 0);
        const psapi::ActionDescriptor& made = desc::GetObject(e.descriptor, FourCC("Nw  "));
        EXPECT_EQ(Keys(made), k.keys);
        DescriptorUnitID unit = 0;
        // Comparing the bits leaves no slack for a scaling that is off in the last place.
        EXPECT_EQ(std::bit_cast<uint64_t>(desc::GetNumber(made, FourCC("Wdth"), &unit)),
                  std::bit_cast<uint64_t>(288.0));
        EXPECT_EQ(unit, psapi::kUnitPixels);
        EXPECT_EQ(desc::GetNumber(made, FourCC("Hght")), 144.0);
        desc::GetNumber(made, FourCC("Rslt"), &unit);
        // The resolution travels as a bare number, without a density unit.
        EXPECT_EQ(unit, psapi::kUnitNone);
    }
    const size_t mark = Mark();
    // Counted after the loop, because the events played there may have made documents too.
    const size_t before = host().DocumentCount();
    ASSERT_EQ(PSNewDocument(c(), d(), 600, 300, 150.0f, FourCC("RGBM"), FourCC("Wht "), 8, "New"), 0);
    // This command puts the mode behind the depth and sends neither the pixel scale nor a profile,
    // so its key list is not the one above.
    EXPECT_EQ(Keys(desc::GetObject(Only(mark).descriptor, FourCC("Nw  "))),
              (KeyList{"Wdth", "Hght", "Rslt", "Fl  ", "Dpth", "Md  ", "Nm  "}));
    EXPECT_EQ(host().DocumentCount(), before + 1);
    // The new document becomes the target and has the width asked for in pixels.
    EXPECT_EQ(host().TargetDocument()->doc->Width(), 600);
}

TEST_F(Commands, DialogsCancelledByTheUser)
{
    // The host without dialogs answers its own dialogs as a user who cancelled.
    EXPECT_EQ(PSOpenDialog(c(), d(), &RequireHandleSuite()), psapi::kErrStop);
    // The port hands the host's cancel code on as it is, so a caller can tell a cancel from
    // success.
    EXPECT_EQ(PSDuplicateDocumentDialog(c(), d(), r()), psapi::kErrStop);
}

TEST_F(Commands, ChannelCommands)
{
    // Opacity and indication go in by address, because a null pointer is how a caller says that
    // one is not given; 0 would be a value.
    const int32_t opacity = 40;
    const DescriptorEnumID spot = FourCC("Spot"), masked = FourCC("MskA");
    const PSColorComponent cyan[] = {{FourCC("Cyn "), 0, 100.0},
                                     {FourCC("Mgnt"), 0, 0.0},
                                     {FourCC("Ylw "), 0, 0.0},
                                     {FourCC("Blck"), 0, 0.0}};
    const size_t channels = Doc().Channels().size();
    size_t mark = Mark();
    // Name, colour, opacity and indication are all given here, so the new channel's object carries
    // all four keys.
    ASSERT_EQ(PSMakeChannel(c(), d(), "Cyan", &opacity, FourCC("CMYC"), 4, cyan, &spot), 0);
    EXPECT_EQ(Keys(desc::GetObject(Only(mark).descriptor, FourCC("Nw  "))),
              (KeyList{"Nm  ", "Clr ", "Opct", "ClrI"}));
    ASSERT_EQ(Doc().Channels().size(), channels + 1);
    // The channel is added behind the existing ones.
    EXPECT_EQ(Doc().Channels().back().name, "Cyan");
    // An empty 'Nw  ' when nothing is given.
    mark = Mark();
    PSMakeChannel(c(), d(), nullptr, nullptr, 0, 0, nullptr, nullptr);
    EXPECT_EQ(desc::GetObject(Only(mark).descriptor, FourCC("Nw  ")).GetCount(), 0u);

    struct Options
    {
        const DescriptorEnumID* indication;
        DescriptorClassID cls;
    };
    // The class of the options object depends on the indication: 'SCch' for a spot channel, 'Chnl'
    // for a masked one and also when no indication is given.
    for (const Options& o : {Options{&spot, FourCC("SCch")}, Options{&masked, FourCC("Chnl")},
                             Options{nullptr, FourCC("Chnl")}}) {
        mark = Mark();
        // The result is left aside, since the descriptor that was played is what this loop checks.
        PSSetChannelOptions(c(), d(), r(), nullptr, &opacity, 0, 0, nullptr, o.indication);
        EXPECT_EQ(desc::ObjectClass(Only(mark).descriptor, FourCC("T   ")), o.cls);
    }
}

TEST_F(Commands, ShowChannelsByNameInEventsOf56)
{
    // Marks the first of 64 equal names, hides those and returns the list length of each event.
    // Since the names are equal, a count of 60 also shows that duplicates are not folded together.
    auto run = [&](size_t set) {
        std::vector<std::string> names(64, "Alpha 1");
        std::vector<bool> bits(64, false);
        for (size_t k = 0; k < set; ++k)
            bits[k] = true;
        const size_t mark = Mark();
        EXPECT_EQ(PSShowChannelsByName(c(), d(), r(), l(), names, bits, false), 0);
        // The command uses up both vectors, so they are built anew for each run and a caller must
        // not expect them back.
        EXPECT_TRUE(names.empty());
        EXPECT_TRUE(bits.empty());
        std::vector<size_t> sizes;
        for (const auto* e : EventsSince(mark)) {
            EXPECT_EQ(e->event, FourCC("Hd  "));
            sizes.push_back(desc::OptList(e->descriptor, FourCC("null"))->GetCount());
        }
        return sizes;
    };
    // With nothing marked, one event with an empty list is still played. Exactly 56 fill one event
    // without an empty one behind it, and 60 are split into 56 and 4.
    EXPECT_EQ(run(0), (std::vector<size_t>{0}));
    EXPECT_EQ(run(56), (std::vector<size_t>{56}));
    EXPECT_EQ(run(60), (std::vector<size_t>{56, 4}));
}

TEST_F(Commands, ChannelVisibilityWithTheAlphaFlag)
{
    // Components hidden, both alpha channels visible: the first alpha channel is
    // selected, the second is not.
    std::vector<PSChannelInfo> channels(5);
    for (int k = 0; k < 5; ++k) {
        // Entry k describes Channels()[k]: the three components come first, then the two alpha
        // channels, with item indexes one higher than the position.
        channels[size_t(k)] = PSChannelInfo{};
        channels[size_t(k)].itemIndex = k + 1;
        channels[size_t(k)].visible = k >= 3;
        channels[size_t(k)].isAlpha = k >= 3;
    }
    const size_t mark = Mark();
    PSApplyChannelVisibility(c(), d(), r(), l(), true, channels);
    // For each select event, keeps the form of its reference and whether 'Extd' asks to extend the
    // selection. The other events of the command are passed over.
    std::vector<std::pair<std::string, bool>> selects;
    for (const auto* e : EventsSince(mark))
        if (e->event == FourCC("slct"))
            selects.emplace_back(KeyText(desc::GetReference(e->descriptor, FourCC("null")).At(0)->form),
                                 e->descriptor.HasKey(FourCC("Extd")));
    ASSERT_EQ(selects.size(), 1u);
    // Without 'Extd' the select replaces the target channels instead of adding to them.
    EXPECT_FALSE(selects[0].second);
    // The log shows what was asked for; these two lines check that the document's channels really
    // changed.
    EXPECT_TRUE(Doc().Channels()[3].visible);
    EXPECT_FALSE(Doc().Channels()[0].visible);
}

TEST_F(Commands, LayerSelection)
{
    // The last argument decides between replacing and adding: false makes this the sole target
    // layer whatever was selected before.
    ASSERT_EQ(PSSelectLayerByID(c(), d(), r(), one, false), 0);
    EXPECT_EQ(Doc().TargetLayerIds(), (std::vector<int32_t>{one}));
    size_t mark = Mark();
    ASSERT_EQ(PSSelectLayerByID(c(), d(), r(), two, true), 0);
    // An added selection carries the modifier key; its value tells the host to keep the layers
    // already selected.
    EXPECT_EQ(Keys(Only(mark).descriptor), (KeyList{"null", KeyText(Sid("selectionModifier")), "MkVs"}));
    EXPECT_EQ(desc::GetEnum(Only(mark).descriptor, Sid("selectionModifier")), Sid("addToSelection"));
    EXPECT_EQ(Doc().TargetLayerIds().size(), 2u);
    mark = Mark();
    // Deselecting uses the same modifier key with another value, so "Two" stays selected when
    // "One" is taken out.
    ASSERT_EQ(PSDeselectLayerByID(c(), d(), r(), one), 0);
    EXPECT_EQ(desc::GetEnum(Only(mark).descriptor, Sid("selectionModifier")), Sid("removeFromSelection"));
    EXPECT_EQ(Doc().TargetLayerIds(), (std::vector<int32_t>{two}));
    ASSERT_EQ(PSShowLayerByID(c(), d(), r(), l(), two, false), 0);
    // The search by ID gives a position in the layer list, which serves as the index.
    EXPECT_FALSE(Doc().Layers()[size_t(Doc().FindLayerById(two))].visible);
    ASSERT_EQ(PSSetLayerLock(c(), d(), r(), two, true, "protectAll"), 0);
    EXPECT_TRUE(Doc().Layers()[size_t(Doc().FindLayerById(two))].protectAll);
    // Undoes the lock set just before; without that step the check below would prove nothing.
    ASSERT_EQ(PSUnlockLayer(c(), d(), r(), two), 0);
    EXPECT_FALSE(Doc().Layers()[size_t(Doc().FindLayerById(two))].protectAll);
    ASSERT_EQ(PSBackgroundToLayer(c(), d(), r()), 0);
    EXPECT_FALSE(Doc().HasBackground());
    // The former background keeps its place at the bottom and gets the port's fixed name, by which
    // it can be found later.
    EXPECT_EQ(Doc().Layers()[0].name, kPSBaseLayerName);
}

// A transform is made of groups, each switched on by its own flag, and a group that is off must
// leave no key behind.
TEST_F(Commands, TransformGroups)
{
    // With no group on, the event is still played and names just its target.
    PSLayerTransform none;
    size_t mark = Mark();
    PSTransformTargetLayer(c(), d(), r(), none);
    EXPECT_EQ(Keys(Only(mark).descriptor), (KeyList{"null"}));

    PSLayerTransform centre;
    centre.referencePoint = true;
    // This reference point needs no coordinates, so 'FTcs' stands without 'Pstn'; the value 'Qcsi'
    // further down brings the position with it.
    centre.pointValue = FourCC("Qcsa");
    mark = Mark();
    PSTransformTargetLayer(c(), d(), r(), centre);
    EXPECT_EQ(Keys(Only(mark).descriptor), (KeyList{"null", "FTcs"}));

    PSLayerTransform all;
    all.move = all.referencePoint = all.size = all.skew = all.rotation = true;
    all.pointValue = FourCC("Qcsi");
    all.offsetUnit = all.pointUnit = all.sizeUnit = psapi::kUnitPixels;
    all.constrain = true;
    all.width = all.height = 50.0;
    mark = Mark();
    PSTransformTargetLayer(c(), d(), r(), all);
    // Width and height come at the end, after skew and angle, although the flags are set in
    // another order above.
    EXPECT_EQ(Keys(Only(mark).descriptor),
              (KeyList{"null", "Rltv", "Ofst", "FTcs", "Pstn", "Skew", "Angl", "CnsP", "Wdth", "Hght"}));
}

// A snapshot is found again by its name, so one whose name cannot be made is refused before
// anything is played.
TEST_F(Commands, SnapshotNameThatCannotBeMade)
{
    Faults().failMakeString = true;
    const size_t mark = Mark();
    EXPECT_EQ(PSMakeSnapshot(c(), d(), r(), "Before"), psapi::kErrPARM);
    EXPECT_EQ(PSMakeSnapshot(c(), d(), r(), nullptr), psapi::kErrPARM);
    // An unchanged log length shows that neither call reached the host.
    EXPECT_EQ(Mark(), mark);
    // While this switch is on, no name can be made, so it must be off for the calls that follow.
    Faults().failMakeString = false;
    ASSERT_EQ(PSMakeSnapshot(c(), d(), r(), "Before"), 0);
    EXPECT_EQ(PSSelectSnapshot(c(), d(), r(), "Before"), 0);
    // A name that no snapshot has must come back as an error, not select something else.
    EXPECT_NE(PSSelectSnapshot(c(), d(), r(), "Nowhere"), 0);
}

TEST_F(Commands, SaveFormats)
{
    PSHeldHandle alias(RequireHandleSuite());
    // The process ID in the name keeps test runs at the same time out of each other's directory.
    const std::string path = std::filesystem::temp_directory_path() / ("docport-" + std::to_string(getpid()));
    std::filesystem::create_directories(path);
    // Each byte becomes one UTF-16 unit, which relies on the temporary directory having an ASCII
    // path.
    const std::u16string tif = u"" + std::u16string(path.begin(), path.end()) + u"/out.tif";
    PSPathToAlias(tif.c_str(), alias.Out());
    size_t mark = Mark();
    ASSERT_EQ(PSSaveAsTIFF(c(), d(), alias.Get(), false, false), 0);
    const psapi::ActionDescriptor& tiff = desc::GetObject(Only(mark).descriptor, FourCC("As  "));
    // With both flags false the byte order is the one key of the format object: 'IBMP' is sent
    // explicitly, while compression is left out and not sent as "none".
    EXPECT_EQ(Keys(tiff), (KeyList{"BytO"}));
    EXPECT_EQ(desc::GetEnum(tiff, FourCC("BytO")), FourCC("IBMP"));
    EXPECT_EQ(Keys(Only(mark).descriptor), (KeyList{"As  ", "In  ", "LwCs"}));

    const std::u16string psb = std::u16string(path.begin(), path.end()) + u"/out.psb";
    PSHeldHandle psbAlias(RequireHandleSuite());
    PSPathToAlias(psb.c_str(), psbAlias.Out());
    mark = Mark();
    ASSERT_EQ(PSSaveAsPSB(c(), d(), psbAlias.Get()), 0);
    // The large format has no options, so its object is empty and its class alone tells the host
    // what to write.
    EXPECT_EQ(desc::GetObject(Only(mark).descriptor, FourCC("As  ")).GetCount(), 0u);

    // A saved PSD opens again with the same report.
    const std::string psdPath = path + "/out.psd";
    const std::u16string psd(psdPath.begin(), psdPath.end());
    PSHeldHandle psdAlias(RequireHandleSuite());
    PSPathToAlias(psd.c_str(), psdAlias.Out());
    ASSERT_EQ(PSSaveAsPSD(c(), d(), psdAlias.Get()), 0);
    // Taken before the file is opened, as the text that the copy read back has to match.
    const std::string before = tvrk::host::cli::DocumentReport::Text(Doc());
    ASSERT_EQ(PSOpenDocument(c(), d(), &RequireHandleSuite(), psdPath.c_str()), 0);
    // Opening makes the file the target document, so this reads the copy, while Doc() would still
    // give the original.
    EXPECT_EQ(tvrk::host::cli::DocumentReport::Text(*host().TargetDocument()->doc), before);
    std::filesystem::remove_all(path);
}

TEST_F(Commands, PrintOptionsNeedADefaultPrinter)
{
    ::unsetenv(tvrk::print::DefaultPrinter::kVariable);
    size_t mark = Mark();
    // A missing printer is not an error: the answer is 0 and the log does not grow.
    EXPECT_EQ(PSSetPrintOptions(300.0f), 0);
    EXPECT_EQ(Mark(), mark);

    // The zero in the middle shows that the record travels as raw bytes with a length and is not
    // cut like a text.
    const std::vector<uint8_t> blob = {1, 2, 3, 0, 250, 7};
    // The source is shared by the whole process and this one refers to a local vector, so it is
    // removed right after the call, before the checks.
    PSSetPrinterSettingsSource([&](std::vector<uint8_t>& settings) {
        settings = blob;
        return true;
    });
    mark = Mark();
    EXPECT_EQ(PSSetPrintOptions(300.0f), 0);
    PSSetPrinterSettingsSource({});
    const auto& e = Only(mark);
    // The one option value here that asks for the host's dialog.
    EXPECT_EQ(e.dialogOption, 1);
    const auto& options = desc::GetObject(e.descriptor, FourCC("T   "));
    // The printer record lies two objects deep: the print options in 'T   ' hold the settings map
    // 'PMps', and its 'SstI' holds the bytes.
    const auto& map = desc::GetObject(options, FourCC("PMps"));
    EXPECT_EQ(Keys(map), (KeyList{"PstS", "Inte", "SstI"}));
    EXPECT_EQ(desc::OptData(map, FourCC("SstI")), blob);
    // The bytes must also arrive in the document, not just in the logged event.
    EXPECT_EQ(Doc().Print().printerSettings, blob);
}

TEST_F(Commands, PrintOptionsCarryTheHostPrintersSettingsFile)
{
    const std::string path =
        std::filesystem::temp_directory_path() / ("printer-settings-" + std::to_string(getpid()) + ".bin");
    // 300 bytes that run through small, large and zero values, so a record cut at a zero or at 256
    // bytes would be noticed.
    std::vector<uint8_t> bytes(300);
    for (size_t i = 0; i < bytes.size(); ++i)
        bytes[i] = uint8_t(i * 13);
    std::FILE* f = std::fopen(path.c_str(), "wb");
    ASSERT_TRUE(f);
    std::fwrite(bytes.data(), 1, bytes.size(), f);
    std::fclose(f);
    ::setenv(tvrk::print::DefaultPrinter::kVariable, path.c_str(), 1);
    size_t mark = Mark();
    // No source is installed at this point, so the bytes have to come from the file named by the
    // variable.
    EXPECT_EQ(PSSetPrintOptions(150.0f), 0);
    const auto& e = Only(mark);
    EXPECT_EQ(e.dialogOption, 1);
    const auto& map = desc::GetObject(desc::GetObject(e.descriptor, FourCC("T   ")), FourCC("PMps"));
    EXPECT_EQ(desc::OptData(map, FourCC("SstI")), bytes);
    EXPECT_EQ(Doc().Print().printerSettings, bytes);

    // An installed source still wins over the file.
    const std::vector<uint8_t> blob = {4, 5};
    PSSetPrinterSettingsSource([&](std::vector<uint8_t>& settings) {
        settings = blob;
        return true;
    });
    mark = Mark();
    EXPECT_EQ(PSSetPrintOptions(150.0f), 0);
    // From here on the file counts again, which the last part of the test needs.
    PSSetPrinterSettingsSource({});
    EXPECT_EQ(Doc().Print().printerSettings, blob);

    // A file that cannot serve is no default printer: nothing is played.
    std::filesystem::resize_file(path, 0);
    mark = Mark();
    // Captures the error output of this one call, where the port names the file it could not use.
    testing::internal::CaptureStderr();
    // An empty file is treated like a missing printer, so the caller still gets 0.
    EXPECT_EQ(PSSetPrintOptions(150.0f), 0);
    EXPECT_NE(testing::internal::GetCapturedStderr().find(path), std::string::npos);
    EXPECT_EQ(Mark(), mark);
    ::unsetenv(tvrk::print::DefaultPrinter::kVariable);
    std::filesystem::remove(path);
}

} // namespace
} // namespace docport::test

namespace docport::test {
namespace {

TEST_F(Commands, MasksLinksAndMerges)
{
    // The mask commands carry no layer of their own and work on the target layer, so "Two" has to
    // be selected first.
    ASSERT_EQ(PSSelectLayerByID(c(), d(), r(), two, false), 0);
    ASSERT_EQ(PSAddLayerMask(c(), d(), r()), 0);
    // Searches by ID and returns a fresh copy at each call, so every check sees the state after
    // the last command. It is not used after the merge, when the layer may no longer exist.
    const auto layer = [&] { return Doc().Layers()[size_t(Doc().FindLayerById(two))]; };
    EXPECT_TRUE(layer().mask.present);
    ASSERT_EQ(PSSetLayerMaskEnabled(c(), d(), r(), false), 0);
    EXPECT_FALSE(layer().mask.enabled);
    ASSERT_EQ(PSDeleteLayerMask(c(), d(), r()), 0);
    EXPECT_FALSE(layer().mask.present);

    // Turns the background into an ordinary layer, so that the bottom of the stack is a layer to
    // link with.
    ASSERT_EQ(PSBackgroundToLayer(c(), d(), r()), 0);
    // Selects "Two" again, so that the link does not depend on what the conversion left as the
    // target.
    ASSERT_EQ(PSSelectLayerByID(c(), d(), r(), two, false), 0);
    ASSERT_EQ(PSLinkToBaseLayer(c(), d(), r(), l()), 0);
    // A link group of 0 means not linked; two layers are linked when they share the same other
    // number.
    EXPECT_NE(layer().linkGroup, 0);
    EXPECT_EQ(Doc().Layers()[0].linkGroup, layer().linkGroup);

    const size_t layers = Doc().Layers().size();
    ASSERT_EQ(PSMergeLayers(c(), d()), 0);
    // Three layers become two: the merge takes one away and leaves the rest of the stack.
    EXPECT_EQ(Doc().Layers().size(), layers - 1);
    ASSERT_EQ(PSFlattenImage(c(), d()), 0);
    // The background was given up earlier in the test, so finding one here shows that flattening
    // made it anew.
    EXPECT_TRUE(Doc().HasBackground());
}

} // namespace
} // namespace docport::test
