/*
 * Fits colorations to the channels of a document and prepares the set used for a repeat preview.
 * ReadRepeatPreviewColorations loads the set, names it after the document and passes it to
 * ApplyDocumentChannelsToColorations, which adjusts the colorations present or builds one when
 * there are none. Channel matching itself is left to SyncColorationWithChannels.
 */
#include "framework/extensions/DocumentChannels.h"

#include "framework/cms/ColorManagementSetting.h"
#include "framework/colorfilters/ColorationChannels.h"
#include "framework/extensions/DocumentColorations.h"
#include "libs/color/NColoration.h"
#include "libs/color/NColorationItem.h"
#include "libs/color/NColorations.h"
#include "libs/utilities/NString.h"

#include <filesystem>
#include <memory>
#include <stdexcept>
#include <utility>

void ApplyDocumentChannels(NColoration& coloration, const ChannelSelection& selection,
                           std::span<const PSChannelInfo> records, const std::string& extraName,
                           bool useComposites, int16_t colorMode, std::string colorationName,
                           int32_t modeFlag)
{
    // The filter set-up already reconciles a coloration this way; one copy serves both.
    SyncColorationWithChannels(coloration, selection, records, extraName, useComposites, colorMode,
                               std::move(colorationName), modeFlag);
}

int32_t ApplyDocumentChannelsToColorations(NColorations& set, const ChannelSelection& selection,
                                           std::span<const PSChannelInfo> records,
                                           const std::string& extraName, const std::string& colorationName,
                                           bool useComposites, int32_t modeFlag)
{
    if (set.GetColorationCount() > 0) {
        // Existing colorations are passed an empty name; colorationName serves just the one
        // created below.
        for (auto it = set.ColorationsBegin(); it != set.ColorationsEnd(); ++it)
            ApplyDocumentChannels(**it, selection, records, extraName, useComposites, 0, std::string(),
                                  modeFlag);
        NColoration* first = set.GetColorationAt(0);
        // Starts at 1, so the first item keeps its own visibility while the later ones are all
        // switched on.
        for (size_t i = 1; first != nullptr && i < first->GetItemCount(); ++i)
            (first->ItemsBegin() + static_cast<std::ptrdiff_t>(i))->get()->SetString("Visible", NString("Y"));
        return 0;
    }
    // Held by unique_ptr until the set takes it, so the coloration is freed when loading throws.
    auto fresh = std::make_unique<NColoration>(0, nullptr);
    try {
        LoadColorationChannelList(*fresh, selection, records, extraName, useComposites, 0);
    } catch (const std::out_of_range&) {
        // Masks naming more channels than the records hold: the set stays empty.
        return 0;
    }
    fresh->SetString("Name", NString(colorationName, NString::kEncodingUTF8));
    set.AddColoration(fresh.release(), false);
    return 0;
}

int32_t ReadRepeatPreviewColorations(NColorations& set, const PreviewColorationsSource& source)
{
    // A failed read returns before the set is renamed or matched to channels.
    if (const int32_t status =
            ReadPreviewColorations(set, source.folder, source.rgbProfile, source.cmykProfile))
        return status;
    // Drops the folder and the last extension: "work/Beach.final.psd" gives "Beach.final".
    const std::string base = std::filesystem::path(source.title).stem().string();
    set.SetString("Name", NString(base, NString::kEncodingUTF8));
    bool composite = false;
    set.GetBool("UseCompositeChannels", composite);
    // Without a selection the colorations stay as they were read.
    if (source.selection)
        if (const int32_t status = ApplyDocumentChannelsToColorations(
                set, *source.selection, source.channels, source.extraName, source.colorationName, composite,
                ColorationsReadModeForSetting(GetColorManagementSetting())))
            return status;
    // Done last so that it also reaches a coloration the step above has just added to an empty
    // set.
    if (set.GetColorationCount() > 0)
        if (NColoration* first = set.GetColorationAt(0))
            first->SetString("Active", NString("N"));
    return 0;
}
