#pragma once
// A reusable work block of the separator: grown when too small, never shrunk,
// its contents not kept across a growth.

#include <cstdint>
#include <memory>

class CChromuxDummyBuffer
{
public:
    CChromuxDummyBuffer();
    virtual ~CChromuxDummyBuffer();
    CChromuxDummyBuffer(const CChromuxDummyBuffer&) = delete;
    CChromuxDummyBuffer& operator=(const CChromuxDummyBuffer&) = delete;

    virtual uint32_t GetCapacity() const;
    virtual uint8_t* GetData() const;
    // A block of at least `length` bytes: a smaller one is replaced by one of
    // exactly `length` bytes. -1 (and no block) when it cannot be had, else 0.
    virtual int32_t Reserve(uint32_t length);
    void Free();

private:
    uint32_t m_capacity = 0;
    std::unique_ptr<uint8_t[]> m_data;
};
