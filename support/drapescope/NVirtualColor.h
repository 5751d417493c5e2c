#pragma once
// The fill colour of a panel: "Space" ("RGB", "CMYK", "LAB", and on reading
// also "RGB16", "CMYK16", "LAB32", in any case) and as its text the component
// values joined by ",". A new colour is RGB 255, 0, 0.
//
// 8-bit lists are read into the component bytes, at most 16 values; 16- and
// 32-bit lists are only counted (at most 16). An unknown "Space" keeps the
// colour as it was. The writer writes three components for RGB and LAB and
// four for CMYK, whatever the count.

#include "support/drapescope/NVirtualBaseXML.h"

#include <array>
#include <cstdint>

class NVirtualColor : public NVirtualBaseXML
{
public:
    static constexpr int32_t kRGB = 0;
    static constexpr int32_t kCMYK = 2;
    static constexpr int32_t kLab = 3;
    static constexpr int32_t kMaxComponents = 16;

    NVirtualColor();

    std::string GetTagName() const override { return "Color"; }
    void SetDefaults() override;
    void SetXML(const NXML& container) override;
    void WriteXML(NXML& output) const override;
    virtual void CopyColor(const NVirtualColor& color);

    int32_t GetSpace() const { return m_space; }
    int32_t GetCount() const { return m_count; }
    const std::array<uint8_t, kMaxComponents>& GetComponents() const { return m_components; }

private:
    int32_t m_space = kRGB;
    int32_t m_count = 3;
    std::array<uint8_t, kMaxComponents> m_components{};
};
