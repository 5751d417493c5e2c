/*
 * Drives NColorationFilter from prepared colorations to finished pixels and checks samples, status
 * codes and untouched buffers. A typical test builds a coloration, runs Setup for an output space
 * and depth, wraps its pixels in Image and calls Apply with the two descriptors. Ink samples are
 * stored inverted, so the largest value means no ink and 0 means full ink. Several tests have no
 * outside reference and compare two routes to one result instead: 8 against 16 bits, bands against
 * the whole, strips against single rows, planar against interleaved. Setup must succeed before
 * Apply renders a coloration; a filter without it just writes white.
 */
#include <gtest/gtest.h>

#include <array>
#include <atomic>
#include <cstring>
#include <new>
#include <stdexcept>
#include <string>
#include <thread>
#include <vector>

#include "framework/colorfilters/HostSampleScale.h"
#include "framework/colorfilters/NColorationFilter.h"
#include "framework/colorfilters/tests/ColorationFixtures.h"
#include "libs/color/NInkLevels.h"
#include "libs/utilities/Boundary.h"
#include "libs/utilities/NException.h"

using namespace colorationtest;

namespace {

// Sets the three low bits of Setup's last argument. Tests that separate into inks without ink
// levels clear 0x4 and so pass 0x3; the ink levels test keeps it and then expects one ink filter.
constexpr int32_t kAll = 0x7;

// An interleaved image over owned bytes.
struct Image
{
    // desc.data points into this object's own bytes. Moving an Image keeps that pointer valid,
    // because a moved vector hands over its buffer, but a copy's desc would still point at the
    // first Image's bytes. The fill is applied per byte, so at 16 bits 0xEE gives samples of
    // 0xEEEE. Tests that must prove a write happened pick a fill that differs from the expected
    // result.
    Image(int32_t width, int32_t height, int16_t channels, int16_t depth, uint8_t fill = 0xEE)
        : bytes(static_cast<size_t>(width) * height * channels * (depth / 8), fill)
    {
        desc.width = width;
        desc.height = height;
        desc.channels = channels;
        desc.depth = depth;
        desc.sampleStep = depth / 8;
        desc.columnStep = channels * desc.sampleStep;
        desc.rowStep = width * desc.columnStep;
        desc.data = bytes.data();
    }
    // Finds the sample by the three steps in desc, so it follows the interleaved layout set up by
    // the constructor. A depth other than 8 is read as two bytes in the machine's byte order,
    // through memcpy because a byte buffer should not be read through a uint16_t pointer.
    uint32_t At(int32_t row, int32_t column, int32_t k) const
    {
        const uint8_t* at = bytes.data() + static_cast<size_t>(row) * desc.rowStep +
                            static_cast<size_t>(column) * desc.columnStep +
                            static_cast<size_t>(k) * desc.sampleStep;
        if (desc.depth == 8)
            return *at;
        uint16_t v;
        std::memcpy(&v, at, 2);
        return v;
    }
    // Mirrors At. The value is cut to the sample's width without clamping, so callers must pass
    // one already on the scale of the image's depth.
    void Set(int32_t row, int32_t column, int32_t k, uint32_t value)
    {
        uint8_t* at = bytes.data() + static_cast<size_t>(row) * desc.rowStep +
                      static_cast<size_t>(column) * desc.columnStep +
                      static_cast<size_t>(k) * desc.sampleStep;
        if (desc.depth == 8) {
            *at = static_cast<uint8_t>(value);
        } else {
            const uint16_t v = static_cast<uint16_t>(value);
            std::memcpy(at, &v, 2);
        }
    }
    std::vector<uint8_t> bytes;
    NImageDesc desc;
};

// Each item takes one ink channel, 0 to 2, so its sources need at least three channels. The two
// blend modes make both the multiplying and the adding path run in one render.
std::unique_ptr<NColoration> ThreeInks()
{
    auto coloration = Coloration(kSpaceRGB);
    coloration->AddItem(Item(0, "Multiply", {250, 200, 40}), false);
    coloration->AddItem(Item(1, "Multiply", {30, 60, 160}), false);
    coloration->AddItem(Item(2, "Add", {200, 30, 30}), false);
    return coloration;
}

// Ink amounts of every pixel: a ramp in x for ink 0, in y for ink 1, fixed for ink 2.
Image InkImage(int32_t width, int32_t height, int16_t depth)
{
    Image inks(width, height, 3, depth);
    const uint32_t full = depth == 8 ? 255 : 65535;
    for (int32_t r = 0; r < height; ++r)
        for (int32_t c = 0; c < width; ++c) {
            // Stretches the column over 0..255, and max keeps the divisor at 1 for an image one
            // pixel wide. In a 16-pixel row, column 8 gives 8 * 255 / 15 = 136. As samples are
            // inverted, column 0 carries full ink and the last column none.
            const uint32_t a = static_cast<uint32_t>(c * 255 / std::max(width - 1, 1));
            const uint32_t b = static_cast<uint32_t>(r * 255 / std::max(height - 1, 1));
            // Multiplying by 257 repeats the byte in both halves, so 136 becomes 34952 (0x8888)
            // and its high byte is 136 again. The 8-bit and 16-bit images thus describe the same
            // inks, which lets their renders be compared.
            inks.Set(r, c, 0, depth == 8 ? a : a * 257);
            inks.Set(r, c, 1, depth == 8 ? b : b * 257);
            // Ink 2 alternates between no ink (the full sample) on every third diagonal and about
            // half ink elsewhere: 0x80 at 8 bits, 0x8080 at 16. A slipped row or column therefore
            // changes the result.
            inks.Set(r, c, 2, (r + c) % 3 == 0 ? full : 0x80 * (depth == 8 ? 1 : 257));
        }
    return inks;
}

// A host that answers every message with -1, the value the other callbacks in these tests return
// for messages they don't handle.
int HostStubNone(int, void*, void*)
{
    return -1;
}

} // namespace

TEST(NColorationFilterApply, EmptyFilterWritesWhiteAndStagesCheckTheirImages)
{
    for (const int16_t depth : {int16_t{8}, int16_t{16}}) {
        // Setup is deliberately not called. The two-channel source and the destination's 0x22 fill
        // make sure the white comes from the filter itself, in all four channels, and not from
        // copied or leftover bytes.
        NColorationFilter filter;
        Image source(3, 2, 2, depth, 0x11);
        Image destination(3, 2, 4, depth, 0x22);
        ASSERT_EQ(filter.Apply(source.desc, destination.desc), 0);
        EXPECT_EQ(destination.bytes, std::vector<uint8_t>(destination.bytes.size(), 0xFF)) << depth;
    }

    // The stages one by one.
    NColorationFilter filter;
    // The first pixel holds 10, 20, 30, 40, 50 and the second 255 throughout. The stage widens by
    // 257 and inverts the first four channels: 10 becomes 65535 - 2570 = 62965, 40 becomes 65535 -
    // 10280 = 55255, and 255 becomes 0. The fifth is widened only, so 50 becomes 12850.
    Image cmyk(2, 1, 5, 8);
    for (int k = 0; k < 5; ++k) {
        cmyk.Set(0, 0, k, 10 * (k + 1));
        cmyk.Set(0, 1, k, 255);
    }
    Image normal(2, 1, 5, 16, 0);
    ASSERT_EQ(NColorationFilter::StageCmykRect(filter, &cmyk.desc, nullptr, &normal.desc), 0);
    EXPECT_EQ(normal.At(0, 0, 0), 65535u - 10 * 257);
    EXPECT_EQ(normal.At(0, 0, 3), 65535u - 40 * 257);
    EXPECT_EQ(normal.At(0, 0, 4), 50u * 257) << "the fifth channel is copied";
    EXPECT_EQ(normal.At(0, 1, 0), 0u);

    // This depth change multiplies by 256, not 257: 255 becomes 65280 and 1 becomes 256. White
    // therefore doesn't reach 65535 here, but dropping the low byte on the way back restores 255
    // exactly.
    Image eight(2, 1, 1, 8);
    eight.Set(0, 0, 0, 255);
    eight.Set(0, 1, 0, 1);
    Image sixteen(2, 1, 1, 16, 0);
    ASSERT_EQ(NColorationFilter::ConvertDepthRect(filter, &eight.desc, nullptr, &sixteen.desc), 0);
    EXPECT_EQ(sixteen.At(0, 0, 0), 65280u);
    EXPECT_EQ(sixteen.At(0, 1, 0), 256u);
    Image back(2, 1, 1, 8, 0);
    ASSERT_EQ(NColorationFilter::ConvertDepthRect(filter, &sixteen.desc, nullptr, &back.desc), 0);
    EXPECT_EQ(back.At(0, 0, 0), 255u);
    // Each refused pair isolates one mismatch so the status can be told apart: equal depths give
    // the depth converter nothing to do (-107), another height gives -102, another width gives
    // -101. For CopyRect it is the other way round, and unequal depths are what earns -107.
    EXPECT_EQ(NColorationFilter::ConvertDepthRect(filter, &eight.desc, nullptr, &eight.desc), -107);
    Image tall(2, 2, 1, 16);
    EXPECT_EQ(NColorationFilter::ConvertDepthRect(filter, &eight.desc, nullptr, &tall.desc), -102);
    Image wide(3, 1, 1, 16);
    EXPECT_EQ(NColorationFilter::CopyRect(filter, &sixteen.desc, nullptr, &wide.desc), -101);
    EXPECT_EQ(NColorationFilter::CopyRect(filter, &eight.desc, nullptr, &sixteen.desc), -107);
    Image plain(2, 1, 3, 8);
    // With the descriptor's default kind the stage stops at -5. Once kind is 2 it gets further and
    // refuses the three against four channels with -107, so the kind is checked before the
    // channels.
    EXPECT_EQ(NColorationFilter::InterleaveRect(filter, &plain.desc, nullptr, &plain.desc), -5);
    plain.desc.kind = 2;
    Image more(2, 1, 4, 8);
    EXPECT_EQ(NColorationFilter::InterleaveRect(filter, &plain.desc, nullptr, &more.desc), -107);
}

TEST(NColorationFilterApply, CopySourceAloneCopiesTheSource)
{
    // The source below is tagged with the coloration's own profile, so there is nothing to convert
    // and the bytes must come out exactly as they went in. Flag 0x20 is asserted first, to show
    // that Setup took up the CopySource setting.
    auto coloration = Coloration(kSpaceRGB, {{"CopySource", "Y"}, {"UseSourceProfile", "N"}});
    NColorationFilter filter;
    ASSERT_EQ(filter.Setup(*coloration, nullptr, 1, 8, 0, kAll), 0);
    ASSERT_EQ(filter.GetFlags() & 0x20, 0x20);
    colorcmm::OwnedProfile profile(coloration->GetProfile().GetHandle(true));
    Image source(4, 3, 3, 8);
    // The 36 bytes run from 0 to 35 * 7 = 245 without wrapping, so they are all different and any
    // swapped channel, pixel or row would show.
    for (size_t i = 0; i < source.bytes.size(); ++i)
        source.bytes[i] = static_cast<uint8_t>(i * 7);
    // In these tests a source of kind 2 that goes to Apply carries a profile handle, while one of
    // kind 3 carries a host format number instead.
    source.desc.kind = 2;
    source.desc.space = 0;
    source.desc.profile = profile.Get();
    Image destination(4, 3, 3, 8, 0);
    ASSERT_EQ(filter.Apply(source.desc, destination.desc), 0);
    EXPECT_EQ(destination.bytes, source.bytes);
}

TEST(NColorationFilterApply, RendersAColorationAt8And16Bits)
{
    auto coloration = ThreeInks();
    // Both images describe the same inks at two depths, and each filter is set up for the depth of
    // the image it gets. The outputs are compared on the high byte, with 3 levels allowed for the
    // rounding of the two paths.
    Image inks8 = InkImage(16, 9, 8);
    Image inks16 = InkImage(16, 9, 16);
    NColorationFilter filter8;
    NColorationFilter filter16;
    ASSERT_EQ(filter8.Setup(*coloration, nullptr, 1, 8, 0, kAll), 0);
    ASSERT_EQ(filter16.Setup(*coloration, nullptr, 1, 16, 0, kAll), 0);
    Image out8(16, 9, 3, 8, 0);
    Image out16(16, 9, 3, 16, 0);
    ASSERT_EQ(filter8.Apply(inks8.desc, out8.desc), 0);
    ASSERT_EQ(filter16.Apply(inks16.desc, out16.desc), 0);
    // No ink anywhere at the top left but ink 2: Add of its colour at level 0x80.
    // Every pixel of the 16-bit render matches the 8-bit one to the rounding.
    for (int32_t r = 0; r < 9; ++r)
        for (int32_t c = 0; c < 16; ++c)
            for (int32_t k = 0; k < 3; ++k)
                EXPECT_NEAR(static_cast<int>(out16.At(r, c, k) >> 8), static_cast<int>(out8.At(r, c, k)), 3)
                    << r << "," << c << "," << k;
    // White where no ink lies, the first colour where only ink 0 is full.
    Image white(1, 1, 3, 8, 255);
    Image whiteOut(1, 1, 3, 8, 0);
    ASSERT_EQ(filter8.Apply(white.desc, whiteOut.desc), 0);
    EXPECT_EQ(whiteOut.bytes, std::vector<uint8_t>(3, 255));
    Image first(1, 1, 3, 8, 255);
    // Sample 0 is full ink. Multiply over white paper must then give the item's colour exactly,
    // with no tolerance, and whiteOut is simply reused as the destination.
    first.Set(0, 0, 0, 0);
    ASSERT_EQ(filter8.Apply(first.desc, whiteOut.desc), 0);
    EXPECT_EQ(whiteOut.bytes, (std::vector<uint8_t>{250, 200, 40}));

    // A destination of another height: refused before it is written.
    Image shorter(16, 8, 3, 8, 0x5A);
    EXPECT_EQ(filter8.Apply(inks8.desc, shorter.desc), -102);
    EXPECT_EQ(shorter.bytes, std::vector<uint8_t>(shorter.bytes.size(), 0x5A));
}

TEST(NColorationFilterApply, BandsOnTheirOwnCopiesGiveTheSameBytes)
{
    auto coloration = ThreeInks();
    coloration->SetCString("SimulationType", "Production");
    NColorationFilter prepared;
    ASSERT_EQ(prepared.Setup(*coloration, nullptr, 1, 16, 0, kAll), 0);
    // Neither side divides evenly, so the last band has to take the rest. 29 rows split as 14 and
    // 15 for two bands, 9, 9 and 11 for three, and seven times 3 plus 8 for eight.
    const int32_t width = 37;
    const int32_t height = 29;
    Image inks = InkImage(width, height, 16);
    Image whole(width, height, 3, 16, 0);
    ASSERT_EQ(prepared.Apply(inks.desc, whole.desc), 0);

    // Bands on copies that share the plan, and bands on the prepared filter itself.
    for (const auto& [bands, onCopies] : {std::pair{2, true}, {3, true}, {8, true}, {3, false}, {8, false}}) {
        Image banded(width, height, 3, 16, 0);
        std::vector<std::thread> threads;
        std::atomic<int> failures{0};
        for (int b = 0; b < bands; ++b) {
            // The index b is captured by value because the loop changes it while threads run. The
            // structured bindings are captured through named initialisers, since C++17 doesn't let
            // a lambda capture them directly. Everything else is shared by reference, which holds
            // because the threads are joined before banded and failures go out of scope.
            threads.emplace_back([&, b, bands = bands, onCopies = onCopies] {
                const int32_t top = height / bands * b;
                const int32_t rows = b == bands - 1 ? height - top : height / bands;
                NImageDesc source = inks.desc;
                NImageDesc destination = banded.desc;
                source.height = destination.height = rows;
                // y tells the filter where the band lies in the whole image, while the data
                // pointers below are moved to the band's first row. The two must agree, and source
                // and destination must start at the same row.
                source.y = destination.y = top;
                source.data = inks.bytes.data() + static_cast<size_t>(top) * inks.desc.rowStep;
                destination.data = banded.bytes.data() + static_cast<size_t>(top) * banded.desc.rowStep;
                // The copy is made inside the thread in both modes, so copying from the prepared
                // filter also runs at the same time as other threads' Apply calls. Only the
                // reference on the next line decides which filter does the work.
                const NColorationFilter copy(prepared, true);
                const NColorationFilter& band = onCopies ? copy : prepared;
                if (band.Apply(source, destination) != 0)
                    ++failures;
            });
        }
        for (std::thread& thread : threads)
            thread.join();
        EXPECT_EQ(failures.load(), 0);
        EXPECT_EQ(banded.bytes, whole.bytes)
            << bands << " bands" << (onCopies ? " on copies" : " on one filter");
    }
}

TEST(NColorationFilterApply, InkOutputThroughBothEngines)
{
    for (const int16_t depth : {int16_t{8}, int16_t{16}}) {
        auto coloration = ThreeInks();
        // Five inks are declared over a CMYK base configuration, so the fifth, O, has no channel
        // in the engine. Its output has to stay at the no-ink value for both pixels rather than
        // hold leftovers; the destination starts at 0, which would read as full ink.
        auto scheme = Scheme(SchemeText(5, "Version=\"1\" BaseConfig=\"HUE_PARAM_CMYK\" ExtraParams=\"\"",
                                        {"C", "M", "Y", "K", "O"}));
        NColorationFilter filter;
        ASSERT_EQ(filter.Setup(*coloration, scheme.get(), 9, depth, 0, kAll & ~0x4), 0) << depth;
        Image inks(2, 1, 3, depth, 0xFF);
        inks.Set(0, 1, 1, 0); // full dark blue ink in the second pixel
        Image out(2, 1, 5, depth, 0);
        ASSERT_EQ(filter.Apply(inks.desc, out.desc), 0) << depth;
        const uint32_t none = depth == 8 ? 255 : 65535;
        for (int k = 0; k < 5; ++k)
            EXPECT_EQ(out.At(0, 0, k), none) << "white paper needs no ink, ink " << k << " depth " << depth;
        EXPECT_EQ(out.At(0, 1, 4), none) << "an ink without an engine channel";
        EXPECT_LT(out.At(0, 1, 0), none) << "cyan for dark blue, depth " << depth;
        EXPECT_LT(out.At(0, 1, 3), none) << "black for dark blue, depth " << depth;
    }

    // The transform engine: RGB in, four ink amounts out, stored inverted.
    const std::filesystem::path folder = Folder("apply-engine");
    // The scheme names engine.cfg and vars.cfg without a folder, so both are written beside
    // scheme.xml and exist before the scheme is loaded and Setup runs.
    WriteText(folder / "engine.cfg", "version = 1\ninput.space = RGB\ninput.bits = 16\n"
                                     "output.profile = @EuroscaleCoated\noutput.bits = 16\n");
    WriteText(folder / "vars.cfg", "\n");
    const std::string text = SchemeText(
        4, "Version=\"2\" Configuration=\"engine.cfg\" Variables=\"vars.cfg\"", {"C", "M", "Y", "K"});
    WriteText(folder / "scheme.xml", text);
    NInkScheme scheme(NPath((folder / "scheme.xml").string()), 0);
    auto coloration = ThreeInks();
    NColorationFilter filter;
    ASSERT_EQ(filter.Setup(*coloration, &scheme, 9, 16, 0, kAll & ~0x4), 0);
    Image inks(2, 1, 3, 16, 0xFF);
    inks.Set(0, 1, 1, 0);
    Image out(2, 1, 4, 16, 0);
    ASSERT_EQ(filter.Apply(inks.desc, out.desc), 0);
    // The limits are loose because the values come through a profile. 65000 allows at most 535 of
    // 65535, under 1% ink, on white; a sample below 40000 means more than about 38% cyan for the
    // dark blue.
    for (int k = 0; k < 4; ++k)
        EXPECT_GE(out.At(0, 0, k), 65000u) << "white gives (almost) no ink " << k;
    EXPECT_LT(out.At(0, 1, 0), 40000u) << "cyan for dark blue";
}

// The separation engine serves one thread at a time: bands running at once on one
// filter each borrow an engine, and give the bytes of the whole image.
TEST(NColorationFilterApply, EngineBandsAtOnceOnOneFilterGiveTheBytesOfTheWhole)
{
    auto coloration = ThreeInks();
    auto scheme = Scheme(SchemeText(5, "Version=\"1\" BaseConfig=\"HUE_PARAM_CMYK\" ExtraParams=\"\"",
                                    {"C", "M", "Y", "K", "O"}));
    NColorationFilter filter;
    ASSERT_EQ(filter.Setup(*coloration, scheme.get(), 9, 8, 0, kAll & ~0x4), 0);
    // 32 rows divide evenly into 8 bands of 4, so no band needs to take a rest.
    const int32_t width = 23;
    const int32_t height = 32;
    Image inks = InkImage(width, height, 8);
    Image whole(width, height, 5, 8, 0);
    ASSERT_EQ(filter.Apply(inks.desc, whole.desc), 0);
    constexpr int kBands = 8;
    Image banded(width, height, 5, 8, 0);
    std::atomic<int> failures{0};
    std::vector<std::thread> threads;
    for (int b = 0; b < kBands; ++b)
        threads.emplace_back([&, b] {
            const int32_t rows = height / kBands;
            NImageDesc source = inks.desc;
            NImageDesc destination = banded.desc;
            source.height = destination.height = rows;
            source.data = inks.bytes.data() + static_cast<size_t>(b * rows) * inks.desc.rowStep;
            destination.data = banded.bytes.data() + static_cast<size_t>(b * rows) * banded.desc.rowStep;
            // Each band renders its rows three times over, 24 calls in all, which gives the
            // threads more chance to be inside the filter together. Repeats write the same bytes,
            // so they can't hide a difference, and every failed call is counted.
            for (int round = 0; round < 3; ++round)
                if (filter.Apply(source, destination) != 0)
                    ++failures;
        });
    for (std::thread& thread : threads)
        thread.join();
    EXPECT_EQ(failures.load(), 0);
    EXPECT_EQ(banded.bytes, whole.bytes);
}

// The host's conversion of one row of 8-bit RGB (message 102): a copy.
void HostCopiesRow(void* block)
{
    // This layout must match the block the filter passes with message 102: a pixel count followed
    // by two pointers. With 8-byte pointers the compiler puts 4 bytes of padding after count, so
    // the pointers sit at offsets 8 and 16. Changing the order or type of a field would make the
    // copy below use wrong addresses.
    struct Row
    {
        int32_t count;
        const void* source;
        void* destination;
    } row;
    std::memcpy(&row, block, sizeof row);
    std::memcpy(row.destination, row.source, static_cast<size_t>(row.count) * 3);
}

TEST(NColorationFilterApply, HostConvertsTheSourceUnderOneLock)
{
    struct Host
    {
        std::atomic<int> inside{0};
        std::atomic<int> overlaps{0};
        std::atomic<int> described{0};
        std::atomic<int> rows{0};
        std::atomic<int> badRecords{0};
    };
    // Static, because the callback has to be a plain function pointer and so can't capture; a
    // lambda may still use a static local. The counters are atomic as several bands may call in at
    // once.
    static Host host;
    auto callback = [](int code, void* block, void*) -> int {
        if (code != 101 && code != 102)
            return -1;
        // fetch_add returns the count before the call, so anything but 0 means another thread is
        // already in the host. The yield below invites a switch at that moment, making a missing
        // lock more likely to be noticed.
        if (host.inside.fetch_add(1) != 0)
            ++host.overlaps;
        std::this_thread::yield();
        if (code == 101) {
            ++host.described;
            int32_t head[3];
            std::memcpy(head, block, sizeof head);
            const uint8_t* bytes = static_cast<const uint8_t*>(block);
            int32_t tail[2];
            // The fields are read by byte offset: 12 + 17024 + 513 + 513 + 12 = 18074 for the
            // first tail value and 18078 for the second. Neither is a multiple of 4, so the values
            // are copied out and not read through an int32_t pointer. A record counts as good when
            // the head is 3, 3, 8, the 17024 bytes after it are zero and the second tail value is
            // 1.
            std::memcpy(tail, bytes + 12 + 17024 + 513 + 513 + 12, sizeof tail);
            bool zeros = true;
            for (size_t i = 12; i < 12 + 17024; ++i)
                zeros = zeros && bytes[i] == 0;
            if (head[0] != 3 || head[1] != 3 || head[2] != 8 || !zeros || tail[1] != 1)
                ++host.badRecords;
        } else {
            ++host.rows;
            HostCopiesRow(block);
        }
        --host.inside;
        return 0;
    };
    auto coloration = Coloration(kSpaceRGB, {{"CopySource", "Y"}, {"UseSourceProfile", "Y"}});
    // Resolving a second time must replace the first host, which the assertion on GetHostCallback
    // confirms before the filter is set up.
    coloration->ResolveWithHost(HostStubNone, nullptr);
    coloration->ResolveWithHost(+callback, nullptr);
    ASSERT_EQ(coloration->GetHostCallback(), +callback);
    NColorationFilter prepared;
    ASSERT_EQ(prepared.Setup(*coloration, nullptr, 1, 8, 0, kAll), 0);
    ASSERT_EQ(prepared.GetFlags() & 0x20, 0x20);

    const int32_t width = 8;
    const int32_t height = 16;
    Image source(width, height, 3, 8);
    for (size_t i = 0; i < source.bytes.size(); ++i)
        source.bytes[i] = static_cast<uint8_t>(i);
    source.desc.kind = 3;
    source.desc.space = 0;
    source.desc.format = 8; // no profile: converted through the working profile
    Image destination(width, height, 3, 8, 0);
    std::vector<std::thread> threads;
    for (int b = 0; b < 4; ++b)
        threads.emplace_back([&, b] {
            NImageDesc s = source.desc;
            NImageDesc d = destination.desc;
            s.height = d.height = height / 4;
            s.data = source.bytes.data() + static_cast<size_t>(b * height / 4) * source.desc.rowStep;
            d.data =
                destination.bytes.data() + static_cast<size_t>(b * height / 4) * destination.desc.rowStep;
            // Every band has its own copy of the prepared filter, yet the host may be asked to
            // describe the conversion just once. The copies must therefore share both that
            // description and the lock around the host. Four bands of 4 rows then make 16 row
            // messages, one for each row of the image.
            NColorationFilter band(prepared, true);
            EXPECT_EQ(band.Apply(s, d), 0);
        });
    for (std::thread& thread : threads)
        thread.join();
    EXPECT_EQ(host.overlaps.load(), 0);
    EXPECT_EQ(host.described.load(), 1) << "the bands share one described conversion";
    EXPECT_EQ(host.rows.load(), height);
    EXPECT_EQ(host.badRecords.load(), 0);
    EXPECT_EQ(destination.bytes, source.bytes) << "the host's rows are the result";
}

// What the host's conversion throws, while it describes the conversion or converts a
// row, ends the apply as one status with its reason logged once: a failed allocation as
// memory full, an exception of ours as its own code, anything else as the filter's
// unexpected error. The lock the host runs under is let go: the next apply converts.
TEST(NColorationFilterApply, WhatTheHostThrowsIsOneStatusAndOneLoggedReason)
{
    enum class Throw { Nothing, Memory, Ours, Other };
    struct Host
    {
        // The default 0 matches no message that reaches the comparison, since the callback returns
        // early for anything but 101 and 102. An assigned Host{} therefore stops the throwing.
        int throwAt = 0; // the message that throws
        Throw kind = Throw::Nothing;
    };
    static Host host;
    auto callback = [](int code, void* block, void*) -> int {
        if (code != 101 && code != 102)
            return -1;
        if (code == host.throwAt) {
            switch (host.kind) {
            case Throw::Memory:
                throw std::bad_alloc();
            case Throw::Ours:
                throw NException("the host refused the conversion", -4711);
            case Throw::Other:
                throw std::runtime_error("the host lost its profile");
            case Throw::Nothing:
                break;
            }
        }
        if (code == 102)
            HostCopiesRow(block);
        return 0;
    };
    auto coloration = Coloration(kSpaceRGB, {{"CopySource", "Y"}, {"UseSourceProfile", "Y"}});
    coloration->ResolveWithHost(+callback, nullptr);
    Image source(4, 2, 3, 8);
    source.desc.kind = 3;
    source.desc.space = 0;
    source.desc.format = 8;
    Image destination(4, 2, 3, 8, 0);

    struct Case
    {
        int throwAt;
        Throw kind;
        int32_t status;
        const char* logged;
    };
    // The first two cases fail while the conversion is described, the last two while a row is
    // converted. A failed allocation is expected to be logged under the function's name; the other
    // two kinds are found by the text they were thrown with.
    const Case cases[] = {
        {101, Throw::Memory, -108, "NColorationFilter::Apply"},
        {101, Throw::Ours, -4711, "the host refused the conversion"},
        {102, Throw::Other, -999, "the host lost its profile"},
        {102, Throw::Memory, -108, "NColorationFilter::Apply"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::to_string(c.throwAt) + " " + c.logged);
        // A filter of its own: the conversion is described once a filter.
        NColorationFilter filter;
        ASSERT_EQ(filter.Setup(*coloration, nullptr, 1, 8, 0, kAll), 0);
        // Declared outside the block so that it outlives the listener, whose callback appends to
        // it by reference. The listener spans both calls to Apply, so a final size of 1 also
        // proves that the second, successful call logs nothing.
        std::vector<std::string> heard;
        {
            const tvrk::BoundaryListener listener([&](const std::string& text) { heard.push_back(text); });
            host = Host{c.throwAt, c.kind};
            EXPECT_EQ(filter.Apply(source.desc, destination.desc), c.status);
            // Apply is repeated on the same filter with a host that no longer throws. If the first
            // failure had left the host's lock held, this call could not finish with 0.
            host = Host{};
            EXPECT_EQ(filter.Apply(source.desc, destination.desc), 0);
        }
        ASSERT_EQ(heard.size(), 1u);
        EXPECT_NE(heard[0].find(c.logged), std::string::npos) << heard[0];
    }
}

TEST(NColorationFilterApply, ResultConversionsKeepPaperWhite)
{
    struct Row
    {
        int32_t space;
        const char* simulation;
        int16_t depth;
        std::array<uint32_t, 3> paper;
        uint32_t tolerance;
    };
    // Paper is the largest value in every RGB channel. In Lab the first sample is at its largest
    // and the other two sit at the neutral middle, 128, or 128 * 257 = 32896 at 16 bits. The
    // tolerances are each under 1% of the scale.
    const Row rows[] = {
        {kSpaceRGB, "Abstract", 8, {255, 255, 255}, 2},
        {kSpaceRGB, "Abstract", 16, {65535, 65535, 65535}, 400},
        {kSpaceLab, "Abstract", 8, {255, 128, 128}, 2},
        {kSpaceLab, "Production", 8, {255, 128, 128}, 2},
        {kSpaceLab, "Production", 16, {65535, 32896, 32896}, 400},
    };
    for (const Row& row : rows) {
        auto coloration = Coloration(row.space, {{"SimulationType", row.simulation}});
        coloration->AddItem(Item(0, "Multiply", {40, 90, 200}), false);
        NColorationFilter filter;
        ASSERT_EQ(filter.Setup(*coloration, nullptr, row.space, row.depth, 0, kAll), 0) << row.simulation;
        Image inks(2, 1, 1, row.depth, 0xFF);
        inks.Set(0, 1, 0, 0);
        Image out(2, 1, 3, row.depth, 0);
        ASSERT_EQ(filter.Apply(inks.desc, out.desc), 0) << row.simulation << " " << row.space;
        for (int k = 0; k < 3; ++k)
            EXPECT_NEAR(static_cast<double>(out.At(0, 0, k)), row.paper[static_cast<size_t>(k)],
                        row.tolerance)
                << row.simulation << " space " << row.space << " depth " << row.depth << " sample " << k;
        // Compares the first sample only, which is red or lightness depending on the space.
        // Integer division puts the limit at 191 for 8 bits and 49151 for 16.
        EXPECT_LT(out.At(0, 1, 0), row.paper[0] * 3 / 4) << row.simulation << ": full ink is darker";
    }
}

TEST(NColorationFilterApply, RefusalsOfTheInkFiltersAndOfImagesTooLarge)
{
    // The ink channel filters take 16-bit ink images only.
    auto coloration = ThreeInks();
    auto* leveled = Item(3, "Multiply", {10, 10, 10});
    leveled->SetInkLevels(NInkLevels(ParseXML("<InkLevels><Head ID=\"2\" Level=\"255\"/></InkLevels>")));
    coloration->AddItem(leveled, false);
    auto scheme = Scheme(
        SchemeText(4, "Version=\"1\" BaseConfig=\"HUE_PARAM_CMYK\" ExtraParams=\"\"", {"C", "M", "Y", "K"}));
    // Setup accepts both depths and already counts the ink filter; the refusal of 8 bits comes
    // only from Apply, as -103. Callers can't rely on Setup alone to learn that the depth won't
    // do.
    for (const auto& [depth, status] : {std::pair<int16_t, int32_t>{8, -103}, {16, 0}}) {
        NColorationFilter filter;
        ASSERT_EQ(filter.Setup(*coloration, scheme.get(), 9, depth, 0, kAll), 0);
        ASSERT_EQ(filter.GetInkFilterCount(), 1);
        Image inks(2, 1, 4, depth, 0xFF);
        // Only the item with ink levels gets full ink, in the second pixel. Its level is addressed
        // to ID 2, which is output channel 1, and the untouched first pixel shows that the levels
        // follow the item's ink and don't cover the whole image.
        inks.Set(0, 1, 3, 0);
        Image out(2, 1, 4, depth, 0);
        EXPECT_EQ(filter.Apply(inks.desc, out.desc), status) << depth;
        if (status == 0) {
            EXPECT_LT(out.At(0, 1, 1), 65535u) << "the ink levels reach ink ID 2";
            EXPECT_EQ(out.At(0, 0, 1), 65535u);
        }
    }

    // A stage image the 32-bit steps cannot address ends Apply with -1, nothing written.
    NColorationFilter filter;
    ASSERT_EQ(filter.Setup(*coloration, nullptr, 1, 8, 0, kAll), 0);
    // One byte stands behind both images, although they describe 65536 * 65536 * 3 = 12884901888
    // bytes, far more than a 32-bit signed step can reach. Each single step still fits (a row is
    // 196608 bytes), so the filter has to look at the total, and must do so before it reads or
    // writes pixels.
    uint8_t byte = 0x33;
    NImageDesc huge;
    huge.width = huge.height = 65536;
    huge.depth = 8;
    huge.channels = 3;
    huge.sampleStep = 1;
    huge.columnStep = 3;
    huge.rowStep = 3 * 65536;
    huge.data = &byte;
    NImageDesc source = huge;
    EXPECT_EQ(filter.Apply(source, huge), -1);
    EXPECT_EQ(byte, 0x33);
}

TEST(NColorationFilterApply, HostSixteenBitSourcesMatchEightBitOnes)
{
    // White, black and a mid grey on the host's 16-bit scale (0..32768, format 39)
    // render as the same colours on its 8-bit scale, interleaved and planar.
    auto coloration = Coloration(kSpaceRGB, {{"CopySource", "Y"}, {"UseSourceProfile", "N"}});
    coloration->AddItem(Item(3, "Multiply", {120, 60, 200}), false);
    // White and black are the ends of both scales. The grey is 16384 / 32768 = 0.5 against 128 /
    // 255 = 0.502, close enough to stay within the one level allowed below.
    const uint32_t host16[3] = {32768, 0, 16384};
    const uint32_t host8[3] = {255, 0, 128};
    for (const bool planar : {false, true}) {
        NColorationFilter filter8;
        NColorationFilter filter16;
        ASSERT_EQ(filter8.Setup(*coloration, nullptr, 1, 8, 0, kAll), 0);
        ASSERT_EQ(filter16.Setup(*coloration, nullptr, 1, 16, 0, kAll), 0);
        // Channels 0 to 2 hold the source's colours and channel 3 the ink, which is why the item
        // above is bound to ink 3.
        Image source8(3, 1, 4, 8);
        Image source16(3, 1, 4, 16);
        for (int32_t c = 0; c < 3; ++c) {
            for (int32_t k = 0; k < 3; ++k) {
                source8.Set(0, c, k, host8[c]);
                source16.Set(0, c, k, host16[c]);
            }
            source8.Set(0, c, 3, 255); // no ink
            source16.Set(0, c, 3, 32768);
        }
        source8.desc.kind = source16.desc.kind = 3;
        source8.desc.format = 8;
        source16.desc.format = 39;
        // The descriptors are copied so that the planar steps can be set on s8 and s16 alone. At
        // still needs the interleaved steps of source8 and source16 while the planes are being
        // filled.
        NImageDesc s8 = source8.desc;
        NImageDesc s16 = source16.desc;
        std::vector<uint8_t> planes8;
        std::vector<uint8_t> planes16;
        if (planar) {
            // The same samples one plane after another.
            planes8.resize(source8.bytes.size());
            planes16.resize(source16.bytes.size());
            for (int32_t c = 0; c < 3; ++c)
                for (int32_t k = 0; k < 4; ++k) {
                    // A plane is 3 samples long, so channel 1 of pixel 2 lands at 1 * 3 + 2 = 5,
                    // which is byte 10 at 16 bits. The steps set below say the same: one sample to
                    // the next pixel, three samples to the next channel. The row step stays as it
                    // was because there is only one row.
                    planes8[static_cast<size_t>(k * 3 + c)] = static_cast<uint8_t>(source8.At(0, c, k));
                    const uint16_t v = static_cast<uint16_t>(source16.At(0, c, k));
                    std::memcpy(&planes16[static_cast<size_t>(k * 3 + c) * 2], &v, 2);
                }
            s8.data = planes8.data();
            s16.data = planes16.data();
            s8.columnStep = 1;
            s8.sampleStep = 3;
            s16.columnStep = 2;
            s16.sampleStep = 6;
        }
        Image out8(3, 1, 3, 8, 0);
        Image out16(3, 1, 3, 16, 0);
        ASSERT_EQ(filter8.Apply(s8, out8.desc), 0) << planar;
        ASSERT_EQ(filter16.Apply(s16, out16.desc), 0) << planar;
        for (int32_t c = 0; c < 3; ++c)
            for (int32_t k = 0; k < 3; ++k)
                EXPECT_NEAR(static_cast<int>(out16.At(0, c, k) >> 8), static_cast<int>(out8.At(0, c, k)), 1)
                    << (planar ? "planar " : "interleaved ") << c << "," << k;
        // Absolute checks on white and black, as two renders that were wrong in the same way would
        // still agree with each other.
        EXPECT_GE(out8.At(0, 0, 0), 254u);
        EXPECT_LE(out8.At(0, 1, 0), 1u);
    }
}

TEST(NColorationFilterApply, WideBandsGoInStripsWithTheBytesOfRowByRowCalls)
{
    // Rows wide enough that a band's stages run a few rows at a time, the last strip
    // shorter: the whole band against one call a row.
    struct Row
    {
        const char* what;
        int32_t space;
        const char* simulation;
        int16_t depth;
        bool planar;
    };
    const Row rows[] = {
        {"a converted source mixed at 8 bits", kSpaceRGB, "Methods", 8, false},
        {"a converted source mixed at 16 bits", kSpaceRGB, "Methods", 16, false},
        {"a planar source", kSpaceRGB, "Methods", 8, true},
        {"production converted back into Lab", kSpaceLab, "Production", 8, false},
    };
    constexpr int32_t kWidth = 3000;
    constexpr int32_t kHeight = 40;
    constexpr int16_t kChannels = 11;
    colorcmm::OwnedProfile proPhoto(jovCMM_LoadProfileFromFile("@ProPhotoRGB"));
    for (const Row& row : rows) {
        auto coloration = Coloration(row.space, {{"CopySource", "Y"},
                                                 {"UseSourceProfile", "N"},
                                                 {"SimulationType", row.simulation},
                                                 {"MaxInk", "400"}});
        // The items read inks 3, 5, 7 and 9 of the eleven channels, after the three colour
        // channels and with unused channels in between, and take turns between Multiply and Add.
        for (int i = 0; i < 4; ++i)
            coloration->AddItem(Item(3 + 2 * i, i % 2 ? "Add" : "Multiply",
                                     {static_cast<uint8_t>(60 * i), 200, static_cast<uint8_t>(250 - 50 * i)}),
                                false);
        NColorationFilter filter;
        ASSERT_EQ(filter.Setup(*coloration, nullptr, row.space, row.depth, 0, kAll), 0) << row.what;
        Image source(kWidth, kHeight, kChannels, row.depth);
        // Scattered but repeatable bytes, so that rows, pixels and channels taken from the wrong
        // place don't happen to match.
        for (size_t i = 0; i < source.bytes.size(); ++i)
            source.bytes[i] = static_cast<uint8_t>((i * 2654435761u) >> 13);
        NImageDesc in = source.desc;
        in.kind = 2;
        in.space = 0;
        in.profile = proPhoto.Get();
        std::vector<uint8_t> planes;
        if (row.planar) {
            // The same samples one plane after another.
            planes.resize(source.bytes.size());
            const size_t plane = static_cast<size_t>(kWidth) * kHeight;
            // Copies one byte per sample, which fits because the planar row of the table is an
            // 8-bit one. A planar row at 16 bits would need two bytes moved per sample and its
            // steps doubled.
            for (size_t p = 0; p < plane; ++p)
                for (size_t k = 0; k < kChannels; ++k)
                    planes[k * plane + p] = source.bytes[p * kChannels + k];
            in.data = planes.data();
            in.columnStep = 1;
            in.rowStep = kWidth;
            // Channels are now a whole plane apart, 3000 * 40 = 120000 bytes, and rows 3000 bytes.
            // Channel k of a pixel lies at k * 120000 + row * 3000 + column, so moving the data
            // pointer by one row step below shifts every plane alike.
            in.sampleStep = static_cast<int32_t>(plane);
        }
        Image whole(kWidth, kHeight, 3, row.depth, 0);
        ASSERT_EQ(filter.Apply(in, whole.desc), 0) << row.what;
        Image byRows(kWidth, kHeight, 3, row.depth, 0);
        for (int32_t r = 0; r < kHeight; ++r) {
            NImageDesc one = in;
            NImageDesc out = byRows.desc;
            one.y = out.y = r;
            one.height = out.height = 1;
            one.data = static_cast<uint8_t*>(in.data) + static_cast<size_t>(r) * in.rowStep;
            out.data = byRows.bytes.data() + static_cast<size_t>(r) * out.rowStep;
            ASSERT_EQ(filter.Apply(one, out), 0) << row.what << ", row " << r;
        }
        EXPECT_EQ(whole.bytes, byRows.bytes) << row.what;
    }
}

// A 16-bit band on the host's scale, flagged so, in strips: the bytes of the same band
// brought to the full scale before the call, where the mixer alone reads the source and
// where a copy of its colours reads it too (then it is on the full scale first).
TEST(NColorationFilterApply, SourcesOnTheHostsScaleGiveTheBytesOfTheirSamplesOnTheFullScale)
{
    struct Row
    {
        const char* what;
        int32_t space;
        const char* copySource;
        // Where the source's colours are copied, channels 0 to 2 hold them and the inks start at
        // 3; without the copy the inks start at 0. Three items then stay within the six channels
        // either way.
        int32_t firstInk;
    };
    const Row rows[] = {
        {"inks alone, mixed from the source", kSpaceCMYK, "N", 0},
        {"inks alone in Lab", kSpaceLab, "N", 0},
        {"the source's colours copied beside the inks", kSpaceRGB, "Y", 3},
    };
    constexpr int32_t kWidth = 3000;
    constexpr int32_t kHeight = 40;
    constexpr int16_t kChannels = 6;
    colorcmm::OwnedProfile proPhoto(jovCMM_LoadProfileFromFile("@ProPhotoRGB"));
    for (const Row& row : rows) {
        auto coloration = Coloration(row.space, {{"CopySource", row.copySource},
                                                 {"UseSourceProfile", "N"},
                                                 {"SimulationType", "Methods"},
                                                 {"MaxInk", "400"}});
        for (int i = 0; i < 3; ++i)
            coloration->AddItem(Item(row.firstInk + i, "Multiply", {static_cast<uint8_t>(80 * i), 200, 120}),
                                false);
        NColorationFilter filter;
        ASSERT_EQ(filter.Setup(*coloration, nullptr, row.space, 16, 0, kAll), 0) << row.what;
        Image host(kWidth, kHeight, kChannels, 16);
        Image full(kWidth, kHeight, kChannels, 16);
        for (int32_t r = 0; r < kHeight; ++r)
            for (int32_t c = 0; c < kWidth; ++c)
                for (int32_t k = 0; k < kChannels; ++k) {
                    // The unsigned product wraps by design and gives repeatable noise. The
                    // remainder reaches 32999, which is 231 above the host scale's top of 32768,
                    // so the filter must treat samples beyond the top just as FromHostScale does.
                    const uint32_t v =
                        ((static_cast<uint32_t>(r * kWidth + c) * 7 + k) * 2654435761u >> 9) % 33000;
                    host.Set(r, c, k, v);
                    full.Set(r, c, k, FromHostScale(v));
                }
        for (Image* image : {&host, &full}) {
            image->desc.kind = 2;
            image->desc.space = 0;
            image->desc.profile = proPhoto.Get();
        }
        // The one difference between the two descriptors apart from their samples. Without it the
        // filter would take the halved values as being on the full scale already.
        host.desc.onHostScale = true;
        const auto outChannels = static_cast<int16_t>(filter.GetWorkChannels());
        Image expected(kWidth, kHeight, outChannels, 16, 0);
        Image out(kWidth, kHeight, outChannels, 16, 0);
        ASSERT_EQ(filter.Apply(full.desc, expected.desc), 0) << row.what;
        ASSERT_EQ(filter.Apply(host.desc, out.desc), 0) << row.what;
        EXPECT_EQ(out.bytes, expected.bytes) << row.what;
    }
}

// A destination with fewer channels than the coloration's work space is refused with
// nothing written: the mix writes every sample of its space and would run past the
// pixels (and past the buffer at its last row).
TEST(NColorationFilterApply, DestinationsTooNarrowForTheWorkSpaceAreRefused)
{
    for (const int32_t space : {kSpaceRGB, kSpaceLab, kSpaceCMYK})
        for (const int16_t depth : {int16_t{8}, int16_t{16}}) {
            auto coloration = Coloration(space);
            for (int i = 0; i < 3; ++i)
                coloration->AddItem(Item(i, "Multiply", {static_cast<uint8_t>(70 * i), 120, 200}), false);
            NColorationFilter filter;
            ASSERT_EQ(filter.Setup(*coloration, nullptr, space, depth, 0, kAll), 0) << space;
            // The width is taken from the filter, so the test tries exactly one channel too few
            // and then an exact fit in each space. The same filter must still accept the fitting
            // image after it has refused the narrow one.
            const auto work = static_cast<int16_t>(filter.GetWorkChannels());
            Image inks = InkImage(40, 6, depth);
            Image narrow(40, 6, static_cast<int16_t>(work - 1), depth);
            const std::vector<uint8_t> before = narrow.bytes;
            // Only some non-zero status is asked for, not a particular code. The check that
            // matters is that the buffer equals its earlier copy.
            EXPECT_NE(filter.Apply(inks.desc, narrow.desc), 0) << space << " " << depth;
            EXPECT_EQ(narrow.bytes, before) << space << " " << depth;
            Image wide(40, 6, work, depth);
            EXPECT_EQ(filter.Apply(inks.desc, wide.desc), 0) << space << " " << depth;
        }
}

TEST(NColorationFilterApply, ConvertedColoursAloneAreTheSameInWhateverDestination)
{
    // Without items the converted colours go straight into a destination of just them,
    // and through the row copy into one with room for more: the same colours both ways.
    auto coloration = Coloration(kSpaceRGB, {{"CopySource", "Y"}, {"UseSourceProfile", "N"}});
    colorcmm::OwnedProfile proPhoto(jovCMM_LoadProfileFromFile("@ProPhotoRGB"));
    for (const int16_t depth : {int16_t{8}, int16_t{16}}) {
        NColorationFilter filter;
        ASSERT_EQ(filter.Setup(*coloration, nullptr, kSpaceRGB, depth, 0, kAll), 0) << depth;
        Image source(301, 5, 11, depth);
        for (size_t i = 0; i < source.bytes.size(); ++i)
            source.bytes[i] = static_cast<uint8_t>((i * 2654435761u) >> 11);
        source.desc.kind = 2;
        source.desc.space = 0;
        source.desc.profile = proPhoto.Get();
        Image colours(301, 5, 3, depth, 0);
        // The fourth channel forces the row copy; the comparison below covers the three colour
        // channels and leaves the extra one unchecked.
        Image wider(301, 5, 4, depth, 0);
        ASSERT_EQ(filter.Apply(source.desc, colours.desc), 0) << depth;
        ASSERT_EQ(filter.Apply(source.desc, wider.desc), 0) << depth;
        // Guards against a hollow pass: if neither route converted anything, both would return the
        // raw source and still agree. One sample that differs from the source is enough.
        bool converted = false;
        for (int32_t r = 0; r < 5; ++r)
            for (int32_t c = 0; c < 301; ++c)
                for (int32_t k = 0; k < 3; ++k) {
                    ASSERT_EQ(colours.At(r, c, k), wider.At(r, c, k))
                        << depth << ": " << r << "," << c << "," << k;
                    converted = converted || colours.At(r, c, k) != source.At(r, c, k);
                }
        EXPECT_TRUE(converted) << depth << ": the colours went through the conversion";
    }
}
