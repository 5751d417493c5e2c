#pragma once
// GRADIENT: a colour item whose value is a gradient of 256 colour entries with a
// stop byte each (255: the entry is a stop), exchanged here as 8-bit data: 256
// records of 4 bytes, then the 256 stop bytes. Field type 107 + space for a
// gradient set from 8 bits, 135 (float RGB) as the reset value.

#include "framework/layout/CLayoutFilterColorItem.h"

constexpr size_t kLayoutGradient8Bytes = 256 * 4 + 256;

class CLayoutGradientItem : public CLayoutFilterColorItem
{
public:
    CLayoutGradientItem(CMemoryController* controller, CLayoutElement* parent);
    ~CLayoutGradientItem() override;

    uint32_t GetKind() const override { return kLayoutKindGradient; }
    CLayoutElement* Clone(CLayoutElement* parent) const override;
    CLayoutGradientItem& operator=(const CLayoutGradientItem& other);
    void Reset() override;
    // Every entry white RGB, stops at entries 0 and 255 only, type 135.
    void ClearValue() override;

    // kLayoutGradient8Bytes out; space and name as GetColor8.
    void GetGradient8(uint8_t* data, int16_t& space, char* name, size_t capacity) const;
    // kLayoutGradient8Bytes in; field type 107 + space.
    void SetGradient8(const uint8_t* data, int16_t space, const char* name);
    void CopyGradientValues(const CLayoutGradientItem& other);

private:
    std::array<uint8_t, kLayoutGradient8Bytes> m_gradient{};
};
