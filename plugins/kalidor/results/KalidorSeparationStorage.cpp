/*
 * Loads and saves a separation as a document resource, and reads the repeat data used beside it.
 * Loading goes from resource bytes through a temporary object into the caller's separation, whose
 * filters are then repaired for the current document. Saving serialises into a buffer that goes to
 * the resource helper in one write. Failing codes are passed on, except that a nil handle on
 * reading counts as nothing stored.
 */
#include "plugins/kalidor/results/KalidorSeparationStorage.h"

#include "framework/host/docport/PSDocumentProperties.h"
#include "framework/host/helpers/TvrkRdWrRsrcCaller.h"
#include "framework/separation/CSeparation.h"

#include <new>
#include <vector>

int32_t KalidorSeparationStorage::Read(CSeparation& separation, const std::vector<std::string>& channelNames,
                                       int32_t skipIndex)
{
    int32_t size = 0;
    int32_t status = TvrkRdWrRsrcCaller::GetResourceSize(&size, kType, kIndex);
    if (status == psapi::kPSNilHandleErr)
        return 0;
    if (status != 0)
        return status;
    std::vector<uint8_t> bytes(static_cast<size_t>(size));
    int32_t length = size;
    status = TvrkRdWrRsrcCaller::ReadResource(bytes.data(), &length, kType, kIndex);
    if (status == psapi::kPSNilHandleErr)
        return 0;
    if (status != 0)
        return status;
    CSeparation loaded(separation.GetController());
    if (const int16_t code = loaded.ReadFromStream(bytes.data(), length, nullptr))
        return code;
    if (const int16_t code = separation.TakeItemsFrom(loaded))
        return code;
    // Both repairs work on the items in the caller's separation, so they must follow
    // TakeItemsFrom; run earlier, they would miss the loaded items.
    separation.RebindChannelFilters(channelNames, skipIndex);
    separation.ResetForwardSeparationLinks();
    return 0;
}

int32_t KalidorSeparationStorage::ReadRepeats(const PSDocumentInfo& document, VRapport& repeat,
                                              Repeat& display)
{
    if (const int32_t status = TvrkRdWrRsrcCaller::ReadRepeatInfo(
            &repeat, int32_t(document.width), int32_t(document.height), kRepeatLimit, true, nullptr))
        return status;
    return TvrkRdWrRsrcCaller::ReadRepeatDisplay(&display, document.resolution, uint32_t(document.mode),
                                                 true);
}

int32_t KalidorSeparationStorage::ReadDocument(const PSDocumentInfo& document, VRapport& repeat,
                                               Repeat& display, CSeparation& separation,
                                               const std::vector<std::string>& channelNames,
                                               int32_t skipIndex)
{
    // When the separation read fails after this, repeat and display are already filled, so a
    // caller must go by the returned code.
    if (const int32_t status = ReadRepeats(document, repeat, display))
        return status;
    return Read(separation, channelNames, skipIndex);
}

int32_t KalidorSeparationStorage::Store(const CSeparation& separation)
{
    // WriteToStream is given no capacity, so this size must cover all it writes; the stored length
    // is what it reports in written.
    const int32_t size = separation.GetStreamSize();
    std::vector<uint8_t> bytes;
    try {
        bytes.resize(static_cast<size_t>(size));
    } catch (const std::bad_alloc&) {
        return psapi::kPSMemFullErr;
    }
    int32_t written = 0;
    if (const int16_t code = separation.WriteToStream(bytes.data(), &written))
        return code;
    return TvrkRdWrRsrcCaller::WriteResource(bytes.data(), written, kType, true);
}
