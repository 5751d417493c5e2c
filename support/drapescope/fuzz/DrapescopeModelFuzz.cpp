// Model texts come from callers outside: any bytes give a model or null, and a
// model saved and loaded again saves to the same text. (Only the compact form is
// a fixed point: indenting adds layout text inside elements that mix text and
// children, which a reader keeps as their content.)
#include "support/drapescope/jovDrapescope.h"

#include <cstdint>
#include <string>
#include <vector>

namespace {

std::string Save(NDrapescopeData* model, unsigned options)
{
    unsigned size = 0;
    if (jovDS_SaveModelToStream(model, nullptr, &size, options) != 0 || size == 0)
        __builtin_trap();
    std::vector<char> text(size);
    if (jovDS_SaveModelToStream(model, text.data(), &size, options) != 0 || text.back() != '\0')
        __builtin_trap();
    return std::string(text.data(), size - 1);
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    if (size > (1u << 20))
        return 0;
    NDrapescopeData* model =
        jovDS_LoadModelFromStreamWithSize(reinterpret_cast<const char*>(data), static_cast<unsigned>(size),
                                          300, 200, 150.0, 150.0, nullptr, nullptr);
    if (model == nullptr)
        return 0;
    int position = 0;
    NDrapescopePanel* panel = jovDS_GetPanelByPosition(model, 10, 10, &position);
    int x = 0;
    int y = 0;
    jovDS_CalculateTexturePt(panel != nullptr ? panel : jovDS_GetPanelAddr(model, 0), 10, 10, &x, &y, 15.0,
                             300.0);
    Save(model, 3);
    const std::string first = Save(model, 0);
    NDrapescopeData* again =
        jovDS_LoadModelFromStream(first.data(), static_cast<unsigned>(first.size()), nullptr, nullptr);
    if (again == nullptr || Save(again, 0) != first)
        __builtin_trap();
    jovDS_SetModelResolution(again, 96.0);
    Save(again, 1);
    jovDS_DeleteModel(&again);
    jovDS_DeleteModel(&model);
    return 0;
}
