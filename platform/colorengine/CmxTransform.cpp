/*
 * Builds colour transforms and runs them over rows of interleaved pixels. There are two kinds: a
 * LittleCMS transform between profiles or through a device link, and a separation engine driven by
 * a recipe. The From... functions choose the kind, check the colour spaces and channel numbers and
 * throw CmxConfigurationError on failure, so Convert can rely on a finished object. Convert
 * validates the strides, then sends the rows to SeparateRows when there is an engine and to
 * LittleCMS otherwise. In both cases m_order, when not empty, selects and arranges the output
 * channels.
 */
#include "platform/colorengine/CmxTransform.h"

#include "platform/colorengine/ProviderLoader.h"
#include "platform/colorengine/ProviderSeparation.h"

#include "platform/cmm/jovCMM.h"

#include <lcms2.h>

#include <cstring>

namespace tvrk::colorengine {

namespace {

constexpr int kMaxChannels = 16;

// Lets a unique_ptr own a LittleCMS handle, so the many throws below cannot leak an open profile.
struct ProfileCloser
{
    void operator()(void* h) const
    {
        if (h)
            cmsCloseProfile(h);
    }
};
using Profile = std::unique_ptr<void, ProfileCloser>;

// The ICC bytes of a file or built-in alias, opened by LittleCMS.
Profile OpenProfile(const std::string& path)
{
    jovCMMProfile p = jovCMM_LoadProfileFromFile(path.c_str());
    if (!p)
        throw CmxConfigurationError("cannot open the profile \"" + path + "\"");
    // Size and pointer must both be obtained, and neither may be empty, before LittleCMS sees the
    // data; otherwise h stays null and the error below is thrown.
    uint32_t size = 0;
    const void* data = nullptr;
    cmsHPROFILE h = nullptr;
    if (jovCMM_GetProfileInformation(p, kJovCMMInfoDataSize, &size, sizeof size) == kJovCMMNoErr &&
        jovCMM_GetProfileInformation(p, kJovCMMInfoDataPointer, &data, sizeof data) == kJovCMMNoErr && data &&
        size > 0)
        h = cmsOpenProfileFromMem(data, size);
    // The library's profile can go now: cmsOpenProfileFromMem made its own copy of the block.
    // Closing it before the null test covers the failing path as well.
    jovCMM_CloseProfile(&p);
    if (!h)
        throw CmxConfigurationError("cannot read the profile \"" + path + "\"");
    return Profile(h);
}

// The colour-management library keeps no device links, so a link is read here.
Profile OpenLink(const std::string& path)
{
    // The path goes straight to LittleCMS, so "@" aliases are not looked up for links.
    cmsHPROFILE h = cmsOpenProfileFromFile(path.c_str(), "r");
    if (!h)
        throw CmxConfigurationError("cannot open the device link \"" + path + "\"");
    return Profile(h);
}

// Any name other than the first three counts as Lab; CmxConfiguration::FromEntries has already
// refused names outside the four.
cmsColorSpaceSignature SpaceOfName(const std::string& space)
{
    if (space == "RGB")
        return cmsSigRgbData;
    if (space == "CMYK")
        return cmsSigCmykData;
    if (space == "GRAY")
        return cmsSigGrayData;
    return cmsSigLabData;
}

// The profile used when the configuration names no input profile. The space names must match those
// in SpaceOfName, because the opened profile is compared with that space afterwards.
const char* BuiltinOfName(const std::string& space)
{
    if (space == "RGB")
        return "@sRGB";
    if (space == "CMYK")
        return "@EuroscaleCoated";
    if (space == "GRAY")
        return "@GRAY";
    return "@CIELAB";
}

// Passes a LittleCMS pixel format through, or throws when it is 0 (no layout) or has too many
// channels. Callers wrap each formatter call in it, so cmsCreateTransform gets checked formats.
cmsUInt32Number Format(cmsUInt32Number format, const std::string& what)
{
    if (format == 0)
        throw CmxConfigurationError("no pixel layout for the colour space of " + what);
    if (static_cast<int>(T_CHANNELS(format)) > kMaxChannels)
        throw CmxConfigurationError(what + " has more than 16 channels");
    return format;
}

} // namespace

CmxTransform::~CmxTransform()
{
    if (m_transform)
        cmsDeleteTransform(m_transform);
}

// Makes the engine-backed kind of transform. Nothing is opened through LittleCMS here, and Convert
// recognises the result by its m_separation.
std::unique_ptr<CmxTransform> CmxTransform::FromRecipe(const CmxConfiguration& c)
{
    std::string reason;
    const ChromuxProvider* provider = ProviderLoader::Installed(reason);
    if (provider == nullptr)
        throw CmxConfigurationError(reason);
    std::unique_ptr<CmxTransform> t(new CmxTransform);
    t->m_separation =
        ProviderSeparation::Create(*provider, c.m_recipe.c_str(), c.m_recipeExtra.c_str(), reason);
    if (!t->m_separation)
        throw CmxConfigurationError("cannot use the recipe \"" + c.m_recipe + "\": " + reason);
    t->m_inBits = c.m_inputBits;
    t->m_outBits = c.m_outputBits;
    // A recipe takes RGB input only, which FromEntries enforces, so the count is fixed and not
    // asked of the engine.
    t->m_inChannels = 3;
    t->m_profileOutChannels = t->m_separation->Channels();
    if (t->m_profileOutChannels <= 0)
        throw CmxConfigurationError("the recipe \"" + c.m_recipe + "\" has no channels");
    // The parser allows numbers up to 15, but SeparateRows indexes each pixel with them unchecked.
    // With a 4-channel recipe, 3 is the highest that passes.
    for (int index : c.m_outputOrder)
        if (index >= t->m_profileOutChannels)
            throw CmxConfigurationError("\"output.order\" names channel " + std::to_string(index) +
                                        " of the recipe \"" + c.m_recipe + "\", which has " +
                                        std::to_string(t->m_profileOutChannels));
    t->m_order = c.m_outputOrder;
    return t;
}

// Handles one row at a time: widen the input to 16 bits, separate it, then write the chosen
// channels. inStep and outStep are byte distances between row starts, already checked by Convert,
// and padding after a row is left untouched.
void CmxTransform::SeparateRows(const unsigned char* in, unsigned char* out, size_t width, int32_t height,
                                size_t inStep, size_t outStep) const
{
    const size_t n = static_cast<size_t>(m_profileOutChannels);
    // Both buffers hold a single row and are reused for each one, so memory grows with the width
    // and not with the height.
    std::vector<uint16_t> rgb(width * 3);
    std::vector<uint16_t> values(width * n);
    for (int32_t y = 0; y < height; ++y) {
        const unsigned char* src = in + static_cast<size_t>(y) * inStep;
        // Multiplying by 257 stretches 0..255 exactly over 0..65535: 255 becomes 65535 and 128
        // becomes 32896.
        if (m_inBits == 8) {
            for (size_t i = 0; i < rgb.size(); ++i)
                rgb[i] = static_cast<uint16_t>(src[i] * 257u);
        } else {
            // Copied rather than read through a uint16_t pointer, since a caller's row may start
            // at an odd address.
            std::memcpy(rgb.data(), src, rgb.size() * sizeof(uint16_t));
        }
        m_separation->Separate(rgb.data(), values.data(), width);
        unsigned char* dst = out + static_cast<size_t>(y) * outStep;
        for (size_t x = 0; x < width; ++x) {
            const uint16_t* pixel = values.data() + x * n;
            const size_t channels = m_order.empty() ? n : m_order.size();
            for (size_t k = 0; k < channels; ++k) {
                // The engine answers 65535 for no ink; the transform hands out ink amounts.
                const uint32_t ink = 65535u - pixel[m_order.empty() ? k : static_cast<size_t>(m_order[k])];
                // The 8-bit case divides by 257 with rounding, using only a multiplication and a
                // shift. An engine value of 32639 is ink 32896 and gives 128; full ink, 65535,
                // gives 255. The largest intermediate sum, 4286578943, still fits in 32 bits, so
                // ink must not exceed 65535.
                if (m_outBits == 8) {
                    *dst++ = static_cast<unsigned char>((ink * 65281u + 8388608u) >> 24);
                } else {
                    const auto v = static_cast<uint16_t>(ink);
                    std::memcpy(dst, &v, sizeof v);
                    dst += sizeof v;
                }
            }
        }
    }
}

// A recipe takes precedence and needs no profiles. Otherwise a link serves as the whole
// conversion, while an output profile is paired with an input profile. The local Profile handles
// close on return, which LittleCMS permits once the transform exists.
std::unique_ptr<CmxTransform> CmxTransform::FromConfiguration(const CmxConfiguration& c)
{
    if (!c.m_recipe.empty())
        return FromRecipe(c);
    std::unique_ptr<CmxTransform> t(new CmxTransform);
    t->m_inBits = c.m_inputBits;
    t->m_outBits = c.m_outputBits;
    const cmsUInt32Number inBytes = static_cast<cmsUInt32Number>(c.m_inputBits / 8);
    const cmsUInt32Number outBytes = static_cast<cmsUInt32Number>(c.m_outputBits / 8);
    const cmsColorSpaceSignature space = SpaceOfName(c.m_inputSpace);

    Profile output = c.m_outputIsLink ? OpenLink(c.m_outputProfile) : OpenProfile(c.m_outputProfile);
    cmsUInt32Number inFormat = 0, outFormat = 0;
    const std::string outName = "\"" + c.m_outputProfile + "\"";
    // A link holds both ends: its colour space is the input side and its PCS field the output
    // side. That is why the output format comes from the PCS and cmsCreateTransform gets no second
    // profile.
    if (c.m_outputIsLink) {
        if (cmsGetDeviceClass(output.get()) != cmsSigLinkClass)
            throw CmxConfigurationError(outName + " is not a device link");
        if (cmsGetColorSpace(output.get()) != space)
            throw CmxConfigurationError("the device link " + outName + " does not start in " +
                                        c.m_inputSpace);
        inFormat = Format(cmsFormatterForColorspaceOfProfile(output.get(), inBytes, FALSE), outName);
        outFormat = Format(cmsFormatterForPCSOfProfile(output.get(), outBytes, FALSE), outName);
        t->m_transform = cmsCreateTransform(output.get(), inFormat, nullptr, outFormat,
                                            static_cast<cmsUInt32Number>(c.m_intent), 0);
    } else {
        const std::string inPath =
            c.m_inputProfile.empty() ? BuiltinOfName(c.m_inputSpace) : c.m_inputProfile;
        Profile input = OpenProfile(inPath);
        // The caller lays out pixels by "input.space", so the profile has to agree: a CMYK profile
        // under RGB would make Convert read 4 samples per pixel instead of 3.
        if (cmsGetColorSpace(input.get()) != space)
            throw CmxConfigurationError("the input profile \"" + inPath + "\" is not a " + c.m_inputSpace +
                                        " profile");
        inFormat =
            Format(cmsFormatterForColorspaceOfProfile(input.get(), inBytes, FALSE), "\"" + inPath + "\"");
        outFormat = Format(cmsFormatterForColorspaceOfProfile(output.get(), outBytes, FALSE), outName);
        t->m_transform = cmsCreateTransform(input.get(), inFormat, output.get(), outFormat,
                                            static_cast<cmsUInt32Number>(c.m_intent), 0);
    }
    if (!t->m_transform)
        throw CmxConfigurationError("the profiles cannot be linked into a transform to " + outName);
    // Taken from the formats and not from the configuration, so Convert computes row sizes with
    // the same counts LittleCMS uses.
    t->m_inChannels = static_cast<int>(T_CHANNELS(inFormat));
    t->m_profileOutChannels = static_cast<int>(T_CHANNELS(outFormat));
    for (int index : c.m_outputOrder)
        if (index >= t->m_profileOutChannels)
            throw CmxConfigurationError("\"output.order\" names channel " + std::to_string(index) + " of " +
                                        outName + ", which has " + std::to_string(t->m_profileOutChannels));
    t->m_order = c.m_outputOrder;
    return t;
}

// A plain profile-to-profile transform with perceptual intent and the profile's own channel order.
// The formatters are asked for 1 byte per sample; m_inBits and m_outBits keep their initial
// values, which must therefore stay at 8.
std::unique_ptr<CmxTransform> CmxTransform::FromProfiles(const std::string& source,
                                                         const std::string& destination)
{
    if (source.empty() || destination.empty())
        throw CmxConfigurationError("a profile path is empty");
    std::unique_ptr<CmxTransform> t(new CmxTransform);
    Profile input = OpenProfile(source);
    Profile output = OpenProfile(destination);
    const cmsUInt32Number inFormat =
        Format(cmsFormatterForColorspaceOfProfile(input.get(), 1, FALSE), "\"" + source + "\"");
    const cmsUInt32Number outFormat =
        Format(cmsFormatterForColorspaceOfProfile(output.get(), 1, FALSE), "\"" + destination + "\"");
    t->m_transform = cmsCreateTransform(input.get(), inFormat, output.get(), outFormat, INTENT_PERCEPTUAL, 0);
    if (!t->m_transform)
        throw CmxConfigurationError("\"" + source + "\" and \"" + destination +
                                    "\" cannot be linked into a transform");
    t->m_inChannels = static_cast<int>(T_CHANNELS(inFormat));
    t->m_profileOutChannels = static_cast<int>(T_CHANNELS(outFormat));
    return t;
}

// Answers false, with nothing written, when a stride does not fit. Buffers and dimensions are not
// checked, so the caller must pass valid pointers and no negative width or height.
bool CmxTransform::Convert(const void* input, void* output, int32_t width, int32_t height, int32_t inStride,
                           int32_t outStride) const
{
    const size_t w = static_cast<size_t>(width);
    const size_t inRow = w * static_cast<size_t>(m_inChannels) * static_cast<size_t>(m_inBits / 8);
    const size_t outPixel = static_cast<size_t>(OutChannels()) * static_cast<size_t>(m_outBits / 8);
    const size_t outRow = w * outPixel;
    // A stride of 0 means rows without padding. For 100 RGB pixels of 8 bits a row is 300 bytes,
    // so 0 and 304 are accepted and 296 is refused.
    const size_t inStep = inStride == 0 ? inRow : static_cast<size_t>(inStride);
    const size_t outStep = outStride == 0 ? outRow : static_cast<size_t>(outStride);
    // The signed values are tested too, because a negative stride cast to size_t becomes huge and
    // would pass the size comparison.
    if (inStride < 0 || outStride < 0 || inStep < inRow || outStep < outRow)
        return false;

    const auto* in = static_cast<const unsigned char*>(input);
    auto* out = static_cast<unsigned char*>(output);
    if (m_separation) {
        SeparateRows(in, out, w, height, inStep, outStep);
        return true;
    }
    if (m_order.empty()) {
        // Without reordering, LittleCMS walks the rows itself. The two zeros are plane distances,
        // which do not matter for interleaved pixels.
        cmsDoTransformLineStride(m_transform, in, out, static_cast<cmsUInt32Number>(width),
                                 static_cast<cmsUInt32Number>(height), static_cast<cmsUInt32Number>(inStep),
                                 static_cast<cmsUInt32Number>(outStep), 0, 0);
        return true;
    }
    // Convert a row into the profile's order, then pick the channels asked for.
    const size_t sample = static_cast<size_t>(m_outBits / 8);
    const size_t profilePixel = static_cast<size_t>(m_profileOutChannels) * sample;
    // Holds one row with all of the profile's channels, because the output row may have room for
    // fewer when m_order leaves some out.
    std::vector<unsigned char> row(w * profilePixel);
    for (int32_t y = 0; y < height; ++y) {
        cmsDoTransform(m_transform, in + static_cast<size_t>(y) * inStep, row.data(),
                       static_cast<cmsUInt32Number>(width));
        unsigned char* dst = out + static_cast<size_t>(y) * outStep;
        const unsigned char* src = row.data();
        for (size_t x = 0; x < w; ++x, src += profilePixel) {
            // Copies whole samples, so 8 and 16 bits share the loop. For CMYK with the order 3,0
            // each pixel becomes K then C; a repeated number writes its channel again.
            for (int index : m_order) {
                std::memcpy(dst, src + static_cast<size_t>(index) * sample, sample);
                dst += sample;
            }
        }
    }
    return true;
}

} // namespace tvrk::colorengine
