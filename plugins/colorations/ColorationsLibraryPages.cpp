/*
 * Carries out the library printout's page requests through the calls used for card documents. The
 * installed service makes a new adapter for each request, and that adapter binds its own set of
 * host calls when it is constructed. MakeDocument notes the new document's index and selects it,
 * and CloseDocument uses up that index. Writing and saving pass no index, so they depend on the
 * selection made before.
 */
#include "plugins/colorations/ColorationsLibraryPages.h"

#include "framework/host/docport/PSDocumentProperties.h"
#include "platform/psapi/ChannelSelection.h"
#include "plugins/colorations/ColorationsCardDocuments.h"
#include "plugins/colorations/dialogs/CardPagSetupDialog.h"
#include "plugins/colorations/jobs/CardJobRuns.h"

#include <string>
#include <utility>

namespace {

constexpr char kHistoryName[] = "ColorLibrary";

// The pages go through the same host calls as the card documents: made, checked, written
// in a history step, saved and closed alike.
class HostLibraryPageDocuments : public LibraryPageDocuments
{
public:
    // The other methods call through m_host, so it has to be bound before any of them runs.
    HostLibraryPageDocuments() { BindCardDialogHost(m_host, nullptr, "", "", 8, 72.0); }

    int32_t ActiveDocument(int32_t& index, std::string& title) override
    {
        // Gives the caller a defined index even if the host call does not set one.
        index = 0;
        return m_host.sourceDocument(title, index);
    }
    // An index of 0 or less stands for no document, and there is nothing to select, which counts
    // as success.
    int32_t SelectDocument(int32_t index) override { return index > 0 ? m_host.selectDocument(index) : 0; }
    int32_t MakeDocument(const LibraryPageDocumentSpec& spec) override
    {
        CardDocumentRequest request;
        request.width = spec.width;
        request.height = spec.height;
        request.resolution = spec.resolution;
        request.space = spec.colorSpace;
        request.depth = spec.depth;
        request.name = spec.name;
        request.profile = spec.profileName;
        // Cleared first, so the index of an earlier document is not carried into this attempt.
        m_current = 0;
        if (const int32_t made = m_host.makeDocument(request, m_current))
            return made;
        // The new document is the target; the port remembers it as its current one.
        gCurrentDocumentIndex = 0;
        return m_host.selectDocument(m_current);
    }
    bool CarriesProfile(const std::string& profileName) override
    {
        return m_host.documentProfileIs(profileName);
    }
    int32_t WritePage(CPILayerPort* port, const LibraryPageRect& rect) override
    {
        CardPixelWrite write;
        write.port = port;
        write.bounds = VRect{rect.top, rect.left, rect.bottom, rect.right};
        write.mask = InheritMask;
        // The lambda holds the local write by reference, so it has to run before historyStep
        // returns.
        return m_host.historyStep(kHistoryName, [&] { return m_host.writePixels(write); });
    }
    int32_t SaveDocument(const std::string& path, bool largeDocument) override
    {
        return SaveCardDocument(path, largeDocument);
    }
    int32_t CloseDocument() override
    {
        // The index is forgotten before the host is asked, so a second close does not name the
        // same document again, even if the first one failed.
        const int32_t index = m_current;
        m_current = 0;
        return m_host.discardDocument(index);
    }
    void ForgetCurrent() override { gCurrentDocumentIndex = 0; }

private:
    CardDialogHost m_host;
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
    // Each call makes a separate object, so printouts do not share a current document index.
    services.documents = [] { return MakeHostLibraryPageDocuments(); };
    services.chooseFolder = [](std::string& folder) { return BrowseForFolderDialog(folder); };
    services.controller = controller;
    ColorLibraryPagSetupDialog::SetServices(std::move(services));
}
