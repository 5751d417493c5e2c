/*
 * Connects the card output code and the card dialog to the host's documents by filling their
 * callback structs with lambdas. One function turns a card's name into a document title, and the
 * same function serves making, finding and closing, so a lookup by title agrees with the title the
 * document was made with. Adding a layer, saving and closing act on the host's target document, so
 * the right document has to be made or selected first. Results come back as integers, 0 for
 * success and otherwise the host's code or one set here.
 */
#include "plugins/colorations/ColorationsCardDocuments.h"

#include "framework/cms/CStPrefColorSettings.h"
#include "framework/host/docport/CommandSuites.h"
#include "framework/host/docport/PSAliasUtilities.h"
#include "framework/host/docport/PSDocumentCommands.h"
#include "framework/host/docport/PSDocumentProperties.h"
#include "framework/host/docport/PSHeld.h"
#include "framework/host/docport/PSHistoryCommands.h"
#include "framework/host/docport/PSLayerCommands.h"
#include "framework/host/docport/PSSaveCommands.h"
#include "framework/host/helpers/TvrkRdWrChnlPixCaller.h"
#include "framework/host/helpers/TvrkRdWrRsrcCaller.h"
#include "libs/utilities/Boundary.h"
#include "libs/utilities/NString.h"
#include "platform/base/Utf.h"
#include "platform/psapi/PSCodes.h"
#include "plugins/colorations/core/ColorationChecks.h"
#include "plugins/colorations/core/ColorationsPrefKeys.h"
#include "plugins/colorations/core/ColorationsPrefs.h"
#include "plugins/colorations/dialogs/CardPagSetupDialog.h"
#include "plugins/colorations/jobs/CardJobRuns.h"

#include <algorithm>
#include <functional>
#include <string>
#include <vector>

namespace {

SPErr CloseTarget()
{
    return PSCloseDocument(&RequireActionControlSuite(), &RequireDescriptorSuite());
}

} // namespace

// A card named "A/B" is first turned into "A_B", and that whole text then goes through the host's
// naming. Callers pass the card's name, not a title made earlier, so the conversion runs once per
// lookup.
std::string CardDocumentName(const std::string& cardName)
{
    // The host's naming keeps only what follows the last separator; a card's name is one
    // name, so its separators become '_' first.
    std::string buffer = cardName;
    std::replace(buffer.begin(), buffer.end(), '/', '_');
    std::replace(buffer.begin(), buffer.end(), '\\', '_');
    // The buffer is edited in place as a C string, so it gets at least 256 bytes and at least one
    // zero after the name. The return through c_str() ends at the first zero, which keeps the
    // padding out of the title.
    buffer.resize(std::max<size_t>(buffer.size() + 1, 256), '\0');
    MakeDocumentName(buffer.data(), buffer.size(), false);
    return buffer.c_str();
}

int32_t MakeCardDocument(const CardDocumentSpec& spec, int32_t& index)
{
    // Cleared before the first check, so an early return leaves 0 and not an index from an earlier
    // call.
    index = 0;
    uint32_t mode = 0;
    // The value 1 has no case, so it ends in kErrParm like other unknown spaces, before any
    // document is made.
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
    // A named local, because the pointer from c_str() must stay valid through the call that makes
    // the document.
    const std::string profileText = profile.GetUtf8();
    if (const SPErr made = PSMakeDocument(&RequireActionControlSuite(), &RequireDescriptorSuite(), spec.width,
                                          spec.height, static_cast<float>(spec.resolution), mode,
                                          FourCC("Wht "), spec.depth, name.c_str(), profileText.c_str());
        made != 0)
        return made;
    // The call that makes the document hands back no index, so the new document is looked up by
    // the title it was given. A result of 0 or below is reported as index 0 with an error.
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
    // A title lookup that finds nothing gives no positive index, and that counts as success here.
    // Closing a card that is not open is therefore no error for closeDocument.
    if (index <= 0)
        return 0;
    // The close acts on the target document. If the selection fails, going on would close
    // whichever document happens to be the target.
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
        // The document is closed after a successful save and not otherwise: a failed save returns
        // first and leaves the card open with its content.
        if (const int32_t saved = SaveCardDocument(path, large); saved != 0)
            return saved;
        return CloseTarget();
    };
}

namespace {

// The step a suspended history step runs: the dialog's procedure, whose result it hands
// back; anything it throws is a failed step.
SPErr RunHistoryStep(void* data)
{
    // The pointer is the address of the function passed to historyStep. It stays valid because the
    // caller holds that function until the host's call returns.
    const auto& step = *static_cast<const std::function<int32_t()>*>(data);
    // The host calls this function, so an exception must not travel out through the host's own
    // frames. It ends here and becomes an error code.
    try {
        return step();
    } catch (...) {
        tvrk::TellCurrentFailure("RunHistoryStep");
        return psapi::kErrParm;
    }
}

} // namespace

void BindCardDialogHost(CardDialogHost& host, NColorations* colorations, const std::string& monitorPath,
                        const std::string& systemInfoPath, int32_t depth, double resolution)
{
    // The closures are built once in a temporary struct and copied out, so the dialog finds,
    // closes and saves documents exactly as the card output run does.
    CardOutputCalls calls;
    BindCardHostDocuments(calls);
    host.documentOpen = calls.documentOpen;
    host.closeDocument = calls.closeDocument;
    host.saveDocument = calls.saveCard;
    host.sourceDocument = [](std::string& title, int32_t& index) -> int32_t {
        // 65 zeroed units with 64 offered to the host: the last one stays zero, so the conversion
        // below finds an end even for a title that fills the space.
        char16_t wide[65] = {};
        if (const SPErr read = PSGetDocumentTitle(wide, 64); read != 0)
            return read;
        title = tvrk::base::Utf::Utf16ToUtf8(std::u16string(wide));
        index = PSFindDocumentByTitle(title.c_str());
        return index > 0 ? 0 : int32_t(psapi::kErrParm);
    };
    host.selectDocument = [](int32_t index) -> int32_t { return PSSelectDocument(index); };
    host.makeDocument = [](const CardDocumentRequest& request, int32_t& index) {
        CardDocumentSpec spec;
        spec.width = request.width;
        spec.height = request.height;
        spec.resolution = request.resolution;
        spec.space = request.space;
        spec.depth = request.depth;
        spec.name = request.name;
        spec.profile = request.profile;
        return MakeCardDocument(spec, index);
    };
    host.addLayer = [] { return AddCardLayer(); };
    host.discardDocument = [](int32_t index) { return DiscardCardDocument(index); };
    host.documentProfileIs = [](const std::string& profile) {
        // The host stores no profile record ('CIdR') in a document it makes: a card
        // document without one has nothing that contradicts its profile, and only a
        // record naming another profile fails the check.
        constexpr ResType kDocumentProfile = 0x43496452; // 'CIdR'
        std::vector<uint8_t> bytes;
        if (TvrkRdWrRsrcCaller::ReadResourceBytes(bytes, kDocumentProfile, 1) != 0 || bytes.empty())
            return true;
        return DocumentIdResourceEquals(NString(profile, NString::kEncodingUTF8));
    };
    host.historyStep = [](const std::string& name, const std::function<int32_t()>& step) -> int32_t {
        const ASZStringSuite1& zstrings = RequireZStringSuite();
        const std::u16string wide = tvrk::base::Utf::Utf8ToUtf16(name);
        // Stays in scope until the lambda returns, so the text outlives the suspended step that
        // runs under it.
        PSHeldZString text(zstrings);
        if (const SPErr made = zstrings.MakeFromUnicode(wide.c_str(), wide.size(), text.Out()); made != 0)
            return made;
        // The cast only fits the untyped parameter. RunHistoryStep reads the pointer back as
        // const, so the function object is not changed.
        return PSSuspendTargetHistory(text.Get(), &RunHistoryStep,
                                      const_cast<std::function<int32_t()>*>(&step));
    };
    host.writePixels = [](const CardPixelWrite& write) -> int32_t {
        // The pixels go over every channel; the layer's write takes its transparency too.
        return TvrkRdWrChnlPixCaller::TransferPixels(
            TvrkRdWrChnlPixCaller::kWrite, write.port, nullptr, nullptr, write.bounds, write.bounds, false,
            write.mask, 0, write.layer ? write.mask : 0, 0, 0, 0, 0, false, nullptr);
    };
    // The folder chooser, opened on the stored folder (the system's; a run without a user
    // answers it with Cancel, so nothing is saved).
    host.browseFolder = [](std::string& folder) { return BrowseForFolderDialog(folder); };
    host.jobPath = [](NInkScheme* setting, const std::string& cardName, std::string& jobPath) {
        return ChooseJobFilePath(jobPath, setting, cardName);
    };
    // The colorations are captured as a pointer and must outlive the host struct. The paths, the
    // depth and the resolution are copied, so the caller's strings may go.
    host.runJob = [colorations, monitorPath, systemInfoPath, depth,
                   resolution](NInkScheme* setting, const std::string& jobPath, CCard& card, int32_t space,
                               const std::string& profileName) -> int16_t {
        if (!colorations)
            return -1;
        std::string path = jobPath;
        JobDocumentInfo info;
        info.resolution = resolution;
        double width = 0, height = 0;
        // Both measures must succeed before either is used, so the job never gets a width without
        // a height. The casts drop fractions: 799.6 becomes 799.
        if (PSGetDocumentWidth(resolution, &width) == 0 && PSGetDocumentHeight(resolution, &height) == 0) {
            info.width = int32_t(width);
            info.height = int32_t(height);
        }
        char16_t wide[1024] = {};
        std::string documentPath;
        // A document without a readable path is no failure here: the text stays empty and the jobs
        // still run.
        if (PSGetDocumentFilePath(wide, 1023) == 0)
            documentPath = tvrk::base::Utf::Utf16ToUtf8(std::u16string(wide));
        const std::string layoutPath = ColorationsPrefs::ReadText(ColorationsKeys::kIDataLayoutPath, "");
        return RunCardJobs(path, setting, card, space, profileName, info, documentPath, systemInfoPath,
                           layoutPath, *colorations, depth, monitorPath);
    };
}

int32_t SaveCardDocument(const std::string& path, bool large)
{
    const std::u16string wide = NString(path, NString::kEncodingUTF8).GetWString();
    PSHeldHandle alias(RequireHandleSuite());
    // The result of the conversion is not looked at; an empty handle afterwards is the sign that
    // the path could not be named.
    PSPathToAlias(wide.c_str(), alias.Out());
    if (alias.Get() == nullptr)
        return -43;
    return large ? PSSaveAsPSB(&RequireActionControlSuite(), &RequireDescriptorSuite(), alias.Get())
                 : PSSaveAsPSD(&RequireActionControlSuite(), &RequireDescriptorSuite(), alias.Get());
}
