/*
 * Renders a coloration into a view's colour planes, tile by tile, or fills them with the full
 * value while no coloration is set. ApplyParameters comes first: it sets up the channel filters
 * and gives each texture item a slot holding its rendered texture. ProcessViewRect then records
 * the filter and the source's colour space in m_context and starts the base class's walk, in which
 * TransferTile hands RenderTile to the transfer as its callback. Finish comes last and gives the
 * textures back. The slots are tied to the filters by index and address, so a new set-up releases
 * the old textures before it builds others.
 */
#include "framework/host/stages/CPILayerNColoration.h"

#include "framework/cms/CCMMWorld.h"
#include "framework/cms/CMMLibrary.h"
#include "framework/cms/CMMSpaces.h"
#include "framework/colorfilters/CFillColorIF.h"
#include "framework/colorfilters/NColorationFilter.h"
#include "framework/host/ports/CPILayerPort.h"
#include "framework/host/stages/CPILayerFilterCTNR.h"
#include "framework/host/stages/StageMessages.h"
#include "framework/host/stages/TextureKernels.h"
#include "framework/host/stages/TextureSlotRender.h"
#include "framework/host/tiles/CPSLayerProcs.h"
#include "libs/color/ColorSpaces.h"
#include "libs/color/NColoration.h"
#include "libs/color/NColorationItem.h"
#include "libs/color/NColorations.h"
#include "libs/color/NInkSchemeFolder.h"
#include "libs/color/NTexture.h"
#include "libs/geometric/CheckedScaling.h"
#include "libs/geometric/LengthUnits.h"
#include "libs/utilities/Boundary.h"
#include "libs/utilities/MeasurementUnits.h"
#include "libs/utilities/NException.h"
#include "libs/utilities/NFile.h"
#include "platform/psapi/PSCodes.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <limits>
#include <string>
#include <utility>
#include <vector>

namespace {

constexpr int32_t kModeRGB = psapi::kImageModeRGB;
constexpr int32_t kModeCMYK = psapi::kImageModeCMYK;
constexpr int32_t kModeLab = psapi::kImageModeLab;

// Colour type codes as SpaceToColorMode and GetOutputColorType deliver them; they are not the
// image modes above, and PullPixels translates one into the other.
constexpr int16_t kTypeRGB = 0;
constexpr int16_t kTypeCMYK = 2;
constexpr int16_t kTypeLab = 3;

double Area(const VRect& r)
{
    // The differences are taken in double, so the edges of a very large rectangle cannot overflow
    // 32 bits. A rectangle 100 high and 50 wide gives 5000.
    return VRectIsEmpty(r) ? 0.0 : double(r.bottom - r.top) * double(r.right - r.left);
}

std::string Text(const NColorBaseXML& record, const char* key)
{
    // A missing key and an empty value both come back as an empty string, so the parsers fed from
    // here must cope with empty text.
    NString value;
    if (!record.GetString(key, value))
        return {};
    return value.GetStdString(NString::kEncodingUTF8);
}

// The request flags of the filter set-up for the colour-management quality.
int32_t SetupFlags(int32_t quality)
{
    // Bit 0 is set in every result; qualities 1, 2 and 3 add bit 16, 17 or 18, and another quality
    // adds nothing.
    switch (quality) {
    case 1:
        return 0x10001;
    case 2:
        return 0x20001;
    case 3:
        return 0x40001;
    default:
        return 1;
    }
}

// The view's planes for a mode: false for a mode the stage does not deliver.
bool PlanesOfMode(int32_t mode, uint64_t& mask)
{
    // Bit n stands for plane n: 0x7 is three planes, 0xF four. For other modes the mask is left
    // untouched, so the caller must look at the result first.
    switch (mode) {
    case kModeRGB:
    case kModeLab:
        mask = 0x7;
        return true;
    case kModeCMYK:
        mask = 0xF;
        return true;
    default:
        return false;
    }
}

// A value scaled with the range check; out of range it stays as it is.
void ScaleField(int32_t& value, double factor)
{
    ScaleLongChecked(value, factor);
}

// Whole pixels of a length in points, scaled to the view.
int32_t OriginPixels(const std::string& text, double resolution, double reference, double viewScale)
{
    const double points = ParseMeasurement(text, kMeasureNoUnit);
    const double pixels = ConvertUnitValue(points, resolution, reference, kLengthPoints, kLengthPixels);
    // The check has to come before the cast, because converting a NaN or a double beyond the int32
    // range to an integer is undefined. Such a length counts as origin 0.
    if (!std::isfinite(pixels) || std::fabs(pixels) > double(std::numeric_limits<int32_t>::max()))
        return 0;
    // The fraction is dropped towards zero before the view scale is applied: 12.9 pixels become 12
    // and -12.9 become -12, and only then is the whole number scaled.
    int32_t value = static_cast<int32_t>(pixels);
    ScaleField(value, viewScale);
    return value;
}

// An NImageDesc over a transfer's record: the whole of its bounds.
NImageDesc Describe(const TImageRect& image, int32_t kind)
{
    // The description borrows the record's pixels: data points into the transfer's buffer, so it
    // is valid only as long as that buffer, and writing through it changes the tile itself.
    NImageDesc desc;
    desc.kind = kind;
    desc.x = image.Bounds.left;
    desc.y = image.Bounds.top;
    desc.width = image.Bounds.right - image.Bounds.left;
    desc.height = image.Bounds.bottom - image.Bounds.top;
    // Kinds below 3 are described as 8-bit whatever the record's Depth says; from 3 on, Depth
    // counts.
    desc.depth = image.Kind < 3 ? int16_t{8} : image.Depth;
    // LastChannel is inclusive, hence the one added: channels 0 to 3 give 4.
    desc.channels = static_cast<int16_t>(image.LastChannel - image.FirstChannel + 1);
    desc.columnStep = image.ColumnStep;
    desc.rowStep = image.RowStep;
    desc.sampleStep = image.PlaneStep;
    desc.data = image.Data;
    return desc;
}

// The host-form conversion of a rendered tile: samples per pixel and the format pair,
// or false where the render already is in the host's form.
bool HostConversion(int32_t depth, int32_t outputSpace, int32_t& samples, int& from, int& to)
{
    // These space numbers differ from the kType codes: CMYK is 4 here but 2 there. Pass only a
    // filter's output type, never a colour type.
    constexpr int32_t kSpaceRGB = 1, kSpaceLab = 3, kSpaceCMYK = 4;
    if (depth == 8 && outputSpace == kSpaceCMYK) {
        samples = 4, from = 11, to = 42;
        return true;
    }
    // 8-bit RGB and Lab leave here as well as depths other than 8 and 16; the three output
    // arguments then stay unset.
    if (depth != 16)
        return false;
    switch (outputSpace) {
    case kSpaceRGB:
        samples = 3, from = 9, to = 39;
        return true;
    case kSpaceLab:
        samples = 3, from = 27, to = 41;
        return true;
    case kSpaceCMYK:
        samples = 4, from = 12, to = 40;
        return true;
    default:
        return false;
    }
}

// A row at a time: its pixels' samples gathered into one packed row, converted by one
// library call, scattered back.
template <typename T> void ConvertToHostForm(const NImageDesc& image, int32_t samples, int from, int to)
{
    const CMMLibrary& cmm = CMMLibrary::Calls();
    // Rows whose pixels hold just these samples, one after the other, convert in place.
    if (image.sampleStep == int32_t(sizeof(T)) && image.columnStep == samples * int32_t(sizeof(T))) {
        // For three 16-bit samples this path needs a sample step of 2 and a column step of 6. With
        // a column step of 8 there is something else between the pixels, which a packed conversion
        // would run over, so the gathering path below takes those rows.
        for (int32_t y = 0; y < image.height && image.width > 0; ++y) {
            uint8_t* row = static_cast<uint8_t*>(image.data) + ptrdiff_t(y) * image.rowStep;
            cmm.m_convertPS(row, from, row, to, image.width);
        }
        return;
    }
    // One pair of row buffers serves all rows. The samples are moved with memcpy, which asks no
    // alignment of the pixel addresses and works for any column and sample step; bytes between the
    // gathered samples are never written.
    std::vector<T> in(size_t(image.width) * size_t(samples)), out(in.size());
    for (int32_t y = 0; y < image.height; ++y) {
        uint8_t* row = static_cast<uint8_t*>(image.data) + ptrdiff_t(y) * image.rowStep;
        for (int32_t x = 0; x < image.width; ++x) {
            const uint8_t* pixel = row + ptrdiff_t(x) * image.columnStep;
            for (int32_t k = 0; k < samples; ++k)
                std::memcpy(&in[size_t(x) * size_t(samples) + size_t(k)],
                            pixel + ptrdiff_t(k) * image.sampleStep, sizeof(T));
        }
        // A row the library refuses keeps the render's samples.
        if (image.width <= 0 || cmm.m_convertPS(in.data(), from, out.data(), to, image.width) != 0)
            continue;
        for (int32_t x = 0; x < image.width; ++x) {
            uint8_t* pixel = row + ptrdiff_t(x) * image.columnStep;
            for (int32_t k = 0; k < samples; ++k)
                std::memcpy(pixel + ptrdiff_t(k) * image.sampleStep,
                            &out[size_t(x) * size_t(samples) + size_t(k)], sizeof(T));
        }
    }
}

// The items' "Method" texts while a set-up reads some of them as "Disable"; put back,
// from the last item to the first, on every way out.
class MethodsGuard
{
public:
    explicit MethodsGuard(NColoration& coloration)
    {
        // Each item's text is saved before it may be overwritten. Should an item be listed twice,
        // its second entry would save "Disable", which is why the destructor goes backwards: the
        // first entry, with the original text, is then written last.
        for (auto it = coloration.ItemsBegin(); it != coloration.ItemsEnd(); ++it) {
            NColorationItem* item = it->get();
            if (!item)
                continue;
            Saved saved{item, {}, false};
            saved.found = item->GetString("Method", saved.method);
            m_saved.push_back(std::move(saved));
            if ((item->GetUserTag() & CPILayerNColoration::kDisabledTag) != 0)
                item->SetString("Method", NString("Disable"));
        }
    }
    ~MethodsGuard()
    {
        for (auto it = m_saved.rbegin(); it != m_saved.rend(); ++it)
            if (it->found)
                it->item->SetString("Method", it->method);
    }
    // A copy would write the saved texts a second time at its own end, over whatever had been set
    // since.
    MethodsGuard(const MethodsGuard&) = delete;
    MethodsGuard& operator=(const MethodsGuard&) = delete;

private:
    struct Saved
    {
        // A plain pointer: the coloration's items must not be removed while the guard lives.
        NColorationItem* item;
        NString method;
        bool found;
    };
    std::vector<Saved> m_saved;
};

} // namespace

CPILayerNColoration::CPILayerNColoration(const PSChannelPortsSuite3* suite, CNewDataController* controller,
                                         CPIFileSharedList* files, CPIImageRectSharedList* textures,
                                         double referenceWidth, double referenceHeight, double resolution)
    : CPILayerFilterItem(suite, controller, nullptr), m_files(files), m_textures(textures),
      m_referenceWidth(referenceWidth), m_referenceHeight(referenceHeight), m_resolution(resolution),
      m_fillFilter(std::make_unique<CFillColorIF>()),
      m_colorationFilter(std::make_unique<NColorationFilter>()),
      m_slots(std::make_unique<std::array<TextureSlot, kTextureSlots>>())
{
    // Every plane at its full value: white in RGB and Lab's lightness.
    std::memset(m_fillFilter->GetParameters(), 0xFF, CFillColorIF::kBlockBytes);
}

CPILayerNColoration::~CPILayerNColoration() = default;

int16_t CPILayerNColoration::GetOutputColorType() const
{
    // Without a coloration the type is 0, the same value as kTypeRGB, so the filled view counts as
    // RGB.
    if (!m_coloration)
        return 0;
    return static_cast<int16_t>(SpaceToColorMode(m_coloration->GetProfile().GetSpace()));
}

bool CPILayerNColoration::GetOutputProfileName(char* text, int32_t capacity) const
{
    NString name;
    if (!GetProfileNameString(name) || !text)
        return false;
    const std::string& bytes = name.GetStdString(NString::kEncodingUTF8);
    // The capacity includes the closing zero: a name of 7 bytes needs 8. A name that does not fit
    // is refused rather than cut, and text stays untouched.
    if (capacity <= 0 || bytes.size() >= size_t(capacity))
        return false;
    std::memcpy(text, bytes.c_str(), bytes.size() + 1);
    return true;
}

void* CPILayerNColoration::GetFilterData() const
{
    return GetColoration();
}

void CPILayerNColoration::SetFilterData(void* data)
{
    // The cast is unchecked, so the caller must pass an NColoration or null.
    SetColoration(static_cast<NColoration*>(data));
}

bool CPILayerNColoration::GetProfileNameString(NString& name) const
{
    // The name is cleared first, so it is empty on failure. True only says that there is a
    // coloration; its profile may still lack a name, leaving the text empty.
    name = NString();
    if (!m_coloration)
        return false;
    m_coloration->GetProfile().GetString("ProfileName", name);
    return true;
}

NColoration* CPILayerNColoration::GetColoration() const
{
    return m_coloration;
}

void CPILayerNColoration::SetColoration(NColoration* coloration)
{
    // Only the pointer changes here. The channel filters and texture slots derived from the
    // coloration follow with the next ApplyParameters, while the output type, the profile name and
    // DescribeSource use the new one at once.
    m_coloration = coloration;
}

int16_t CPILayerNColoration::DescribeSource(VRect* sourceRect, ChannelSelection* sourceSelection,
                                            int32_t* sourceMode, double* sourceScale, double* pixelCount,
                                            const VRect& rect, const ChannelSelection&, int32_t, double scale,
                                            const ChannelSelection& defaults, int32_t)
{
    *sourceSelection = EmptyChannelSelection();
    *pixelCount = Area(rect);
    *sourceScale = scale;
    // Without a coloration the stage reads no source: empty rectangle, empty selection, mode -1.
    // The pixel count keeps the area of the requested rectangle.
    if (!m_coloration) {
        *sourceRect = VRect{};
        *sourceMode = -1;
        return 0;
    }
    *sourceRect = rect;
    sourceSelection->mask[kChannelListMergedComposite] = InheritMask;
    sourceSelection->mask[kChannelListAlpha] = defaults.mask[kChannelListAlpha];
    bool composite = false;
    // The defaults' mode is passed on only if the owning set exists, has the
    // "UseCompositeChannels" entry and that entry is true; GetBool's result tells presence,
    // composite the value. Otherwise the mode is -1.
    const NColorations* set = m_coloration->GetOwner();
    *sourceMode = set && set->GetBool("UseCompositeChannels", composite) && composite ? defaults.mode : -1;
    return 0;
}

int16_t CPILayerNColoration::PullPixels(const VRect& requestRect, const VRect& viewRect,
                                        const ChannelSelection& selection, int32_t mode, double scale,
                                        const ChannelSelection* defaults, int32_t depth, bool* changed,
                                        int32_t id)
{
    ChannelSelection forwarded = selection;
    int32_t wanted = mode;
    // Mode -1 leaves the choice to the stage, which takes the mode of its own output type. With a
    // CMYK coloration, -1 becomes the CMYK mode and the composite mask below 0xF. An output type
    // not listed keeps -1 and ends up with no composite planes.
    if (wanted == -1) {
        switch (m_coloration ? GetOutputColorType() : kTypeRGB) {
        case kTypeCMYK:
            wanted = kModeCMYK;
            break;
        case kTypeLab:
            wanted = kModeLab;
            break;
        case kTypeRGB:
            wanted = kModeRGB;
            break;
        default:
            break;
        }
    }
    uint64_t planes = 0;
    if (PlanesOfMode(wanted, planes)) {
        forwarded.mode = wanted;
        forwarded.mask[kChannelListComposite] = planes;
    } else {
        forwarded.mode = -1;
        forwarded.mask[kChannelListComposite] = 0;
    }
    // The resolved mode travels in the forwarded selection; the mode argument itself goes on as it
    // came, -1 included.
    return CPILayerFilterItem::PullPixels(requestRect, viewRect, forwarded, mode, scale, defaults, depth,
                                          changed, id);
}

int16_t CPILayerNColoration::ApplyParameters(const ChannelSelection&, int32_t id)
{
    return tvrk::AtBoundary("CPILayerNColoration::ApplyParameters", -108, [&]() -> int16_t {
        const CPILayerView* view = GetViewList()->GetView(id);
        // The view must exist already, since its scale and depth decide how the textures are
        // rendered and which kernels are chosen.
        if (!view)
            return -109;
        const double viewScale = view->GetScale();
        const int32_t depth = view->GetDepth();
        if (!m_coloration) {
            std::memset(m_fillFilter->GetParameters(), 0xFF, sizeof(int64_t));
            SetImageFilter(m_fillFilter.get());
            return 0;
        }
        // With a coloration no image filter is installed; the pixels come from RenderTile, reached
        // through TransferTile.
        SetImageFilter(nullptr);
        // Textures a run that did not finish still holds.
        for (TextureSlot& slot : *m_slots)
            ReleaseTexture(slot);
        int32_t status = 0;
        {
            // The guard's block ends before the slots are built, and it has to: Setup must see
            // "Disable" for the disabled items, while BuildTexture reads the items' "Method" again
            // and needs the restored text. Widening the block would make textures of disabled
            // items disappear from the slots.
            const MethodsGuard methods(*m_coloration);
            NString schemeName;
            m_coloration->GetInkSetting().GetString("Name", schemeName);
            const NInkScheme* scheme =
                schemeName.IsEmpty() ? nullptr : NInkSchemeFolder::FindGlobal(schemeName);
            status = m_colorationFilter->Setup(*m_coloration, scheme, m_coloration->GetProfile().GetSpace(),
                                               static_cast<int16_t>(depth), GetCMMRenderingIntent(),
                                               SetupFlags(GetCMMQuality()));
        }
        if (status != 0)
            return static_cast<int16_t>(status);
        const auto& filters = m_colorationFilter->GetChannelFilters();
        // Filter i uses slot i, so no more filters than slots are given a texture; those beyond
        // keep what Setup gave them.
        const int32_t count = std::min<int32_t>(int32_t(filters.size()), kTextureSlots);
        int16_t result = 0;
        // The first failure ends the loop. Slots finished by then keep their textures until Finish
        // or the next set-up with a coloration releases them.
        for (int32_t i = 0; i < count && result == 0; ++i) {
            NColorChannelFilter& filter = *filters[size_t(i)];
            const int32_t channel = filter.GetChannelNo();
            result = BuildTextureSlot(i, m_coloration->FindItemByChannel(channel), viewScale);
            TextureSlot& slot = (*m_slots)[size_t(i)];
            // A slot that is not ready is no error: the channel may have no item, another method,
            // or a texture file that is not there. Its filter then stays as Setup left it.
            if (result != 0 || !slot.ready)
                continue;
            if (depth == 8 || depth == 16) {
                filter.SetInkOp(SelectDensityFunction(channel == NColorChannelFilter::kExtraChannel, depth));
                const int32_t space = filter.GetTableSpace();
                const int32_t planes = slot.texture.LastChannel - slot.texture.FirstChannel + 1;
                // The texture kernel is taken only if the rendered texture has the planes it
                // reads. Channels 0 to 2 make 3 planes; if the kernel for the table space needs 4,
                // the filter keeps its own kernel.
                if (MixKernelOp kernel = SelectTextureKernel(space, depth);
                    kernel && planes >= TextureKernelPlanes(space)) {
                    filter.SetKernel(kernel);
                    filter.SetRowKernel(SelectTextureRowKernel(space, depth));
                }
            }
            // The filter keeps the slot's address. The slots sit in one fixed array on the heap,
            // so the address holds during the tile walk; a container that moves its elements would
            // break this.
            filter.SetKernelTable(&slot);
        }
        return result;
    });
}

int16_t CPILayerNColoration::BuildTextureSlot(int32_t index, const NColorationItem* item, double viewScale)
{
    TextureSlot& slot = (*m_slots)[size_t(index)];
    slot.item = item;
    // ReleaseTexture goes by this flag, so a slot must have been released before it is built
    // again; clearing the flag on a held texture would lose the hold.
    slot.ready = 0;
    if (!item || !m_files || !m_textures)
        return 0;
    // BuildTexture reports failures by throwing, and the boundary turns them into the status that
    // ApplyParameters checks.
    return tvrk::AtBoundary("CPILayerNColoration::BuildTextureSlot", -108, [&]() -> int16_t {
        BuildTexture(slot, *item, viewScale);
        return 0;
    });
}

void CPILayerNColoration::BuildTexture(TextureSlot& slot, const NColorationItem& item, double viewScale)
{
    // From here on there are two ways out besides success. Another method, an empty path, a path
    // the reader does not take or a missing file return quietly with the slot not ready; a chain,
    // image or rendering that fails throws and so stops the set-up.
    slot.method = static_cast<int16_t>(NColorationItem::ParseChannelMethod(Text(item, "Method")));
    if (slot.method != NColorationItem::kMethodTexture)
        return;
    int opacity = 0;
    item.GetInt("Opacity", opacity);
    slot.opacity = opacity;
    if (const int16_t status = MakeTextureChain(slot, GetPortsSuite(), GetController(), m_files))
        throw NException("the texture's reading chain could not be made", status);

    const NTexture texture = item.CopyTexture();
    NString pathText;
    texture.GetString("Path", pathText);
    // A relative path is resolved against the set that owns the coloration; without an owner it is
    // used as written.
    if (const NColorations* set = m_coloration->GetOwner())
        set->MakeAbsolutePath(pathText);
    if (pathText.IsEmpty())
        return;
    const NPath path(pathText);
    if (slot.reader->SetFilePath(path) != 0)
        return;
    const NFile file(pathText);
    if (!file.Exists() || !file.IsFile())
        return;

    if (!slot.reader->GetSharedImage())
        throw NException("the texture file " + path.GetStdString() + " holds no image", -108);
    // A file without a resolution is taken at the document's.
    const int32_t fileResolution = slot.reader->GetSharedValueA();
    // The file's resolution is a 16.16 fixed-point number: 9830400 / 65536 is 150. In a document
    // at 300 the ratio is 2, and with a "Scale" of 50 percent and a view at 0.5 the texture is
    // rendered at 2 * 0.5 * 0.5 = 0.5.
    const double ratio =
        m_resolution != 0 && fileResolution > 0 ? m_resolution / (fileResolution / 65536.0) : 1.0;
    double itemScale = 0;
    const double scaleFactor = texture.GetDouble("Scale", itemScale) ? itemScale / 100.0 : 1.0;
    const int32_t simulation = NColoration::ParseColorationMethod(Text(*m_coloration, "SimulationType"));

    int32_t type = SpaceToColorMode(m_coloration->GetProfile().GetSpace());
    NString destinationProfile;
    // Lab output under the production simulation gets its texture as RGB in the named profile; in
    // the other cases the texture is rendered to the coloration's own colour type and profile.
    if (type == kTypeLab && simulation == NColoration::kSimulationProduction) {
        destinationProfile = NString("ProPhoto RGB");
        type = kTypeRGB;
    } else {
        m_coloration->GetProfile().GetString("ProfileName", destinationProfile);
    }
    if (const int16_t status = RenderSlotTexture(slot, *m_textures, path, type, destinationProfile,
                                                 ratio * viewScale * scaleFactor))
        throw NException("the texture " + path.GetStdString() + " could not be rendered", status);
    // The origins follow the view scale only, not the file's ratio or the item's "Scale", so
    // resizing a texture leaves its starting point in place.
    slot.originH = OriginPixels(Text(texture, "OriginH"), m_resolution, m_referenceWidth, viewScale);
    slot.originV = OriginPixels(Text(texture, "OriginV"), m_resolution, m_referenceHeight, viewScale);
    slot.repeatMode = NTexture::ParseTextureRepeatMode(Text(texture, "RepeatMode"));
    // The sampler is given the slot's own texture record, so it can be set up only after the
    // rendering has filled that record.
    slot.sampler.Init(&slot.texture, &slot.repeat);
    // Set last, so that a ready slot has a texture, origins and sampler, and a throw above leaves
    // it not ready.
    slot.ready = 1;
}

int16_t CPILayerNColoration::ReleaseTexture(TextureSlot& slot)
{
    if (!slot.ready)
        return 0;
    // Cleared before the release, so a second call does nothing and a texture is never given back
    // twice, even if this release fails.
    slot.ready = 0;
    if (!m_files || !m_textures)
        return 0;
    return tvrk::AtBoundary("CPILayerNColoration::ReleaseTexture", -108,
                            [&]() -> int16_t { return m_textures->Release(slot.key); });
}

int16_t CPILayerNColoration::Finish(int32_t)
{
    if (!m_coloration)
        return 0;
    int16_t result = 0;
    // The loop goes on after a failed release, so one texture that cannot be given back does not
    // keep the others held.
    for (TextureSlot& slot : *m_slots)
        if (slot.ready)
            result = ReleaseTexture(slot);
    SetImageFilter(nullptr);
    return result;
}

int16_t CPILayerNColoration::ProcessViewRect(CPILayerPort* source, const VRect& rect,
                                             const ChannelSelection* defaults, bool* computed,
                                             double* progressCount, double* progressTotal, int32_t id)
{
    // The context is reset on each call, so the space and profile of an earlier walk cannot linger
    // when the stage before has changed or gone. It must be complete before the base class is
    // called, as the tiles read it from there on.
    m_context = TileContext{};
    m_context.filter = m_coloration ? m_colorationFilter.get() : nullptr;
    if (CPILayerFilterCTNR* chain = GetContainer()) {
        const int32_t index = chain->IndexOfStage(this);
        // The source's colours are those of the nearest stage before this one that is active in
        // the view. The first stage in the chain has none, and the context then keeps its default
        // space and profile.
        if (CPILayerFilter* before = index > 0 ? chain->LastActiveStageBefore(index, id) : nullptr) {
            m_context.space = static_cast<int16_t>(ColorTypeToCMMSpace(before->GetOutputColorType()));
            // Stages are told apart by their type code, not by run-time type information.
            if (before->GetFilterType() == CPILayerFilterItem::kFilterType) {
                const auto* stage = static_cast<const CPILayerFilterItem*>(before);
                m_context.profile = static_cast<jovCMMProfile>(stage->GetOutputProfile());
                m_context.preProfile = stage->GetPreProfileValue();
            }
        }
    }
    return CPILayerFilterItem::ProcessViewRect(source, rect, defaults, computed, progressCount, progressTotal,
                                               id);
}

bool CPILayerNColoration::TransfersTilesAtOnce() const
{
    // True exactly when ProcessViewRect puts a filter into the context; without one RenderTile
    // would return -1. The tiles share that context, which RenderTile reads through a const
    // pointer.
    return m_coloration != nullptr;
}

int16_t CPILayerNColoration::TransferTile(CPILayerPort& source, const ChannelSelection& sourceSelection,
                                          CPILayerPort& destination,
                                          const ChannelSelection& destinationSelection,
                                          const VRect& sourceRect, const VRect& tile)
{
    // The context is passed by address as the callback's user data, so it has to be a member that
    // stays unchanged until the transfer is over.
    return CPSLayerProcs::ApplyKernelLayerToLayer(GetPortsSuite(), GetController(), source, sourceSelection,
                                                  destination, destinationSelection, sourceRect, tile.left,
                                                  tile.top, true, true, RenderTile, &m_context, false);
}

int32_t CPILayerNColoration::RenderTile(const TImageRect* source, const TImageRect* destination, const VRect*,
                                        const VRect*, void* userData)
{
    const auto* context = static_cast<const TileContext*>(userData);
    if (!context || !context->filter || !source || !destination)
        return -1;
    NImageDesc from = Describe(*source, 2);
    from.space = context->space;
    from.profile = context->profile;
    from.channelOffset = static_cast<int16_t>(context->preProfile);
    NImageDesc to = Describe(*destination, 1);
    // The tile is the transfer's own copy of the source: the coloration reads its 16-bit
    // samples on the host's scale, or brings them to the full scale in place.
    from.onHostScale = from.depth == 16;
    const int32_t result = context->filter->Apply(from, to);
    int32_t samples = 0;
    int fromFormat = 0, toFormat = 0;
    // Only a successful render is converted, and only if the tile has all the samples of a pixel:
    // 16-bit CMYK needs 4 channels, and a tile with 3 is left as rendered because the conversion
    // would reach past its planes.
    if (result == 0 && to.channels >= 1 &&
        HostConversion(to.depth, context->filter->GetOutputType(), samples, fromFormat, toFormat) &&
        to.channels >= samples) {
        if (to.depth == 8)
            ConvertToHostForm<uint8_t>(to, samples, fromFormat, toFormat);
        else
            ConvertToHostForm<uint16_t>(to, samples, fromFormat, toFormat);
    }
    return result;
}

void CPILayerNColoration::ListenToMessage(int32_t message, void* parameter)
{
    const bool heard =
        StageMessages::HearColorationMessage(*this, message, parameter, [this](void* coloration) {
            // Being handed the coloration already in use counts as no change: the callback answers
            // false and sets nothing.
            if (static_cast<NColoration*>(coloration) == m_coloration)
                return false;
            SetColoration(static_cast<NColoration*>(coloration));
            return true;
        });
    // Messages that the coloration helper does not take are left to the base class, so each
    // message is handled in one place.
    if (!heard)
        CPILayerFilterItem::ListenToMessage(message, parameter);
}
