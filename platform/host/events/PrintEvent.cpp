#include "platform/host/events/PrintEvent.h"

#include "platform/host/HostError.h"
#include "platform/host/doc/SampleScale.h"
#include "platform/host/events/DescriptorAccess.h"
#include "platform/host/suites/ColorTransform.h"
#include "platform/print/PrintPage.h"
#include "platform/psapi/PSCodes.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <iostream>

namespace tvrk::host::events {

using namespace desc;
using suites::ColorTransform;

namespace {

// Row y of a plane as 8-bit samples.
void Row8(const TiledPlane& plane, int32_t y, int bytesPerSample, std::vector<uint8_t>& raw, uint8_t* out)
{
    const int32_t w = plane.Width();
    raw.resize(size_t(w) * 4);
    plane.ReadRow(y, 0, w, raw.data());
    for (int32_t x = 0; x < w; ++x) {
        if (bytesPerSample == 1) {
            out[x] = raw[size_t(x)];
        } else if (bytesPerSample == 2) {
            uint16_t v;
            std::memcpy(&v, raw.data() + 2 * size_t(x), 2);
            out[x] = Scale16To8(v);
        } else {
            float f;
            std::memcpy(&f, raw.data() + 4 * size_t(x), 4);
            out[x] = f >= 1.0f ? 255 : f > 0.0f ? uint8_t(std::lround(f * 255.0f)) : 0;
        }
    }
}

} // namespace

std::vector<uint8_t> SrgbComposite(const Document& doc)
{
    const int32_t w = doc.Width(), h = doc.Height();
    const int16_t mode = doc.Mode();
    ColorTransform::ScreenSource source;
    if (mode == Document::kBitmap || mode == Document::kMultichannel)
        source = {1, 2, ColorTransform::kGray, false};
    else if (mode == Document::kIndexed)
        source = {3, 8, ColorTransform::kRGB, false};
    else if (!ColorTransform::ScreenSourceOf(mode, source))
        throw HostError(psapi::kPSParamErr,
                        "documents of mode " + std::to_string(mode) + " cannot be printed");
    const ColorTransform toScreen(source.space, ColorTransform::kScreen);
    if (!toScreen.IsValid())
        throw HostError(psapi::kPSCantErr, "no colour conversion to sRGB for printing");

    const auto& channels = doc.Channels();
    const size_t components = size_t(source.components);
    std::vector<uint8_t> page(size_t(w) * 3 * size_t(h));
    std::vector<uint8_t> raw, planes(size_t(w) * std::max<size_t>(components, 2)),
        gathered(size_t(w) * components);
    for (int32_t y = 0; y < h; ++y) {
        if (mode == Document::kMultichannel) {
            // Each channel holds 255 where it has no ink: the inks multiply.
            std::vector<uint32_t> product(size_t(w), 255);
            for (const DocChannel& c : channels) {
                Row8(c.plane, y, doc.BytesPerSample(), raw, planes.data());
                for (int32_t x = 0; x < w; ++x)
                    product[size_t(x)] = (product[size_t(x)] * planes[size_t(x)] + 127) / 255;
            }
            for (int32_t x = 0; x < w; ++x)
                gathered[size_t(x)] = uint8_t(product[size_t(x)]);
        } else if (mode == Document::kIndexed) {
            Row8(channels[0].plane, y, 1, raw, planes.data());
            const std::vector<uint8_t>& palette = doc.Palette();
            for (int32_t x = 0; x < w; ++x) {
                const size_t k = planes[size_t(x)];
                for (size_t c = 0; c < 3; ++c)
                    gathered[size_t(x) * 3 + c] = palette.size() >= 768 ? palette[c * 256 + k] : uint8_t(k);
            }
        } else {
            for (size_t c = 0; c < components; ++c) {
                Row8(channels[c].plane, y, doc.BytesPerSample(), raw, planes.data());
                for (int32_t x = 0; x < w; ++x)
                    gathered[size_t(x) * components + c] = planes[size_t(x)];
            }
        }
        if (!toScreen.Convert(gathered.data(), source.format, page.data() + size_t(y) * size_t(w) * 3,
                              kJovCMMFormatRGB8, w))
            throw HostError(psapi::kPSCantErr, "the colour conversion to sRGB failed");
    }
    return page;
}

bool Print(EventContext& ctx)
{
    const HostSettings& settings = ctx.host.Settings();
    if (settings.outputFolder.empty())
        throw HostError(psapi::kPSNotImplementedErr, "printing needs an output folder (tvrk --out-dir)");
    const HostDocument& hd = ctx.TargetDoc();
    const Document& doc = *hd.doc;
    DescriptorEnumTypeID type = 0;
    const auto encoding = OptEnum(ctx.in, FourCC("Encd"), &type);
    if (!encoding || *encoding != FourCC("Bnry"))
        std::cerr << "tvrk: print: encoding " << (encoding ? "'" + FourCCText(*encoding) + "'" : "not given")
                  << ", printed as binary\n";

    const std::vector<uint8_t> pixels = SrgbComposite(doc);
    const PrintOptions& options = doc.Print();
    print::PageSetup setup;
    // Options never set leave the resolution at 0: the document's own is taken.
    setup.resolution = options.resolution > 0.0 ? options.resolution : doc.Resolution();
    setup.scale = options.scale;
    setup.centered = options.centered;
    setup.positionX = options.positionX;
    setup.positionY = options.positionY;
    const print::PageImage page{doc.Width(), doc.Height(), size_t(doc.Width()) * 3, pixels.data()};
    const std::string path =
        print::PrintPage::Write(page, setup, settings.outputFolder, doc.Title(), settings.printFormat);
    std::cerr << "tvrk: printed \"" << path << "\"\n";
    ctx.result = std::make_unique<psapi::ActionDescriptor>();
    PutText(*ctx.result, FourCC("Nm  "), path);
    return true;
}

} // namespace tvrk::host::events
