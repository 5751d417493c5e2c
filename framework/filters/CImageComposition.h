#pragma once
// The base of the two-image composition operators: a bottom image A and a top
// image B are combined byte by byte into a destination. Every record is 8-bit
// interleaved with the destination's plane count; a source's mask (TImageMask,
// one byte per pixel, 0 transparent, 255 opaque) starts at the same row and
// column as that source. The destination area gives the place and extent; each
// source area gives only its starting row and column.
//
// The strip runner RunCompositionInStrips calls ComposeTile once per row band.

#include "libs/geometric/TImageRect.h"
#include "platform/psapi/PSTypes.h"

#include <cstdint>

class CImageComposition
{
public:
    explicit CImageComposition(intptr_t context = 0) : m_context(context) {}
    CImageComposition(const CImageComposition&) = delete;
    CImageComposition& operator=(const CImageComposition&) = delete;
    virtual ~CImageComposition() { m_context = 0; }

    // Passes the value to SetContext.
    virtual void SetParameters(intptr_t value);
    // The parameter block of the classes that have one, else null.
    virtual void* GetParameters();
    // Forwards to ComposePixels.
    virtual int16_t ComposeTile(const TImageRect* sourceA, const TImageRect* sourceB,
                                const TImageRect* destination, const VRect* areaA, const VRect* areaB,
                                const VRect* destinationArea);
    virtual bool CanComposeInBands();
    virtual void SetContext(intptr_t value);
    virtual void ClearContext();
    // Forwards to ComposePixels, as ComposeTile does (-50 in the base).
    virtual int16_t Compose(const TImageRect* sourceA, const TImageRect* sourceB,
                            const TImageRect* destination, const VRect* areaA, const VRect* areaB,
                            const VRect* destinationArea);
    // The class's kernel: 0 done (also for an empty area), -1 for records the
    // kernels cannot read (not 8-bit, plane counts that differ, a missing
    // record or area, a mask without bytes); -50 in the base.
    virtual int16_t ComposePixels(const TImageRect* sourceA, const TImageRect* sourceB,
                                  const TImageRect* destination, const VRect* areaA, const VRect* areaB,
                                  const VRect* destinationArea);

    intptr_t Context() const { return m_context; }

private:
    intptr_t m_context;
};
