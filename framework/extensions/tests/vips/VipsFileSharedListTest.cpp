// The shared list of image files over the host's channel-ports suite: one entry per file
// whatever the path's form, one decode while held, the size box, the repeat records of
// the file's resources, the failures that leave an entry unloaded, and the loaders that
// are never used.

#include "framework/extensions/CPIVipsFileSharedList.h"
#include "framework/extensions/CPSRsrcController.h"
#include "framework/extensions/tests/vips/VipsFilesFixture.h"
#include "framework/host/AutoPluginMain.h"
#include "framework/host/ports/CPILayerPort.h"
#include "libs/rapport/RepeatRecords.h"
#include "libs/utilities/CNewDataController.h"
#include "platform/vips/JovVImage.h"
#include "platform/vips/jovVips.h"

#include <gtest/gtest.h>
#include <unistd.h>

#include <cstring>
#include <filesystem>
#include <string>
#include <vector>

// This test program carries the plug-in shell (for the repeat description's scaling)
// without being a plug-in.
AutomationWXPlugin* CreatePluginObject(SPPlugin*)
{
    return nullptr;
}

namespace {

namespace fs = std::filesystem;

// The same limit goes to every list and to ResetVRapport, so the repeat records written by the
// tests are built against the limit the list uses.
constexpr int32_t kMaximumDocument = 30000;

class VipsFileSharedListTest : public tvrk::test::VipsFilesFixture
{
protected:
    // A grey image file of the given size at 300 pixels per inch, with resource bytes.
    std::string WriteImage(const std::string& name, int width, int height,
                           const std::vector<unsigned char>& resources = {})
    {
        // libvips counts resolution in pixels per millimetre, so 300 pixels per inch becomes 300 /
        // 25.4, about 11.811. The pixels are all zero; the tests tell images apart by size and
        // metadata.
        vips::VImage image = vips::VImage::black(width, height)
                                 .cast(VIPS_FORMAT_UCHAR)
                                 .copy(vips::VImage::option()
                                           ->set("xres", 300.0 / 25.4)
                                           ->set("yres", 300.0 / 25.4)
                                           ->set("interpretation", VIPS_INTERPRETATION_B_W));
        // With no bytes the blob is left out altogether, which gives a file without resources.
        // libvips takes its own copy, so the caller's vector may be a temporary.
        if (!resources.empty())
            vips_image_set_blob_copy(image.get_image(), "photoshop-data", resources.data(), resources.size());
        const std::string path = Path(name);
        image.write_to_file(path.c_str());
        return path;
    }

    // The bytes of a resource block with the given typed records, as a file stores them.
    static std::vector<unsigned char>
    Block(const std::vector<std::pair<const char*, std::vector<unsigned char>>>& records)
    {
        CNewDataController memory;
        CPSRsrcController controller(&memory);
        // The four characters are packed with the first in the top byte, so "VRap" becomes
        // 0x56526170. Going through uint8_t keeps a character above 127 from sign-extending into
        // the other bytes.
        for (const auto& [type, data] : records)
            EXPECT_EQ(controller.AddResource(
                          FourCharCode(uint32_t(uint8_t(type[0])) << 24 | uint32_t(uint8_t(type[1])) << 16 |
                                       uint32_t(uint8_t(type[2])) << 8 | uint32_t(uint8_t(type[3]))),
                          0, nullptr, int32_t(data.size()), data.data()),
                      0);
        // The bytes are copied out while the block is locked, because the pointer is only relied
        // on between Lock and Unlock and the controller ends with this function.
        const auto* bytes = static_cast<const unsigned char*>(controller.Lock());
        std::vector<unsigned char> out(bytes, bytes + controller.GetSize());
        controller.Unlock();
        return out;
    }

    // Copies the record's memory as it stands, so T must be trivially copyable and its fields must
    // already be in file byte order when it is passed in.
    template <class T> static std::vector<unsigned char> Bytes(const T& record)
    {
        std::vector<unsigned char> out(sizeof record);
        std::memcpy(out.data(), &record, sizeof record);
        return out;
    }
};

TEST_F(VipsFileSharedListTest, OneEntryPerFileAndOneDecodeWhileHeld)
{
    const std::string absolute = WriteImage("a.tif", 30, 20);
    CPIVipsFileSharedList list(m_suite, kMaximumDocument);
    // Three spellings of one file: absolute, relative to the working directory, and with a "."
    // component. Only the first two are opened, so the dotted one must be found without an Open of
    // its own.
    const NPath relative(fs::relative(absolute, fs::current_path()).string());
    const NPath dotted((folder_ / "." / "a.tif").string());
    ASSERT_EQ(list.Open(NPath(absolute)), 0);
    ASSERT_EQ(list.Open(relative), 0);
    EXPECT_EQ(list.Find(relative), list.Find(NPath(absolute)));
    EXPECT_EQ(list.Find(dotted), list.Find(NPath(absolute)));
    // Letter case names another file on Linux.
    EXPECT_EQ(list.Find(NPath(Path("A.tif"))), nullptr);

    CPIFileSharedRecord first, second;
    ASSERT_EQ(list.GetInfo(NPath(absolute), first), 0);
    // One Open through each spelling adds up to 2 on the shared entry.
    EXPECT_EQ(first.refCount, 2);
    EXPECT_EQ(first.loaded, 1);
    ASSERT_NE(first.image, nullptr);
    EXPECT_EQ(first.image->GetRect().right, 30);
    // The resolution is 16.16 fixed point: 300 * 65536 = 19660800. One unit of slack covers the
    // rounding of the value kept in the file.
    EXPECT_NEAR(first.resolutionH, 300 * 65536, 1);
    EXPECT_EQ(first.repeat.tileRight, 30);
    // Without resources the records are defaults derived from the image: the extent is three tile
    // widths, 3 * 30 = 90, and the display length is one inch, 300 pixels.
    EXPECT_EQ(first.repeat.extentH, 90);
    EXPECT_NEAR(first.display.length1, 300.0, 1e-3);
    ASSERT_EQ(list.GetInfo(relative, second), 0);
    EXPECT_EQ(second.image, first.image); // not read again

    list.Release(relative);
    list.Release(NPath(absolute));
    CPIFileSharedRecord released;
    // The entry is asked directly because GetInfo on the list would load the file again. The entry
    // itself stays in the list at a count of 0, so Find still returns it.
    list.Find(NPath(absolute))->GetInfo(released);
    EXPECT_EQ(released.refCount, 0);
    EXPECT_EQ(released.loaded, 0);
    EXPECT_EQ(released.image, nullptr);

    // After the last release the file is read again: a changed file shows.
    WriteImage("a.tif", 12, 7);
    ASSERT_EQ(list.Open(NPath(absolute)), 0);
    CPIFileSharedRecord again;
    ASSERT_EQ(list.GetInfo(NPath(absolute), again), 0);
    EXPECT_EQ(again.image->GetRect().right, 12);
    EXPECT_EQ(again.image->GetRect().bottom, 7);

    // Releasing a path that was never opened must do no harm and must not create an entry, so
    // GetInfo still answers -1.
    list.Release(NPath(Path("unknown.tif")));
    EXPECT_EQ(list.GetInfo(NPath(Path("unknown.tif")), again), -1);
}

TEST_F(VipsFileSharedListTest, LargeFilesAreReducedToCoverTheBox)
{
    const std::string path = WriteImage("large.tif", 400, 300);
    struct Case
    {
        int32_t boxWidth, boxHeight, width, height;
    };
    // The image shrinks until it just covers the box: 100 x 100 needs the larger of 100/400 and
    // 100/300, so 400 x 300 becomes 133 x 100. A 500 wide box would need enlarging, and a zero
    // side sets no limit, so both keep the full size.
    for (const Case& c : {Case{100, 100, 133, 100}, Case{500, 100, 400, 300}, Case{100, 0, 400, 300}}) {
        CPIVipsFileSharedList list(m_suite, kMaximumDocument);
        list.SetMaxSize(c.boxWidth, c.boxHeight);
        ASSERT_EQ(list.Open(NPath(path)), 0);
        CPIFileSharedRecord record;
        ASSERT_EQ(list.GetInfo(NPath(path), record), 0);
        EXPECT_EQ(record.image->GetRect().right, c.width) << c.boxWidth << "x" << c.boxHeight;
        EXPECT_EQ(record.image->GetRect().bottom, c.height) << c.boxWidth << "x" << c.boxHeight;
        list.Release(NPath(path));
    }
}

TEST_F(VipsFileSharedListTest, RepeatRecordsOfTheFileResources)
{
    // A repeat description of a 40 x 50 tile with a half drop, for a 40 x 50 file.
    VRapport repeat{};
    rapport::ResetVRapport(&repeat, 40, 50, kMaximumDocument);
    repeat.tileType = 0;
    repeat.offsetNum = 1;
    repeat.offsetDen = 2;
    // The conversion to file byte order comes last; a field set after it would be stored
    // unconverted.
    rapport::EndianVRapport(&repeat);

    struct Case
    {
        const char* what;
        int32_t version;
        double length1, percent1;
        double wantLength1, wantPercent1;
    };
    // One inch is 300 pixels here. A percentage wins over the stored length: 50% gives 150, not
    // 20. With a percentage of 0 the length decides: 75 / 300 is 25%, and 900 is cut to 300, or
    // 100%.
    const Case cases[] = {
        {"version 17 is replaced by the defaults", 17, 20.0, 50.0, 300.0, 100.0},
        {"a percentage sets the length", 16, 20.0, 50.0, 150.0, 50.0},
        {"a length above an inch is capped", 16, 900.0, 0.0, 300.0, 100.0},
        {"a length within an inch gives the percentage", 16, 75.0, 0.0, 75.0, 25.0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        Repeat display{};
        rapport::ResetRepeat(&display, 1.0);
        display.version = c.version;
        display.length1 = c.length1;
        display.percent1 = c.percent1;
        rapport::EndianRepeat(&display);
        const std::string path =
            WriteImage("repeat.tif", 40, 50, Block({{"VRap", Bytes(repeat)}, {"RapD", Bytes(display)}}));
        // Each round overwrites the same file, so a new list is used to keep an entry of the
        // previous round from answering.
        CPIVipsFileSharedList list(m_suite, kMaximumDocument);
        ASSERT_EQ(list.Open(NPath(path)), 0);
        CPIFileSharedRecord record;
        ASSERT_EQ(list.GetInfo(NPath(path), record), 0);
        // The tile record must survive in every case, also when the display record beside it is
        // rejected for its version.
        EXPECT_EQ(record.repeat.tileType, 0);
        EXPECT_EQ(record.repeat.offsetNum, 1);
        EXPECT_EQ(record.repeat.offsetDen, 2);
        EXPECT_EQ(record.repeat.tileBottom, 50);
        EXPECT_EQ(record.repeat.tileRight, 40);
        EXPECT_NEAR(record.display.length1, c.wantLength1, 0.01);
        EXPECT_NEAR(record.display.percent1, c.wantPercent1, 0.01);
        EXPECT_EQ(record.display.version, 16);
    }
}

TEST_F(VipsFileSharedListTest, FailedLoadsLeaveTheEntryUnloaded)
{
    CPIVipsFileSharedList list(m_suite, kMaximumDocument);
    const NPath missing(Path("later.tif"));
    // Open only registers the path and succeeds without the file; the failure appears at GetInfo
    // as -43, the status for a file not found.
    ASSERT_EQ(list.Open(missing), 0);
    CPIFileSharedRecord record;
    EXPECT_EQ(list.GetInfo(missing, record), -43);
    list.Find(missing)->GetInfo(record);
    EXPECT_EQ(record.loaded, 0);
    // The file appears: the same entry loads now.
    WriteImage("later.tif", 5, 5);
    EXPECT_EQ(list.GetInfo(missing, record), 0);
    EXPECT_EQ(record.loaded, 1);

    // A conversion that cannot be made fails the load instead of handing out
    // unconverted pixels; one that can gives the converted image.
    CPIVipsFileSharedList refused(m_suite, kMaximumDocument);
    refused.SetConversion("No such profile anywhere", 0, 2, 0, 1);
    ASSERT_EQ(refused.Open(missing), 0);
    EXPECT_EQ(refused.GetInfo(missing, record), -1);
    // The failed load leaves the entry in the list, so it can still be found and reports itself
    // unloaded.
    refused.Find(missing)->GetInfo(record);
    EXPECT_EQ(record.loaded, 0);
    CPIVipsFileSharedList gray(m_suite, kMaximumDocument);
    gray.SetConversion("@GRAY", 4, 2, 0, 1);
    ASSERT_EQ(gray.Open(missing), 0);
    ASSERT_EQ(gray.GetInfo(missing, record), 0);
    ASSERT_NE(record.image, nullptr);
    // Mode 1 is the host's 8-bit grey.
    EXPECT_EQ(record.image->GetMode(), 1) << "grey";
}

TEST_F(VipsFileSharedListTest, FilesOfLoadersLibvipsDoesNotTrustNeverLoad)
{
    // Written before any list exists: writing is not blocked, only reading.
    const std::string native = WriteImage("textura.v", 4, 4);
    const std::string portable = WriteImage("textura.ppm", 4, 4);
    const std::string png = WriteImage("textura.png", 4, 4);
    CPIVipsFileSharedList list(m_suite, kMaximumDocument);
    struct Case
    {
        const std::string& path;
        bool loads;
    };
    // The png differs from the other two only in its format, so its success shows that the
    // refusals come from the loader and not from the path or the picture.
    for (const Case& c : {Case{native, false}, Case{portable, false}, Case{png, true}}) {
        SCOPED_TRACE(c.path);
        const NPath path(c.path);
        ASSERT_EQ(list.Open(path), 0);
        CPIFileSharedRecord record;
        EXPECT_EQ(list.GetInfo(path, record) == 0, c.loads);
        // The state is read from the entry as well, since a failed GetInfo on the list need not
        // have filled the record.
        list.Find(path)->GetInfo(record);
        EXPECT_EQ(record.loaded, c.loads ? 1 : 0);
        EXPECT_EQ(record.image != nullptr, c.loads);
        // Open counted a reference even where the load failed, so the release is due in every
        // case.
        list.Release(path);
    }
}

} // namespace
