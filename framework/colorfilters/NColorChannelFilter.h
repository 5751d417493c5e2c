#pragma once
// NColorChannelFilter: one coloration item prepared for mixing. Which source channel it
// reads, how a sample becomes an ink level (its own tone curve or the coloration's),
// the item's colour at every ink level as a ready table in the mixing space (256 levels
// of bytes, or 65,536 levels of 16-bit values or of floats; level 0 is full ink), its
// opacity and the codes of the read, ink and colouring operations the mixer runs.
// A host that colours an item itself (textures) installs its own operations through
// the setters; a code of -1 makes the mixer call the installed function.
#include <cstdint>

#include "framework/colorfilters/CompactColorTable.h"
#include "framework/colorfilters/MixState.h"
#include "framework/colorfilters/NMap.h"
#include "libs/color/ColorCMM.h"
#include "libs/color/NGradient.h"

class NColorationItem;
class NProfile;

class NColorChannelFilter
{
public:
    // Channel numbers of an item hidden from mixing and of the extra item.
    static constexpr int32_t kHiddenChannel = -1;
    static constexpr int32_t kExtraChannel = -2;
    // Flag of the filter's set-up: the inks go out through the ink channel filters.
    static constexpr int32_t kFlagInkFilters = 0x4;
    // Index of D50 in the list of standard illuminants A, B, C, D50, D55, D65, D75, E,
    // F2, F7, F11.
    static constexpr int32_t kWhitePointD50 = 3;

    NColorChannelFilter();
    // Runs Setup; its status is not kept (a failed filter reports it again on Setup).
    NColorChannelFilter(const NColorationItem& item, NProfile* chain, int32_t chainCount, int32_t flags,
                        int32_t depth, int32_t cmmOption, TransformHandle* transformOut, const NMap* curveMap,
                        int32_t* extraMethodOut);
    // Duplicates the tables; std::bad_alloc when they cannot be held.
    NColorChannelFilter(const NColorChannelFilter& other);
    NColorChannelFilter& operator=(const NColorChannelFilter&) = delete;
    virtual ~NColorChannelFilter();

    // Prepares the filter from the item: 0, -1 (table memory), -100 (no space for the
    // table, or a space the depth cannot mix), -103 (depth, or a curve with a
    // floating-point table), -400 (curve), a gradient conversion's status, or -999.
    // The transform made while converting the gradient goes to transformOut (the caller
    // keeps it); the extra item's method kind goes to extraMethodOut. Never throws.
    int32_t Setup(const NColorationItem& item, NProfile* chain, int32_t chainCount, int32_t flags,
                  int32_t depth, int32_t cmmOption, TransformHandle* transformOut, const NMap* curveMap,
                  int32_t* extraMethodOut);
    // Frees the table and sets up again.
    int32_t Rebuild(const NColorationItem& item, NProfile* chain, int32_t chainCount, int32_t flags,
                    int32_t depth, int32_t cmmOption, TransformHandle* transformOut, const NMap* curveMap,
                    int32_t* extraMethodOut);

    // Replacements of a host: the function runs for every pixel instead of the code's.
    void SetKernel(MixKernelOp kernel);
    // The same method a run of a row at a time, used by the mixer where it is set (with a
    // table); a kernel from a code, or another SetKernel, drops it.
    void SetRowKernel(MixRowKernelOp kernel) { m_rowKernel = kernel; }
    void SetInkOp(MixInkOp ink);
    void SetKernelTable(const void* table) { m_kernelTable = table; }

    int32_t GetMethodKind() const { return m_methodKind; }
    int32_t GetChannelNo() const { return m_channelNo; }
    int32_t GetSourceChannel() const { return m_sourceChannel; }
    int32_t GetChannelOffset() const { return m_channelOffset; }
    void SetChannelOffset(int32_t offset) { m_channelOffset = offset; }
    int32_t GetFullValue() const { return m_fullValue; }
    double GetOpacity() const { return m_opacity; }
    int16_t GetTableDepth() const { return m_tableDepth; }
    int32_t GetTableChannels() const { return m_tableChannels; }
    int32_t GetTableSpace() const { return m_tableSpace; }
    int32_t GetWhitePoint() const { return m_whitePoint; }
    int32_t GetTableSize() const { return m_tableSize; }
    const void* GetTable() const { return m_table.GetData(); }
    // The 16-bit table's compact form (empty when it has none).
    const colorationmix::CompactColorTable& GetCompactTable() const { return m_compact; }
    const int32_t* GetCurveLut() const { return m_curveLut; }
    int32_t GetReadCode8() const { return m_readCode8; }
    int32_t GetReadCode16() const { return m_readCode16; }
    int32_t GetInkCode8() const { return m_inkCode8; }
    int32_t GetInkCode16() const { return m_inkCode16; }
    int32_t GetMethodCode() const { return m_methodCode; }
    MixReadOp GetRead8() const { return m_read8; }
    MixReadOp GetRead16() const { return m_read16; }
    MixInkOp GetInk8() const { return m_ink8; }
    MixInkOp GetInk16() const { return m_ink16; }
    MixKernelOp GetKernel() const { return m_kernel; }
    MixRowKernelOp GetRowKernel() const { return m_rowKernel; }
    const void* GetKernelTable() const { return m_kernelTable; }
    const MixState& GetMixState() const { return m_mixState; }
    // Lightness, chroma and hue of the full-ink colour, the mixing order's key.
    void SetSortKey(int32_t lightness, int32_t chroma, int32_t hue);
    const NGradient& GetGradient() const { return m_gradient; }
    bool OwnsCurve() const { return m_ownsCurve; }
    bool IsSkipped() const { return m_skip; }

private:
    void Reset();
    int32_t SetupBody(const NColorationItem& item, NProfile* chain, int32_t chainCount, int32_t flags,
                      int32_t depth, int32_t cmmOption, TransformHandle* transformOut, const NMap* curveMap,
                      int32_t* extraMethodOut);
    int32_t BuildTable(const NColorationItem& item, NProfile* chain, int32_t chainCount, int32_t cmmOption,
                       bool chainEndsInXYZ, TransformHandle* transformOut);
    void SetIdleOperations();
    // The function of each chosen code, beside it.
    void StoreFunctions();

    int32_t m_methodKind = 0;
    int32_t m_channelNo = 0;
    int32_t m_sourceChannel = 0;
    int32_t m_channelOffset = 0;
    int32_t m_fullValue = 255;
    double m_opacity = 1.0;
    int16_t m_sampleBits = 8;
    int16_t m_tableDepth = 16;
    int32_t m_tableChannels = 0;
    int32_t m_tableSpace = -1;
    int32_t m_whitePoint = kWhitePointD50;
    int32_t m_tableSize = 0;
    NMap m_table;
    colorationmix::CompactColorTable m_compact;
    const int32_t* m_curveLut = nullptr;
    int32_t m_readCode8 = -1;
    int32_t m_readCode16 = -1;
    int32_t m_inkCode8 = -1;
    int32_t m_inkCode16 = -1;
    int32_t m_methodCode = -1;
    MixReadOp m_read8 = nullptr;
    MixReadOp m_read16 = nullptr;
    MixInkOp m_ink8 = nullptr;
    MixInkOp m_ink16 = nullptr;
    MixKernelOp m_kernel = nullptr;
    MixRowKernelOp m_rowKernel = nullptr;
    const void* m_kernelTable = nullptr;
    MixState m_mixState;
    NGradient m_gradient;
    NMap m_ownCurve;
    bool m_ownsCurve = false;
    bool m_skip = false;
};
