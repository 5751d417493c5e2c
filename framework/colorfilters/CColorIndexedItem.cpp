/*
 * Holds one palette entry and moves its colour and index through a fixed 8-byte record; the
 * separation settings stay out of the stream, so an entry read back keeps whatever settings it
 * had. CColorIndexed calls Flatten and Unflatten once per entry and steps by the size they report.
 * The owner pointer is only stored here, never followed or freed.
 */
#include "framework/colorfilters/CColorIndexedItem.h"

#include "libs/utilities/CSerializer.h"
#include "platform/base/ByteReader.h"
#include "platform/base/FileFormatError.h"

#include <algorithm>
#include <cstring>

CColorIndexedItem::CColorIndexedItem(CMemoryController* controller, CColorIndexed* owner)
    : CList(controller, 8), m_owner(owner)
{
}

// The marker base is built fresh instead of copied from the source.
CColorIndexedItem::CColorIndexedItem(const CColorIndexedItem& source, CColorIndexed* owner)
    : CList(source.GetController(), 8), CMarker(), m_owner(owner), m_index(source.m_index),
      m_threshold(source.m_threshold), m_step(source.m_step), m_gain(source.m_gain),
      m_intensity(source.m_intensity)
{
    std::memcpy(m_color, source.m_color, sizeof m_color);
}

CColorIndexedItem::~CColorIndexedItem() = default;

int32_t CColorIndexedItem::GetFlattenedSize() const
{
    return kFlatSize;
}

int16_t CColorIndexedItem::Flatten(void* buffer) const
{
    int32_t written = 0;
    return Flatten(buffer, &written);
}

int16_t CColorIndexedItem::Flatten(void* buffer, int32_t* written) const
{
    unsigned char* cursor = static_cast<unsigned char*>(buffer);
    CSerializer serializer(&cursor);
    serializer.WriteBytes(m_color, 4).WriteInt32(m_index);
    if (written != nullptr)
        *written = kFlatSize;
    return 0;
}

int16_t CColorIndexedItem::Unflatten(const void* buffer, int32_t length, int32_t* read)
{
    if (read != nullptr)
        *read = 0;
    if (buffer == nullptr || length < kFlatSize)
        return -1;
    // The reader spans one record even when more bytes follow; the length check above guarantees
    // that its reads of 4 and 4 bytes fit.
    tvrk::base::ByteReader reader(static_cast<const uint8_t*>(buffer), kFlatSize, 0, "indexed colour list",
                                  "entry");
    std::memcpy(m_color, reader.Take(4), 4);
    m_index = reader.S32();
    if (read != nullptr)
        *read = kFlatSize;
    return 0;
}

int16_t CColorIndexedItem::Unflatten(const void*)
{
    return -50;
}

int16_t CColorIndexedItem::Unflatten(const void*, int32_t* read)
{
    if (read != nullptr)
        *read = 0;
    return -50;
}

void CColorIndexedItem::GetColorBytes(uint8_t color[4]) const
{
    std::memcpy(color, m_color, 4);
}

void CColorIndexedItem::SetColorBytes(const uint8_t color[4])
{
    std::memcpy(m_color, color, 4);
}

void CColorIndexedItem::SetIndexFromLightness()
{
    const int32_t mx = std::max({m_color[0], m_color[1], m_color[2]});
    const int32_t mn = std::min({m_color[0], m_color[1], m_color[2]});
    // Colour bytes 200, 100, 50 give (200 + 50) / 2 = 125. The fourth byte takes no part, and the
    // result stays within 0..255.
    m_index = (mx + mn) / 2;
}
