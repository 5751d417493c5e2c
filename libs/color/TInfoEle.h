#pragma once
// One value of an information record: its text and a kind code (0..255 once
// stored in a file).
#include "libs/utilities/NString.h"

#include <cstdint>

struct TInfoEle
{
    TInfoEle() = default;
    TInfoEle(const NString& value, int32_t kind) : m_value(value), m_kind(kind) {}
    virtual ~TInfoEle() = default;
    TInfoEle(const TInfoEle&) = default;
    TInfoEle& operator=(const TInfoEle&) = default;

    bool operator==(const TInfoEle& other) const
    {
        return m_kind == other.m_kind && m_value.GetStdString() == other.m_value.GetStdString();
    }

    NString m_value;
    int32_t m_kind = 0;
};
