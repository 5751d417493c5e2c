/*
 * Drives the memory controllers through their handle interface, then a big-endian serializer and a
 * byte comparison. The usual path is to make a handle, lock it for a data pointer, use the bytes,
 * unlock and dispose. A failure code stays in the controller until a later call reads or clears
 * it, so the order of the checks matters as much as their values. The base controller, in
 * contrast, hands out nothing and reports no error for it.
 */
#include "libs/utilities/CMemoryController.h"
#include "libs/utilities/BytesEqual.h"
#include "libs/utilities/CNewDataController.h"
#include "libs/utilities/CSerializer.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <cstring>
#include <thread>
#include <vector>

TEST(CNewDataController, HandlesHoldTheirSizeAndAlignedData)
{
    CNewDataController controller;
    // Zero is a valid size: it must still give a handle and a data pointer that are not null,
    // unlike the negative size refused in the next test.
    for (int32_t size : {0, 1, 7, 100}) {
        MemoryHandle handle = controller.NewHandle(size);
        ASSERT_NE(handle, nullptr) << size;
        EXPECT_EQ(controller.GetLastError(), 0);
        EXPECT_EQ(controller.GetHandleSize(handle), size);
        void* data = controller.LockHandle(handle, 0);
        ASSERT_NE(data, nullptr);
        // Pointers and doubles are stored in the blocks: the data must be aligned for them.
        EXPECT_EQ(reinterpret_cast<uintptr_t>(data) % alignof(std::max_align_t), 0u) << size;
        // The data begins kDataOffset bytes past the handle's own address, so a change to that
        // offset also affects the alignment checked above.
        EXPECT_EQ(static_cast<unsigned char*>(data),
                  reinterpret_cast<unsigned char*>(handle) + CNewDataController::kDataOffset);
        if (size > 0)
            std::memset(data, 0xAB, static_cast<size_t>(size));
        controller.UnlockHandle(handle);
        controller.DisposeHandle(handle);
        EXPECT_EQ(controller.GetLastError(), 0);
    }
}

TEST(CNewDataController, ErrorsAreReadAndCleared)
{
    CNewDataController controller;
    EXPECT_EQ(controller.NewHandle(-1), nullptr);
    // Reading the code resets it: the first call gives -108 and the second 0.
    EXPECT_EQ(controller.GetLastError(), -108);
    EXPECT_EQ(controller.GetLastError(), 0);

    MemoryHandle handle = controller.NewHandle(16);
    // Growing from 16 to 32 is refused with -111 and the handle keeps its old size, so a caller
    // must test the result before writing more bytes.
    EXPECT_FALSE(controller.SetHandleSize(handle, 32));
    EXPECT_EQ(controller.GetHandleSize(handle), 16); // also clears the error...
    // The refusal is provoked again because the size query above has already wiped the first -111.
    EXPECT_FALSE(controller.SetHandleSize(handle, 32));
    EXPECT_EQ(controller.GetLastError(), -111);
    EXPECT_EQ(controller.GetLastError(), 0);
    controller.DisposeHandle(handle);

    // Disposing null is accepted and leaves no error behind.
    controller.DisposeHandle(nullptr);
    EXPECT_EQ(controller.GetLastError(), 0);
    EXPECT_EQ(controller.GetStateCode(), 0);
    EXPECT_EQ(controller.GetSelf(), &controller);
}

// The band threads of a layer transfer share one controller for their tiles' memory:
// every handle keeps its own size and bytes, and a refusal among them still reads as a
// failure code.
TEST(CNewDataController, OneControllerServesSeveralThreadsAtOnce)
{
    CNewDataController controller;
    constexpr int kThreads = 8;
    // One slot per thread, so the counters need no lock; the main thread reads them only after the
    // joins.
    std::vector<int> faults(kThreads, 0);
    std::vector<std::thread> threads;
    for (int t = 0; t < kThreads; ++t)
        threads.emplace_back([&controller, &faults, t] {
            for (int32_t round = 0; round < 200; ++round) {
                // Sizes run from 1 to 300 and differ between threads in the same round: in round
                // 10 thread 0 asks for 71 bytes and thread 1 for 72.
                const int32_t size = 1 + (round * 37 + t) % 300;
                MemoryHandle handle = controller.NewHandle(size);
                if (!handle || controller.GetHandleSize(handle) != size) {
                    ++faults[size_t(t)];
                    continue;
                }
                auto* data = static_cast<unsigned char*>(controller.LockHandle(handle, 0));
                // Each thread fills its block with its own number, so a block shared with another
                // thread would show foreign bytes in the loop below.
                std::memset(data, t, size_t(size));
                for (int32_t i = 0; i < size; ++i)
                    if (data[i] != t)
                        ++faults[size_t(t)];
                controller.UnlockHandle(handle);
                controller.DisposeHandle(handle);
                // Rounds 0, 50, 100 and 150 provoke a refusal. Calls from other threads, including
                // ones that clear the error, can run between the refusal and the read, and -108
                // must still come back.
                if (round % 50 == 0 &&
                    (controller.NewHandle(-1) != nullptr || controller.GetFailureCode() != -108))
                    ++faults[size_t(t)];
            }
        });
    for (std::thread& thread : threads)
        thread.join();
    for (int t = 0; t < kThreads; ++t)
        EXPECT_EQ(faults[size_t(t)], 0) << "thread " << t;
}

TEST(CMemoryController, BaseAllocatesNothing)
{
    CMemoryController controller;
    // A null handle comes without an error code here, so a caller has to test the handle itself.
    EXPECT_EQ(controller.NewHandle(10), nullptr);
    EXPECT_EQ(controller.GetLastError(), 0);
    EXPECT_EQ(controller.LockHandle(nullptr, 0), nullptr);
    EXPECT_EQ(controller.GetHandleSize(nullptr), 0);
    EXPECT_FALSE(controller.SetHandleSize(nullptr, 1));
    EXPECT_EQ(controller.GetLastError(), 0);
    EXPECT_EQ(controller.GetStateCode(), -1);
}

TEST(CSerializer, BigEndianIntegersAndRawBytes)
{
    unsigned char buffer[16] = {};
    unsigned char* cursor = buffer;
    CSerializer writer(&cursor);
    const unsigned char raw[3] = {9, 8, 7};
    // The cursor moves 4 + 4 + 3 = 11 bytes, and -2 goes out in two's complement as FF FF FF FE.
    writer.WriteInt32(0x01020304).WriteInt32(-2).WriteBytes(raw, 3);
    EXPECT_EQ(cursor, buffer + 11);
    const unsigned char expected[11] = {1, 2, 3, 4, 0xFF, 0xFF, 0xFF, 0xFE, 9, 8, 7};
    EXPECT_EQ(std::memcmp(buffer, expected, sizeof expected), 0);

    // The serializer moves the caller's own pointer, so setting it back to the start is what lets
    // the reader see the written bytes.
    cursor = buffer;
    CSerializer reader(&cursor);
    int a = 0;
    int b = 0;
    unsigned char back[3] = {};
    reader.ReadInt32(a).ReadInt32(b).ReadBytes(back, 3);
    EXPECT_EQ(a, 0x01020304);
    EXPECT_EQ(b, -2);
    EXPECT_EQ(std::memcmp(back, raw, 3), 0);
    EXPECT_EQ(cursor, buffer + 11);
}

TEST(BytesEqual, Table)
{
    const char a[] = "abcd";
    const char b[] = "abXd";
    struct Row
    {
        int32_t n;
        bool expected;
    };
    // The strings differ only at index 2, so 3 is the first length that compares unequal. A
    // negative length compares nothing and counts as equal, just like zero.
    for (const Row& row : {Row{-1, true}, Row{0, true}, Row{2, true}, Row{3, false}, Row{4, false}})
        EXPECT_EQ(BytesEqual(a, b, row.n), row.expected) << row.n;
    EXPECT_TRUE(BytesEqual(nullptr, nullptr, 0));
}
