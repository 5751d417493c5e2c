/*
 * Holds one handle from the caller's controller, with its address known only between the first
 * lock and the last matching unlock. The destructor uses the controller again, so the controller
 * must outlive the object.
 */
#include "framework/host/tiles/TileMemory.h"

#include "libs/utilities/NException.h"
#include "platform/psapi/PSCodes.h"

#include <cstring>
#include <limits>

int32_t TileMemory::CheckedBytes(int64_t bytes)
{
    // Tested before narrowing: 65536 x 65536 bytes is 4294967296, which the cast would turn into
    // 0.
    if (bytes < 0 || bytes > std::numeric_limits<int32_t>::max())
        throw NException("tile buffer geometry does not fit a 32-bit handle size", psapi::kPSMemFullErr);
    return static_cast<int32_t>(bytes);
}

int32_t TileMemory::MoveBoundsTo(VRect& bounds, int32_t h, int32_t v)
{
    // Bottom and right move while top and left still hold their old values: top 10, bottom 74 and
    // v 100 give shift 90, bottom 164.
    const int32_t shift = v - bounds.top;
    bounds.bottom += shift;
    bounds.right += h - bounds.left;
    bounds.top = v;
    bounds.left = h;
    return shift;
}

TileMemory::TileMemory(CNewDataController* controller, int64_t size) : m_controller(controller)
{
    const int32_t bytes = CheckedBytes(size);
    if (!m_controller)
        throw NException("tile buffer without a memory controller", psapi::kPSMemFullErr);
    m_handle = m_controller->NewHandle(bytes);
    if (!m_handle)
        throw NException("no memory for a tile buffer", m_controller->GetFailureCode());
    m_size = bytes;
}

TileMemory::~TileMemory()
{
    if (m_controller && m_handle)
        m_controller->DisposeHandle(m_handle);
    m_handle = nullptr;
    m_size = 0;
}

uint8_t* TileMemory::Lock()
{
    if (!m_handle)
        return m_data;
    if (m_lockCount++ == 0) {
        m_data = static_cast<uint8_t*>(m_controller->LockHandle(m_handle, 0));
        if (!m_data) {
            // Takes back the increment above, so the next Lock tries the handle again.
            m_lockCount = 0;
            throw NException("a tile buffer's memory could not be locked", psapi::kPSMemFullErr);
        }
    }
    return m_data;
}

void TileMemory::Unlock()
{
    if (!m_handle)
        return;
    if (m_lockCount-- == 1) {
        m_controller->UnlockHandle(m_handle);
        m_data = nullptr;
    }
}

void TileMemory::Fill(uint8_t value)
{
    // Under a caller's lock this only raises the count, so the caller's pointer survives the
    // Unlock below.
    uint8_t* data = Lock();
    if (!data)
        throw NException("a tile buffer without memory cannot be filled", psapi::kPSMemFullErr);
    std::memset(data, value, static_cast<size_t>(m_size));
    Unlock();
}
