#pragma once
// NMap: a small owned table of bytes, empty when its size is 0. The coloration filter
// keeps its 65,536-entry curve tables (32-bit values) in one.
#include <cstdint>
#include <memory>

class NMap
{
public:
    static constexpr int32_t kCurveEntries = 65536;

    NMap() = default;
    // A copy of the other's bytes; std::bad_alloc when they cannot be held.
    NMap(const NMap& other);
    NMap& operator=(const NMap& other);
    virtual ~NMap();

    // Replaces the table by one of bytes zero bytes; false (and an empty table) when
    // the memory cannot be had.
    bool Allocate(int64_t bytes);
    void Free();
    bool IsEmpty() const { return m_size == 0; }
    int64_t GetSize() const { return m_size; }
    void* GetData() { return m_data.get(); }
    const void* GetData() const { return m_data.get(); }
    int32_t* GetInt32() { return reinterpret_cast<int32_t*>(m_data.get()); }
    const int32_t* GetInt32() const { return reinterpret_cast<const int32_t*>(m_data.get()); }

private:
    int64_t m_size = 0;
    std::unique_ptr<uint8_t[]> m_data;
};
