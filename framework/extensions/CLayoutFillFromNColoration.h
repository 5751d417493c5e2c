#pragma once
// Layout data sources over one coloration, one row per channel (item): row n of a
// template shows channel n, after the row's container has mapped it (a BODY through its
// ORDER table). CLayoutFillFromNColoration fills and stores visibility, lock, colour and
// gradient chips (with the coloration's profile and proofing settings and the channel's
// inks), texture images, names, numbers and the named values of the channel's
// colour-library information, and passes names it does not know to FillFieldByPrefix
// with the command's document properties and user values. CLayoutFillMaskFromNColoration
// paints only the colour and gradient chips, black and with a grey ramp, so that the
// template yields a mask of where its chips lie. Field names are compared without regard
// to case; row -1 is the template without a channel.
//
// The coloration is not owned and must outlive the use.

#include "framework/layout/CLayoutFillData.h"

#include <cstdint>
#include <string>

class CLayoutFieldItem;
class NColoration;
class NColorationItem;

class CLayoutFillFromNColoration : public CLayoutFillData
{
public:
    CLayoutFillFromNColoration() = default;
    explicit CLayoutFillFromNColoration(NColoration* coloration) : m_coloration(coloration) {}

    void SetColoration(NColoration* coloration) { m_coloration = coloration; }
    NColoration* GetColoration() const { return m_coloration; }
    // The source is an NColoration.
    void SetSource(void* source) override;
    // False for no element, no coloration, or no channel at the row (the element's data
    // flag then cleared); true otherwise.
    bool FillItem(int32_t record, CLayoutElement* child, int32_t direction, int32_t index) override;
    // The channel's inks on a chip: filling shows them when the coloration's ink setting
    // names a scheme of the process-wide folder and the channel has ink levels (each
    // level scaled by the channel's opacity), else switches the chip's ink mode off;
    // storing takes the chip's levels when its ink display and mode are on (opacity
    // 255), else clears the channel's levels.
    void FillInks(CLayoutFieldItem& element, NColorationItem& channel, int32_t direction);

private:
    // The colour and gradient entries on a chip: filled with the coloration's settings
    // and inks, or stored into the channel.
    void ExchangeColor(CLayoutFieldItem& field, NColorationItem& channel, const std::string& name,
                       bool store);
    // The element's image path becomes the texture's, the shared-file list keeping the
    // new file instead of the old one.
    void StoreTexturePath(CLayoutFieldItem& field, NColorationItem& channel);

    NColoration* m_coloration = nullptr;
};

class CLayoutFillMaskFromNColoration : public CLayoutFillData
{
public:
    CLayoutFillMaskFromNColoration() { InitMask(); }
    explicit CLayoutFillMaskFromNColoration(NColoration* coloration) : m_coloration(coloration)
    {
        InitMask();
    }

    void SetColoration(NColoration* coloration) { m_coloration = coloration; }
    void SetSource(void* source) override;
    // Fills "FullColor", "Color", "FullGradient" and "Gradient" chips of channels that
    // are no texture with the mask; storing changes nothing.
    bool FillItem(int32_t record, CLayoutElement* child, int32_t direction, int32_t index) override;
    // Mask colour 0; the ramp from (0, 0, 0, 0) to (255, 0, 0, 0) between its two keys.
    void InitMask();

    const uint8_t* GetMaskColor() const { return m_color; }
    const uint8_t* GetMaskRamp() const { return m_ramp; }

private:
    NColoration* m_coloration = nullptr;
    uint8_t m_color[4] = {0, 0, 0, 0};
    // 256 entries of four bytes, then the key table: the layout of an 8-bit gradient.
    uint8_t m_ramp[256 * 4 + 256] = {};
};
