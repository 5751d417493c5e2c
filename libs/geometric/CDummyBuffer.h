#pragma once
// A growable byte buffer reused as scratch memory. It only grows: a request
// that fits keeps the array (and its bytes); a larger one frees it and
// allocates a new array, so the contents are lost when it grows.

#include <cstdint>

class CDummyBuffer
{
public:
    CDummyBuffer();
    CDummyBuffer(const CDummyBuffer&) = delete;
    CDummyBuffer& operator=(const CDummyBuffer&) = delete;
    virtual ~CDummyBuffer();

    virtual uint32_t GetSize() const;
    virtual unsigned char* GetData() const;
    // At least n bytes: 0, or -108 when the allocation fails (the buffer is then
    // empty: size 0, no data).
    virtual int32_t Reserve(uint32_t n);

private:
    uint32_t m_size = 0;
    unsigned char* m_data = nullptr;
};
