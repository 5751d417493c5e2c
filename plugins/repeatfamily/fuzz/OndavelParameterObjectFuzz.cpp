// Any bytes as each of the four incoming parameter objects, and the parameters read
// written back as a full object, which must read again.
#include "plugins/repeatfamily/RepeatParameterObject.h"

#include <algorithm>
#include <cmath>
#include <cstddef>
#include <cstdint>
#include <string>

namespace {

// A drop read from the object is any double; the record holds 32-bit integers.
int32_t Whole(double v)
{
    if (!std::isfinite(v))
        return 0;
    return static_cast<int32_t>(std::clamp(v, double(INT32_MIN), double(INT32_MAX)));
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    const std::string text(reinterpret_cast<const char*>(data), size);
    OndavelParameters p;
    for (RepeatObjectKind kind :
         {RepeatObjectKind::kRapport, RepeatObjectKind::kFinalSize, RepeatObjectKind::kOffset,
          RepeatObjectKind::kPreviewSize, RepeatObjectKind::kAutoRapport})
        ReadRepeatParameterObject(text, kind, p);
    VRapport r{};
    r.offsetNum = Whole(p.dropValue);
    r.offsetDen = Whole(p.dropDenominator);
    p.finalSizeGiven = p.offsetGiven = true;
    RepeatObjectSource s;
    s.rapport = &r;
    s.parameters = &p;
    s.width = p.previewSizeHorizontal;
    s.height = p.previewSizeVertical;
    s.resolution = 300;
    s.exportPath = text.substr(0, 64);
    const std::string written = WriteRepeatParameterObject(s);
    OndavelParameters again;
    if (!ReadRepeatParameterObject(written, RepeatObjectKind::kFinalSize, again))
        __builtin_trap();
    return 0;
}
