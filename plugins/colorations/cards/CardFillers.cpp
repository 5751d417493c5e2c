/*
 * Works out what a card's items have in common, so that the card can be shown or processed with
 * one profile, one ink scheme or one set of print settings. The three card functions walk the
 * items that have a data index, look up their colorations in the set and compare each with what
 * was found before. They differ in how they report a disagreement: by a mixed flag, a null pointer
 * or a cleared consistent flag. The small functions beside them translate image modes and location
 * texts.
 */
#include "plugins/colorations/cards/CardFillers.h"

#include "framework/cms/CStRipSettings.h"
#include "framework/layout/ItemRenderers.h"
#include "libs/color/NChromuxCfg.h"
#include "libs/color/NColoration.h"
#include "libs/color/NColorations.h"
#include "libs/color/NInkScheme.h"
#include "libs/color/NInkSchemeFolder.h"
#include "libs/color/NProfile.h"
#include "libs/utilities/NString.h"
#include "plugins/colorations/cards/CCard.h"

#include <vector>

namespace {

// The colorations of the set that items with a data index show, filter items first.
std::vector<NColoration*> CardColorations(const CCard& card, NColorations* set, bool envelopes)
{
    std::vector<NColoration*> out;
    if (set == nullptr)
        return out;
    const auto take = [&](const CLayoutElement& item) {
        // A negative index marks an item that shows no coloration. An index for which the set has
        // none is skipped too, so the result may be shorter than the item list.
        if (item.GetDataIndex() < 0)
            return;
        if (NColoration* coloration = set->GetColorationAt(item.GetDataIndex()))
            out.push_back(coloration);
    };
    for (const auto& item : card.GetFilterItems())
        take(*item);
    if (envelopes)
        for (const auto& item : card.GetEnvelopeItems())
            take(*item);
    return out;
}

// Two print schemes process a card alike: the same engine version, input space and
// configuration text of that version.
bool SameProcessing(const NInkScheme& a, const NInkScheme& b)
{
    const NChromuxCfg first = a.GetChromuxCfg();
    const NChromuxCfg second = b.GetChromuxCfg();
    if (first.GetVersion() != second.GetVersion() ||
        first.GetInputColorspace() != second.GetInputColorspace())
        return false;
    // The versions are equal at this point, so one key serves both sides: version 1 keeps its text
    // under "BaseConfig", the others under "Configuration".
    const char* key = first.GetVersion() == 1 ? "BaseConfig" : "Configuration";
    NString left, right;
    first.GetString(key, left);
    second.GetString(key, right);
    return left.GetUtf8() == right.GetUtf8();
}

} // namespace

int32_t HostModeToSpaceCode(int32_t mode)
{
    return ImageModeToSpace(mode);
}

int32_t LocationFieldNumber(const NString& text)
{
    // The comparison is exact, including case. Any other text, also "Embeded", gives 0.
    const std::string location = text.GetUtf8();
    if (location == "Local")
        return 1;
    if (location == "Remote")
        return 2;
    if (location == "Binary")
        return 4;
    return 0;
}

std::string LocationFieldText(int32_t number)
{
    switch (number) {
    case 1:
        return "Local";
    case 2:
        return "Remote";
    case 4:
        return "Binary";
    default:
        // Every number but 1, 2 and 4 ends here, and LocationFieldNumber turns this text back into
        // 0.
        return "Embeded";
    }
}

void GetCardProfile(const CCard& card, NColorations* set, int32_t& space, std::string& profileName,
                    int32_t& value1, int32_t& value2, bool& mixed)
{
    // These values stand when the card shows no coloration at all.
    space = 0;
    profileName.clear();
    value1 = -1;
    value2 = 255;
    mixed = false;
    bool first = true;
    for (NColoration* coloration : CardColorations(card, set, true)) {
        // The two view bits are masked out, so that colorations of one space seen in different
        // views still compare as equal.
        const int32_t own =
            coloration->GetSpace() & ~(CCardColorations::kFilterView | CCardColorations::kEnvelopeView);
        NString name;
        coloration->GetProfile().GetProfileName(name);
        if (first) {
            space = own;
            profileName = name.GetUtf8();
            first = false;
        } else if (own != space || name.GetUtf8() != profileName) {
            // The first difference in space or profile name settles the result, and later
            // colorations are not looked at. With the profiles A, A and B, the third one leads
            // here.
            space = 3;
            profileName.clear();
            value1 = 2;
            value2 = 1;
            mixed = true;
            return;
        }
    }
}

NInkScheme* GetCardInkScheme(const CCard& card, NColorations* set)
{
    std::string common;
    bool first = true;
    // Envelope items are left out, so only the filter items have to agree.
    for (NColoration* coloration : CardColorations(card, set, false)) {
        NString name;
        coloration->GetInkSetting().GetString("Name", name);
        // One coloration without a scheme name is enough for a null answer, even if all the others
        // agree.
        if (name.GetUtf8().empty() || (!first && name.GetUtf8() != common))
            return nullptr;
        common = name.GetUtf8();
        first = false;
    }
    // When no coloration was found there is no name to search for, and the answer is null.
    return first ? nullptr : NInkSchemeFolder::FindGlobal(NString(common, NString::kEncodingUTF8));
}

int16_t GetCardRipSettings(const CCard& card, NColorations* set, CardRipSettings& out, bool noDefault)
{
    // The pointer is cleared before the scheme it may point to is destroyed on the next line.
    out.settings = nullptr;
    out.made.reset();
    out.consistent = true;
    // Without any instance the answer is 0 with null settings, even when a default is allowed, so
    // callers must check the pointer.
    if (CStRipSettings::GetInstanceCount() == 0)
        return 0;
    // Remembers an item with its settings switched off, so that a later item with a scheme is
    // found inconsistent. The opposite order is caught where the disabled item is met.
    bool withoutSettings = false;
    const auto inconsistent = [&] {
        out.settings = nullptr;
        out.consistent = false;
    };
    for (const auto& item : card.GetFilterItems()) {
        if (item->GetDataIndex() == -1)
            continue;
        NColoration* coloration = set != nullptr ? set->GetColorationAt(item->GetDataIndex()) : nullptr;
        // Also reached with a null set. The output may already hold the scheme of an earlier item,
        // so it counts only when the answer is 0.
        if (coloration == nullptr)
            return -36;
        NInkSetting& ink = coloration->GetInkSetting();
        bool enabled = false;
        ink.GetBool("Enable", enabled);
        if (!enabled) {
            if (out.settings != nullptr) {
                inconsistent();
                break;
            }
            withoutSettings = true;
            continue;
        }
        NString name;
        ink.GetString("Name", name);
        NInkScheme* scheme = CStRipSettings::FindHostScheme(name);
        // An enabled item whose scheme is not found is passed over and does not affect
        // consistency.
        if (scheme == nullptr)
            continue;
        if (withoutSettings || (out.settings != nullptr && !SameProcessing(*out.settings, *scheme))) {
            inconsistent();
            break;
        }
        if (out.settings == nullptr)
            out.settings = scheme;
    }
    // This also runs after an inconsistency, so a pointer that is set does not prove agreement;
    // the consistent flag has to be read. The default scheme is owned by the output structure and
    // lives only as long as it does.
    if (out.settings == nullptr && !noDefault) {
        out.made = std::make_unique<NInkScheme>();
        out.settings = out.made.get();
    }
    return 0;
}
