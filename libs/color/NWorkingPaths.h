#pragma once
// The working paths of a print job (element "WorkingPaths"): an ordered, owned
// list of "Path" entries. Other children stay in the record store. An empty
// list writes no document.
#include "libs/color/NWPath.h"

#include <memory>
#include <vector>

class NWorkingPaths : public NColorBaseXML
{
    N_DECLARE_CLASSINFO(NWorkingPaths)
public:
    using Entries = std::vector<std::unique_ptr<NWPath>>;

    NWorkingPaths();
    explicit NWorkingPaths(const NXML& xml);
    NWorkingPaths(const void* text, uint32_t length);
    NWorkingPaths(const NWorkingPaths& other);
    NWorkingPaths& operator=(const NWorkingPaths& other);
    ~NWorkingPaths() override;

    std::string GetTagName() const override;
    NXML GetXML() const override;
    // Appends the "Path" children (exact name) and takes them out of the store.
    int SetXML(const NXML& xml) override;
    bool IsEmpty() const override;
    void UpdateChecksum(NChecksum& sum) const override;

    // The first entry whose "var" equals the name without regard to case.
    NWPath* FindByVar(const NString& name) const;
    // A copy; an empty entry outside the list.
    NWPath GetCopyAt(int index) const;
    // Takes ownership.
    void Add(NWPath* entry);
    int GetCount() const { return static_cast<int>(m_entries.size()); }
    void Clear() { m_entries.clear(); }
    Entries::const_iterator begin() const { return m_entries.begin(); }
    Entries::const_iterator end() const { return m_entries.end(); }
    bool operator==(const NWorkingPaths& other) const;
    bool operator!=(const NWorkingPaths& other) const { return !(*this == other); }

private:
    Entries m_entries;
};
