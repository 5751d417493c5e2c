/*
 * Proofs one tile at a time: the colour planes of the source area go into a private four-plane
 * buffer, are converted there in place, and the three result planes go out to the destination.
 * FilterTile takes its conversion arguments from CurrentArguments, which rebuilds them only when
 * Serves finds a difference. The lock covers that lookup, while each tile's shared pointer keeps
 * its arguments alive through the conversion.
 */
#include "plugins/colorations/core/CProofingIF.h"

#include "framework/cms/CProofingInfo.h"
#include "framework/cms/ColorConversion.h"
#include "libs/geometric/PixelRects.h"
#include "libs/utilities/NString.h"

#include <cstring>
#include <new>
#include <vector>

namespace {

constexpr int16_t kModeCMYK = 2;
constexpr int16_t kModeLab = 3;
constexpr int16_t kModeGrey = 4;

// Modes without a case of their own (0, 1, 3 and 5) have three planes; the range is checked by
// FilterTile, not here.
int32_t ColourPlanes(int16_t mode)
{
    return mode == kModeCMYK ? 4 : mode == kModeGrey ? 1 : 3;
}

} // namespace

// A copy of what the arguments were made from, and the arguments with the texts they
// point at.
struct CProofingIF::Prepared
{
    // args points into this object's own strings, so each string is complete before its c_str is
    // taken, and the object is built in place and stays const. strnlen bounds a profile name that
    // fills all 256 bytes without a terminator.
    Prepared(const Parameters& parameters, const CProofingInfo& proofing)
        : sourceMode(parameters.sourceMode),
          sourceProfile(parameters.sourceProfile,
                        strnlen(parameters.sourceProfile, sizeof parameters.sourceProfile)),
          from(parameters.proofing), settings(proofing, nullptr)
    {
        NString name;
        proofing.GetName(name);
        proofProfile = name.GetStdString();
        proofing.GetGamutColor(gamut);
        args.m_sourceType = sourceMode;
        args.m_destinationType = kModeLab;
        args.m_sourceProfile = sourceProfile.c_str();
        args.m_destinationProfile = kLabProfileName;
        args.m_intent = static_cast<int16_t>(proofing.GetRenderingIntent());
        args.m_blackPoint = proofing.GetBlackPointCompensation();
        args.m_proofProfile = proofProfile.c_str();
        args.m_paperWhite = proofing.GetWhitePaper();
        args.m_blackInk = proofing.GetBlackInk();
        args.m_proofActive = proofing.GetActive();
        args.m_gamutWarning = static_cast<int8_t>(proofing.GetShowGamut());
        args.m_gamutColor = gamut;
    }
    // Comparing the pointer alone would miss settings edited within the same object, so the copy
    // taken at preparation is compared too.
    bool Serves(const Parameters& parameters, const CProofingInfo& proofing) const
    {
        return parameters.sourceMode == sourceMode && parameters.proofing == from &&
               sourceProfile ==
                   std::string(parameters.sourceProfile,
                               strnlen(parameters.sourceProfile, sizeof parameters.sourceProfile)) &&
               settings.IsEqual(proofing);
    }

    int16_t sourceMode;
    std::string sourceProfile;
    const CProofingInfo* from;
    CProofingInfo settings;
    std::string proofProfile;
    uint8_t gamut[4] = {255, 255, 255, 0};
    ColorConversionArgs args;
};

CProofingIF::CProofingIF() = default;
CProofingIF::~CProofingIF() = default;

void CProofingIF::SetParameters(const void* params)
{
    if (!params)
        return;
    const std::lock_guard<std::mutex> hold(m_lock);
    std::memcpy(&m_parameters, params, sizeof m_parameters);
    m_prepared.reset();
}

std::shared_ptr<const CProofingIF::Prepared> CProofingIF::CurrentArguments()
{
    // Dereferences proofing, which FilterTile has already found non-null. Replacing m_prepared
    // leaves the older arguments alive in tiles that still hold them.
    if (!m_prepared || !m_prepared->Serves(m_parameters, *m_parameters.proofing)) {
        m_prepared = std::make_shared<const Prepared>(m_parameters, *m_parameters.proofing);
        ++m_preparations;
    }
    return m_prepared;
}

int16_t CProofingIF::FilterTile(const TImageRect* source, const TImageRect* destination,
                                const VRect* sourceArea, const VRect* destinationArea)
{
    if (!m_parameters.proofing)
        return -109;
    if (!source || !destination || !sourceArea || !destinationArea)
        return -1;
    const int16_t mode = m_parameters.sourceMode;
    if (mode < 0 || mode > 5)
        return -108;
    // Widened to 64 bits first, as the difference of two 32-bit edges can overflow.
    const int64_t width = int64_t(sourceArea->right) - sourceArea->left;
    const int64_t height = int64_t(sourceArea->bottom) - sourceArea->top;
    if (width <= 0 || height <= 0)
        return 0;
    // The scratch image holds the source area only (the area is what is converted), as
    // four interleaved 8-bit planes.
    std::vector<uint8_t> scratch;
    try {
        scratch.resize(static_cast<size_t>(width) * static_cast<size_t>(height) * 4);
    } catch (const std::bad_alloc&) {
        return -108;
    }
    TImageRect work{};
    work.Kind = 2;
    work.Bounds = VRect{0, 0, static_cast<int32_t>(height), static_cast<int32_t>(width)};
    work.FirstChannel = 0;
    work.LastChannel = 3;
    // Steps are in bytes: at a width of 100 a row takes 400, so plane 2 of row 1, column 3 lies at
    // 400 + 12 + 2 = 414.
    work.ColumnStep = 4;
    work.RowStep = static_cast<int32_t>(width * 4);
    work.PlaneStep = 1;
    for (int16_t k = 0; k < 4; ++k)
        work.ChannelTable[k] = k;
    work.Data = scratch.data();
    work.Depth = 8;
    const VRect workArea = work.Bounds;
    const int32_t planes = ColourPlanes(mode);
    if (const int16_t copied =
            CopyPixelRectChannels(*source, work, *sourceArea, workArea, 0, planes - 1, 0, planes - 1))
        return copied;
    std::shared_ptr<const Prepared> prepared;
    {
        const std::lock_guard<std::mutex> hold(m_lock);
        prepared = CurrentArguments();
    }
    // The Lab result overwrites the source planes. Four planes are reserved because CMYK input
    // needs them; the fourth is left out of the final copy.
    if (!StConvertPixels(&work, prepared->args))
        return -108;
    return CopyPixelRectChannels(work, *destination, workArea, *destinationArea, 0, 2, 0, 2);
}
