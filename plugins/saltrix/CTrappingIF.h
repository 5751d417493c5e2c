#pragma once
// The trap filters. A trap spreads the ink of a target channel into pixels
// where another (source) channel prints, so that the two inks overlap on press.
//
// Pixel values are 8-bit ink values: 255 no ink, 0 full ink. The source image
// holds every channel of a pixel interleaved (the block's channel fields are
// byte offsets into one pixel); the destination receives one byte per pixel,
// the new value of the target channel.
//
// CTrappingIF walks the area and copies what needs no trap; its TrapPixel
// changes nothing. CTrappingPreciseIF traps: for each entry whose source has
// ink at the pixel, it flood-fills the entry's shape window from the pixel
// through pixels where either ink prints and takes the darkest (or the
// average) target value it reaches, weakened by the shape's lightness there.
//
// Results: 0; -50 for a block that would read outside the source (a channel
// offset outside a pixel, a window wider than the margin) or missing images;
// -108 when the filter has no fill stack; 30006 / 30007 for a mask whose
// column bytes are not 4 / plane bytes not 1 (30006 also for a mask without
// data, with rows shorter than its width, or not word-aligned), reported at
// the first pixel that is examined.
//
// One filter object runs one area at a time: it writes its fill stack and the
// masks of its block. Its runs are serialised by the filter's lock, and the
// strip runners never split it into bands.

#include "framework/filters/CImageFilter.h"
#include "libs/utilities/CMemoryController.h"
#include "plugins/saltrix/TrappingParams.h"

#include <cstdint>

class CNewDataController;

inline constexpr int16_t kTrapMaskColumnBytesError = 30006;
inline constexpr int16_t kTrapMaskPlaneBytesError = 30007;

class CTrappingIF : public CImageFilter
{
public:
    CTrappingIF() = default;

    // Copies a whole TrappingParams; the entry count is clamped to 0..57.
    void SetParameters(const void* params) override;
    // The filter's TrappingParams.
    void* GetParameters() override;
    // The destination area grown by the margin on every side; channels and
    // mode pass through.
    int16_t GetSourceRequest(VRect& sourceBounds, ChannelSelection& sourceChannels, int32_t& sourceMode,
                             const VRect& bounds, const ChannelSelection& channels, int32_t mode) override;
    // FilterPixels with the offset at the source area's top left.
    int16_t FilterTile(const TImageRect* source, const TImageRect* destination, const VRect* sourceArea,
                       const VRect* destinationArea) override;
    // Never: the filter writes into its masks and its fill stack.
    bool CanFilterInBands() override { return false; }

    // Runs the kernel over area (destination coordinates). The source pixel of
    // the area's first pixel lies at row offset.v + margin, column
    // offset.h + margin of the source. 0 or the first failure.
    virtual int16_t FilterPixels(const TImageRect* source, const TImageRect* destination,
                                 const VPoint& offset, const VRect& area);
    // The kernel for one pixel whose target value is at least 255 - tolerance:
    // pixel addresses its first byte in the source, destination its byte in
    // the destination. This base writes the pixel's own value.
    virtual int16_t TrapPixel(const uint8_t* pixel, int32_t rowStride, int32_t columnStep,
                              uint8_t* destination);

protected:
    // The per-pixel walk shared by both filters, after the block's checks;
    // trap(pixel, destination) is called for each pixel that needs the kernel.
    template <class Trap>
    int16_t WalkPixels(const TImageRect* source, const TImageRect* destination, const VPoint& offset,
                       const VRect& area, Trap&& trap);

    TrappingParams m_params{};
    // False when the filter cannot run (its fill stack was refused).
    bool m_usable = true;
};

class CTrappingPreciseIF final : public CTrappingIF
{
public:
    static constexpr int32_t kStackPositions = 40804;

    // Allocates and locks the fill stack; when the controller refuses, the
    // filter stays unusable and answers -108 to every run.
    explicit CTrappingPreciseIF(CNewDataController* controller);
    ~CTrappingPreciseIF() override;

    int16_t FilterPixels(const TImageRect* source, const TImageRect* destination, const VPoint& offset,
                         const VRect& area) override;
    int16_t TrapPixel(const uint8_t* pixel, int32_t rowStride, int32_t columnStep,
                      uint8_t* destination) override;

private:
    // What a fill needs and gathers: its mark, channel offsets and threshold,
    // and the lowest trap value, their sum and count and whether ink was reached.
    struct FillState
    {
        uint32_t mark = 0; // in the top byte
        int32_t targetChannel = 0;
        int32_t sourceChannel = 0;
        int32_t threshold = 0;
        int32_t lowest = 255;
        int64_t sum = 0;
        int64_t count = 0;
        bool reached = false;
    };

    int16_t Trap(const uint8_t* pixel, uint8_t* destination);
    // Marks the mask entry and takes the pixel's trap value; false when the
    // fill may not pass the pixel.
    static bool VisitPixel(FillState& fill, const uint8_t* pixel, uint32_t* maskEntry);
    void FloodFill(int32_t column, int32_t row, const uint8_t* pixel, uint32_t* maskEntry);
    // The mark of a new fill, in the top byte of the mask words it visits; when
    // the 255 values are used up, the marks of every mask are cleared first.
    uint32_t NextMark();
    void ClearMarks();

    CNewDataController* m_controller;
    MemoryHandle m_stackHandles[4]{};
    int32_t* m_stackColumns = nullptr;
    int32_t* m_stackRows = nullptr;
    const uint8_t** m_stackPixels = nullptr;
    uint32_t** m_stackMasks = nullptr;

    // Fill state of the current entry.
    intptr_t m_rowStride = 0;
    intptr_t m_columnStep = 0;
    intptr_t m_maskRowWords = 0;
    int32_t m_windowColumns = 0;
    int32_t m_windowRows = 0;
    FillState m_fill;
    // The current fill's mark (top byte); 255 at the start of a run, so that
    // the first fill clears what the masks held before.
    uint32_t m_mark = 255;
};
