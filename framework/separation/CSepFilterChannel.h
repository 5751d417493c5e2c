#pragma once
// The channel separation filter ("Canal"): passes one document channel (one
// that already holds an ink, typically) into the item's ink channel, shaped by
// the item's contrast, a levels curve and the filter's intensity. A negative
// intensity reverses the filter (modes 1 and 2 swap, mode 0 removes ink).
//
// Record after the base record: version 0x10000, intensity (4), channel (4),
// the 256-byte channel-name field (length byte, characters, zeros), the levels
// curve's own record, marks (4), 1020 zero bytes.

#include "framework/separation/CSepFilterWithLevels.h"

class CMemoryController;
class CSeparationChannelIF;

class CSepFilterChannel : public CSepFilterWithLevels
{
public:
    static constexpr uint32_t kType = FourCC("sChn");
    static constexpr int32_t kVersion = 0x10000;
    static constexpr int32_t kNameField = 256;

    // Intensity 100, no channel (-1), empty channel name, levels curve preset 1.
    CSepFilterChannel(CMemoryController* controller, CSeparationItem* owner);
    CSepFilterChannel(const CSepFilterChannel& other, CSeparationItem* owner);
    ~CSepFilterChannel() override;

    uint32_t GetFilterType() const override;
    // Source kind, amount, mode, channel, the reversed levels table and the
    // owner's contrast and plain-ink flag; plane c + 7 for channel c.
    int16_t PrepareFilter(const int32_t* sourceKind) override;
    int32_t GetStreamSize() const override;
    int16_t WriteToStream(uint8_t* buffer, int32_t* written) const override;
    int16_t ReadFromStream(const uint8_t* buffer, int32_t length, int32_t* read) override;

    // Copies the length byte and that many characters.
    virtual void GetChannelName(uint8_t* destination) const;
    virtual void SetChannelName(const uint8_t* lengthPrefixedName);
    virtual int32_t GetChannel() const;
    virtual void SetChannel(int32_t channel);

    CSeparationChannelIF* GetKernel() const;

private:
    uint8_t m_channelName[kNameField] = {};
    int32_t m_channel = -1;
};
