#pragma once
// The texture of a coloration item (element "Texture"): the image file ("Path"),
// how it repeats ("RepeatMode"), its origin ("OriginH", "OriginV": a number and a
// unit name) and its scale in percent ("Scale"), each with a default in the
// second store. The coloration filter reads no texture image: the host that renders
// a Texture item loads "Path" and installs the item's colouring itself.
#include <cstdint>
#include <string>

#include "libs/color/NColorBaseXML.h"

class NTexture : public NColorBaseXML
{
    N_DECLARE_CLASSINFO(NTexture)

public:
    NTexture();
    explicit NTexture(const NXML& xml);
    // The bytes parsed as XML; text that does not parse leaves the defaults alone.
    NTexture(const void* text, uint32_t length);
    NTexture(const NTexture& other);
    NTexture& operator=(const NTexture& other);
    ~NTexture() override;

    // Repeat modes of "RepeatMode".
    enum RepeatMode : int32_t { kRepeatInfinite = 0, kRepeatSize = 1, kRepeatFullRapport = 2 };
    // "Infinite" 0, "Repeatsize" 1, "Fullrapport" 2 (letter case ignored); anything else 0.
    static int32_t ParseTextureRepeatMode(const std::string& text);
    // The text of a code; any code but 1 and 2 gives "Infinite".
    static std::string FormatTextureRepeatMode(int32_t code);

    std::string GetTagName() const override;
    // Feeds "Path", "RepeatMode", "OriginH", "OriginV", "Scale" (defaults included).
    void UpdateChecksum(NChecksum& sum) const override;

    // Key by key in the feed order: "Path", "OriginH", "OriginV" as text without
    // regard to case, "RepeatMode" as text with case, "Scale" as numbers.
    bool IsEqual(const NTexture& other) const;
    bool Differs(const NTexture& other) const { return !IsEqual(other); }
};

// The factory of the class name "NTexture": a new record with the defaults.
NBaseObject* NewTexture();
