#pragma once
// The ink recipe of a coloration item (element "InkLevels"): an ordered, owned
// list of NInkHead entries, written as "Head" children with "Num" (the count,
// never read back). An empty record writes no element at all. Identifiers are
// compared as text ("03" is not "3").
#include "libs/color/InkLevelTable.h"
#include "libs/color/NInkHead.h"

#include <cstdint>
#include <memory>
#include <vector>

class NGradient;
class NInkScheme;

class NInkLevels : public NColorBaseXML
{
    N_DECLARE_CLASSINFO(NInkLevels)
public:
    static constexpr int kMaxTableInks = 32;
    static constexpr int kMaxGradientInks = 16;

    using Entries = std::vector<std::unique_ptr<NInkHead>>;

    NInkLevels();
    explicit NInkLevels(const NXML& xml);
    NInkLevels(const void* text, uint32_t length);
    // One entry per ink of the scheme, in its order, at level "0".
    explicit NInkLevels(const NInkScheme& scheme);
    explicit NInkLevels(const InkLevelTable& table);
    NInkLevels(const NInkLevels& other);
    NInkLevels& operator=(const NInkLevels& other);
    ~NInkLevels() override;

    std::string GetTagName() const override;
    // Nothing when there are no entries; else the record store with "Num" and one
    // "Head" child per entry.
    NXML GetXML() const override;
    // Appends the "Head" children (exact name) and takes them out of the store.
    int SetXML(const NXML& xml) override;
    bool IsEmpty() const override;
    // Each entry's contribution, in order.
    void UpdateChecksum(NChecksum& sum) const override;
    // Exactly the scheme's inks in its order, with the levels of the entries of
    // the same ID (the last one wins), 0 for inks new to the record; both stores
    // emptied.
    virtual void MatchScheme(const NInkScheme& scheme);
    // The scheme's inks, all at level "0".
    virtual void ResetToScheme(const NInkScheme& scheme);

    // The low bytes of "ID" and "Level" of at most 32 entries.
    void GetTable(InkLevelTable& table) const;
    int GetCount() const { return static_cast<int>(m_entries.size()); }
    // A copy of the entry; a default entry outside the list.
    NInkHead GetAt(int index) const;
    // The first entry whose "ID" is the text exactly; still owned by the list.
    NInkHead* FindByID(const std::string& id) const;
    // Takes ownership.
    void Add(NInkHead* entry);
    void Clear();
    Entries::const_iterator begin() const { return m_entries.begin(); }
    Entries::const_iterator end() const { return m_entries.end(); }
    void Assign(const NInkLevels& other);
    bool IsEqual(const NInkLevels& other) const;
    bool IsNotEqual(const NInkLevels& other) const { return !IsEqual(other); }
    // A flat 256-level multichannel gradient, one component per entry (at most
    // 16): (255 - t) × Level / 65025.
    NGradient ToGradient(int t) const;

private:
    void AppendFromTable(const InkLevelTable& table);
    void AppendFromScheme(const NInkScheme& scheme);

    Entries m_entries;
};
