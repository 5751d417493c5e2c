/*
 * Chooses for each conversion between the host's converter and the colour-management one, or finds
 * that nothing needs doing. Decide holds the rules and passes the arguments, adjusted where
 * needed, to a callback that runs the conversion. Byte and 16-bit colours are widened to floats,
 * sent through ConvertComponents and packed again, while pixel rectangles reach Decide directly.
 */
#include "framework/cms/CPSCMMConvertColor.h"

#include "framework/cms/CCMMConvertColor.h"
#include "framework/cms/CPSConvertColor.h"
#include "framework/cms/CStPrefColorSettings.h"
#include "framework/cms/ColorArithmetic.h"
#include "framework/cms/ColorConversion.h"

namespace {

bool Empty(const char* name)
{
    return !name || !*name;
}

} // namespace

CPSCMMConvertColor::CPSCMMConvertColor(const PSColorSpaceSuite1* hostSuite)
{
    // Each part is the current converter while it is built; this one is current at the end.
    m_host = std::make_unique<CPSConvertColor>(hostSuite);
    m_cmm = std::make_unique<CCMMConvertColor>();
    SetCurrent(this);
}

CPSCMMConvertColor::CPSCMMConvertColor(std::unique_ptr<CStConvertColor> host,
                                       std::unique_ptr<CStConvertColor> cmm)
    : m_host(std::move(host)), m_cmm(std::move(cmm))
{
    SetCurrent(this);
}

CPSCMMConvertColor::~CPSCMMConvertColor() = default;

template <class Convert> bool CPSCMMConvertColor::Decide(const ColorConversionArgs& args, Convert convert)
{
    // Only the source and destination names count in this test; a proof name alone does not keep
    // the call from the host.
    if (GetHostColorConversion() && Empty(args.m_sourceProfile) && Empty(args.m_destinationProfile)) {
        // The host has no profiles: every profile option is left to its own settings.
        return convert(*m_host, ColorConversionArgs(args.m_sourceType, args.m_destinationType));
    }

    NString source, destination, proof;
    ResolveProfileNameC(args.m_sourceProfile, args.m_sourceType, source);
    ResolveProfileNameC(args.m_destinationProfile, args.m_destinationType, destination);
    ResolveProfileNameC(args.m_proofProfile, args.m_sourceType, proof);

    // Any value but 0 counts as proofing. Names are compared after resolving, so an empty name and
    // the name it resolves to are equal and the colour is left alone.
    if (args.m_proofActive == 0) {
        if (args.m_sourceType == args.m_destinationType &&
            source.GetStdString() == destination.GetStdString())
            return true;
        ColorConversionArgs plain = args;
        plain.m_proofActive = 0;
        return convert(*m_cmm, plain);
    }
    if (proof.GetStdString() != source.GetStdString())
        return convert(*m_cmm, args);

    // Proofing against the source profile itself.
    const bool paperWhite = TriStateOn(args.m_paperWhite, GetProofWhitePaper());
    const bool blackInk = TriStateOn(args.m_blackInk, GetProofBlackInk());
    ColorConversionArgs a = args;
    a.m_proofActive = 0;
    a.m_proofProfile = nullptr;
    // The argument set holds bare pointers, so this string has to live until convert returns.
    const std::string proofName = proof.GetUtf8();
    // Source and proof resolved to the same name, so the source can go in under the proof's. Paper
    // white decides the intent: black ink alone gives 2, paper white gives 3 with or without black
    // ink.
    if (blackInk || paperWhite) {
        // Absolute colorimetric shows the paper; relative alone keeps the paper white.
        a.m_sourceProfile = proofName.c_str();
        a.m_intent = paperWhite ? 3 : 2;
        a.m_blackPoint = 0;
    } else {
        a.m_intent = 2;
        a.m_blackPoint = 1;
        a.m_paperWhite = 0;
        a.m_blackInk = 0;
        a.m_gamutWarning = 0;
    }
    return convert(*m_cmm, a);
}

bool CPSCMMConvertColor::ConvertComponents(float color[4], const ColorConversionArgs& args)
{
    return Decide(args, [&](CStConvertColor& c, const ColorConversionArgs& a) {
        return c.ConvertFloatColor(color, a);
    });
}

bool CPSCMMConvertColor::ConvertFloatColor(float color[4], const ColorConversionArgs& args)
{
    return ConvertComponents(color, args);
}

bool CPSCMMConvertColor::Convert8BitColor(uint8_t color[4], const ColorConversionArgs& args)
{
    // Working on a copy leaves the caller's bytes unchanged when the conversion is refused. The
    // source type unpacks and the destination type packs, so RGB can come back as four CMYK bytes.
    float c[4] = {};
    Color8ToComponents(color, c, args.m_sourceType);
    if (!ConvertComponents(c, args))
        return false;
    ColorFloatToBytes(c, color, args.m_destinationType);
    return true;
}

bool CPSCMMConvertColor::Convert16BitColor(uint16_t color[4], const ColorConversionArgs& args)
{
    float c[4] = {};
    Color16ToComponents(color, c, args.m_sourceType);
    if (!ConvertComponents(c, args))
        return false;
    ComponentsToColor16(c, color, args.m_destinationType);
    return true;
}

bool CPSCMMConvertColor::ConvertPixels(TImageRect* pixels, const ColorConversionArgs& args)
{
    return Decide(
        args, [&](CStConvertColor& c, const ColorConversionArgs& a) { return c.ConvertPixels(pixels, a); });
}
