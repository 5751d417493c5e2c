/*
 * Keeps one heap array that Reserve replaces, freeing the old one first so that both never exist
 * together.
 */
#include "libs/geometric/CDummyBuffer.h"

#include <new>

CDummyBuffer::CDummyBuffer() = default;

CDummyBuffer::~CDummyBuffer()
{
    delete[] m_data;
}

uint32_t CDummyBuffer::GetSize() const
{
    return m_size;
}

unsigned char* CDummyBuffer::GetData() const
{
    return m_data;
}

int32_t CDummyBuffer::Reserve(uint32_t n)
{
    if (m_size < n) {
        delete[] m_data;
        m_data = nullptr;
        m_size = 0;
    }
    // Also true for Reserve(0) on a fresh buffer, which allocates a zero-length array.
    if (!m_data) {
        m_data = new (std::nothrow) unsigned char[n];
        if (!m_data)
            return -108;
        m_size = n;
    }
    return 0;
}
