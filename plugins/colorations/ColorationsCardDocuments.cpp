#include "plugins/colorations/ColorationsCardDocuments.h"

#include "framework/cms/CStPrefColorSettings.h"
#include "framework/host/docport/CommandSuites.h"
#include "framework/host/docport/PSAliasUtilities.h"
#include "framework/host/docport/PSDocumentCommands.h"
#include "framework/host/docport/PSDocumentProperties.h"
#include "framework/host/docport/PSHeld.h"
#include "framework/host/docport/PSLayerCommands.h"
#include "framework/host/docport/PSSaveCommands.h"
#include "libs/utilities/NString.h"
#include "platform/psapi/PSCodes.h"

#include <algorithm>

namespace {

SPErr CloseTarget()
{
    return PSCloseDocument(&RequireActionControlSuite(), &RequireDescriptorSuite());
}

} // namespace

std::string CardDocumentName(const std::string& cardName)
{
    // The host's naming keeps only what follows the last separator; a card's name is one
    // name, so its separators become '_' first.
    std::string buffer = cardName;
    std::replace(buffer.begin(), buffer.end(), '/', '_');
    std::replace(buffer.begin(), buffer.end(), '\\', '_');
    buffer.resize(std::max<size_t>(buffer.size() + 1, 256), '\0');
    MakeDocumentName(buffer.data(), buffer.size(), false);
    return buffer.c_str();
}

int32_t MakeCardDocument(const CardDocumentSpec& spec, int32_t& index)
{
    index = 0;
    uint32_t mode = 0;
    switch (spec.space) {
    case 0:
        mode = FourCC("RGBM");
        break;
    case 2:
        mode = FourCC("CMYM");
        break;
    case 3:
        mode = FourCC("LbCM");
        break;
    default:
        return psapi::kErrParm;
    }
    const std::string name = CardDocumentName(spec.name);
    NString profile(spec.profile, NString::kEncodingUTF8);
    MapGenericProfileName(profile);
    const std::string profileText = profile.GetUtf8();
    if (const SPErr made = PSMakeDocument(&RequireActionControlSuite(), &RequireDescriptorSuite(), spec.width,
                                          spec.height, static_cast<float>(spec.resolution), mode,
                                          FourCC("Wht "), spec.depth, name.c_str(), profileText.c_str());
        made != 0)
        return made;
    index = PSFindDocumentByTitle(name.c_str());
    if (index <= 0) {
        index = 0;
        return psapi::kErrParm;
    }
    return 0;
}

int32_t AddCardLayer()
{
    return PSMakeLayer(&RequireActionControlSuite(), &RequireDescriptorSuite(), &RequireReferenceSuite());
}

int32_t DiscardCardDocument(int32_t index)
{
    if (index <= 0)
        return 0;
    if (const SPErr selected = PSSelectDocument(index); selected != 0)
        return selected;
    return CloseTarget();
}

void BindCardHostDocuments(CardOutputCalls& calls)
{
    calls.documentOpen = [](const std::string& name) {
        return PSFindDocumentByTitle(CardDocumentName(name).c_str()) > 0;
    };
    calls.closeDocument = [](const std::string& name) -> int32_t {
        return DiscardCardDocument(PSFindDocumentByTitle(CardDocumentName(name).c_str()));
    };
    calls.saveCard = [](const std::string& path, bool large) -> int32_t {
        const std::u16string wide = NString(path, NString::kEncodingUTF8).GetWString();
        PSHeldHandle alias(RequireHandleSuite());
        PSPathToAlias(wide.c_str(), alias.Out());
        if (alias.Get() == nullptr)
            return -43;
        const SPErr saved =
            large ? PSSaveAsPSB(&RequireActionControlSuite(), &RequireDescriptorSuite(), alias.Get())
                  : PSSaveAsPSD(&RequireActionControlSuite(), &RequireDescriptorSuite(), alias.Get());
        if (saved != 0)
            return saved;
        return CloseTarget();
    };
}
