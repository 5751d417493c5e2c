/*
 * Turns one coloration item and a profile chain into what the mixer needs to apply it: a colour
 * table by ink level, an optional curve, an opacity and the functions for the read, ink and method
 * steps. Setup resets the object, then SetupBody finds the table's space, settles the channel,
 * lets BuildTable fill the table and selects operation codes, which StoreFunctions turns into
 * function pointers. Items that need no table leave early with idle operations. SetKernel,
 * SetInkOp and SetSortKey change the result afterwards, and a later Setup discards what they set.
 */
#include "framework/colorfilters/NColorChannelFilter.h"

#include <vector>

#include "framework/colorfilters/ColorationMixFunctions.h"
#include "framework/colorfilters/ColorationOpTables.h"
#include "libs/color/ColorSpaces.h"
#include "libs/color/NColorationItem.h"
#include "libs/color/NProfile.h"
#include "libs/utilities/Boundary.h"

namespace {

// The library's profile class of XYZ profiles: their tables interpolate linearly.
constexpr int32_t kProfileClassXYZ = 11;
constexpr int32_t kTableModeLinear = 7;
// D50, the white of every floating-point table, on the 0..100 scale of XYZ colours:
// the mixer works relative to white (1.0).
constexpr float kD50[3] = {96.42f, 100.0f, 82.49f};

// False when the record lacks the key, so an item without "Visible" counts as visible and a curve
// without "Active" as active.
bool WordIs(const NColorBaseXML& record, const char* key, const char* word)
{
    NString text;
    return record.GetString(key, text) && text.CompareNoCase(word) == 0;
}

} // namespace

NColorChannelFilter::NColorChannelFilter() = default;

NColorChannelFilter::NColorChannelFilter(const NColorationItem& item, NProfile* chain, int32_t chainCount,
                                         int32_t flags, int32_t depth, int32_t cmmOption,
                                         TransformHandle* transformOut, const NMap* curveMap,
                                         int32_t* extraMethodOut)
{
    Setup(item, chain, chainCount, flags, depth, cmmOption, transformOut, curveMap, extraMethodOut);
}

NColorChannelFilter::NColorChannelFilter(const NColorChannelFilter& other)
    : m_methodKind(other.m_methodKind), m_channelNo(other.m_channelNo),
      m_sourceChannel(other.m_sourceChannel), m_channelOffset(other.m_channelOffset),
      m_fullValue(other.m_fullValue), m_opacity(other.m_opacity), m_sampleBits(other.m_sampleBits),
      m_tableDepth(other.m_tableDepth), m_tableChannels(other.m_tableChannels),
      m_tableSpace(other.m_tableSpace), m_whitePoint(other.m_whitePoint), m_tableSize(other.m_tableSize),
      m_table(other.m_table), m_compact(other.m_compact), m_readCode8(other.m_readCode8),
      m_readCode16(other.m_readCode16), m_inkCode8(other.m_inkCode8), m_inkCode16(other.m_inkCode16),
      m_methodCode(other.m_methodCode), m_read8(other.m_read8), m_read16(other.m_read16),
      m_ink8(other.m_ink8), m_ink16(other.m_ink16), m_kernel(other.m_kernel), m_rowKernel(other.m_rowKernel),
      m_mixState(other.m_mixState), m_gradient(other.m_gradient, nullptr), m_ownCurve(other.m_ownCurve),
      m_ownsCurve(other.m_ownsCurve), m_skip(other.m_skip)
{
    // An owned curve is read again from the copy's own map, so the pointer does not depend on the
    // other filter. A curve from the caller's map stays a plain pointer into that map, which must
    // outlive the copy as well.
    m_curveLut = m_ownsCurve ? m_ownCurve.GetInt32() : other.m_curveLut;
    // The copy reads its own table; a table a host installed stays the host's.
    m_kernelTable = other.m_kernelTable == other.m_table.GetData() && other.m_kernelTable != nullptr
                        ? m_table.GetData()
                        : other.m_kernelTable;
}

NColorChannelFilter::~NColorChannelFilter() = default;

void NColorChannelFilter::Reset()
{
    m_methodKind = 0;
    m_channelNo = 0;
    m_sourceChannel = 0;
    m_channelOffset = 0;
    m_fullValue = 255;
    m_opacity = 1.0;
    m_sampleBits = 8;
    m_tableDepth = 16;
    m_tableChannels = 0;
    m_tableSpace = -1;
    m_whitePoint = kWhitePointD50;
    m_tableSize = 0;
    m_table.Free();
    m_compact.Clear();
    m_curveLut = nullptr;
    // -1 with a null function means nothing is selected yet. The same code beside a function marks
    // one installed through SetKernel or SetInkOp.
    m_readCode8 = m_readCode16 = m_inkCode8 = m_inkCode16 = m_methodCode = -1;
    m_read8 = m_read16 = nullptr;
    m_ink8 = m_ink16 = nullptr;
    m_kernel = nullptr;
    m_rowKernel = nullptr;
    m_kernelTable = nullptr;
    m_mixState = MixState();
    m_ownCurve.Free();
    m_ownsCurve = false;
    m_skip = false;
}

int32_t NColorChannelFilter::Setup(const NColorationItem& item, NProfile* chain, int32_t chainCount,
                                   int32_t flags, int32_t depth, int32_t cmmOption,
                                   TransformHandle* transformOut, const NMap* curveMap,
                                   int32_t* extraMethodOut)
{
    return tvrk::AtBoundary("NColorChannelFilter::Setup", -999, [&] {
        // Runs before anything can fail, so a Setup that returns an error keeps no table, curve or
        // function of the former item.
        Reset();
        return SetupBody(item, chain, chainCount, flags, depth, cmmOption, transformOut, curveMap,
                         extraMethodOut);
    });
}

int32_t NColorChannelFilter::Rebuild(const NColorationItem& item, NProfile* chain, int32_t chainCount,
                                     int32_t flags, int32_t depth, int32_t cmmOption,
                                     TransformHandle* transformOut, const NMap* curveMap,
                                     int32_t* extraMethodOut)
{
    m_table.Free();
    m_compact.Clear();
    return Setup(item, chain, chainCount, flags, depth, cmmOption, transformOut, curveMap, extraMethodOut);
}

int32_t NColorChannelFilter::SetupBody(const NColorationItem& item, NProfile* chain, int32_t chainCount,
                                       int32_t flags, int32_t depth, int32_t cmmOption,
                                       TransformHandle* transformOut, const NMap* curveMap,
                                       int32_t* extraMethodOut)
{
    // The table's space is the last profile of the chain that opens.
    bool endsInXYZ = false;
    // The loop does not stop at the first profile: a later one that opens overwrites the space and
    // the XYZ mark together, so both describe the same profile. One that opens but has no known
    // space puts -1 back, and the setup then ends with kErrSpace.
    for (int32_t i = 0; chain != nullptr && i < chainCount; ++i) {
        colorcmm::OwnedProfile handle(chain[i].GetHandle(true));
        int32_t profileClass = 0;
        if (handle && colorcmm::GetProfileClass(handle.Get(), profileClass)) {
            const int32_t space = SpaceFromProfileClass(profileClass);
            m_tableSpace = space == kSpaceNone ? -1 : space;
            endsInXYZ = profileClass == kProfileClassXYZ;
        }
    }
    if (m_tableSpace == -1)
        return colorationops::kErrSpace;
    m_tableChannels = ChannelCountOfSpace(m_tableSpace);
    m_methodKind = colormix::MethodKindOf(item);

    if (depth != 8 && depth != 16 && depth != 32)
        return colorationops::kErrDepth;
    m_tableDepth = static_cast<int16_t>(depth);
    // Ink levels run to 65535 for depth 32 too: only the table's values are floating point there,
    // and it has 65,536 levels like the 16-bit one.
    m_fullValue = depth == 8 ? 255 : 65535;
    int transparency = 255;
    item.GetInt("Transparency", transparency);
    // 255 gives an opacity of 1.0, and 51 gives 0.2.
    m_opacity = transparency / 255.0;

    const NColorCurve curve = item.CopyCurve();
    // The item's own curve goes before the caller's. When it has no curves or is switched off,
    // curveMap is used, and without that m_curveLut stays null, which later selects the read and
    // ink codes for no curve.
    if (curve.HasCurves() && !WordIs(curve, "Active", "N")) {
        if (!m_ownCurve.Allocate(static_cast<int64_t>(NMap::kCurveEntries) * sizeof(int32_t)))
            return -1;
        if (curve.GetLUT(m_ownCurve.GetInt32(), NMap::kCurveEntries, 0) != 0) {
            m_ownCurve.Free();
            return -400;
        }
        // Set only once the curve is filled, because the copy constructor takes this flag as proof
        // that m_ownCurve holds the curve.
        m_ownsCurve = true;
        m_curveLut = m_ownCurve.GetInt32();
    } else if (curveMap != nullptr && !curveMap->IsEmpty()) {
        m_curveLut = curveMap->GetInt32();
    }

    m_channelNo = item.GetChannelNumber();
    if (WordIs(item, "Visible", "N"))
        m_channelNo = kHiddenChannel;
    // Items with ink levels go out through the ink channel filters instead.
    if ((flags & kFlagInkFilters) != 0 && m_channelNo != kExtraChannel &&
        item.CopyInkLevels().GetCount() >= 1)
        m_channelNo = kHiddenChannel;
    // Taken after the tests that hide an item. The extra and hidden branches below put it back to
    // 0, so only an ordinary channel keeps its number here.
    m_sourceChannel = m_channelNo;

    const bool extra = m_channelNo == kExtraChannel;
    if (extra) {
        m_sourceChannel = 0;
        if (extraMethodOut != nullptr)
            *extraMethodOut = m_methodKind;
        // The method was handed out above, so the caller learns it even when the filter stays
        // idle. Both cases return 0, as being idle is no error, but only an item without a method
        // is marked to be skipped.
        if (m_methodKind == colorationops::kMethodNone || m_methodKind > colorationops::kMethodCorrosion) {
            m_skip = m_methodKind == colorationops::kMethodNone;
            SetIdleOperations();
            return 0;
        }
    } else if (m_channelNo == kHiddenChannel) {
        m_sourceChannel = 0;
        m_skip = true;
        SetIdleOperations();
        return 0;
    } else if (m_methodKind == colorationops::kMethodNone || m_methodKind == colorationops::kMethodTexture) {
        // A Texture item stays in the mix without a table: its host installs one.
        m_skip = m_methodKind == colorationops::kMethodNone;
        SetIdleOperations();
        return 0;
    }

    if (int32_t status = BuildTable(item, chain, chainCount, cmmOption, endsInXYZ, transformOut))
        return status;
    int32_t methodCode = 0;
    if (int32_t status =
            colorationops::SelectMethodCode(m_tableDepth, m_tableSpace, m_methodKind, extra, methodCode))
        return status;
    colorationops::ReadInkCodes codes;
    if (int32_t status = colorationops::SelectReadInkCodes(extra, m_methodKind, m_curveLut != nullptr,
                                                           m_tableDepth, codes))
        return status;
    // The codes are stored after both selections have succeeded; a failure before this leaves them
    // at -1 and the functions null.
    m_methodCode = methodCode;
    m_readCode8 = codes.read8;
    m_readCode16 = codes.read16;
    m_inkCode8 = codes.ink8;
    m_inkCode16 = codes.ink16;
    StoreFunctions();
    m_kernelTable = m_table.GetData();
    // Divides X, Y and Z by their own white values: a Y of 50 becomes 0.5 and an X of 96.42
    // becomes 1.0. This happens once, on the filter's own table, after BuildTable has filled it.
    if (m_tableDepth == 32) {
        float* values = static_cast<float*>(m_table.GetData());
        const size_t count = static_cast<size_t>(m_tableSize) / sizeof(float);
        for (size_t i = 0; i + 2 < count; i += 3)
            for (size_t k = 0; k < 3; ++k)
                values[i + k] /= kD50[k];
    }
    // The mixer by rows reads a 16-bit table of every level through its compact form
    // when the table has one (the full table stays for every other reader), its even
    // levels first where it takes that order: the levels of samples from the host.
    if (m_tableDepth == 16 && m_tableChannels > 0) {
        // An RGB table of 393,216 bytes has 196,608 samples, which at 3 a level makes 65,536
        // levels. The result of Build is not needed: when it fails, m_compact is empty and the
        // full table still serves.
        const size_t samples = static_cast<size_t>(m_tableSize) / sizeof(uint16_t);
        const auto stride = static_cast<size_t>(m_tableChannels);
        if (samples % stride == 0)
            m_compact.Build(static_cast<const uint16_t*>(m_table.GetData()), samples / stride,
                            m_tableChannels, colorationmix::CompactColorTable::Order::EvenThenOdd);
    }
    return 0;
}

int32_t NColorChannelFilter::BuildTable(const NColorationItem& item, NProfile* chain, int32_t chainCount,
                                        int32_t cmmOption, bool chainEndsInXYZ, TransformHandle* transformOut)
{
    // The order matters: opacity is worked into the item's own colours first, the result is
    // converted to the table's space, and only then are the levels set and read out.
    NGradient gradient = item.CopyGradient();
    // Pigment mixes by its own weight: its colours stay at full strength.
    if (m_opacity != 1.0 && m_methodKind != colorationops::kMethodPigment)
        gradient = NGradient(item.CopyGradient(), m_opacity, nullptr);
    if (int status = gradient.ConvertThroughProfiles(chain, chainCount, cmmOption, transformOut))
        return status;
    // The mixer reads tableChannels values a level: a gradient that did not come out
    // in the table's space would be read past its values.
    if (gradient.GetSpace() != m_tableSpace || gradient.GetComponentCount() != m_tableChannels)
        return colorationops::kErrSpace;
    // One level for each value from 0 to m_fullValue, so an ink level indexes the table directly.
    gradient.SetLevels(m_tableDepth == 8 ? 256 : 65536);
    const int32_t mode = chainEndsInXYZ ? kTableModeLinear : 0;
    uint32_t size = 0;
    // The first call has no buffer and only asks for the size in bytes; the second fills the table
    // allocated from it.
    gradient.GetValues(nullptr, size, m_tableDepth, mode);
    if (size == 0 || !m_table.Allocate(size))
        return -1;
    if (int status = gradient.GetValues(m_table.GetData(), size, m_tableDepth, mode)) {
        m_table.Free();
        return status;
    }
    m_tableSize = static_cast<int32_t>(size);
    m_gradient = gradient;
    return 0;
}

void NColorChannelFilter::SetIdleOperations()
{
    m_readCode8 = colorationops::kIdleReadInkCodes.read8;
    m_readCode16 = colorationops::kIdleReadInkCodes.read16;
    m_inkCode8 = colorationops::kIdleReadInkCodes.ink8;
    m_inkCode16 = colorationops::kIdleReadInkCodes.ink16;
    // Not -1, which would mark a function of the host. StoreFunctions looks up a kernel for this
    // code, so the kernel has to be cleared after that call and not before.
    m_methodCode = 0;
    StoreFunctions();
    // An idle filter colours nothing: its kernel is empty.
    m_kernel = nullptr;
    m_rowKernel = nullptr;
    m_kernelTable = nullptr;
}

void NColorChannelFilter::StoreFunctions()
{
    m_read8 = colorationmix::ReadFunction(m_readCode8);
    m_read16 = colorationmix::ReadFunction(m_readCode16);
    m_ink8 = colorationmix::InkFunction(m_inkCode8);
    m_ink16 = colorationmix::InkFunction(m_inkCode16);
    m_kernel = colorationmix::KernelFunction(m_methodCode);
    // A row form belongs to one method, so it must not outlive a change of kernel.
    m_rowKernel = nullptr;
}

void NColorChannelFilter::SetKernel(MixKernelOp kernel)
{
    m_kernel = kernel;
    // Cleared so that a row form of the former method cannot run in place of the new kernel. The
    // table stays as it was, and the new kernel gets no other from here.
    m_rowKernel = nullptr;
    m_methodCode = -1;
}

void NColorChannelFilter::SetInkOp(MixInkOp ink)
{
    // One function serves both sample depths; the read functions keep their codes.
    m_ink8 = m_ink16 = ink;
    m_inkCode8 = m_inkCode16 = -1;
}

void NColorChannelFilter::SetSortKey(int32_t lightness, int32_t chroma, int32_t hue)
{
    // Reset clears the mix state, so the key has to be set after Setup or Rebuild, not before.
    m_mixState.lightness = lightness;
    m_mixState.chroma = chroma;
    m_mixState.hue = hue;
}
