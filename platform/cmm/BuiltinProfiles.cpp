/*
 * Makes a fixed set of ICC profiles in memory with LittleCMS and finds them by index, alias, name
 * or checksum. Get builds a profile on first request and keeps it for the rest of the process;
 * Build picks the maker, writes the texts, saves the profile to bytes and hands those to
 * ProfileData. The CMYK profile is computed from a small ink model, which two sampler functions
 * evaluate at every node of its lookup tables. Everything is keyed by the index constants, so the
 * alias table, the description table and the switch in Build must agree.
 */
#include "platform/cmm/BuiltinProfiles.h"

#include "platform/cmm/TextUtil.h"

#include <lcms2.h>

#include <algorithm>
#include <array>
#include <cmath>
#include <mutex>
#include <stdexcept>

namespace jovcmm {

namespace {

// Indexed by the profile constants: an entry moved here without its partner below would give a
// profile another one's name.
const char* const kAliases[BuiltinProfiles::kCount] = {"@CIELAB", "@XYZ",         "@sRGB",
                                                       "@GRAY",   "@ProPhotoRGB", "@EuroscaleCoated"};
// These texts are written into the profiles and are also what FromName matches, so changing one
// changes both the bytes and the lookup.
const char* const kDescriptions[BuiltinProfiles::kCount] = {
    "Generic Lab Profile",  "Generic XYZ Profile", "sRGB IEC61966-2.1",
    "Generic Gray Profile", "ProPhoto RGB",        "Euroscale Coated v2 (stand-in)"};

// Stores the text under the one locale en-US. Writing the tag makes the profile's own copy, so the
// text object is freed here.
void SetText(cmsHPROFILE h, cmsTagSignature tag, const char* text)
{
    cmsMLU* mlu = cmsMLUalloc(nullptr, 1);
    cmsMLUsetASCII(mlu, "en", "US", text);
    cmsWriteTag(h, tag, mlu);
    cmsMLUfree(mlu);
}

// --- The CMYK stand-in: a density-additive separation model ----------------------
// Each ink adds optical density to the red, green and blue bands of a linear RGB
// (sRGB primaries, D50-adapted); paper reflects slightly less than a perfect white.
// Forward (CMYK -> Lab) evaluates the model; backward (Lab -> CMYK) generates black
// from the neutral density and solves the three chromatic inks exactly.

constexpr double kPaper[3] = {0.94, 0.94, 0.92};
// Densities of full ink in the R, G, B bands: rows cyan, magenta, yellow.
constexpr double kInk[3][3] = {{1.35, 0.50, 0.18}, {0.12, 1.30, 0.62}, {0.03, 0.12, 1.00}};
// Black adds the same density to all three bands, so it darkens without shifting the hue; full
// black lets through 10^-1.55, about 2.8 percent.
constexpr double kBlack = 1.55;
// Upper limit for the sum of the four inks, where 4.0 would be full coverage of each.
constexpr double kTotalInk = 3.2;

// The second row sums to 1 and the others to about 0.9643 and 0.8251, the D50 white, so equal RGB
// values come out as a practically neutral Lab colour.
void LinearRgbToLab(const double rgb[3], cmsCIELab* lab)
{
    const cmsCIEXYZ xyz{0.4361 * rgb[0] + 0.3851 * rgb[1] + 0.1431 * rgb[2],
                        0.2225 * rgb[0] + 0.7169 * rgb[1] + 0.0606 * rgb[2],
                        0.0139 * rgb[0] + 0.0971 * rgb[1] + 0.7141 * rgb[2]};
    cmsXYZ2Lab(cmsD50_XYZ(), lab, &xyz);
}

// Colours outside the RGB primaries give negative values here; the caller has to limit them before
// taking a logarithm.
void LabToLinearRgb(const cmsCIELab* lab, double rgb[3])
{
    cmsCIEXYZ x;
    cmsLab2XYZ(cmsD50_XYZ(), &x, lab);
    // Inverse of the matrix above.
    rgb[0] = 3.1339 * x.X - 1.6169 * x.Y - 0.4907 * x.Z;
    rgb[1] = -0.9785 * x.X + 1.9162 * x.Y + 0.0334 * x.Z;
    rgb[2] = 0.0720 * x.X - 0.2290 * x.Y + 1.4057 * x.Z;
}

// Called by LittleCMS for each table node. The inks arrive as 0..65535 and their densities add up
// in each band: full cyan alone leaves 0.94 * 10^-1.35, about 0.042, in red, and no ink at all
// gives the paper colour. Returning 0 would stop the sampling.
int ForwardSampler(const cmsUInt16Number in[], cmsUInt16Number out[], void*)
{
    const double c = in[0] / 65535.0, m = in[1] / 65535.0, y = in[2] / 65535.0, k = in[3] / 65535.0;
    double rgb[3];
    for (int band = 0; band < 3; ++band) {
        const double d = c * kInk[0][band] + m * kInk[1][band] + y * kInk[2][band] + k * kBlack;
        rgb[band] = kPaper[band] * std::pow(10.0, -d);
    }
    cmsCIELab lab;
    LinearRgbToLab(rgb, &lab);
    cmsFloat2LabEncoded(out, &lab);
    return 1;
}

// Goes the other way for one Lab node: density per band relative to the paper, then black, then
// the three coloured inks for what black leaves over, and last the ink limit. Black must be fixed
// first, since the equations below have only three unknowns.
int BackwardSampler(const cmsUInt16Number in[], cmsUInt16Number out[], void*)
{
    cmsCIELab lab;
    cmsLabEncoded2Float(&lab, in);
    double rgb[3];
    LabToLinearRgb(&lab, rgb);
    double d[3];
    for (int band = 0; band < 3; ++band) {
        // The floor of 1e-6 keeps the logarithm finite for black and for negative values, so a
        // density never exceeds 6. The upper limit of 1 gives density 0, and so no ink, to
        // anything lighter than the paper.
        const double r = std::max(rgb[band] / kPaper[band], 1e-6);
        d[band] = std::max(0.0, -std::log10(std::min(r, 1.0)));
    }
    // Black from the neutral part of the density, beyond a light threshold.
    const double neutral = std::min({d[0], d[1], d[2]});
    // A neutral density up to 0.25 gets no black; beyond it black takes over 85 percent of the
    // excess. For 1.0 this is 0.75 / 1.55 * 0.85, about 0.41, which supplies a density of about
    // 0.64.
    double k = std::clamp((neutral - 0.25) / kBlack * 0.85, 0.0, 1.0);
    double cmy[3] = {0, 0, 0};
    // Solve sum_i ink_i * kInk[i][band] = d[band] - k * kBlack (Cramer's rule).
    double rhs[3];
    // What remains is never negative: black supplies at most 0.85 * (neutral - 0.25), and neutral
    // is the smallest of the three densities.
    for (int band = 0; band < 3; ++band)
        rhs[band] = d[band] - k * kBlack;
    const auto det3 = [](const double a[3][3]) {
        return a[0][0] * (a[1][1] * a[2][2] - a[1][2] * a[2][1]) -
               a[0][1] * (a[1][0] * a[2][2] - a[1][2] * a[2][0]) +
               a[0][2] * (a[1][0] * a[2][1] - a[1][1] * a[2][0]);
    };
    // kInk has one row for each ink, while the equations need one for each band, so the table is
    // turned round here.
    double m[3][3]; // m[band][ink]
    for (int band = 0; band < 3; ++band)
        for (int ink = 0; ink < 3; ++ink)
            m[band][ink] = kInk[ink][band];
    // About 1.6 with the present ink table. It is the divisor below, so new ink values must keep
    // the three rows linearly independent.
    const double det = det3(m);
    for (int ink = 0; ink < 3; ++ink) {
        double mi[3][3];
        for (int band = 0; band < 3; ++band)
            for (int j = 0; j < 3; ++j)
                mi[band][j] = j == ink ? rhs[band] : m[band][j];
        // The solution for one ink comes from putting the right-hand side in that ink's column. A
        // result outside 0..1 is a colour the inks cannot reach, and it is cut to the nearest end.
        cmy[ink] = std::clamp(det3(mi) / det, 0.0, 1.0);
    }
    const double total = cmy[0] + cmy[1] + cmy[2] + k;
    if (total > kTotalInk) {
        // Only the coloured inks give way and black stays. With all three at 1 and black at 0.5
        // the total is 3.5, the factor (3.2 - 0.5) / 3 = 0.9, and the new total 2.7 + 0.5 = 3.2.
        // The divisor is above 2.2 here, because black is at most 1.
        const double f = (kTotalInk - k) / (cmy[0] + cmy[1] + cmy[2]);
        for (double& v : cmy)
            v *= f;
    }
    // The values lie in 0..1, so the rounded result fits 16 bits.
    for (int i = 0; i < 3; ++i)
        out[i] = static_cast<cmsUInt16Number>(std::lround(cmy[i] * 65535.0));
    out[3] = static_cast<cmsUInt16Number>(std::lround(k * 65535.0));
    return 1;
}

// Returns an open profile that the caller must close, or null when a step fails, with what was
// allocated so far released.
cmsHPROFILE MakeEuroscaleStandIn()
{
    cmsHPROFILE h = cmsCreateProfilePlaceholder(nullptr);
    if (!h)
        return nullptr;
    // A version 4 profile takes its 16-bit Lab values in the version 4 encoding, the one that the
    // samplers' conversion calls use.
    cmsSetProfileVersion(h, 4.3);
    cmsSetDeviceClass(h, cmsSigOutputClass);
    cmsSetColorSpace(h, cmsSigCmykData);
    cmsSetPCS(h, cmsSigLabData);
    cmsSetHeaderRenderingIntent(h, INTENT_PERCEPTUAL);
    cmsWriteTag(h, cmsSigMediaWhitePointTag, cmsD50_XYZ());

    // LittleCMS stores a table as lutAtoB / lutBtoA only between curve sets (identity here).
    auto makeLut = [](cmsUInt32Number in, cmsUInt32Number out, cmsUInt32Number grid, cmsSAMPLER16 sampler) {
        cmsPipeline* lut = cmsPipelineAlloc(nullptr, in, out);
        if (!lut)
            return lut;
        // No table is passed in, so the nodes are allocated empty and filled by the sampler
        // afterwards.
        cmsStage* clut = cmsStageAllocCLut16bit(nullptr, grid, in, out, nullptr);
        const bool ok =
            clut && cmsStageSampleCLut16bit(clut, sampler, nullptr, 0) &&
            cmsPipelineInsertStage(lut, cmsAT_END, cmsStageAllocToneCurves(nullptr, in, nullptr)) &&
            cmsPipelineInsertStage(lut, cmsAT_END, clut) &&
            cmsPipelineInsertStage(lut, cmsAT_END, cmsStageAllocToneCurves(nullptr, out, nullptr));
        if (!ok) {
            if (clut && !cmsPipelineStageCount(lut))
                cmsStageFree(clut);
            cmsPipelineFree(lut);
            return static_cast<cmsPipeline*>(nullptr);
        }
        return lut;
    };
    // Cost grows with the power of the inputs: 11^4 = 14641 nodes for four inks, against 33^3 =
    // 35937 for the three Lab values, where a finer grid is affordable.
    cmsPipeline* forward = makeLut(4, 3, 11, ForwardSampler);
    cmsPipeline* backward = makeLut(3, 4, 33, BackwardSampler);
    // One backward table goes under all three tags, so the rendering intents separate a colour in
    // the same way.
    const bool ok = forward && backward && cmsWriteTag(h, cmsSigAToB0Tag, forward) &&
                    cmsWriteTag(h, cmsSigBToA0Tag, backward) && cmsWriteTag(h, cmsSigBToA1Tag, backward) &&
                    cmsWriteTag(h, cmsSigBToA2Tag, backward);
    // The profile holds its own copies once the tags are written, so both pipelines are freed
    // whether or not that succeeded.
    if (forward)
        cmsPipelineFree(forward);
    if (backward)
        cmsPipelineFree(backward);
    if (!ok) {
        cmsCloseProfile(h);
        return nullptr;
    }
    return h;
}

cmsHPROFILE MakeProPhoto()
{
    const cmsCIExyY white{0.3457, 0.3585, 1.0};
    const cmsCIExyYTRIPLE primaries{{0.7347, 0.2653, 1.0}, {0.1596, 0.8404, 1.0}, {0.0366, 0.0001, 1.0}};
    cmsToneCurve* gamma = cmsBuildGamma(nullptr, 1.8);
    // The three channels share one curve object, so it is freed once, after the profile has taken
    // its copies.
    cmsToneCurve* curves[3] = {gamma, gamma, gamma};
    cmsHPROFILE h = cmsCreateRGBProfile(&white, &primaries, curves);
    cmsFreeToneCurve(gamma);
    return h;
}

cmsHPROFILE MakeGray()
{
    cmsToneCurve* gamma = cmsBuildGamma(nullptr, 2.2);
    cmsHPROFILE h = cmsCreateGrayProfile(cmsD50_xyY(), gamma);
    cmsFreeToneCurve(gamma);
    return h;
}

// Returns null only for an index without a maker; a profile that cannot be made, saved or read
// back throws instead, so callers with a valid index need no null check.
std::shared_ptr<const ProfileData> Build(int index)
{
    cmsHPROFILE h = nullptr;
    switch (index) {
    case BuiltinProfiles::kLab:
        h = cmsCreateLab4Profile(nullptr);
        break;
    case BuiltinProfiles::kXYZ:
        h = cmsCreateXYZProfile();
        break;
    case BuiltinProfiles::kSRGB:
        h = cmsCreate_sRGBProfile();
        break;
    case BuiltinProfiles::kGray:
        h = MakeGray();
        break;
    case BuiltinProfiles::kProPhoto:
        h = MakeProPhoto();
        break;
    case BuiltinProfiles::kEuroscale:
        h = MakeEuroscaleStandIn();
        break;
    default:
        return nullptr;
    }
    if (!h)
        throw std::runtime_error("built-in profile");
    // Replaces the description the library gave its own profiles, so that each carries the text
    // FromName looks for.
    SetText(h, cmsSigProfileDescriptionTag, kDescriptions[index]);
    SetText(h, cmsSigCopyrightTag, "No copyright, use freely");
    cmsUInt32Number size = 0;
    std::vector<uint8_t> bytes;
    // The first call has no buffer and only reports the size; the second writes the bytes.
    if (cmsSaveProfileToMem(h, nullptr, &size) && size > 0) {
        bytes.resize(size);
        if (!cmsSaveProfileToMem(h, bytes.data(), &size))
            bytes.clear();
    }
    cmsCloseProfile(h);
    // An ICC header is 128 bytes long, so this check also covers the write at offset 24 below.
    if (bytes.size() < 128)
        throw std::runtime_error("built-in profile");
    // Fixed creation date (2000-01-01 00:00:00) so that the bytes never vary.
    const uint8_t date[12] = {0x07, 0xD0, 0, 1, 0, 1, 0, 0, 0, 0, 0, 0};
    // The header keeps the date at bytes 24 to 35 as six big-endian 16-bit numbers; 07 D0 is the
    // year 2000. It has to be set before FromBytes takes the bytes over.
    std::copy(date, date + 12, bytes.begin() + 24);
    auto data = ProfileData::FromBytes(std::move(bytes));
    if (!data)
        throw std::runtime_error("built-in profile");
    return data;
}

} // namespace

// May be called from several threads: one builds while others asking for the same index wait, and
// different indexes do not block each other. If Build throws, the exception reaches the caller and
// the flag stays open, so the next call tries again.
std::shared_ptr<const ProfileData> BuiltinProfiles::Get(int index)
{
    static std::array<std::once_flag, kCount> once;
    static std::array<std::shared_ptr<const ProfileData>, kCount> profiles;
    // Has to come before the arrays are indexed.
    if (index < 0 || index >= kCount)
        return nullptr;
    std::call_once(once[index], [index] { profiles[index] = Build(index); });
    return profiles[index];
}

const char* BuiltinProfiles::Alias(int index)
{
    return index >= 0 && index < kCount ? kAliases[index] : "";
}

// Compares exactly, upper and lower case included, unlike FromName, which folds both sides.
int BuiltinProfiles::FromAlias(const std::string& alias)
{
    for (int i = 0; i < kCount; ++i)
        if (alias == kAliases[i])
            return i;
    return -1;
}

// Aliases and descriptions are tried first and the generic names after them, so an earlier match
// wins. The result is -1 when nothing fits.
int BuiltinProfiles::FromName(const std::string& name)
{
    const std::string folded = TextUtil::Fold(name);
    for (int i = 0; i < kCount; ++i)
        if (folded == TextUtil::Fold(kAliases[i]) || folded == TextUtil::Fold(kDescriptions[i]))
            return i;
    // Further names for profiles that carry a different description, such as the generic CMYK name
    // for the Euroscale one.
    static const std::pair<const char*, int> generic[] = {{"Generic sRGB Profile", kSRGB},
                                                          {"Generic CMYK Profile", kEuroscale},
                                                          {"Generic Lab Profile", kLab},
                                                          {"Generic Gray Profile", kGray}};
    for (const auto& [text, index] : generic)
        if (folded == TextUtil::Fold(text))
            return index;
    return -1;
}

// Kept apart from FromName so that the caller decides when this name may lead to the built-in
// profile, whose own description is longer.
int BuiltinProfiles::FromFallbackName(const std::string& name)
{
    return TextUtil::Fold(name) == TextUtil::Fold("Euroscale Coated v2") ? kEuroscale : -1;
}

// Has to build each profile it compares, so a first search without a match makes them all,
// including the large CMYK tables. Get cannot return null here because the index stays in range,
// but an exception from building passes through.
int BuiltinProfiles::FromChecksum(uint32_t checksum)
{
    for (int i = 0; i < kCount; ++i)
        if (Get(i)->Checksum() == checksum)
            return i;
    return -1;
}

} // namespace jovcmm
