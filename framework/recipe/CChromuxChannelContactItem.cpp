/*
 * Holds one channel number and its two contact bytes. The setters and Reset end with NoteChange,
 * because the section's prepared copies of these values have to be made again after a change.
 */
#include "framework/recipe/CChromuxChannelContactItem.h"

CChromuxChannelContactItem::CChromuxChannelContactItem() = default;

CChromuxChannelContactItem::~CChromuxChannelContactItem() = default;

void CChromuxChannelContactItem::Initialize() {}

void CChromuxChannelContactItem::Reset()
{
    m_channel = -1;
    m_contactA = 255;
    m_contactB = 255;
    NoteChange();
}

void CChromuxChannelContactItem::SetIndex(int32_t channel)
{
    m_channel = channel;
    NoteChange();
}

int32_t CChromuxChannelContactItem::GetIndex() const
{
    return m_channel;
}

void CChromuxChannelContactItem::SetContacts(int32_t a, int32_t b)
{
    // Masking wraps instead of clamping: 256 becomes 0, a real channel, and -1 becomes 255.
    m_contactA = static_cast<uint8_t>(a & 0xFF);
    m_contactB = static_cast<uint8_t>(b & 0xFF);
    NoteChange();
}

uint8_t CChromuxChannelContactItem::GetContactA() const
{
    return m_contactA;
}

uint8_t CChromuxChannelContactItem::GetContactB() const
{
    return m_contactB;
}
