/*
 * Reads the target document's paths one by one into records, converting anchor positions to pixels
 * on the way. PSGetPathList fetches name, index and contents for each path; the contents then go
 * through nested list walks, from components to subpaths to points to anchors, and
 * PSPathCoordinate converts each value. A failing host call at any depth travels back up through
 * the callbacks and ends the whole read.
 */
#include "framework/host/docport/PSPathProperties.h"

#include "framework/host/docport/CommandSuites.h"
#include "framework/host/docport/PSDescriptorUtilities.h"
#include "framework/host/docport/PSHeld.h"
#include "libs/rapport/RapportArithmetic.h"
#include "platform/psapi/PSCodes.h"

#include <functional>

namespace {

using EachObject = std::function<SPErr(PIActionDescriptor object, uint32_t position)>;

// Calls each for every object of the list under key, freeing each object and the list
// as soon as it is done with them.
SPErr ForEachObject(PIActionDescriptor owner, DescriptorKeyID key, const EachObject& each)
{
    // position counts from 0, and the first non-zero code from the callback ends the walk and
    // becomes the result.
    const PSActionDescriptorSuite5& descriptors = RequireDescriptorSuite();
    const PSActionListSuite3& lists = RequireListSuite();
    PSHeldList list(lists);
    if (const SPErr err = descriptors.GetList(owner, key, list.Out()))
        return err;
    uint32_t count = 0;
    if (const SPErr err = lists.GetCount(list.Get(), &count))
        return err;
    for (uint32_t k = 0; k < count; ++k) {
        PSHeldDescriptor object(descriptors);
        DescriptorClassID cls = 0;
        if (const SPErr err = lists.GetObject(list.Get(), k, &cls, object.Out()))
            return err;
        if (const SPErr err = each(object.Get(), k))
            return err;
    }
    return psapi::kNoErr;
}

SPErr ReadAnchors(PIActionDescriptor contents, double extentH, double extentV, double resolution,
                  PSPathInfo& record)
{
    const PSActionDescriptorSuite5& d = RequireDescriptorSuite();
    // The component list is taken from whichever key comes first in the contents, so its name is
    // not checked.
    DescriptorKeyID first = 0;
    if (const SPErr err = d.GetKey(contents, 0, &first))
        return err;
    return ForEachObject(contents, first, [&](PIActionDescriptor component, uint32_t) {
        return ForEachObject(component, FourCC("SbpL"), [&](PIActionDescriptor subpath, uint32_t) {
            return ForEachObject(subpath, FourCC("Pts "), [&](PIActionDescriptor point, uint32_t p) {
                return ForEachObject(point, FourCC("Anch"), [&](PIActionDescriptor anchor, uint32_t) {
                    // Returning 0 skips the third and later points while the walk goes on; a
                    // non-zero code would fail the path. A last subpath with a single point
                    // rewrites only place 0, so place 1 keeps an earlier subpath's value.
                    if (p > 1)
                        return psapi::kNoErr;
                    DescriptorUnitID unit = 0;
                    double value = 0;
                    SPErr err = d.GetUnitFloat(anchor, FourCC("Hrzn"), &unit, &value);
                    if (err)
                        return err;
                    record.h[p] = PSPathCoordinate(unit, value, extentH, resolution);
                    err = d.GetUnitFloat(anchor, FourCC("Vrtc"), &unit, &value);
                    if (!err)
                        record.v[p] = PSPathCoordinate(unit, value, extentV, resolution);
                    return err;
                });
            });
        });
    });
}

} // namespace

double PSPathCoordinate(DescriptorUnitID unit, double value, double extent, double resolution)
{
    // 36 points at resolution 300 give 36 / 72 x 300 = 150 pixels.
    if (unit == psapi::kUnitDistance)
        return rapport::RoundHalfAway(value / 72.0 * resolution);
    // The formula takes extent in points: 25 percent of 720 at resolution 144 is 720 x 25 / 72 x
    // 144 = 36000, then 360 after the division.
    if (unit == psapi::kUnitPercent)
        return rapport::RoundHalfAway(extent * value / 72.0 * resolution) / 100;
    return value;
}

SPErr PSGetPathList(double extentH, double extentV, double resolution, int32_t count,
                    std::vector<PSPathInfo>& out)
{
    out.clear();
    if (count < 1)
        return psapi::kNoErr;
    const PSActionDescriptorSuite5& descriptors = RequireDescriptorSuite();
    for (int32_t i = 1; i <= count; ++i) {
        const auto index = static_cast<uint32_t>(i);
        // Zeroed for every path, so anchors the contents do not supply read as 0.
        PSPathInfo record{};
        // Passed by address, so it is set afresh for each path to offer the full 256 bytes.
        uint32_t size = sizeof record.name;
        SPErr err = PSGetPropertyByIndex(index, FourCC("Path"), FourCC("PthN"), record.name, &size);
        if (!err)
            err = PSGetPropertyByIndex(index, FourCC("Path"), FourCC("ItmI"), &record.itemIndex, nullptr);
        PSHeldDescriptor contents(descriptors);
        DescriptorClassID contentsClass = 0;
        if (!err)
            err = PSGetPropertyByIndex(index, FourCC("Path"), FourCC("PthC"), contents.Out(), &contentsClass);
        // A path without a contents descriptor is still listed, with its anchors at 0.
        if (!err && contents)
            err = ReadAnchors(contents.Get(), extentH, extentV, resolution, record);
        if (err)
            return err;
        out.push_back(record);
    }
    return psapi::kNoErr;
}
