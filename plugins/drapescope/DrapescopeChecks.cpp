/*
 * Matches a panel's channel references to the document's channels and brings a model's resolution,
 * size and rule to those of the document. The two checks follow the same steps: return when
 * nothing differs, change a model without panels unasked, otherwise ask and act only on the answer
 * 1. The rule is read before the model changes, converted separately and written back last. The
 * helpers at the top test the range before they cast a double, and fall back on the old value or
 * 0.
 */
#include "plugins/drapescope/DrapescopeChecks.h"

#include "libs/geometric/CDrapescopeData.h"
#include "libs/geometric/CDrapescopePanel.h"
#include "libs/geometric/LengthUnits.h"
#include "platform/base/Utf.h"

#include <cmath>
#include <cstring>
#include <limits>

namespace {

constexpr int32_t kPixels = 0;
constexpr int32_t kInches = 2;
constexpr int32_t kMillimetres = 3;
constexpr int32_t kOK = 1;
constexpr size_t kNameCapacity = 64;

int32_t FindName(const std::string& name, const std::vector<std::string>& names)
{
    const std::string_view wanted = tvrk::base::Utf::Unmarked(name);
    // An empty name would otherwise match a channel without a name, so it counts as not found.
    if (wanted.empty())
        return -1;
    for (size_t i = 0; i < names.size(); ++i)
        if (tvrk::base::Utf::Unmarked(names[i]) == wanted)
            return int32_t(i);
    return -1;
}

bool NameAt(int32_t index, const std::vector<std::string>& names, std::string& name)
{
    if (index < 0 || size_t(index) >= names.size())
        return false;
    name = tvrk::base::Utf::Unmarked(names[size_t(index)]);
    return true;
}

// Half away from zero, or nothing when the value does not fit 32 bits.
bool RoundToInt32(double value, int32_t& out)
{
    const double rounded = std::round(value);
    // Both limits are exact in a double, so the test is exact too. Rounding comes first:
    // 2147483647.4 fits, 2147483647.5 does not.
    if (!std::isfinite(rounded) || rounded < double(std::numeric_limits<int32_t>::min()) ||
        rounded > double(std::numeric_limits<int32_t>::max()))
        return false;
    out = int32_t(rounded);
    return true;
}

int32_t ScaledCoordinate(int32_t value, double factor)
{
    int32_t out = value;
    // 101 at a factor of 0.5 is 50.5 and gives 51; a product past 32 bits leaves the coordinate
    // where it was.
    return RoundToInt32(factor * value, out) ? out : value;
}

int32_t Truncated(double value)
{
    if (!std::isfinite(value))
        return 0;
    const double t = std::trunc(value);
    if (t < double(std::numeric_limits<int32_t>::min()) || t > double(std::numeric_limits<int32_t>::max()))
        return 0;
    return int32_t(t);
}

// An offset of the size alert in whole pixels, its fraction dropped toward zero: the
// unit's pixels unrounded (the conversion to pixels itself rounds), nudged by far less
// than a pixel so that a value the unit holds exactly does not fall a pixel short.
int32_t WholePixels(double value, int32_t unit, double resolution)
{
    if (unit == kPixels)
        return Truncated(value);
    const double px = ConvertUnitValue(value, resolution, 0, unit, kInches) * resolution;
    // The nudge takes the sign of px and so pushes away from zero on both sides: 99.99999999 gives
    // 100, while 112.5 still gives 112 and -112.5 gives -112.
    return Truncated(px + std::copysign(1e-7, px));
}

int32_t Added(int32_t a, int32_t b)
{
    // Added in 64 bits so that an overflow shows; such a sum leaves the coordinate unmoved.
    const int64_t sum = int64_t{a} + b;
    if (sum < std::numeric_limits<int32_t>::min() || sum > std::numeric_limits<int32_t>::max())
        return a;
    return int32_t(sum);
}

} // namespace

void ResolvePanelChannelRefs(CDrapescopePanel& panel, const std::vector<std::string>& channelNames)
{
    char buffer[kNameCapacity] = {};
    panel.GetMaskName(buffer, sizeof buffer);
    // The stored name goes before the stored index, so a channel that moved in the list is
    // followed. The index is used only when no channel has the name, and when it fails as well the
    // mask is cleared.
    const int32_t mask = FindName(buffer, channelNames);
    if (mask >= 0) {
        panel.SetMaskIndex(int16_t(mask));
    } else {
        std::string renamed;
        if (NameAt(panel.GetMaskIndex(), channelNames, renamed)) {
            panel.SetMaskName(renamed.c_str());
        } else {
            panel.SetMaskName("");
            panel.SetMaskIndex(-1);
        }
    }

    // The buffer still holds the mask's name and is emptied so that nothing of it can pass for the
    // shadows name.
    std::memset(buffer, 0, sizeof buffer);
    panel.GetShadowsName(buffer, sizeof buffer);
    const std::string shadows(tvrk::base::Utf::Unmarked(buffer));
    // The two reserved names are tested before the channel list, so a channel that bears one of
    // them is not picked by its name.
    if (shadows == kShadowsNoneName) {
        panel.SetShadowsIndex(kShadowsNoneIndex);
        return;
    }
    if (shadows == kShadowsImageName) {
        panel.SetShadowsIndex(kShadowsImageIndex);
        return;
    }
    const int32_t found = FindName(shadows, channelNames);
    if (found >= 0) {
        panel.SetShadowsIndex(int16_t(found));
        return;
    }
    const int16_t index = panel.GetShadowsIndex();
    std::string name;
    // No name matched, so the index decides: the image index gets its reserved name back, a valid
    // channel index takes that channel's present name, and the rest becomes none.
    if (index == kShadowsImageIndex) {
        panel.SetShadowsName(kShadowsImageName);
    } else if (index >= 0 && NameAt(index, channelNames, name)) {
        panel.SetShadowsName(name.c_str());
    } else {
        panel.SetShadowsName(kShadowsNoneName);
        panel.SetShadowsIndex(kShadowsNoneIndex);
    }
}

int32_t ConvertPixelsBetweenResolutions(int32_t px, double from, double to)
{
    if (!std::isfinite(from) || !std::isfinite(to) || from <= 0 || to <= 0)
        return px;
    // The conversion to pixels rounds into 32 bits: a result past them is refused first.
    int32_t out = px;
    // This result serves only as the range test; the value returned comes from the way through
    // millimetres below. 100 pixels from 72 to 144 make 200.
    if (!RoundToInt32(double(px) * to / from, out))
        return px;
    const double mm = ConvertUnitValue(double(px), from, 0, kPixels, kMillimetres);
    return RoundToInt32(ConvertUnitValue(mm, to, 0, kMillimetres, kPixels), out) ? out : px;
}

double ConvertSizeAlertValue(double value, int32_t fromUnit, int32_t toUnit, double resolution)
{
    return ConvertUnitValue(value, resolution, 0, fromUnit, toUnit);
}

void CheckModelResolution(const ModelCheckDialogs& dialogs, CDrapescopeData& model,
                          const PSDocumentInfo& info)
{
    const double old = model.GetResolution();
    const double now = info.resolution;
    if (old == now)
        return;
    if (model.GetCount() == 0) {
        model.SetResolution(now, false);
        return;
    }
    if (!dialogs.resolution || dialogs.resolution() != kOK)
        return;
    Point32 start{}, end{};
    // The rule is converted from its old values, so it is fetched before the resolution and size
    // change.
    model.GetRule(start, end);
    model.SetResolution(now, true);
    const auto matched = [&](int32_t size, double document) {
        const int32_t converted = ConvertPixelsBetweenResolutions(size, old, now);
        const int32_t whole = Truncated(document);
        // A side within one pixel of the document's takes the document's value, so that rounding
        // alone leaves no difference for CheckModelSize to ask about: 1001 pixels from 300 to 72
        // give 240, and a document of 241 makes it 241.
        return std::abs(int64_t{converted} - whole) <= 1 ? whole : converted;
    };
    model.SetSize(matched(model.GetSizeX(), info.width), matched(model.GetSizeY(), info.height), false);
    const auto convert = [&](int32_t value) { return ConvertPixelsBetweenResolutions(value, old, now); };
    model.SetRule(Point32{convert(start.v), convert(start.h)}, Point32{convert(end.v), convert(end.h)});
}

void CheckModelSize(const ModelCheckDialogs& dialogs, CDrapescopeData& model, const PSDocumentInfo& info)
{
    const int32_t width = Truncated(info.width), height = Truncated(info.height);
    const int32_t oldWidth = model.GetSizeX(), oldHeight = model.GetSizeY();
    if (oldWidth == width && oldHeight == height)
        return;
    if (model.GetCount() == 0) {
        model.SetSize(width, height, false);
        return;
    }
    DrapescopeSizeAnswer answer;
    answer.mode = 0;
    // The alert starts with the growth of each side in pixels: from 800 to 1000 wide it offers
    // 200. The subtraction is done in 64 bits and cannot overflow.
    answer.offsetH = double(int64_t{width} - oldWidth);
    answer.offsetV = double(int64_t{height} - oldHeight);
    if (dialogs.size)
        dialogs.size(answer);
    // Without a size callback the answer keeps its initial result of 2, so the model stays as it
    // is.
    if (answer.result != kOK)
        return;
    Point32 start{}, end{};
    model.GetRule(start, end);
    if (answer.mode == 0) {
        model.SetSize(width, height, true);
        // The old sides were saved before SetSize replaced them. From 800 to 1200 the factor is
        // 1.5 and a rule coordinate of 101 moves to 152; an old side of 0 has no ratio and counts
        // as 1.
        const double fh = oldWidth != 0 ? double(width) / oldWidth : 1.0;
        const double fv = oldHeight != 0 ? double(height) / oldHeight : 1.0;
        start = Point32{ScaledCoordinate(start.v, fv), ScaledCoordinate(start.h, fh)};
        end = Point32{ScaledCoordinate(end.v, fv), ScaledCoordinate(end.h, fh)};
    } else {
        // Panels and rule are moved by the same whole pixels, so they keep their places relative
        // to each other.
        const int32_t dh = WholePixels(answer.offsetH, answer.unitH, info.resolution);
        const int32_t dv = WholePixels(answer.offsetV, answer.unitV, info.resolution);
        model.OffsetPanels(dh, dv);
        model.SetSize(width, height, false);
        start = Point32{Added(start.v, dv), Added(start.h, dh)};
        end = Point32{Added(end.v, dv), Added(end.h, dh)};
    }
    model.SetRule(start, end);
}

std::string NormalisedDocumentName(const std::string& name)
{
    char buffer[256] = {};
    std::string text(tvrk::base::Utf::Unmarked(name));
    // At most 255 bytes are kept, so the copy leaves the buffer's last byte as the closing zero.
    text.resize(tvrk::base::Utf::Utf8Cut(text, sizeof buffer - 1));
    std::memcpy(buffer, text.data(), text.size());
    MakeDocumentName(buffer, sizeof buffer, true);
    return std::string(tvrk::base::Utf::Unmarked(buffer));
}

std::string MakeSimulationName(const std::string& title)
{
    // The title's own byte-order mark is taken off first, or it would end up in the middle of the
    // name.
    return NormalisedDocumentName("DS-" + std::string(tvrk::base::Utf::Unmarked(title)));
}
