/*
 * Tests the wrappers that offer handle, buffer and resource services as tables of plain function
 * pointers, as the host does. The table entries take no object, so a call is passed to whichever
 * wrapper is alive at that moment, and without one it returns an error or an empty result. The
 * tests therefore control when wrappers are created and destroyed, and the resources wrapper also
 * needs a controller attached.
 */
#include "framework/extensions/HostSuiteWrappers.h"
#include "libs/utilities/CNewDataController.h"
#include "platform/psapi/HostHandle.h"

#include <gtest/gtest.h>

#include <cstring>
#include <memory>

namespace {

constexpr ResType kVRap = FourCC("VRap");

TEST(HostSuiteWrappers, TablesCarryTheHostLayoutAndForwardToTheLiveObject)
{
    CNewDataController memory;
    // Held by pointer so that they can be destroyed halfway through while the tables are still in
    // use.
    auto handles = std::make_unique<CMemCTRLHandleSuite>(&memory);
    auto buffers = std::make_unique<CMemCTRLBufferSuite>(&memory);
    const HandleProcs* hp = CStHandleSuite::GetProcs();
    const BufferProcs* bp = CStBufferSuite::GetProcs();
    EXPECT_EQ(hp->handleProcsVersion, 1);
    EXPECT_EQ(hp->numHandleProcs, 8);
    EXPECT_EQ(bp->bufferProcsVersion, 2);
    EXPECT_EQ(bp->numBufferProcs, 5);

    PSHandle h = hp->newProc(12);
    ASSERT_NE(h, nullptr);
    EXPECT_EQ(hp->getSizeProc(h), 12);
    EXPECT_EQ(hp->setSizeProc(h, 24), -111) << "the data controller does not resize";
    EXPECT_NE(hp->lockProc(h, 0), nullptr);
    hp->unlockProc(h);
    hp->disposeRegularHandleProc(h);

    PSBufferID b = nullptr;
    ASSERT_EQ(bp->allocateProc(16, &b), 0);
    EXPECT_NE(bp->lockProc(b, 0), nullptr);
    bp->unlockProc(b);
    bp->freeProc(b);
    EXPECT_EQ(bp->spaceProc(), 0);

    // Without a live object the entries answer without calling anything.
    handles.reset();
    buffers.reset();
    // The tables outlive the wrappers, so code that kept hp or bp can still call them and gets
    // null or -50.
    EXPECT_EQ(hp->newProc(12), nullptr);
    EXPECT_EQ(hp->setSizeProc(nullptr, 4), -50);
    EXPECT_EQ(bp->allocateProc(16, &b), -50);
}

TEST(HostSuiteWrappers, ThePlugInsOwnHandlesResizeAndReportTheirLastError)
{
    // This wrapper brings its own handles instead of using a data controller, which is why
    // resizing works here. A null handle gives -111, unlike the -50 returned when no wrapper is
    // alive.
    CStHandleSuite own;
    const HandleProcs* hp = CStHandleSuite::GetProcs();
    EXPECT_EQ(hp->getSizeProc(nullptr), 0);
    EXPECT_EQ(hp->setSizeProc(nullptr, 4), -111);
    EXPECT_EQ(CStHandleSuite::GetLastError(), -111);
    PSHandle h = hp->newProc(2);
    ASSERT_NE(h, nullptr);
    std::memcpy(hp->lockProc(h, 0), "ab", 2);
    hp->unlockProc(h);
    ASSERT_EQ(hp->setSizeProc(h, 4), 0);
    // The handle is locked afresh after the resize; a pointer obtained before it should not be
    // used again.
    const auto* bytes = static_cast<const char*>(hp->lockProc(h, 0));
    EXPECT_EQ(std::memcmp(bytes, "ab\0\0", 4), 0) << "growth is zero-filled";
    hp->unlockProc(h);
    hp->disposeProc(h);
    hp->disposeProc(nullptr);
    EXPECT_EQ(CStHandleSuite::GetLastError(), -109);
}

TEST(HostSuiteWrappers, TheResourcesWrapperWorksOnAnAttachedBlockOnly)
{
    CRsrcCTRLResourcesSuite resources;
    const ResourceProcs* rp = CStResourcesSuite::GetProcs();
    EXPECT_EQ(rp->resourceProcsVersion, 3);
    EXPECT_EQ(rp->numResourceProcs, 4);
    PSHandle data = psapi::HostHandle::NewCopy("xyz", 3);
    // A wrapper is alive but has no block yet: adding fails, counting gives 0, fetching gives null
    // and deleting has no effect.
    EXPECT_EQ(rp->addProc(kVRap, data), -1);
    EXPECT_EQ(rp->countProc(kVRap), 0);
    EXPECT_EQ(rp->getProc(kVRap, 1), nullptr);
    rp->deleteProc(kVRap, 1);

    CNewDataController memory;
    CPSRsrcController block(&memory);
    resources.SetController(&block);
    ASSERT_EQ(rp->addProc(kVRap, data), 0);
    ASSERT_NE(block.Lock(), nullptr);
    EXPECT_EQ(block.GetResource(kVRap, 1, nullptr, nullptr, nullptr), 0);
    // The identifier is big-endian at offsets 4 and 5, after the signature: 0x0F and 0xA0 make
    // 4000. This second Lock nests inside the first, hence the two Unlock calls.
    const auto* record = static_cast<const uint8_t*>(block.Lock());
    EXPECT_EQ((record[4] << 8) | record[5], 4000) << "the controller numbers the record";
    block.Unlock();
    block.Unlock();
    EXPECT_EQ(rp->countProc(kVRap), 1);
    // The result is a separate handle with the 3 resource bytes, without the type, and the caller
    // has to dispose of it.
    PSHandle back = rp->getProc(kVRap, 1);
    ASSERT_NE(back, nullptr);
    EXPECT_EQ(back->GetSize(), 3);
    EXPECT_EQ(std::memcmp(back->Data(), "xyz", 3), 0);
    psapi::HostHandle::Dispose(back);
    rp->deleteProc(kVRap, 1);
    EXPECT_EQ(rp->countProc(kVRap), 0);
    psapi::HostHandle::Dispose(data);
}

TEST(HostSuiteWrappers, DisplayAndEventForwardersNeedALiveObject)
{
    // The same call returns -50 before a wrapper exists and 0 once one does, even with null
    // arguments.
    EXPECT_EQ(CStDisplayPixelsSuite::DisplayPixelsProc(nullptr, nullptr, 0, 0, nullptr), -50);
    CStProcessEventSuite::ProcessEventProc(nullptr);
    CStDisplayPixelsSuite display;
    CStProcessEventSuite events;
    EXPECT_EQ(CStDisplayPixelsSuite::DisplayPixelsProc(nullptr, nullptr, 0, 0, nullptr), 0);
    CStProcessEventSuite::ProcessEventProc(nullptr);
}

} // namespace
