#pragma once
// The plug-in's cache of rendered rectangles: the planar 8-bit pixels a layer filter
// chain rendered for a key (source identifier, rectangle, channels, mode, scale, profile
// name), kept after their last user released them and purged 300000 ms after their last
// retention. Renderings at or below 1:1 are made at their display size; enlargements are
// rendered 1:1 and enlarged. Host thread only.
//
// Time is a 64-bit monotonic millisecond count (injectable for tests): the record's
// 32-bit lastUse is only its low half, so the purge never sees a wrapped tick count.

#include "framework/host/stages/CPIImageRectSharedList.h"
#include "platform/psapi/PSSuites.h"

#include <cstdint>
#include <functional>
#include <memory>
#include <vector>

class CNewDataController;

// In a namespace of its own: framework/host's interface has the same name.
namespace tvrk::extensions {

class CPIImageRectShared
{
public:
    explicit CPIImageRectShared(const CPIImageRectKey& key);
    virtual ~CPIImageRectShared();
    CPIImageRectShared(const CPIImageRectShared&) = delete;
    CPIImageRectShared& operator=(const CPIImageRectShared&) = delete;

    virtual void Retain(uint64_t nowMs);
    virtual int32_t Release();
    virtual int16_t GetInfo(CPIImageRectSharedRecord& record) const;
    // Renders through the chain unless the entry holds pixels for its key: 0, the chain's
    // code, or -108. After a failure the earlier pixels stay.
    virtual int16_t Render(const PSChannelPortsSuite3* suite, CNewDataController* controller,
                           CPILayerFilterCTNR& chain, CPIImageRectSharedRecord& record);

    bool Matches(const CPIImageRectKey& key) const;
    bool HasPixels() const { return !m_pixels.empty(); }
    int32_t Count() const { return m_record.refCount; }
    uint64_t LastUseMs() const { return m_lastUseMs; }

private:
    CPIImageRectSharedRecord m_record;
    std::vector<uint8_t> m_pixels;
    uint64_t m_lastUseMs = 0;
};

class CPIImageRectSharedList : public ::CPIImageRectSharedList
{
public:
    static constexpr uint64_t kPurgeAfterMs = 300000;

    // The suite and controller the renderings read the chains' ports with.
    CPIImageRectSharedList(const PSChannelPortsSuite3* suite, CNewDataController* controller);
    ~CPIImageRectSharedList() override;

    CPIImageRectShared* Find(const CPIImageRectKey& key) const;
    int16_t Acquire(const CPIImageRectKey& key) override;
    int16_t Render(const CPIImageRectKey& key, CPILayerFilterCTNR& chain,
                   CPIImageRectSharedRecord& record) override;
    // Releases the entry when listed, then purges in every case.
    int16_t Release(const CPIImageRectKey& key) override;
    // Deletes every entry nobody holds whose last retention is more than 300000 ms old.
    void Purge();

    // The clock in milliseconds; the default is the system's monotonic clock.
    void SetClockForTesting(std::function<uint64_t()> clock);

private:
    uint64_t Now() const;

    const PSChannelPortsSuite3* m_suite;
    CNewDataController* m_controller;
    std::vector<std::unique_ptr<CPIImageRectShared>> m_entries;
    std::function<uint64_t()> m_clock;
};

} // namespace tvrk::extensions
