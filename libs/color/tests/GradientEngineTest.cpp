// The conversion of a ramp through an ink scheme's colour engine: refusals and engine
// failures against a recording stand-in table (which also counts opens and closes), the
// buffers both versions hand over and take back, and one run of each version against
// the real libraries.
#include <gtest/gtest.h>

#include <cstring>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "libs/color/ColorEngineCalls.h"
#include "libs/color/ColorErrors.h"
#include "libs/color/NGradient.h"
#include "libs/color/NInkScheme.h"
#include "libs/color/tests/ColorTestSupport.h"

using colortest::CMMBalanced;
using colortest::Parse;
using colortest::Text;

namespace {

// What the recording engine answers and what it saw.
struct Recorder
{
    // The defaults describe an engine that succeeds, so a test sets just the fields it is about.
    int16_t channels = 6;
    bool refuseInit = false;
    bool refuseCreate = false;
    int inBits = 8;
    int inChannels = 3;
    int outBits = 8;
    int outChannels = 4;
    int status = 0;

    // Raised by the opening, query and conversion functions of the table, but not by the two
    // closing ones. A value above 0 therefore means the conversion got as far as asking the engine
    // for something.
    int calls = 0;
    int engineOpens = 0;
    int engineCloses = 0;
    int transformOpens = 0;
    int transformCloses = 0;
    // Copies of the texts, since the pointers handed to the table need not outlive the call.
    std::string base, extra, configuration, variables;
    std::vector<uint16_t> words; // the input words of version 1, or of version 2 at 16 bits
    std::vector<uint8_t> bytes;  // the input bytes of version 2 at 8 bits
    int width = 0;
    int height = 0;
};

// The table's functions capture nothing, so they reach the current test's recorder through this
// pointer. It is set in SetUp and is null outside a test.
Recorder* g_recorder = nullptr;
// Only its address is used, as a handle that is not null; the recording functions never look
// behind it.
int g_handle = 0;

// Output value k of a call: k + 1, so that every value differs and none is 0.
template <typename T> void FillOutput(T* out, size_t count)
{
    // The numbering runs on from one stop to the next: with two stops of 6 channels, the second
    // stop starts at 7. A mixed-up stop or channel therefore shows in the result.
    for (size_t k = 0; k < count; ++k)
        out[k] = static_cast<T>(k + 1);
}

// Entries are matched by position, so their order must follow the members of ColorEngineCalls. The
// first six serve version 1, from initialiser to close; the other seven serve version 2.
const ColorEngineCalls kRecording = {
    []() -> jovChromux { return nullptr; },
    [](const char* base, const char* extra) -> jovChromux {
        Recorder& r = *g_recorder;
        // Counted before the refusal below, so a failed opening still shows that the engine was
        // reached.
        ++r.calls;
        r.base = base;
        r.extra = extra;
        if (r.refuseInit)
            return nullptr;
        // Raised only once a handle is really given out: a refused opening must not be matched by
        // a close.
        ++r.engineOpens;
        return reinterpret_cast<jovChromux>(&g_handle);
    },
    [](jovChromux, int) -> int { return ++g_recorder->calls, 0; },
    [](jovChromux) -> int16_t { return ++g_recorder->calls, g_recorder->channels; },
    [](jovChromux, const uint16_t* input, uint16_t* output, int32_t count) -> int {
        Recorder& r = *g_recorder;
        ++r.calls;
        // The input has three words per stop whatever number of channels the engine answers; only
        // the output below is sized by the channels.
        r.words.assign(input, input + static_cast<size_t>(count) * 3);
        // The input is already recorded here, but the output stays unwritten, as with an engine
        // that fails.
        if (r.status != 0)
            return r.status;
        FillOutput(output, static_cast<size_t>(count) * static_cast<size_t>(r.channels));
        return 0;
    },
    [](jovChromux) { ++g_recorder->engineCloses; },
    [](const char* configuration, const char* variables) -> cmxTransform {
        Recorder& r = *g_recorder;
        ++r.calls;
        r.configuration = configuration;
        r.variables = variables;
        if (r.refuseCreate)
            return nullptr;
        ++r.transformOpens;
        return reinterpret_cast<cmxTransform>(&g_handle);
    },
    [](cmxTransform) -> int { return ++g_recorder->calls, g_recorder->inBits; },
    [](cmxTransform) -> int { return ++g_recorder->calls, g_recorder->inChannels; },
    [](cmxTransform) -> int { return ++g_recorder->calls, g_recorder->outBits; },
    [](cmxTransform) -> int { return ++g_recorder->calls, g_recorder->outChannels; },
    [](cmxTransform, const void* input, void* output, int32_t width, int32_t height, int32_t,
       int32_t) -> int {
        Recorder& r = *g_recorder;
        ++r.calls;
        r.width = width;
        r.height = height;
        // Reads what an engine of its input channels and depth would read.
        const size_t in = static_cast<size_t>(width) * static_cast<size_t>(r.inChannels);
        if (r.inBits == 16)
            r.words.assign(static_cast<const uint16_t*>(input), static_cast<const uint16_t*>(input) + in);
        else
            r.bytes.assign(static_cast<const uint8_t*>(input), static_cast<const uint8_t*>(input) + in);
        if (r.status != 0)
            return r.status;
        // Writes as many values as the transform claims to have, so an output buffer sized from
        // anything but outChannels and outBits would be overrun or partly unfilled.
        const size_t out = static_cast<size_t>(width) * static_cast<size_t>(r.outChannels);
        if (r.outBits == 16)
            FillOutput(static_cast<uint16_t*>(output), out);
        else
            FillOutput(static_cast<uint8_t*>(output), out);
        return 0;
    },
    [](cmxTransform* transform) {
        // This close takes the address of the handle and clears the caller's copy, unlike the
        // version 1 close, which takes the handle itself.
        ++g_recorder->transformCloses;
        *transform = nullptr;
    }};

// Runs each test with the recording table in place of the real engine, and checks at the end that
// opens and closes match, on top of the balance check of the base fixture.
class GradientEngine : public CMMBalanced
{
protected:
    void SetUp() override
    {
        CMMBalanced::SetUp();
        // The recorder is set before the table is installed, so no table function can meet a null
        // pointer.
        g_recorder = &m_recorder;
        ColorEngineCalls::Install(&kRecording);
    }
    void TearDown() override
    {
        // Reverse order of SetUp: the table goes first, then the pointer its functions use.
        // Installing null brings the real libraries back.
        ColorEngineCalls::Install(nullptr);
        g_recorder = nullptr;
        // Sees just the counts since the last reset of the recorder, so a test that resets it in a
        // loop has to compare them itself for the earlier passes.
        EXPECT_EQ(m_recorder.engineOpens, m_recorder.engineCloses);
        EXPECT_EQ(m_recorder.transformOpens, m_recorder.transformCloses);
        CMMBalanced::TearDown();
    }
    Recorder m_recorder;
};

// A scheme document with the engine element's attributes and as many inks; read from a
// file written at file when one is given (the scheme then knows its path).
NInkScheme Scheme(const std::string& chromux, int inks = 4, const std::string& file = std::string())
{
    // The attributes are pasted in as they are, so one left out of the text is truly absent from
    // the element. Ink IDs count from 1, positions from 0.
    std::string xml = "<PrintScheme><Chromux " + chromux + "/><InkSet>";
    for (int i = 0; i < inks; ++i)
        xml += "<Ink ID=\"" + std::to_string(i + 1) + "\" ChromuxPosition=\"" + std::to_string(i) + "\"/>";
    xml += "</InkSet></PrintScheme>";
    if (file.empty())
        return NInkScheme(Parse(xml), nullptr, 0);
    std::filesystem::create_directories(std::filesystem::path(file).parent_path());
    // The unnamed stream is destroyed at the end of this statement, which flushes and closes the
    // file before the scheme reads it on the next line.
    std::ofstream(file) << xml;
    return NInkScheme(NPath(file.c_str()), 0);
}

// A ramp of two stops, the colour at level 0 and white at the top. The three components differ, so
// swapped channels would show in the recorded input.
NGradient RedRamp()
{
    const double red[3] = {1, 0.25, 0};
    NGradient g(256, NColor(kSpaceRGB, 3, red), false, nullptr);
    return g;
}

// There is no Version attribute here: a scheme without one is taken as version 1, whereas an
// explicit 0 is refused.
const char* const kVersion1 = "BaseConfig=\"HUE_PARAM_CMYK\" ExtraParams=\"MAXINK=300;\"";
const char* const kVersion2 = "Version=\"2\" Configuration=\"engine.cfg\" Variables=\"vars.cfg\"";

} // namespace

// Every refusal comes before any engine call and leaves the gradient as it was; every
// engine failure closes what was opened and leaves it too.
TEST_F(GradientEngine, RefusalsAndFailures)
{
    struct Row
    {
        const char* what;
        const char* chromux; // null: no scheme
        int inks;
        void (*setup)(Recorder&);
        int want;
        bool engineCalled;
    };
    auto none = [](Recorder&) {};
    // Each row breaks one thing, and the wanted code shows which check met it. With 32 inks the
    // missing ExtraParams is reported, so 32 passes the ink limit and 33 does not. Too many engine
    // channels share the code for too many inks, while 0 channels count as no engine. The statuses
    // 7 and -1 come back unchanged.
    const Row rows[] = {
        {"no scheme", nullptr, 4, none, kColorErrNoInkScheme, false},
        {"33 inks", kVersion1, 33, none, kColorErrTooManyInks, false},
        {"32 inks", "BaseConfig=\"x\"", 32, none, kColorErrNoExtraParams, false},
        {"version 3", "Version=\"3\" Configuration=\"a\" Variables=\"b\"", 4, none, kColorErrEngineVersion,
         false},
        {"version 0", "Version=\"0\" BaseConfig=\"a\" ExtraParams=\"b\"", 4, none, kColorErrEngineVersion,
         false},
        {"no BaseConfig", "ExtraParams=\"b\"", 4, none, kColorErrNoBaseConfig, false},
        {"no ExtraParams", "BaseConfig=\"a\"", 4, none, kColorErrNoExtraParams, false},
        {"no Configuration", "Version=\"2\" Variables=\"b\"", 4, none, kColorErrNoConfiguration, false},
        {"no Variables", "Version=\"2\" Configuration=\"a\"", 4, none, kColorErrNoVariables, false},
        {"engine not made", kVersion1, 4, [](Recorder& r) { r.refuseInit = true; }, kColorErrEngineNotCreated,
         true},
        {"17 engine channels", kVersion1, 4, [](Recorder& r) { r.channels = 17; }, kColorErrTooManyInks,
         true},
        {"0 engine channels", kVersion1, 4, [](Recorder& r) { r.channels = 0; }, kColorErrEngineNotCreated,
         true},
        {"engine status", kVersion1, 4, [](Recorder& r) { r.status = 7; }, 7, true},
        {"transform not made", kVersion2, 4, [](Recorder& r) { r.refuseCreate = true; },
         kColorErrEngineNotCreated, true},
        {"12-bit output", kVersion2, 4, [](Recorder& r) { r.outBits = 12; }, kColorErrEngineNotCreated, true},
        {"17 output channels", kVersion2, 4, [](Recorder& r) { r.outChannels = 17; }, kColorErrTooManyInks,
         true},
        {"0 output channels", kVersion2, 4, [](Recorder& r) { r.outChannels = 0; }, kColorErrEngineNotCreated,
         true},
        {"transform status", kVersion2, 4, [](Recorder& r) { r.status = -1; }, -1, true},
    };
    for (const Row& row : rows) {
        // Assigning keeps the object's address, so g_recorder stays valid while counts and answers
        // start afresh for the row.
        m_recorder = Recorder();
        row.setup(m_recorder);
        NGradient g = RedRamp();
        const std::string before = Text(g.GetXML());
        int result = 0;
        if (row.chromux == nullptr) {
            result = g.ConvertWithColorEngine(nullptr);
        } else {
            const NInkScheme scheme = Scheme(row.chromux, row.inks);
            result = g.ConvertWithColorEngine(&scheme);
        }
        EXPECT_EQ(result, row.want) << row.what;
        EXPECT_EQ(m_recorder.calls > 0, row.engineCalled) << row.what;
        // Compared for each row, because the next reset wipes these counts before TearDown could
        // see them.
        EXPECT_EQ(m_recorder.engineOpens, m_recorder.engineCloses) << row.what;
        EXPECT_EQ(m_recorder.transformOpens, m_recorder.transformCloses) << row.what;
        EXPECT_EQ(Text(g.GetXML()), before) << row.what;
    }
}

// Version 1: the texts reach the initialiser, the stops go in as words and the engine's
// channels come back as they are.
TEST_F(GradientEngine, Version1TakesTheEngineChannelsUninverted)
{
    // Six channels against the scheme's four inks: the stops must follow the engine's answer and
    // not the ink count.
    m_recorder.channels = 6;
    const NInkScheme scheme = Scheme(kVersion1);
    NGradient g = RedRamp();
    ASSERT_EQ(g.ConvertWithColorEngine(&scheme), 0);
    EXPECT_EQ(m_recorder.base, "HUE_PARAM_CMYK");
    EXPECT_EQ(m_recorder.extra, "MAXINK=300;");
    EXPECT_EQ(m_recorder.engineOpens, 1);
    // Words are the components scaled to 65535 and rounded: 0.25 gives 16383.75, so 16384. The
    // last three belong to the white top stop.
    EXPECT_EQ(m_recorder.words, (std::vector<uint16_t>{65535, 16384, 0, 65535, 65535, 65535}));
    EXPECT_EQ(g.GetSpace(), kSpaceMultichannel);
    // The gradient itself reports 0 components in this space, so the channel count has to be read
    // from the stops.
    EXPECT_EQ(g.GetComponentCount(), 0);
    EXPECT_EQ(g.GetProfileHandle(false), nullptr);
    ASSERT_EQ(g.GetStops().size(), 2u);
    for (size_t s = 0; s < 2; ++s) {
        std::vector<uint16_t> words(6);
        ASSERT_EQ(g.GetStops()[s].GetCount(), 6u);
        g.GetStops()[s].GetWords(6, words.data());
        for (size_t k = 0; k < 6; ++k)
            EXPECT_EQ(words[k], s * 6 + k + 1) << "stop " << s << " channel " << k;
    }
}

// Version 2: one row of width = stops, the input at the output depth, every output
// value stored as its complement.
TEST_F(GradientEngine, Version2StoresComplementsAtBothDepths)
{
    // Input and output depth change together here; the test after this one sets them apart.
    for (int bits : {8, 16}) {
        m_recorder = Recorder();
        m_recorder.inBits = bits;
        m_recorder.outBits = bits;
        m_recorder.outChannels = 5;
        const NInkScheme scheme = Scheme(kVersion2);
        NGradient g = RedRamp();
        ASSERT_EQ(g.ConvertWithColorEngine(&scheme), 0) << bits;
        EXPECT_EQ(m_recorder.width, 2) << bits;
        EXPECT_EQ(m_recorder.height, 1) << bits;
        // At 8 bits the component 0.25 gives 63.75, rounded to 64; at 16 bits the words equal
        // those of version 1.
        if (bits == 8)
            EXPECT_EQ(m_recorder.bytes, (std::vector<uint8_t>{255, 64, 0, 255, 255, 255}));
        else
            EXPECT_EQ(m_recorder.words, (std::vector<uint16_t>{65535, 16384, 0, 65535, 65535, 65535}));
        EXPECT_EQ(g.GetSpace(), kSpaceMultichannel);
        EXPECT_EQ(g.GetComponentCount(), 0);
        const int top = bits == 8 ? 255 : 65535;
        for (size_t s = 0; s < 2; ++s) {
            ASSERT_EQ(g.GetStops()[s].GetCount(), 5u);
            std::vector<uint16_t> words(5);
            std::vector<uint8_t> bytes(5);
            g.GetStops()[s].GetWords(5, words.data());
            g.GetStops()[s].GetBytes(5, bytes.data());
            for (size_t k = 0; k < 5; ++k) {
                // For 8 bits, stop 1, channel 2, the engine wrote 1 * 5 + 2 + 1 = 8, so the stop
                // must hold 255 - 8 = 247; at 16 bits it is 65535 - 8 = 65527.
                const int want = top - static_cast<int>(s * 5 + k + 1);
                EXPECT_EQ(bits == 8 ? bytes[k] : words[k], want) << bits << " stop " << s << " channel " << k;
            }
        }
    }
}

// An engine that reads more channels, at a greater depth, than the ramp holds reads
// zeros after the stops rather than past the buffer.
TEST_F(GradientEngine, Version2InputBufferCoversWhatTheEngineReads)
{
    // The ramp is written at the output depth, 2 stops of 3 bytes, which is 6 bytes. The engine
    // reads 2 stops of 4 words, which is 16 bytes, so the buffer must be sized for the larger of
    // the two.
    m_recorder.inBits = 16;
    m_recorder.inChannels = 4;
    m_recorder.outBits = 8;
    const NInkScheme scheme = Scheme(kVersion2);
    NGradient g = RedRamp();
    ASSERT_EQ(g.ConvertWithColorEngine(&scheme), 0);
    ASSERT_EQ(m_recorder.words.size(), 8u);
    // The stops' six bytes, then zeros.
    std::vector<uint8_t> seen(16);
    // Copying the words back to bytes restores the buffer's own layout, so the expected list holds
    // on either byte order.
    std::memcpy(seen.data(), m_recorder.words.data(), 16);
    EXPECT_EQ(seen, (std::vector<uint8_t>{255, 64, 0, 255, 255, 255, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0}));
}

TEST_F(GradientEngine, Version2NamesResolvedAgainstTheSchemeFolder)
{
    const std::string folder = colortest::TempRoot() + "/schemes";
    struct Row
    {
        bool inFile;
        std::string configuration;
        std::string wantConfiguration;
        std::string wantVariables;
    };
    // A relative name, with or without a subfolder, is joined to the folder of the scheme's file,
    // and an absolute one is kept. A scheme parsed from text has no path, so its names reach the
    // engine untouched.
    const Row rows[] = {{true, "engine.cfg", folder + "/engine.cfg", folder + "/vars.cfg"},
                        {true, "/abs/engine.cfg", "/abs/engine.cfg", folder + "/vars.cfg"},
                        {true, "sub/engine.cfg", folder + "/sub/engine.cfg", folder + "/vars.cfg"},
                        {false, "engine.cfg", "engine.cfg", "vars.cfg"}};
    for (const Row& row : rows) {
        m_recorder = Recorder();
        const NInkScheme scheme =
            Scheme("Version=\"2\" Configuration=\"" + row.configuration + "\" Variables=\"vars.cfg\"", 4,
                   row.inFile ? folder + "/ink.xml" : std::string());
        NGradient g = RedRamp();
        ASSERT_EQ(g.ConvertWithColorEngine(&scheme), 0) << row.configuration;
        EXPECT_EQ(m_recorder.configuration, row.wantConfiguration);
        EXPECT_EQ(m_recorder.variables, row.wantVariables);
    }
    std::filesystem::remove_all(folder);
}

// The real libraries: the separation stand-in answers four channels (65535 = no ink),
// kept as they come; the transform answers ink amounts, stored as complements.
TEST_F(GradientEngine, RealLibraries)
{
    // Takes out the table SetUp installed. The recorder then sees nothing, and its counts stay 0
    // and equal for TearDown.
    ColorEngineCalls::Install(nullptr);
    {
        const NInkScheme scheme = Scheme(kVersion1);
        const double red[3] = {1, 0, 0};
        NGradient g(256, NColor(kSpaceRGB, 3, red), false, nullptr);
        ASSERT_EQ(g.ConvertWithColorEngine(&scheme), 0);
        std::vector<uint16_t> words(4);
        ASSERT_EQ(g.GetStops()[0].GetCount(), 4u);
        g.GetStops()[0].GetWords(4, words.data());
        // In the order cyan, magenta, yellow, black, red needs full magenta and yellow, which are
        // 0 here, and leaves the other two at 65535.
        EXPECT_EQ(words, (std::vector<uint16_t>{65535, 0, 0, 65535}));
        g.GetStops()[1].GetWords(4, words.data());
        EXPECT_EQ(words, (std::vector<uint16_t>{65535, 65535, 65535, 65535}));
    }
    {
        const std::string folder = colortest::TempRoot() + "/engine-scheme";
        std::filesystem::create_directories(folder);
        // Both configuration files must exist before the conversion; the scheme is written beside
        // them below, so its relative names resolve to them. The output profile is a CMYK one,
        // hence the four channels expected.
        std::ofstream(folder + "/engine.cfg") << "version = 1\ninput.space = RGB\ninput.bits = 8\n"
                                                 "output.profile = @EuroscaleCoated\noutput.bits = 8\n";
        std::ofstream(folder + "/vars.cfg") << "# nothing laid over\n";
        const NInkScheme scheme = Scheme(kVersion2, 4, folder + "/scheme.xml");
        const double red[3] = {1, 0, 0};
        NGradient g(256, NColor(kSpaceRGB, 3, red), false, nullptr);
        ASSERT_EQ(g.ConvertWithColorEngine(&scheme), 0);
        // Read as bytes because the configuration asks for 8-bit output. The limits are loose,
        // since the exact amounts depend on the profile.
        std::vector<uint8_t> bytes(4);
        ASSERT_EQ(g.GetStops()[0].GetCount(), 4u);
        g.GetStops()[0].GetBytes(4, bytes.data());
        // Red is mostly magenta and yellow: little left of those channels' paper.
        EXPECT_GT(bytes[0], 200);
        EXPECT_LT(bytes[1], 100);
        EXPECT_LT(bytes[2], 100);
        g.GetStops()[1].GetBytes(4, bytes.data());
        for (uint8_t v : bytes)
            EXPECT_GE(v, 250); // white: (almost) no ink
        std::filesystem::remove_all(folder);
    }
}
