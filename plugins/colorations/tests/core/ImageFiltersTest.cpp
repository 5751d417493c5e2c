// The plug-in's image filters over images in memory: the per-pixel filter's switches,
// depths and addressing (16-bit interleaved areas that do not start at the left edge,
// destinations laid out unlike their sources), the 16-bit CMYK inversion by the
// per-pixel call and by rows, and the soft proof through the colour-management converter
// (its failures, one transform for many tiles and bands converting at once, its output
// against a direct conversion).
#include "framework/cms/CMMLibrary.h"
#include "framework/cms/CPSCMMConvertColor.h"
#include "framework/cms/CProofingInfo.h"
#include "framework/cms/CStPrefColorSettings.h"
#include "framework/cms/CStProfileList.h"
#include "framework/cms/ColorConversion.h"
#include "plugins/colorations/core/CAtomicIF.h"
#include "plugins/colorations/core/CProofingIF.h"

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <cstring>
#include <thread>
#include <vector>

namespace {

// width x height pixels of `planes` samples of `bytes` each, interleaved or planar.
struct Image
{
    Image(int32_t width, int32_t height, int32_t planes, int32_t bytes, bool planar = false)
        : data(size_t(width) * height * planes * bytes, 0)
    {
        std::memset(&rect, 0, sizeof rect);
        rect.Kind = 3;
        rect.Bounds = VRect{0, 0, height, width};
        rect.FirstChannel = 0;
        rect.LastChannel = static_cast<int16_t>(planes - 1);
        rect.ColumnStep = planar ? bytes : planes * bytes;
        rect.RowStep = planar ? width * bytes : width * planes * bytes;
        rect.PlaneStep = planar ? width * height * bytes : bytes;
        for (int i = 0; i < planes; ++i)
            rect.ChannelTable[i] = static_cast<int16_t>(i);
        rect.Data = data.data();
        rect.Depth = static_cast<int16_t>(bytes * 8);
    }
    uint16_t& At16(int32_t x, int32_t y, int32_t k)
    {
        return *reinterpret_cast<uint16_t*>(data.data() + size_t(y) * rect.RowStep +
                                            size_t(x) * rect.ColumnStep + size_t(k) * rect.PlaneStep);
    }
    std::vector<uint8_t> data;
    TImageRect rect;
};

// Records the offsets it is called at, relative to the images' data.
struct Calls
{
    static inline const uint8_t* sourceBase = nullptr;
    static inline const uint8_t* destinationBase = nullptr;
    static inline std::vector<std::pair<ptrdiff_t, ptrdiff_t>> offsets;
    static void Record(const uint8_t* s, int32_t, uint8_t* d, int32_t, int32_t, uint64_t)
    {
        offsets.emplace_back(s - sourceBase, d - destinationBase);
    }
};

TEST(AtomicFilter, SwitchesAndDepthsDecideWhetherAnythingRuns)
{
    struct Case
    {
        const char* what;
        int32_t argument;
        bool with8, with16;
        int32_t bytes; // sample size of the destination
        int16_t kind;  // below 3: 8-bit whatever Depth says
        int16_t result;
    } cases[] = {
        {"argument 0", 0, true, true, 2, 3, -1},
        {"16-bit without a 16-bit function", 4, true, false, 2, 3, -1},
        {"8-bit without an 8-bit function", 4, false, true, 1, 3, -1},
        {"16-bit", 4, false, true, 2, 3, 0},
        {"8-bit", 4, true, false, 1, 3, 0},
        {"an old record is 8-bit", 4, true, false, 2, 2, 0},
        {"32-bit", 4, true, true, 4, 3, -1},
    };
    for (const Case& c : cases) {
        Image source(4, 3, 2, c.bytes), destination(4, 3, 2, c.bytes);
        destination.rect.Kind = c.kind;
        Calls::sourceBase = source.data.data();
        Calls::destinationBase = destination.data.data();
        Calls::offsets.clear();
        CAtomicIF filter;
        CAtomicIF::Parameters p;
        p.function8 = c.with8 ? &Calls::Record : nullptr;
        p.function16 = c.with16 ? &Calls::Record : nullptr;
        p.argument = c.argument;
        filter.SetParameters(&p);
        const VRect area{0, 0, 3, 4};
        EXPECT_EQ(filter.FilterTile(&source.rect, &destination.rect, &area, &area), c.result) << c.what;
        EXPECT_EQ(Calls::offsets.size(), c.result == 0 ? 12u : 0u) << c.what;
    }
    CAtomicIF filter;
    static_cast<CAtomicIF::Parameters*>(filter.GetParameters())->argument = 4; // filled in place
    const VRect area{0, 0, 1, 1};
    Image image(1, 1, 4, 2);
    EXPECT_EQ(filter.FilterTile(&image.rect, &image.rect, &area, &area), -1) << "no function";
    EXPECT_EQ(filter.FilterTile(nullptr, &image.rect, &area, &area), -1);
}

// A 16-bit two-plane interleaved image: the pixel at column 3 of an area is 3 x 4 bytes in,
// not 3 x 2 (which would land in the middle of pixel 1).
TEST(AtomicFilter, AreasAreAddressedByEachImagesColumnAndRowBytes)
{
    Image source(8, 4, 2, 2), destination(6, 5, 2, 2, true);
    Calls::sourceBase = source.data.data();
    Calls::destinationBase = destination.data.data();
    Calls::offsets.clear();
    CAtomicIF filter;
    CAtomicIF::Parameters p;
    p.function16 = &Calls::Record;
    p.argument = 1;
    filter.SetParameters(&p);
    const VRect sourceArea{1, 3, 3, 5};      // rows 1-2, columns 3-4
    const VRect destinationArea{2, 1, 4, 3}; // rows 2-3, columns 1-2 of a planar image
    ASSERT_EQ(filter.FilterTile(&source.rect, &destination.rect, &sourceArea, &destinationArea), 0);
    const std::vector<std::pair<ptrdiff_t, ptrdiff_t>> expected{
        {1 * 32 + 3 * 4, 2 * 12 + 1 * 2},
        {1 * 32 + 4 * 4, 2 * 12 + 2 * 2},
        {2 * 32 + 3 * 4, 3 * 12 + 1 * 2},
        {2 * 32 + 4 * 4, 3 * 12 + 2 * 2},
    };
    EXPECT_EQ(Calls::offsets, expected);
}

TEST(AtomicFilter, TheCMYKInversionMapsAroundHalfAndWrapsAt16Bits)
{
    const struct
    {
        uint16_t in, out;
    } cases[] = {{0, 32768}, {32768, 0}, {16384, 16384}, {1, 32767}, {32769, 65535}, {65535, 32769}};
    // An interleaved source into a planar destination: each written through its own step.
    Image source(6, 2, 4, 2), perPixel(6, 2, 4, 2, true), byRows(6, 2, 4, 2, true);
    int i = 0;
    for (int32_t y = 0; y < 2; ++y)
        for (int32_t x = 0; x < 6; ++x, ++i)
            for (int32_t k = 0; k < 4; ++k)
                source.At16(x, y, k) = cases[(i + k) % 6].in;
    CAtomicIF filter;
    CAtomicIF::Parameters p;
    p.function16 = &InvertCMYK16Pixel;
    p.argument = 4;
    filter.SetParameters(&p);
    const VRect area{0, 0, 2, 6};
    ASSERT_EQ(filter.FilterTile(&source.rect, &perPixel.rect, &area, &area), 0);
    ASSERT_EQ(InvertCMYK16Area(source.rect, area, byRows.rect, area), 0);
    i = 0;
    for (int32_t y = 0; y < 2; ++y)
        for (int32_t x = 0; x < 6; ++x, ++i)
            for (int32_t k = 0; k < 4; ++k) {
                EXPECT_EQ(perPixel.At16(x, y, k), cases[(i + k) % 6].out) << x << "," << y << " plane " << k;
                EXPECT_EQ(byRows.At16(x, y, k), cases[(i + k) % 6].out) << x << "," << y << " plane " << k;
            }
    Image eight(2, 2, 4, 1);
    EXPECT_EQ(InvertCMYK16Area(eight.rect, area, byRows.rect, area), -1) << "not 16-bit";
}

// Every transform the colour-management library is asked to make.
int g_transformsMade = 0;
jovCMMTransform CountingTransform(const jovCMMProfile* profiles, const int* intents, int count, int flags,
                                  double reserved, int option, int depth, jovCMMTransformCache cache)
{
    ++g_transformsMade;
    return jovCMM_CreateProfileColorTrans2(profiles, intents, count, flags, reserved, option, depth, cache);
}

// Conversions that wait, until a deadline, for a second one to be in flight, keeping the
// most seen at once.
std::atomic<int> g_inFlight{0}, g_mostInFlight{0};
std::chrono::steady_clock::time_point g_waitUntil;
int WaitingConversion(jovCMMTransform transform, const void* source, int from, void* destination, int to,
                      int count, const void* gamut)
{
    const int now = ++g_inFlight;
    for (int seen = g_mostInFlight.load(); seen < now && !g_mostInFlight.compare_exchange_weak(seen, now);)
        ;
    while (g_mostInFlight.load() < 2 && std::chrono::steady_clock::now() < g_waitUntil)
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
    const int status = jovCMM_ConvertColors(transform, source, from, destination, to, count, gamut);
    --g_inFlight;
    return status;
}

class ProofingFilterTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        InitColorSettingsDefaults();
        m_saved = CMMLibrary::Calls();
        CMMLibrary::Calls().m_createProfileColorTrans2 = &CountingTransform;
        g_transformsMade = 0;
        m_proof.SetName("Generic CMYK Profile");
        m_proof.SetActive(1);
        m_proof.SetRenderingIntent(0);
    }
    void TearDown() override { CMMLibrary::Calls() = m_saved; }
    void Set(CProofingIF& filter, int16_t mode, const CProofingInfo* proofing)
    {
        CProofingIF::Parameters p;
        p.sourceMode = mode;
        std::strncpy(p.sourceProfile, "Generic sRGB Profile", sizeof p.sourceProfile - 1);
        p.proofing = proofing;
        filter.SetParameters(&p);
    }
    // An 8-bit RGB source of distinct colours.
    static Image Source(int32_t width, int32_t height)
    {
        Image image(width, height, 3, 1);
        for (size_t i = 0; i < image.data.size(); ++i)
            image.data[i] = static_cast<uint8_t>(i * 37 + i / 7);
        return image;
    }

    CMMLibrary m_saved;
    CStPrefColorSettings m_settings;
    CStProfileList m_lists{false};
    CPSCMMConvertColor m_converter{nullptr};
    CProofingInfo m_proof{nullptr};
};

TEST_F(ProofingFilterTest, FailuresLeaveTheDestinationAsItWas)
{
    struct Case
    {
        const char* what;
        int16_t mode;
        bool withSettings;
        int32_t sourceBytes;
        int16_t result;
    } cases[] = {
        {"no proof settings", 0, false, 1, -109},
        {"no such colour mode", 7, true, 1, -108},
        {"a 16-bit source", 0, true, 2, 30005},
    };
    for (const Case& c : cases) {
        Image source(4, 4, 3, c.sourceBytes), destination(4, 4, 4, 1);
        std::fill(destination.data.begin(), destination.data.end(), uint8_t(0x5A));
        const std::vector<uint8_t> before = destination.data;
        CProofingIF filter;
        Set(filter, c.mode, c.withSettings ? &m_proof : nullptr);
        const VRect area{0, 0, 4, 4};
        EXPECT_EQ(filter.FilterTile(&source.rect, &destination.rect, &area, &area), c.result) << c.what;
        EXPECT_EQ(destination.data, before) << c.what;
    }
}

// Many tiles and eight bands at once convert through one transform, prepared once, and
// give what one conversion of the same pixels with freshly made arguments gives.
TEST_F(ProofingFilterTest, TilesShareOnePreparedConversionAndMatchADirectOne)
{
    constexpr int32_t kSide = 64;
    const Image source = Source(kSide, kSide);
    Image proofed(kSide, kSide, 4, 1);
    std::fill(proofed.data.begin(), proofed.data.end(), uint8_t(0x77));
    CProofingIF filter;
    Set(filter, 0, &m_proof);
    for (int32_t top = 0; top < kSide; top += 16)
        for (int32_t left = 0; left < kSide; left += 16) {
            const VRect tile{top, left, top + 16, left + 16};
            ASSERT_EQ(filter.FilterTile(&source.rect, &proofed.rect, &tile, &tile), 0);
        }
    const int made = g_transformsMade;
    EXPECT_GT(made, 0);
    EXPECT_EQ(filter.GetPreparations(), 1);

    // Bands of one area at once: the same conversion, no new transform, and the
    // conversions themselves at the same time (seen two in flight within two seconds).
    Image banded(kSide, kSide, 4, 1);
    g_inFlight = 0, g_mostInFlight = 0;
    g_waitUntil = std::chrono::steady_clock::now() + std::chrono::seconds(2);
    CMMLibrary::Calls().m_convertColors = &WaitingConversion;
    std::vector<std::thread> bands;
    for (int32_t b = 0; b < 8; ++b)
        bands.emplace_back([&, b] {
            const VRect band{b * 8, 0, b * 8 + 8, kSide};
            EXPECT_EQ(filter.FilterTile(&source.rect, &banded.rect, &band, &band), 0);
        });
    for (std::thread& t : bands)
        t.join();
    CMMLibrary::Calls().m_convertColors = m_saved.m_convertColors;
    EXPECT_GE(g_mostInFlight.load(), 2) << "bands convert at once";
    EXPECT_EQ(g_transformsMade, made);
    EXPECT_EQ(filter.GetPreparations(), 1);

    // The same pixels converted at once with arguments made on the spot.
    Image direct(kSide, kSide, 4, 1);
    for (int32_t y = 0; y < kSide; ++y)
        for (int32_t x = 0; x < kSide; ++x)
            for (int32_t k = 0; k < 3; ++k)
                direct.data[(size_t(y) * kSide + x) * 4 + k] = source.data[(size_t(y) * kSide + x) * 3 + k];
    direct.rect.Kind = 2;
    uint8_t gamut[4] = {255, 255, 255, 0};
    m_proof.GetGamutColor(gamut);
    NString proofName;
    m_proof.GetName(proofName);
    ColorConversionArgs args(0, 3);
    args.m_sourceProfile = "Generic sRGB Profile";
    args.m_destinationProfile = "Generic Lab Profile";
    args.m_intent = static_cast<int16_t>(m_proof.GetRenderingIntent());
    args.m_blackPoint = m_proof.GetBlackPointCompensation();
    args.m_proofProfile = proofName.GetStdString().c_str();
    args.m_paperWhite = m_proof.GetWhitePaper();
    args.m_blackInk = m_proof.GetBlackInk();
    args.m_proofActive = m_proof.GetActive();
    args.m_gamutWarning = static_cast<int8_t>(m_proof.GetShowGamut());
    args.m_gamutColor = gamut;
    ASSERT_TRUE(StConvertPixels(&direct.rect, args));
    for (size_t p = 0; p < size_t(kSide) * kSide; ++p) {
        for (int k = 0; k < 3; ++k) {
            ASSERT_EQ(proofed.data[p * 4 + k], direct.data[p * 4 + k]) << "pixel " << p << " plane " << k;
            ASSERT_EQ(banded.data[p * 4 + k], direct.data[p * 4 + k]) << "pixel " << p << " plane " << k;
        }
        ASSERT_EQ(proofed.data[p * 4 + 3], 0x77) << "the fourth plane is not the filter's";
    }

    // New settings are taken at the next tile.
    m_proof.SetRenderingIntent(1);
    const VRect one{0, 0, 1, 1};
    ASSERT_EQ(filter.FilterTile(&source.rect, &proofed.rect, &one, &one), 0);
    EXPECT_EQ(filter.GetPreparations(), 2);
}

} // namespace
