/*
 * Mixes the items of a coloration onto pulled pixels by filling one parameter record per pass for
 * the colour sampler. ApplyParameters chooses the filter, packs the visible items into consecutive
 * entries and lets PrepareTextureItem render a texture into an item's slot. The record then points
 * into those slots, so they must stay untouched until Finish gives the renderings back. A slot's
 * ready flag ties these steps together: it is set last when a texture succeeds and cleared just
 * before the release. DescribeSource and PullPixels settle what is asked of the preceding stage
 * and which mode the view holds. The coloration is a borrowed pointer and may be null.
 */
#include "framework/extensions/CPILayerColorSampler.h"

#include "framework/colorfilters/CColoration.h"
#include "framework/colorfilters/CColorationItem.h"
#include "framework/host/stages/StageMessages.h"
#include "framework/host/stages/TextureSlotRender.h"
#include "libs/color/MixMethods.h"
#include "libs/geometric/CheckedScaling.h"
#include "libs/utilities/Boundary.h"
#include "libs/utilities/NFile.h"
#include "platform/psapi/ImageModes.h"

#include <cstring>

namespace {

constexpr int16_t kSpaceRGB = 0;
constexpr int16_t kSpaceCMYK = 2;
constexpr int16_t kSpaceLab = 3;
constexpr int32_t kSimulationProduction = 1;
constexpr const char* kDisplayProfile = "ProPhoto RGB";

double Area(const VRect& r)
{
    // Both sides become doubles before the product, so a rectangle of 100000 by 100000 gives 1e10
    // instead of overflowing 32 bits.
    return VRectIsEmpty(r) ? 0.0 : double(r.bottom - r.top) * double(r.right - r.left);
}

// The view's mode and colour planes for a colour-space code (or a mode given as one of
// the three the sampler writes): false for any other.
bool ViewPlanes(int32_t mode, int32_t& viewMode, uint64_t& planes)
{
    // The mask has one bit per colour plane: 0x7 is three planes for RGB and Lab, 0xF four for
    // CMYK. On false the outputs are left as they were, so the caller must set them itself.
    switch (mode) {
    case 3:
    case 9:
        viewMode = mode, planes = 0x7;
        return true;
    case 4:
        viewMode = mode, planes = 0xF;
        return true;
    default:
        return false;
    }
}

// Maps a coloration's space code to an image mode. An unknown code gives -1, which ViewPlanes then
// refuses, so such a view gets no colour planes.
int32_t ModeOfSpace(int16_t space)
{
    switch (space) {
    case kSpaceRGB:
        return 3;
    case kSpaceCMYK:
        return 4;
    case kSpaceLab:
        return 9;
    default:
        return -1;
    }
}

// The item is hidden by the mark of its mark mode.
bool IsVisible(const CColorationItem& item)
{
    // Only mark modes 1 and 2 can hide an item, each through its own mark. In any other mode the
    // mark stays 0 and the item is visible whatever marks it carries.
    const int32_t mode = item.GetMarkMode();
    const int32_t mark =
        mode == 1 ? CColorationItem::kMarkHidden1 : (mode == 2 ? CColorationItem::kMarkHidden2 : 0);
    return mark == 0 || !item.HasMark(mark);
}

std::string ProfileNameOf(const CColoration& coloration)
{
    // The zeroed buffer and the forced last terminator keep the string bounded even if the call
    // fills all 256 bytes; at most 255 characters come back.
    char name[256] = {};
    coloration.GetProfileName(name, sizeof name);
    name[sizeof name - 1] = '\0';
    return name;
}

// The items of a coloration locked while it is read.
class ItemsLock
{
public:
    explicit ItemsLock(const CColoration& coloration) : m_coloration(coloration), m_data(coloration.Lock()) {}
    ~ItemsLock()
    {
        // Unlock only pairs with a Lock that returned data; a null result took nothing that could
        // be given back.
        if (m_data)
            m_coloration.Unlock();
    }
    ItemsLock(const ItemsLock&) = delete;
    ItemsLock& operator=(const ItemsLock&) = delete;
    // An empty coloration may have nothing to lock, so a null pointer counts as a failure only
    // when there are items to read.
    bool IsValid() const { return m_data != nullptr || m_coloration.GetCount() == 0; }

private:
    const CColoration& m_coloration;
    void* m_data;
};

} // namespace

CPILayerColorSampler::CPILayerColorSampler(const PSChannelPortsSuite3* suite, CNewDataController* controller,
                                           CPIFileSharedList* files, CPIImageRectSharedList* renderings,
                                           double referenceWidth, double referenceHeight, double resolution)
    : CPILayerFilterItem(suite, controller, nullptr), m_files(files), m_renderings(renderings),
      m_referenceWidth(referenceWidth), m_referenceHeight(referenceHeight), m_resolution(resolution),
      m_fillFilter(std::make_unique<CFillColorIF>()), m_sampler(std::make_unique<CColorSamplerIF>()),
      m_items(std::make_unique<std::array<SamplerItem, kItems>>())
{
    // Sets every byte of the seven 64-bit parameters to 0xFF, so each reads as -1 until something
    // is written there.
    std::memset(m_fillFilter->GetParameters(), 0xFF, 7 * sizeof(int64_t));
}

CPILayerColorSampler::~CPILayerColorSampler() = default;

int16_t CPILayerColorSampler::GetOutputColorType() const
{
    // The fallback 0 is also the RGB code, so without a coloration PullPixels resolves an
    // unspecified mode to 3.
    return m_coloration ? m_coloration->GetProfileColorSpace() : int16_t{0};
}

bool CPILayerColorSampler::GetOutputProfileName(char* text, int32_t capacity) const
{
    if (!text || capacity <= 0)
        return false;
    // The text is emptied before the remaining checks, so a false result with a usable buffer
    // leaves an empty string and not stale text.
    text[0] = '\0';
    if (!m_coloration)
        return false;
    const std::string name = ProfileNameOf(*m_coloration);
    // The terminator needs a byte too: a name of 10 characters needs a capacity of 11. A name that
    // does not fit is refused, not cut short.
    if (name.size() >= size_t(capacity))
        return false;
    std::memcpy(text, name.c_str(), name.size() + 1);
    return true;
}

void* CPILayerColorSampler::GetFilterData() const
{
    return GetColoration();
}

void CPILayerColorSampler::SetFilterData(void* data)
{
    SetColoration(static_cast<CColoration*>(data));
}

CColoration* CPILayerColorSampler::GetColoration() const
{
    return m_coloration;
}

void CPILayerColorSampler::SetColoration(CColoration* coloration)
{
    m_coloration = coloration;
}

const TColorSamplerParams& CPILayerColorSampler::GetSamplerParameters() const
{
    return *static_cast<const TColorSamplerParams*>(m_sampler->GetParameters());
}

int16_t CPILayerColorSampler::DescribeSource(VRect* sourceRect, ChannelSelection* sourceSelection,
                                             int32_t* sourceMode, double* sourceScale, double* pixelCount,
                                             const VRect& rect, const ChannelSelection&, int32_t,
                                             double scale, const ChannelSelection& defaults, int32_t)
{
    *sourceSelection = EmptyChannelSelection();
    *sourceScale = scale;
    *pixelCount = Area(rect);
    *sourceMode = -1;
    // The empty rectangle and selection tell the caller that nothing is needed from upstream; the
    // pixel count still describes the rectangle asked for.
    if (!m_coloration) {
        *sourceRect = VRect{};
        return 0;
    }
    // The colorations of this framework have no delegate that would give composite
    // channels items: the source's colour channels are never asked for.
    *sourceRect = rect;
    sourceSelection->mask[kChannelListAlpha] = defaults.mask[kChannelListAlpha];
    // The mask value 1 selects the first alpha channel, so the request is not empty even when the
    // defaults carry no alpha channels.
    if (sourceSelection->mask[kChannelListComposite] == 0 && sourceSelection->mask[kChannelListAlpha] == 0)
        sourceSelection->mask[kChannelListAlpha] = 1;
    return 0;
}

int16_t CPILayerColorSampler::PullPixels(const VRect& requestRect, const VRect& viewRect,
                                         const ChannelSelection& selection, int32_t mode, double scale,
                                         const ChannelSelection* defaults, int32_t depth, bool* changed,
                                         int32_t id)
{
    // Only the mode and the composite mask of the copy are replaced; the caller's alpha channels
    // go through unchanged. For example, mode -1 with a CMYK coloration becomes view mode 4 with
    // planes 0xF, while the base call still receives the original -1 as its mode argument.
    ChannelSelection forwarded = selection;
    const int32_t wanted = mode == -1 ? ModeOfSpace(GetOutputColorType()) : mode;
    int32_t viewMode = -1;
    uint64_t planes = 0;
    if (!ViewPlanes(wanted, viewMode, planes))
        viewMode = -1, planes = 0;
    forwarded.mode = viewMode;
    forwarded.mask[kChannelListComposite] = planes;
    return CPILayerFilterItem::PullPixels(requestRect, viewRect, forwarded, mode, scale, defaults, depth,
                                          changed, id);
}

// Runs before the tiles are sampled and leaves the record complete for them. Texture renderings
// acquired here stay held after the return, also when a later item fails, until Finish or the next
// call with a coloration releases them.
int16_t CPILayerColorSampler::ApplyParameters(const ChannelSelection& defaults, int32_t id)
{
    try {
        const CPILayerView* view = GetViewList()->GetView(id);
        if (!view)
            return -109;
        const double scale = view->GetScale();
        if (!m_coloration) {
            // The first 32-bit parameter is set to -1 again on each such pass, so the fill filter
            // has nothing to fill.
            const int32_t none = -1;
            std::memcpy(m_fillFilter->GetParameters(), &none, sizeof none);
            SetImageFilter(m_fillFilter.get());
            return 0;
        }
        SetImageFilter(m_sampler.get());
        // Renderings a pass that did not finish still holds.
        for (SamplerItem& record : *m_items)
            if (record.slot.ready && m_renderings) {
                // The flag is cleared before the release so that the same rendering is not given
                // back twice. All 57 slots are walked, not just the last pass's count, because
                // this pass may use fewer.
                record.slot.ready = 0;
                m_renderings->Release(record.slot.key);
            }
        auto& p = *static_cast<TColorSamplerParams*>(m_sampler->GetParameters());
        const int16_t space = m_coloration->GetProfileColorSpace();
        const std::string profile = ProfileNameOf(*m_coloration);
        const int32_t intent = m_coloration->GetRenderingIntent();
        const auto blackPoint = static_cast<uint8_t>(m_coloration->GetBlackPointCompensation());
        const bool keepNumbers = m_coloration->GetPreserveColors() != 0;
        // Item channels count the document's channels, its colour channels first; the
        // source holds the channels after them.
        const int32_t colorChannels = psapi::ColorChannelCount(defaults.mode);
        p.version = 2;
        p.colorSpace = space;
        p.convertToLab = 1;
        // Zeroing the whole array also supplies the terminator for the strncpy in the Lab case,
        // which copies at most one byte less than the array holds.
        std::memset(p.rgbRampProfile, 0, sizeof p.rgbRampProfile);

        int16_t status = 0;
        int32_t k = 0;
        {
            // The lock covers the whole loop, since the item pointers and the data read through
            // them belong to the locked coloration.
            const ItemsLock lock(*m_coloration);
            if (!lock.IsValid())
                return -108;
            const int32_t count = m_coloration->GetCount();
            // Here j walks the coloration's items and k the entries in the record. Hidden items
            // advance only j, so with items 0 and 2 visible the record holds them as entries 0 and
            // 1 without a gap. The loop ends at the first texture error or when the record is
            // full.
            for (int32_t j = 0; j < count && status == 0 && k < kItems; ++j) {
                CColorationItem* item = m_coloration->GetItemAt(j);
                if (!item || !IsVisible(*item))
                    continue;
                const auto i = size_t(k++);
                p.ramps[i] = nullptr;
                p.rgbRamps[i] = nullptr;
                switch (space) {
                case kSpaceRGB:
                    p.ramps[i] = item->GetGradientRGB(profile.c_str(), keepNumbers, intent, blackPoint);
                    break;
                case kSpaceCMYK:
                    p.ramps[i] = item->GetGradientCMYK(profile.c_str(), keepNumbers, intent, blackPoint);
                    break;
                case kSpaceLab:
                    p.ramps[i] = item->GetGradientLab(profile.c_str(), keepNumbers, intent, blackPoint);
                    // Lab items get a second ramp in the display profile next to the Lab one. Its
                    // arguments are fixed: numbers are not preserved, and the coloration's own
                    // intent and black point setting are not used for it.
                    std::strncpy(p.rgbRampProfile, kDisplayProfile, sizeof p.rgbRampProfile - 1);
                    p.rgbRamps[i] = item->GetGradientRGB(kDisplayProfile, false, 3, 255);
                    break;
                default:
                    break;
                }
                int32_t channel = item->GetChannelNumber();
                // With a CMYK document's four colour channels, item channel 5 becomes plane 1. A
                // channel that is already negative is kept as it is, and one among the colour
                // channels turns negative through the subtraction.
                if (channel >= 0)
                    channel -= colorChannels;
                p.planes[i] = channel;
                // The sampler weighs each item's ink by this value: the item's opacity.
                p.opacities[i] = item->GetOpacity();
                p.methods[i] = item->GetEffectiveMethod();
                // The record is reused from pass to pass, so the optional fields are reset for
                // each entry; otherwise an item without a texture would inherit the pointers of
                // whatever item had this entry before.
                p.curves[i] = nullptr;
                p.textureImages[i] = nullptr;
                p.textureAlphaPlanes[i] = -1;
                p.textureRepeats[i] = nullptr;
                p.textureOffsetsX[i] = 0;
                p.textureOffsetsY[i] = 0;
                p.textureModes[i] = 0;
                SamplerItem& record = (*m_items)[i];
                status = PrepareTextureItem(item, record, scale);
                if (status == 0 && record.slot.ready) {
                    // These are pointers into the slot itself, not copies. They stay good because
                    // the slots live in one heap array for the stage's lifetime and are rewritten
                    // only by the next ApplyParameters.
                    p.textureImages[i] = &record.slot.texture;
                    p.textureAlphaPlanes[i] = record.slot.extraChannel;
                    p.textureRepeats[i] = &record.slot.repeat;
                    p.textureOffsetsX[i] = record.slot.originH;
                    p.textureOffsetsY[i] = record.slot.originV;
                    p.textureModes[i] = record.slot.repeatMode;
                }
                // The texture method needs both an image and a repeat. When either is absent, for
                // instance because the file is gone, the entry falls back to mixing without
                // texture.
                if (p.methods[i] == colormix::kMethodTexture && (!p.textureImages[i] || !p.textureRepeats[i]))
                    p.methods[i] = colormix::kMethodNone;
            }
        }
        // Set even when the loop stopped on an error: k then includes the failing item, and Finish
        // uses this count to find the slots that are still held.
        p.channelCount = k;
        p.productionMode = m_coloration->GetValue7();
        p.forePredominance = m_coloration->GetValue1();
        p.backPredominance = m_coloration->GetValue2();
        p.darkPredominance = m_coloration->GetValue3();
        p.darkMode = m_coloration->GetValue4();
        p.supportDensity = m_coloration->GetValue5();
        p.maxInk = m_coloration->GetValue6();
        p.globalCurve = nullptr;
        // The loop variable is a reference to the pointer, so the assignment clears the record's
        // own entries.
        for (const double*& table : p.interactionTables)
            table = nullptr;
        return status;
    } catch (...) {
        tvrk::TellCurrentFailure("CPILayerColorSampler::ApplyParameters");
        return -108;
    }
}

int16_t CPILayerColorSampler::PrepareTextureItem(const CColorationItem* item, SamplerItem& record,
                                                 double scale)
{
    TextureSlot& slot = record.slot;
    record.item = item;
    // Cleared before any early return, so a return of 0 without a texture and a failure code both
    // leave the slot marked as holding nothing.
    slot.ready = 0;
    if (!item || !m_files || !m_renderings)
        return 0;
    // The item's own method decides whether a texture is prepared, whereas the record receives the
    // effective method.
    slot.method = item->GetMethod();
    if (slot.method != colormix::kMethodTexture)
        return 0;
    try {
        if (const int16_t status = MakeTextureChain(slot, GetPortsSuite(), GetController(), m_files))
            return status;
        if (!item->HasTexture())
            return 0;
        const NPath path = item->GetAbsoluteTexturePath();
        const std::string text = path.GetStdString(NString::kEncodingUTF8);
        // No path, or one the reader refuses, is treated like an item without texture: 0 is
        // returned and the slot stays not ready.
        if (text.empty() || slot.reader->SetFilePath(path) != 0)
            return 0;
        const NFile file(path);
        if (!file.Exists() || !file.IsFile())
            return 0;
        if (!slot.reader->GetSharedImage())
            return -108;
        // A file without a resolution is taken at the stage's.
        const int32_t fileResolution = slot.reader->GetSharedValueA();
        // The file's resolution is 16.16 fixed point. A stage at 300 and a file at 150, stored as
        // 9830400, give a ratio of 2, so the texture is enlarged to keep its physical size.
        const double ratio =
            m_resolution != 0 && fileResolution > 0 ? m_resolution / (fileResolution / 65536.0) : 1.0;
        int16_t space = m_coloration->GetProfileColorSpace();
        std::string profile;
        // In this Lab case the texture is rendered as RGB in the same display profile that
        // ApplyParameters uses for the second ramps; otherwise it goes into the coloration's own
        // space and profile.
        if (space == kSpaceLab && m_coloration->GetValue7() == kSimulationProduction) {
            profile = kDisplayProfile;
            space = kSpaceRGB;
        } else {
            profile = ProfileNameOf(*m_coloration);
        }
        if (const int16_t status = RenderSlotTexture(slot, *m_renderings, path, space, NString(profile),
                                                     scale * ratio * item->GetTextureScale()))
            return status;
        // The origins are first computed in pixels at full scale and then brought to the pass
        // scale, to match the texture, which was rendered with that scale included.
        slot.originH = item->GetTextureWidthPixels(m_resolution, m_referenceWidth);
        slot.originV = item->GetTextureHeightPixels(m_resolution, m_referenceHeight);
        ScaleLongChecked(slot.originH, scale);
        ScaleLongChecked(slot.originV, scale);
        slot.repeatMode = item->GetTextureMode();
        // Set only after every step has succeeded, since this flag is what makes ApplyParameters
        // use the slot and Finish release it.
        slot.ready = 1;
        return 0;
    } catch (...) {
        tvrk::TellCurrentFailure("CPILayerColorSampler::PrepareTextureItem");
        return -108;
    }
}

int16_t CPILayerColorSampler::Finish(int32_t)
{
    if (!m_coloration)
        return 0;
    SetImageFilter(m_sampler.get());
    if (!m_renderings)
        return 0;
    try {
        // The count left by ApplyParameters bounds the walk, and the minimum keeps it inside the
        // slot array.
        const int32_t count = std::min(GetSamplerParameters().channelCount, kItems);
        for (int32_t i = 0; i < count; ++i) {
            TextureSlot& slot = (*m_items)[size_t(i)].slot;
            if (!slot.ready)
                continue;
            // Released once: a second Finish must not give back what another holder retains.
            slot.ready = 0;
            // A failing release ends the walk. The slots after it keep their ready flag, so a
            // further Finish or the next pass can still release them.
            if (const int16_t status = m_renderings->Release(slot.key))
                return status;
        }
        return 0;
    } catch (...) {
        tvrk::TellCurrentFailure("CPILayerColorSampler::Finish");
        return -108;
    }
}

void CPILayerColorSampler::ListenToMessage(int32_t message, void* parameter)
{
    const bool heard =
        StageMessages::HearColorationMessage(*this, message, parameter, [this](void* coloration) {
            // Receiving the coloration already in use reports no change; only a different pointer
            // is stored and reported as new.
            if (static_cast<CColoration*>(coloration) == m_coloration)
                return false;
            SetColoration(static_cast<CColoration*>(coloration));
            return true;
        });
    if (!heard)
        CPILayerFilterItem::ListenToMessage(message, parameter);
}

bool CPILayerColorSampler::TransfersTilesAtOnce() const
{
    return FilterTakesTilesAtOnce();
}
