/*
 * Sends the bundled example through a chain of two stages, a layer reader and a histogram filter,
 * and returns the filter's four tables smoothed. The composite selection and the one-tile repeat
 * describe the input. A pull followed by the processing of one view, both at the reduced analysis
 * size, fills the filter's parameters. The result is copied out by value, since the filter, the
 * stages and the chain all end with the call.
 */
#include "plugins/kalidor/tests/FabricAnalysis.h"

#include "framework/filters/CHistogramHSLBIF.h"
#include "framework/host/stages/CPILayerFilterCTNR.h"
#include "framework/host/stages/CPILayerFilterItem.h"
#include "framework/host/stages/CPILayerReader.h"
#include "libs/utilities/CNewDataController.h"
#include "plugins/kalidor/AutoSeparator.h"
#include "plugins/kalidor/MaskedHistogramRun.h"
#include "plugins/kalidor/tests/FabricExample.h"

#include <gtest/gtest.h>

namespace kalidortest {

ChannelSelection FabricPixels()
{
    ChannelSelection pixels = EmptyChannelSelection();
    pixels.mode = 3;
    // Bits 0 to 2 stand for the three colour channels of the composite.
    pixels.mask[kChannelListComposite] = 0x7;
    return pixels;
}

VRapport FabricRepeat()
{
    VRapport repeat{};
    // The braces leave every other field at zero, so the denominator is set to make the offset a
    // proper 0/1.
    repeat.offsetDen = 1;
    repeat.tileBottom = kFabricSize;
    repeat.tileRight = kFabricSize;
    return repeat;
}

THistogramHSLB AnalyseFabric(const PSChannelPortsSuite3* ports, CNewDataController& controller)
{
    ChannelSelection pixels = FabricPixels();
    CPILayerReader reader(ports, &controller);
    reader.SetRepeatInfo(FabricRepeat());
    CHistogramHSLBIF filter;
    CPILayerFilterItem stage(ports, &controller, &filter);
    CPILayerFilterCTNR chain(ports, &controller, &pixels);
    chain.AddStage(&reader);
    chain.AddStage(&stage);
    reader.SetActive(true);
    stage.SetActive(true);
    const int32_t id = chain.AddView(nullptr, -2);
    int32_t w = 0, h = 0;
    EXPECT_TRUE(AnalysisSize(kFabricSize, kFabricSize, w, h));
    // The order is top, left, bottom, right, so the height comes before the width.
    const VRect area{0, 0, h, w};
    ChannelSelection asked = EmptyChannelSelection();
    asked.mask[kChannelListComposite] = InheritMask;
    bool changed = false, computed = false;
    EXPECT_EQ(chain.PullPixels(area, area, asked, pixels.mode, 1.0, &pixels, 8, &changed, id), 0);
    EXPECT_EQ(chain.ProcessViewRect(nullptr, area, &pixels, &computed, nullptr, nullptr, id), 0);
    chain.DeleteView(id);
    // Removing from the end keeps the remaining indices unchanged. The stages are locals of this
    // function and are not the chain's to keep.
    while (chain.GetStageCount() > 0)
        chain.RemoveStage(chain.GetStageCount() - 1);
    THistogramHSLB block = *static_cast<const THistogramHSLB*>(filter.GetParameters());
    // The comparison is by address and is true for the hue table alone, the one circular scale of
    // the four, where entry 255 borders entry 0.
    for (double* table : {block.hue, block.saturation, block.lightness, block.brightness})
        SmoothHistogramTable(table, 256, table == block.hue);
    return block;
}

} // namespace kalidortest
