// The command 'Save': a small picture of the repeated design. The document is read once
// by the channel-pixels helper, already reduced to the preview's scale; the image steps
// (profiles or the preview coloration, the step and repeat, the checkerboard under
// transparency, the monitor profile) run on the image library; the PNG goes into a file
// of this user's own, and the answer carries the factor and the file's path.

#include "plugins/ondavel/OndavelPlugin.h"

#include "framework/extensions/CVipsLayerPort.h"
#include "framework/host/docport/HostSuites.h"
#include "framework/host/helpers/TvrkRdWrChnlPixCaller.h"
#include "framework/host/ports/CPILayerPort.h"
#include "libs/utilities/StatusCheck.h"
#include "platform/psapi/ChannelSelection.h"
#include "platform/psapi/PSCodes.h"
#include "plugins/ondavel/PreviewFile.h"
#include "plugins/ondavel/PreviewGeometry.h"
#include "plugins/ondavel/PreviewRender.h"
#include "plugins/repeatfamily/RepeatParameterObject.h"

#include <chrono>
#include <filesystem>
#include <memory>
#include <new>

namespace {

constexpr int32_t kParameterError = int32_t(FourCC("Parm"));
constexpr int32_t kBadParameter = -50;
// 72 pixels per inch as 16.16 fixed point.
constexpr int32_t kPreviewResolution = 0x480000;

using tvrk::CheckStatus;
using tvrk::ThrowStatus;

} // namespace

int32_t OndavelPlugin::ExportRepeatPreview()
{
    std::string reserved;
    try {
        // The renderings' output profile: the working RGB one, else the built-in sRGB.
        PreviewProfile rgb(jovCMM_LoadProfileFromName(m_document.workingRGB.c_str(), 0x7f000010));
        if (!rgb.handle)
            rgb.handle = jovCMM_LoadProfileFromFile("@sRGB");
        size_t rgbSize = 0;
        const void* rgbBytes = rgb.Bytes(rgbSize);
        if (!rgbBytes)
            ThrowStatus(kBadParameter,
                        "the working RGB profile \"" + m_document.workingRGB + "\" gives no bytes");

        const OndavelParameters& p = m_state.parameters;
        const double u = PreviewScaleFactor(p.previewSizeGiven, p.previewSizeHorizontal,
                                            p.previewSizeVertical, m_document.repeat);
        PreviewRecords records;
        CheckStatus(ScalePreviewRecords(m_document.info.width, m_document.info.height, u, m_document.repeat,
                                        m_document.display, records));
        const uint32_t mode = uint32_t(m_document.info.mode);
        const int32_t portMode = PreviewPortMode(mode);
        if (portMode == 0)
            ThrowStatus(kParameterError, "the document's colour mode has no repeat preview");

        const PSChannelPortsSuite3* ports = ShellChannelPortsSuite();
        if (!ports)
            ThrowStatus(kParameterError, "the host offers no channel ports suite");
        std::unique_ptr<CPILayerPort> port(
            new (std::nothrow) CPILayerPort(ports, portMode, "preview", m_document.info.depth));
        if (!port)
            ThrowStatus(psapi::kPSMemFullErr, "no room for the preview's pixel port");
        CheckStatus(port->SetRect(records.scaled));
        const bool multichannel = mode == psapi::kModeMultichannel;
        const uint64_t merged = multichannel ? 0 : InheritMask;
        VRapport repeat = m_document.repeat;
        Repeat display = m_document.display;
        CheckStatus(TvrkRdWrChnlPixCaller::TransferPixels(
            TvrkRdWrChnlPixCaller::kRead, port.get(), &repeat, &display, records.document, records.scaled,
            false, 0, 0, 0, merged, merged, InheritMask, InheritMask, true, nullptr));
        JovVImage read;
        CVipsLayerPort files;
        CheckStatus(files.Write(read, port.get(), kPreviewResolution, kPreviewResolution));
        port.reset();

        PreviewPipeline pipeline;
        pipeline.mode = mode;
        pipeline.channels = &m_document.channels;
        pipeline.transparency = m_document.selection.mask[kChannelListTransparency] != 0;
        pipeline.rgbProfileName = m_document.workingRGB;
        pipeline.cmykProfileName = m_document.workingCMYK;
        pipeline.rgbIcc = rgbBytes;
        pipeline.rgbIccSize = rgbSize;
        if (m_document.hasProfile) {
            pipeline.embeddedIcc = m_document.profileBytes.data();
            pipeline.embeddedIccSize = m_document.profileBytes.size();
        }
        pipeline.orientation = m_document.repeat.tileType != 0;
        pipeline.scaledRepeat = records.repeat;
        JovVImage picture;
        CheckStatus(RenderRepeatPreviewImage(read, pipeline, picture));

        const std::string path =
            ReserveRepeatPreviewFile(RepeatPreviewStamp(std::chrono::system_clock::now()));
        reserved = path;
        WriteRepeatPreviewPNG(picture, path);
        reserved.clear();

        RepeatObjectSource source;
        source.rapport = &m_document.repeat;
        source.autoRapport = &m_document.autoRapport;
        source.parameters = &m_state.parameters;
        source.width = m_document.info.width;
        source.height = m_document.info.height;
        source.resolution = m_document.info.resolution;
        source.detected = m_document.repeatFromDetection;
        source.factor = u;
        source.exportPath = path;
        source.autoRapportEnabled = m_autoRapportEnabled;
        source.result = kResultOK;
        m_state.resultObject = WriteRepeatParameterObject(source);
        return 0;
    } catch (...) {
        // The empty file reserved for a picture that was never written goes again; the
        // command's end tells the failure and answers its code.
        if (!reserved.empty()) {
            std::error_code ignored;
            std::filesystem::remove(reserved, ignored);
        }
        throw;
    }
}
