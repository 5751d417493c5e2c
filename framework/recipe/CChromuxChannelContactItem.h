#pragma once
// One channel-contact entry: the channel (the entry number) whose ink is held
// back where it meets contact channels a and b.

#include "framework/recipe/CChromuxItem.h"

#include <cstdint>

class CChromuxChannelContactItem : public CChromuxItem
{
public:
    CChromuxChannelContactItem();
    ~CChromuxChannelContactItem() override;

    void Initialize() override;
    // Channel -1, both contacts 255.
    void Reset() override;

    virtual void SetIndex(int32_t channel);
    virtual int32_t GetIndex() const;
    // Keeps the low 8 bits of each.
    virtual void SetContacts(int32_t a, int32_t b);
    virtual uint8_t GetContactA() const;
    virtual uint8_t GetContactB() const;

private:
    int32_t m_channel = -1;
    uint8_t m_contactA = 255;
    uint8_t m_contactB = 255;
};
