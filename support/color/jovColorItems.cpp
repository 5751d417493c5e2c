// The coloration item exports: made, asked for its information (its gradient rendered as
// the coloration's filter sees it), its XML elements and information data.
#include "support/color/jovColorDLLInternal.h"

#include "libs/color/NColoration.h"
#include "libs/color/NColorationItem.h"
#include "libs/color/NGradient.h"
#include "libs/color/NGradientCache.h"
#include "libs/color/NInkScheme.h"
#include "libs/color/NProfile.h"
#include "libs/utilities/NString.h"
#include "libs/utilities/NXML.h"
#include "platform/base/HexDigit.h"
#include "platform/cmm/jovCMM.h"
#include "support/color/ColorText.h"
#include "support/color/InkSchemeList.h"

#include <cstring>
#include <string>

using namespace jovcolordll;

namespace {

// The item's member records reachable by their key.
NColorBaseXML* ItemMember(NColorationItem& item, const std::string& key)
{
    // References to the item's own records are returned, not copies, so the same lookup serves
    // reading and storing. Null means only that the key names no member record, and callers then
    // try their other keys.
    if (tvrk::color::SameNoCase(key, "Gradient"))
        return &item.GetGradient();
    if (tvrk::color::SameNoCase(key, "ColorLibData"))
        return &item.GetColorLibData();
    if (tvrk::color::SameNoCase(key, "Texture"))
        return &item.GetTexture();
    if (tvrk::color::SameNoCase(key, "InkLevels"))
        return &item.GetInkLevels();
    if (tvrk::color::SameNoCase(key, "Curve"))
        return &item.GetCurve();
    return nullptr;
}

// Renders a gradient as the coloration filter of the coloration sees it: through the
// named ink scheme of the library's list when the coloration has an ink setting, else
// through a copy of its profile record. Null when the named scheme is not listed.
const NGradient* RenderThrough(NColoration& coloration, NGradientCache& cache, const NGradient& gradient,
                               int opacity)
{
    // The result points at a gradient held by the cache that was passed in, so a caller must use
    // it before that cache goes away. The ink setting decides first; the profile is used only when
    // its name is empty.
    const std::string inkName = InkSettingName(coloration);
    if (!inkName.empty()) {
        // This scheme copy is owned here and freed on return, after the rendering is done.
        std::unique_ptr<NInkScheme> scheme(tvrk::color::InkSchemeList::Get().CopyByName(inkName));
        if (scheme == nullptr)
            return nullptr;
        return &cache.GetWithScheme(gradient, opacity, scheme.get());
    }
    NProfile profile(coloration.GetProfile(), nullptr);
    return &cache.GetConverted(gradient, opacity, &profile, profile.GetSpace(), 0);
}

// An unreadable digit counts as 0.
int HexDigit(char c)
{
    const int value = tvrk::base::HexDigitValue(c);
    return value < 0 ? 0 : value;
}

// "RRGGBB": a missing or unreadable digit counts as 0.
void ParseRGB(const std::string& hex, uint8_t rgb[3])
{
    // Each component takes two digits, with the length tested before either is read. "1F8" gives
    // 31, then 8 * 16 + 0 = 128, then 0; an empty text gives 0, 0, 0. Digits past the sixth are
    // ignored.
    for (size_t c = 0; c < 3; ++c) {
        const int high = 2 * c < hex.size() ? HexDigit(hex[2 * c]) : 0;
        const int low = 2 * c + 1 < hex.size() ? HexDigit(hex[2 * c + 1]) : 0;
        rgb[c] = static_cast<uint8_t>(high * 16 + low);
    }
}

// A profile information item of the gradient's profile, retained for the call.
int GradientProfileItem(NColorationItem& item, int selector, void* destination, unsigned size)
{
    // The retained handle must be closed below, or each call would leave a reference behind. A
    // gradient without a profile gives -1 and has nothing to close.
    ProfileHandle handle = item.GetGradient().GetProfileHandle(true);
    if (handle == nullptr)
        return kFailure;
    jovCMM_GetProfileInformation(handle, selector, destination, size);
    jovCMM_CloseProfile(&handle);
    return 0;
}

// The 8-bit level table of a copy brought to 256 levels.
int LevelTable(NGradient copy, void* destination, unsigned size)
{
    // The gradient arrives by value, so bringing it to 256 levels does not alter the item's own.
    copy.SetLevels(256);
    // One byte per level and component: four components need 1024 bytes. A negative count is held
    // at 0 so that the conversion to unsigned cannot turn it into a huge size. A larger
    // destination is accepted.
    const unsigned needed = 256u * static_cast<unsigned>(std::max(copy.GetComponentCount(), 0));
    if (size < needed)
        return kFailure;
    uint32_t bytes = needed;
    return copy.GetValues(destination, bytes, 8, 0);
}

} // namespace

namespace jovcolordll {

// The element of an item a key names (the key split at its first "#"); 0 or -1.
int ItemElement(NColorationItem& item, NColoration* parent, const std::string& fullKey, NXML& xml)
{
    // "FilterRGB#FF8000" gives the key "FilterRGB" and the sub key "FF8000". Without a mark, find
    // returns npos and substr keeps the whole text as the key. Only FilterRGB reads the sub key;
    // the other branches ignore it.
    const size_t mark = fullKey.find('#');
    const std::string key = fullKey.substr(0, mark);
    const std::string subKey = mark == std::string::npos ? std::string() : fullKey.substr(mark + 1);
    // The fixed names are tried first and the child elements last, so a child that bears one of
    // these names is not reached through this function.
    if (tvrk::color::SameNoCase(key, "ColorationItem")) {
        xml = item.GetXML();
    } else if (NColorBaseXML* member = ItemMember(item, key)) {
        xml = member->GetXML();
    } else if (tvrk::color::SameNoCase(key, "sRGBGradient")) {
        xml = item.GetSRGBGradient(true).GetXML();
    } else if (tvrk::color::SameNoCase(key, "GradientWithOpacity")) {
        xml = item.CopyGradientWithOpacity().GetXML();
    } else if (tvrk::color::SameNoCase(key, "FilterGradient")) {
        // The filter's view depends on the coloration's ink setting or profile, so these keys fail
        // without a parent; the keys above need only the item.
        if (parent == nullptr)
            return kFailure;
        const int opacity = IntOf(item, "Opacity");
        // Ink levels of the item's own take precedence over its gradient, but only when the
        // coloration has an ink setting. ToGradient is given the complement of the opacity: 255
        // becomes 0 and 100 becomes 155. With a setting but no levels, the gradient is rendered
        // through the named scheme instead.
        if (!InkSettingName(*parent).empty() && item.GetInkLevels().GetCount() > 0) {
            xml = item.GetInkLevels().ToGradient(255 - opacity).GetXML();
        } else {
            const NGradient* rendered = RenderThrough(*parent, item.GetCache(), item.GetGradient(), opacity);
            if (rendered == nullptr)
                return kFailure;
            xml = rendered->GetXML();
        }
    } else if (tvrk::color::SameNoCase(key, "FilterGradientWithOpacity")) {
        if (parent == nullptr)
            return kFailure;
        // This key goes through the profile without asking for the ink setting, unlike
        // FilterGradient.
        NProfile profile(parent->GetProfile(), nullptr);
        xml = item.GetCache()
                  .GetConverted(item.GetGradient(), IntOf(item, "Opacity"), &profile, profile.GetSpace(), 0)
                  .GetXML();
    } else if (tvrk::color::SameNoCase(key, "FilterRGB")) {
        if (parent == nullptr)
            return kFailure;
        uint8_t rgb[3] = {0, 0, 0};
        ParseRGB(subKey, rgb);
        // One colour is spread over 256 levels so that it can take the same route as a real
        // gradient. It is rendered at opacity 255, and with a cache of its own so that the item's
        // cache is not touched.
        const NGradient flat(256, NColor(kSpaceRGB, 3, rgb), false, nullptr);
        NGradientCache cache;
        const NGradient* rendered = RenderThrough(*parent, cache, flat, 255);
        if (rendered == nullptr)
            return kFailure;
        // The XML has to be taken inside this branch, because rendered points into the local cache
        // that ends with it.
        xml = rendered->GetXML();
    } else if (!item.GetChildXML(key, xml)) {
        // Reached when the key is neither a fixed name nor a child element of the item.
        return kFailure;
    }
    return 0;
}

int StoreItemElement(NColorationItem& item, const std::string& key, const NXML& xml)
{
    if (tvrk::color::SameNoCase(key, "ColorationItem"))
        return item.SetXML(xml) == 0 ? 0 : kFailure;
    // The gradient and the curve are read from the element, not only kept as its text.
    if (tvrk::color::SameNoCase(key, "Gradient"))
        return item.GetGradient().SetXML(xml, nullptr, nullptr, nullptr, item.GetSpace()) == 0 ? 0 : kFailure;
    if (tvrk::color::SameNoCase(key, "Curve"))
        return item.GetCurve().SetXMLWithResolver(xml, nullptr, nullptr) == 0 ? 0 : kFailure;
    // Gradient and Curve must be handled before this lookup: ItemMember knows both names too and
    // would send them through the plain SetXML of the base record.
    if (NColorBaseXML* member = ItemMember(item, key))
        return member->SetXML(xml) == 0 ? 0 : kFailure;
    // Any other key is stored as a child element under its own name.
    return item.SetChildXML(key, xml) ? 0 : kFailure;
}

} // namespace jovcolordll

extern "C" {

NColorationItem* jovColor_CreateColorationItem(const char* channelName, int channelNo, int recordOption)
{
    return OrNull<NColorationItem>(__func__, [&] {
        auto* item = new NColorationItem(recordOption, nullptr);
        // A failure while naming the item is told, but the item is still returned. The inner catch
        // also keeps the raw pointer from being lost to the outer wrapper. If setting the name
        // throws, the channel number is not set either.
        try {
            if (channelName != nullptr)
                item->SetString("ChannelName", NString(channelName));
            item->SetInt("ChannelNo", channelNo);
        } catch (...) {
            tvrk::TellCurrentFailure("jovColor_CreateColorationItem");
        }
        return item;
    });
}

// Each selector has its own size rule: 1, 5, 6 and 8 take exactly 4 bytes, 7 at least 256, 9 and
// 10 at least the whole level table, and 11 exactly one InkLevelTable. Null pointers give -5, a
// wrong size or an unknown selector -1.
int jovColor_GetColorationItemInformation(NColorationItem* item, int selector, void* destination,
                                          unsigned size)
{
    if (item == nullptr)
        return kNull;
    if (destination == nullptr)
        return kNull;
    return OrFailure(__func__, [&]() -> int {
        NGradient& gradient = item->GetGradient();
        switch (selector) {
        case 1:
            return WriteInt(destination, size, gradient.GetSpace());
        case 5:
            return size == 4 ? GradientProfileItem(*item, 2, destination, size) : kFailure;
        case 6:
            return size == 4 ? GradientProfileItem(*item, 3, destination, size) : kFailure;
        case 7:
            return size >= 256 ? GradientProfileItem(*item, 8, destination, size) : kFailure;
        case 8:
            // This is the buffer size to ask for before selector 9: a gradient of three components
            // answers 768.
            return WriteInt(destination, size, 256 * gradient.GetComponentCount());
        case 9:
            return LevelTable(NGradient(gradient, nullptr), destination, size);
        case 10:
            // LevelTable checks the size against the components of this copy, not those of the
            // item's gradient.
            return LevelTable(item->CopyGradientWithOpacity(), destination, size);
        case 11: {
            if (size != sizeof(InkLevelTable))
                return kFailure;
            InkLevelTable table{};
            item->CopyInkLevels().GetTable(table);
            // Only the entries are written: count, ids and levels of at most 32 inks.
            const int16_t count = static_cast<int16_t>(table.UsedCount());
            // Bytes outside these three ranges keep what the caller had there. With 5 inks in use,
            // the two count bytes, five bytes at ids and five at levels are written, so a reader
            // must stop at the count.
            auto* out = static_cast<uint8_t*>(destination);
            std::memcpy(out, &count, sizeof count);
            std::memcpy(out + offsetof(InkLevelTable, ids), table.ids, static_cast<size_t>(count));
            std::memcpy(out + offsetof(InkLevelTable, levels), table.levels, static_cast<size_t>(count));
            return 0;
        }
        default:
            return kFailure;
        }
    });
}

int jovColor_GetColorationItemXMLObject(NColorationItem* item, NColoration* parent, const char* key,
                                        char* destination, unsigned* size)
{
    // A null item or key gives -1, while a null size gives -5.
    if (item == nullptr || key == nullptr)
        return kFailure;
    if (size == nullptr)
        return kNull;
    return OrFailure(__func__, [&]() -> int {
        NXML xml;
        // The parent is passed on unchecked, since only the filter keys need it.
        if (ItemElement(*item, parent, NString(key).GetUtf8(), xml) != 0)
            return kFailure;
        return tvrk::color::AnswerText(WriteXML(xml), destination, size);
    });
}

int jovColor_SetColorationItemXMLObject(NColorationItem* item, const char* key, const char* text,
                                        unsigned length)
{
    if (item == nullptr || key == nullptr)
        return kFailure;
    return OrFailure(__func__, [&]() -> int {
        NXML xml;
        // Parsing comes first, so text that is not XML leaves the item as it was.
        if (!ParseLengthText(text, length, xml))
            return kFailure;
        return StoreItemElement(*item, NString(key).GetUtf8(), xml);
    });
}

int jovColor_GetColorationItemIData(NColorationItem* item, const char* name, char* destination,
                                    unsigned* size)
{
    if (item == nullptr || name == nullptr || size == nullptr)
        return kNull;
    return OrFailure(__func__, [&]() -> int {
        NString value;
        // The data lives in the item's ColorLibData record, the same one the XML exports reach
        // under the key "ColorLibData".
        if (!item->GetColorLibData().GetInfo(NString(name), value, nullptr))
            return kFailure;
        return tvrk::color::AnswerText(value.GetUtf8(), destination, size);
    });
}

int jovColor_SetColorationItemIData(NColorationItem* item, const char* name, const char* value,
                                    unsigned length)
{
    if (item == nullptr || name == nullptr || value == nullptr)
        return kNull;
    // The length is unsigned here, so the upper bound is the only test it needs.
    if (length > kMaxTextBytes)
        return kFailure;
    return OrFailure(__func__, [&] {
        const NString text(tvrk::color::DecodeLengthText(value, length), NString::kEncodingUTF8);
        // Stored with the same text kind as the elements of a separate information block; a
        // refusal by the record becomes -1.
        return item->GetColorLibData().SetInfo(NString(name), text, kTextKind) ? 0 : kFailure;
    });
}

} // extern "C"
