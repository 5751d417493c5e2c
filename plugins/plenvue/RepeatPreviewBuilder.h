#pragma once
// Builds one repeat preview: reads the source document at the preview scale into a layer
// port through the channel-pixels helper ('Read'), prepares the preview document (made,
// or the one this module made before for the source, found by its 'DocI'), gives it the
// source's mode and extra channels, and inside one history state of the preview named
// after the plug-in sizes it to the final rectangle, repeats the port over it through the
// helper's write command and puts the guides of the first repeat.
//
// Failures are thrown as 32-bit integers: the host's and the helper's codes, 'Parm' for
// a geometry that leaves its range.

#include "framework/filters/PSChannelInfo.h"
#include "framework/host/docport/PSDocumentProperties.h"
#include "framework/host/docport/PSLayerProperties.h"
#include "plugins/plenvue/RepeatPreviewGeometry.h"
#include "plugins/plenvue/RepeatPreviewPlugin.h"

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

class CPILayerPort;
class ProgressDialog;

class RepeatPreviewBuilder
{
public:
    RepeatPreviewBuilder(SPPlugin* plugin, const RepeatPreviewSource& source,
                         const RepeatPreviewValues& values, std::string previewName);
    ~RepeatPreviewBuilder();

    // Builds the preview; previewID is the 'DocI' of the preview made before for this
    // source (0: none). Leaves the preview the current document and answers its 'DocI'.
    int32_t Build(DescriptorEnumID command, int32_t previewID, bool progress);

    const std::vector<PSChannelInfo>& PreviewChannels() const { return m_previewChannels; }
    // The 'DocI' of the preview this build made new (0 when it made none), so that a
    // failed build can close what it left half made.
    int32_t MadePreviewID() const { return m_made ? m_previewID : 0; }
    const RepeatPreviewGeometry& Geometry() const { return m_geometry; }

    // The mode class a preview of the source's mode code is made in, and the one it is
    // converted to afterwards (0: none).
    static DescriptorClassID CreatableModeClass(int32_t modeCode);
    static DescriptorClassID ModeClassOfCode(int32_t modeCode);

private:
    void OpenProgress();
    void Progress(int32_t textID);
    void ReadSource();
    void PrepareNewPreview();
    void PrepareFoundPreview(int32_t index);
    void ConvertPreviewMode();
    void MatchExtraChannels();
    void ReadPreview();
    void WritePreview();
    void Transfer(uint64_t composite, uint64_t transparency, uint64_t alpha, bool close);

    SPPlugin* m_plugin;
    const RepeatPreviewSource& m_source;
    const RepeatPreviewValues& m_values;
    std::string m_previewName;
    RepeatPreviewGeometry m_geometry;
    DescriptorEnumID m_command = 0;
    std::unique_ptr<CPILayerPort> m_port;
    bool m_transparency = false;
    int32_t m_previewID = 0;
    bool m_made = false;
    PSDocumentInfo m_previewInfo;
    std::vector<PSLayerInfo> m_previewLayers;
    std::vector<PSChannelInfo> m_previewChannels;
    std::unique_ptr<ProgressDialog> m_progress;
};
