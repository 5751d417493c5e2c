/*
 * Keeps three counts and a short description of the open library, and writes them as one line into
 * the pane's text item. Messages arrive in ListenToMessage: a selection message only adds its
 * change to the marked count, while the other two have Recount read the record set afresh.
 * Redisplay then formats whatever the members hold. Because selection changes build on the last
 * recount, they are right only for the record set that recount saw.
 */
#include "plugins/colorations/browser/ColorLibraryCountSTextPane.h"

#include "framework/host/module/ADMSuiteObjects.h"
#include "framework/panes/PaneText.h"
#include "libs/color/InkSchemeTable.h"
#include "platform/base/Utf.h"
#include "plugins/colorations/library/CVDBColorManagementInfo.h"
#include "plugins/colorations/library/CVDBMarked.h"
#include "plugins/colorations/library/VDBFields.h"
#include "plugins/colorations/library/VDBLibrary.h"

#include <algorithm>
#include <climits>
#include <cstdio>

namespace {

constexpr size_t kModeNameBytes = 31, kProfileNameBytes = 255;
// Colour kinds 100-113, 114-127 and 128-141 hold 8, 16 and 32 bits a component; a colour
// kind is 100 + space and a gradient kind 107 + space, both modulo 14 within a depth.
constexpr int32_t kFirstColorKind = 100, kLastColorKind = 141;
constexpr int16_t kSpaceRGB = 0, kSpaceCMYK = 2, kSpaceLab = 3;

// Gives -1 for a kind outside 100 to 141, so a field that holds no colour has no depth.
int32_t DepthOfKind(int32_t kind)
{
    if (kind >= 100 && kind <= 113)
        return 8;
    if (kind >= 114 && kind <= 127)
        return 16;
    if (kind >= 128 && kind <= 141)
        return 32;
    return -1;
}

// Within each run of 14 kinds the first seven are plain colours and the last seven gradients: 123
// gives 23 % 14 = 9, a gradient, while 116 gives 2, a colour.
bool IsGradientKind(int32_t kind)
{
    return kind >= kFirstColorKind && kind <= kLastColorKind && (kind - kFirstColorKind) % 14 >= 7;
}

int16_t SpaceOfKind(int32_t kind)
{
    // Both kinds of a space must land on the same number: gradient 123 gives 16 % 14 = 2 and
    // colour 116 gives 16 % 14 = 2, both CMYK. The kind has to be in 100 to 141, which the caller
    // checks first.
    const int32_t base = IsGradientKind(kind) ? kind - 107 : kind - 100;
    return static_cast<int16_t>(base % 14);
}

// The limit is in bytes; the cut position comes from Utf8Cut so that a multi-byte character is not
// split.
std::string Bounded(std::string text, size_t limit)
{
    text.resize(tvrk::base::Utf::Utf8Cut(text, limit));
    return text;
}

int32_t CountOf(uint64_t count)
{
    // Holds a larger count at 2147483647, where a plain cast could turn it negative.
    return count > INT32_MAX ? INT32_MAX : static_cast<int32_t>(count);
}

} // namespace

std::string FormatLibraryCountText(int32_t total, int32_t found, int32_t marked, const char* modeName,
                                   int32_t bitDepth, const char* profileName)
{
    // Enough for the pane's own values: three numbers of 11 characters, a 31-byte mode, the depth
    // and a 255-byte profile need 339 bytes with the punctuation, plus the terminator. Longer
    // names from another caller are cut.
    char text[400];
    const char* mode = modeName ? modeName : "";
    // The profile is tested before the mode, so a profile without a mode still gets the long form,
    // as in "10/5/2 - /8 (name)".
    if (profileName && *profileName)
        std::snprintf(text, sizeof text, "%d/%d/%d - %s/%d (%s)", total, found, marked, mode, bitDepth,
                      profileName);
    else if (!*mode)
        std::snprintf(text, sizeof text, "%d/%d/%d", total, found, marked);
    else
        std::snprintf(text, sizeof text, "%d/%d/%d - %s/%d", total, found, marked, mode, bitDepth);
    // snprintf may have cut inside a character of a long name.
    const std::string shown(text);
    return shown.substr(0, tvrk::base::Utf::Utf8Cut(shown, shown.size()));
}

int32_t CountMarkedAmongFound(const fbl::ArraySet* marked, const fbl::ArraySet* found)
{
    if (!marked)
        return 0;
    if (!found)
        return CountOf(marked->get_Count());
    // Copies, so that neither of the grid's sets is touched.
    const fbl::ArraySet markedCopy(static_cast<const fbl::Set&>(*marked));
    const fbl::ArraySet foundCopy(static_cast<const fbl::Set&>(*found));
    return CountOf(markedCopy.Intersection(foundCopy)->get_Count());
}

ColorLibraryCountSTextPane::ColorLibraryCountSTextPane(wxControl* item, ADMFont font, ADMJustify justify,
                                                       bool framed, SPPlugin* plugin)
    : StaticTextPane(item, font, justify, framed, plugin), m_plugin(plugin)
{
}

ItemPane* ColorLibraryCountSTextPane::Clone()
{
    // Counts, mode and profile are not handed over here: the clone begins at zero counts and 8
    // bits until a library message fills it.
    auto* pane = new ColorLibraryCountSTextPane(CloneADMItem(), jovADMItemSuite::GetFont(m_item),
                                                sADMItem.GetJustify(m_item), m_framed != 0, m_plugin);
    pane->CopyValues(this);
    return pane;
}

void ColorLibraryCountSTextPane::ListenToMessage(int32_t message, void* parameter)
{
    switch (message) {
    case kSelectionChanged:
        if (parameter) {
            // Added in 64 bits because the sum of two int32_t values can overflow. A change of -2
            // on 5 marked swatches gives 3.
            const int64_t marked = int64_t{m_markedCount} + *static_cast<const int32_t*>(parameter);
            m_markedCount = static_cast<int32_t>(std::clamp<int64_t>(marked, INT32_MIN, INT32_MAX));
        }
        Redisplay();
        return;
    case kLibraryChanged:
    case kVisibleSetChanged:
        // Only a library message asks for depth, mode and profile again; a new visible set changes
        // just the numbers.
        Recount(static_cast<CVDBMarked*>(parameter), message == kLibraryChanged);
        Redisplay();
        return;
    default:
        StaticTextPane::ListenToMessage(message, parameter);
        return;
    }
}

void ColorLibraryCountSTextPane::Recount(CVDBMarked* records, bool library)
{
    m_totalCount = m_foundCount = m_markedCount = 0;
    const VDBTableRef table = records ? records->GetColorTable() : VDBTableRef();
    // Without records or a table the description is reset too, even for a visible-set message, so
    // the text becomes a bare "0/0/0".
    if (!records || !table) {
        m_bitDepth = 8;
        m_modeName.clear();
        m_profileName.clear();
        return;
    }
    m_totalCount = CountOf(table->get_RecordCount());
    const VDBArraySetRef found = records->GetSortedView();
    // No sorted view means nothing is filtered out, so the found count equals the total.
    m_foundCount = found ? CountOf(found->get_Count()) : m_totalCount;
    m_markedCount = CountMarkedAmongFound(records->GetMarkedSet().get(), found.get());
    if (library)
        ReadLibraryLook(*records);
}

void ColorLibraryCountSTextPane::ReadLibraryLook(CVDBMarked& records)
{
    const VDBTableRef table = records.GetColorTable();
    // A "Color" field decides the depth before a "Gradient" field; field number 0 means there is
    // none of that name.
    uint16_t depthField = VDBFindFieldByName(table, "Color", false);
    if (!depthField)
        depthField = VDBFindFieldByName(table, "Gradient", false);
    m_bitDepth = depthField ? DepthOfKind(VDBGetFieldType(table, depthField)) : -1;

    m_modeName.clear();
    // Field numbers start at 1. The loop runs to the end, so the last field with a known space
    // wins: RGB in field 2 and Lab in field 5 show Lab.
    for (uint16_t field = 1; field <= table->get_FieldCount(); ++field) {
        const int32_t kind = VDBGetFieldType(table, field);
        if (kind < kFirstColorKind || kind > kLastColorKind)
            continue;
        switch (SpaceOfKind(kind)) {
        case kSpaceRGB:
            m_modeName = Bounded(GetPluginString(m_plugin, kRGBText), kModeNameBytes);
            break;
        case kSpaceCMYK:
            m_modeName = Bounded(GetPluginString(m_plugin, kCMYKText), kModeNameBytes);
            break;
        case kSpaceLab:
            m_modeName = Bounded(GetPluginString(m_plugin, kLabText), kModeNameBytes);
            break;
        default:
            break;
        }
    }

    m_profileName.clear();
    CVDBColorManagementInfo* info = VDBGetForeignPluginObject(records.GetDatabase());
    if (!info)
        return;
    const std::string& profile = info->GetProfileEntry().m_name;
    // A longer name is left out whole, not shortened, and then counts as empty for the ink names
    // below.
    if (profile.size() <= kProfileNameBytes)
        m_profileName = profile;
    if (!info->GetRipSettingsEnable())
        return;
    const InkSchemeTable* inks = info->GetRipInkTable();
    if (!inks)
        return;
    // An enabled ink scheme replaces the mode found from the fields, but its generic name is used
    // only where no profile name was read.
    if (inks->kind == InkSchemeTable::kKindRGB) {
        m_modeName = Bounded(GetPluginString(m_plugin, kRGBInksText), kModeNameBytes);
        if (m_profileName.empty())
            m_profileName = "Generic RGB Inkset";
    } else if (inks->kind == InkSchemeTable::kKindCMYK) {
        m_modeName = Bounded(GetPluginString(m_plugin, kCMYKInksText), kModeNameBytes);
        if (m_profileName.empty())
            m_profileName = "Generic CMYK Inkset";
    }
}

void ColorLibraryCountSTextPane::Redisplay()
{
    SetItemTextUTF8(m_item, FormatLibraryCountText(m_totalCount, m_foundCount, m_markedCount,
                                                   m_modeName.c_str(), m_bitDepth, m_profileName.c_str()));
}
