/*
 * Checks the memory handle functions through a block's whole life (create, size, lock, unlock,
 * dispose) and the error code that each step leaves behind. The code is shared state, so a test
 * reads it straight after the call it belongs to. FailingHandles swaps the shared handle table for
 * one scope, and the last test installs and removes a shared image registry.
 */
#include "framework/filters/MemoryHandles.h"
#include "framework/filters/SharedImageRegistry.h"

#include <gtest/gtest.h>

#include <cstring>

namespace {

// A handle table whose allocations all fail, installed for its lifetime.
struct FailingHandles
{
    static HostMemoryHandle Refuse(int32_t) { return nullptr; }
    FailingHandles()
    {
        // Start from the heap's own table and replace only the allocation, so that size queries on
        // existing blocks still work.
        m_procs = GetHeapMemoryHandleProcs();
        m_procs.newHandle = Refuse;
        SetMemoryHandleProcs(&m_procs);
    }
    ~FailingHandles() { SetMemoryHandleProcs(nullptr); }
    MemoryHandleProcs m_procs;
};

} // namespace

TEST(MemoryHandles, NewBlocksAreZeroFilledAndKeepTheirSize)
{
    // Size 0 is a real block: its handle and its locked pointer must both be non-null.
    for (int32_t size : {0, 1, 264, 70000}) {
        HostMemoryHandle handle = NewMemoryHandle(size);
        ASSERT_NE(handle, nullptr) << size;
        EXPECT_EQ(GetMemoryHandleLastError(), 0);
        EXPECT_EQ(GetMemoryHandleSize(handle), size);
        auto* bytes = static_cast<unsigned char*>(LockMemoryHandle(handle));
        ASSERT_NE(bytes, nullptr);
        for (int32_t i = 0; i < size; ++i)
            ASSERT_EQ(bytes[i], 0) << size << " at " << i;
        std::memset(bytes, 0xAB, static_cast<size_t>(size));
        UnlockMemoryHandle(handle);
        DisposeMemoryHandle(handle);
        EXPECT_EQ(GetMemoryHandleLastError(), 0);
    }
}

TEST(MemoryHandles, LastErrorCodes)
{
    EXPECT_EQ(GetMemoryHandleSize(nullptr), 0);
    // A null handle gives -109; a negative size or a refused allocation gives -108.
    EXPECT_EQ(GetMemoryHandleLastError(), -109);
    HostMemoryHandle handle = NewMemoryHandle(4);
    // Success puts the code back to 0, so the next -109 comes from the dispose call.
    EXPECT_EQ(GetMemoryHandleLastError(), 0);
    DisposeMemoryHandle(nullptr);
    EXPECT_EQ(GetMemoryHandleLastError(), -109);
    EXPECT_EQ(NewMemoryHandle(-1), nullptr);
    EXPECT_EQ(GetMemoryHandleLastError(), -108);
    {
        FailingHandles failing;
        EXPECT_EQ(NewMemoryHandle(16), nullptr);
        EXPECT_EQ(GetMemoryHandleLastError(), -108);
        // Blocks made before keep working.
        EXPECT_EQ(GetMemoryHandleSize(handle), 4);
    }
    DisposeMemoryHandle(handle);
    EXPECT_EQ(LockMemoryHandle(nullptr), nullptr);
}

TEST(SharedImageRegistry, NoneUntilInstalled)
{
    struct Registry : SharedImageRegistry
    {
        void RegisterImage(const NPath&) override {}
        void ReleaseImage(const NPath&) override {}
    } registry;
    EXPECT_EQ(GetSharedImageRegistry(), nullptr);
    SetSharedImageRegistry(&registry);
    EXPECT_EQ(GetSharedImageRegistry(), &registry);
    // Uninstalled before the local registry goes out of scope.
    SetSharedImageRegistry(nullptr);
    EXPECT_EQ(GetSharedImageRegistry(), nullptr);
}
