#include "framework/cms/CCMMConvertColor.h"

#include "framework/cms/CCMMWorld.h"
#include "framework/cms/CMMLibrary.h"
#include "framework/cms/CMMSpaces.h"
#include "framework/cms/CStPrefColorSettings.h"
#include "libs/geometric/TImageRect.h"

namespace {
constexpr int kTransformCacheSize = 20;
} // namespace

CCMMConvertColor::CCMMConvertColor()
{
    CMMLibrary& cmm = CMMLibrary::Calls();
    m_cache = cmm.m_createLRUTransformCache(kTransformCacheSize);
    m_direct = cmm.m_createDirectColorTrans(m_cache);
}

CCMMConvertColor::~CCMMConvertColor()
{
    // The worlds give their transforms back to the cache before it goes.
    m_worlds.clear();
    CMMLibrary& cmm = CMMLibrary::Calls();
    cmm.m_closeTransform(&m_direct, m_cache);
    cmm.m_deleteLRUTransformCache(&m_cache);
}

CCMMWorld* CCMMConvertColor::GetWorld(const ColorConversionArgs& args, int32_t depth)
{
    if (ColorTypeToCMMSpace(args.m_sourceType) < 0 || ColorTypeToCMMSpace(args.m_destinationType) < 0)
        return nullptr;
    NString source, destination, proof;
    ResolveProfileNameC(args.m_sourceProfile, args.m_sourceType, source);
    ResolveProfileNameC(args.m_destinationProfile, args.m_destinationType, destination);
    if (source.IsEmpty() || destination.IsEmpty())
        return nullptr;
    const bool proofing = args.m_proofActive != 0;
    if (proofing) {
        ResolveProfileNameC(args.m_proofProfile, args.m_sourceType, proof);
        if (proof.IsEmpty())
            return nullptr;
    }
    const int32_t intent =
        args.m_intent >= 0
            ? args.m_intent
            : GetDefaultRenderingIntent(source, args.m_sourceType, destination, args.m_destinationType);
    const bool blackPoint = TriStateOn(args.m_blackPoint, GetBlackPointCompensation());
    const bool paperWhite = TriStateOn(args.m_paperWhite, GetProofWhitePaper());
    const bool blackInk = TriStateOn(args.m_blackInk, GetProofBlackInk());
    const bool gamutWarning = TriStateOn(args.m_gamutWarning, GetGamutMonitorShow());
    uint8_t gamutColor[4];
    if (args.m_gamutColor)
        std::copy(args.m_gamutColor, args.m_gamutColor + 4, gamutColor);
    else
        GetGamutFilterColor(gamutColor);

    const std::string s = source.GetUtf8(), d = destination.GetUtf8(), p = proof.GetUtf8();
    const uint32_t key = WorldKey(s.c_str(), d.c_str(), p.c_str(), intent, blackPoint, paperWhite, blackInk,
                                  proofing, gamutWarning, gamutColor, depth);
    auto& world = m_worlds[key];
    if (!world)
        world = std::make_unique<CCMMWorld>(s.c_str(), d.c_str(), p.c_str(), intent, blackPoint, paperWhite,
                                            blackInk, proofing, gamutWarning, gamutColor, depth, m_cache);
    return world.get();
}

bool CCMMConvertColor::ConvertFloatColor(float color[4], const ColorConversionArgs& args)
{
    try {
        CCMMWorld* world = GetWorld(args, 32);
        if (!world)
            return false;
        int16_t type = args.m_sourceType;
        return world->ConvertFloatColor(color, type) == 0;
    } catch (...) {
        return false;
    }
}

bool CCMMConvertColor::ConvertPixels(TImageRect* pixels, const ColorConversionArgs& args)
{
    try {
        if (!pixels)
            return false;
        CCMMWorld* world = GetWorld(args, pixels->Kind >= 3 ? pixels->Depth : 8);
        return world && world->ConvertPixels(*pixels) == 0;
    } catch (...) {
        return false;
    }
}
