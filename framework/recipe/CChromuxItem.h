#pragma once
// Base of every entry a recipe section holds.

#include <cstdint>

class CChromuxItem
{
public:
    CChromuxItem();
    virtual ~CChromuxItem();
    CChromuxItem(const CChromuxItem&) = delete;
    CChromuxItem& operator=(const CChromuxItem&) = delete;

    virtual void Initialize();
    // Only the low byte of the flag counts.
    virtual bool IsEnabled() const;
    virtual void SetEnabled(int32_t on);
    // Back to the constructed state; each item class says what that clears.
    virtual void Reset();
    virtual void Release();

protected:
    bool Enabled() const { return (m_enabled & 0xFF) != 0; }

private:
    int32_t m_enabled = 1;
};
