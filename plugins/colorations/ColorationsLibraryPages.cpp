#include "plugins/colorations/ColorationsLibraryPages.h"

#include "framework/host/docport/CommandSuites.h"
#include "framework/host/docport/PSDocumentCommands.h"
#include "framework/host/docport/PSDocumentProperties.h"
#include "framework/host/docport/PSHeld.h"
#include "framework/host/docport/PSHistoryCommands.h"
#include "framework/host/helpers/TvrkRdWrChnlPixCaller.h"
#include "libs/utilities/NString.h"
#include "platform/base/Utf.h"
#include "platform/psapi/ChannelSelection.h"
#include "plugins/colorations/ColorationsCardDocuments.h"
#include "plugins/colorations/core/ColorationChecks.h"
#include "plugins/colorations/jobs/CardJobRuns.h"

#include <string>

namespace {

constexpr char16_t kHistoryName[] = u"ColorLibrary";

struct WriteCall
{
    CPILayerPort* port;
    VRect rect;
    int32_t result = 0;
};

SPErr WritePageProc(void* data)
{
    auto* call = static_cast<WriteCall*>(data);
    try {
        call->result = TvrkRdWrChnlPixCaller::TransferPixels(TvrkRdWrChnlPixCaller::kWrite, call->port,
                                                             nullptr, nullptr, call->rect, call->rect, false,
                                                             InheritMask, 0, 0, 0, 0, 0, 0, false, nullptr);
    } catch (int32_t code) {
        call->result = code;
    } catch (...) {
        call->result = static_cast<int32_t>(FourCC("fbar"));
    }
    return call->result;
}

class HostLibraryPageDocuments : public LibraryPageDocuments
{
public:
    int32_t ActiveDocument(int32_t& index, std::string& title) override
    {
        index = 0;
        char16_t buffer[256] = {};
        if (const SPErr read = PSGetDocumentTitle(buffer, 256))
            return read;
        title = tvrk::base::Utf::Utf16ToUtf8(buffer);
        index = PSFindDocumentByTitle(title.c_str());
        return index > 0 ? 0 : static_cast<int32_t>(FourCC("Parm"));
    }
    int32_t SelectDocument(int32_t index) override { return index > 0 ? PSSelectDocument(index) : 0; }
    int32_t MakeDocument(const LibraryPageDocumentSpec& spec) override
    {
        CardDocumentSpec card;
        card.width = spec.width;
        card.height = spec.height;
        card.resolution = spec.resolution;
        card.space = spec.colorSpace;
        card.depth = spec.depth;
        card.name = spec.name;
        card.profile = spec.profileName;
        m_current = 0;
        if (const int32_t made = MakeCardDocument(card, m_current))
            return made;
        // The new document is the target; the port remembers it as its current one.
        gCurrentDocumentIndex = 0;
        return PSSelectDocument(m_current);
    }
    bool CarriesProfile(const std::string& profileName) override
    {
        return DocumentIdResourceEquals(NString(profileName, NString::kEncodingUTF8));
    }
    int32_t WritePage(CPILayerPort* port, const LibraryPageRect& rect) override
    {
        WriteCall call{port, VRect{rect.top, rect.left, rect.bottom, rect.right}};
        const ASZStringSuite1& zstrings = RequireZStringSuite();
        PSHeldZString name(zstrings);
        if (const SPErr made =
                zstrings.MakeFromUnicode(kHistoryName, std::size(kHistoryName) - 1, name.Out()))
            return made;
        const SPErr suspended = PSSuspendTargetHistory(name.Get(), &WritePageProc, &call);
        return call.result != 0 ? call.result : suspended;
    }
    int32_t SaveDocument(const std::string& path, bool largeDocument) override
    {
        return SaveCardDocument(path, largeDocument);
    }
    int32_t CloseDocument() override
    {
        const int32_t index = m_current;
        m_current = 0;
        return DiscardCardDocument(index);
    }
    void ForgetCurrent() override { gCurrentDocumentIndex = 0; }

private:
    int32_t m_current = 0;
};

} // namespace

std::unique_ptr<LibraryPageDocuments> MakeHostLibraryPageDocuments()
{
    return std::make_unique<HostLibraryPageDocuments>();
}

void InstallLibraryPrintoutServices(CNewDataController* controller)
{
    LibraryPrintoutServices services;
    services.documents = [] { return MakeHostLibraryPageDocuments(); };
    services.chooseFolder = [](std::string& folder) { return BrowseForFolderDialog(folder); };
    services.controller = controller;
    ColorLibraryPagSetupDialog::SetServices(std::move(services));
}
