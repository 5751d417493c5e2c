#pragma once
// The model view's drape stage: copies the model photograph from the stage before it
// and draws every visible panel of the model over it with CDrapescopeFilter, one run of
// the filter per ready panel and tile, in model order.
//
// A panel entry is prepared after every pull for the display scale of the pull: display
// mode 0 draws nothing, 1 the checkerboard that shows the mapping, 2 the fill (the
// panel's colour, or its texture). Hidden panels, panels filled with the background
// image and textured panels without a texture to hand (no shared file list installed, no
// path, a file gone; textures come through the shared list installed at start-up) are
// left undrawn without error.
//
// A panel's mask and shadows channels are document channels: the stage asks the stage
// before it for their planes beside the photograph's and hands them to the filter with
// each tile.

#include "framework/host/stages/CPIFileSharedList.h"
#include "framework/host/stages/CPILayerFilterItem.h"
#include "platform/psapi/ChannelSelection.h"
#include "plugins/drapescope/CDrapescopeFilter.h"

#include <array>
#include <cstdint>
#include <map>
#include <memory>
#include <string>
#include <vector>

class CDrapescopeData;
class CDrapescopePanel;
class CPIFileSharedList;
class CPILayerPort;

// Four colour bytes and a colour-space code (0 RGB, 2 CMYK, 4 GRAY ...).
struct DrapescopeColor
{
    std::array<uint8_t, 4> bytes{};
    int16_t space = 0;
};

// Messages the drape, texture and square stages hear.
namespace drapescope_messages {
inline constexpr int32_t kRepeatInfo = 17100;
inline constexpr int32_t kRepeatDisplay = 17101;
inline constexpr int32_t kCurrentPanel = 17213;
inline constexpr int32_t kPanelDeleted = 17216;
inline constexpr int32_t kPanelAdded = 17217;
inline constexpr int32_t kModelChanged = 17300;
inline constexpr int32_t kModelReplaced = 17301;
inline constexpr int32_t kCheckerboard = 17302;
inline constexpr int32_t kFillLow = 17303;
inline constexpr int32_t kFillHigh = 17304;
inline constexpr int32_t kSquareSize = 17307;
inline constexpr int32_t kSquareColor1 = 17308;
inline constexpr int32_t kSquareColor2 = 17309;
inline constexpr int32_t kPanelChanged = 17400;
inline constexpr int32_t kPanelShown = 17401;
inline constexpr int32_t kPanelHidden = 17402;
inline constexpr int32_t kGridBounds = 17403;
inline constexpr int32_t kFirstPanelProperty = 17404;
inline constexpr int32_t kLastPanelProperty = 17414;
} // namespace drapescope_messages

// The data of message 17307: the square side and its unit (ConvertUnitValue codes).
struct DrapescopeSquareSize
{
    double value = 10.0;
    int32_t unit = 4; // cm
};

// The six group colours of the panel list; group g > 0 takes entry (g - 1) mod 6.
const DrapescopeColor& DrapescopeGroupColor(int32_t group);

// A panel's texture file read whole into planar 8-bit planes: colour planes first, then
// the transparency when the file has one.
struct DrapescopeTexture
{
    std::vector<uint8_t> pixels;
    TImageRect rect{};
    TImageMask mask{};
    int16_t mode = 3;        // host image mode of the file: 1 grey, 3 RGB, 4 CMYK
    int16_t alphaPlane = -1; // the transparency's plane, or -1
    DrapescopeRepeat repeat; // the file's repeat tile, the whole image when it has none
};

// The panels' texture files, held through the plug-in's shared list of image files for
// as long as the stage lives and released when it goes. A file is looked at again on
// every call: a file gone from disk or from the list gives no texture.
class DrapescopeTextures
{
public:
    DrapescopeTextures(CPIFileSharedList* list, const PSChannelPortsSuite3* suite,
                       CNewDataController* controller);
    ~DrapescopeTextures();
    DrapescopeTextures(const DrapescopeTextures&) = delete;
    DrapescopeTextures& operator=(const DrapescopeTextures&) = delete;

    // The texture of the file at path (UTF-8): null without a list, for a file that does
    // not exist, cannot be opened or read, or has a mode the drape filter does not take.
    const DrapescopeTexture* Find(const std::string& path);

private:
    struct Held
    {
        bool open = false;
        CPILayerPort* image = nullptr;
        std::unique_ptr<DrapescopeTexture> texture;
    };
    std::unique_ptr<DrapescopeTexture> Read(CPILayerPort& image, const CPIFileSharedRecord& record) const;

    CPIFileSharedList* m_list;
    const PSChannelPortsSuite3* m_suite;
    CNewDataController* m_controller;
    std::map<std::string, Held> m_files;
};

// What preparing one entry reads of the stage.
struct DrapescopeEntryContext
{
    int16_t displayMode = 1;
    uint8_t smooth = 0;
    double scale = 1.0;
    int16_t documentMode = 3; // 1 grey, 3 RGB, 4 CMYK
    const std::vector<std::string>* channelNames = nullptr;
    bool leadingExtraPlane = false;
    DrapescopeSquareSize squareSize;
    DrapescopeColor color1, color2;
    DrapescopeTextures* textures = nullptr; // null: image panels have no texture
};

struct DrapescopeEntry
{
    const CDrapescopePanel* panel = nullptr;
    int16_t fillMode = 0;
    bool ready = false;
    int16_t maskIndex = -1;
    int16_t shadowsIndex = -2;
    // The positions in the document's channel list of the mask and shadows channels
    // (-1 none), whose planes the filter reads with the tile.
    int16_t maskChannel = -1;
    int16_t shadowsChannel = -1;
    DrapescopeFilterParams params;
};

// Where the planes of a document channel are asked for: the list of a channel selection
// and the bit in its mask. The colour channels of the mode (1 grey, 3 RGB, 4 CMYK) come
// first in the channel list, the others are alpha channels. False past what a selection
// holds.
bool DrapescopeChannelBit(int32_t channel, int16_t documentMode, int32_t& list, int32_t& bit);
// The selection with the mask and shadows channels of the entry added.
ChannelSelection WithEntryPlanes(const ChannelSelection& selection, const DrapescopeEntry& entry,
                                 int16_t documentMode);
// The plane of a record read with the selection from a port holding the channels of
// present that a channel's planes take, or -1 when the read does not hold it.
int32_t DrapescopePlaneOf(const ChannelSelection& selection, const ChannelSelection& present, int32_t list,
                          int32_t bit);

// Prepares an entry for its panel: ready or not, and the filter's parameters. False
// when the entry no longer matches the panel (another panel or fill mode): the caller
// builds a fresh entry.
bool PrepareDrapescopeEntry(DrapescopeEntry& entry, const CDrapescopePanel& panel,
                            const DrapescopeEntryContext& context);
// A colour in the document mode's space (GRAY 4, RGB 0, CMYK 2); kept as it is when the
// conversion fails or it is there already.
DrapescopeColor ColorInDocumentMode(const DrapescopeColor& color, int16_t documentMode);

class CPILayerDrapescope : public CPILayerFilterItem
{
public:
    // documentMode: 1 grey, 3 RGB, 4 CMYK; channelNames in document order.
    CPILayerDrapescope(const PSChannelPortsSuite3* suite, CNewDataController* controller,
                       int16_t documentMode, double resolution, std::vector<std::string> channelNames);
    ~CPILayerDrapescope() override;

    void* GetUserData() const;
    void SetUserData(CDrapescopeData* model);

    // The base's source, with the planes of the ready panels' mask and shadows channels.
    int16_t DescribeSource(VRect* sourceRect, ChannelSelection* sourceSelection, int32_t* sourceMode,
                           double* sourceScale, double* pixelCount, const VRect& rect,
                           const ChannelSelection& selection, int32_t mode, double scale,
                           const ChannelSelection& defaults, int32_t id) override;
    int16_t PullPixels(const VRect& requestRect, const VRect& viewRect, const ChannelSelection& selection,
                       int32_t mode, double scale, const ChannelSelection* defaults, int32_t depth,
                       bool* changed, int32_t id) override;
    int16_t ProcessViewRect(CPILayerPort* source, const VRect& rect, const ChannelSelection* defaults,
                            bool* computed, double* progressCount, double* progressTotal,
                            int32_t id) override;
    void ListenToMessage(int32_t message, void* parameter) override;

    // Rebuilds the entries for the display scale: -109 without a model.
    int16_t RebuildEntries(double scale);
    const std::vector<DrapescopeEntry>& Entries() const { return m_entries; }

    int16_t GetDisplayMode() const { return m_context.displayMode; }
    uint8_t GetSmooth() const { return m_context.smooth; }
    void SetDisplay(int16_t mode, uint8_t smooth);
    const DrapescopeEntryContext& Context() const { return m_context; }
    const CDrapescopePanel* CurrentPanel() const { return m_currentPanel; }

private:
    void RedrawPanel(const CDrapescopePanel* panel);

    CDrapescopeData* m_model = nullptr;
    const CDrapescopePanel* m_currentPanel = nullptr;
    double m_resolution;
    std::vector<std::string> m_channelNames;
    DrapescopeEntryContext m_context;
    CDrapescopeFilter m_filter;
    DrapescopeTextures m_textures;
    std::vector<DrapescopeEntry> m_entries;
};
