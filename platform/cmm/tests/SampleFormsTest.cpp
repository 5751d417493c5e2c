// The exact integer forms of the 16-bit sample conversions: found only where they give
// the float formula's value for every sample, and the same values through every way.
#include "platform/cmm/SampleForms.h"

#include <gtest/gtest.h>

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

using Way = std::function<void(const IntegerLanes&, const uint16_t*, uint16_t*, size_t)>;

struct NamedWay
{
    std::string name;
    Way way;
};

// The ways this processor can run: the plain one always.
std::vector<NamedWay> Ways()
{
    std::vector<NamedWay> ways = {{"plain", jovcmm::ApplyIntegerPlain}};
#if defined(__x86_64__)
    __builtin_cpu_init();
    if (__builtin_cpu_supports("avx2"))
        ways.push_back({"avx2", jovcmm::ApplyIntegerAvx2});
    if (__builtin_cpu_supports("avx512f") && __builtin_cpu_supports("avx512bw"))
        ways.push_back({"avx512", jovcmm::ApplyIntegerAvx512});
#endif
    return ways;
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
        for (const NamedWay& way : Ways()) {
            SCOPED_TRACE(way.name);
            std::fill(out.begin(), out.end(), uint16_t(0xABCD));
            way.way(lanes, every.data(), out.data(), every.size());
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
        for (const NamedWay& way : Ways())
            for (const size_t pixels : pixelRuns) {
                SCOPED_TRACE(testing::Message() << way.name << ", " << pixels << " pixels");
                const size_t n = pixels * channels;
                std::vector<uint16_t> out(n + 1, 0xABCD);
                way.way(lanes, in.data(), out.data(), n);
                std::vector<uint16_t> inPlace(in.begin(), in.begin() + std::ptrdiff_t(n));
                way.way(lanes, inPlace.data(), inPlace.data(), n);
                for (size_t i = 0; i < n; ++i) {
                    const uint16_t expected = jovcmm::FormulaSample(formulas[i % channels], in[i]);
                    ASSERT_EQ(expected, out[i]) << "sample " << i;
                    ASSERT_EQ(expected, inPlace[i]) << "sample " << i << " in place";
                }
                EXPECT_EQ(0xABCD, out[n]) << "written past the run";
            }
    }
}

} // namespace
