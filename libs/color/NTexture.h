#pragma once
// The texture of a coloration item (element "Texture"): the image file ("Path"),
// how it repeats ("RepeatMode"), its origin ("OriginH", "OriginV": a number and a
// unit name) and its scale in percent ("Scale"), each with a default in the
// second store. The coloration filter set-up completes this record.
#include <cstdint>
#include <string>

#include "libs/color/NColorBaseXML.h"

class NTexture : public NColorBaseXML
{
    N_DECLARE_CLASSINFO(NTexture)

public:
    NTexture();
    explicit NTexture(const NXML& xml);
    NTexture(const NTexture& other);
    NTexture& operator=(const NTexture& other);
    ~NTexture() override;

    std::string GetTagName() const override;
    // Feeds "Path", "RepeatMode", "OriginH", "OriginV", "Scale" (defaults included).
    void UpdateChecksum(NChecksum& sum) const override;

    // Key by key in the feed order: "Path", "OriginH", "OriginV" as text without
    // regard to case, "RepeatMode" as text with case, "Scale" as numbers.
    bool IsEqual(const NTexture& other) const;
    bool Differs(const NTexture& other) const { return !IsEqual(other); }
};
