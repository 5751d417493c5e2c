/*
 * Draws and tracks two kinds of dialog button: one that shows an image port scaled to the pane,
 * and one that shows a resource picture for its state and stays pressed. For the first, SetImage
 * fits the image, reads the pixels once through ReadShown and marks the pane for repainting; Draw
 * then uses only those stored pixels, or the caption when there are none. A click sends the image
 * on to the listeners. The second is selected by Press or by a message it hears, and deselected
 * only by such a message.
 */
#include "plugins/drapescope/ui/DrapescopeButtons.h"

#include "framework/cms/CStDraw.h"
#include "framework/host/module/ADMSuiteObjects.h"
#include "framework/host/ports/CPILayerPort.h"
#include "framework/host/tiles/CPSLayerProcs.h"
#include "framework/panes/GlobalsADMItem.h"
#include "libs/adm/jovADMDrawerSuite5.h"
#include "libs/adm/jovADMTracker.h"
#include "libs/adm/jovADMTrackerSuite.h"
#include "libs/utilities/StatusCheck.h"
#include "libs/utilities/gui/NDrawer.h"
#include "platform/psapi/PSCodes.h"

#include <bit>
#include <cstring>

namespace {

constexpr uint32_t kFrameColor = 11;

size_t Utf8Prefix(const char* text, size_t limit)
{
    if (!text)
        return 0;
    size_t length = strnlen(text, limit + 1);
    if (length <= limit)
        return length;
    length = limit;
    // Steps back while the first byte cut off continues a character, so no character is split.
    // With a limit of 4, three letters and a two-byte character make 5 bytes; byte 4 is a
    // continuation, byte 3 is not, and the length is 3.
    while (length > 0 && (static_cast<unsigned char>(text[length]) & 0xC0) == 0x80)
        --length;
    return length;
}

// The item, once the suite is known to be there: a pane made without it would take the
// item over and destroy it when the throw unwinds.
wxControl* RequireSuite(wxControl* item, const PSChannelPortsSuite3* suite)
{
    if (!suite)
        tvrk::ThrowStatus(psapi::kErrParm, "the host offers no channel ports suite");
    return item;
}

// A planar 8-bit record of width x height over the pixels, planes one after the other.
TImageRect PlanarPixels(uint8_t* pixels, int32_t width, int32_t height, int32_t planes)
{
    TImageRect image{};
    image.Kind = 3;
    image.Bounds = VRect{0, 0, height, width};
    image.FirstChannel = 0;
    image.LastChannel = int16_t(planes - 1);
    // Steps count in bytes: for 40 x 30 pixels, column 5 of row 2 in plane 1 lies at 1200 + 80 + 5
    // = 1285. The record only points at the pixels, which must outlive it.
    image.ColumnStep = 1;
    image.RowStep = width;
    image.PlaneStep = width * height;
    for (int32_t k = 0; k < planes; ++k)
        image.ChannelTable[k] = int16_t(k);
    image.Data = pixels;
    image.Depth = 8;
    return image;
}

void FrameItem(NDrawer* drawer, const VRect& r)
{
    jovADMDrawerSuite5 draw;
    draw.SetRGBColor(drawer, GetPanelColor(kFrameColor));
    // The two rectangle types order their sides differently: VRect begins with top, this one with
    // left.
    const _t_ADMRect rect{r.left, r.top, r.right, r.bottom};
    draw.DrawRect(drawer, &rect, 1, 0);
}

} // namespace

void FitPreviewImage(int32_t width, int32_t height, int32_t imageWidth, int32_t imageHeight,
                     int32_t& shownWidth, int32_t& shownHeight)
{
    shownWidth = 0;
    shownHeight = 0;
    if (imageWidth <= 0 || imageHeight <= 0 || width <= 0 || height <= 0)
        return;
    // The longer side of the image picks the factor: 400 x 200 in a 100 x 100 pane gives 0.25 and
    // 100 x 50.
    double factor = imageWidth > imageHeight ? double(width) / imageWidth : double(height) / imageHeight;
    // Very small images are not blown up: 5 x 5 in that pane would need a factor of 20, so it
    // keeps its own size.
    if (factor > 10)
        factor = 1;
    // Truncation can leave 0 for a thin image, as 1000 x 3 at 0.1 gives 100 x 0; SetImage then
    // reads nothing.
    shownWidth = int32_t(imageWidth * factor);
    shownHeight = int32_t(imageHeight * factor);
}

PreviewButtonPane::PreviewButtonPane(wxControl* item, const PSChannelPortsSuite3* suite, CStDraw* drawer,
                                     bool framed, const char* caption)
    : ItemADMPane(RequireSuite(item, suite), nullptr), m_suite(suite), m_drawer(drawer), m_framed(framed),
      m_caption(caption ? caption : "", Utf8Prefix(caption, kCaptionBytes))
{
}

PreviewButtonPane::~PreviewButtonPane() = default;

ItemPane* PreviewButtonPane::Clone()
{
    auto* pane = new PreviewButtonPane(CloneADMItem(), m_suite, m_drawer, m_framed, m_caption.c_str());
    pane->SetImage(m_image, m_label.c_str());
    return pane;
}

VRect PreviewButtonPane::InnerRect() const
{
    const _t_ADMRect local = LocalRect();
    VRect r{local.top, local.left, local.bottom, local.right};
    if (m_framed)
        r = VRect{r.top + kBorderInset, r.left + kBorderInset, r.bottom - kBorderInset,
                  r.right - kBorderInset};
    return r;
}

VRect PreviewButtonPane::ImageRect() const
{
    if (!m_image || m_shownWidth <= 0 || m_shownHeight <= 0)
        return VRect{};
    const VRect r = InnerRect();
    const int32_t left = r.left + (r.right - r.left - m_shownWidth) / 2;
    const int32_t top = r.top + (r.bottom - r.top - m_shownHeight) / 2;
    return VRect{top, left, top + m_shownHeight, left + m_shownWidth};
}

void PreviewButtonPane::Draw(NDrawer* drawer)
{
    if (!sADMItem.IsVisible(m_item))
        return;
    jovADMDrawerSuite5 draw;
    const _t_ADMRect local = LocalRect();
    // Cleared once after SetImage, since a smaller image would leave the edges of the earlier one
    // standing.
    if (m_clear) {
        draw.ClearRect(drawer, &local);
        m_clear = false;
    }
    if (m_framed)
        FrameItem(drawer, VRect{local.top, local.left, local.bottom, local.right});
    const VRect inner = InnerRect();
    if (m_image && !m_pixels.empty()) {
        const VRect at = ImageRect();
        // The plane count is recovered from the buffer's size; the divisor is above 0 because
        // SetImage calls ReadShown only for a positive shown size.
        const int32_t planes = int32_t(m_pixels.size() / (size_t(m_shownWidth) * size_t(m_shownHeight)));
        // The drawer converts in place: it gets a copy so the pane's pixels stay as read.
        std::vector<uint8_t> copy = m_pixels;
        TImageRect image = PlanarPixels(copy.data(), m_shownWidth, m_shownHeight, planes);
        if (m_drawer)
            m_drawer->DrawImageRect(&image, m_mode, at.left, at.top, drawer->GetHDC(), nullptr);
    } else if (!m_caption.empty()) {
        draw.SetRGBColor(drawer, GetPanelColor(kFrameColor));
        const _t_ADMRect r{inner.left, inner.top, inner.right, inner.bottom};
        draw.DrawTextCentered(drawer, m_caption.c_str(), &r);
    }
}

void PreviewButtonPane::Notify(jovADMNotifier* notifier)
{
    if (IsUserChanged(notifier))
        Click();
}

void PreviewButtonPane::Click()
{
    BroadcastQuietly(kClicked, m_image);
}

bool PreviewButtonPane::ReadShown()
{
    m_pixels.clear();
    const VRect bounds = m_image->GetRect();
    const int32_t mode = m_image->GetMode();
    const int32_t planes = mode == 1 ? 1 : mode == 3 ? 3 : mode == 4 ? 4 : 0;
    ChannelSelection channels{};
    m_image->GetChannels(&channels);
    // Modes other than these three, or an image with too few composite channels, are refused
    // before the port is made.
    if (planes == 0 || std::popcount(channels.mask[kChannelListComposite]) < planes)
        return false;
    ChannelSelection selection{};
    selection.mode = -1;
    // Sets the lowest bits, one per plane: 3 planes give 8 - 1 = 7, binary 111.
    selection.mask[kChannelListComposite] = (uint64_t(1) << planes) - 1;
    // The image is read once at the size it is shown at, through a port of that size.
    CPILayerPort shown(m_suite, mode, "preview", 8);
    const VRect target{0, 0, m_shownHeight, m_shownWidth};
    if (shown.SetChannels(selection) != 0 || shown.SetRect(target) != 0)
        return false;
    if (CPSLayerProcs::CopyLayerScaled(m_suite, &m_controller, *m_image, selection, shown, selection, bounds,
                                       target) != 0)
        return false;
    const size_t plane = size_t(m_shownWidth) * size_t(m_shownHeight);
    // Read into a local buffer and moved over only on success, so a failed read leaves m_pixels
    // empty and Draw falls back on the caption.
    std::vector<uint8_t> pixels(plane * size_t(planes));
    TImageRect rect = PlanarPixels(pixels.data(), m_shownWidth, m_shownHeight, planes);
    if (CPSLayerProcs::ReadPortPixelsTiled(m_suite, &m_controller, shown, selection, rect, target, 0, 0) != 0)
        return false;
    m_pixels = std::move(pixels);
    m_mode = int16_t(mode);
    return true;
}

void PreviewButtonPane::SetImage(CPILayerPort* image, const char* label)
{
    m_image = image;
    m_label.assign(label ? label : "", Utf8Prefix(label, kLabelBytes));
    m_shownWidth = 0;
    m_shownHeight = 0;
    m_pixels.clear();
    if (m_image) {
        const VRect r = InnerRect();
        const VRect bounds = m_image->GetRect();
        FitPreviewImage(r.right - r.left, r.bottom - r.top, bounds.right - bounds.left,
                        bounds.bottom - bounds.top, m_shownWidth, m_shownHeight);
        // An image of another depth than 8 is not read and stays without pixels, although m_image
        // is set and a click still sends it.
        if (m_shownWidth > 0 && m_shownHeight > 0 && m_image->GetDepth() == 8 && !ReadShown())
            m_pixels.clear();
    }
    m_clear = true;
    sADMItem.Invalidate(m_item);
}

PictureRadioButtonPane::PictureRadioButtonPane(wxControl* item, int32_t normalPicture,
                                               int32_t selectedPicture, int32_t disabledPicture, bool framed,
                                               bool selected, bool enabled)
    : ItemADMPane(item, nullptr), m_normal(normalPicture), m_selectedPicture(selectedPicture),
      m_disabled(disabledPicture), m_framed(framed), m_selected(selected), m_initialEnabled(enabled)
{
}

PictureRadioButtonPane::~PictureRadioButtonPane() = default;

ItemPane* PictureRadioButtonPane::Clone()
{
    // The present enabled state is passed, not m_initialEnabled, because the clone applies it at
    // its own first draw and would otherwise undo a later change.
    auto* pane = new PictureRadioButtonPane(CloneADMItem(), m_normal, m_selectedPicture, m_disabled, m_framed,
                                            m_selected, sADMItem.IsEnabled(m_item) != 0);
    // The constructor has no argument for the message, so a renumbered one must be copied here.
    pane->m_message = m_message;
    return pane;
}

int32_t PictureRadioButtonPane::ShownPicture() const
{
    if (!sADMItem.IsEnabled(m_item))
        return m_disabled;
    return m_selected ? m_selectedPicture : m_normal;
}

void PictureRadioButtonPane::Draw(NDrawer* drawer)
{
    // The starting state is applied here, ahead of ShownPicture, which asks the item whether it is
    // enabled.
    if (m_firstDraw) {
        sADMItem.Enable(m_item, m_initialEnabled ? 1 : 0);
        m_firstDraw = false;
    }
    if (!BeginPanelDraw(drawer))
        return;
    const _t_ADMRect local = LocalRect();
    const _t_ADMPoint at{local.left + 1, local.top + 1};
    jovADMDrawerSuite5().DrawRecoloredResPicture(drawer, sADMItem.GetPluginRef(m_item), ShownPicture(), &at,
                                                 ADMRecolorStyle(0));
    if (m_framed)
        FrameItem(drawer, VRect{local.top, local.left, local.bottom, local.right});
    EndPanelDraw(drawer);
}

void PictureRadioButtonPane::Press()
{
    // A second press neither deselects nor broadcasts again; deselecting comes only through
    // ListenToMessage.
    if (m_selected)
        return;
    m_selected = true;
    sADMItem.Invalidate(m_item);
    BroadcastQuietly(m_message, nullptr);
}

bool PictureRadioButtonPane::Track(jovADMTracker* tracker)
{
    // Acts when the button goes down, not on release, and the base class still gets the event.
    if (jovADMTrackerSuite().GetAction(tracker) == kADMButtonDownAction)
        Press();
    return BaseADMItem::Track(tracker);
}

void PictureRadioButtonPane::Notify(jovADMNotifier* notifier)
{
    // The button takes no keyboard focus: its first pre-selection only ends the first draw.
    if (m_firstDraw && IsPreSelection(notifier)) {
        m_firstDraw = false;
        sADMItem.Activate(m_item, 0);
    }
}

void PictureRadioButtonPane::ListenToMessage(int32_t message, void* parameter)
{
    // The parameter points at one byte, nonzero for selected. The change is taken over without a
    // broadcast, so the sender's message is not echoed.
    if (message == kPaneCheckedChanged && parameter) {
        const bool selected = *static_cast<const uint8_t*>(parameter) != 0;
        if (selected != m_selected) {
            m_selected = selected;
            sADMItem.Invalidate(m_item);
        }
    }
}

void PictureRadioButtonPane::ReplaceMessage(int32_t oldMessage, int32_t newMessage)
{
    RenumberMessage(m_message, oldMessage, newMessage);
}
