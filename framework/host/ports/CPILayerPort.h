#pragma once
// The pixel store of one layer view: channel ports grouped into seven lists, in the
// order of the seven masks of a ChannelSelection (composite, transparency, layer mask,
// merged composite, merged transparency, alpha, selection), all at one depth and mode
// and over one rectangle. Bit p of mask k speaks of the channel at position p of list
// k; a list holds at most 56 channels and owns them.
//
// Helper plug-ins receive a layer port from another module and call the virtual
// operations below and those of its channel ports, so their order is part of the
// helper protocol: add new virtual operations only at the end, and never ask another
// module's object for its type.

#include "framework/host/ports/CPIChannelPort.h"
#include "libs/geometric/BItemList.h"
#include "platform/psapi/ChannelSelection.h"
#include "platform/psapi/ImageModes.h"
#include "platform/psapi/PSSuites.h"
#include "platform/psapi/PSTypes.h"

#include <cstddef>
#include <cstdint>
#include <vector>

class CPILayerPort : public BItemList
{
public:
    static constexpr int32_t kMaxChannels = psapi::kMaxDocumentChannels;

    // A tile size with both halves non-zero is fixed and given to every channel.
    CPILayerPort(const PSChannelPortsSuite3* suite, int32_t mode, const char* name, int32_t depth,
                 VPoint tileSize = VPoint{0, 0});
    ~CPILayerPort() override;

    virtual const PSChannelPortsSuite3* GetPortsSuite() const;
    // Storage over rect for the channels the selection names, release for the others.
    virtual int16_t SetSelectedRect(const VRect& rect, const ChannelSelection& selection);
    virtual int16_t SetRect(const VRect& rect);
    virtual VRect GetRect() const;
    virtual const char* GetName() const;
    // Rebuilds the channels at the new depth; names given through AddChannel are lost.
    virtual int16_t SetDepth(int32_t depth);
    virtual int32_t GetDepth() const;
    virtual int16_t SetMode(int32_t mode);
    virtual int32_t GetMode() const;
    // Each list ends with (highest set bit of its mask) + 1 channels; a zero mask
    // deletes the list.
    virtual int16_t SetChannels(const ChannelSelection& selection);
    // Writes the seven masks and nothing else of the record.
    virtual void GetChannels(ChannelSelection* selection) const;
    // A channel with storage over the port's rectangle, in the list its type and index
    // choose; a type outside 1..20 goes into no list and belongs to the caller. Null on
    // any failure.
    virtual CPIChannelPort* AddChannel(int16_t channelType, const char* name, int32_t index);
    virtual int16_t AddChannels(const ChannelSelection& selection);
    virtual int16_t RemoveChannels(const ChannelSelection& selection);
    virtual void DeleteAllChannels();
    virtual void DeleteColorChannels();
    virtual void DeleteTransparency();
    virtual void DeleteLayerMasks();
    virtual void DeleteMergedColorChannels();
    virtual void DeleteMergedTransparency();
    virtual void DeleteAlphaChannels();
    virtual void DeleteSelection();
    virtual int16_t SwapLayerAndMerged();
    // Positions outside 0..55 are refused with -50.
    virtual int16_t MoveAlphaChannel(int32_t from, int32_t to);
    virtual CPIChannelPort* FindChannelByName(const char* name, int32_t index) const;
    virtual CPIChannelPort* FindChannelByType(int16_t channelType, int32_t index) const;
    virtual CPIChannelPort* FindAlphaChannelByIndex(int32_t index) const;
    virtual CPIChannelPort* GetAlphaChannelAt(int32_t position) const;
    virtual CPIChannelPort* GetColorChannels() const;
    virtual CPIChannelPort* GetTransparencyChannels() const;
    virtual CPIChannelPort* GetLayerMaskChannels() const;
    virtual CPIChannelPort* GetMergedColorChannels() const;
    virtual CPIChannelPort* GetMergedTransparencyChannels() const;
    virtual CPIChannelPort* GetAlphaChannels() const;
    virtual CPIChannelPort* GetSelectionChannels() const;
    // The host ports of the selected channels into ports[0 .. capacity); -108, with
    // nothing written and count 0, when the selection names more than capacity.
    // transparencyAt is the position of the last transparency entry, or -1.
    virtual int16_t CollectHostPorts(const ChannelSelection& selection, PIChannelPort* ports,
                                     int32_t capacity, int32_t* count, int32_t* transparencyAt) const;
    virtual void SetTileSize(VPoint size);
    virtual void GetTileSize(VPoint* size) const;
    virtual void GetTileOrigin(VPoint* origin) const;
    // The grid of the first channel holding storage, or (0, 0) and 128 x 128.
    virtual void GetTileGrid(VPoint* origin, VPoint* size) const;

    // The type and name of the colour channel at a position in this port's mode; type 0
    // and an empty name past the mode's table.
    void ColorChannelInfo(int32_t position, int16_t* channelType, const char** name) const;
    // The first channel of one of the seven lists (ChannelListIndex), or null.
    CPIChannelPort* GetChannelList(int32_t list) const;
    // Added to an alpha channel's position to give its channel index.
    int32_t ColorChannelBase() const;
    // The bit a colour channel sets in the composite or merged composite mask.
    uint64_t ChannelMaskBit(int16_t channelType, int32_t position) const;

private:
    // The list a channel of this type and index belongs to, or -1.
    static int32_t ListOf(int16_t channelType, int32_t index);
    CPIChannelPort* NewChannel(int16_t channelType, const char* name, int32_t index) const;
    void DeleteList(int32_t list);
    // Takes the channels of a list out, unlinked, in order; the list is then empty.
    std::vector<CPIChannelPort*> Unlink(int32_t list);
    size_t Length(int32_t list) const;
    void Relink(int32_t list, const std::vector<CPIChannelPort*>& channels);
    void Renumber(const std::vector<CPIChannelPort*>& channels) const;

    const PSChannelPortsSuite3* m_suite;
    VRect m_rect{};
    int32_t m_depth;
    char m_name[CPIChannelPort::kNameCapacity]{};
    int32_t m_mode;
    VPoint m_tileSize{};
    bool m_tileSizeFixed = false;
    CPIChannelPort* m_lists[kChannelListCount]{};
};
