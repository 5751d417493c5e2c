#include "libs/color/NInkScheme.h"

N_IMPLEMENT_DYNCREATE(NInkScheme, NColorBaseXML)

NInkScheme::NInkScheme() = default;

NInkScheme::NInkScheme(const NInkScheme& other) : NColorBaseXML(other)
{
    for (const auto& ink : other.m_inks)
        AddInk(*ink);
}

NInkScheme& NInkScheme::operator=(const NInkScheme& other)
{
    if (&other == this)
        return *this;
    CopyXML(other);
    m_inks.clear();
    for (const auto& ink : other.m_inks)
        AddInk(*ink);
    return *this;
}

NInkScheme::~NInkScheme() = default;

std::string NInkScheme::GetTagName() const
{
    return "PrintScheme";
}

void NInkScheme::AddInk(const NInkColor& ink)
{
    m_inks.push_back(std::make_unique<NInkColor>(ink));
}

int NInkScheme::GetInkCount() const
{
    return static_cast<int>(m_inks.size());
}

const NInkColor& NInkScheme::GetInk(int index) const
{
    if (index < 0 || index >= GetInkCount())
        return m_noInk;
    return *m_inks[static_cast<size_t>(index)];
}
