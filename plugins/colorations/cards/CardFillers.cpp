#include "plugins/colorations/cards/CardFillers.h"

#include "framework/layout/ItemRenderers.h"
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

} // namespace

int32_t HostModeToSpaceCode(int32_t mode)
{
    return ImageModeToSpace(mode);
}

int32_t LocationFieldNumber(const NString& text)
{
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
        return "Embeded";
    }
}

void GetCardProfile(const CCard& card, NColorations* set, int32_t& space, std::string& profileName,
                    int32_t& value1, int32_t& value2, bool& mixed)
{
    space = 0;
    profileName.clear();
    value1 = -1;
    value2 = 255;
    mixed = false;
    bool first = true;
    for (NColoration* coloration : CardColorations(card, set, true)) {
        const int32_t own =
            coloration->GetSpace() & ~(CCardColorations::kFilterView | CCardColorations::kEnvelopeView);
        NString name;
        coloration->GetProfile().GetProfileName(name);
        if (first) {
            space = own;
            profileName = name.GetUtf8();
            first = false;
        } else if (own != space || name.GetUtf8() != profileName) {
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
    for (NColoration* coloration : CardColorations(card, set, false)) {
        NString name;
        coloration->GetInkSetting().GetString("Name", name);
        if (name.GetUtf8().empty() || (!first && name.GetUtf8() != common))
            return nullptr;
        common = name.GetUtf8();
        first = false;
    }
    return first ? nullptr : NInkSchemeFolder::FindGlobal(NString(common, NString::kEncodingUTF8));
}
