#pragma once
// What the resource-block fuzz targets do with a controller filled from any bytes: count,
// read, remove and add records of three types; the block left behind must read strictly,
// every record padded. A broken promise aborts.
#include "framework/extensions/CPSRsrcController.h"
#include "platform/psapi/ImageResourceFormat.h"

#include <cstdint>
#include <cstdlib>
#include <vector>

namespace tvrk::fuzz {

inline void CheckStrict(CPSRsrcController& controller)
{
    const auto* block = static_cast<const uint8_t*>(controller.Lock());
    std::vector<psapi::ImageResourceRecord> records;
    if (block != nullptr &&
        !psapi::ParseImageResourceBlock(block, static_cast<size_t>(controller.GetSize()),
                                        controller.GetBase(), psapi::PadRule::Strict, records)) {
        std::abort();
    }
    if (block != nullptr) {
        controller.Unlock();
    }
}

inline void ExerciseController(CPSRsrcController& controller)
{
    CheckStrict(controller);
    const ResType types[] = {FourCC("8BIM"), FourCC("VRap"), FourCC("RapD")};
    for (const ResType type : types) {
        const int16_t count = controller.CountResources(type);
        if (controller.Lock() != nullptr) {
            for (int16_t i = 1; i <= count && i < 8; ++i) {
                int32_t length = 0;
                void* bytes = nullptr;
                unsigned char name[256];
                if (type != FourCC("8BIM") && controller.GetResource(type, i, name, &length, &bytes) != 0) {
                    std::abort();
                }
            }
            controller.Unlock();
        }
        if (count > 0) {
            controller.RemoveResource(type, type == FourCC("8BIM") ? 1000 : 1);
            CheckStrict(controller);
        }
        const unsigned char name[] = {3, 'a', 'b', 'c'};
        controller.AddResource(type, 1000, name, 3, "xyz");
        CheckStrict(controller);
        if (controller.CountResources(type) < 1) {
            std::abort();
        }
    }
}

} // namespace tvrk::fuzz
