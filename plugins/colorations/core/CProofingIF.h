#pragma once
// The soft proof of a coloration's preview: the source area (in the coloration's colour
// mode and profile) is copied into a scratch image, converted there to 8-bit Lab
// ("Generic Lab Profile") through the process-wide converter with the proof settings
// (proof profile, intent, black point, paper white, black ink, active, gamut warning and
// its colour), and its three Lab planes are copied into the destination area.
//
// The conversion's arguments are prepared once for each parameter block and each change
// of the proof settings, not per tile; the converter builds the transform of one set of
// arguments once and keeps it, so the tiles of a view convert through one transform.
// Several tiles or bands may run at once, their conversions too (the converters keep what
// they share to themselves).
//
// Results: 0; -109 without proof settings (nothing written); -108 for a source mode
// outside 0..5, a refused conversion or no memory for the scratch image; 30005 when the
// source is not 8-bit or has too few planes. The scratch image is always freed.

#include "framework/filters/CImageFilter.h"

#include <cstddef>
#include <cstdint>
#include <memory>
#include <mutex>
#include <string>

class CProofingInfo;

class CProofingIF : public CImageFilter
{
public:
    // The profile of the proof's Lab result.
    static constexpr const char* kLabProfileName = "Generic Lab Profile";

    struct Parameters
    {
        int32_t reserved = 0;
        int16_t sourceMode = 0;                  // 0 RGB, 1 HSB, 2 CMYK, 3 Lab, 4 grey, 5 HSL
        char sourceProfile[256] = {};            // zero-terminated
        const CProofingInfo* proofing = nullptr; // not owned
    };
    static_assert(sizeof(Parameters) == 272 && offsetof(Parameters, sourceMode) == 4 &&
                  offsetof(Parameters, sourceProfile) == 6 && offsetof(Parameters, proofing) == 264);

    CProofingIF();
    ~CProofingIF() override;

    void SetParameters(const void* params) override;
    // The block itself; a caller that fills it in place has the change taken at the next tile.
    void* GetParameters() override { return &m_parameters; }
    int16_t FilterTile(const TImageRect* source, const TImageRect* destination, const VRect* sourceArea,
                       const VRect* destinationArea) override;

    // How often the conversion's arguments were prepared (a new block or new settings).
    int32_t GetPreparations() const { return m_preparations; }

private:
    struct Prepared;
    // The arguments for the current block and settings, prepared again when either
    // changed; called under the lock. A tile converts through the arguments it was
    // handed, which stay whole while it holds them, even when a later tile prepares
    // others.
    std::shared_ptr<const Prepared> CurrentArguments();

    Parameters m_parameters;
    // Guards the block and the prepared arguments; the conversions themselves run outside
    // it, so tiles and bands convert at once.
    std::mutex m_lock;
    std::shared_ptr<const Prepared> m_prepared;
    int32_t m_preparations = 0;
};
