// The host's events, played with the keys the document port sends and checked through
// the model: one table per group of commands, then the edge cases those commands name.

#include "platform/host/tests/HostTestSupport.h"
#include "platform/host/tests/TestDocuments.h"

#include "platform/host/io/DocumentFile.h"
#include "platform/psapi/ActionList.h"

#include <algorithm>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <functional>
#include <iterator>

namespace tvrk::host::test {
namespace {

using namespace desc;
using Build = std::function<psapi::ActionDescriptor()>;
using Verify = std::function<void(Host&)>;

// Plays the host's events with hand-built descriptors and checks the document model afterwards.
// Small helpers return functions that put one key, and With runs them in order to build a
// descriptor. RunTable plays the rows of a table, each on a fresh document of its own, and closes
// what a row leaves open. The other tests play single events, mostly through the fixture, and
// compare result codes, pixels, layers or whole documents; the later ones share helpers that make
// grey documents and the descriptors for bitmap conversion.
struct Case
{
    const char* what;
    DescriptorEventID event;
    Build build;
    Verify check;
    int32_t option = psapi::kDialogSilent;
};

// The puts run in the order written, on one descriptor. They hold copies of their values, so the
// arguments of a nested With can be temporaries.
psapi::ActionDescriptor With(std::initializer_list<std::function<void(psapi::ActionDescriptor&)>> puts)
{
    psapi::ActionDescriptor d;
    for (const auto& p : puts)
        p(d);
    return d;
}
auto RefKey(DescriptorKeyID key, psapi::ActionReference r)
{
    return [key, r](psapi::ActionDescriptor& d) { PutReference(d, key, r); };
}
auto RefList(DescriptorKeyID key, std::vector<psapi::ActionReference> refs)
{
    return [key, refs](psapi::ActionDescriptor& d) {
        psapi::ActionList l;
        for (const auto& r : refs)
            l.Append(ReferenceValue(r));
        PutList(d, key, l);
    };
}
auto Obj(DescriptorKeyID key, DescriptorClassID cls, psapi::ActionDescriptor o)
{
    return [key, cls, o](psapi::ActionDescriptor& d) { PutObject(d, key, cls, o); };
}
auto Unit(DescriptorKeyID key, DescriptorUnitID u, double v)
{
    return [=](psapi::ActionDescriptor& d) { PutUnit(d, key, u, v); };
}
auto Int(DescriptorKeyID key, int32_t v)
{
    return [=](psapi::ActionDescriptor& d) { PutInt(d, key, v); };
}
auto Bool(DescriptorKeyID key, bool v)
{
    return [=](psapi::ActionDescriptor& d) { PutBool(d, key, v); };
}
auto Text(DescriptorKeyID key, std::string v)
{
    return [=](psapi::ActionDescriptor& d) { PutText(d, key, v); };
}
auto Enum(DescriptorKeyID key, DescriptorEnumTypeID t, DescriptorEnumID v)
{
    return [=](psapi::ActionDescriptor& d) { PutEnum(d, key, t, v); };
}
// Built by hand: the value is typed as a class and its code is the class itself, which is how the
// mode commands below name the mode to convert to.
auto ClassKey(DescriptorKeyID key, DescriptorClassID cls)
{
    return [=](psapi::ActionDescriptor& d) {
        psapi::ActionValue v(psapi::kTypeClass);
        v.code = cls;
        d.Put(key, std::move(v));
    };
}
auto Float(DescriptorKeyID key, double v)
{
    return [=](psapi::ActionDescriptor& d) { PutFloat(d, key, v); };
}
auto Alias(DescriptorKeyID key, std::string path)
{
    return [=](psapi::ActionDescriptor& d) { PutAliasPath(d, key, path); };
}

const psapi::ActionReference kTargetDoc = Ref({Ordinal(FourCC("Dcmn"))});
const psapi::ActionReference kTargetChannel = Ref({Ordinal(FourCC("Chnl"))});
const psapi::ActionReference kTargetLayer = Ref({Ordinal(FourCC("Lyr "))});
// The key under which an event carries what it acts on. In these tests that is usually a reference
// or a list of references; the purge case puts an enumerated value there.
constexpr DescriptorKeyID kNull = FourCC("null");

class HostEvents : public HostFixture
{
protected:
    // Gives the tests a saved-looking document: it has a title and is marked clean, so a test that
    // cares about unsaved changes sets the dirty flag itself.
    void SetUp() override
    {
        auto doc = std::make_unique<Document>(MakeRichDocument(8));
        doc->SetTitle("rich.psd");
        doc->SetDirty(false);
        docId = host.AddDocument(std::move(doc));
    }

    // Builds, plays and checks one row after another. ASSERT_EQ leaves this helper alone, not the
    // test that called it: a failing event skips the remaining rows, while the caller still
    // reaches its own clean-up.
    void RunTable(const std::vector<Case>& cases)
    {
        for (const auto& c : cases) {
            SCOPED_TRACE(c.what);
            // Each case starts from a fresh copy of the rich document.
            const int32_t id = host.AddDocument(std::make_unique<Document>(MakeRichDocument(8)));
            host.FindDocument(id)->doc->SetTitle("case");
            const psapi::ActionDescriptor d = c.build();
            std::unique_ptr<psapi::ActionDescriptor> result;
            const SPErr err = host.Play(c.event, &d, c.option, &result);
            ASSERT_EQ(err, 0) << host.LastError();
            c.check(host);
            // A row may have closed its own document, as the close command does, so the document
            // is looked up again before it is closed.
            if (host.FindDocument(id))
                host.CloseDocument(id);
            // Removes documents the row created, from the last one down to index 1. Index 0 is the
            // fixture's document and stays: with three open, the loop closes 2 and then 1.
            for (size_t i = host.DocumentCount(); i-- > 1;)
                host.CloseDocument(host.DocumentAt(i)->doc->Id());
        }
    }
    // Follows the host's target, so after an event that makes a document the checks look at the
    // new one.
    static Document& Doc(Host& h) { return *h.TargetDocument()->doc; }
    static const DocLayer& Top(Host& h) { return Doc(h).Layers().back(); }

    int32_t docId = 0;
};

TEST_F(HostEvents, DocumentCommands)
{
    const std::string out = (std::filesystem::temp_directory_path() / "tvrk_host_events_save").string();
    std::filesystem::create_directories(out);
    RunTable({
        {"canvas size anchored at the bottom right", FourCC("CnvS"),
         [] {
             return With({RefKey(kNull, Ref({Class(FourCC("Dcmn"))})),
                          Unit(FourCC("Wdth"), psapi::kUnitPixels, 50),
                          Unit(FourCC("Hght"), psapi::kUnitPixels, 40),
                          Enum(FourCC("Hrzn"), FourCC("HrzL"), FourCC("Rght")),
                          Enum(FourCC("Vrtc"), FourCC("VrtL"), FourCC("Btom"))});
         },
         [](Host& h) {
             // The 40 x 30 document grows by 10 each way. Anchored at the bottom right, the added
             // space goes to the left and the top, so content moves by 10: the layer's top from 3
             // to 13.
             EXPECT_EQ(Doc(h).Width(), 50);
             EXPECT_EQ(Doc(h).Height(), 40);
             EXPECT_EQ(Doc(h).Layers()[2].bounds.top, 13); // moved by 10
             EXPECT_EQ(Doc(h).Guides()[0].position, 20.5);
             EXPECT_EQ(Doc(h).Channels()[0].plane.Get(0, 0), 255u) << "new canvas is paper";
         }},
        {"resolution alone", FourCC("ImgS"),
         [] { return With({Unit(FourCC("Rslt"), psapi::kUnitDensity, 300)}); },
         [](Host& h) {
             // With a resolution and no size, the density changes and the pixels do not: the width
             // stays 40.
             EXPECT_EQ(Doc(h).Resolution(), 300);
             EXPECT_EQ(Doc(h).Width(), 40);
         }},
        {"image size", FourCC("ImgS"),
         [] {
             return With({Unit(FourCC("Wdth"), psapi::kUnitPixels, 80),
                          Unit(FourCC("Hght"), psapi::kUnitPixels, 60),
                          Unit(FourCC("Rslt"), psapi::kUnitDensity, 300),
                          Enum(FourCC("Intr"), FourCC("Intp"), FourCC("Bcbc"))});
         },
         [](Host& h) {
             EXPECT_EQ(Doc(h).Width(), 80);
             EXPECT_EQ(Doc(h).Height(), 60);
             // Both sides double, so the layer's bounds go from {3, 4, 23, 30} to {6, 8, 46, 60}.
             // The extra channel checked next has to grow with the document too.
             EXPECT_EQ(Doc(h).Layers()[2].bounds, (PixelRect{6, 8, 46, 60}));
             EXPECT_EQ(Doc(h).Channels()[4].plane.Width(), 80);
         }},
        {"depth", FourCC("CnvM"), [] { return With({Int(FourCC("Dpth"), 16)}); },
         [](Host& h) {
             EXPECT_EQ(Doc(h).Depth(), 16);
             // The layers' planes must follow the document's depth, not just its channels: two
             // bytes for a 16-bit sample.
             EXPECT_EQ(Doc(h).Layers()[2].colorPlanes[0].BytesPerSample(), 2);
         }},
        {"mode to CMYK", FourCC("CnvM"), [] { return With({ClassKey(FourCC("T   "), FourCC("CMYM"))}); },
         [](Host& h) {
             EXPECT_EQ(Doc(h).Mode(), Document::kCMYK);
             EXPECT_EQ(Doc(h).ComponentChannelCount(), 4);
             // The fourth ink pushes the extra channels back by one, so the alpha mask moves from
             // index 3 to index 4. The layers gain a fourth colour plane as well.
             EXPECT_EQ(Doc(h).Channels()[4].name, "Alpha mask");
             EXPECT_EQ(Doc(h).Layers()[2].colorPlanes.size(), 4u);
         }},
        {"mode to grey", FourCC("CnvM"), [] { return With({ClassKey(FourCC("T   "), FourCC("Grys"))}); },
         [](Host& h) { EXPECT_EQ(Doc(h).Mode(), Document::kGrayscale); }},
        {"crop without a selection keeps everything", FourCC("Crop"),
         [] { return psapi::ActionDescriptor(); }, [](Host& h) { EXPECT_EQ(Doc(h).Width(), 40); }},
        {"flatten", FourCC("FltI"), [] { return psapi::ActionDescriptor(); },
         [](Host& h) {
             // Flattening leaves one layer, and that layer is the Background.
             ASSERT_EQ(Doc(h).Layers().size(), 1u);
             EXPECT_TRUE(Doc(h).HasBackground());
         }},
        {"close without saving", FourCC("Cls "),
         [] { return With({Enum(FourCC("Svng"), FourCC("YsN "), FourCC("N   "))}); },
         [](Host& h) { EXPECT_EQ(h.DocumentCount(), 1u); }},
        {"duplicate with a name", FourCC("Dplc"),
         [] {
             return With({RefKey(kNull, Ref({Ordinal(FourCC("Dcmn"), FourCC("Frst"))})),
                          Text(FourCC("Nm  "), "Twin")});
         },
         [](Host& h) {
             // The duplicate becomes the target, which is why the checks read the new title, and
             // it brings the five layers along.
             EXPECT_EQ(Doc(h).Title(), "Twin");
             EXPECT_EQ(Doc(h).Layers().size(), 5u);
         }},
        {"a new document at 300 per inch", FourCC("Mk  "),
         [] {
             return With(
                 {Obj(FourCC("Nw  "), FourCC("Dcmn"),
                      With({ClassKey(FourCC("Md  "), FourCC("RGBM")),
                            Unit(FourCC("Wdth"), psapi::kUnitPixels, 240.0),
                            Unit(FourCC("Hght"), psapi::kUnitPixels, 120.0),
                            Unit(FourCC("Rslt"), psapi::kUnitNone, 300), Float(Sid("pixelScaleFactor"), 1.0),
                            Enum(FourCC("Fl  "), FourCC("Fl  "), FourCC("Wht ")), Int(FourCC("Dpth"), 16),
                            Text(FourCC("Nm  "), "Made")}))});
         },
         [](Host& h) {
             EXPECT_EQ(Doc(h).Title(), "Made");
             // The size in the descriptor is counted at 72 per inch although its unit is pixels:
             // 240 / 72 * 300 = 1000 wide and 120 / 72 * 300 = 500 high. The next case uses a
             // resolution of 72, where the two measures agree.
             EXPECT_EQ(Doc(h).Width(), 1000);
             EXPECT_EQ(Doc(h).Height(), 500);
             EXPECT_EQ(Doc(h).Depth(), 16);
             // Documents made since one step before the current mark: the last of them is the one
             // this event made.
             EXPECT_EQ(h.CreatedSince(h.CreationMark() - 1).back(), Doc(h).Id());
         }},
        {"a new transparent CMYK document with a profile", FourCC("Mk  "),
         [] {
             return With({Obj(FourCC("Nw  "), FourCC("Dcmn"),
                              With({Unit(FourCC("Wdth"), psapi::kUnitPixels, 72.0),
                                    Unit(FourCC("Hght"), psapi::kUnitPixels, 36.0),
                                    Unit(FourCC("Rslt"), psapi::kUnitNone, 72),
                                    Enum(FourCC("Fl  "), FourCC("Fl  "), FourCC("Trns")),
                                    Int(FourCC("Dpth"), 8), ClassKey(FourCC("Md  "), FourCC("CMYM")),
                                    Text(Sid("profile"), "Generic CMYK Profile")}))});
         },
         [](Host& h) {
             EXPECT_EQ(Doc(h).Mode(), Document::kCMYK);
             // A transparent fill starts the document with a single layer. The profile was given
             // by name, and the document must end up holding its bytes.
             EXPECT_EQ(Doc(h).Layers().size(), 1u);
             EXPECT_FALSE(Doc(h).IccProfile().empty());
         }},
        {"save as TIFF", FourCC("save"),
         [out] {
             return With({Obj(FourCC("As  "), FourCC("TIFF"),
                              With({Enum(FourCC("BytO"), FourCC("Pltf"), FourCC("IBMP"))})),
                          Alias(FourCC("In  "), out + "/Saved.TIF"), Bool(FourCC("LwCs"), true)});
         },
         [out](Host& h) {
             EXPECT_TRUE(std::filesystem::exists(out + "/Saved.tif"));
             // The target was given as Saved.TIF. The file is written with the extension in lower
             // case, and the document takes on that corrected path, not the one in the descriptor.
             EXPECT_EQ(Doc(h).FilePath(), out + "/Saved.tif");
         }},
        {"save as PSB", FourCC("save"),
         [out] {
             return With({Obj(FourCC("As  "), FourCC("Pht8"), {}), Alias(FourCC("In  "), out + "/big")});
         },
         [out](Host&) { EXPECT_TRUE(std::filesystem::exists(out + "/big.psb")); }},
        {"purge", FourCC("Prge"), [] { return With({Enum(kNull, FourCC("PrgI"), FourCC("Al  "))}); },
         [](Host&) {}},
    });
    std::filesystem::remove_all(out);
}

// A save with 'Cpy ' writes the file and leaves the open document as it was: its file,
// its title and its unsaved changes, also when the save fails.
TEST_F(HostEvents, SavingACopyLeavesTheDocumentAsItWas)
{
    const std::filesystem::path out = std::filesystem::temp_directory_path() / "tvrk_host_events_copy";
    std::filesystem::create_directories(out);
    struct Case
    {
        const char* what;
        DescriptorClassID format;
        std::string target;
        // Differs from the target where the host corrects the name: .PSD becomes .psd, and a name
        // without an extension gains .psb.
        std::string written; // empty when the save fails
    };
    const Case cases[] = {
        {"a PSD copy with a lower-case extension", FourCC("Pht3"), (out / "Copy.PSD").string(),
         (out / "Copy.psd").string()},
        {"a large-document copy", FourCC("Pht8"), (out / "Big").string(), (out / "Big.psb").string()},
        {"a format the host cannot write", FourCC("JPEG"), (out / "No.jpg").string(), ""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // The path, title and dirty flag are set again in every round, so a value changed by one
        // case cannot hide or cause a failure in the next.
        Document& doc = Target();
        doc.SetFilePath("/designs/original.psd");
        doc.SetTitle("original.psd");
        doc.SetDirty(true);
        const psapi::ActionDescriptor d =
            With({Obj(FourCC("As  "), c.format, {}), Alias(FourCC("In  "), c.target),
                  Bool(FourCC("Cpy "), true), Bool(FourCC("LwCs"), true), Bool(FourCC("Lyrs"), false)});
        const SPErr err = Play(FourCC("save"), d);
        // A refused format has to fail, but the three checks below the branch apply to it as well:
        // a failed copy may not touch the document's identity or clear its unsaved changes.
        if (c.written.empty()) {
            EXPECT_NE(err, 0);
        } else {
            ASSERT_EQ(err, 0) << host.LastError();
            EXPECT_TRUE(std::filesystem::exists(c.written));
        }
        // Asked through Target() again after the event, so the check is on the document the host
        // now holds as target.
        EXPECT_EQ(Target().FilePath(), "/designs/original.psd");
        EXPECT_EQ(Target().Title(), "original.psd");
        EXPECT_TRUE(Target().IsDirty());
    }
    std::filesystem::remove_all(out);
}

// A save or a close with saving writes the document back in its own file's format; a
// file no loaded module writes (one read through a format plug-in, say) is refused and
// kept as it was, never overwritten with a PSD under its own name, and the document stays.
TEST_F(HostEvents, SavingInPlaceKeepsAFileTheHostCannotWrite)
{
    const std::filesystem::path out = std::filesystem::temp_directory_path() / "tvrk_host_events_in_place";
    std::filesystem::create_directories(out);
    const std::string kept = "engraving bytes the host cannot write";
    struct Case
    {
        const char* what;
        std::string name;
        bool close;
        bool saves;
    };
    // The close that succeeds stands last because it takes away the fixture's document, which the
    // other rounds work on. The upper-case .GRT shows that the case of the extension does not open
    // a way around the refusal.
    const Case cases[] = {
        {"save to a PSD", "d.psd", false, true},
        {"save to a file no module writes", "f.grt", false, false},
        {"close saving a file no module writes", "g.GRT", true, false},
        {"close saving a PSD", "e.psd", true, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        const std::string path = (out / c.name).string();
        // Puts known bytes in place, so a write can be told from a refusal. The temporary stream
        // closes at the end of the statement, which means the file is complete before the event
        // runs.
        std::ofstream(path, std::ios::binary) << kept;
        // Taken before the event: a close that saves lowers the count by one, while a refused
        // close must leave it as it is.
        const size_t open = host.DocumentCount();
        Target().SetFilePath(path);
        Target().SetDirty(true);
        const SPErr err =
            c.close ? Play(FourCC("Cls "), With({Enum(FourCC("Svng"), FourCC("YsN "), FourCC("Ys  "))}))
                    : Play(FourCC("save"), {});
        std::ifstream in(path, std::ios::binary);
        const std::string bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
        if (c.saves) {
            ASSERT_EQ(err, 0) << host.LastError();
            // 8BPS opens a PSD, so the text placed there before has really been replaced.
            EXPECT_EQ(bytes.substr(0, 4), "8BPS");
            EXPECT_EQ(host.DocumentCount(), c.close ? open - 1 : open);
        } else {
            // A refusal has to hold on three sides: the file keeps its bytes, the document stays
            // open and its changes still count as unsaved.
            EXPECT_NE(err, 0);
            EXPECT_TRUE(bytes == kept) << "the file now holds " << bytes.size() << " other bytes";
            EXPECT_EQ(host.DocumentCount(), open);
            EXPECT_TRUE(Target().IsDirty());
        }
    }
    std::filesystem::remove_all(out);
}

TEST_F(HostEvents, CropNeedsASelectionOrRectangle)
{
    // The table's crop case runs after a selection of columns 10..14 is made.
    Document& doc = Target();
    TiledPlane sel(doc.Width(), doc.Height(), 1, 0);
    // Rows 2 to 8 and columns 10 to 14 are selected, so the crop leaves 7 rows of 5 pixels.
    for (int32_t y = 2; y < 9; ++y)
        for (int32_t x = 10; x < 15; ++x)
            sel.Set(x, y, 255);
    doc.SetSelection(sel);
    ASSERT_EQ(Play(FourCC("Crop"), {}), 0) << host.LastError();
    EXPECT_EQ(Target().Width(), 5);
    EXPECT_EQ(Target().Height(), 7);
    // Rows that select different columns: the bounds reach each row's first and last.
    TiledPlane steps(5, 7, 1, 0);
    steps.Set(1, 0, 255);
    // A sample of 1 out of 255 still counts as selected. Without it the last selected row would be
    // 3 and the height 4.
    steps.Set(3, 5, 1);
    steps.Set(2, 3, 40);
    Target().SetSelection(steps);
    ASSERT_EQ(Play(FourCC("Crop"), {}), 0) << host.LastError();
    // The selected pixels lie in columns 1, 2 and 3 and in rows 0, 3 and 5, so the crop spans 3
    // columns and 6 rows.
    EXPECT_EQ(Target().Width(), 3);
    EXPECT_EQ(Target().Height(), 6);
}

TEST_F(HostEvents, ChannelCommands)
{
    RunTable({
        {"a spot channel made with ClrI Spot", FourCC("Mk  "),
         [] {
             return With({Obj(
                 FourCC("Nw  "), FourCC("Chnl"),
                 With({Text(FourCC("Nm  "), "Gold"),
                       Obj(FourCC("Clr "), FourCC("CMYC"),
                           With({Float(FourCC("Cyn "), 0), Float(FourCC("Mgnt"), 20),
                                 Float(FourCC("Ylw "), 80), Float(FourCC("Blck"), 10)})),
                       Int(FourCC("Opct"), 100), Enum(FourCC("ClrI"), FourCC("MskI"), FourCC("Spot"))}))});
         },
         [](Host& h) {
             const DocChannel& c = Doc(h).Channels().back();
             EXPECT_EQ(c.name, "Gold");
             EXPECT_TRUE(c.IsSpot());
             EXPECT_EQ(c.color.space, 2);
             // Inks are stored turned over, with 0 as full ink: 80% of 65535 is 52428, and the
             // component holds what is left, 13107.
             EXPECT_EQ(c.color.components[2], 65535 - 52428);
             // The document had five channels, so the new one has index 5, and it replaces the
             // earlier targets.
             EXPECT_EQ(h.TargetDocument()->targetChannels, std::vector<int>{5});
         }},
        {"an empty new channel", FourCC("Mk  "),
         [] { return With({Obj(FourCC("Nw  "), FourCC("Chnl"), {})}); },
         [](Host& h) {
             // Without a name in the descriptor the host supplies a numbered one, and without a
             // colour or kind the channel is a plain alpha.
             EXPECT_EQ(Doc(h).Channels().back().name, "Alpha 1");
             EXPECT_TRUE(Doc(h).Channels().back().IsAlpha());
         }},
        {"spot options target SCch", FourCC("setd"),
         [] {
             return With({RefKey(kNull, Ref({Index(FourCC("Chnl"), 4)})),
                          Obj(FourCC("T   "), FourCC("SCch"),
                              With({Text(FourCC("Nm  "), "Now spot"), Int(FourCC("Opct"), 70)}))});
         },
         [](Host& h) {
             // Channel references count from 1 and the vector from 0, so index 4 in the descriptor
             // is element 3. The class of the new value, SCch, is what turns the alpha into a spot
             // channel.
             EXPECT_EQ(Doc(h).Channels()[3].name, "Now spot");
             EXPECT_TRUE(Doc(h).Channels()[3].IsSpot());
             EXPECT_EQ(Doc(h).Channels()[3].opacity, 70);
         }},
        {"delete by index", FourCC("Dlt "),
         [] { return With({RefKey(kNull, Ref({Index(FourCC("Chnl"), 4)}))}); },
         [](Host& h) { EXPECT_EQ(Doc(h).Channels().size(), 4u); }},
        {"duplicate the target channel", FourCC("Dplc"),
         [] { return With({RefKey(kNull, Ref({Index(FourCC("Chnl"), 5)}))}); },
         [](Host& h) {
             ASSERT_EQ(Doc(h).Channels().size(), 6u);
             // The copy goes to the end, here right after its original, and takes the original's
             // name with " copy" added.
             EXPECT_EQ(Doc(h).Channels()[5].name, "PANTONE 300 C copy");
             EXPECT_TRUE(Doc(h).Channels()[5].plane.SameSamples(Doc(h).Channels()[4].plane));
         }},
        {"move the spot before the alpha", FourCC("move"),
         [] {
             // Both references count from 1: the channel at 5 goes to where the one at 4 stands,
             // which makes it element 3.
             return With({RefKey(kNull, Ref({Index(FourCC("Chnl"), 5)})),
                          RefKey(FourCC("T   "), Ref({Index(FourCC("Chnl"), 4)}))});
         },
         [](Host& h) { EXPECT_EQ(Doc(h).Channels()[3].name, "PANTONE 300 C"); }},
        {"select by name, extending", FourCC("slct"),
         [] {
             return With(
                 {RefKey(kNull, Ref({Name(FourCC("Chnl"), "Alpha mask")})), Bool(FourCC("Extd"), true)});
         },
         [](Host& h) {
             // Extending keeps what was targeted: the three components stay and the named channel,
             // index 3, joins them.
             EXPECT_EQ(h.TargetDocument()->targetChannels, (std::vector<int>{0, 1, 2, 3}));
         }},
        {"select a component by its code", FourCC("slct"),
         [] {
             // A component is named by an enumerated code in place of an index. The type of the
             // enumeration is not an argument of Part, so it is set on the part afterwards.
             psapi::ReferencePart p = Part(psapi::kFormEnumerated, FourCC("Chnl"), FourCC("Grn "));
             p.enumType = FourCC("Chnl");
             return With({RefKey(kNull, Ref({p}))});
         },
         [](Host& h) { EXPECT_EQ(h.TargetDocument()->targetChannels, std::vector<int>{1}); }},
        {"select the composite by its code: every component", FourCC("slct"),
         [] {
             psapi::ReferencePart p = Part(psapi::kFormEnumerated, FourCC("Chnl"), FourCC("RGB "));
             p.enumType = FourCC("Chnl");
             return With({RefKey(kNull, Ref({p}))});
         },
         [](Host& h) {
             // The composite is no channel of its own; choosing it targets the three components.
             EXPECT_EQ(h.TargetDocument()->targetChannels, (std::vector<int>{0, 1, 2}));
         }},
        {"hide a channel by index", FourCC("Hd  "),
         [] { return With({RefList(kNull, {Ref({Index(FourCC("Chnl"), 5)})})}); },
         [](Host& h) { EXPECT_FALSE(Doc(h).Channels()[4].visible); }},
    });
}

TEST_F(HostEvents, LayerCommands)
{
    // In the rich document a layer index in a reference equals the position in Layers(), because
    // the Background takes number 0. Position 2 is the motif layer and 3 the locked layer, which
    // is the target at the start. Position 4 starts the group; deleting it leaves the Background
    // alone.
    RunTable({
        {"make a layer above the target", FourCC("Mk  "),
         [] {
             return With({RefKey(kNull, Ref({Class(FourCC("Lyr "))})), Bool(Sid("below"), false)});
         },
         [](Host& h) {
             ASSERT_EQ(Doc(h).Layers().size(), 6u);
             // The target is at position 3, so the layer made above it lands at 4 and the old
             // element 4 moves up. It gets a numbered default name and becomes the sole target.
             EXPECT_EQ(Doc(h).Layers()[4].name, "Layer 1");
             EXPECT_EQ(Doc(h).TargetLayerIds(), std::vector<int32_t>{Doc(h).Layers()[4].id});
         }},
        {"background to layer", FourCC("setd"),
         [] {
             return With(
                 {RefKey(kNull, Ref({Prop(FourCC("Bckg"), FourCC("Lyr "))})),
                  Obj(FourCC("T   "), FourCC("Lyr "),
                      With({Text(FourCC("Nm  "), "Capa 0"), Unit(FourCC("Opct"), psapi::kUnitPercent, 100),
                            Enum(FourCC("Md  "), FourCC("BlnM"), FourCC("Nrml"))}))});
         },
         [](Host& h) {
             // Giving the Background layer properties through this reference turns it into an
             // ordinary layer at the same position, with the name from the descriptor.
             EXPECT_FALSE(Doc(h).HasBackground());
             EXPECT_EQ(Doc(h).Layers()[0].name, "Capa 0");
         }},
        {"add a revealing mask", FourCC("Mk  "),
         [] {
             // The place for the new channel is written as an enumerated reference to a mask. It
             // names no layer by index or ID, so the target layer receives it.
             psapi::ReferencePart at = Part(psapi::kFormEnumerated, FourCC("Lyr "), FourCC("Msk "));
             at.enumType = FourCC("Chnl");
             return With({ClassKey(FourCC("Nw  "), FourCC("Chnl")), RefKey(FourCC("At  "), Ref({at})),
                          Enum(FourCC("Usng"), FourCC("UsrM"), FourCC("RvlA"))});
         },
         [](Host& h) {
             // The target (the locked layer) gets the mask.
             EXPECT_TRUE(Doc(h).Layers()[3].mask.present);
             // A revealing mask is filled with 255, which hides nothing.
             EXPECT_EQ(Doc(h).Layers()[3].mask.plane.Get(3, 3), 255u);
         }},
        {"mask disabled", FourCC("setd"),
         [] {
             return With({RefKey(kNull, Ref({Index(FourCC("Lyr "), 2)})),
                          Obj(FourCC("T   "), FourCC("Lyr "), With({Bool(FourCC("UsrM"), false)}))});
         },
         [](Host& h) { EXPECT_FALSE(Doc(h).Layers()[2].mask.enabled); }},
        {"delete the target layer", FourCC("Dlt "), [] { return With({RefKey(kNull, kTargetLayer)}); },
         [](Host& h) { EXPECT_EQ(Doc(h).Layers().size(), 4u); }},
        {"delete a whole group by its start", FourCC("Dlt "),
         [] { return With({RefKey(kNull, Ref({Index(FourCC("Lyr "), 4)}))}); },
         [](Host& h) { EXPECT_EQ(Doc(h).Layers().size(), 1u); }},
        {"duplicate with a name", FourCC("Dplc"),
         [] {
             return With({RefKey(kNull, Ref({Index(FourCC("Lyr "), 2)})), Text(FourCC("Nm  "), "Twin")});
         },
         [](Host& h) {
             // The duplicate is put directly above its original: the source stays at 2 and the
             // copy is at 3.
             EXPECT_EQ(Doc(h).Layers()[3].name, "Twin");
             EXPECT_TRUE(Doc(h).Layers()[3].colorPlanes[0].SameSamples(Doc(h).Layers()[2].colorPlanes[0]));
         }},
        {"select by ID alone", FourCC("slct"),
         [] {
             // The reference names one layer and there is no modifier, so this replaces the
             // earlier target. The false flag asks that selecting should not also show the layer.
             return With({RefKey(kNull, Ref({Index(FourCC("Lyr "), 2)})), Bool(FourCC("MkVs"), false)});
         },
         [](Host& h) { EXPECT_EQ(Doc(h).TargetLayerIds(), std::vector<int32_t>{Doc(h).Layers()[2].id}); }},
        {"add to the selection", FourCC("slct"),
         [] {
             // With this modifier the layer joins the locked one that was already targeted, which
             // makes two.
             return With({RefKey(kNull, Ref({Index(FourCC("Lyr "), 2)})),
                          Enum(Sid("selectionModifier"), Sid("selectionModifierType"), Sid("addToSelection")),
                          Bool(FourCC("MkVs"), false)});
         },
         [](Host& h) { EXPECT_EQ(Doc(h).TargetLayerIds().size(), 2u); }},
        {"remove from the selection", FourCC("slct"),
         [] {
             // Takes the sole target away. An empty set of targets is a valid state, not an error.
             return With(
                 {RefKey(kNull, kTargetLayer),
                  Enum(Sid("selectionModifier"), Sid("selectionModifierType"), Sid("removeFromSelection")),
                  Bool(FourCC("MkVs"), false)});
         },
         [](Host& h) { EXPECT_TRUE(Doc(h).TargetLayerIds().empty()); }},
        {"show by ID", FourCC("Shw "),
         [] { return With({RefList(kNull, {Ref({Index(FourCC("Lyr "), 3)})})}); },
         [](Host& h) { EXPECT_TRUE(Doc(h).Layers()[3].visible); }},
        {"lock transparency", FourCC("setd"),
         [] {
             // Locks travel as an object inside the layer object, with one flag for each kind of
             // lock.
             return With({RefKey(kNull, Ref({Index(FourCC("Lyr "), 2)})),
                          Obj(FourCC("T   "), FourCC("Lyr "),
                              With({Obj(Sid("layerLocking"), Sid("layerLocking"),
                                        With({Bool(Sid("protectTransparency"), true)}))}))});
         },
         [](Host& h) { EXPECT_TRUE(Doc(h).Layers()[2].protectTransparency); }},
        {"unlock with protectNone", FourCC("setd"),
         [] {
             // Setting protectNone to true clears the locks the layer has; here it is used on the
             // locked layer.
             return With({RefKey(kNull, Ref({Index(FourCC("Lyr "), 3)})),
                          Obj(FourCC("T   "), FourCC("Lyr "),
                              With({Obj(Sid("layerLocking"), Sid("layerLocking"),
                                        With({Bool(Sid("protectNone"), true)}))}))});
         },
         [](Host& h) { EXPECT_FALSE(Doc(h).Layers()[3].IsLocked()); }},
        {"merge down", FourCC("Mrg2"), [] { return psapi::ActionDescriptor(); },
         [](Host& h) { EXPECT_EQ(Doc(h).Layers().size(), 4u); }},
        {"merge visible", FourCC("MrgV"), [] { return psapi::ActionDescriptor(); },
         [](Host& h) {
             EXPECT_TRUE(Doc(h).HasBackground());
             EXPECT_EQ(Doc(h).Layers().size(), 4u); // the markers and the hidden layer stay
         }},
        {"rasterize", Sid("rasterizeLayer"),
         [] { return With({RefKey(kNull, Ref({Index(FourCC("Lyr "), 2)}))}); },
         [](Host& h) { EXPECT_EQ(Doc(h).Layers()[2].kind, 1); }},
        {"move by an offset", FourCC("Trnf"),
         [] {
             return With({RefKey(kNull, Ref({Index(FourCC("Lyr "), 2)})), Bool(FourCC("Rltv"), true),
                          Obj(FourCC("Ofst"), FourCC("Ofst"),
                              With({Unit(FourCC("Hrzn"), psapi::kUnitPixels, 5),
                                    Unit(FourCC("Vrtc"), psapi::kUnitPixels, -2)}))});
         },
         [](Host& h) {
             // The offset is 5 to the right and 2 up, so {3, 4, 23, 30} becomes {1, 9, 21, 35}.
             // Without the relative flag the numbers could not be read as a distance from where
             // the layer is.
             EXPECT_EQ(Doc(h).Layers()[2].bounds, (PixelRect{1, 9, 21, 35}));
         }},
        {"rotate a quarter turn about the centre", FourCC("Trnf"),
         [] {
             return With({RefKey(kNull, Ref({Index(FourCC("Lyr "), 2)})),
                          Unit(FourCC("Angl"), psapi::kUnitAngle, 90)});
         },
         [](Host& h) {
             // Motif: 20 rows x 26 columns around (17, 13) becomes 26 rows x 20 columns.
             EXPECT_EQ(Doc(h).Layers()[2].bounds, (PixelRect{0, 7, 26, 27}));
             // The stored pixels have to turn with the bounds: the plane was 26 wide and is now
             // 20.
             EXPECT_EQ(Doc(h).Layers()[2].colorPlanes[0].Width(), 20);
         }},
        {"skew", FourCC("Trnf"),
         [] {
             // At 45 degrees each row shifts by one pixel more than the row next to it. Over the
             // motif's 20 rows that adds 20 columns to its 26.
             return With({RefKey(kNull, Ref({Index(FourCC("Lyr "), 2)})),
                          Obj(FourCC("Skew"), FourCC("Pnt "),
                              With({Unit(FourCC("Hrzn"), psapi::kUnitAngle, 45),
                                    Unit(FourCC("Vrtc"), psapi::kUnitAngle, 0)}))});
         },
         [](Host& h) { EXPECT_EQ(Doc(h).Layers()[2].bounds.Width(), 26 + 20); }},
        {"link two layers", FourCC("Lnk "),
         [] {
             return With({RefKey(kNull, Ref({Index(FourCC("Lyr "), 0)})),
                          RefList(FourCC("T   "), {Ref({Index(FourCC("Lyr "), 2)})})});
         },
         [](Host& h) { EXPECT_EQ(Doc(h).Layers()[0].linkGroup, Doc(h).Layers()[2].linkGroup); }},
    });
}

TEST_F(HostEvents, AQuarterTurnHoldsTheReferencePoint)
{
    // A 100 x 50 layer at (100, 100) turned 90 degrees clockwise: the reference point stays
    // where it was and the layer hangs from it, 50 wide and 100 high.
    struct Case
    {
        DescriptorEnumID point;
        PixelRect bounds; // top, left, bottom, right
    };
    // Turned clockwise, a point dx right of and dy below the reference lands dy left of it and dx
    // below it. From the top right corner (200, 100) the layer reaches 100 to the left and 50
    // down, so it ends up 50 to the left and 100 up: columns 150 to 200, rows 0 to 100. About the
    // centre (150, 125) the half sizes 50 and 25 change places, giving columns 125 to 175 and rows
    // 75 to 175.
    const Case cases[] = {
        {FourCC("Qcs0"), {100, 50, 200, 100}},    // top left: it becomes the top right corner
        {FourCC("Qcs1"), {0, 150, 100, 200}},     // top right
        {FourCC("Qcs2"), {50, 200, 150, 250}},    // bottom right
        {FourCC("Qcs3"), {150, 100, 250, 150}},   // bottom left
        {FourCC("Qcs4"), {50, 100, 150, 150}},    // middle of the top edge
        {FourCC("Qcs5"), {25, 175, 125, 225}},    // middle of the right edge
        {FourCC("Qcs6"), {100, 150, 200, 200}},   // middle of the bottom edge
        {FourCC("Qcs7"), {125, 75, 225, 125}},    // middle of the left edge
        {FourCC("Qcsa"), {75, 125, 175, 175}},    // the centre
        {FourCC("Qcsi"), {100, -150, 200, -100}}, // the document's origin, given
    };
    for (const Case& c : cases) {
        // Spells the point's four-character code, highest byte first, so that a failure names its
        // case.
        const char name[5] = {char(c.point >> 24), char(c.point >> 16), char(c.point >> 8), char(c.point), 0};
        SCOPED_TRACE(name);
        const int32_t id = host.NewDocument(Document::kRGB, 300, 300, 8, 72.0);
        Document& doc = *host.FindDocument(id)->doc;
        doc.AddLayer("Strip", {100, 100, 150, 200});
        // The event works on the target document, so the new one is made the target explicitly.
        host.SetTargetDocument(id);
        // In this document the last layer's number equals the count of layers, unlike the rich
        // document, where the Background takes 0.
        const int32_t index = int32_t(doc.Layers().size()); // references count from 1
        auto d = With({RefKey(kNull, Ref({Index(FourCC("Lyr "), index)})),
                       Enum(FourCC("FTcs"), FourCC("QCSt"), c.point),
                       Unit(FourCC("Angl"), psapi::kUnitAngle, 90)});
        // This reference point is free and not tied to the layer, so the descriptor has to supply
        // its position. At (0, 0) the layer swings to negative columns, outside the canvas, and
        // must not be clipped.
        if (c.point == FourCC("Qcsi"))
            PutObject(d, FourCC("Pstn"), FourCC("Pnt "),
                      With({Unit(FourCC("Hrzn"), psapi::kUnitPixels, 0),
                            Unit(FourCC("Vrtc"), psapi::kUnitPixels, 0)}));
        ASSERT_EQ(Play(FourCC("Trnf"), d), 0) << host.LastError();
        EXPECT_EQ(doc.Layers().back().bounds, c.bounds);
        host.CloseDocument(id);
    }
}

TEST_F(HostEvents, TheTargetLayersMaskIsDeleted)
{
    // The reference names a mask and no layer, so it means the mask of whichever layer is the
    // target when the event runs.
    psapi::ReferencePart mask = Part(psapi::kFormEnumerated, FourCC("Chnl"), FourCC("Msk "));
    mask.enumType = FourCC("Chnl");
    const auto del = With({RefKey(kNull, Ref({mask}))});
    EXPECT_EQ(Play(FourCC("Dlt "), del), psapi::kPSIndexRangeErr) << "the locked target has no mask";
    // Moves the target to the motif layer, which does have a mask. The same descriptor that was
    // just refused now succeeds.
    ASSERT_EQ(Play(FourCC("slct"), With({RefKey(kNull, Ref({Index(FourCC("Lyr "), 2)}))})), 0);
    ASSERT_EQ(Play(FourCC("Dlt "), del), 0) << host.LastError();
    EXPECT_FALSE(Target().Layers()[2].mask.present);
}

TEST_F(HostEvents, TargetingVisibilityAndLockRoutines)
{
    // What a plug-in does around its work: find the targets by peeling the selection,
    // unlock the locked layers, then give the document back its locks, targets and
    // visibility, all through events.
    const std::vector<DocLayer> before = Target().Layers();
    // A null modifier replaces the selection, a name adds to it or removes from it. The visibility
    // flag is false so that selecting does not show hidden layers, which would spoil the
    // comparison at the end.
    const auto select = [&](int32_t id, const char* modifier) {
        auto d =
            With({RefKey(kNull, Ref({Ident(FourCC("Lyr "), uint32_t(id))})), Bool(FourCC("MkVs"), false)});
        if (modifier)
            PutEnum(d, Sid("selectionModifier"), Sid("selectionModifierType"), Sid(modifier));
        return Play(FourCC("slct"), d);
    };
    // Sets one kind of lock on a layer named by its ID. IDs are used throughout this routine, so
    // it does not depend on how positions are numbered.
    const auto lock = [&](int32_t id, const char* name, bool value) {
        return Play(FourCC("setd"), With({RefKey(kNull, Ref({Ident(FourCC("Lyr "), uint32_t(id))})),
                                          Obj(FourCC("T   "), FourCC("Lyr "),
                                              With({Obj(Sid("layerLocking"), Sid("layerLocking"),
                                                        With({Bool(Sid(name), value)}))}))}));
    };
    const int32_t motif = before[2].id, locked = before[3].id, group = before[4].id;
    // The locked layer is the target already, so the selection now holds two layers.
    ASSERT_EQ(select(motif, "addToSelection"), 0);
    // Peel: read the target, remove it, until it no longer changes.
    std::vector<int32_t> peeled;
    // Bounded to five rounds, so a selection that does not shrink cannot loop for ever. The first
    // round reads the motif layer and removes it, the second does the same with the locked layer.
    for (int round = 0; round < 5; ++round) {
        // The loop ends either when no target is reported any more or when the same ID comes back,
        // since some target may still be named after the selection has been emptied.
        auto t = Get(Ref({Prop(FourCC("LyrI")), Ordinal(FourCC("Lyr "))}));
        if (!t || (!peeled.empty() && GetInt(*t, FourCC("LyrI")) == peeled.back()))
            break;
        peeled.push_back(GetInt(*t, FourCC("LyrI")));
        ASSERT_EQ(select(peeled.back(), "removeFromSelection"), 0);
    }
    // The peeling order is part of the check: the lower layer is reported first.
    EXPECT_EQ(peeled, (std::vector<int32_t>{motif, locked}));
    // Unlock the locked layer and the locked group, last first.
    for (int32_t id : {group, locked}) {
        ASSERT_EQ(select(id, nullptr), 0);
        ASSERT_EQ(lock(id, "protectNone", true), 0);
    }
    EXPECT_FALSE(Target().Layers()[3].IsLocked());
    EXPECT_FALSE(Target().Layers()[4].IsLocked());
    // Restore: locks in their order, then targets and visibility.
    for (const auto& l : before) {
        // Selecting every layer in turn moves the target along, so the loop leaves the last one
        // selected.
        ASSERT_EQ(select(l.id, nullptr), 0);
        if (l.protectPosition) {
            ASSERT_EQ(lock(l.id, "protectPosition", true), 0);
        }
        if (l.protectAll) {
            ASSERT_EQ(lock(l.id, "protectAll", true), 0);
        }
    }
    // Has to follow the lock loop, which changed the selection. Showing and hiding afterwards must
    // not disturb the target, as the last check confirms.
    ASSERT_EQ(select(locked, nullptr), 0);
    for (const auto& l : before)
        ASSERT_EQ(Play(l.visible ? FourCC("Shw ") : FourCC("Hd  "),
                       With({RefList(kNull, {Ref({Ident(FourCC("Lyr "), uint32_t(l.id))})})})),
                  0);
    // Compares with the copy taken at the start, so what was unlocked for the work must be locked
    // again and visibility must match.
    for (size_t i = 0; i < before.size(); ++i) {
        EXPECT_EQ(Target().Layers()[i].protectAll, before[i].protectAll) << i;
        EXPECT_EQ(Target().Layers()[i].protectPosition, before[i].protectPosition) << i;
        EXPECT_EQ(Target().Layers()[i].visible, before[i].visible) << i;
    }
    EXPECT_EQ(Target().TargetLayerIds(), std::vector<int32_t>{locked});
}

TEST_F(HostEvents, SelectionSnapshotsAndHistory)
{
    // The selection is addressed as a property of the channel class. Setting it to the ordinal
    // value Al selects the whole canvas, and None drops the selection.
    const psapi::ActionReference fsel = Ref({Prop(FourCC("fsel"), FourCC("Chnl"))});
    ASSERT_EQ(Play(FourCC("setd"),
                   With({RefKey(kNull, fsel), Enum(FourCC("T   "), FourCC("Ordn"), FourCC("Al  "))})),
              0);
    ASSERT_TRUE(Target().Selection());
    // The last pixel of the 40 x 30 canvas, so the selection reaches the far corner.
    EXPECT_EQ(Target().Selection()->Get(39, 29), 255u);
    // Taken from the current history state while everything is selected, which lets the return to
    // it be recognised by the selection alone.
    ASSERT_EQ(Play(FourCC("Mk  "), With({RefKey(kNull, Ref({Class(FourCC("SnpS"))})),
                                         RefKey(FourCC("From"), Ref({Prop(FourCC("CrnH"), FourCC("HstS"))})),
                                         Text(FourCC("Nm  "), "Before"),
                                         Enum(FourCC("Usng"), FourCC("HstS"), FourCC("FllD"))})),
              0);
    ASSERT_EQ(Play(FourCC("setd"),
                   With({RefKey(kNull, fsel), Enum(FourCC("T   "), FourCC("Ordn"), FourCC("None"))})),
              0);
    EXPECT_FALSE(Target().Selection());
    ASSERT_EQ(Play(FourCC("slct"), With({RefKey(kNull, Ref({Name(FourCC("SnpS"), "Before")}))})), 0);
    EXPECT_TRUE(Target().Selection()) << "the snapshot had the selection";
    // An unknown name is refused. The refusal adds no step of its own, which the move to the
    // previous state below depends on.
    EXPECT_EQ(Play(FourCC("slct"), With({RefKey(kNull, Ref({Name(FourCC("SnpS"), "Nope")}))})),
              psapi::kPSIndexRangeErr);
    ASSERT_EQ(Play(FourCC("slct"), With({RefKey(kNull, Ref({Ordinal(FourCC("HstS"), FourCC("Prvs"))}))})), 0);
    // Returning to a snapshot is itself a step in the history, so the state before it is the one
    // in which nothing was selected.
    EXPECT_FALSE(Target().Selection()) << "previous state undid the return to the snapshot";
}

TEST_F(HostEvents, GuidesMadeAndCleared)
{
    ASSERT_EQ(Play(FourCC("Mk  "), With({Obj(FourCC("Nw  "), FourCC("Gd  "),
                                             With({Unit(FourCC("Pstn"), psapi::kUnitPixels, 0),
                                                   Enum(FourCC("Ornt"), FourCC("Ornt"), FourCC("Vrtc"))}))})),
              0);
    ASSERT_EQ(Target().Guides().size(), 3u);
    // Position 0 is a valid place for a guide, not a missing value. The new guide is appended
    // after the two the document had, and its second member is false for a vertical one.
    EXPECT_EQ(Target().Guides().back(), (Guide{0.0, false}));
    ASSERT_EQ(Play(Sid("clearAllGuides"), {}), 0);
    EXPECT_TRUE(Target().Guides().empty());
}

TEST_F(HostEvents, PrintOptionsAndPrinting)
{
    // A property of the target document: the property part comes first, followed by the document
    // part borrowed from the shared reference. The same reference serves to write the options and
    // to read them back.
    const psapi::ActionReference printOptions = Ref({Prop(Sid("printOptions")), kTargetDoc.Parts()[0]});
    const auto options =
        With({RefKey(kNull, printOptions),
              Obj(FourCC("T   "), Sid("printOptions"),
                  With({Obj(FourCC("PgSt"), FourCC("PgSt"),
                            With({Unit(FourCC("Rslt"), psapi::kUnitPixels, 254),
                                  Enum(FourCC("PgPs"), FourCC("PgPs"), FourCC("PgPC")),
                                  Unit(FourCC("Scl "), psapi::kUnitPercent, 100)})),
                        Obj(FourCC("PMps"), FourCC("PMps"), With({Bool(FourCC("PstS"), true)}))}))});
    // Played with the host's dialog option and no dialogs, it still takes effect.
    std::unique_ptr<psapi::ActionDescriptor> result;
    ASSERT_EQ(Play(FourCC("setd"), options, psapi::kDialogDisplay, &result), 0) << host.LastError();
    // The resolution arrives with a pixel unit and is stored as the bare number 254.
    EXPECT_EQ(Target().Print().resolution, 254);
    // The position code PgPC in the descriptor is what sets this flag.
    EXPECT_TRUE(Target().Print().centered);
    // Reads the options back through an event-side descriptor instead of the model. The answer
    // nests as the input did, with the page settings inside the print options.
    auto back = Get(printOptions);
    ASSERT_TRUE(back);
    EXPECT_EQ(GetNumber(GetObject(GetObject(*back, Sid("printOptions")), FourCC("PgSt")), FourCC("Rslt")),
              254);

    // Copied after the options were set, so the comparison at the end covers the print event
    // alone.
    const Document before = Target();
    EXPECT_EQ(Play(FourCC("Prnt"), With({Enum(FourCC("Encd"), FourCC("Encd"), FourCC("Bnry"))}),
                   psapi::kDialogDontDisplay),
              psapi::kPSNotImplementedErr);
    // This host has no output folder to print into.
    EXPECT_NE(host.LastError().find("output folder"), std::string::npos);
    EXPECT_TRUE(SameDocument(Target(), before));
}

TEST_F(HostEvents, HostDialogsWithoutDialogsAnswerAsCancelled)
{
    std::unique_ptr<psapi::ActionDescriptor> result;
    // A result code of 0 does not mean that something happened. Cancelling is recognised by the
    // missing result descriptor, so a caller has to look at both.
    EXPECT_EQ(Play(FourCC("Opn "), {}, psapi::kDialogDisplay, &result), 0);
    EXPECT_FALSE(result);
    EXPECT_EQ(Play(FourCC("Dplc"), With({RefKey(kNull, Ref({Ordinal(FourCC("Dcmn"), FourCC("Frst"))}))}),
                   psapi::kDialogDisplay, &result),
              0);
    EXPECT_FALSE(result);
    EXPECT_EQ(host.DocumentCount(), 1u);
    // Option 2 duplicates.
    EXPECT_EQ(Play(FourCC("Dplc"), With({RefKey(kNull, Ref({Ordinal(FourCC("Dcmn"), FourCC("Frst"))}))}),
                   psapi::kDialogSilent, &result),
              0);
    // The same descriptor, played silently, does the work: there is a result this time and a
    // second document is open.
    EXPECT_TRUE(result);
    EXPECT_EQ(host.DocumentCount(), 2u);
}

TEST_F(HostEvents, BadInputChangesNothing)
{
    // One refused event and the exact code it must give. The codes matter because they tell a
    // plug-in whether a thing is absent, a key is missing, a type is wrong or a value is out of
    // range.
    struct Bad
    {
        const char* what;
        DescriptorEventID event;
        psapi::ActionDescriptor d;
        SPErr code;
    };
    const Bad bad[] = {
        {"missing layer", FourCC("Dlt "), With({RefKey(kNull, Ref({Ident(FourCC("Lyr "), 9999)}))}),
         psapi::kPSIndexRangeErr},
        {"missing key", FourCC("CnvM"), {}, psapi::kPSKeyNotFoundErr},
        {"wrong type", FourCC("CnvM"), With({Text(FourCC("Dpth"), "16")}), psapi::kPSWrongTypeErr},
        {"unknown event", FourCC("Zzzz"), {}, psapi::kPSNotImplementedErr},
        {"unknown class", FourCC("Dlt "), With({RefKey(kNull, Ref({Index(FourCC("Xyzw"), 1)}))}),
         psapi::kPSNotImplementedErr},
        {"component channel deleted", FourCC("Dlt "), With({RefKey(kNull, Ref({Index(FourCC("Chnl"), 1)}))}),
         psapi::kPSParamErr},
        {"canvas too large", FourCC("CnvS"), With({Unit(FourCC("Wdth"), psapi::kUnitPixels, 400000)}),
         psapi::kPSParamErr},
        {"locked layer moved", FourCC("Trnf"),
         With({RefKey(kNull, Ref({Index(FourCC("Lyr "), 3)})),
               Obj(FourCC("Ofst"), FourCC("Ofst"),
                   With({Unit(FourCC("Hrzn"), psapi::kUnitPixels, 1),
                         Unit(FourCC("Vrtc"), psapi::kUnitPixels, 1)}))}),
         psapi::kPSParamErr},
        {"bad dialog option", FourCC("FltI"), {}, psapi::kPSParamErr},
        {"one bad key after good ones", FourCC("setd"),
         With({RefKey(kNull, Ref({Index(FourCC("Lyr "), 2)})),
               Obj(FourCC("T   "), FourCC("Lyr "),
                   With({Text(FourCC("Nm  "), "Renamed"), Unit(FourCC("Opct"), psapi::kUnitPercent, 250)}))}),
         psapi::kPSParamErr},
    };
    for (const auto& b : bad) {
        SCOPED_TRACE(b.what);
        // A full copy, so a partial change anywhere in the document shows. It matters most for the
        // row that pairs a valid name with an opacity of 250: the name must not stick when the
        // opacity is refused.
        const Document before = Target();
        // A refused event must not leave an undo step behind either; comparing documents alone
        // would miss that.
        const size_t states = host.TargetDocument()->history.StateCount();
        // One row tests the dialog option itself and is played with 7, which is none of the known
        // options. The other rows are played silently, so the descriptor is what gets refused.
        const int32_t option = std::string(b.what) == "bad dialog option" ? 7 : psapi::kDialogSilent;
        EXPECT_EQ(host.Play(b.event, &b.d, option, nullptr), b.code) << host.LastError();
        EXPECT_TRUE(SameDocument(Target(), before));
        EXPECT_EQ(host.TargetDocument()->history.StateCount(), states);
    }
}

TEST_F(HostEvents, AFailingEventInTheMiddleLeavesTheDocumentAsItWas)
{
    // Converting to a mode the host does not reach fails after the work began: nothing moves.
    const Document before = Target();
    EXPECT_NE(Play(FourCC("CnvM"), With({ClassKey(FourCC("T   "), FourCC("HSBl"))})), 0);
    // The mode can be reached but a depth of 7 cannot. The two belong to one event, so the valid
    // half may not be carried out on its own.
    EXPECT_NE(Play(FourCC("CnvM"), With({ClassKey(FourCC("T   "), FourCC("CMYM")), Int(FourCC("Dpth"), 7)})),
              0);
    EXPECT_TRUE(SameDocument(Target(), before));
}

TEST_F(HostEvents, ModeConversionsAtEveryDepthKeepWhiteAndBlack)
{
    for (int depth : {8, 16, 32}) {
        SCOPED_TRACE(depth);
        const int32_t id = host.NewDocument(Document::kRGB, 2, 1, depth, 72.0);
        // A new document starts white, so pixel 0 needs no preparation. Black is written as 0,
        // which works for 32-bit samples as well because the bits of 0.0 are zero.
        Document& doc = *host.FindDocument(id)->doc;
        doc.MutableChannels()[0].plane.Set(1, 0, 0); // pixel 1 black
        doc.MutableChannels()[1].plane.Set(1, 0, 0);
        doc.MutableChannels()[2].plane.Set(1, 0, 0);
        // The document goes through CMYK, Lab and grey and back to RGB; each step starts from the
        // result of the one before, so errors add up over the whole trip.
        for (DescriptorClassID mode : {FourCC("CMYM"), FourCC("LbCM"), FourCC("Grys"), FourCC("RGBM")})
            ASSERT_EQ(Play(FourCC("CnvM"), With({ClassKey(FourCC("T   "), mode)})), 0) << FourCCText(mode);
        const Document& back = *host.FindDocument(id)->doc;
        ASSERT_EQ(back.Mode(), Document::kRGB);
        // Full white depends on the depth: 1.0 for floating point, 32768 for 16 bits and 255 for 8
        // bits. Dividing by it lets one tolerance serve the three depths.
        const float max = depth == 32 ? 1.0f : depth == 16 ? 32768.0f : 255.0f;
        for (int c = 0; c < 3; ++c) {
            const uint32_t white = back.Channels()[size_t(c)].plane.Get(0, 0);
            const uint32_t black = back.Channels()[size_t(c)].plane.Get(1, 0);
            float w = float(white), k = float(black);
            // At 32 bits the plane hands back the bit pattern of a float. Converting that integer
            // would read 1.0 as 1065353216, so the bits are copied into the float instead.
            if (depth == 32) {
                std::memcpy(&w, &white, 4);
                std::memcpy(&k, &black, 4);
            }
            EXPECT_NEAR(w / max, 1.0f, 0.04f) << c; // the CMYK profile is a stand-in
            EXPECT_NEAR(k / max, 0.0f, 0.06f) << c;
        }
    }
}

// A grey document of the given size whose pixels come from f(x, y).
int32_t GreyDocument(Host& host, const std::string& title, int32_t w, int32_t h,
                     const std::function<uint8_t(int32_t, int32_t)>& f, int depth = 8, double res = 72.0)
{
    const int32_t id = host.NewDocument(Document::kGrayscale, w, h, depth, res);
    Document& doc = *host.FindDocument(id)->doc;
    doc.SetTitle(title);
    // The function answers 8-bit values whatever the depth. For 16 bits they are stretched to
    // 0..32768 and rounded down, so 55 is stored as 7067; tests that expect 16-bit values repeat
    // this formula.
    for (int32_t y = 0; y < h; ++y)
        for (int32_t x = 0; x < w; ++x)
            doc.MutableChannels()[0].plane.Set(x, y,
                                               depth == 16 ? uint32_t(f(x, y)) * 32768u / 255u : f(x, y));
    // Made the target so that the events a test plays next work on this document.
    host.SetTargetDocument(id);
    return id;
}

// Lists a channel row by row, so pixel (x, y) is element y * width + x. Samples are cut to 8 bits,
// which suits documents of that depth.
std::vector<uint8_t> Pixels(const Document& doc, size_t channel = 0)
{
    const TiledPlane& p = doc.Channels().at(channel).plane;
    std::vector<uint8_t> out;
    for (int32_t y = 0; y < p.Height(); ++y)
        for (int32_t x = 0; x < p.Width(); ++x)
            out.push_back(uint8_t(p.Get(x, y)));
    return out;
}

// The 8 x 8 ordered-dither index built by its recursion, not copied from a table.
int BayerIndex(int x, int y)
{
    int v = 0;
    // The lowest bit pair becomes the highest base-4 digit, so neighbours get values far apart:
    // (0, 0) gives 0, (1, 0) gives 32, (0, 1) gives 48 and (1, 1) gives 16. The range is 0 to 63.
    for (int bit = 0; bit <= 2; ++bit) {
        const int xb = (x >> bit) & 1, yb = (y >> bit) & 1;
        v = v * 4 + ((xb ^ yb) * 2 + yb);
    }
    return v;
}

// Arguments left at their defaults are left out of the descriptor instead of being written as
// zeros. Angle and shape go in together with a frequency and are ignored without one. A resolution
// of 0 therefore cannot be expressed here; the test that needs it builds the descriptor itself.
psapi::ActionDescriptor ToBitmap(std::optional<DescriptorEnumID> method, double res = 0, double freq = 0,
                                 double angle = 45, DescriptorEnumID shape = FourCC("Rnd "))
{
    psapi::ActionDescriptor o;
    if (res > 0)
        PutUnit(o, FourCC("Rslt"), FourCC("#Rsl"), res);
    if (method)
        PutEnum(o, FourCC("Mthd"), FourCC("Mthd"), *method);
    if (freq > 0) {
        PutUnit(o, FourCC("Frqn"), FourCC("#Rsl"), freq);
        PutUnit(o, FourCC("Angl"), FourCC("#Ang"), angle);
        PutEnum(o, FourCC("Shp "), FourCC("Shp "), shape);
    }
    return With({Obj(FourCC("T   "), FourCC("BtmM"), o)});
}

psapi::ActionDescriptor BackToGrey()
{
    // With 1 under 'Rt  ' the grey document has one pixel for each bitmap pixel, so tests can read
    // the black and white result position by position.
    return With({Obj(FourCC("T   "), FourCC("Grys"), With({Int(FourCC("Rt  "), 1)}))});
}

TEST_F(HostEvents, SplitChannelsMakesOneGreyDocumentPerChannel)
{
    const int32_t id = host.NewDocument(Document::kRGB, 3, 2, 8, 150.0);
    Document& doc = *host.FindDocument(id)->doc;
    doc.SetTitle("jovHC");
    // Marks each channel with its own value at its own place: 10 at (0, 1), 11 at (1, 1) and 12 at
    // (2, 1). A part that received the wrong channel would show it.
    for (int c = 0; c < 3; ++c)
        doc.MutableChannels()[size_t(c)].plane.Set(c, 1, uint32_t(10 + c));
    host.SetTargetDocument(id);
    ASSERT_EQ(Play(FourCC("CnvM"), With({ClassKey(FourCC("T   "), FourCC("MltM"))})), 0) << host.LastError();
    // A copy, because splitting consumes the document. It is taken after the change to
    // multichannel, since the titles of the parts are made from the channel names as they are
    // then.
    const std::vector<DocChannel> channels = Target().Channels();
    ASSERT_EQ(Play(FourCC("SplC"), {}), 0) << host.LastError();
    EXPECT_EQ(host.FindDocument(id), nullptr) << "the split document is consumed";
    for (size_t c = 0; c < channels.size(); ++c) {
        SCOPED_TRACE(c);
        const HostDocument* part = nullptr;
        // The parts are found by title, which is the document's title, an underscore and the
        // channel's name, so the test does not depend on the order in which they were opened.
        for (size_t i = 0; i < host.DocumentCount(); ++i)
            if (host.DocumentAt(i)->doc->Title() == "jovHC_" + channels[c].name)
                part = host.DocumentAt(i);
        ASSERT_NE(part, nullptr) << channels[c].name;
        EXPECT_EQ(part->doc->Mode(), Document::kGrayscale);
        // The parts inherit the resolution of the document they came from.
        EXPECT_EQ(part->doc->Resolution(), 150.0);
        EXPECT_EQ(part->doc->Channels().size(), 1u);
        EXPECT_EQ(part->doc->Channels()[0].plane.Get(int32_t(c), 1), 10 + c);
        EXPECT_EQ(part->doc->Channels()[0].plane.Get(0, 0), channels[c].plane.Get(0, 0));
    }
}

TEST_F(HostEvents, MergeChannelsTakesGreyDocumentsInTheirOrder)
{
    // Names the documents by title in a list. The order of that list is the order of the channels
    // in the result.
    auto merge = [&](std::vector<std::string> names) {
        std::vector<psapi::ActionReference> refs;
        for (const auto& n : names)
            refs.push_back(Ref({Name(FourCC("Dcmn"), n)}));
        return With({RefList(kNull, refs), Enum(FourCC("Md  "), FourCC("ClrS"), FourCC("Mlth"))});
    };
    // Document i holds 10 * i + x, so a sample tells both which document and which column it came
    // from.
    for (int i = 1; i <= 3; ++i)
        GreyDocument(host, "p_" + std::to_string(i), 4, 3,
                     [i](int32_t x, int32_t) { return uint8_t(i * 10 + x); });
    // Counts the three sources and what was open before them, but not the wider document added
    // next; hence the extra 1 in the checks below.
    const size_t before = host.DocumentCount();
    // Refused before anything closes: a missing name, another size, a bitmap.
    GreyDocument(host, "wide", 5, 3, [](int32_t, int32_t) { return uint8_t(0); });
    EXPECT_EQ(Play(FourCC("MrgC"), merge({"p_1", "wide"})), psapi::kPSParamErr);
    EXPECT_EQ(Play(FourCC("MrgC"), merge({"p_1", "nope"})), psapi::kPSIndexRangeErr);
    // Naming one document twice is refused, even though the sizes agree.
    EXPECT_EQ(Play(FourCC("MrgC"), merge({"p_1", "p_1"})), psapi::kPSParamErr);
    EXPECT_EQ(Play(FourCC("MrgC"), With({Enum(FourCC("Md  "), FourCC("ClrS"), FourCC("Mlth"))})),
              psapi::kPSKeyNotFoundErr);
    // None of the four refusals closed a document. That matters because a successful merge
    // consumes its sources.
    EXPECT_EQ(host.DocumentCount(), before + 1);

    std::unique_ptr<psapi::ActionDescriptor> result;
    ASSERT_EQ(Play(FourCC("MrgC"), merge({"p_3", "p_1", "p_2"}), psapi::kDialogSilent, &result), 0)
        << host.LastError();
    EXPECT_EQ(host.DocumentCount(), before + 1 - 3 + 1) << "the merged documents are closed";
    ASSERT_TRUE(result);
    const Document& m = Target();
    // The result names the new document by ID, and that document is also the target.
    EXPECT_EQ(m.Id(), *OptInt(*result, FourCC("DocI")));
    EXPECT_EQ(m.Mode(), Document::kMultichannel);
    ASSERT_EQ(m.Channels().size(), 3u);
    const int order[] = {3, 1, 2};
    for (size_t c = 0; c < 3; ++c) {
        // The list began with p_3, so at x = 2 the channels hold 32, 12 and 22. Opening order
        // would have given 12, 22 and 32.
        EXPECT_EQ(m.Channels()[c].plane.Get(2, 1), uint32_t(order[c] * 10 + 2)) << c;
        EXPECT_EQ(m.Channels()[c].name, "p_" + std::to_string(order[c]));
    }
}

TEST_F(HostEvents, BitmapMethodsFollowTheirDefinitions)
{
    // A 16 x 16 ramp through every grey step.
    const auto ramp = [](int32_t x, int32_t y) { return uint8_t(y * 16 + x); };
    struct BitmapCase
    {
        const char* what;
        // Empty means the descriptor carries no method at all, which is not the same as naming the
        // threshold, although the outcome has to be equal.
        std::optional<DescriptorEnumID> method;
        std::function<uint8_t(int32_t, int32_t)> expect;
    };
    const std::vector<BitmapCase> cases = {
        {"no method keeps the plain threshold", std::nullopt,
         [&](int32_t x, int32_t y) { return uint8_t(ramp(x, y) >= 128 ? 255 : 0); }},
        {"threshold at 128", FourCC("Thrh"),
         [&](int32_t x, int32_t y) { return uint8_t(ramp(x, y) >= 128 ? 255 : 0); }},
        {"8 x 8 ordered pattern", FourCC("PtnD"),
         [&](int32_t x, int32_t y) {
             // The 64 index values become thresholds from 2 to 254 in steps of 4, so grey 0 turns
             // black and grey 255 white at every position. At (1, 0) the index is 32 and the
             // threshold 130.
             return uint8_t(ramp(x, y) >= 4 * BayerIndex(x & 7, y & 7) + 2 ? 255 : 0);
         }},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        const int32_t id = GreyDocument(host, "ramp", 16, 16, ramp);
        ASSERT_EQ(Play(FourCC("CnvM"), ToBitmap(c.method)), 0) << host.LastError();
        EXPECT_EQ(Target().Mode(), Document::kBitmap);
        // Converting back turns the single bits into 0 and 255 at 8 bits per sample, which is the
        // form the expected values are written in.
        ASSERT_EQ(Play(FourCC("CnvM"), BackToGrey()), 0) << host.LastError();
        EXPECT_EQ(Target().Mode(), Document::kGrayscale);
        EXPECT_EQ(Target().Depth(), 8);
        const auto got = Pixels(Target());
        for (int32_t y = 0; y < 16; ++y)
            for (int32_t x = 0; x < 16; ++x)
                ASSERT_EQ(got[size_t(y * 16 + x)], c.expect(x, y)) << x << "," << y;
        host.CloseDocument(id);
    }
}

TEST_F(HostEvents, DiffusionCarriesTheErrorForward)
{
    // Worked by hand: 100 goes black and hands 43 right, 31 down, 8 down-right; the
    // next pixel (143) goes white and hands -21 down-left and -35 down.
    struct DiffusionCase
    {
        int32_t w, h;
        std::vector<uint8_t> in, out;
    };
    // In the first row the white pixel passes -49 on, so the third sees 100 - 49 = 51 and goes
    // black. In the 2 x 2 case the lower left sees 100 + 31 - 21 = 110 and goes black; it hands 48
    // to the right, where 100 + 8 - 35 + 48 = 121 stays below 128. The last case has no error to
    // carry.
    const std::vector<DiffusionCase> cases = {
        {3, 1, {100, 100, 100}, {0, 255, 0}},
        {2, 2, {100, 100, 100, 100}, {0, 255, 0, 0}},
        {2, 1, {0, 255}, {0, 255}},
    };
    for (const auto& c : cases) {
        const int32_t id = GreyDocument(host, "d", c.w, c.h,
                                        [&](int32_t x, int32_t y) { return c.in[size_t(y * c.w + x)]; });
        ASSERT_EQ(Play(FourCC("CnvM"), ToBitmap(FourCC("DfnD"))), 0) << host.LastError();
        ASSERT_EQ(Play(FourCC("CnvM"), BackToGrey()), 0) << host.LastError();
        EXPECT_EQ(Pixels(Target()), c.out);
        host.CloseDocument(id);
    }
    // Over a flat area the share of white follows the grey level.
    for (uint8_t g : {32, 128, 200}) {
        const int32_t id = GreyDocument(host, "flat", 64, 64, [g](int32_t, int32_t) { return g; });
        ASSERT_EQ(Play(FourCC("CnvM"), ToBitmap(FourCC("DfnD"))), 0);
        ASSERT_EQ(Play(FourCC("CnvM"), BackToGrey()), 0);
        const auto px = Pixels(Target());
        // The area has 4096 pixels, so the tolerance of 0.01 allows about 41 of them. For grey 32
        // the expected share is 32 / 255, roughly one pixel in eight.
        const double white = double(std::count(px.begin(), px.end(), 255)) / double(px.size());
        EXPECT_NEAR(white, g / 255.0, 0.01) << int(g);
        host.CloseDocument(id);
    }
}

TEST_F(HostEvents, HalftoneScreensCoverTheirAreaByEveryShape)
{
    // The area a screen covers must depend on the grey level and not on the shape, so the six
    // shapes are held to the same expectation.
    const DescriptorEnumID shapes[] = {FourCC("Rnd "), FourCC("Dmnd"), FourCC("Elps"),
                                       FourCC("Ln  "), FourCC("Sqr "), FourCC("Crs ")};
    for (DescriptorEnumID shape : shapes) {
        for (double angle : {0.0, 45.0, 15.0}) {
            for (uint8_t g : {51, 128, 204}) {
                SCOPED_TRACE(FourCCText(shape) + " " + std::to_string(angle) + " " + std::to_string(g));
                // 300 pixels per inch and 28 lines: cells of 10.7 pixels, so that the pixels
                // fall on every part of a cell.
                const int32_t id = GreyDocument(
                    host, "s", 160, 160, [g](int32_t, int32_t) { return g; }, 8, 300.0);
                // The 0 leaves the output resolution out, so the document's own 300 per inch
                // decides how many pixels a cell has.
                ASSERT_EQ(Play(FourCC("CnvM"), ToBitmap(FourCC("HlfS"), 0, 28.0, angle, shape)), 0)
                    << host.LastError();
                ASSERT_EQ(Play(FourCC("CnvM"), BackToGrey()), 0);
                const auto px = Pixels(Target());
                const double black = double(std::count(px.begin(), px.end(), 0)) / double(px.size());
                // Black is what the grey level leaves over: 0.8 for 51, about 0.5 for 128 and 0.2
                // for 204. Cells cut off at the edges account for part of the tolerance.
                EXPECT_NEAR(black, 1.0 - g / 255.0, 0.06);
                host.CloseDocument(id);
            }
        }
    }
    // A dot grows from the cell's centre: at 90% grey only a few pixels of a cell are black,
    // and they sit in the middle of the cell.
    const int32_t id = GreyDocument(
        host, "c", 10, 10, [](int32_t, int32_t) { return uint8_t(230); }, 8, 300.0);
    // 300 pixels over 30 lines make cells of exactly 10 pixels, and the angle is 0, so the 10 x 10
    // document is a single cell. Its corner has to be white and its middle black.
    ASSERT_EQ(Play(FourCC("CnvM"), ToBitmap(FourCC("HlfS"), 0, 30.0, 0.0, FourCC("Rnd "))), 0);
    ASSERT_EQ(Play(FourCC("CnvM"), BackToGrey()), 0);
    const auto px = Pixels(Target());
    EXPECT_EQ(px[0], 255);
    EXPECT_EQ(px[size_t(5 * 10 + 5)], 0);
    host.CloseDocument(id);
}

TEST_F(HostEvents, BitmapOutputResolutionResamplesFirst)
{
    GreyDocument(host, "r", 10, 6, [](int32_t x, int32_t) { return uint8_t(x < 5 ? 0 : 255); });
    // The document has 72 pixels per inch, so asking for 144 doubles both sides. The grey image is
    // enlarged first and thresholded afterwards, at the final size.
    ASSERT_EQ(Play(FourCC("CnvM"), ToBitmap(FourCC("Thrh"), 144.0)), 0) << host.LastError();
    EXPECT_EQ(Target().Width(), 20);
    EXPECT_EQ(Target().Height(), 12);
    EXPECT_EQ(Target().Resolution(), 144.0);
    EXPECT_EQ(Target().Depth(), 1);
    ASSERT_EQ(Play(FourCC("CnvM"), BackToGrey()), 0);
    const auto px = Pixels(Target());
    // The left half was black and the right half white; the two ends of the first row keep that
    // after the enlargement.
    EXPECT_EQ(px[0], 0);
    EXPECT_EQ(px[19], 255);
}

// Image size tells the program's progress display what it is doing and how far it has
// come, ending at the whole, and closes the display when done.
TEST_F(HostEvents, ImageSizeReportsItsProgress)
{
    // Records what it is told in the order of the calls, so the test can look at the whole
    // sequence after the event has finished.
    struct Recording : HostProgress
    {
        std::vector<std::string> steps;
        std::vector<std::pair<double, double>> amounts;
        int ends = 0;
        void Step(const std::string& text) override { steps.push_back(text); }
        void Amount(double done, double total) override { amounts.emplace_back(done, total); }
        void End() override { ++ends; }
    } display;
    GreyDocument(host, "r", 10, 6, [](int32_t x, int32_t) { return uint8_t(x * 20); });
    host.SetProgress(&display);
    psapi::ActionDescriptor d =
        With({Unit(FourCC("Wdth"), psapi::kUnitPixels, 300), Unit(FourCC("Hght"), psapi::kUnitPixels, 200)});
    const SPErr err = Play(FourCC("ImgS"), d);
    // The display is a local object, so the host has to let go of it before the first assertion: a
    // failing ASSERT leaves the test and destroys it.
    host.SetProgress(nullptr);
    ASSERT_EQ(err, 0) << host.LastError();
    EXPECT_EQ(Target().Width(), 300);
    EXPECT_EQ(display.steps, std::vector<std::string>{"Image Size"});
    ASSERT_GT(display.amounts.size(), 2u) << "the amount moves while the rows are made";
    // Strictly rising: a repeated amount fails as much as one that goes back.
    for (size_t i = 1; i < display.amounts.size(); ++i)
        EXPECT_GT(display.amounts[i].first, display.amounts[i - 1].first);
    // The last report has to say that the whole is done, not merely come close to it.
    EXPECT_EQ(display.amounts.back().first, display.amounts.back().second);
    EXPECT_EQ(display.ends, 1);
}

TEST_F(HostEvents, BadBitmapOptionsChangeNothing)
{
    GreyDocument(host, "bad", 8, 8, [](int32_t x, int32_t y) { return uint8_t(x * 30 + y); });
    const Document before = Target();
    psapi::ActionDescriptor noFrequency;
    PutEnum(noFrequency, FourCC("Mthd"), FourCC("Mthd"), FourCC("HlfS"));
    struct BadCase
    {
        const char* what;
        psapi::ActionDescriptor d;
        SPErr code;
    };
    // The document has 72 pixels per inch, so 36 is the highest frequency and 40 is refused. The
    // unknown shape is paired with 20, which is in range, so the shape alone causes the refusal.
    // The zero resolution is written out because ToBitmap drops a zero.
    const std::vector<BadCase> cases = {
        {"an unknown method", ToBitmap(FourCC("Nope")), psapi::kPSParamErr},
        {"a screen without a frequency", With({Obj(FourCC("T   "), FourCC("BtmM"), noFrequency)}),
         psapi::kPSKeyNotFoundErr},
        {"an unknown shape", ToBitmap(FourCC("HlfS"), 0, 20.0, 45.0, FourCC("Star")), psapi::kPSParamErr},
        {"a frequency above half the resolution", ToBitmap(FourCC("HlfS"), 0, 40.0), psapi::kPSParamErr},
        {"a zero resolution",
         With({Obj(FourCC("T   "), FourCC("BtmM"), With({Unit(FourCC("Rslt"), FourCC("#Rsl"), 0.0)}))}),
         psapi::kPSParamErr},
        {"a huge resolution", ToBitmap(FourCC("Thrh"), 1e6), psapi::kPSParamErr},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        EXPECT_EQ(Play(FourCC("CnvM"), c.d), c.code);
        // The conversions fail with different codes but have one thing in common: the grey
        // document keeps its pixels, mode and size.
        EXPECT_TRUE(SameDocument(Target(), before));
    }
}

TEST_F(HostEvents, InvertTurnsTheTargetChannelsOver)
{
    for (int depth : {8, 16}) {
        SCOPED_TRACE(depth);
        const int32_t id = GreyDocument(
            host, "inv", 2, 1, [](int32_t x, int32_t) { return uint8_t(x ? 255 : 55); }, depth);
        ASSERT_EQ(Play(FourCC("Mk  "), With({Obj(FourCC("Nw  "), FourCC("Chnl"), {})})), 0)
            << host.LastError();
        // Full scale for 16-bit samples is 32768, not 65535, and inverting subtracts from it.
        const uint32_t max = depth == 16 ? 32768 : 255;
        // The new alpha channel is the target: only it turns over.
        ASSERT_EQ(Play(FourCC("Invr"), {}), 0) << host.LastError();
        const Document& doc = *host.FindDocument(id)->doc;
        // A new alpha channel starts at 0 and so turns to full. The grey channel, which was not
        // the target, keeps its value, as the next check shows.
        EXPECT_EQ(doc.Channels()[1].plane.Get(0, 0), max - 0);
        EXPECT_EQ(doc.Channels()[0].plane.Get(1, 0), max);
        // The grey channel as target.
        ASSERT_EQ(Play(FourCC("slct"), With({RefKey(kNull, Ref({Index(FourCC("Chnl"), 1)}))})), 0);
        ASSERT_EQ(Play(FourCC("Invr"), {}), 0);
        EXPECT_EQ(doc.Channels()[0].plane.Get(1, 0), 0u);
        // 55 becomes 200 at 8 bits. At 16 bits it was stored as 7067 and becomes 32768 - 7067 =
        // 25701.
        EXPECT_EQ(doc.Channels()[0].plane.Get(0, 0), depth == 16 ? max - 55u * 32768u / 255u : 200u);
        host.CloseDocument(id);
    }
}

TEST_F(HostEvents, CurvesFromALookupTableOrACurvesImage)
{
    const std::filesystem::path dir = std::filesystem::temp_directory_path() / "tvrk-host-curves";
    std::filesystem::create_directories(dir);
    auto write = [&](const char* name, const std::vector<uint8_t>& bytes) {
        const auto p = (dir / name).string();
        std::ofstream(p, std::ios::binary)
            .write(reinterpret_cast<const char*>(bytes.data()), std::streamsize(bytes.size()));
        return p;
    };
    // The first file is one table of 256 bytes, the second is two tables in a row.
    std::vector<uint8_t> invert(256), half(512);
    // The second table of the long file is filled with zeros. If it were applied to the grey
    // channel the pixels would come out as 0, so the expected 27 and 127 show that the first table
    // was used.
    for (int i = 0; i < 256; ++i)
        invert[size_t(i)] = uint8_t(255 - i), half[size_t(i)] = uint8_t(i / 2), half[size_t(256 + i)] = 0;
    const std::string invertPath = write("invert.amp", invert), halfPath = write("HALF.AMP", half);
    // One byte short of a table, which must be refused instead of being filled up.
    const std::string shortPath = write("short.amp", std::vector<uint8_t>(255, 1));
    // Curves images: (output, input) pairs; the first curve serves every channel.
    const std::string acvPath = write("curve.acv", {0, 4, 0, 1, 0, 2, 0, 0, 0, 0, 0, 255, 0, 255});
    // Two curves. The first runs from output 255 at input 0 down to output 0 at input 255, which
    // inverts. The second has a single point and must not affect the grey channel.
    const std::string acvInvertPath =
        write("INVERT.ACV", {0, 4, 0, 2, 0, 2, 0, 255, 0, 0, 0, 0, 0, 255, 0, 1, 0, 0, 0, 0});
    // Cut one byte before the end, in the middle of the last point.
    const std::string acvCutPath = write("cut.acv", {0, 4, 0, 1, 0, 2, 0, 255, 0, 0, 0, 0, 0});
    // One curve that announces no points, so there is nothing to interpolate.
    const std::string acvEmptyPath = write("empty.acv", {0, 4, 0, 1, 0, 0});
    struct CurvesCase
    {
        std::string path;
        int depth;
        SPErr code;
        uint32_t at0, at1; // the pixels 0 and 1 afterwards
    };
    // The pixels start as 55 and 255. Halving gives 27 and 127, rounded down; inverting at 16 bits
    // gives 25701 and 0. The rows that expect an error list the starting values, because a refused
    // file may not change the image.
    const std::vector<CurvesCase> cases = {
        {invertPath, 8, 0, 255 - 55, 0},
        {halfPath, 8, 0, 27, 127}, // the first table serves every channel
        {invertPath, 16, 0, 32768 - 55u * 32768u / 255u, 0},
        {(dir / "gone.amp").string(), 8, psapi::kPSBadDataErr, 55, 255},
        {shortPath, 8, psapi::kPSBadDataErr, 55, 255},
        {acvPath, 8, 0, 55, 255},
        {acvInvertPath, 8, 0, 255 - 55, 0},
        {acvInvertPath, 16, 0, 32768 - 55u * 32768u / 255u, 0},
        {acvCutPath, 8, psapi::kPSBadDataErr, 55, 255},
        {acvEmptyPath, 8, psapi::kPSBadDataErr, 55, 255},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.path + " " + std::to_string(c.depth));
        const int32_t id = GreyDocument(
            host, "crv", 2, 1, [](int32_t x, int32_t) { return uint8_t(x ? 255 : 55); }, c.depth);
        const Document before = Target();
        // The path travels as an alias. File names in upper case are among the rows, so the kind
        // of file has to be recognised regardless of case.
        EXPECT_EQ(Play(FourCC("Crvs"), With({Alias(FourCC("Usng"), c.path)})), c.code) << host.LastError();
        EXPECT_EQ(Target().Channels()[0].plane.Get(0, 0), c.at0);
        EXPECT_EQ(Target().Channels()[0].plane.Get(1, 0), c.at1);
        if (c.code != 0) {
            EXPECT_TRUE(SameDocument(Target(), before));
        }
        host.CloseDocument(id);
    }
    // Without a file there is a missing key, which is reported differently from a file that cannot
    // be read.
    EXPECT_EQ(Play(FourCC("Crvs"), {}), psapi::kPSKeyNotFoundErr);
    std::filesystem::remove_all(dir);
}

TEST_F(HostEvents, ChangesThatLeaveTheLookLeaveTheMergedImage)
{
    // Layer 2 of the rich document, and whether the change must make the merged image
    // stale (be composed again from the layers).
    const auto setLayer = [](psapi::ActionDescriptor to) {
        return With(
            {RefKey(kNull, Ref({Index(FourCC("Lyr "), 2)})), Obj(FourCC("T   "), FourCC("Lyr "), to)});
    };
    const struct
    {
        const char* what;
        // Holds a real event code, or 0 or 1 for the show and hide rows, whose event depends on
        // how the layer stands and is chosen in the loop.
        uint32_t event;
        std::function<psapi::ActionDescriptor(const DocLayer&)> build;
        // Setting the visibility a layer already has is not a change of look, so it must not cost
        // a new composition; switching it must.
        bool stale;
    } cases[] = {
        {"a lock", FourCC("setd"),
         [&](const DocLayer&) {
             return setLayer(With({Obj(Sid("layerLocking"), Sid("layerLocking"),
                                       With({Bool(Sid("protectTransparency"), true)}))}));
         },
         false},
        {"a name", FourCC("setd"),
         [&](const DocLayer&) { return setLayer(With({Text(FourCC("Nm  "), "Renamed")})); }, false},
        {"the visibility it has", FourCC("setd"),
         [&](const DocLayer& l) { return setLayer(With({Bool(FourCC("Vsbl"), l.visible)})); }, false},
        {"the other visibility", FourCC("setd"),
         [&](const DocLayer& l) { return setLayer(With({Bool(FourCC("Vsbl"), !l.visible)})); }, true},
        {"shown as it is", 0,
         [&](const DocLayer&) { return With({RefList(kNull, {Ref({Index(FourCC("Lyr "), 2)})})}); }, false},
        {"shown the other way", 1,
         [&](const DocLayer&) { return With({RefList(kNull, {Ref({Index(FourCC("Lyr "), 2)})})}); }, true},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        const int32_t id = host.AddDocument(std::make_unique<Document>(MakeRichDocument(8)));
        Document& doc = *host.FindDocument(id)->doc;
        // Asking for the channels composes the merged image if needed. Without this the document
        // could be stale before the event, and the rows that expect no change would fail for the
        // wrong reason.
        doc.Channels(); // the merged image up to date
        ASSERT_FALSE(doc.IsCompositeStale());
        // Read before the event to pick the event and build the descriptor; after the event the
        // test looks at the document alone.
        const DocLayer& layer = doc.Layers()[2];
        // Events 0 and 1: show or hide, as the layer is (0) or the other way (1).
        const bool showNow = c.event == 0 ? layer.visible : !layer.visible;
        const uint32_t event = c.event > 1 ? c.event : showNow ? FourCC("Shw ") : FourCC("Hd  ");
        const psapi::ActionDescriptor d = c.build(layer);
        std::unique_ptr<psapi::ActionDescriptor> result;
        ASSERT_EQ(host.Play(event, &d, psapi::kDialogSilent, &result), 0) << host.LastError();
        // Checked before anything asks for the channels again, since that would compose the image
        // and clear the flag.
        EXPECT_EQ(doc.IsCompositeStale(), c.stale);
        host.CloseDocument(id);
    }
}

} // namespace
} // namespace tvrk::host::test
