#pragma once
// What a run builds for the preview before the main window opens, and its tear-down
// deletes: the repeat display settings of the preview, the preview chain (reader,
// pre-profile stage, coloration stage, proofing stage, repeater; the layout stage made
// but not added), the coloration chain the row layout draws through (reader, coloration
// stage), the preview components (the eyedropper and the rectangle tracker) and the
// marked coloration sets with the filler of one coloration. The chains do not own their
// stages: the stages are members here, declared before the chains so that the chains go
// first.

#include "framework/extensions/CLayoutFillFromNColoration.h"
#include "framework/extensions/NColorationMarked.h"
#include "framework/host/preview/CPIEyedropperComponent.h"
#include "framework/host/preview/CPIPreviewComponentCTNR.h"
#include "framework/host/stages/CPILayerFilterCTNR.h"
#include "framework/host/stages/CPILayerNColoration.h"
#include "framework/host/stages/CPILayerReader.h"
#include "framework/host/stages/CPILayerRepeater.h"
#include "libs/rapport/Repeat.h"
#include "libs/utilities/NRGBColor.h"
#include "plugins/colorations/cards/CLayoutFillFromNColorations.h"
#include "plugins/colorations/core/CPILayerLayout.h"
#include "plugins/colorations/core/CPILayerNColorationPreProfile.h"
#include "plugins/colorations/core/CPILayerNProofing.h"
#include "plugins/colorations/core/CPIRectComponent.h"
#include "plugins/colorations/core/CPIRowColorationStage.h"
#include "plugins/colorations/core/NColorationsMarked.h"

#include <cstdint>
#include <memory>
#include <vector>

// The tracker's messages, sent under the plug-in's numbers.
inline constexpr int32_t kTrackerFirstMessage = 17750;
// The eyedropper's colour, under the plug-in's number.
inline constexpr int32_t kEyedropperMessage = 17600;

struct DocumentSummary;

// The document summary as the chains' record: width, height, mode code and bits per
// channel as 32-bit values, then the resolution and the channel count.
CPILayerFilterCTNR::AuxiliaryRecord SummaryRecord(const DocumentSummary& summary);

struct ColorationsPreview
{
    Repeat repeatDisplay{};
    NRGBColor guideColor;
    bool guidesVisible = true;

    std::unique_ptr<CPILayerReader> reader;
    std::unique_ptr<CPILayerNColorationPreProfile> preProfile;
    std::unique_ptr<CPILayerNColoration> coloration;
    std::unique_ptr<CPILayerNProofing> proofing;
    std::unique_ptr<CPILayerRepeater> repeater;
    std::unique_ptr<CPILayerLayout> layout;
    // -1 for a stage that is not in the preview chain.
    int32_t preProfileIndex = -1;
    int32_t colorationIndex = -1;
    int32_t proofingIndex = -1;

    std::unique_ptr<CPILayerReader> rowReader;
    std::unique_ptr<CPIRowColorationStage> rowColoration;
    int32_t rowColorationIndex = -1;
    // The row preview's sources: the current set's colorations by row, and the table's
    // address that the row's filter item reads.
    std::vector<uint64_t> rowSources;
    const uint64_t* rowSourceTable = nullptr;

    std::unique_ptr<CPILayerFilterCTNR> previewChain;
    std::unique_ptr<CPILayerFilterCTNR> colorationChain;

    std::unique_ptr<CPIEyedropperComponent> eyedropper;
    std::unique_ptr<CPIRectComponent> tracker;
    std::unique_ptr<CPIPreviewComponentCTNR> components;

    std::unique_ptr<NColorationsMarked> marked;
    std::unique_ptr<NColorationCommonMarked> commonMarked;
    // The rows' filler over the current set, and the filler of one coloration.
    std::unique_ptr<CLayoutFillFromNColorations> setFiller;
    std::unique_ptr<CLayoutFillFromNColoration> colorationFiller;

    ~ColorationsPreview()
    {
        // The rows' filler lets go of the set; the components and chains let go of the
        // stages before the stages go.
        if (setFiller)
            setFiller->SetSource(nullptr);
        components.reset();
        eyedropper.reset();
        tracker.reset();
        colorationChain.reset();
        previewChain.reset();
    }
};
