/*
 * Keeps the repeated cell's margins and order table, reads them from template attributes, and
 * works out the cell's position when it is left automatic. SetAttribute handles the keys it knows
 * and passes the rest to the container. Automatic positions are computed on each call from the
 * sibling sections, reached through the parent, so they need no update when a sibling changes. The
 * order table starts as the identity, and MapIndex reads it.
 */
#include "framework/layout/CLayoutBody.h"

#include "libs/geometric/TextScanners.h"

#include <cstring>

CLayoutBody::CLayoutBody(CMemoryController* controller, CLayoutElement* parent)
    : CLayoutContainer(controller, parent)
{
    // The table is zero-filled at first, which would map all its entries to 0.
    ResetOrder();
    AddKeys({"MARGIN_TOP=", "MARGIN_LEFT=", "ORDER="});
}

CLayoutBody::~CLayoutBody() = default;

CLayoutElement* CLayoutBody::Clone(CLayoutElement* parent) const
{
    // The caller receives a raw pointer to a new object under the given parent; the contents
    // follow by assignment.
    auto* copy = new CLayoutBody(m_controller, parent);
    *copy = *this;
    return copy;
}

CLayoutBody& CLayoutBody::operator=(const CLayoutBody& other)
{
    if (&other != this)
        CopyBody(other);
    return *this;
}

double CLayoutBody::GetTop(double scale) const
{
    if (!IsTopAuto())
        return CLayoutContainer::GetTop(scale);
    // Below the header and the rules of the layout it belongs to.
    const CLayoutElement* header = m_parent ? m_parent->GetSection(kLayoutKindHeader) : nullptr;
    const CLayoutElement* rules = m_parent ? m_parent->GetSection(kLayoutKindRules) : nullptr;
    // Without a parent that yields both sections there is nothing to stand below, so the cell
    // starts at 0.
    if (!header || !rules)
        return 0;
    return header->GetTop(scale) + header->GetHeight(scale) + rules->GetHeight(scale);
}

double CLayoutBody::GetLeft(double scale) const
{
    if (!IsLeftAuto())
        return CLayoutContainer::GetLeft(scale);
    const CLayoutElement* header = m_parent ? m_parent->GetSection(kLayoutKindHeader) : nullptr;
    return header ? header->GetLeft(scale) : 0;
}

bool CLayoutBody::SetAttribute(const std::string& key, const char* value, int32_t length,
                               const char* baseFolder)
{
    if (key == "MARGIN_TOP=") {
        // Scale 1 stores the template's number as an unscaled value; the getters apply the scale
        // later.
        SetMarginTop(LayoutValueToInt(value, length), 1);
        return true;
    }
    if (key == "MARGIN_LEFT=") {
        SetMarginLeft(LayoutValueToInt(value, length), 1);
        return true;
    }
    if (key == "ORDER=") {
        int32_t entry = 0, at = 0;
        // For "3,1,2" entries 0, 1 and 2 become 3, 1 and 2. Entries the list does not reach keep
        // their earlier values.
        while (at < length && entry < kLayoutOrderEntries) {
            int first = 0, last = 0;
            if (!ScanDelimitedToken(value + at, length - at, &first, &last, ",", 1))
                break;
            m_order[entry++] = LayoutValueToInt(value + at + first, last - first + 1);
            // Token positions count from value + at and last is inclusive, so this moves to just
            // behind the token.
            at += last + 1;
        }
        return true;
    }
    if (key == "BEGINCHAR=" || key == "ENDCHAR=" || key == "SEPARATORCHAR=") {
        // Decimal codes split at commas, empty tokens skipped; a set holds 15
        // characters, so further codes are dropped.
        LayoutCharSet set{};
        int32_t at = 0;
        while (at < length && set[0] < 15) {
            int first = 0, last = 0;
            if (!ScanDelimitedToken(value + at, length - at, &first, &last, ",", 1))
                break;
            // Element 0 holds the count and the characters follow it: "65,66" gives 2, 65, 66. The
            // cast keeps the low 8 bits of a code.
            set[++set[0]] = static_cast<uint8_t>(LayoutValueToInt(value + at + first, last - first + 1));
            at += last + 1;
        }
        if (key == "BEGINCHAR=")
            SetBeginChars(set);
        else if (key == "ENDCHAR=")
            SetEndChars(set);
        else
            SetSeparatorChars(set);
        return true;
    }
    return CLayoutContainer::SetAttribute(key, value, length, baseFolder);
}

void CLayoutBody::Reset()
{
    CLayoutContainer::Reset();
    m_marginLeft = 0;
    m_marginTop = 0;
    ResetOrder();
}

int32_t CLayoutBody::MapIndex(int32_t entry) const
{
    // Numbers outside 0 to 55 come back unchanged, so entries beyond the table map to themselves.
    return entry >= 0 && entry < kLayoutOrderEntries ? m_order[entry] : entry;
}

int32_t CLayoutBody::GetMarginLeft(double scale) const
{
    // The cast drops the fraction: a scaled margin of 7.5 is reported as 7.
    return static_cast<int32_t>(m_marginLeft.GetScaled(scale));
}

void CLayoutBody::SetMarginLeft(int32_t value, double scale)
{
    m_marginLeft.SetScaled(value, scale);
}

int32_t CLayoutBody::GetMarginTop(double scale) const
{
    return static_cast<int32_t>(m_marginTop.GetScaled(scale));
}

void CLayoutBody::SetMarginTop(int32_t value, double scale)
{
    m_marginTop.SetScaled(value, scale);
}

int32_t CLayoutBody::GetOrder(int32_t entry) const
{
    return entry >= 0 && entry < kLayoutOrderEntries ? m_order[entry] : entry;
}

void CLayoutBody::SetOrder(int32_t entry, int32_t value)
{
    // An entry outside the table is ignored without notice, which keeps the write inside the
    // array.
    if (entry >= 0 && entry < kLayoutOrderEntries)
        m_order[entry] = value;
}

void CLayoutBody::ResetOrder()
{
    for (int32_t i = 0; i < kLayoutOrderEntries; ++i)
        m_order[i] = i;
}

void CLayoutBody::CopyBody(const CLayoutBody& other)
{
    CopyContainer(other);
    m_marginLeft = other.m_marginLeft;
    m_marginTop = other.m_marginTop;
    // The table is a plain integer array of the same size in both objects, so a byte copy takes
    // all of it.
    std::memcpy(m_order, other.m_order, sizeof m_order);
}
