/*
 * Tests fill the public members directly, hand the fake over as its base class, and read the
 * counters back afterwards. In the file list, Open raises a hold count per path, Release lowers
 * it, and GetInfo answers only while that count is above zero. The texture cache keeps one hold
 * count across all keys, and its result codes are set by the test.
 */
#pragma once
// In-memory stand-ins for the framework extensions' shared lists: a shared-file list of
// records set up by the test, and a texture cache that hands out a texture of the test's
// and counts every acquisition and release.

#include "framework/host/stages/CPIFileSharedList.h"
#include "framework/host/stages/CPIImageRectSharedList.h"

#include <map>
#include <string>
#include <vector>

namespace tvrk::porttest {

class FakeFileList : public CPIFileSharedList
{
public:
    // Does not look in m_files, so a path without a record opens with 0 and only GetInfo then
    // answers -1. A refused open changes no counter.
    int16_t Open(const NPath& path) override
    {
        if (m_refuse)
            return -108;
        ++m_opens;
        ++m_held[Key(path)];
        return 0;
    }
    void Release(const NPath& path) override
    {
        // Counts unmatched releases too, while the hold stops at zero: one Open and two Releases
        // leave m_releases at 2 and the hold at 0.
        ++m_releases;
        auto it = m_held.find(Key(path));
        if (it != m_held.end() && it->second > 0)
            --it->second;
    }
    int16_t GetInfo(const NPath& path, CPIFileSharedRecord& record) const override
    {
        const std::string key = Key(path);
        const auto held = m_held.find(key);
        const auto file = m_files.find(key);
        // The last Release leaves its entry in m_held with a count of 0, so a missing entry and a
        // zero count are both tested.
        if (held == m_held.end() || held->second == 0 || file == m_files.end())
            return -1;
        record = file->second;
        return 0;
    }
    int Held(const std::string& path) const
    {
        const auto it = m_held.find(path);
        return it == m_held.end() ? 0 : it->second;
    }
    int HeldTotal() const
    {
        int total = 0;
        for (const auto& [path, count] : m_held)
            total += count;
        return total;
    }
    static std::string Key(const NPath& path) { return path.GetStdString(NString::kEncodingUTF8); }

    std::map<std::string, CPIFileSharedRecord> m_files;
    std::map<std::string, int> m_held;
    int m_opens = 0;
    int m_releases = 0;
    bool m_refuse = false;
};

class FakeTextureCache : public CPIImageRectSharedList
{
public:
    int16_t Acquire(const CPIImageRectKey& key) override
    {
        if (m_acquireResult != 0)
            return m_acquireResult;
        // Reached only on success, so a failed Acquire leaves no key and no hold to release.
        m_acquired.push_back(key);
        ++m_held;
        return 0;
    }
    int16_t Render(const CPIImageRectKey&, CPILayerFilterCTNR&, CPIImageRectSharedRecord& record) override
    {
        // Counted before the result is checked, so failed renders show up as well; on failure the
        // record stays untouched.
        ++m_renders;
        if (m_renderResult != 0)
            return m_renderResult;
        record.pixels = m_texture;
        record.transparencyPlane = m_transparencyPlane;
        return 0;
    }
    int16_t Release(const CPIImageRectKey&) override
    {
        ++m_releases;
        // Has no floor, unlike the file list: one release too many shows as -1. The hold drops
        // even when m_releaseResult reports an error.
        --m_held;
        return m_releaseResult;
    }

    std::vector<CPIImageRectKey> m_acquired;
    int m_held = 0;
    int m_renders = 0;
    int m_releases = 0;
    int16_t m_acquireResult = 0;
    int16_t m_renderResult = 0;
    int16_t m_releaseResult = 0;
    TImageRect m_texture{};
    int32_t m_transparencyPlane = -1;
};

} // namespace tvrk::porttest
