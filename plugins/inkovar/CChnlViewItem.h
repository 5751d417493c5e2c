#pragma once
// One channel of the document in the coverage list: its name, its position in the
// document's channel list (also its histogram position and the channel the thumbnail
// copies), its selection marks, and the counter its figures come from.

#include "framework/separation/CContainerMarked.h"
#include "libs/geometric/CMarker.h"
#include "libs/utilities/NBaseObject.h"

#include <cstdint>
#include <string>
#include <vector>

class CInkovarIF;

class CChnlViewItem : public NBaseObject, public CMarker
{
public:
    static constexpr uint32_t kType = 0x43686E6C; // 'Chnl'

    CChnlViewItem() = default;
    ~CChnlViewItem() override;

    uint32_t GetType() const { return kType; }
    void SetCoverageStage(const CInkovarIF* counter) { m_counter = counter; }
    // The name as UTF-8 with its zero when it fits in size bytes; false and the buffer
    // untouched otherwise.
    bool GetName(char* buffer, size_t size) const;
    const std::string& Name() const { return m_name; }
    bool SetName(const char* text);
    int32_t GetChannelIndex() const { return m_channel; }
    void SetChannelIndex(int32_t index) { m_channel = index; }
    // -1.0 without a counter or before anything was counted.
    double GetInkAmount() const;
    double GetAreaCoverage() const;

private:
    const CInkovarIF* m_counter = nullptr;
    std::string m_name;
    int32_t m_channel = 0;
};

// The list view's marked view of the entry vector (not owned). Index 0x7FFFFFFF marks or
// unmarks every entry and answers how many changed.
class NVectorMarked : public CContainerMarked
{
public:
    explicit NVectorMarked(std::vector<CChnlViewItem*>* entries = nullptr) : m_entries(entries) {}

    std::vector<CChnlViewItem*>* GetVector() const { return m_entries; }
    void SetVector(std::vector<CChnlViewItem*>* entries) { m_entries = entries; }

    CList* GetContainer() const override { return nullptr; }
    void SetContainer(CList*) override {}
    int32_t GetFirstIndex() const override { return 0; }
    int32_t GetCount() const override;
    void* Lock() override { return m_entries; }
    void Unlock() override {}
    bool IsLocked() const override { return false; }
    // Takes the entry at from out and puts it in at to; false when either is outside.
    bool MoveItem(int32_t from, int32_t to) override;
    int32_t GetReservedIndex() const override { return -1; }
    int32_t FindIndex(const void*) const override { return -1; }
    // An index outside the vector is out of range: false or 0, nothing changes.
    bool IsMarked(int32_t index, int32_t bits) const override;
    int32_t Mark(int32_t index, int32_t bits) override;
    int32_t Unmark(int32_t index, int32_t bits) override;

private:
    CChnlViewItem* EntryAt(int32_t index) const;
    std::vector<CChnlViewItem*>* m_entries;
};
