// The exact integer forms of the 16-bit sample conversions: found only where they give
// the float formula's value for every sample, and the same values through every way.
#include "platform/cmm/SampleForms.h"

#include "platform/base/tests/ComparedPaths.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <functional>
#include <string>
#include <vector>

namespace {

using jovcmm::Encoding;
using jovcmm::IntegerForm;
using jovcmm::IntegerLanes;
using jovcmm::SampleFormula;

// The integer forms' paths this process runs, named in the test's output.
std::vector<tvrk::base::CpuPathOf<jovcmm::IntegerFn>> IntegerPaths()
{
    const auto paths = jovcmm::IntegerPaths();
    tvrk::base::NoteComparedPaths("integer forms", paths);
    return paths;
}

SampleFormula Formula(Encoding in, Encoding out, int channel, bool hostStored)
{
    SampleFormula f;
    EXPECT_TRUE(jovcmm::FormulaOf(in, out, channel, hostStored, f));
    return f;
}

std::vector<uint16_t> FormulaValues(const SampleFormula& f)
{
    std::vector<uint16_t> values(65536);
    for (uint32_t v = 0; v < 65536; ++v)
        values[v] = jovcmm::FormulaSample(f, static_cast<uint16_t>(v));
    return values;
}

// The channel formulas of the host's own pairs and their reverses: the host's forms from
// the library's 16-bit forms have an integer form, every way giving the formula's value
// for every sample; the way back doubles (or near) each step, which no such form gives.
TEST(IntegerForms, HostPairsGiveTheFormulaForEverySampleInEveryWay)
{
    struct Case
    {
        const char* name;
        Encoding in, out;
        int channel;
        bool hostStored, found;
    };
    const Case cases[] = {
        {"RGB 9 -> 39", Encoding::Unit16, Encoding::Host16, 0, true, true},
        {"CMYK 12 -> 40, stored", Encoding::Unit16, Encoding::HostInk16, 0, true, true},
        {"CMYK 12 -> 40, ink", Encoding::Unit16, Encoding::HostInk16, 0, false, true},
        {"Lab 27 -> 41, lightness", Encoding::Lab16, Encoding::LabHost16, 0, true, true},
        {"Lab 27 -> 41, a and b", Encoding::Lab16, Encoding::LabHost16, 1, true, true},
        {"Lab 29 -> 41, lightness", Encoding::LabHost16, Encoding::LabHost16, 0, true, true},
        {"Lab 29 -> 41, a and b (held at 32768)", Encoding::LabHost16, Encoding::LabHost16, 1, true, true},
        {"RGB 9 -> 9", Encoding::Unit16, Encoding::Unit16, 0, true, true},
        {"RGB 39 -> 9", Encoding::Host16, Encoding::Unit16, 0, true, false},
        {"CMYK 40 -> 12, stored", Encoding::HostInk16, Encoding::Unit16, 0, true, false},
        {"Lab 41 -> 27, lightness", Encoding::LabHost16, Encoding::Lab16, 0, true, false},
        {"Lab 41 -> 27, a and b", Encoding::LabHost16, Encoding::Lab16, 1, true, false},
    };
    const auto paths = IntegerPaths();
    std::vector<uint16_t> every(65536), out(65536);
    for (uint32_t v = 0; v < 65536; ++v)
        every[v] = static_cast<uint16_t>(v);
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const SampleFormula f = Formula(c.in, c.out, c.channel, c.hostStored);
        IntegerForm form;
        ASSERT_EQ(c.found, jovcmm::FindIntegerForm(f, form));
        if (!c.found)
            continue;
        const std::vector<uint16_t> expected = FormulaValues(f);
        IntegerLanes lanes;
        ASSERT_TRUE(jovcmm::MakeIntegerLanes(&form, 1, lanes));
        for (const auto& way : paths) {
            SCOPED_TRACE(way.Name());
            std::fill(out.begin(), out.end(), uint16_t(0xABCD));
            way.run(lanes, every.data(), out.data(), every.size());
            for (uint32_t v = 0; v < 65536; ++v)
                ASSERT_EQ(expected[v], out[v]) << "sample " << v;
        }
    }
}

// Tables no integer form gives are refused, however near they come: the host's own form
// with one value moved a step, a curve, a doubling slope, a value above the top, a saw,
// a long run held at 0. An inverted input (read backwards) still has its form.
TEST(IntegerForms, OnlyTablesAFormGivesEveryValueOfHaveOne)
{
    const std::vector<uint16_t> host =
        FormulaValues(Formula(Encoding::Unit16, Encoding::Host16, 0, true)); // 9 -> 39
    auto moved = [&](uint32_t at, int by) {
        std::vector<uint16_t> t = host;
        t[at] = static_cast<uint16_t>(t[at] + by);
        return t;
    };
    auto made = [](const std::function<double(double)>& of) {
        std::vector<uint16_t> t(65536);
        for (uint32_t v = 0; v < 65536; ++v)
            t[v] = static_cast<uint16_t>(std::floor(of(double(v)) + 0.5));
        return t;
    };
    SampleFormula invertedIn = Formula(Encoding::Unit16, Encoding::Host16, 0, true);
    invertedIn.inInvert = true;
    struct Case
    {
        const char* name;
        std::vector<uint16_t> table;
        uint32_t hi;
        bool found;
    };
    const Case cases[] = {
        {"the host's form", host, 32768, true},
        {"one step up at 1000", moved(1000, 1), 32768, false},
        {"one step down at 1001", moved(1001, -1), 32768, false},
        {"the first sample a step up", moved(0, 1), 32768, false},
        {"the last sample a step down", moved(65535, -1), 32768, false},
        {"a step up where the float division already rounds up", moved(65408, 1), 32768, false},
        {"a curve", made([](double v) { return 32768.0 * std::pow(v / 65535.0, 2.2); }), 32768, false},
        {"twice each step, held", made([](double v) { return std::min(2.0 * v, 65535.0); }), 65535, false},
        {"a value above the top", made([](double v) { return v / 2 + 1; }), 32768, false},
        {"a saw", made([](double v) { return std::fmod(v, 4096.0) * 8; }), 32768, false},
        {"held at 0 for the first thousand", made([](double v) { return std::max(0.0, v - 1000.0) / 2; }),
         32768, false},
        {"an inverted input", FormulaValues(invertedIn), 32768, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        IntegerForm form;
        ASSERT_EQ(c.found, jovcmm::FindIntegerForm(c.table.data(), c.hi, false, form));
        if (!c.found)
            continue;
        for (uint32_t v = 0; v < 65536; ++v)
            ASSERT_EQ(c.table[v], jovcmm::IntegerSample(form, static_cast<uint16_t>(v))) << v;
    }
}

// Whole pixels with the channels' own forms side by side (Lab's lightness and its a and
// b, CMYK inverted into the stored form), each sample holding another value: every way
// gives each channel's formula, over runs that end inside a block and in place.
TEST(IntegerForms, LanesGiveEachChannelsFormulaOverAnyRun)
{
    struct Case
    {
        const char* name;
        Encoding in, out;
        int channels;
        bool hostStored;
    };
    const Case cases[] = {
        {"RGB 9 -> 39", Encoding::Unit16, Encoding::Host16, 3, true},
        {"Lab 27 -> 41", Encoding::Lab16, Encoding::LabHost16, 3, true},
        {"CMYK 12 -> 40", Encoding::Unit16, Encoding::HostInk16, 4, true},
        {"Lab 29 -> 41", Encoding::LabHost16, Encoding::LabHost16, 3, true},
    };
    const size_t pixelRuns[] = {0, 1, 5, 15, 16, 17, 31, 32, 33, 97, 512, 65536};
    const auto paths = IntegerPaths();
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        SampleFormula formulas[4];
        IntegerForm forms[4];
        for (int k = 0; k < c.channels; ++k) {
            formulas[k] = Formula(c.in, c.out, k, c.hostStored);
            ASSERT_TRUE(jovcmm::FindIntegerForm(formulas[k], forms[k]));
        }
        IntegerLanes lanes;
        ASSERT_TRUE(jovcmm::MakeIntegerLanes(forms, c.channels, lanes));
        const auto channels = size_t(c.channels);
        std::vector<uint16_t> in(65536 * channels);
        for (size_t i = 0; i < in.size(); ++i)
            in[i] = static_cast<uint16_t>(i * 7919 + i / channels);
        for (const auto& way : paths)
            for (const size_t pixels : pixelRuns) {
                SCOPED_TRACE(testing::Message() << way.Name() << ", " << pixels << " pixels");
                const size_t n = pixels * channels;
                std::vector<uint16_t> out(n + 1, 0xABCD);
                way.run(lanes, in.data(), out.data(), n);
                std::vector<uint16_t> inPlace(in.begin(), in.begin() + std::ptrdiff_t(n));
                way.run(lanes, inPlace.data(), inPlace.data(), n);
                for (size_t i = 0; i < n; ++i) {
                    const uint16_t expected = jovcmm::FormulaSample(formulas[i % channels], in[i]);
                    ASSERT_EQ(expected, out[i]) << "sample " << i;
                    ASSERT_EQ(expected, inPlace[i]) << "sample " << i << " in place";
                }
                EXPECT_EQ(0xABCD, out[n]) << "written past the run";
            }
    }
}

// Runs of every length that matters to the vector forms: empty, one sample, a block and
// one either side, 65,536 and more; each also in place.
constexpr size_t kRuns[] = {0, 1, 7, 8, 9, 15, 16, 17, 47, 48, 49, 63, 64, 65, 97, 512, 65536, 65536 + 61};

// Every listed path of a kernel against its scalar path (the first) over the same input,
// between two buffers and in place; nothing past the run is written.
template <typename Run, typename Call>
void ExpectEveryPathGivesTheScalarValues(const std::vector<tvrk::base::CpuPathOf<Run>>& paths,
                                         const std::vector<uint16_t>& in, size_t step, Call call)
{
    ASSERT_EQ(paths.front().path, tvrk::base::CpuPath::Scalar);
    for (const size_t run : kRuns) {
        const size_t n = run * step;
        if (n > in.size())
            continue;
        std::vector<uint16_t> expected(n + 1, 0xABCD);
        call(paths.front().run, in.data(), expected.data(), n);
        for (const auto& path : paths) {
            SCOPED_TRACE(testing::Message() << path.Name() << ", " << n << " samples");
            std::vector<uint16_t> out(n + 1, 0xABCD);
            call(path.run, in.data(), out.data(), n);
            std::vector<uint16_t> inPlace(in.begin(), in.begin() + std::ptrdiff_t(n));
            call(path.run, inPlace.data(), inPlace.data(), n);
            ASSERT_EQ(out, expected);
            ASSERT_TRUE(std::equal(inPlace.begin(), inPlace.end(), expected.begin())) << "in place";
        }
    }
}

std::vector<uint16_t> EverySampleTwice()
{
    std::vector<uint16_t> in(2 * 65536);
    for (size_t i = 0; i < in.size(); ++i)
        in[i] = static_cast<uint16_t>(i < 65536 ? i : i * 7919 + 13);
    return in;
}

// One formula for every channel, by each path: the scalar path's values, which are the
// formula's; pairs with a power-of-two scale (the host's forms) and without (the way back),
// inverted inputs and outputs.
TEST(FormulaPaths, EveryPathGivesTheScalarValues)
{
    struct Case
    {
        const char* name;
        Encoding in, out;
        int channel;
        bool hostStored;
    };
    const Case cases[] = {
        {"RGB 9 -> 39", Encoding::Unit16, Encoding::Host16, 0, true},
        {"RGB 39 -> 9", Encoding::Host16, Encoding::Unit16, 0, true},
        {"CMYK 12 -> 40, stored", Encoding::Unit16, Encoding::HostInk16, 0, true},
        {"CMYK 40 -> 12, stored", Encoding::HostInk16, Encoding::Unit16, 0, true},
        {"Lab 41 -> 27, lightness", Encoding::LabHost16, Encoding::Lab16, 0, true},
        {"Lab 41 -> 27, a and b", Encoding::LabHost16, Encoding::Lab16, 1, true},
    };
    const auto paths = jovcmm::FormulaPaths();
    tvrk::base::NoteComparedPaths("sample formulas", paths);
    const std::vector<uint16_t> in = EverySampleTwice();
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const SampleFormula f = Formula(c.in, c.out, c.channel, c.hostStored);
        const std::vector<uint16_t> values = FormulaValues(f);
        std::vector<uint16_t> scalar(65536);
        jovcmm::ApplyFormulaPlain(f, in.data(), scalar.data(), 65536);
        ASSERT_EQ(scalar, values);
        ExpectEveryPathGivesTheScalarValues(paths, in, 1,
                                            [&](jovcmm::FormulaFn run, const uint16_t* src, uint16_t* dst,
                                                size_t n) { run(f, src, dst, n); });
    }
}

// The channels' own formulas side by side (the pairs whose channels differ and have no
// integer form), by each path: the scalar path's values, each channel's formula.
TEST(LanePaths, EveryPathGivesTheScalarValues)
{
    struct Case
    {
        const char* name;
        Encoding in, out;
        int channels;
        bool hostStored;
    };
    const Case cases[] = {
        {"Lab 41 -> 27", Encoding::LabHost16, Encoding::Lab16, 3, true},
        {"Lab 27 -> 41", Encoding::Lab16, Encoding::LabHost16, 3, true},
        {"one channel, 39 -> 9", Encoding::Host16, Encoding::Unit16, 1, true},
        {"two channels of Lab 41 -> 27", Encoding::LabHost16, Encoding::Lab16, 2, true},
        {"CMYK 40 -> 12", Encoding::HostInk16, Encoding::Unit16, 4, true},
    };
    const auto paths = jovcmm::LanesPaths();
    tvrk::base::NoteComparedPaths("lane formulas", paths);
    const std::vector<uint16_t> in = EverySampleTwice();
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        SampleFormula formulas[4];
        for (int k = 0; k < c.channels; ++k)
            formulas[k] = Formula(c.in, c.out, k, c.hostStored);
        jovcmm::LaneFormulas lanes;
        ASSERT_TRUE(jovcmm::MakeLaneFormulas(formulas, c.channels, lanes));
        const auto channels = size_t(c.channels);
        std::vector<uint16_t> scalar(in.size());
        jovcmm::ApplyLanesPlain(lanes, in.data(), scalar.data(), in.size());
        for (size_t i = 0; i < in.size(); ++i)
            ASSERT_EQ(scalar[i], jovcmm::FormulaSample(formulas[i % channels], in[i])) << "sample " << i;
        ExpectEveryPathGivesTheScalarValues(paths, in, channels,
                                            [&](jovcmm::LanesFn run, const uint16_t* src, uint16_t* dst,
                                                size_t n) { run(lanes, src, dst, n); });
    }
    // Five channels do not repeat within a block.
    jovcmm::LaneFormulas lanes;
    SampleFormula five[5];
    EXPECT_FALSE(jovcmm::MakeLaneFormulas(five, 5, lanes));
}

// The one-table map of 8-bit samples by each path: every byte through the table, runs
// ending inside a vector, in place.
TEST(BytePaths, EveryPathGivesTheTablesBytes)
{
    alignas(64) uint8_t table[256];
    for (int v = 0; v < 256; ++v)
        table[v] = static_cast<uint8_t>(255 - (v * 37) % 256);
    const auto paths = jovcmm::BytePaths();
    tvrk::base::NoteComparedPaths("byte tables", paths);
    std::vector<uint8_t> in(4096 + 37);
    for (size_t i = 0; i < in.size(); ++i)
        in[i] = static_cast<uint8_t>(i * 131 + i / 256);
    for (const size_t n : {size_t(0), size_t(1), size_t(63), size_t(64), size_t(65), size_t(256), in.size()})
        for (const auto& path : paths) {
            SCOPED_TRACE(testing::Message() << path.Name() << ", " << n << " samples");
            std::vector<uint8_t> out(n + 1, 0xA5);
            path.run(table, in.data(), out.data(), n);
            std::vector<uint8_t> inPlace(in.begin(), in.begin() + std::ptrdiff_t(n));
            path.run(table, inPlace.data(), inPlace.data(), n);
            for (size_t i = 0; i < n; ++i) {
                ASSERT_EQ(out[i], table[in[i]]) << "sample " << i;
                ASSERT_EQ(inPlace[i], table[in[i]]) << "sample " << i << " in place";
            }
            EXPECT_EQ(out[n], 0xA5) << "written past the run";
        }
}

} // namespace
