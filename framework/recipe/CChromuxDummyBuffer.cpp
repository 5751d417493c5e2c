/*
 * Keeps one heap block and its byte count in step, so that repeated requests that fit reuse the
 * same memory.
 */
#include "framework/recipe/CChromuxDummyBuffer.h"

#include <new>

CChromuxDummyBuffer::CChromuxDummyBuffer() = default;

CChromuxDummyBuffer::~CChromuxDummyBuffer() = default;

uint32_t CChromuxDummyBuffer::GetCapacity() const
{
    return m_capacity;
}

uint8_t* CChromuxDummyBuffer::GetData() const
{
    return m_data.get();
}

int32_t CChromuxDummyBuffer::Reserve(uint32_t length)
{
    if (m_data && m_capacity >= length)
        return 0;
    // Freeing first means the two blocks never coexist, and a failed allocation leaves a capacity
    // of 0.
    Free();
    m_data.reset(new (std::nothrow) uint8_t[length]);
    if (!m_data)
        return -1;
    m_capacity = length;
    return 0;
}

void CChromuxDummyBuffer::Free()
{
    m_data.reset();
    m_capacity = 0;
}
