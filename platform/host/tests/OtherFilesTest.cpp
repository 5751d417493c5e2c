// Files of other programs and files that do not hold together: what opens, with what,
// and what is refused with the section that is wrong. Small files made by ImageMagick
// 6.9 are kept in tests/data; the others are assembled here.

#include "platform/host/tests/HostTestSupport.h"
#include "platform/host/tests/TestDocuments.h"

#include "platform/base/AtomicFile.h"
#include "platform/base/FileFormatError.h"
#include "platform/host/io/DocumentFile.h"
#include "platform/host/io/PsdChannelCodec.h"
#include "platform/host/io/PsdReader.h"
#include "platform/host/io/PsdWriter.h"

#include <gtest/gtest.h>
#include <png.h>
#include <tiffio.h>

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <fstream>
#include <functional>
#include <utility>

namespace tvrk::host {
namespace {

using base::AtomicFile;
using base::FileFormatError;
using test::PsdBytes;

// One layer record of an assembled file: its channels are stored raw, every sample
// of a channel holding value.
struct LayerSpec
{
    std::string name;
    PixelRect bounds;
    // Channel ids as the format numbers them: -1 is transparency, 0 to 2 are red, green and blue,
    // and a case that wants a user mask appends -2. The ids are written in this order, and so is
    // their data.
    std::vector<int16_t> channels = {-1, 0, 1, 2};
    // Bit 0 is the transparency lock, so cases that want a locked layer pass 0x09 instead of 0x08.
    uint8_t flags = 0x08;
    int sectionType = 0; // 'lsct': 1 open group, 2 closed group, 3 end marker
    uint8_t value = 90;
    PixelRect mask{}; // a user mask's bounds when not empty
};

// Builds the body of a layer information section without its length: the count, the records of all
// layers, then the samples of all channels. The count is written as a positive number, since a
// negative one would say that the first extra channel is the merged image's transparency. Callers
// wrap the result in a length themselves, either as the section or as a global block.
std::vector<uint8_t> LayerInfo(const std::vector<LayerSpec>& layers)
{
    PsdBytes f;
    f.U16(uint16_t(layers.size()));
    for (const auto& l : layers) {
        // Rectangles go out as top, left, bottom, right, which is also the order of the braces in
        // the cases: {2, 2, 12, 22} is 20 wide and 10 high.
        f.U32(uint32_t(l.bounds.top));
        f.U32(uint32_t(l.bounds.left));
        f.U32(uint32_t(l.bounds.bottom));
        f.U32(uint32_t(l.bounds.right));
        f.U16(uint16_t(l.channels.size()));
        // An empty rectangle gives 0 pixels here, so each of its channels is just the compression
        // word.
        const size_t pixels = size_t(l.bounds.Width()) * size_t(l.bounds.Height());
        for (int16_t c : l.channels) {
            f.U16(uint16_t(c));
            // The length covers the 2-byte compression word as well as the samples: a 2 x 2 layer
            // declares 6. A mask channel (-2) is sized from the layer's bounds too, so a case that
            // has one must give mask and layer the same size.
            f.U32(uint32_t(2 + pixels));
        }
        f.Tag("8BIM");
        f.Tag("norm");
        // Opacity 255, clipping 0, the flags and a filler byte.
        f.Raw({255, 0, l.flags, 0});
        PsdBytes extra;
        if (l.mask.IsEmpty()) {
            extra.U32(0); // no mask
        } else {
            // 16 bytes of rectangle, then default colour, flags and two bytes of padding make 20.
            extra.U32(20);
            extra.U32(uint32_t(l.mask.top));
            extra.U32(uint32_t(l.mask.left));
            extra.U32(uint32_t(l.mask.bottom));
            extra.U32(uint32_t(l.mask.right));
            extra.Raw({0, 0, 0, 0});
        }
        extra.U32(0); // no blending ranges
        // The name is a length byte and its text, so it may have at most 255 bytes. What stands
        // before it is 8 bytes, or 28 with a mask, both multiples of 4; padding the whole buffer
        // therefore pads just the name. "A" takes 2 bytes and gets 2 zeros, "Ink" takes 4 and gets
        // none.
        extra.U8(uint8_t(l.name.size()));
        extra.Raw(std::vector<uint8_t>(l.name.begin(), l.name.end()));
        while (extra.bytes.size() % 4 != 0)
            extra.U8(0);
        // The section block comes after the padded name. Its data is the 4-byte type alone.
        if (l.sectionType != 0) {
            extra.Tag("8BIM");
            extra.Tag("lsct");
            extra.U32(4);
            extra.U32(uint32_t(l.sectionType));
        }
        f.Block(extra.bytes);
    }
    // Samples follow only after the last record, in the order of the records and their channels. A
    // reader finds a channel by adding up the declared lengths, so both loops must keep the same
    // order.
    for (const auto& l : layers) {
        const size_t pixels = size_t(l.bounds.Width()) * size_t(l.bounds.Height());
        for (size_t c = 0; c < l.channels.size(); ++c) {
            // Compression 0: the samples are stored raw.
            f.U16(0);
            f.Raw(std::vector<uint8_t>(pixels, l.value));
        }
    }
    return f.bytes;
}

// An 8-bit RGB file of 24 x 16 pixels: resources, the layer information, what follows it
// in its section (the global mask and global blocks), and a grey merged image.
std::vector<uint8_t> RgbFile(const std::vector<uint8_t>& resources, const std::vector<uint8_t>& layerInfo,
                             const std::vector<uint8_t>& tail = {0, 0, 0, 0})
{
    // The header arguments are channels, height, width, depth and colour mode, so 16 comes before
    // 24; mode 3 is RGB.
    PsdBytes f(3, 16, 24, 8, 3);
    // RGB has no colour mode data, but its length field must still be there.
    f.U32(0);
    f.Block(resources);
    PsdBytes lm;
    // The layer information carries its own length inside the length of the whole section. An
    // empty layerInfo leaves a zero length here, and the tail then follows at once.
    lm.Block(layerInfo);
    lm.Raw(tail);
    f.Block(lm.bytes);
    // One compression word serves all three planes of the merged image. Its samples are 180 while
    // layers default to 90, so a test can tell which of the two it is looking at.
    f.U16(0);
    f.Raw(std::vector<uint8_t>(3 * 24 * 16, 180));
    return f.bytes;
}

std::vector<uint8_t> Layered(const std::vector<LayerSpec>& layers)
{
    return RgbFile({}, LayerInfo(layers));
}

// A global block of layers ('Layr') after an empty global mask.
std::vector<uint8_t> GlobalLayers(int blocks)
{
    PsdBytes tail;
    // The global mask's length comes before the blocks and must be present for them to be found,
    // even when it is zero.
    tail.U32(0);
    const std::vector<uint8_t> info = LayerInfo({{"Inside", {0, 0, 2, 2}}});
    for (int i = 0; i < blocks; ++i) {
        tail.Tag("8BIM");
        tail.Tag("Layr");
        tail.Block(info);
        // Blocks start at even offsets. Everything else in the tail has an even size, so only an
        // odd info would need the extra byte; the one used here is 100 bytes.
        while (tail.bytes.size() % 2 != 0)
            tail.U8(0);
    }
    return tail.bytes;
}

// A path resource (2000) of one subpath that declares `declared` knots and has `given`.
std::vector<uint8_t> PathResource(uint16_t declared, int given)
{
    // Every path record is 26 bytes: the fill rule is 2 + 24, the subpath header 2 + 2 + 22 and a
    // knot 2 + 3 * 8. Giving fewer knots than declared therefore yields whole records that are too
    // few, not a torn one.
    PsdBytes data;
    data.U16(6); // fill rule record
    data.Raw(std::vector<uint8_t>(24, 0));
    data.U16(0); // closed subpath
    data.U16(declared);
    data.Raw(std::vector<uint8_t>(22, 0));
    for (int k = 0; k < given; ++k) {
        data.U16(2); // unlinked knot at the middle
        for (int p = 0; p < 3; ++p) {
            // Coordinates are fixed point with 24 fraction bits, relative to the image size:
            // 0x00800000 / 0x01000000 = 0.5. Each knot has three points, the anchor between its
            // two control points.
            data.U32(0x00800000);
            data.U32(0x00800000);
        }
    }
    PsdBytes r;
    r.Tag("8BIM");
    r.U16(2000);
    // The resource name is a length byte and four letters, 5 bytes, padded to an even 6.
    r.Raw({4, 'P', 'a', 't', 'h', 0});
    r.Block(data.bytes);
    return r.bytes;
}

// Byte offset and length of a tag's data in a classic TIFF's first directory.
std::pair<size_t, size_t> TiffTagData(const std::vector<uint8_t>& b, uint16_t wanted)
{
    // A TIFF begins with "MM" when its numbers are big-endian and with "II" when they are
    // little-endian; both readers below follow this.
    const bool big = b[0] == 'M';
    auto u16 = [&](size_t at) {
        return big ? uint16_t(b[at] << 8 | b[at + 1]) : uint16_t(b[at + 1] << 8 | b[at]);
    };
    auto u32 = [&](size_t at) {
        return big ? uint32_t(u16(at)) << 16 | u16(at + 2) : uint32_t(u16(at + 2)) << 16 | u16(at);
    };
    // Bytes 4 to 7 of the header hold the offset of the first directory: a 2-byte entry count,
    // then 12 bytes per entry with tag, type, count and value.
    const size_t ifd = u32(4);
    for (uint16_t i = 0; i < u16(ifd); ++i) {
        const size_t e = ifd + 2 + size_t(i) * 12;
        if (u16(e) != wanted)
            continue;
        const uint16_t type = u16(e + 2);
        // Bytes per value for SHORT, LONG and RATIONAL; any other type is counted as single bytes,
        // which suits the byte types only.
        const size_t unit = type == 3 ? 2 : type == 4 ? 4 : type == 5 ? 8 : 1;
        // The last field is taken as an offset. That holds only for data longer than 4 bytes, as
        // shorter data sits in the field itself; CutInsideTag checks the size for this reason.
        return {u32(e + 8), unit * u32(e + 4)};
    }
    // An absent tag gives size 0, which fails the check in CutInsideTag.
    return {0, 0};
}

// Takes the document by value so that callers can pass temporaries or move into it, and reads the
// file back while the temporary directory still exists.
std::vector<uint8_t> SavedTiff(Document doc)
{
    test::TempDir dir;
    DocumentFile::SaveAsTIFF(doc, dir.Path("t.tif"), true, true);
    return AtomicFile::ReadAll(dir.Path("t.tif"));
}

Document IndexedDocument()
{
    Document doc(Document::kIndexed, 6, 5, 8);
    // 256 entries of three components. The values k * 7 wrap at 256, so k = 37 gives 259 - 256 =
    // 3.
    std::vector<uint8_t> palette(768);
    for (size_t k = 0; k < 768; ++k)
        palette[k] = uint8_t(k * 7);
    doc.SetPalette(palette);
    test::FillPattern(doc.MutableChannels()[0].plane, 8, 3);
    return doc;
}

// Ends the file halfway through the tag's data, so that the directory entry points at data that
// begins inside the file and runs past its end. The colour map of 768 SHORTs is 1536 bytes, of
// which 768 remain.
std::vector<uint8_t> CutInsideTag(const std::vector<uint8_t>& bytes, uint16_t tag)
{
    const auto [at, size] = TiffTagData(bytes, tag);
    // EXPECT rather than ASSERT, because a fatal assertion can only be used in a function that
    // returns void.
    EXPECT_GT(size, 4u) << "tag " << tag;
    return std::vector<uint8_t>(bytes.begin(), bytes.begin() + std::ptrdiff_t(at + size / 2));
}

std::vector<uint8_t> Fixture(const std::string& name)
{
    return AtomicFile::ReadAll(std::string(TVRK_TEST_DATA) + "/" + name);
}

struct OutsideFile
{
    // Also becomes part of the test's name, so it must be unique and made of letters, digits and
    // underscores.
    const char* name;
    const char* extension;
    // A function, so the file is built when its test runs and not while the table is being
    // initialised; a failed check inside is then reported for that case.
    std::function<std::vector<uint8_t>()> bytes;
    // Opens when null, and then passes check; else refused with this in its section.
    const char* refusedIn;
    // Called only when refusedIn is null, so a row that expects refusal can leave it null.
    std::function<void(const Document&)> check;
};

// GoogleTest finds this by its argument type and prints the name instead of the parameter's raw
// bytes.
void PrintTo(const OutsideFile& c, std::ostream* os)
{
    *os << c.name;
}

class OutsideFiles : public ::testing::TestWithParam<OutsideFile>
{
};

TEST_P(OutsideFiles, OpenAsTheyAreOrAreRefusedNamingTheSection)
{
    const OutsideFile& c = GetParam();
    test::TempDir dir;
    const std::string path = dir.Path(std::string("f.") + c.extension);
    {
        const std::vector<uint8_t> bytes = c.bytes();
        // The stream is a temporary: it is flushed and closed at the end of this statement, so the
        // file is complete before it is opened below.
        std::ofstream(path, std::ios::binary)
            .write(reinterpret_cast<const char*>(bytes.data()), std::streamsize(bytes.size()));
    }
    if (!c.refusedIn) {
        const auto doc = DocumentFile::Open(path);
        c.check(*doc);
        return;
    }
    // Only FileFormatError counts as a refusal. Any other exception leaves the test body and fails
    // the case.
    try {
        DocumentFile::Open(path);
        ADD_FAILURE() << "opened";
    } catch (const FileFormatError& e) {
        // A substring match, so the reader may add detail to its section name as long as the
        // expected words are in it.
        EXPECT_NE(e.Section().find(c.refusedIn), std::string::npos) << e.what();
    }
}

// The reference points into the document, which must outlive it. A count other than one is
// recorded as a failure without stopping the caller.
const DocLayer& OnlyLayer(const Document& d)
{
    EXPECT_EQ(d.Layers().size(), 1u);
    return d.Layers().front();
}

// One row per file: name, extension, how to make the bytes, the section that refuses it, and the
// check if it opens. Exactly one of the last two is set.
const OutsideFile kOutsideFiles[] = {
    // Cut TIFFs: libtiff goes on without a tag it cannot read, which would give another
    // document (grey instead of indexed, an unnamed alpha instead of a named spot).
    {"tiff_cut_in_colour_map", "tif", [] { return CutInsideTag(SavedTiff(IndexedDocument()), 320); },
     "directory", nullptr},
    {"tiff_cut_in_image_resources", "tif",
     [] { return CutInsideTag(SavedTiff(test::MakeRichDocument(8, 6, 5)), 34377); }, "directory", nullptr},
    // ImageMagick 6.9's files.
    {"imagemagick_grey", "psd", [] { return Fixture("im69-grey.psd"); }, nullptr,
     [](const Document& d) {
         EXPECT_EQ(d.Mode(), Document::kGrayscale);
         EXPECT_EQ(d.Channels()[0].plane.Get(3, 3), 127u);
     }},
    {"imagemagick_cmyk", "psd", [] { return Fixture("im69-cmyk.psd"); }, nullptr,
     [](const Document& d) {
         ASSERT_EQ(d.Mode(), Document::kCMYK);
         // Red: no cyan, full magenta and yellow, no black (the host keeps no ink at 255).
         EXPECT_EQ(d.Channels()[0].plane.Get(1, 1), 255u);
         EXPECT_EQ(d.Channels()[1].plane.Get(1, 1), 0u);
         EXPECT_EQ(d.Channels()[2].plane.Get(1, 1), 0u);
         EXPECT_EQ(d.Channels()[3].plane.Get(1, 1), 255u);
     }},
    {"imagemagick_indexed", "psd", [] { return Fixture("im69-indexed.psd"); }, nullptr,
     [](const Document& d) {
         ASSERT_EQ(d.Mode(), Document::kIndexed);
         const auto& pal = d.Palette();
         const uint32_t left = d.Channels()[0].plane.Get(0, 0), right = d.Channels()[0].plane.Get(3, 0);
         // The palette is held as 256 reds, 256 greens and 256 blues, so index + 512 reads the
         // blue. The left pixel must have full red and the right one full blue, whatever indexes
         // the file uses.
         EXPECT_EQ(pal[left], 255);
         EXPECT_EQ(pal[512 + right], 255);
     }},
    {"imagemagick_bitmap", "psd", [] { return Fixture("im69-bitmap.psd"); }, nullptr,
     [](const Document& d) {
         ASSERT_EQ(d.Mode(), Document::kBitmap);
         EXPECT_EQ(d.Channels()[0].plane.Get(0, 0), 0u);
         EXPECT_EQ(d.Channels()[0].plane.Get(3, 3), 255u);
     }},
    {"imagemagick_layers16", "psd", [] { return Fixture("im69-layers16.psd"); }, nullptr,
     [](const Document& d) {
         // The first image is the merged one, the second a layer of blue.
         EXPECT_EQ(d.Depth(), 16);
         const DocLayer& l = OnlyLayer(d);
         EXPECT_EQ(l.bounds, (PixelRect{1, 1, 3, 3}));
         // Layer planes are addressed from the layer's own corner: (1, 1) here is canvas pixel (2,
         // 2). Full scale for 16-bit samples in the host is 32768, not 65535.
         EXPECT_EQ(l.colorPlanes[2].Get(1, 1), 32768u);
         EXPECT_EQ(d.Channels()[0].plane.Get(0, 0), 32768u);
     }},
    // What follows the layer information: fewer than 4 bytes is no global mask.
    {"global_mask_3_bytes", "psd",
     [] {
         return RgbFile({}, LayerInfo({{"A", {0, 0, 2, 2}}}), {0, 0, 0});
     },
     nullptr, [](const Document& d) { EXPECT_EQ(d.Layers().size(), 1u); }},
    {"global_mask_none", "psd",
     [] {
         return RgbFile({}, LayerInfo({{"A", {0, 0, 2, 2}}}), {});
     },
     nullptr, [](const Document& d) { EXPECT_EQ(d.Layers().size(), 1u); }},
    {"global_mask_longer_than_section", "psd",
     [] {
         // The global mask declares 5 bytes, but only 4 are left in the section.
         return RgbFile({}, LayerInfo({{"A", {0, 0, 2, 2}}}), {0, 0, 0, 5, 0, 0, 0, 0});
     },
     "global layer mask", nullptr},
    // Layers without a transparency channel.
    {"single_opaque_layer", "psd",
     [] {
         // Leaving out -1 is what makes the layer opaque.
         return Layered({{"Ink", {2, 2, 12, 22}, {0, 1, 2}}});
     },
     nullptr,
     [](const Document& d) {
         const DocLayer& l = OnlyLayer(d);
         EXPECT_EQ(l.name, "Ink");
         EXPECT_EQ(l.bounds, (PixelRect{2, 2, 12, 22}));
         EXPECT_FALSE(l.isBackground);
         EXPECT_FALSE(l.hasTransparency);
         // The last pixel of the 20 x 10 layer, which shows that width and height were not
         // swapped.
         EXPECT_EQ(l.colorPlanes[1].Get(19, 9), 90u);
     }},
    {"opaque_canvas_layer_not_locked", "psd",
     [] {
         // Covers the whole canvas without transparency, but bit 0 of the flags is clear; that
         // alone keeps it from being a background.
         return Layered({{"Paint", {0, 0, 16, 24}, {0, 1, 2}}});
     },
     nullptr, [](const Document& d) { EXPECT_FALSE(OnlyLayer(d).isBackground); }},
    {"background", "psd",
     [] {
         // Opaque, as large as the canvas and locked: with all three the layer is read as the
         // background.
         return Layered({{"Background", {0, 0, 16, 24}, {0, 1, 2}, 0x09}});
     },
     nullptr, [](const Document& d) { EXPECT_TRUE(OnlyLayer(d).isBackground); }},
    {"locked_layer_short_of_canvas", "psd",
     [] {
         // One column short: the right edge is 23 on a canvas 24 wide. The name and the lock do
         // not make up for it.
         return Layered({{"Background", {0, 0, 16, 23}, {0, 1, 2}, 0x09}});
     },
     nullptr, [](const Document& d) { EXPECT_FALSE(OnlyLayer(d).isBackground); }},
    // Records that do not hold together.
    {"layer_without_a_colour_channel", "psd",
     [] {
         // Channel 1, green, is missing while the layer has pixels.
         return Layered({{"A", {0, 0, 2, 2}, {-1, 0, 2}}});
     },
     "layer record 0", nullptr},
    {"user_mask_without_its_channel", "psd",
     [] {
         // The record has mask bounds but no channel -2 to fill them.
         return Layered({{"A", {0, 0, 2, 2}, {-1, 0, 1, 2}, 0x08, 0, 90, {0, 0, 2, 2}}});
     },
     "layer record 0", nullptr},
    {"user_mask_with_its_channel", "psd",
     [] {
         return Layered({{"A", {0, 0, 2, 2}, {-1, 0, 1, 2, -2}, 0x08, 0, 90, {0, 0, 2, 2}}});
     },
     nullptr, [](const Document& d) { EXPECT_EQ(OnlyLayer(d).mask.plane.Get(1, 1), 90u); }},
    {"empty_layer_without_colour_channels", "psd",
     [] {
         // With no pixels there is nothing for the colour channels to hold, so their absence is
         // accepted here, unlike in the 2 x 2 layer above.
         return Layered({{"A", {0, 0, 0, 0}, {-1}}});
     },
     nullptr, [](const Document& d) { EXPECT_EQ(OnlyLayer(d).name, "A"); }},
    {"group_never_closed", "psd",
     [] {
         // Records run from the bottom layer up, so a group's end marker (3) comes before its
         // contents and its header (1 or 2) after them. This header has no end marker below it.
         return Layered({{"A", {0, 0, 2, 2}}, {"Group", {0, 0, 0, 0}, {-1, 0, 1, 2}, 0x08, 1}});
     },
     "layer records", nullptr},
    {"group_end_without_start", "psd",
     [] {
         // The reverse case: an end marker that no later header matches.
         return Layered({{"</end>", {0, 0, 0, 0}, {-1, 0, 1, 2}, 0x08, 3}, {"A", {0, 0, 2, 2}}});
     },
     "layer records", nullptr},
    {"groups_nested", "psd",
     [] {
         // Two end markers are pending when "Inner" takes the nearer one and "Outer" the other.
         // Headers and markers stay in the layer list, hence five entries for one painted layer.
         return Layered({{"</end>", {}, {-1, 0, 1, 2}, 0x08, 3},
                         {"</end>", {}, {-1, 0, 1, 2}, 0x08, 3},
                         {"A", {0, 0, 2, 2}},
                         {"Inner", {}, {-1, 0, 1, 2}, 0x08, 2},
                         {"Outer", {}, {-1, 0, 1, 2}, 0x08, 1}});
     },
     nullptr, [](const Document& d) { EXPECT_EQ(d.Layers().size(), 5u); }},
    {"second_global_layer_block", "psd", [] { return RgbFile({}, {}, GlobalLayers(2)); },
     "additional layer information", nullptr},
    {"layers_here_and_in_a_global_block", "psd",
     [] {
         // Layers may come from the section itself or from a global block, but not from both.
         return RgbFile({}, LayerInfo({{"A", {0, 0, 2, 2}}}), GlobalLayers(1));
     },
     "additional layer information", nullptr},
    {"one_global_layer_block", "psd", [] { return RgbFile({}, {}, GlobalLayers(1)); }, nullptr,
     [](const Document& d) { EXPECT_EQ(OnlyLayer(d).name, "Inside"); }},
    {"path_short_of_its_knots", "psd", [] { return RgbFile(PathResource(2, 1), {}); }, "image resource 2000",
     nullptr},
    {"path_with_its_knots", "psd", [] { return RgbFile(PathResource(2, 2), {}); }, nullptr,
     [](const Document& d) {
         ASSERT_EQ(d.Paths().size(), 1u);
         EXPECT_EQ(d.Paths()[0].subpaths.at(0).knots.size(), 2u);
     }},
    // Colour mode data longer than the file.
    {"colour_mode_data_cut", "psd",
     [] {
         // An indexed file of one pixel (mode 2) that declares 768 bytes of palette and ends after
         // 100.
         PsdBytes f(1, 1, 1, 8, 2);
         f.U32(768);
         f.Raw(std::vector<uint8_t>(100, 0));
         return f.bytes;
     },
     "colour mode data", nullptr},
    // A legacy name in a single-byte encoding (no Unicode name).
    {"latin1_legacy_name", "psd",
     [] {
         // 0xE9 is e acute in Latin-1 and comes back as the two UTF-8 bytes C3 A9. A hex escape
         // takes in every hex digit after it; the "t" ends it here, but a letter from a to f would
         // not.
         return Layered({{"Inside \xE9t\xE9", {0, 0, 2, 2}}});
     },
     nullptr, [](const Document& d) { EXPECT_EQ(OnlyLayer(d).name, "Inside \xC3\xA9t\xC3\xA9"); }},
};

// The generator replaces the default numeric suffix with the row's name, so a single case can be
// picked with a filter.
INSTANTIATE_TEST_SUITE_P(Cases, OutsideFiles, ::testing::ValuesIn(kOutsideFiles),
                         [](const auto& info) { return std::string(info.param.name); });

// Two reads of a file hold the same document.
void ExpectSameDocument(const Document& a, const Document& b, const std::string& where)
{
    EXPECT_TRUE(test::SameDocument(a, b)) << where;
    EXPECT_EQ(a.Palette(), b.Palette()) << where;
    EXPECT_EQ(a.Channels().size(), b.Channels().size()) << where;
}

// Every cut of a TIFF the host wrote either opens as the same document (the cut left
// out nothing the document holds) or is refused as a file error.
TEST(TiffFiles, EveryCutIsTheSameDocumentOrRefused)
{
    for (Document doc : {test::MakeRichDocument(8, 6, 5), IndexedDocument()}) {
        const std::vector<uint8_t> bytes = SavedTiff(std::move(doc));
        test::TempDir dir;
        const std::string path = dir.Path("cut.tif");
        AtomicFile::Write(path, bytes);
        // The reference is read before the loop starts to overwrite the same path with cuts.
        const auto whole = DocumentFile::Open(path);
        size_t opened = 0;
        // From the empty file up to one byte short of the whole; the complete file is never
        // counted as a cut.
        for (size_t n = 0; n < bytes.size(); ++n) {
            AtomicFile::Write(path, std::vector<uint8_t>(bytes.begin(), bytes.begin() + std::ptrdiff_t(n)));
            try {
                const auto cut = DocumentFile::Open(path);
                ExpectSameDocument(*cut, *whole,
                                   "cut to " + std::to_string(n) + " of " + std::to_string(bytes.size()));
                ++opened;
            } catch (const FileFormatError&) {
            }
        }
        // Keeps the test from passing on a reader that accepts nearly everything: of 4000 cuts,
        // fewer than 1000 may open.
        EXPECT_LT(opened, bytes.size() / 4);
    }
}

// A document whose only layer has no transparency keeps that layer through saves.
TEST(PsdFiles, SingleOpaqueLayerKeepsItsNameAndBounds)
{
    Document doc(Document::kRGB, 24, 16, 8);
    DocLayer& l = doc.AddLayer("Ink", {2, 2, 12, 22});
    // The flag and the plane are cleared together so that they agree that the layer has no
    // transparency.
    l.hasTransparency = false;
    l.transparency = TiledPlane();
    for (auto& p : l.colorPlanes)
        test::FillPattern(p, 8, 4);
    test::TempDir dir;
    // The second round saves what the first one read, so it also catches a loss that shows only
    // when an opened file is saved again.
    for (int round = 0; round < 2; ++round) {
        DocumentFile::SaveAsPSD(doc, dir.Path("ink.psd"));
        const auto back = DocumentFile::Open(dir.Path("ink.psd"));
        ASSERT_EQ(back->Layers().size(), 1u) << round;
        const DocLayer& b = back->Layers()[0];
        EXPECT_EQ(b.name, "Ink");
        EXPECT_EQ(b.bounds, (PixelRect{2, 2, 12, 22}));
        EXPECT_FALSE(b.isBackground);
        EXPECT_FALSE(b.hasTransparency);
        for (size_t c = 0; c < 3; ++c)
            EXPECT_TRUE(b.colorPlanes[c].SameSamples(doc.Layers()[0].colorPlanes[c])) << c;
        // Done after the comparison: each round compares with the document it saved, not with the
        // one it just read.
        doc = *back;
    }
}

// Legacy names are what ImageMagick shows (it reads no Unicode name): whole UTF-8
// characters, at most 255 bytes.
TEST(PsdFiles, LegacyNamesAreWhatOtherReadersShow)
{
    const std::string ete = "Inside \xC3\xA9t\xC3\xA9";
    // 130 characters of 2 bytes make 260, over the limit of 255. A plain cut at 255 would split
    // the 128th character, so 254 bytes must remain.
    std::string longName;
    for (int i = 0; i < 130; ++i)
        longName += "\xC3\xA9";
    Document doc(Document::kRGB, 4, 4, 8);
    doc.AddLayer(ete, {0, 0, 4, 4});
    doc.AddLayer(longName, {0, 0, 4, 4});
    const std::vector<uint8_t> bytes = PsdWriter::Write(doc);
    // Looks for the length byte followed by the text anywhere in the file. As the length is part
    // of the pattern, a name cut at another place is not found.
    auto pascal = [&](const std::string& s) {
        std::vector<uint8_t> p{uint8_t(s.size())};
        p.insert(p.end(), s.begin(), s.end());
        return std::search(bytes.begin(), bytes.end(), p.begin(), p.end()) != bytes.end();
    };
    EXPECT_TRUE(pascal(ete));
    EXPECT_TRUE(pascal(longName.substr(0, 254))); // 127 whole characters
    // The skip comes after the byte checks, so those count even where ImageMagick is not
    // installed.
    if (!test::HaveImageMagick())
        GTEST_SKIP() << "ImageMagick is not installed";
    test::TempDir dir;
    AtomicFile::Write(dir.Path("names.psd"), bytes);
    bool ok = false;
    // Prints each image's label followed by a bar. The merged image comes first, so a layer's
    // label has a bar on both sides.
    const std::string labels =
        test::Run("identify -format '%l|' '" + dir.Path("names.psd") + "' 2>/dev/null", ok);
    ASSERT_TRUE(ok);
    EXPECT_NE(labels.find("|" + ete + "|"), std::string::npos) << labels;
}

// Tiled TIFFs as print shops make them, against the stripped file of the same pixels.
struct TiledCase
{
    const char* name;
    uint16_t photometric;
    uint16_t samples;
    uint16_t bits;
    uint16_t planar;
    uint16_t compression;
    uint32_t tolerance; // lossy compression: how far a sample may be off
};

void PrintTo(const TiledCase& c, std::ostream* os)
{
    *os << c.name;
}

// Neither side is a multiple of the tile: 3 x 2 tiles are needed, and the last column and the last
// row hold only 5 real pixels each.
constexpr uint32_t kTiffW = 37, kTiffH = 21, kTile = 16;

// Sample s of pixel (x, y) as stored in the file; smooth, so JPEG keeps it close.
uint32_t TiffSample(const TiledCase& c, uint32_t x, uint32_t y, uint32_t s)
{
    if (c.bits == 1)
        return (x + y) % 3 == 0 ? 1 : 0;
    // The largest value is 36 * 3 + 20 * 2 + 3 * 30 = 238, for the fourth sample in the far
    // corner; a larger image or steeper slope must still fit in 8 bits.
    const uint32_t v = x * 3 + y * 2 + s * 30; // below 256, without edges
    // Spreads 8 bits over the full 16-bit range: 255 becomes 65535 and 100 becomes 25700.
    if (c.bits == 16)
        return v * 257;
    if (c.bits == 32) {
        // Floating-point samples run from 0 to 1. Their bits are returned as an integer so that
        // every depth can go through the same packing code.
        const float f = float(v) / 255.0f;
        uint32_t b;
        std::memcpy(&b, &f, 4);
        return b;
    }
    return v;
}

// Packs the samples of [x0, x0 + w) x [y0, y0 + h) (one plane s, or all) as the file
// stores them; rowBytes apart.
std::vector<uint8_t> TiffPixels(const TiledCase& c, uint32_t x0, uint32_t y0, uint32_t w, uint32_t h,
                                int plane, size_t rowBytes)
{
    // Must start as zeros, because 1-bit samples are only ORed in and unused bits at the end of a
    // row stay as they are.
    std::vector<uint8_t> out(rowBytes * h, 0);
    // A negative plane means all samples interleaved; otherwise only that one sample is packed for
    // each pixel.
    const uint32_t first = plane < 0 ? 0 : uint32_t(plane), count = plane < 0 ? c.samples : 1;
    for (uint32_t y = 0; y < h; ++y)
        for (uint32_t x = 0; x < w; ++x) {
            // Past the image's edge a tile repeats the edge's pixels, as JPEG pads.
            const uint32_t sx = std::min(x0 + x, kTiffW - 1), sy = std::min(y0 + y, kTiffH - 1);
            for (uint32_t k = 0; k < count; ++k) {
                const uint32_t v = TiffSample(c, sx, sy, first + k);
                uint8_t* row = out.data() + size_t(y) * rowBytes;
                // Index of the sample within its row: pixel 2, sample 1 of 3 gives 7. With 1-bit
                // samples, index 10 is byte 1, bit 5, as the leftmost pixel is the highest bit.
                // Larger samples copy the first bytes of v, which are its low-order ones on a
                // little-endian machine.
                const size_t i = size_t(x) * count + k;
                if (c.bits == 1)
                    row[i / 8] |= uint8_t(v << (7 - i % 8));
                else
                    std::memcpy(row + i * (c.bits / 8), &v, c.bits / 8); // libtiff takes host order
            }
        }
    return out;
}

// Writes the same pixels as tiles or as strips, once per page. The ASSERTs return from this
// function only, so the calling test goes on after a failure.
void WriteTiff(const TiledCase& c, const std::string& path, bool tiled, int pages = 1)
{
    TIFF* t = TIFFOpen(path.c_str(), "w");
    ASSERT_NE(t, nullptr);
    // Every page is a directory of its own, and its fields start out unset, so all of them are set
    // again each time.
    for (int page = 0; page < pages; ++page) {
        TIFFSetField(t, TIFFTAG_IMAGEWIDTH, kTiffW);
        TIFFSetField(t, TIFFTAG_IMAGELENGTH, kTiffH);
        TIFFSetField(t, TIFFTAG_BITSPERSAMPLE, c.bits);
        TIFFSetField(t, TIFFTAG_SAMPLESPERPIXEL, c.samples);
        TIFFSetField(t, TIFFTAG_PHOTOMETRIC, c.photometric);
        TIFFSetField(t, TIFFTAG_PLANARCONFIG, c.planar);
        TIFFSetField(t, TIFFTAG_COMPRESSION, c.compression);
        if (c.bits == 32)
            TIFFSetField(t, TIFFTAG_SAMPLEFORMAT, SAMPLEFORMAT_IEEEFP);
        // This setting belongs to the JPEG codec and exists only once the compression is set, so
        // it has to come after it. It lets the code hand over RGB samples while the file stores
        // YCbCr.
        if (c.compression == COMPRESSION_JPEG)
            TIFFSetField(t, TIFFTAG_JPEGCOLORMODE, JPEGCOLORMODE_RGB);
        const bool separate = c.planar == PLANARCONFIG_SEPARATE;
        const int planes = separate ? c.samples : 1;
        if (tiled) {
            TIFFSetField(t, TIFFTAG_TILEWIDTH, kTile);
            TIFFSetField(t, TIFFTAG_TILELENGTH, kTile);
            // Depends on the fields set above, so it is asked for last. An 8-bit RGB tile row is
            // 48 bytes interleaved but 16 with separate planes, and a 1-bit row is 2.
            const size_t rowBytes = size_t(TIFFTileRowSize(t));
            for (int s = 0; s < planes; ++s)
                for (uint32_t y = 0; y < kTiffH; y += kTile)
                    for (uint32_t x = 0; x < kTiffW; x += kTile) {
                        // Tiles are always handed over in full, including those that cross the
                        // image's edge; only strips follow the real size.
                        auto px = TiffPixels(c, x, y, kTile, kTile, separate ? s : -1, rowBytes);
                        ASSERT_GE(TIFFWriteTile(t, px.data(), x, y, 0, uint16_t(s)), 0);
                    }
        } else {
            // The 21 rows make two strips, of 16 and 5 rows.
            TIFFSetField(t, TIFFTAG_ROWSPERSTRIP, kTile);
            const size_t rowBytes = size_t(TIFFScanlineSize(t));
            for (int s = 0; s < planes; ++s)
                for (uint32_t y = 0; y < kTiffH; ++y) {
                    auto px = TiffPixels(c, 0, y, kTiffW, 1, separate ? s : -1, rowBytes);
                    ASSERT_GE(TIFFWriteScanline(t, px.data(), y, uint16_t(s)), 0);
                }
        }
        // Ends the page and starts a new, empty directory for the next one.
        TIFFWriteDirectory(t);
    }
    TIFFClose(t);
}

// Compares every sample of every channel and stops at the first that is too far off. It walks the
// size of a, so b must be at least as large.
void ExpectSamePixels(const Document& a, const Document& b, uint32_t tolerance)
{
    ASSERT_EQ(a.Channels().size(), b.Channels().size());
    for (size_t i = 0; i < a.Channels().size(); ++i)
        for (int32_t y = 0; y < a.Height(); ++y)
            for (int32_t x = 0; x < a.Width(); ++x) {
                const uint32_t p = a.Channels()[i].plane.Get(x, y), q = b.Channels()[i].plane.Get(x, y);
                // The samples are unsigned, so the smaller is taken from the larger; otherwise the
                // difference could wrap.
                ASSERT_LE(p > q ? p - q : q - p, tolerance) << "channel " << i << " at " << x << "," << y;
            }
}

class TiledTiff : public ::testing::TestWithParam<TiledCase>
{
};

TEST_P(TiledTiff, ReadsAsTheStrippedFileOfTheSamePixels)
{
    const TiledCase& c = GetParam();
    test::TempDir dir;
    WriteTiff(c, dir.Path("stripped.tif"), false);
    WriteTiff(c, dir.Path("tiled.tif"), true);
    // The stripped file is the reference, so mode, depth and any conversion of samples need not be
    // worked out here for each case.
    const auto stripped = DocumentFile::Open(dir.Path("stripped.tif"));
    const auto tiled = DocumentFile::Open(dir.Path("tiled.tif"));
    EXPECT_EQ(tiled->Mode(), stripped->Mode());
    EXPECT_EQ(tiled->Depth(), stripped->Depth());
    ExpectSamePixels(*tiled, *stripped, c.tolerance);
    EXPECT_TRUE(tiled->OpenReport().empty());
    if (c.tolerance == 0 && c.bits == 8 && c.photometric == PHOTOMETRIC_RGB) {
        // Checks one pixel against the formula too, in case both readings are wrong in the same
        // way: 36 * 3 + 20 * 2 + 30 = 178. It lies in the partly filled corner tile. Limited to
        // 8-bit RGB, where the stored value is also the host's.
        EXPECT_EQ(tiled->Channels()[1].plane.Get(36, 20), TiffSample(c, 36, 20, 1));
    }
}

// Covers 1 to 32 bits, both planar layouts and several codecs. Only JPEG has a tolerance, since
// its losses need not be equal in tiles and strips.
INSTANTIATE_TEST_SUITE_P(
    Cases, TiledTiff,
    ::testing::Values(
        TiledCase{"rgb8_chunky_none", PHOTOMETRIC_RGB, 3, 8, PLANARCONFIG_CONTIG, COMPRESSION_NONE, 0},
        TiledCase{"rgb8_planar_lzw", PHOTOMETRIC_RGB, 3, 8, PLANARCONFIG_SEPARATE, COMPRESSION_LZW, 0},
        TiledCase{"grey16_chunky_deflate", PHOTOMETRIC_MINISBLACK, 1, 16, PLANARCONFIG_CONTIG,
                  COMPRESSION_ADOBE_DEFLATE, 0},
        TiledCase{"cmyk8_planar_packbits", PHOTOMETRIC_SEPARATED, 4, 8, PLANARCONFIG_SEPARATE,
                  COMPRESSION_PACKBITS, 0},
        TiledCase{"rgb16_planar_deflate", PHOTOMETRIC_RGB, 3, 16, PLANARCONFIG_SEPARATE,
                  COMPRESSION_ADOBE_DEFLATE, 0},
        TiledCase{"rgb32_chunky_lzw", PHOTOMETRIC_RGB, 3, 32, PLANARCONFIG_CONTIG, COMPRESSION_LZW, 0},
        TiledCase{"bitmap_none", PHOTOMETRIC_MINISBLACK, 1, 1, PLANARCONFIG_CONTIG, COMPRESSION_NONE, 0},
        TiledCase{"bitmap_group4", PHOTOMETRIC_MINISWHITE, 1, 1, PLANARCONFIG_CONTIG, COMPRESSION_CCITTFAX4,
                  0},
        TiledCase{"rgb8_jpeg", PHOTOMETRIC_YCBCR, 3, 8, PLANARCONFIG_CONTIG, COMPRESSION_JPEG, 24}),
    [](const auto& info) { return std::string(info.param.name); });

// A multipage file opens its first page and says that it did.
TEST(TiffFiles, MultipageOpensTheFirstPageAndSaysSo)
{
    const TiledCase c{"rgb", PHOTOMETRIC_RGB, 3, 8, PLANARCONFIG_CONTIG, COMPRESSION_LZW, 0};
    test::TempDir dir;
    WriteTiff(c, dir.Path("one.tif"), false);
    // All three pages hold the same pixels as the one-page file, which can thus serve as the
    // reference for the first page.
    WriteTiff(c, dir.Path("three.tif"), true, 3);
    const auto one = DocumentFile::Open(dir.Path("one.tif"));
    const auto three = DocumentFile::Open(dir.Path("three.tif"));
    ExpectSamePixels(*three, *one, 0);
    EXPECT_TRUE(one->OpenReport().empty());
    ASSERT_EQ(three->OpenReport().size(), 1u);
    EXPECT_NE(three->OpenReport()[0].find("3 images"), std::string::npos) << three->OpenReport()[0];
}

// ImageMagick's tiled TIFF of a file the host wrote holds the host's pixels.
TEST(TiffFiles, ImageMagickTiledFileOpens)
{
    if (!test::HaveImageMagick())
        GTEST_SKIP() << "ImageMagick is not installed";
    // With 32 x 32 tiles this size needs 3 x 2 of them, the last ones only 6 columns wide and 8
    // rows high.
    Document doc(Document::kRGB, 70, 40, 8);
    for (int c = 0; c < 3; ++c)
        test::FillPattern(doc.MutableChannels()[size_t(c)].plane, 8, c);
    test::TempDir dir;
    DocumentFile::SaveAsTIFF(doc, dir.Path("strips.tif"), false, false);
    bool ok = false;
    test::Run("convert '" + dir.Path("strips.tif") + "' -define tiff:tile-geometry=32x32 -compress zip '" +
                  dir.Path("tiles.tif") + "' 2>&1",
              ok);
    ASSERT_TRUE(ok);
    const auto tiled = DocumentFile::Open(dir.Path("tiles.tif"));
    // Deflate loses nothing, so the pixels must match exactly.
    ExpectSamePixels(*tiled, doc, 0);
}

// A large layer that is mostly empty, deflated: only the tiles with ink take memory, in
// the layer and in the merged image (paper where the layer is empty).
TEST(PsdFiles, EmptyTilesOfReadPlanesTakeNoMemory)
{
    Document doc(Document::kRGB, 1024, 768, 8);
    DocLayer& l = doc.AddLayer("Motif", {0, 0, 768, 1024});
    for (int32_t y = 300; y < 320; ++y)
        for (int32_t x = 400; x < 420; ++x) { // inside the tile at (256, 256)
            // x + y runs from 700 to 738, so the samples are 100 to 138: neither 0 nor 255, and
            // thus distinct from an empty layer and from bare paper.
            for (auto& p : l.colorPlanes)
                p.Set(x, y, uint32_t(x + y) % 200);
            l.transparency.Set(x, y, 255);
        }
    PsdWriteOptions o;
    o.layerCompression = PsdChannelCodec::kZip;
    const std::vector<uint8_t> bytes = PsdWriter::Write(doc, o);
    const auto back = PsdReader::Read(bytes.data(), bytes.size());
    ASSERT_EQ(back->Layers().size(), 1u);
    const DocLayer& b = back->Layers()[0];
    for (size_t c = 0; c < 3; ++c) {
        // The ink lies in one tile, so one allocated tile per plane shows that the reader did not
        // store the uniform ones. SameSamples then makes sure that nothing was lost by leaving
        // them out.
        EXPECT_EQ(b.colorPlanes[c].AllocatedTiles(), 1u) << c;
        EXPECT_TRUE(b.colorPlanes[c].SameSamples(doc.Layers()[0].colorPlanes[c])) << c;
        EXPECT_EQ(back->Channels()[c].plane.AllocatedTiles(), 1u) << c;
        EXPECT_TRUE(back->Channels()[c].plane.SameSamples(doc.Channels()[c].plane)) << c;
    }
    EXPECT_EQ(b.transparency.AllocatedTiles(), 1u);
    // The merged image in the file was taken over, so the tile counts above are those of the
    // planes as read and not of a new composite.
    EXPECT_FALSE(back->IsCompositeStale());
}

// The merged image of the file stands for the composite until a layer changes; a file
// whose version record (1057) says it has no real merged image is composited from its
// layers.
TEST(PsdFiles, MergedImageStandsUnlessTheFileSaysItIsNotReal)
{
    for (uint8_t real : {1, 0}) {
        PsdBytes version;
        version.Tag("8BIM");
        version.U16(1057);
        version.U16(0); // no name
        // Version 1, the flag for real merged data, two empty Unicode strings (writer and reader),
        // file version 1 and one byte that makes the size even.
        version.Block({0, 0, 0, 1, real, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 1, 0});
        // The layer covers the canvas with 90 in its transparency channel too. Over white that
        // comes to 255 - 165 * 90 / 255, about 197, which cannot be taken for the merged image's
        // 180.
        const std::vector<uint8_t> bytes = RgbFile(version.bytes, LayerInfo({{"Paint", {0, 0, 16, 24}}}));
        auto doc = PsdReader::Read(bytes.data(), bytes.size());
        const uint32_t composited = doc->Channels()[0].plane.Get(5, 5);
        EXPECT_EQ(composited == 180, real == 1) << int(real) << ": " << composited;
        // Asking for the layers in order to change them is enough to drop the file's merged image;
        // no sample needs to be altered.
        doc->MutableLayers();
        EXPECT_NE(doc->Channels()[0].plane.Get(5, 5), 180u);
        // Saved again, the merged image is real.
        const std::vector<uint8_t> again = PsdWriter::Write(*doc);
        EXPECT_FALSE(PsdReader::Read(again.data(), again.size())->IsCompositeStale());
    }
}

// 16-bit and 32-bit documents export 16-bit PNGs, the others 8-bit ones.
TEST(PngExport, SixteenBitDocumentsGiveSixteenBitFiles)
{
    for (int depth : {8, 16}) {
        Document doc(Document::kRGB, 5, 3, depth);
        test::FillPattern(doc.MutableChannels()[1].plane, depth, 2);
        test::TempDir dir;
        DocumentFile::ExportPNG(doc, dir.Path("p.png"));
        // Read back with libpng directly, so the check does not depend on the host's own reading
        // code.
        FILE* f = std::fopen(dir.Path("p.png").c_str(), "rb");
        ASSERT_NE(f, nullptr);
        png_structp png = png_create_read_struct(PNG_LIBPNG_VER_STRING, nullptr, nullptr, nullptr);
        png_infop info = png_create_info_struct(png);
        png_init_io(png, f);
        // The identity transform leaves the samples as stored, which for 16 bits means the high
        // byte first.
        png_read_png(png, info, PNG_TRANSFORM_IDENTITY, nullptr);
        EXPECT_EQ(png_get_bit_depth(png, info), depth);
        png_bytepp rows = png_get_rows(png, info);
        for (int32_t y = 0; y < 3; ++y)
            for (int32_t x = 0; x < 5; ++x) {
                const uint32_t v = doc.Channels()[1].plane.Get(x, y);
                // The 1 picks green, the only channel with a pattern. At 16 bits, x = 2 gives (6 +
                // 1) * 2 = byte 14.
                const png_bytep p = rows[y] + (size_t(x) * 3 + 1) * size_t(depth / 8);
                // At 16 bits the host's 0 to 32768 is stretched to 0 to 65535 and rounded by
                // adding half the divisor: 16384 becomes 32768. The largest product still fits in
                // 32 unsigned bits.
                if (depth == 8)
                    EXPECT_EQ(p[0], v);
                else
                    EXPECT_EQ(uint32_t(p[0] << 8 | p[1]), (v * 65535 + 16384) / 32768) << x << "," << y;
            }
        // The rows belong to the info structure and are freed with it, so this must come after the
        // comparison.
        png_destroy_read_struct(&png, &info, nullptr);
        std::fclose(f);
    }
}

} // namespace
} // namespace tvrk::host
