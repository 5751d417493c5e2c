#include "plugins/colorations/ColorationsCardDocuments.h"

#include "framework/host/docport/CommandSuites.h"
#include "framework/host/docport/PSAliasUtilities.h"
#include "framework/host/docport/PSDocumentCommands.h"
#include "framework/host/docport/PSDocumentProperties.h"
#include "framework/host/docport/PSHeld.h"
#include "framework/host/docport/PSSaveCommands.h"
#include "libs/utilities/NString.h"

namespace {

SPErr CloseTarget()
{
    return PSCloseDocument(&RequireActionControlSuite(), &RequireDescriptorSuite());
}

} // namespace

void BindCardHostDocuments(CardOutputCalls& calls)
{
    calls.documentOpen = [](const std::string& name) { return PSFindDocumentByTitle(name.c_str()) > 0; };
    calls.closeDocument = [](const std::string& name) -> int32_t {
        const int32_t index = PSFindDocumentByTitle(name.c_str());
        if (index <= 0)
            return 0; // already gone
        if (const SPErr selected = PSSelectDocument(index); selected != 0)
            return selected;
        return CloseTarget();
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
