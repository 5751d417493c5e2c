// The coloration filter exports: made, cloned, prepared for a coloration, asked for its
// information and run over the caller's image rectangles.
#include "support/color/jovColorDLLInternal.h"

#include "framework/colorfilters/NColorationFilter.h"
#include "framework/colorfilters/NImageDesc.h"
#include "libs/color/NColoration.h"
#include "libs/color/NInkScheme.h"
#include "support/color/InkSchemeList.h"

#include <cstring>

using namespace jovcolordll;

// The caller's image description is read as the filter's own: the same bytes.
static_assert(offsetof(jovColor_ImageRect, width) == offsetof(NImageDesc, width) &&
              offsetof(jovColor_ImageRect, height) == offsetof(NImageDesc, height) &&
              offsetof(jovColor_ImageRect, bitsPerSample) == offsetof(NImageDesc, depth) &&
              offsetof(jovColor_ImageRect, samplesPerPixel) == offsetof(NImageDesc, channels) &&
              offsetof(jovColor_ImageRect, bytesPerPixel) == offsetof(NImageDesc, columnStep) &&
              offsetof(jovColor_ImageRect, bytesPerRow) == offsetof(NImageDesc, rowStep) &&
              offsetof(jovColor_ImageRect, bytesPerSample) == offsetof(NImageDesc, sampleStep) &&
              offsetof(jovColor_ImageRect, data) == offsetof(NImageDesc, data) &&
              offsetof(jovColor_ImageRect, space) == offsetof(NImageDesc, space) &&
              offsetof(jovColor_ImageRect, profile) == offsetof(NImageDesc, profile));
// Numbers are pinned besides the comparison above because a field moved in both structs alike
// would still pass that one, yet would break every caller built against the 64-byte layout.
static_assert(offsetof(jovColor_ImageRect, data) == 40 && offsetof(jovColor_ImageRect, space) == 48 &&
              offsetof(jovColor_ImageRect, profile) == 56 && sizeof(jovColor_ImageRect) == 64);

namespace {

// Handed back by a plain return inside the wrapped body, not raised, so a missing ink scheme
// reaches the caller as -200 without being told to the error handler.
constexpr int kNoInkScheme = -200;

// The description is copied but the pixels are not: desc.data points into the caller's buffer,
// which has to stay valid until the filter has run. Depth and channels become signed 16-bit values
// on the way.
NImageDesc DescOf(const jovColor_ImageRect& rect)
{
    NImageDesc desc;
    desc.kind = rect.kind;
    desc.x = rect.left;
    desc.y = rect.top;
    desc.width = rect.width;
    desc.height = rect.height;
    desc.depth = static_cast<int16_t>(rect.bitsPerSample);
    desc.channels = static_cast<int16_t>(rect.samplesPerPixel);
    desc.columnStep = rect.bytesPerPixel;
    desc.rowStep = rect.bytesPerRow;
    desc.sampleStep = rect.bytesPerSample;
    desc.data = rect.data;
    desc.space = rect.space;
    desc.profile = static_cast<jovCMMProfile>(rect.profile);
    return desc;
}

} // namespace

extern "C" {

NColorationFilter* jovColor_CreateFilter(void)
{
    return OrNull<NColorationFilter>(__func__, [] { return new NColorationFilter(); });
}

NColorationFilter* jovColor_CloneFilter(NColorationFilter* filter)
{
    if (filter == nullptr)
        return nullptr;
    // The flag is all that separates this from jovColor_CloneFilterAsChild, which passes true. The
    // new filter belongs to the caller and ends with jovColor_DeleteFilter.
    return OrNull<NColorationFilter>(__func__, [&] { return new NColorationFilter(*filter, false); });
}

NColorationFilter* jovColor_CloneFilterAsChild(NColorationFilter* filter)
{
    if (filter == nullptr)
        return nullptr;
    return OrNull<NColorationFilter>(__func__, [&] { return new NColorationFilter(*filter, true); });
}

// Chooses which phases the output type permits, masks them with those the caller asked for and
// hands the rest to Setup. A null filter or coloration gives -5 before anything is wrapped;
// inkScheme may be null unless outputType is 9.
int jovColor_PrepareFilter(NColorationFilter* filter, NColoration* coloration, NInkScheme* inkScheme,
                           int outputType, unsigned short bitsPerSample, int transformOption, int phases)
{
    if (filter == nullptr || coloration == nullptr)
        return kNull;
    // An integer raised while setting up becomes the return value as it is; an NException gives
    // its own code, or -999 when that code is 0.
    return OrUnexpected(__func__, [&] {
        // Ink output runs every phase the caller asks for; the colour outputs only
        // the colour transforms.
        int mode = 0;
        if (outputType == 9) {
            if (inkScheme == nullptr)
                return kNoInkScheme;
            mode = 7;
        } else if (outputType == 1 || outputType == 3 || outputType == 4 ||
                   (outputType >= 10 && outputType <= 13)) {
            mode = 1;
        }
        // The mask can only take phases away. Output type 9 with phases 3 gives 7 & 3 = 3; type 1
        // with phases 6 gives 1 & 6 = 0; a type outside both lists, such as 2, has mode 0, so
        // Setup is called with 0 whatever the caller asked for.
        return static_cast<int>(filter->Setup(*coloration, inkScheme, outputType,
                                              static_cast<int16_t>(bitsPerSample), transformOption,
                                              mode & phases));
    });
}

int jovColor_GetFilterInformation(NColorationFilter* filter, int selector, int* destination, int size)
{
    // Tested before the pointers, so a wrong size answers -1 even when a pointer is null as well.
    if (size != 4)
        return kFailure;
    if (filter == nullptr || destination == nullptr)
        return kNull;
    switch (selector) {
    case 1:
        *destination = filter->GetOutputType();
        return 0;
    case 2:
        *destination = filter->GetOutputChannels();
        return 0;
    case 3:
        *destination = filter->GetDepth();
        return 0;
    default:
        // The destination is left untouched for an unknown selector.
        return kFailure;
    }
}

int jovColor_DoFilter(NColorationFilter* filter, jovColor_ImageRect* source, jovColor_ImageRect* destination)
{
    if (filter == nullptr || source == nullptr || destination == nullptr)
        return kNull;
    // A rectangle fresh from jovColor_InitImageRect has null data and is turned away here with -5;
    // the caller has to attach its pixels first.
    if (source->data == nullptr || destination->data == nullptr)
        return kNull;
    return OrUnexpected(__func__, [&] {
        // Both descriptions are local copies, so only the pixels behind the data pointers can
        // carry a result back, never the fields of the caller's rectangles.
        NImageDesc in = DescOf(*source);
        NImageDesc out = DescOf(*destination);
        return static_cast<int>(filter->Apply(in, out));
    });
}

int jovColor_InitImageRect(jovColor_ImageRect* rect)
{
    if (rect == nullptr)
        return kNull;
    rect->kind = 2;
    rect->width = rect->height = 0;
    rect->bitsPerSample = rect->samplesPerPixel = 0;
    rect->bytesPerPixel = rect->bytesPerRow = rect->bytesPerSample = 0;
    rect->space = 0;
    rect->data = nullptr;
    rect->profile = nullptr;
    return 0;
}

void jovColor_DeleteFilter(NColorationFilter** filter)
{
    // The caller's own variable is set to null, so a second call with the same variable does
    // nothing.
    DeleteHandle(filter);
}

} // extern "C"
