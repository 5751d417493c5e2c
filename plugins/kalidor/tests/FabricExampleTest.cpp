// The committed example still reads, and is what its writer makes today: same size,
// mode and pixels, and a stored separation that reads back into the three inks.
#include "plugins/kalidor/tests/FabricExample.h"
#include "framework/separation/CSeparation.h"
#include "framework/separation/CSeparationFilter.h"
#include "framework/separation/CSeparationItem.h"
#include "libs/utilities/CNewDataController.h"
#include "platform/host/Host.h"
#include "platform/host/doc/Document.h"
#include "platform/host/doc/ImageResourceBlock.h"
#include "platform/psapi/PSCodes.h"

#include <gtest/gtest.h>

#include <vector>

namespace {

// Goes from coarse to fine: mode, depth and size are asserted first, so that the pixel loop runs
// only over a document of the expected shape. The stored separation is checked twice, as bytes and
// as the items read from them.
TEST(FabricExample, CommittedFileMatchesItsWriter)
{
    tvrk::host::Host host;
    const int32_t id = host.OpenDocument(KALIDOR_EXAMPLES "/fabric.psd");
    const tvrk::host::Document& doc = *host.FindDocument(id)->doc;
    ASSERT_EQ(doc.Mode(), tvrk::host::Document::kRGB);
    ASSERT_EQ(doc.Depth(), 8);
    ASSERT_EQ(doc.Width(), kalidortest::kFabricSize);
    ASSERT_EQ(doc.Height(), kalidortest::kFabricSize);
    ASSERT_EQ(doc.Layers().size(), 1u) << "the background alone";
    EXPECT_TRUE(doc.Layers()[0].isBackground);
    for (int32_t y = 0; y < doc.Height(); ++y)
        for (int32_t x = 0; x < doc.Width(); ++x) {
            uint8_t rgb[3];
            kalidortest::FabricPixel(x, y, rgb);
            // An ASSERT, so that the first differing pixel ends the test instead of filling the
            // log with up to 786432 messages.
            for (size_t c = 0; c < 3; ++c)
                ASSERT_EQ(doc.Channels()[c].plane.Get(x, y), rgb[c]) << x << ", " << y << " channel " << c;
        }

    const auto* stored = doc.Resources().Find(FourCC("Sep "), 1);
    ASSERT_NE(stored, nullptr);
    const std::vector<uint8_t> bytes = tvrk::host::ImageResourceBlock::PayloadOf(*stored);
    // Equal bytes show that the writer still makes the same record. Reading them back below tests
    // the reader, which this comparison does not touch.
    EXPECT_EQ(bytes, kalidortest::FabricSeparationRecord());
    CNewDataController controller;
    CSeparation separation(&controller);
    ASSERT_EQ(separation.ReadFromStream(bytes.data(), int32_t(bytes.size()), nullptr), 0);
    ASSERT_EQ(separation.GetCount(), 3);
    for (int32_t i = 0; i < 3; ++i) {
        const CSeparationItem& item = *separation.GetSepItem(i);
        // The order counts as well: item i has to carry the name of ink i.
        EXPECT_EQ(item.Name(), kalidortest::FabricInks()[size_t(i)].name);
        ASSERT_EQ(item.GetCount(), 1) << "one hue and lightness filter";
        // Zeroed first, so that the comparison finds an end of string even if nothing is written
        // into it.
        char filterName[64] = {};
        item.GetFilter(0)->GetName(filterName, sizeof filterName);
        EXPECT_STREQ(filterName, "HSL-1") << "named, so that the editor's filter list shows it";
    }
}

} // namespace
