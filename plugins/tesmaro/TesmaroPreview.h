#pragma once
// The live preview of one run with the dialog: the document's colorations (a document
// without stored ones gets one built from its channels), the layer filter chain that
// renders the repeated tile (reader, coloration stage off, repeater) and the rapport
// component that draws the tile's edges and lets the user drag its content. Everything
// lives for the dialog's run; the chain goes before the colorations it shows.

#include "framework/filters/PSChannelInfo.h"
#include "libs/rapport/Repeat.h"
#include "libs/rapport/VRapport.h"
#include "platform/cmm/jovCMM.h"
#include "platform/psapi/ChannelSelection.h"

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

class CNewDataController;
class CPILayerFilterCTNR;
class CPILayerNColoration;
class CPILayerReader;
class CPILayerRepeater;
class CPIPreviewComponentCTNR;
class CPIRapportComponent;
class NColorations;
struct SPPlugin;
struct TesmaroDialogSources;

struct TesmaroPreviewDocument
{
    SPPlugin* plugin = nullptr;
    CNewDataController* controller = nullptr;
    std::string title, folder;
    uint32_t mode = 0;
    double width = 0, height = 0, resolution = 72;
    const ChannelSelection* channelInfo = nullptr;
    const std::vector<PSChannelInfo>* channels = nullptr;
    std::string rgbProfile, cmykProfile;
};

class TesmaroPreview
{
public:
    TesmaroPreview();
    ~TesmaroPreview();
    TesmaroPreview(const TesmaroPreview&) = delete;
    TesmaroPreview& operator=(const TesmaroPreview&) = delete;

    // The colorations, then the chain on the repeat and the preview's display record.
    // 0 or the code the run ends with.
    int32_t Build(const TesmaroPreviewDocument& document, const VRapport& repeat,
                  const Repeat& previewDisplay);
    // What the dialog hears and tells.
    void FillSources(TesmaroDialogSources& sources) const;

    NColorations* Colorations() const { return m_colorations.get(); }
    CPILayerFilterCTNR* Chain() const { return m_chain.get(); }
    CPIRapportComponent* RapportComponent() const { return m_rapport.get(); }
    const std::string& ProfileName() const { return m_profileName; }

private:
    int32_t ReadColorations(const TesmaroPreviewDocument& document);
    void ReadSourceProfile(const TesmaroPreviewDocument& document);

    std::unique_ptr<NColorations> m_colorations;
    std::unique_ptr<CPILayerFilterCTNR> m_chain;
    std::unique_ptr<CPILayerReader> m_reader;
    std::unique_ptr<CPILayerNColoration> m_colorationStage;
    std::unique_ptr<CPILayerRepeater> m_repeater;
    std::unique_ptr<CPIPreviewComponentCTNR> m_components;
    std::unique_ptr<CPIRapportComponent> m_rapport;
    std::unique_ptr<CNewDataController> m_ownController;
    jovCMMProfile m_profile = nullptr;
    std::string m_profileName;
};
