#pragma once
// The data and the steps of one combination command, owned by the plug-in object: the
// target document's description, the checks that stop a command on a document the
// plug-in cannot separate, and the clean-up that runs however the command ends.
// Everything here is reset when a command starts and released when it ends.

#include "framework/host/PSChannelProperties.h"
#include "framework/host/PSDocumentProperties.h"
#include "framework/host/PSLayerProperties.h"
#include "platform/psapi/ChannelSelection.h"

#include <cstdint>
#include <string>
#include <vector>

class KalidorAutoPlugin;

// String keys of the run's alerts.
namespace kalidor_keys {
inline constexpr int32_t kNot8Bits = 16000;
inline constexpr int32_t kNotRGB = 16001;
inline constexpr int32_t kMakeSeparationFailed = 16002;
inline constexpr int32_t kMakeColorationFailed = 16003;
inline constexpr int32_t kNotOneTargetLayer = 16006;
inline constexpr int32_t kTargetNotPixelLayer = 16007;
inline constexpr int32_t kRecoverAutosave = 16391;
} // namespace kalidor_keys

class KalidorRun
{
public:
    static constexpr int32_t kRGBMode = 0x52474243; // 'RGBC'
    static constexpr int32_t kPixelLayer = 1;

    explicit KalidorRun(KalidorAutoPlugin& plugin) : m_plugin(plugin) {}
    virtual ~KalidorRun();
    KalidorRun(const KalidorRun&) = delete;
    KalidorRun& operator=(const KalidorRun&) = delete;

    // The whole command: 0 when it completed or a document check stopped it, -128 when
    // the user cancelled; errors are thrown as 32-bit codes. Releases everything
    // however it ends.
    int32_t Execute();
    // Frees what a command made; harmless when nothing is held.
    void Release();

    // Count of the composite channels before the transparency channel when the
    // selection has one (bit 0 of its second list), else -1.
    static int32_t ChannelOffset(const ChannelSelection& selection);

    // ---- the target document (read by the dialogs and the storage of results) ----
    std::string documentTitle; // UTF-8, no mark
    int32_t documentIndex = 0;
    PSDocumentInfo documentInfo;
    std::vector<PSLayerInfo> layerList;
    std::vector<PSChannelInfo> channelList;
    ChannelSelection pixelInfo{};
    int32_t channelOffset = -1;
    int32_t rulerUnits = 0;

protected:
    // The steps a test replaces: the alerts and the question of a command.
    virtual void ShowMessage(int32_t key);
    virtual int32_t AskQuestion(int32_t key);

private:
    // 0 to go on; otherwise the run stops with result 0 (the user was told why).
    bool DocumentIsUsable();
    void ReadDocument();
    void CleanUp() noexcept;

    KalidorAutoPlugin& m_plugin;
    bool m_layersRead = false;
};
