/*
 * Reads the "Path" children of a record into an owned list of entries and writes them back as
 * children from GetXML. The base class handles the rest of the record, so SetXML lets it read
 * first and then takes the children out of its store. SetXML adds to the list without emptying it;
 * a caller who wants to replace the entries calls Clear before it.
 */
#include "libs/color/NWorkingPaths.h"

#include "libs/utilities/Boundary.h"
#include "libs/utilities/NDataContainerArray.h"

N_IMPLEMENT_DYNCREATE(NWorkingPaths, NColorBaseXML)

NWorkingPaths::NWorkingPaths()
{
    WriteDefaults({});
}

NWorkingPaths::NWorkingPaths(const NXML& xml) : NWorkingPaths()
{
    SetXML(xml);
}

NWorkingPaths::NWorkingPaths(const void* text, uint32_t length) : NWorkingPaths()
{
    ReadXMLText(text, length);
}

NWorkingPaths::NWorkingPaths(const NWorkingPaths& other) : NColorBaseXML(other)
{
    // Each entry is cloned, since the lists own their entries and must not share them.
    for (const auto& entry : other.m_entries)
        m_entries.push_back(std::make_unique<NWPath>(*entry));
}

NWorkingPaths& NWorkingPaths::operator=(const NWorkingPaths& other)
{
    // Without this test a self-assignment would clear the list that it is about to copy from.
    if (&other == this)
        return *this;
    CopyXML(other);
    m_entries.clear();
    for (const auto& entry : other.m_entries)
        m_entries.push_back(std::make_unique<NWPath>(*entry));
    return *this;
}

NWorkingPaths::~NWorkingPaths() = default;

std::string NWorkingPaths::GetTagName() const
{
    return "WorkingPaths";
}

NXML NWorkingPaths::GetXML() const
{
    return WriteWithChildren(m_entries);
}

int NWorkingPaths::SetXML(const NXML& xml)
{
    const int base = NColorBaseXML::SetXML(xml);
    if (base != 0)
        return base;
    // Entries appended before a failure stay in the list; the caller sees only the -1.
    try {
        TakeChildren("Path",
                     [this](const NXML& child) { m_entries.push_back(std::make_unique<NWPath>(child)); });
        return 0;
    } catch (...) {
        tvrk::TellCurrentFailure(__func__);
        return -1;
    }
}

bool NWorkingPaths::IsEmpty() const
{
    return m_entries.empty();
}

void NWorkingPaths::UpdateChecksum(NChecksum& sum) const
{
    for (const auto& entry : m_entries)
        entry->UpdateChecksum(sum);
}

NWPath* NWorkingPaths::FindByVar(const NString& name) const
{
    for (const auto& entry : m_entries) {
        NString var;
        // Entries without a "var" are passed over. The returned pointer still belongs to the list
        // and dies with Clear or an assignment to the list.
        if (entry->GetString("var", var) && var.CompareNoCase(name) == 0)
            return entry.get();
    }
    return nullptr;
}

NWPath NWorkingPaths::GetCopyAt(int index) const
{
    if (index < 0 || index >= GetCount())
        return NWPath();
    return *m_entries[static_cast<size_t>(index)];
}

void NWorkingPaths::Add(NWPath* entry)
{
    // The entry must come from new and must not be deleted by the caller, because the unique_ptr
    // made here will delete it. Null is ignored, so no stored entry is null and the loops need no
    // check.
    if (entry != nullptr)
        m_entries.emplace_back(entry);
}

bool NWorkingPaths::operator==(const NWorkingPaths& other) const
{
    if (m_entries.size() != other.m_entries.size())
        return false;
    // Position counts: the same paths in another order are unequal. This list's entry is the left
    // operand, so the one-sided "create" rule of NWPath carries over, and a == b may differ from b
    // == a.
    for (size_t i = 0; i < m_entries.size(); ++i)
        if (!(*m_entries[i] == *other.m_entries[i]))
            return false;
    return true;
}
