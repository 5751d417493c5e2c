/*
 * Converts single colours and pixel rectangles between colour types, choosing between prepared
 * worlds and one direct transform that needs no profiles. The 8-bit, 16-bit and float colour calls
 * meet in ConvertWithWorld, which resolves the names and then takes the direct path or asks
 * SettleWorld for a world. Rectangles go through SettleWorld too, at their own depth, and have the
 * world prepared before pixels run. The transform cache is shared by the direct transform and the
 * worlds, so it is made first and deleted last. The world list is read and extended under
 * m_worldLock.
 */
#include "framework/cms/CCMMConvertColor.h"

#include "framework/cms/CCMMWorld.h"
#include "framework/cms/CMMLibrary.h"
#include "framework/cms/CMMSpaces.h"
#include "framework/cms/CStPrefColorSettings.h"
#include "framework/cms/ColorArithmetic.h"
#include "framework/cms/ColorType.h"
#include "libs/geometric/TImageRect.h"
#include "libs/utilities/Boundary.h"

#include <algorithm>

namespace {
constexpr int kTransformCacheSize = 20;
constexpr int32_t kFloatBits = 32;
} // namespace

CCMMConvertColor::CCMMConvertColor()
{
    // The direct transform is created against the cache, so the cache has to exist first.
    CMMLibrary& cmm = CMMLibrary::Calls();
    m_cache = cmm.m_createLRUTransformCache(kTransformCacheSize);
    m_direct = cmm.m_createDirectColorTrans(m_cache);
}

CCMMConvertColor::~CCMMConvertColor()
{
    // The worlds give their transforms back to the cache before it goes.
    m_worlds.clear();
    CMMLibrary& cmm = CMMLibrary::Calls();
    // The direct transform is closed with the cache it was made in, so this comes before the cache
    // is deleted.
    cmm.m_closeTransform(&m_direct, m_cache);
    cmm.m_deleteLRUTransformCache(&m_cache);
}

CCMMWorld* CCMMConvertColor::FindWorld(uint32_t key) const
{
    // Worlds with a different setting or depth have another key, so the walk compares nothing
    // else.
    for (const auto& world : m_worlds)
        if (world->GetKey() == key)
            return world.get();
    return nullptr;
}

// The caller holds m_worldLock, since the list may grow here. The returned pointer belongs to the
// list; it stays good when the vector reallocates, because only the unique_ptrs move and not the
// worlds.
CCMMWorld* CCMMConvertColor::SettleWorld(const ColorConversionArgs& args, const NString& source,
                                         const NString& destination, const NString& proof, int32_t depth)
{
    const bool proofing = args.m_proofActive != 0;
    // Zero is a real intent, so only negative values ask for the default: 0 and 1 pass as they
    // are, -1 is replaced.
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

    // The strings live in locals so that the pointers from c_str() hold for both the key and the
    // constructor below.
    const std::string s = source.GetUtf8(), d = destination.GetUtf8(), p = proof.GetUtf8();
    // The depth is part of the key because a world builds its transforms for one depth: the same
    // profiles at 8 bits and in floats give two worlds.
    const uint32_t key = WorldKey(s.c_str(), d.c_str(), p.c_str(), intent, blackPoint, paperWhite, blackInk,
                                  proofing, gamutWarning, gamutColor, depth);
    if (CCMMWorld* world = FindWorld(key))
        return world;
    // The new world holds m_cache, into which it later releases its transforms; the destructor's
    // order depends on this.
    m_worlds.push_back(std::make_unique<CCMMWorld>(s.c_str(), d.c_str(), p.c_str(), intent, blackPoint,
                                                   paperWhite, blackInk, proofing, gamutWarning, gamutColor,
                                                   depth, m_cache));
    return m_worlds.back().get();
}

bool CCMMConvertColor::ConvertWithWorld(float color[4], const ColorConversionArgs& args)
{
    try {
        NString source, destination, proof;
        ResolveProfileNameC(args.m_sourceProfile, args.m_sourceType, source);
        ResolveProfileNameC(args.m_destinationProfile, args.m_destinationType, destination);
        ResolveProfileNameC(args.m_proofProfile, args.m_sourceType, proof);
        const int32_t sourceSpace = ColorTypeToCMMSpace(args.m_sourceType);
        const int32_t destinationSpace = ColorTypeToCMMSpace(args.m_destinationType);
        // An empty name alone leads to the direct transform. A negative space enters this branch
        // only to be refused, with the colour untouched.
        if (source.IsEmpty() || destination.IsEmpty() || sourceSpace < 0 || destinationSpace < 0) {
            // No profile pair: the formulas of the direct transform, CMYK handed over as ink.
            if (sourceSpace < 0 || destinationSpace < 0)
                return false;
            // Work happens on a copy, so a failed conversion leaves the caller's colour as it was.
            float c[4];
            std::copy(color, color + 4, c);
            if (args.m_sourceType == kColorCMYK)
                InvertCMYKSamples(c, 4, kFloatBits);
            float out[4] = {};
            if (CMMLibrary::Calls().m_convertColors(m_direct, c, CMMPixelFormat(sourceSpace, kFloatBits), out,
                                                    CMMPixelFormat(destinationSpace, kFloatBits), 1,
                                                    nullptr) != 0)
                return false;
            // Clamping comes before the ink is turned back: an ink of 1.2 becomes 1 and then 0,
            // where the other order would need a second clamp for -0.2.
            ClampColorFloats(out, destinationSpace);
            const size_t channels = static_cast<size_t>(CMMChannelCount(destinationSpace));
            if (args.m_destinationType == kColorCMYK)
                InvertCMYKSamples(out, channels, kFloatBits);
            // Only the destination's channels are written; with three of them, color[3] keeps its
            // old value.
            std::copy(out, out + channels, color);
            return true;
        }
        // The lock covers the conversion as well as the search, because a new world builds its
        // transforms during its first conversion.
        const std::lock_guard<std::mutex> hold(m_worldLock);
        CCMMWorld* world = SettleWorld(args, source, destination, proof, kFloatBits);
        // The world writes the type it arrived at into this argument, so it gets a local copy and
        // the const args stay unchanged.
        int16_t type = args.m_sourceType;
        return world->ConvertFloatColor(color, type) == 0;
    } catch (...) {
        tvrk::TellCurrentFailure(__func__);
        return false;
    }
}

bool CCMMConvertColor::ConvertFloatColor(float color[4], const ColorConversionArgs& args)
{
    return ConvertWithWorld(color, args);
}

bool CCMMConvertColor::Convert16BitColor(uint16_t color[4], const ColorConversionArgs& args)
{
    float c[4] = {};
    Color16ToComponents(color, c, args.m_sourceType);
    // A failure leaves c with the unconverted source components, and these are still packed as the
    // destination type. A caller that needs the original after false has to keep its own copy.
    const bool done = ConvertWithWorld(c, args);
    ComponentsToColor16(c, color, args.m_destinationType);
    return done;
}

bool CCMMConvertColor::Convert8BitColor(uint8_t color[4], const ColorConversionArgs& args)
{
    float c[4] = {};
    Color8ToComponents(color, c, args.m_sourceType);
    // Bytes are converted as floats too, so an 8-bit and a 16-bit colour with the same settings
    // share one world of depth 32.
    const bool done = ConvertWithWorld(c, args);
    ColorFloatToBytes(c, color, args.m_destinationType);
    return done;
}

bool CCMMConvertColor::ConvertPixels(TImageRect* pixels, const ColorConversionArgs& args)
{
    try {
        if (!pixels)
            return false;
        if (ColorTypeToCMMSpace(args.m_sourceType) < 0 || ColorTypeToCMMSpace(args.m_destinationType) < 0)
            return false;
        NString source, destination, proof;
        ResolveProfileNameC(args.m_sourceProfile, args.m_sourceType, source);
        ResolveProfileNameC(args.m_destinationProfile, args.m_destinationType, destination);
        ResolveProfileNameC(args.m_proofProfile, args.m_sourceType, proof);
        if (source.IsEmpty() || destination.IsEmpty())
            return false;
        // Depth is read only from kind 3 upwards; a lower kind counts as 8 bits whatever the field
        // holds.
        const int32_t depth = pixels->Kind >= 3 ? pixels->Depth : 8;
        CCMMWorld* world = nullptr;
        {
            // Finding or building the world takes turns; a prepared world never changes
            // and is never dropped, so the pixels themselves convert outside the lock,
            // each thread through buffers of its own, and bands convert at once.
            const std::lock_guard<std::mutex> hold(m_worldLock);
            // The world is settled before the rectangle is checked, so a refused rectangle can
            // still add a world to the list, but one without transforms, as Prepare is then
            // skipped.
            world = SettleWorld(args, source, destination, proof, depth);
            if (CCMMWorld::RectRefused(*pixels) != 0 || !world->Prepare(depth))
                return false;
        }
        // The buffers stay with the thread between calls, so later rectangles of the same size or
        // smaller need no new allocation.
        thread_local CCMMWorld::Scratch scratch;
        return world->ConvertPixels(*pixels, scratch) == 0;
    } catch (...) {
        tvrk::TellCurrentFailure(__func__);
        return false;
    }
}

// Both formats name the same space and differ only in depth, so no profile, world or lock is
// involved. Returns false for a type without a library space.
bool CCMMConvertColor::ChangeDepth(const void* color, int32_t fromBits, void* out, int32_t toBits,
                                   int16_t type)
{
    const int32_t space = ColorTypeToCMMSpace(type);
    if (space < 0 || !m_direct)
        return false;
    return CMMLibrary::Calls().m_convertColors(m_direct, color, CMMPixelFormat(space, fromBits), out,
                                               CMMPixelFormat(space, toBits), 1, nullptr) == 0;
}

bool CCMMConvertColor::Color8To16(const uint8_t color[4], uint16_t out[4], int16_t type)
{
    return ChangeDepth(color, 8, out, 16, type);
}

bool CCMMConvertColor::Color16To8(const uint16_t color[4], uint8_t out[4], int16_t type)
{
    return ChangeDepth(color, 16, out, 8, type);
}

bool CCMMConvertColor::Color8ToFloat(const uint8_t color[4], float out[4], int16_t type)
{
    return ChangeDepth(color, 8, out, kFloatBits, type);
}

bool CCMMConvertColor::ColorFloatTo8(const float color[4], uint8_t out[4], int16_t type)
{
    return ChangeDepth(color, kFloatBits, out, 8, type);
}

bool CCMMConvertColor::Color16ToFloat(const uint16_t color[4], float out[4], int16_t type)
{
    return ChangeDepth(color, 16, out, kFloatBits, type);
}

bool CCMMConvertColor::ColorFloatTo16(const float color[4], uint16_t out[4], int16_t type)
{
    return ChangeDepth(color, kFloatBits, out, 16, type);
}
