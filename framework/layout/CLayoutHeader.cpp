/*
 * Adds two margins to a container, read from attribute text by a strict whole-number reader and
 * stored as scaled values. Text values are taken at scale 1, and the getters scale them on
 * request.
 */
#include "framework/layout/CLayoutHeader.h"

#include <cmath>

bool ReadLayoutWholeNumber(const char* value, int32_t length, int32_t& number)
{
    int32_t i = 0;
    while (i < length && value[i] == ' ')
        ++i;
    bool negative = false;
    if (i < length && value[i] == '-') {
        negative = true;
        ++i;
    }
    int64_t digits = 0, magnitude = 0;
    while (i < length && value[i] >= '0' && value[i] <= '9') {
        // Digits after the tenth are counted but not added, so the magnitude stays below
        // 10000000000 and cannot overflow 64 bits.
        if (digits < 10)
            magnitude = magnitude * 10 + (value[i] - '0');
        ++digits;
        ++i;
    }
    while (i < length && value[i] == ' ')
        ++i;
    // The whole text must be used up, so "12px" and a lone "-" both fail and leave the number
    // untouched.
    if (digits == 0 || i != length)
        return false;
    // The count decides, leading zeros included. At most nine digits reach the cast below, so
    // 999999999 is the largest magnitude it sees.
    if (digits >= 10) {
        number = 2147483647;
        return true;
    }
    number = static_cast<int32_t>(negative ? -magnitude : magnitude);
    return true;
}

CLayoutHeader::CLayoutHeader(CMemoryController* controller, CLayoutElement* parent)
    : CLayoutContainer(controller, parent)
{
    AddKeys({"MARGIN_TOP=", "MARGIN_LEFT="});
}

CLayoutHeader::~CLayoutHeader() = default;

CLayoutElement* CLayoutHeader::Clone(CLayoutElement* parent) const
{
    auto* copy = new CLayoutHeader(m_controller, parent);
    *copy = *this;
    return copy;
}

CLayoutHeader& CLayoutHeader::operator=(const CLayoutHeader& other)
{
    if (&other != this)
        CopyHeader(other);
    return *this;
}

bool CLayoutHeader::SetAttribute(const std::string& key, const char* value, int32_t length,
                                 const char* baseFolder)
{
    if (key == "MARGIN_TOP=" || key == "MARGIN_LEFT=") {
        int32_t number = 0;
        if (ReadLayoutWholeNumber(value, length, number)) {
            if (key == "MARGIN_TOP=")
                SetMarginTop(number, 1);
            else
                SetMarginLeft(number, 1);
        }
        // The key is handled even if its value was refused, so the container is not asked.
        return true;
    }
    return CLayoutContainer::SetAttribute(key, value, length, baseFolder);
}

void CLayoutHeader::Reset()
{
    CLayoutContainer::Reset();
    m_marginLeft = 0;
    m_marginTop = 0;
}

int32_t CLayoutHeader::GetMarginLeft(double scale) const
{
    // The cast drops the fraction towards zero: a scaled 3.75 gives 3 and -3.75 gives -3.
    return static_cast<int32_t>(m_marginLeft.GetScaled(scale));
}

void CLayoutHeader::SetMarginLeft(int32_t value, double scale)
{
    m_marginLeft.SetScaled(value, scale);
}

int32_t CLayoutHeader::GetMarginTop(double scale) const
{
    return static_cast<int32_t>(m_marginTop.GetScaled(scale));
}

void CLayoutHeader::SetMarginTop(int32_t value, double scale)
{
    m_marginTop.SetScaled(value, scale);
}

void CLayoutHeader::CopyHeader(const CLayoutHeader& other)
{
    CopyContainer(other);
    m_marginLeft = other.m_marginLeft;
    m_marginTop = other.m_marginTop;
}
